// What the Kaldrien tests use: the library beside the test, controls hosted
// in the test container, late-bound members, real window messages, pixels of
// the control's picture, stored properties and hover polling with the cursor.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/control/propbag.h"
#include "tests/runtime/control/testctl/test_container.h"
#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/support/test_paths.h"

namespace ktest {

using rt::com::Ptr;
using rt::com::Variant;
using testctl::Container;
using testctl::Sink;

class Library {
public:
    Library() : module_(LoadLibraryW(path().c_str())) {}
    ~Library() {
        if (module_) FreeLibrary(module_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    static std::wstring path() { return svtest::ExeDir() + L"\\Kaldrien.ocx"; }
    HMODULE module() const { return module_; }

    template <typename Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    Ptr<IDispatch> Create(const CLSID& clsid) const {
        auto get = Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        Ptr<IClassFactory> factory;
        Ptr<IDispatch> d;
        if (get && SUCCEEDED(get(clsid, IID_IClassFactory, factory.PutVoid())))
            factory->CreateInstance(nullptr, IID_IDispatch, d.PutVoid());
        return d;
    }
    // Makes the class known to COM in this process (no registry needed).
    DWORD RegisterClassObject(const CLSID& clsid) const {
        auto get = Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        Ptr<IClassFactory> factory;
        DWORD cookie = 0;
        if (get && SUCCEEDED(get(clsid, IID_IClassFactory, factory.PutVoid())))
            CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        return cookie;
    }

private:
    HMODULE module_;
};

inline void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// Pumps messages until done() or about `ms` milliseconds have passed.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms = 3000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// One control in the test container, in place, with an event sink.
struct Hosted {
    Container box;
    Ptr<IDispatch> d;
    Ptr<Sink> sink = Sink::Make();
    HWND hwnd = nullptr;

    // A new instance named `name` by the container, or one loaded from `bag`.
    Hosted(const Library& lib, const CLSID& clsid, const IID& events, RECT pos, const wchar_t* name = nullptr,
           IPropertyBag* bag = nullptr) {
        d = lib.Create(clsid);
        if (!d) return;
        SetWindowPos(box.window(), nullptr, 300, 300, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
        if (name) box.ambient[DISPID_AMBIENT_DISPLAYNAME] = Variant(name);
        box.Site(d.get(), !bag);
        if (bag) {
            Ptr<IPersistPropertyBag> p = d.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
            if (p) p->Load(bag, nullptr);
        }
        sink->Connect(d.get(), events);
        box.Activate(pos);
        hwnd = box.ControlWindow();
    }
    ~Hosted() {
        sink->Disconnect();
        box.Close();
    }
    Variant Get(DISPID id) const { return testctl::Get(d.get(), id); }
    HRESULT Put(DISPID id, const Variant& v) { return testctl::Put(d.get(), id, v); }
    HRESULT PutRef(DISPID id, IDispatch* object) {
        VARIANT v;
        v.vt = VT_DISPATCH;
        v.pdispVal = object;
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS dp{&v, &put, 1, 1};
        return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUTREF, &dp, nullptr, nullptr,
                         nullptr);
    }
    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return SendMessageW(hwnd, msg, wp, lp); }
    void Click(int x, int y) const {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    std::vector<DISPID> Events() const { return sink->ids(); }
    void ClearEvents() { sink->events.clear(); }
    int Count(DISPID id) const {
        int n = 0;
        for (const auto& e : sink->events) n += e.id == id;
        return n;
    }
    const Sink::Event* Last(DISPID id) const {
        for (auto it = sink->events.rbegin(); it != sink->events.rend(); ++it)
            if (it->id == id) return &*it;
        return nullptr;
    }
    RECT ScreenRect() const {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    // Writes the stored properties into a new memory bag.
    rt::control::MemoryPropertyBag* Save() const {
        auto* bag = rt::control::MemoryPropertyBag::Create();
        Ptr<IPersistPropertyBag> p = d.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
        if (p) p->Save(bag, TRUE, TRUE);
        return bag;
    }
};

// The control's picture as the container draws it (IViewObject::Draw) into
// a 32-bit bitmap of its window size; pixels as COLORREF.
class Picture {
public:
    explicit Picture(const Hosted& h) {
        RECT r{};
        GetClientRect(h.hwnd, &r);
        w_ = r.right;
        h_ = r.bottom;
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w_, -h_, 1, 32, BI_RGB};
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bmp);
        Ptr<IViewObject> view = h.d.As<IViewObject>(IID_IViewObject);
        RECTL bounds{0, 0, w_, h_};
        if (view) view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        GdiFlush();
        const auto* p = static_cast<const DWORD*>(bits);
        pixels_.assign(p, p + static_cast<size_t>(w_) * h_);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
        ReleaseDC(nullptr, screen);
    }
    COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return CLR_INVALID;
        const DWORD p = pixels_[static_cast<size_t>(y) * w_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int width() const { return w_; }
    int height() const { return h_; }
    // Writes it as a 24-bit BMP (for looking at it while writing tests).
    void SaveBmp(const std::wstring& path) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<DWORD> pixels_;
};

inline void Picture::SaveBmp(const std::wstring& path) const {
    const int stride = (w_ * 3 + 3) & ~3;
    std::vector<BYTE> data(static_cast<size_t>(stride) * h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const COLORREF c = At(x, y);
            BYTE* p = &data[static_cast<size_t>(h_ - 1 - y) * stride + x * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(54 + data.size()), 0, 0, 54};
    BITMAPINFOHEADER ih{sizeof ih, w_, h_, 1, 24, BI_RGB, static_cast<DWORD>(data.size())};
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(f, &fh, sizeof fh, &n, nullptr);
    WriteFile(f, &ih, sizeof ih, &n, nullptr);
    WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
    CloseHandle(f);
}

// Held while a test moves the cursor for hover polling, so that the tests of
// this library running at the same time do not move it under each other.
class CursorLock {
public:
    CursorLock() : mutex_(CreateMutexW(nullptr, FALSE, L"KaldrienTestCursor")) {
        if (mutex_) WaitForSingleObject(mutex_, INFINITE);
    }
    ~CursorLock() {
        if (mutex_) {
            ReleaseMutex(mutex_);
            CloseHandle(mutex_);
        }
    }
    CursorLock(const CursorLock&) = delete;
    CursorLock& operator=(const CursorLock&) = delete;

private:
    HANDLE mutex_;
};

// The keys of a bag's entries, in order.
inline std::vector<std::wstring> Keys(const rt::control::MemoryPropertyBag& bag) {
    std::vector<std::wstring> keys;
    for (const auto& e : bag.entries()) keys.push_back(e.key);
    return keys;
}

}  // namespace ktest
