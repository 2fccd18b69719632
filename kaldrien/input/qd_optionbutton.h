// Qd_OptionButton: an option button showing one frame of a six-frame picture
// strip, with a caption beside it; a click selects it and clears the other
// option buttons of the same container.
#pragma once

#include "Kaldrien_h.h"
#include "kaldrien/input/common.h"
#include "kaldrien/input/strip_box.h"
#include "runtime/control/control.h"
#include "runtime/control/ole_font.h"

namespace kaldrien {

class QdOptionButton final : public rt::control::ControlOf<_Qd_OptionButton, &IID__Qd_OptionButton> {
public:
    static const rt::control::ControlClass kClass;
    QdOptionButton();

    STDMETHODIMP get_value(VARIANT_BOOL* v) override { return Out(v, Bool(selected_)); }
    STDMETHODIMP put_value(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return Out(v, Bool(enabled_)); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Caption(BSTR* v) override { return OutString(v, box_.caption); }
    STDMETHODIMP put_Caption(BSTR* v) override;
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, surface().backColour()); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, surface().foreColour()); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_hWnd(long* v) override { return Out(v, HandleValue(hWnd())); }
    STDMETHODIMP get_QdOptionAlignment(OAlignment* v) override { return Out(v, box_.alignment); }
    STDMETHODIMP put_QdOptionAlignment(OAlignment* v) override;
    STDMETHODIMP get_OptionPicture(Picture** v) override { return box_.GetPicture(v); }
    STDMETHODIMP putref_OptionPicture(Picture* v) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Show() override;
    void Paint() override { box_.Paint(surface()); }

    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnMouseUp(const rt::control::MouseArgs& a) override;
    void OnMouseMove(const rt::control::MouseArgs& a) override;
    void OnClick() override;

private:
    void SetSelected(bool on);
    void SetEnabled(bool on);
    void ShowFrame(int frame);
    void Redraw();
    StripBox::Part PartAt(const rt::control::MouseArgs& a, double& x, double& y);
    void ClearGroup();
    void HoverTick(bool inside, POINT cursor);

    StripBox box_;
    bool selected_ = false;
    bool enabled_ = true;
    ControlFont font_;
    HoverPoll hover_;
};

}  // namespace kaldrien
