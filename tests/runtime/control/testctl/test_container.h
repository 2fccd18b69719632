// A minimal ActiveX container for the tests: a top-level window and one site
// with ambient properties, an extender and in-place activation.
//
//   testctl::Container box;                     // window 400 x 300
//   box.Site(control);                          // SetClientSite + InitNew
//   box.Activate({10, 10, 110, 60});            // DoVerb(INPLACEACTIVATE)
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"

namespace testctl {

using rt::com::Ptr;
using rt::com::Variant;

// A late-bound object with named properties (the extender).
class NamedObject final : public IDispatch {
public:
    // Keys are kept in lower case, and a name's DISPID is its 1-based position in the map's sorted
    // order. Adding or removing a key therefore shifts the DISPIDs of every later name, so IDs
    // fetched before such a change can point at a different property afterwards.
    std::map<std::wstring, Variant> values;   // lower-case names

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants and nothing is ever deleted: the object is a member of Container
    // and lives exactly as long as the container does.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // The requested name is lower-cased before lookup, so "Tag" and "TAG" both find "tag". A
    // request for more than one name fails with DISP_E_UNKNOWNNAME even when the first name
    // exists.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        std::wstring key = names[0];
        for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(c));
        auto it = values.find(key);
        if (it == values.end() || n != 1) {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        // The ID is the map position plus one. With the container's defaults {name, tag,
        // tooltiptext}, "tooltiptext" is at distance 2 and gets DISPID 3.
        ids[0] = static_cast<DISPID>(std::distance(values.begin(), it)) + 1;
        return S_OK;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                        EXCEPINFO*, UINT*) override {
        // This rejects DISPID_UNKNOWN (-1), zero and any ID beyond the current number of names.
        if (id < 1 || id > static_cast<DISPID>(values.size())) return DISP_E_MEMBERNOTFOUND;
        auto it = std::next(values.begin(), id - 1);
        // A put or putref needs exactly one argument. VariantCopyInd resolves a by-reference
        // argument to its value, so what is stored is the value and not a pointer into the
        // caller's VARIANT.
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (!p || p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            VARIANT v;
            VariantInit(&v);
            VariantCopyInd(&v, &p->rgvarg[0]);
            it->second = Variant(v);
            VariantClear(&v);
            return S_OK;
        }
        // Any call that is not a put, such as a get or a method call, returns the stored value. A
        // null result pointer still yields S_OK.
        if (result) VariantCopy(result, it->second.get());
        return S_OK;
    }
};

