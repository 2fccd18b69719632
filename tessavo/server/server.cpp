// Tessavo control server: class table and the four server entry points.
#include "tessavo/server/server.h"

#include "Tessavo_h.h"

namespace tessavo {
namespace {

// Rows are added with the controls.
constexpr rt::com::ClassEntry kClasses[] = {
    {&CLSID_cEnums, L"cEnums", nullptr, 0},
};

}  // namespace

const rt::com::ServerInfo kServer{&LIBID_Tessavo, 1, 0, L"Tessavo", L"Tessavo", kClasses};

}  // namespace tessavo

STDAPI DllCanUnloadNow() { return rt::com::CanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return rt::com::GetClassObject(tessavo::kServer, clsid, riid, ppv);
}

STDAPI DllRegisterServer() { return rt::com::RegisterServer(tessavo::kServer); }

STDAPI DllUnregisterServer() { return rt::com::UnregisterServer(tessavo::kServer); }
