// What the Tessavo tests use: the library loaded beside the test, controls
// created through its class factory, hosted in the test container with a
// property bag or as new instances, late-bound calls and an event sink.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/control/propbag.h"
#include "runtime/control/properties.h"
#include "tests/runtime/control/testctl/test_container.h"
#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/support/control_host.h"
#include "tests/support/gdi_probe.h"
#include "tests/support/test_paths.h"

namespace tvtest {

using rt::com::Ptr;
using rt::com::Variant;
using testctl::Container;
using testctl::Get;
using testctl::Put;
using testctl::Sink;

using svtest::Pump;

// The library, loaded for the life of the process.
inline const svtest::ServerModule& Server() {
    static const auto* server = new svtest::ServerModule(L"Tessavo.ocx");
    return *server;
}
inline HMODULE Library() { return Server().module(); }
inline Ptr<IUnknown> Create(const CLSID& clsid) { return Server().Create(clsid); }

// A property bag filled from key/value pairs.
struct Bag {
    rt::control::MemoryPropertyBag* bag = rt::control::MemoryPropertyBag::Create();
    Bag() = default;
    Bag(std::initializer_list<std::pair<const wchar_t*, Variant>> entries) {
        for (auto& [k, v] : entries) bag->Append(k, *v.get());
    }
    ~Bag() { bag->Release(); }
    Bag(const Bag&) = delete;
    Bag& operator=(const Bag&) = delete;
    const VARIANT* Find(const wchar_t* key) const { return bag->Find(key); }
};

// One control in the test container: created, given a bag (or InitNew),
// activated in place, with an event sink on its event interface.
class Hosted {
public:
    Hosted(const CLSID& clsid, const IID& events, const Bag* bag = nullptr, RECT pos = {10, 10, 210, 40},
           Container* box = nullptr)
        : own_(box ? nullptr : new Container), box_(box ? *box : *own_) {
        unk_ = Create(clsid);
        if (!unk_) return;
        d_ = unk_.As<IDispatch>(IID_IDispatch);
        sink_ = Sink::Make();
        sink_->Connect(unk_.get(), events);
        box_.Site(unk_.get(), bag == nullptr);
        if (bag) {
            Ptr<IPersistPropertyBag> p = unk_.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
            bag->bag->Rewind();
            loadResult_ = p->Load(bag->bag, nullptr);
        }
        box_.Activate(pos);
    }
    ~Hosted() {
        if (sink_) sink_->Disconnect();
        if (own_) {
            own_->Close();
            delete own_;
        }
    }
    Hosted(const Hosted&) = delete;
    Hosted& operator=(const Hosted&) = delete;

    IDispatch* d() const { return d_.get(); }
    IUnknown* unk() const { return unk_.get(); }
    Sink& sink() const { return *sink_.get(); }
    Container& box() const { return box_; }
    HRESULT loadResult() const { return loadResult_; }
    HWND hwnd() const {
        Ptr<IOleInPlaceObject> ip = unk_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        HWND h = nullptr;
        if (ip) ip->GetWindow(&h);
        return h;
    }
    Variant Get(DISPID id) const { return testctl::Get(d_.get(), id); }
    HRESULT Put(DISPID id, const Variant& v) const { return testctl::Put(d_.get(), id, v); }
    HRESULT Call(DISPID id, std::vector<VARIANT> args = {}, Variant* result = nullptr) const {
        testctl::Call c;
        testctl::Invoke(d_.get(), id, DISPATCH_METHOD, std::move(args), c);
        if (result) *result = c.result;
        return c.hr;
    }
    // The stored keys after a save.
    void Save(Bag& out) const {
        Ptr<IPersistPropertyBag> p = unk_.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
        p->Save(out.bag, TRUE, FALSE);
    }
    // Events so far as "id" or "id(arg,arg)", then forgotten.
    std::vector<std::wstring> TakeEvents() const {
        std::vector<std::wstring> r;
        for (const Sink::Event& e : sink_->events) {
            std::wstring s = std::to_wstring(e.id);
            if (!e.args.empty()) {
                s += L"(";
                for (size_t i = 0; i < e.args.size(); ++i) s += (i ? L"," : L"") + e.args[i].ToString();
                s += L")";
            }
            r.push_back(s);
        }
        sink_->events.clear();
        return r;
    }

private:
    Container* own_;
    Container& box_;
    Ptr<IUnknown> unk_;
    Ptr<IDispatch> d_;
    Ptr<Sink> sink_;
    HRESULT loadResult_ = S_OK;
};

// A pixel of a control's persistent image (its hDc) as 0xRRGGBB.
inline DWORD ImagePixel(const Hosted& h, DISPID hDcId, int x, int y) {
    const HDC dc = reinterpret_cast<HDC>(static_cast<LONG_PTR>(h.Get(hDcId).ToLong()));
    const COLORREF c = GetPixel(dc, x, y);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

using svtest::GdiHighWater;

inline LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

// A bitmap picture of w x h pixels in one colour.
inline Variant PictureOf(COLORREF colour, int w, int h) {
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    PICTDESC pd{sizeof(pd), PICTYPE_BITMAP};
    pd.bmp.hbitmap = bmp;
    IPictureDisp* pic = nullptr;
    OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&pic));
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = pic;
    return Variant(v);
}

// Assigns an object property by reference (Font, Picture).
inline HRESULT PutRef(const Hosted& h, DISPID id, const Variant& value) {
    VARIANT v = *value.get();
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&v, &put, 1, 1};
    return h.d()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUTREF, &dp, nullptr, nullptr, nullptr);
}

}  // namespace tvtest
