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

namespace kaldrien::members {

// The OLEMISC flags of these controls (control class and class-table row).
inline constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                                     OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

// Mouse and key events with their arguments by reference (what handlers
// write to a key code comes back in `key`).
inline void RaiseMouse(rt::control::Control& c, DISPID id, int button, int shift, double x, double y) {
    short b = static_cast<short>(button), s = static_cast<short>(shift);
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    c.Raise(id, {rt::com::Ref(b), rt::com::Ref(s), rt::com::Ref(fx), rt::com::Ref(fy)});
}
inline void RaiseKey(rt::control::Control& c, DISPID id, std::int16_t& key, int shift) {
    short k = key, s = static_cast<short>(shift);
    c.Raise(id, {rt::com::Ref(k), rt::com::Ref(s)});
    key = k;
}
inline void RaiseKeyPress(rt::control::Control& c, DISPID id, std::int16_t& key) {
    short k = key;
    c.Raise(id, {rt::com::Ref(k)});
    key = k;
}

template <typename T, typename V>
HRESULT Out(T* out, V value) {
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

inline HRESULT OutText(BSTR* out, std::wstring_view text) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

inline std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

inline VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// Window and DC handles as the 32-bit values the interfaces publish.
inline long Handle32(const void* h) { return static_cast<long>(reinterpret_cast<LONG_PTR>(h)); }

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
