// nxLabel: an owner-drawn caption (lines break only at the caption's own
// breaks, "&" underlines), left, centred or right, with an optional
// one-pixel border, opaque or see-through, grey while disabled; AutoSize
// sizes it once to the caption.
#pragma once

#include "tessavo/base/captioned.h"

namespace tessavo {

class NxLabel : public Captioned<_nxLabel, &IID__nxLabel> {
public:
    static const rt::control::ControlClass kClass;
    NxLabel();

    STDMETHODIMP get_BorderStyle(Border* v) override { return Out(v, borderStyle_); }
    STDMETHODIMP put_BorderStyle(Border* v) override;
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override { return Out(v, borderColour_); }
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override;
    STDMETHODIMP get_AutoSize(VARIANT_BOOL* v) override { return OutBool(v, autoSize_); }
    STDMETHODIMP put_AutoSize(VARIANT_BOOL* v) override;

protected:
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Draw() override;

private:
    void SetAutoSize(bool on);

    Border borderStyle_ = NoBorder;
    rt::control::OleColour borderColour_ = 0;
    bool autoSize_ = false;
};

}  // namespace tessavo
