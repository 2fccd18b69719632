// A function of a system library loaded when first called, for libraries
// the program seldom needs (loading them at start-up costs time): the
// library comes from the system folder only and stays loaded.
#pragma once

#include <windows.h>

namespace rt::forms {

// Null when the library or the function is not there.
template <typename Fn>
Fn* SystemFunction(const wchar_t* library, const char* name) {
    HMODULE module = GetModuleHandleW(library);
    if (!module) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<Fn*>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace rt::forms
