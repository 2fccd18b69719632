/*
 * Makes the controls of libraries in the program folder creatable by class identifier for this
 * process alone. The constructor loads each named library and hands it to Register, which reads
 * the library's own type library, asks its DllGetClassObject for a class factory per coclass, and
 * registers each factory with COM. The destructor revokes every registration but keeps the
 * libraries loaded.
 */
#include "sorvane/app/servers.h"

#include <ole2.h>
#include <oleauto.h>

namespace sorvane::app {
namespace {

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

}  // namespace

ControlServers::ControlServers(const std::wstring& folder, const std::vector<std::wstring>& libraries) {
    for (const std::wstring& name : libraries) {
        const std::wstring path = folder + L"\\" + name;
        // LOAD_WITH_ALTERED_SEARCH_PATH makes Windows look for the library's own dependencies in
        // its folder; a library that fails to load is skipped.
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module) continue;
        modules_.push_back(module);
        Register(module, path);
    }
}

void ControlServers::Register(HMODULE module, const std::wstring& path) {
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    // A library without DllGetClassObject, or whose file holds no type library, registers nothing.
    if (!getClassObject) return;
    ITypeLib* lib = nullptr;
    // REGKIND_NONE reads the type library without writing it to the registry.
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib)) || !lib) return;
    const UINT count = lib->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        TYPEKIND kind{};
        if (FAILED(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
        ITypeInfo* info = nullptr;
        if (FAILED(lib->GetTypeInfo(i, &info)) || !info) continue;
        TYPEATTR* attr = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr) {
            const CLSID clsid = attr->guid;
            // The attribute block is released as soon as its GUID is copied, before any further
            // call can fail.
            info->ReleaseTypeAttr(attr);
            IUnknown* factory = nullptr;
            if (SUCCEEDED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) && factory) {
                DWORD cookie = 0;
                // CoRegisterClassObject keeps its own reference to the factory, so the one from
                // getClassObject is released in both outcomes.
                if (SUCCEEDED(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
                    cookies_.push_back(cookie);
                factory->Release();
            }
        }
        info->Release();
    }
    lib->Release();
}

ControlServers::~ControlServers() {
    for (DWORD c : cookies_) CoRevokeClassObject(c);
    // The libraries stay loaded: objects they made may outlive this scope
    // until COM is uninitialised.
}

}  // namespace sorvane::app
