// zelbutton: Sorvane's owner-drawn button control (push, toggle or option
// button in fourteen looks), a COM control on the control base.
#pragma once

#include <windows.h>

#include "runtime/control/control.h"

namespace sorvane {

// The class identifier window definitions create it by.
extern const CLSID kZelbuttonClsid;
extern const rt::control::ControlClass kZelbuttonClass;

// Creator for the class table.
HRESULT CreateZelbutton(REFIID riid, void** ppv);

}  // namespace sorvane
