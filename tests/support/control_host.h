// Hosting a control library's controls in tests, one way for every library:
// - ServerModule: the server beside the test, its classes created through
//   its own class factory (no registry) or made known to COM in this process;
// - AxHost: the standard ActiveX host window (ATL's "AtlAxWin") in a
//   top-level window, a control placed in it by ProgID or CLSID text;
// - FormHost: the host of window definitions set up for a test (the
//   process does not quit when its last window goes; a pass of the message
//   loop at the end);
// - Pump and PumpUntil: the message loop.
// Controls in the in-process test container: tests/runtime/control/testctl/
// test_container.h.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <chrono>
#include <functional>
#include <string>

#include "runtime/com/ptr.h"
#include "runtime/forms/form.h"
#include "tests/support/test_paths.h"

namespace svtest {

inline void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// Runs the message loop until `done` holds or `seconds` pass (a timer's
// event on a loaded machine); false on the time-out.
inline bool PumpUntil(const std::function<bool()>& done, int seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
    }
    return true;
}

class ServerModule {
public:
    // `file`: the server's file name beside the test ("Tessavo.ocx").
    explicit ServerModule(const wchar_t* file) : path_(ExeDir() + L"\\" + file), module_(LoadLibraryW(path_.c_str())) {}
    ~ServerModule() {
        if (module_) FreeLibrary(module_);
    }
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    const std::wstring& path() const { return path_; }
    HMODULE module() const { return module_; }

    // One of the four entry points without arguments (DllRegisterServer ...).
    HRESULT Call(const char* entry) const {
        auto fn = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(module_ ? GetProcAddress(module_, entry) : nullptr));
        return fn ? fn() : E_FAIL;
    }
    HRESULT ClassObject(REFCLSID clsid, IClassFactory** factory) const {
        *factory = nullptr;
        auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
            reinterpret_cast<void*>(module_ ? GetProcAddress(module_, "DllGetClassObject") : nullptr));
        return get ? get(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory)) : E_FAIL;
    }
    // A new instance through the server's class factory (null on failure).
    template <typename Itf = IUnknown>
    rt::com::Ptr<Itf> Create(REFCLSID clsid, REFIID iid = IID_IUnknown) const {
        rt::com::Ptr<IClassFactory> factory;
        rt::com::Ptr<Itf> object;
        if (SUCCEEDED(ClassObject(clsid, factory.Put()))) factory->CreateInstance(nullptr, iid, object.PutVoid());
        return object;
    }
    // Makes the class known to COM in this process (no registry); the
    // cookie for CoRevokeClassObject, 0 on failure.
    DWORD RegisterClassObject(REFCLSID clsid) const {
        rt::com::Ptr<IClassFactory> factory;
        DWORD cookie = 0;
        if (SUCCEEDED(ClassObject(clsid, factory.Put())))
            CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        return cookie;
    }

private:
    std::wstring path_;
    HMODULE module_;
};

// ATL's host window. The classes must be registered (or made known to COM).
class AxHost {
public:
    AxHost(int width = 400, int height = 300) {
        atl_ = LoadLibraryW(L"atl.dll");
        auto init = reinterpret_cast<BOOL(WINAPI*)()>(
            reinterpret_cast<void*>(atl_ ? GetProcAddress(atl_, "AtlAxWinInit") : nullptr));
        getControl_ = reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(
            reinterpret_cast<void*>(atl_ ? GetProcAddress(atl_, "AtlAxGetControl") : nullptr));
        if (!init || !getControl_) return;
        init();   // FALSE once the class exists (a second host in the process)
        top_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, width, height,
                               nullptr, nullptr, nullptr, nullptr);
        ShowWindow(top_, SW_SHOWNA);
    }
    ~AxHost() {
        if (top_) DestroyWindow(top_);
        Pump();
    }
    AxHost(const AxHost&) = delete;
    AxHost& operator=(const AxHost&) = delete;

    bool ok() const { return top_ != nullptr; }
    HWND top() const { return top_; }
    // A host window for the control named by ProgID or CLSID text, at (x, y)
    // with w x h pixels; null when it cannot be made.
    HWND Place(const wchar_t* progIdOrClsid, int w, int h, int x = 0, int y = 0) const {
        return CreateWindowExW(0, L"AtlAxWin", progIdOrClsid, WS_CHILD | WS_VISIBLE, x, y, w, h, top_, nullptr,
                               nullptr, nullptr);
    }
    // The control a host window holds.
    rt::com::Ptr<IUnknown> Control(HWND ax) const {
        rt::com::Ptr<IUnknown> unk;
        if (getControl_) getControl_(ax, unk.Put());
        return unk;
    }
    // The control's own window once it is active in place.
    static HWND ControlWindow(IUnknown* control) {
        rt::com::Ptr<IOleInPlaceObject> ip = rt::com::Ptr<IUnknown>(control).As<IOleInPlaceObject>(
            IID_IOleInPlaceObject);
        HWND h = nullptr;
        if (ip) ip->GetWindow(&h);
        return h;
    }

private:
    HMODULE atl_ = nullptr;
    HRESULT(WINAPI* getControl_)(HWND, IUnknown**) = nullptr;
    HWND top_ = nullptr;
};

// Window definitions in a test: the process keeps running when the test's
// last window goes; what the windows left queued runs at the end.
class FormHost {
public:
    explicit FormHost(const std::wstring& logName = {}) {
        rt::forms::SetQuitWhenNoFormLeft(false);
        if (!logName.empty()) rt::forms::SetLogFilePath(ExeDir() + L"\\" + logName);
    }
    ~FormHost() {
        rt::forms::DoEvents();
        rt::forms::SetQuitWhenNoFormLeft(true);
    }
    FormHost(const FormHost&) = delete;
    FormHost& operator=(const FormHost&) = delete;
};

}  // namespace svtest
