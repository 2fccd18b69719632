// Qd_CheckBox: a check box showing one frame of a nine-frame picture strip,
// with a caption beside it; a click toggles between checked and unchecked.
#pragma once

#include "Kaldrien_h.h"
#include "kaldrien/input/common.h"
#include "kaldrien/input/strip_box.h"
#include "runtime/control/control.h"
#include "runtime/control/ole_font.h"

namespace kaldrien {

class QdCheckBox final : public rt::control::ControlOf<_Qd_CheckBox, &IID__Qd_CheckBox> {
public:
    static const rt::control::ControlClass kClass;
    QdCheckBox();

    STDMETHODIMP get_value(state* v) override { return Out(v, value_); }
    STDMETHODIMP put_value(state* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return Out(v, Bool(enabled_)); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, surface().backColour()); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_CheckPicture(Picture** v) override { return box_.GetPicture(v); }
    STDMETHODIMP putref_CheckPicture(Picture* v) override;
    STDMETHODIMP get_CheckAlignment(PAlignment* v) override { return Out(v, box_.alignment); }
    STDMETHODIMP put_CheckAlignment(PAlignment* v) override;
    STDMETHODIMP get_Caption(BSTR* v) override { return OutString(v, box_.caption); }
    STDMETHODIMP put_Caption(BSTR* v) override;
    STDMETHODIMP get_hWnd(long* v) override { return Out(v, HandleValue(hWnd())); }
    STDMETHODIMP get_FontSize(float* v) override { return Out(v, font_.desc().size); }
    STDMETHODIMP put_FontSize(float* v) override;
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, surface().foreColour()); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;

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
    void OnKeyDown(std::int16_t& key, int shift) override;
    void OnKeyPress(std::int16_t& key) override;
    void OnKeyUp(std::int16_t& key, int shift) override;

private:
    void SetValue(long v);
    void SetEnabled(bool on);
    void ShowFrame(int frame);
    void Redraw();
    void RaiseMouseOf(DISPID id, const rt::control::MouseArgs& a);
    void HoverTick(bool inside, POINT cursor);

    StripBox box_;
    long value_ = 0;
    bool enabled_ = true;
    ControlFont font_;
    HoverPoll hover_;
};

}  // namespace kaldrien
