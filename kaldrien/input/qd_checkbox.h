// Qd_CheckBox: a check box showing one frame of a nine-frame picture strip,
// with a caption beside it; a click toggles between checked and unchecked.
#pragma once

#include "Kaldrien_h.h"
#include "kaldrien/input/strip_control.h"

namespace kaldrien {

// A check box that shows one frame of a nine-frame picture strip and toggles its value on click;
// `StripControl` draws whichever frame `StateFrame` or `HoverFrame` names, so those two overrides
// are the only link between `value_` and what is painted.
class QdCheckBox : public StripControl<_Qd_CheckBox, &IID__Qd_CheckBox> {
public:
    static const rt::control::ControlClass kClass;
    QdCheckBox();

    STDMETHODIMP get_value(state* v) override { return Out(v, value_); }
    STDMETHODIMP put_value(state* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return Out(v, Bool(enabled_)); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override { return LetEnabled(v); }
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, surface().backColour()); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override { return LetBackColor(v); }
    STDMETHODIMP get_CheckPicture(Picture** v) override { return box_.GetPicture(v); }
    // The strip picture is handed to the base with its property name, and `get_CheckPicture` reads
    // it back from `box_`.
    STDMETHODIMP putref_CheckPicture(Picture* v) override { return SetStrip(v, L"CheckPicture"); }
    STDMETHODIMP get_CheckAlignment(PAlignment* v) override { return Out(v, box_.alignment); }
    STDMETHODIMP put_CheckAlignment(PAlignment* v) override {
        // `LetAlignment` takes a long pointer, so the enum pointer is passed through as one.
        return LetAlignment(reinterpret_cast<long*>(v), L"CheckAlignment");
    }
    STDMETHODIMP get_Caption(BSTR* v) override { return OutText(v, box_.caption); }
    STDMETHODIMP put_Caption(BSTR* v) override { return LetCaption(v); }
    STDMETHODIMP get_hWnd(long* v) override { return Out(v, Handle32(hWnd())); }
    STDMETHODIMP get_FontSize(float* v) override { return Out(v, font_.desc().size); }
    STDMETHODIMP put_FontSize(float* v) override;
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font* v) override { return SetFontObject(v); }
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, surface().foreColour()); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override { return LetForeColor(v); }

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    // The frame drawn when the cursor is not over the box depends on both the current value and
    // whether the box is enabled.
    int StateFrame() const override { return CheckFrame(value_, enabled_); }
    // While hovering, the frame depends on the value and on whether the cursor is inside.
    int HoverFrame(bool inside) const override { return CheckHoverFrame(value_, inside); }
    DISPID LeaveEvent() const override { return 8; }

    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnMouseUp(const rt::control::MouseArgs& a) override;
    void OnMouseMove(const rt::control::MouseArgs& a) override;
    void OnClick() override;
    void OnKeyDown(std::int16_t& key, int shift) override;
    void OnKeyPress(std::int16_t& key) override;
    void OnKeyUp(std::int16_t& key, int shift) override;

private:
    // Setter shared by `put_value` and the click and key handlers.
    void SetValue(long v);
    void RaiseMouseOf(DISPID id, const rt::control::MouseArgs& a);

    // Starts at 0; `get_value` returns it unchanged.
    long value_ = 0;
};

}  // namespace kaldrien
