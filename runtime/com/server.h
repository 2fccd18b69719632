// In-process COM server plumbing: the class table, the class factory,
// registration and the object/lock count behind DllCanUnloadNow.
//
// A server (a control library, or the program for its own controls) declares
// one ServerInfo with a row per class and forwards its four exports:
//
//   static const rt::com::ClassEntry kClasses[] = {
//       {&CLSID_nxCheck, L"nxCheck", &NxCheck::Create, rt::com::kControl, 0x20191, 30012},
//   };
//   const rt::com::ServerInfo kServer{&LIBID_Tessavo, 1, 0, L"Tessavo", L"Tessavo", kClasses};
//   STDAPI DllGetClassObject(REFCLSID c, REFIID i, void** p) { return rt::com::GetClassObject(kServer, c, i, p); }
//
// Objects count themselves with ObjectCounter (or ObjectAdded/ObjectRemoved).
#pragma once

#include <windows.h>
#include <ole2.h>

#include <span>
#include <string>

namespace rt::com {

// Creates a new instance and asks it for riid. Must not throw.
using CreateFn = HRESULT (*)(REFIID riid, void** ppv);

enum ClassFlags : unsigned {
    kCreatable = 1u << 0,   // DllGetClassObject hands out a factory
    kRegistered = 1u << 1,  // DllRegisterServer writes its keys
    kControl = 1u << 2,     // "Control" key, MiscStatus, ToolboxBitmap32
    kPublic = kCreatable | kRegistered,
    kPublicControl = kPublic | kControl,
};

struct ClassEntry {
    const CLSID* clsid;
    const wchar_t* name;       // object name; ProgID is "<library>.<name>"
    CreateFn create;           // null for classes nobody creates
    unsigned flags;
    DWORD miscStatus = 0;      // OLEMISC flags (controls)
    int toolboxBitmap = 0;     // bitmap resource id (controls)
};

struct ServerInfo {
    const GUID* libid;
    WORD major;
    WORD minor;
    const wchar_t* library;    // type library name, ProgID prefix
    const wchar_t* help;       // type library help string
    std::span<const ClassEntry> classes;
};

// The module handle of the server this code is linked into.
HMODULE ThisModule();
std::wstring ModulePath(HMODULE module = ThisModule());

// Live objects and server locks.
void ObjectAdded();
void ObjectRemoved();
void LockServer(bool lock);
long LiveObjects();
long ServerLocks();

// RAII member for COM objects: counts the owning object as alive.
struct ObjectCounter {
    ObjectCounter() { ObjectAdded(); }
    ObjectCounter(const ObjectCounter&) { ObjectAdded(); }
    ObjectCounter& operator=(const ObjectCounter&) = default;
    ~ObjectCounter() { ObjectRemoved(); }
};

std::wstring GuidString(const GUID& guid);   // "{XXXXXXXX-...}"
std::wstring ProgId(const ServerInfo& server, const ClassEntry& entry);

// The four server entry points.
HRESULT GetClassObject(const ServerInfo& server, REFCLSID clsid, REFIID riid, void** ppv);
HRESULT CanUnloadNow();
HRESULT RegisterServer(const ServerInfo& server);
HRESULT UnregisterServer(const ServerInfo& server);

}  // namespace rt::com
