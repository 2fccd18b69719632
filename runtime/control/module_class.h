// Window classes private to the module (program or control library) that
// holds this copy of the runtime: each library links the runtime statically,
// so a class name carries the module's address to keep the copies apart.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

namespace rt::control {

inline HINSTANCE ThisModule() {
    HMODULE m = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &m);
    return m;
}

// "<base>.<module address>"
inline std::wstring ModuleClassName(const wchar_t* base) {
    wchar_t buf[64];
    swprintf(buf, 64, L"%ls.%llx", base,
             static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(ThisModule())));
    return buf;
}

}  // namespace rt::control
