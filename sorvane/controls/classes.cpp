/*
 * Holds the program's table of control classes and registers their class objects with COM for this
 * process. ControlRegistration asks the server described by kServer for each creatable class's
 * factory and registers it with CoRegisterClassObject. It keeps each returned cookie so the
 * destructor can revoke exactly those registrations.
 */
#include "sorvane/controls/classes.h"

#include "sorvane/controls/radevuvadi/radevuvadi.h"
#include "sorvane/controls/zelbutton/zelbutton.h"

namespace sorvane {
namespace {

// One row per class, built from the control's class description.
const rt::com::ClassEntry kClasses[] = {
    rt::control::ClassRow(kZelbuttonClass, &CreateZelbutton),
    rt::control::ClassRow(radevuvadi::kClass, &radevuvadi::Create),
};

// The library of controls/Sorvane.idl.
const GUID kLibid = {0xC645C530, 0x970F, 0x4520, {0x91, 0x23, 0xE1, 0x15, 0x91, 0x0F, 0x59, 0x62}};
const rt::com::ServerInfo kServer{&kLibid, 1, 0, L"Sorvane", L"Sorvane", kClasses};

}  // namespace

std::span<const rt::com::ClassEntry> ControlClasses() { return kClasses; }

ControlRegistration::ControlRegistration() {
    for (const rt::com::ClassEntry& e : kClasses) {
        // Rows without kCreatable are skipped and neither registered nor counted as failures.
        if (!(e.flags & rt::com::kCreatable)) continue;
        IUnknown* factory = nullptr;
        HRESULT hr = rt::com::GetClassObject(kServer, *e.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
        DWORD cookie = 0;
        if (SUCCEEDED(hr))
            hr = CoRegisterClassObject(*e.clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        // The reference from GetClassObject is released in every case; after a successful
        // registration, COM keeps its own reference.
        if (factory) factory->Release();
        // A failure does not stop the loop; result_ keeps only the first failing HRESULT.
        if (SUCCEEDED(hr)) cookies_.push_back(cookie);
        else if (SUCCEEDED(result_)) result_ = hr;
    }
}

ControlRegistration::~ControlRegistration() {
    // Only classes that registered successfully have cookies, so only those are revoked.
    for (DWORD c : cookies_) CoRevokeClassObject(c);
}

}  // namespace sorvane
