// nxOptionButton: the option button. Buttons of one form with the same
// Group exclude each other, whatever container holds them; the user's
// selection raises Change(Value), Value set from code raises nothing.
// Siblings are found in a per-thread list of live buttons and compared by
// object identity; the form of a button is the top-level window of its
// container's window.
#pragma once

#include "tessavo/buttons/glyph_button.h"

namespace tessavo {

class NxOptionButton : public GlyphButton<_nxOptionButton, &IID__nxOptionButton> {
public:
    static const rt::control::ControlClass kClass;
    NxOptionButton();
    ~NxOptionButton() override;

    STDMETHODIMP put_Value(CheckValue* v) override;
    STDMETHODIMP get_Group(unsigned char* v) override { return Out(v, group_); }
    STDMETHODIMP put_Group(unsigned char* v) override;
    STDMETHODIMP get_ContainerHwnd(long* v) override { return Out(v, HandleValue(ContainerWindow())); }

protected:
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Terminate() override;
    void UserAction() override;   // SelectByUser

private:
    void SetValue(long value);    // the Value let
    void ClearSiblings();
    HWND Form();
    std::vector<NxOptionButton*> SameForm();

    unsigned char group_ = 0;
};

}  // namespace tessavo
