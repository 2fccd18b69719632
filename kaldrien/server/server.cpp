// Kaldrien control server: class table and the four server entry points.
#include "kaldrien/server/server.h"

#include "Kaldrien_h.h"

namespace kaldrien {
namespace {

// Rows are added with the controls.
const std::span<const rt::com::ClassEntry> kClasses{};

}  // namespace

const rt::com::ServerInfo kServer{&LIBID_Kaldrien, 1, 0, L"Kaldrien", L"Kaldrien", kClasses};

}  // namespace kaldrien

STDAPI DllCanUnloadNow() { return rt::com::CanUnloadNow(); }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return rt::com::GetClassObject(kaldrien::kServer, clsid, riid, ppv);
}

STDAPI DllRegisterServer() { return rt::com::RegisterServer(kaldrien::kServer); }

STDAPI DllUnregisterServer() { return rt::com::UnregisterServer(kaldrien::kServer); }
