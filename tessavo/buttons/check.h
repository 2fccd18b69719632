// nxCheck: the three-state check box. The user toggles 0 and 1 (a grayed 2
// stays) and hears Change(Value) then Click; Value set from code raises nothing.
#pragma once

#include "tessavo/buttons/glyph_button.h"

namespace tessavo {

class NxCheck : public GlyphButton<_nxCheck, &IID__nxCheck> {
public:
    static const rt::control::ControlClass kClass;
    NxCheck();

    STDMETHODIMP put_Value(CheckValue* v) override;

protected:
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void UserAction() override;   // ToggleByUser
};

}  // namespace tessavo
