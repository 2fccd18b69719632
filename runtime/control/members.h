// Helpers for the members of a control's dispatch interface, shared by every
// library: out-parameters, strings, 32-bit handle values and the key events
// with their arguments by reference.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/com/events.h"
#include "runtime/control/control.h"

namespace rt::control {

// *out = value, or E_POINTER for a null out-parameter.
template <typename T, typename V>
HRESULT Out(T* out, V value) {
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}
inline HRESULT OutBool(VARIANT_BOOL* out, bool value) { return Out(out, value ? VARIANT_TRUE : VARIANT_FALSE); }
inline VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// A new BSTR holding the text (embedded zeros kept).
inline HRESULT OutString(BSTR* out, std::wstring_view value) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}
// The text of a BSTR (null is empty).
inline std::wstring FromBstr(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// Window and GDI handles as the 32-bit values the interfaces publish, and back.
inline long HandleValue(const void* h) { return static_cast<long>(reinterpret_cast<LONG_PTR>(h)); }
inline HWND WindowOf(long value) { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(value)); }

// KeyDown/KeyUp(KeyCode, Shift) and KeyPress(KeyAscii), by reference: the
// code the last handler leaves comes back in `code`.
inline void RaiseKey(Control& c, DISPID id, std::int16_t& code, int shift) {
    short k = code, s = static_cast<short>(shift);
    c.Raise(id, {com::Ref(k), com::Ref(s)});
    code = k;
}
inline void RaiseKeyPress(Control& c, DISPID id, std::int16_t& ascii) {
    short k = ascii;
    c.Raise(id, {com::Ref(k)});
    ascii = k;
}

}  // namespace rt::control
