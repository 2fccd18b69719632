// nxCommand, the push button, and nxToggleButton, its latching variant
// whose pushed state is its Value (push_button.h).
#pragma once

#include "tessavo/frame/push_button.h"

namespace tessavo {

class NxCommand : public PushButton<_nxCommand, &IID__nxCommand, false> {
public:
    static const rt::control::ControlClass kClass;
    NxCommand() : PushButton(kClass) {}
};

class NxToggleButton : public PushButton<_nxToggleButton, &IID__nxToggleButton, true> {
public:
    static const rt::control::ControlClass kClass;
    NxToggleButton() : PushButton(kClass) {}

    STDMETHODIMP get_Value(VARIANT_BOOL* v) override { return OutBool(v, pressed_); }
    // Repaints; raises no event.
    STDMETHODIMP put_Value(VARIANT_BOOL* v) override { return Store(v, pressed_, L"Value"); }
};

}  // namespace tessavo
