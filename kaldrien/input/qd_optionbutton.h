// Qd_OptionButton: an option button showing one frame of a six-frame picture
// strip, with a caption beside it; a click selects it and clears the other
// option buttons of the same container.
#pragma once

#include "Kaldrien_h.h"
#include "kaldrien/input/strip_control.h"

namespace kaldrien {

// The accessors are inline forwards: getters read selected_, enabled_, box_ and the surface, and
// setters go through the base's Let and Set helpers.
class QdOptionButton : public StripControl<_Qd_OptionButton, &IID__Qd_OptionButton> {
public:
    static const rt::control::ControlClass kClass;
    QdOptionButton();

    STDMETHODIMP get_value(VARIANT_BOOL* v) override { return Out(v, Bool(selected_)); }
    STDMETHODIMP put_value(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return Out(v, Bool(enabled_)); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override { return LetEnabled(v); }
    STDMETHODIMP get_Caption(BSTR* v) override { return OutText(v, box_.caption); }
    STDMETHODIMP put_Caption(BSTR* v) override { return LetCaption(v); }
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, surface().backColour()); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override { return LetBackColor(v); }
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font* v) override { return SetFontObject(v); }
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, surface().foreColour()); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override { return LetForeColor(v); }
    STDMETHODIMP get_hWnd(long* v) override { return Out(v, Handle32(hWnd())); }
    STDMETHODIMP get_QdOptionAlignment(OAlignment* v) override { return Out(v, box_.alignment); }
    STDMETHODIMP put_QdOptionAlignment(OAlignment* v) override {
        return LetAlignment(reinterpret_cast<long*>(v), L"QdOptionAlignment");
    }
    STDMETHODIMP get_OptionPicture(Picture** v) override { return box_.GetPicture(v); }
    STDMETHODIMP putref_OptionPicture(Picture* v) override { return SetStrip(v, L"OptionPicture"); }

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    // The frame comes from OptionFrame using selected_ and enabled_; SetSelected shows it after
    // every change.
    int StateFrame() const override { return OptionFrame(selected_, enabled_); }
    // While hovering, the frame depends on selected_ and on whether the pointer is inside.
    int HoverFrame(bool inside) const override { return OptionHoverFrame(selected_, inside); }
    // Matches kMouseLeave, the fifth event DISPID.
    DISPID LeaveEvent() const override { return 5; }

    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnMouseUp(const rt::control::MouseArgs& a) override;
    void OnMouseMove(const rt::control::MouseArgs& a) override;
    void OnClick() override;

private:
    void SetSelected(bool on);
    StripBox::Part PartAt(const rt::control::MouseArgs& a, double& x, double& y);
    // Clears every option button in this control's container, including this one.
    void ClearGroup();

    // Only SetSelected assigns this field.
    bool selected_ = false;
};

}  // namespace kaldrien
