// Makes one class of an in-process server beside the test known to COM in
// this process, without the registry.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>

#include "tests/support/test_paths.h"

namespace svtest {

// Registers the class object of `clsid` from `dll` (a file name beside the
// test) for the life of the process; false when the server or class is
// missing.
inline bool UseServerClass(const wchar_t* dll, REFCLSID clsid) {
    HMODULE server = LoadLibraryW((ExeDir() + L"\\" + dll).c_str());
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(server ? GetProcAddress(server, "DllGetClassObject") : nullptr));
    IClassFactory* factory = nullptr;
    if (!get || FAILED(get(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return false;
    DWORD cookie = 0;
    const HRESULT hr = CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    factory->Release();
    return SUCCEEDED(hr);
}

}  // namespace svtest
