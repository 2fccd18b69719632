// The class factory of a control class, from the library beside the
// benchmark (loaded once and kept for the process).
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>

namespace bench {

inline IClassFactory* FactoryOf(const wchar_t* library, const wchar_t* clsidText) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + library;
    HMODULE lib = LoadLibraryW(path.c_str());
    auto get = lib ? reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
                         reinterpret_cast<void*>(GetProcAddress(lib, "DllGetClassObject")))
                   : nullptr;
    CLSID clsid{};
    IClassFactory* factory = nullptr;
    if (!get || FAILED(CLSIDFromString(const_cast<LPOLESTR>(clsidText), &clsid)) ||
        FAILED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return nullptr;
    return factory;
}

}  // namespace bench
