// A class of a control server beside the test, made known to COM in this
// process (no registry), for test forms that host the server's controls.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>

#include "tests/support/test_paths.h"

namespace svtest {

// The registration cookie; 0 when the server or the class is missing.
inline DWORD UseServerClass(const std::wstring& server, const CLSID& clsid) {
    HMODULE module = LoadLibraryW((ExeDir() + L"\\" + server).c_str());
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(module ? GetProcAddress(module, "DllGetClassObject") : nullptr));
    IClassFactory* factory = nullptr;
    DWORD cookie = 0;
    if (get && SUCCEEDED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        factory->Release();
    }
    return cookie;
}

}  // namespace svtest
