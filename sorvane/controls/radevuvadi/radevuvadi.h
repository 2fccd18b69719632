// The RadeVuvadi button: Sorvane's glossy capsule button control. What a
// row of a class table needs to create it.
#pragma once

#include <windows.h>

#include "runtime/control/control.h"

namespace sorvane::radevuvadi {

extern const rt::control::ControlClass kClass;   // its class description

extern const CLSID kClsid;                  // {6D97FDE5-A378-4C8A-9FD2-969F9908AC54}
inline constexpr wchar_t kName[] = L"RadeVuvadi";
extern const DWORD kMiscStatus;             // OLEMISC flags of the class
HRESULT Create(REFIID riid, void** ppv);    // a new instance (the control runtime's creator)

}  // namespace sorvane::radevuvadi
