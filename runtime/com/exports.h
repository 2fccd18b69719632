// The four exports of an in-process server, forwarded to the plumbing of
// server.h. A server's main file says RT_COM_SERVER_EXPORTS(ns::kServer) once,
// at namespace scope; its .def file gives the ordinals.
#pragma once

#include "runtime/com/server.h"

#define RT_COM_SERVER_EXPORTS(server)                                         \
    STDAPI DllCanUnloadNow() { return rt::com::CanUnloadNow(); }              \
    STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {       \
        return rt::com::GetClassObject(server, clsid, riid, ppv);             \
    }                                                                         \
    STDAPI DllRegisterServer() { return rt::com::RegisterServer(server); }    \
    STDAPI DllUnregisterServer() { return rt::com::UnregisterServer(server); }
