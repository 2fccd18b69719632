// What the Kaldrien control tests share: the server module, its classes'
// identities, a hosted control with its event sink, pixels of a control's
// drawing, stored properties through an in-memory bag, and waiting for an
// event that a timer raises.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/control/propbag.h"
#include "tests/runtime/control/testctl/test_container.h"
#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/support/control_host.h"
#include "tests/support/test_paths.h"

namespace ktest {

using rt::com::Ptr;
using rt::com::Variant;
using testctl::Call;
using testctl::Sink;

// Classes: CLSID and source dispinterface.
struct ClassIds {
    GUID clsid, events;
    const wchar_t* progId;
};
inline constexpr ClassIds kScroll{
    {0xDFC792F5, 0xD3AC, 0x4CA4, {0x8B, 0xE0, 0x6B, 0x9C, 0x03, 0xA6, 0x7C, 0x23}},
    {0x1CFBF5CB, 0xB094, 0x44A9, {0x8A, 0x06, 0xBF, 0x8A, 0x0C, 0x35, 0x6C, 0x98}}, L"Kaldrien.VH_Scroll"};
inline constexpr ClassIds kCombo{
    {0x8EBC368B, 0x5F12, 0x4E1B, {0x8F, 0x6D, 0xE9, 0xAA, 0xB4, 0x90, 0x18, 0xDA}},
    {0x4ECD0905, 0x067A, 0x43C1, {0x9B, 0xF2, 0x40, 0xCF, 0xC6, 0xFA, 0xC8, 0x3C}}, L"Kaldrien.Qd_ComboBox_Text"};
inline constexpr ClassIds kFrame{
    {0x351F824E, 0x4D0A, 0x45A1, {0xB1, 0x29, 0xFF, 0x90, 0xB4, 0x7A, 0xF1, 0x2E}},
    {0x73E0262D, 0x14DD, 0x41E1, {0x83, 0x3D, 0xA4, 0x7E, 0xFC, 0xA1, 0xB1, 0x0D}}, L"Kaldrien.Qd_Frame"};

// The library beside the test; its controls made through its class factory.
class Server : public svtest::ServerModule {
public:
    Server() : ServerModule(L"Kaldrien.ocx") {}
    static std::wstring path() { return svtest::ExeDir() + L"\\Kaldrien.ocx"; }
    Ptr<IDispatch> Create(const GUID& clsid) const { return ServerModule::Create<IDispatch>(clsid, IID_IDispatch); }
};

using svtest::Pump;
using svtest::PumpUntil;

// A control of the server in the test container: new (named `displayName`
// by the container when given) or loaded from a bag, active in place at
// `pixels`, with a sink on its events.
class Hosted {
public:
    Hosted(const Server& server, const ClassIds& ids, RECT pixels, IPropertyBag* bag = nullptr,
           Sink::Handler handler = {}, const wchar_t* displayName = nullptr)
        : d(server.Create(ids.clsid)), sink(Sink::Make(std::move(handler))) {
        if (!d) return;
        sink->Connect(d.get(), ids.events);
        if (displayName) box.ambient[DISPID_AMBIENT_DISPLAYNAME] = Variant(displayName);
        box.Site(d.get(), bag == nullptr);
        if (bag) {
            Ptr<IPersistPropertyBag> p = Ptr<IUnknown>(d.get()).As<IPersistPropertyBag>(IID_IPersistPropertyBag);
            p->Load(bag, nullptr);
        }
        activated = box.Activate(pixels);
        hwnd = box.ControlWindow();
        Pump();
    }
    ~Hosted() {
        sink->Disconnect();
        box.Close();
    }
    Hosted(const Hosted&) = delete;
    Hosted& operator=(const Hosted&) = delete;

    Variant Get(DISPID id) const { return testctl::Get(d.get(), id); }
    HRESULT Put(DISPID id, const Variant& v) const { return testctl::Put(d.get(), id, v); }
    long Long(DISPID id) const { return Get(id).ToLong(); }
    std::vector<DISPID> Events() const { return sink->ids(); }
    void ClearEvents() { sink->events.clear(); }
    int Count(DISPID id) const {
        int n = 0;
        for (const auto& e : sink->events) n += e.id == id;
        return n;
    }
    SIZE ClientSize() const {
        RECT r{};
        GetClientRect(hwnd, &r);
        return {r.right, r.bottom};
    }
    RECT ScreenRect() const {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    // The last event of that DISPID, or null.
    const Sink::Event* Last(DISPID id) const {
        for (auto it = sink->events.rbegin(); it != sink->events.rend(); ++it)
            if (it->id == id) return &*it;
        return nullptr;
    }
    HRESULT PutRef(DISPID id, IDispatch* object) const {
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
    // Saves the stored properties into a new bag (the caller releases it).
    rt::control::MemoryPropertyBag* Save() const {
        rt::control::MemoryPropertyBag* bag = rt::control::MemoryPropertyBag::Create();
        Ptr<IPersistPropertyBag> p = Ptr<IUnknown>(d.get()).As<IPersistPropertyBag>(IID_IPersistPropertyBag);
        p->Save(bag, TRUE, FALSE);
        return bag;
    }

    testctl::Container box;
    Ptr<IDispatch> d;
    Ptr<Sink> sink;
    HWND hwnd = nullptr;
    HRESULT activated = E_FAIL;
};

// Records the property-changed notices (IPropertyNotifySink) of a control.
class Notices final : public IPropertyNotifySink {
public:
    explicit Notices(IUnknown* control) {
        Ptr<IConnectionPointContainer> cpc = Ptr<IUnknown>(control).As<IConnectionPointContainer>(
            IID_IConnectionPointContainer);
        if (cpc && SUCCEEDED(cpc->FindConnectionPoint(IID_IPropertyNotifySink, point_.Put())))
            point_->Advise(this, &cookie_);
    }
    ~Notices() {
        if (point_) point_->Unadvise(cookie_);
    }
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    std::vector<DISPID> ids;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
            *ppv = static_cast<IPropertyNotifySink*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }   // lives on the test's stack
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnChanged(DISPID id) override {
        ids.push_back(id);
        return S_OK;
    }
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }

private:
    Ptr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

// The control's drawing (IViewObject::Draw) at its own size, as 0xRRGGBB.
class Drawing {
public:
    Drawing(IUnknown* control, int width, int height) : width_(width), height_(height) {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32};
        dc_ = CreateCompatibleDC(nullptr);
        dib_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, dib_);
        Ptr<IViewObject> view = Ptr<IUnknown>(control).As<IViewObject>(IID_IViewObject);
        RECTL bounds{0, 0, width, height};
        if (view) view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc_, &bounds, nullptr, nullptr, 0);
        GdiFlush();
    }
    ~Drawing() {
        SelectObject(dc_, old_);
        DeleteObject(dib_);
        DeleteDC(dc_);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    DWORD At(int x, int y) const { return static_cast<const DWORD*>(bits_)[y * width_ + x] & 0xFFFFFF; }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

// 0xRRGGBB of an OLE colour 0x00BBGGRR.
constexpr DWORD Rgb(DWORD ole) { return ((ole & 0xFF) << 16) | (ole & 0xFF00) | ((ole >> 16) & 0xFF); }

// The keys of a bag in the order they were written.
inline std::vector<std::wstring> Keys(const rt::control::MemoryPropertyBag* bag) {
    std::vector<std::wstring> keys;
    for (const auto& e : bag->entries()) keys.push_back(e.key);
    return keys;
}

inline LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

}  // namespace ktest