class Container final : public IOleClientSite,
                        public IOleInPlaceSite,
                        public IOleControlSite,
                        public IDispatch {
public:
    // Ambient values are keyed by DISPID and served by Invoke below. A test can add or change
    // entries before the control reads them.
    std::map<DISPID, Variant> ambient;
    NamedObject extender;
    // Every rectangle the control passes to OnPosRectChange is recorded here, in order.
    std::vector<RECT> posChanges;
    // This counts every OnFocus call, whether the control gains or loses the focus.
    int focusChanges = 0;

    // The window is a top-level STATIC window of 400 x 300, shown without being activated. The
    // defaults set here include user mode and the display name "TestCtl1"; the extender's name
    // uses the same string.
    Container() {
        window_ = CreateWindowExW(0, L"STATIC", L"container", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window_, SW_SHOWNA);
        ambient[DISPID_AMBIENT_USERMODE] = Variant(true);
        ambient[DISPID_AMBIENT_DISPLAYNAME] = Variant(L"TestCtl1");
        ambient[DISPID_AMBIENT_DISPLAYASDEFAULT] = Variant(false);
        extender.values[L"name"] = Variant(L"TestCtl1");
        extender.values[L"tag"] = Variant(L"a tag");
        extender.values[L"tooltiptext"] = Variant(L"");
    }
    ~Container() {
        // The control is closed and unsited while its parent window still exists.
        Close();
        if (window_) DestroyWindow(window_);
    }
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    HWND window() const { return window_; }
    IOleObject* object() const { return object_.get(); }

    // Sites the control and gives it a new instance's properties.
    HRESULT Site(IUnknown* control, bool initNew = true) {
        // The client site is set before InitNew. With initNew false, the caller loads the control
        // itself after siting, and the result of SetClientSite is returned.
        object_ = Ptr<IUnknown>(control).As<IOleObject>(IID_IOleObject);
        if (!object_) return E_NOINTERFACE;
        HRESULT hr = object_->SetClientSite(this);
        if (FAILED(hr) || !initNew) return hr;
        Ptr<IPersistStreamInit> p = object_.As<IPersistStreamInit>(IID_IPersistStreamInit);
        return p ? p->InitNew() : E_NOINTERFACE;
    }
    HRESULT Activate(RECT pos, LONG verb = OLEIVERB_INPLACEACTIVATE) {
        // pos_ is stored before DoVerb because the control calls GetWindowContext during
        // activation, and that call reports pos_. Site must have succeeded first, since object_ is
        // dereferenced here.
        pos_ = pos;
        return object_->DoVerb(verb, nullptr, this, 0, window_, &pos_);
    }
    HWND ControlWindow() const {
        Ptr<IOleInPlaceObject> ip = object_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        HWND h = nullptr;
        // The result of GetWindow is ignored. The method returns nullptr when the control has no
        // IOleInPlaceObject or has no window yet.
        if (ip) ip->GetWindow(&h);
        return h;
    }
    void Close() {
        if (!object_) return;
        // After the close, clearing the client site drops the control's link back to this
        // container. Once object_ is reset, a second Close returns at once.
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
        object_.Reset();
    }

    // IUnknown: the container lives on the test's stack.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        void* p = nullptr;
        // IUnknown is answered with the IOleClientSite pointer so that identity comparisons stay
        // consistent. IOleWindow goes through IOleInPlaceSite, which derives from it.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) p = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) p = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleControlSite) p = static_cast<IOleControlSite*>(this);
        else if (riid == IID_IDispatch) p = static_cast<IDispatch*>(this);
        *ppv = p;
        return p ? S_OK : E_NOINTERFACE;
    }
    // The constant counts mean COM references never free the container. Because it lives on the
    // test's stack, the control must be closed before the container goes out of scope, which the
    // destructor does.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    // The out parameter is set to null before the failure is returned.
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override { *m = nullptr; return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IOleContainer** c) override { *c = nullptr; return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* h) override { *h = window_; return S_OK; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // There is no frame or document window, so both come back null. Position and clip are both
    // pos_, so the control is clipped to its own rectangle.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
        *frame = nullptr;
        *doc = nullptr;
        *pos = pos_;
        *clip = pos_;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    // The requested rectangle is recorded and adopted as is, then handed straight back through
    // SetObjectRects as both position and clip.
    STDMETHODIMP OnPosRectChange(LPCRECT r) override {
        posChanges.push_back(*r);
        pos_ = *r;
        Ptr<IOleInPlaceObject> ip = object_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        if (ip) ip->SetObjectRects(r, r);
        return S_OK;
    }

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    // The extender is returned without AddRef, which matches its constant reference count.
    STDMETHODIMP GetExtendedControl(IDispatch** d) override {
        *d = &extender;
        return S_OK;
    }
    STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    // S_FALSE means the container does not handle the accelerator itself.
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL) override { ++focusChanges; return S_OK; }
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

    // IDispatch: the ambient properties.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Flags and arguments are ignored: any DISPID present in the ambient map returns its value,
    // and any other DISPID gives DISP_E_MEMBERNOTFOUND.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        auto it = ambient.find(id);
        if (it == ambient.end()) return DISP_E_MEMBERNOTFOUND;
        if (result) VariantCopy(result, it->second.get());
        return S_OK;
    }

private:
    HWND window_ = nullptr;
    // pos_ holds the last rectangle given to Activate or granted in OnPosRectChange.
    RECT pos_{};
    Ptr<IOleObject> object_;
};

}  // namespace testctl
