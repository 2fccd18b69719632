// Small helpers the scroll bar, the text box / preset list and the frame
// share: out-parameters, strings, Booleans, colour checks, the enabled state
// of a window, and events with by-reference arguments.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/com/dispatch.h"
#include "runtime/com/events.h"
#include "runtime/control/colour.h"
#include "runtime/control/control.h"
#include "runtime/control/members.h"

namespace kaldrien::members {

// The OLEMISC flags of these controls (control class and class-table row).
inline constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                                     OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

// Mouse events with their arguments by reference (Single coordinates).
inline void RaiseMouse(rt::control::Control& c, DISPID id, int button, int shift, double x, double y) {
    short b = static_cast<short>(button), s = static_cast<short>(shift);
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    c.Raise(id, {rt::com::Ref(b), rt::com::Ref(s), rt::com::Ref(fx), rt::com::Ref(fy)});
}

// The member helpers of every library (runtime/control/members.h), under
// the names these controls use.
using rt::control::Bool;
using rt::control::Out;
using rt::control::RaiseKey;
using rt::control::RaiseKeyPress;
inline HRESULT OutText(BSTR* out, std::wstring_view text) { return rt::control::OutString(out, text); }
inline std::wstring Text(BSTR b) { return rt::control::FromBstr(b); }
inline long Handle32(const void* h) { return rt::control::HandleValue(h); }

// S_OK for a value that names a colour, else the invalid-value error.
inline HRESULT CheckColour(OLE_COLOR c, REFIID iid) {
    if (rt::control::IsValidOleColour(c)) return S_OK;
    return rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", iid);
}

// The enabled state: the window's once there is one, else the stored one.
inline bool EnabledNow(HWND hwnd, bool stored) { return hwnd ? IsWindowEnabled(hwnd) != FALSE : stored; }
inline void ApplyEnabled(HWND hwnd, bool on) {
    if (hwnd && (IsWindowEnabled(hwnd) != FALSE) != on) EnableWindow(hwnd, on);
}

}  // namespace kaldrien::members
