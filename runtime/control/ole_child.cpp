/*
 * Hosts an in-process OLE control in place inside a parent window and forwards its events to a
 * callback. Start gets the control's IOleObject, makes a Site its client site, loads it from a
 * property bag or initializes it new, connects the Site's Sink to the control's default event
 * interface and activates it in place; a failure at any step undoes everything through Destroy.
 * The Site answers site, in-place and ambient queries from its parent window and rectangle. The
 * destructor calls Destroy, so the control is closed and the site released before the ChildControl
 * goes away.
 */
#include "runtime/control/ole_child.h"

#include <ocidl.h>
#include <olectl.h>

#include <new>

#include "runtime/control/constituent.h"
#include "runtime/control/entry.h"

namespace rt::control {

// The inner control's site and event sink.
class ChildControl::Site final : public IOleClientSite,
                                 public IOleInPlaceSite,
                                 public IOleControlSite,
                                 public IDispatch {
public:
    // refs_ starts at 1 for the ChildControl's own reference, which Destroy releases.
    Site(HWND parent, const RECT& pos, EventHandler onEvent, bool userMode)
        : parent_(parent), pos_(pos), onEvent_(std::move(onEvent)), userMode_(userMode), sink_(*this) {}

    // Connects the sink to the control's default source interface.
    void Connect(IUnknown* control) {
        // Any step can fail quietly: the control then runs without events and Start still
        // succeeds. If Advise fails, point_ is dropped so Disconnect does not Unadvise an unknown
        // cookie.
        com::Ptr<IProvideClassInfo2> pci;
        if (FAILED(control->QueryInterface(IID_IProvideClassInfo2, pci.PutVoid()))) return;
        if (FAILED(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events_))) return;
        com::Ptr<IConnectionPointContainer> cpc;
        if (FAILED(control->QueryInterface(IID_IConnectionPointContainer, cpc.PutVoid()))) return;
        if (SUCCEEDED(cpc->FindConnectionPoint(events_, point_.Put())) &&
            FAILED(point_->Advise(&sink_, &cookie_)))
            point_.Reset();
    }
    // Clearing onEvent_ keeps any event still arriving during teardown from reaching the callback.
    void Disconnect() {
        if (point_) point_->Unadvise(cookie_);
        point_.Reset();
        onEvent_ = nullptr;
    }
    void SetPos(const RECT& r) { pos_ = r; }
    void SetObject(IOleObject* o) { object_ = o; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        void* p = nullptr;
        // IUnknown is always answered through the same base, as COM identity needs; IOleWindow is
        // the in-place site's base.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) p = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) p = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleControlSite) p = static_cast<IOleControlSite*>(this);
        else if (riid == IID_IDispatch) p = static_cast<IDispatch*>(this);
        *ppv = p;
        if (!p) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    // The site deletes itself when the last reference, the ChildControl's or one the control took,
    // is released.
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override {
        if (m) *m = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** c) override {
        if (c) *c = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* h) override {
        if (!h) return E_POINTER;
        *h = parent_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override {
        // The inner control became active: so does the outer one.
        if (parent_) SendMessageW(parent_, ConstituentFocusMessage(), 0, 0);
        return S_OK;
    }
    // No frame or document window is offered, and the clip equals the position, so the control is
    // confined to its own rectangle.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
        if (frame) *frame = nullptr;
        if (doc) *doc = nullptr;
        if (pos) *pos = pos_;
        if (clip) *clip = pos_;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    // The control's requested rectangle is accepted as is and applied back to it as both position
    // and clip.
    STDMETHODIMP OnPosRectChange(LPCRECT r) override {
        if (!r) return E_POINTER;
        pos_ = *r;
        com::Ptr<IOleInPlaceObject> ip;
        if (object_ && SUCCEEDED(object_->QueryInterface(IID_IOleInPlaceObject, ip.PutVoid())))
            ip->SetObjectRects(r, r);
        return S_OK;
    }

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch** d) override {
        if (d) *d = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

    // IDispatch: ambient properties.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        // Only the user-mode ambient is answered; DISP_E_MEMBERNOTFOUND lets the control use its
        // own default for every other ambient.
        if (id != DISPID_AMBIENT_USERMODE) return DISP_E_MEMBERNOTFOUND;
        if (result) {
            VariantInit(result);
            result->vt = VT_BOOL;
            result->boolVal = userMode_ ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }

private:
    // The event sink: an IDispatch of its own (the site's IDispatch is the ambient one).
    class Sink final : public IDispatch {
    public:
        explicit Sink(Site& site) : site_(site) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            if (!ppv) return E_POINTER;
            // The control's source IID, found in Connect, is accepted too, so the connection point
            // can query the sink for it.
            if (riid == IID_IUnknown || riid == IID_IDispatch || riid == site_.events_) {
                *ppv = static_cast<IDispatch*>(this);
                AddRef();
                return S_OK;
            }
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The sink keeps no count of its own: it lives inside the site, so its references keep the
        // whole site alive.
        STDMETHODIMP_(ULONG) AddRef() override { return site_.AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return site_.Release(); }
        STDMETHODIMP GetTypeInfoCount(UINT* n) override {
            if (n) *n = 0;
            return S_OK;
        }
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                            UINT*) override {
            // Always returns S_OK and swallows handler exceptions, so nothing is thrown back into
            // the control; a null params becomes an empty DISPPARAMS.
            DISPPARAMS none{};
            Entry entry;   // the handler may release the outer control
            try {
                // A copy: the handler may destroy the child, and with it onEvent_.
                const EventHandler handler = site_.onEvent_;
                if (handler) handler(id, params ? *params : none);
            } catch (...) {
            }
            return S_OK;
        }

    private:
        Site& site_;
    };

    ULONG refs_ = 1;
    HWND parent_;
    RECT pos_;
    EventHandler onEvent_;
    bool userMode_;
    Sink sink_;
    IID events_ = IID_NULL;
    com::Ptr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    IOleObject* object_ = nullptr;   // not counted: the ChildControl holds it
};

ChildControl::~ChildControl() { Destroy(); }

HRESULT ChildControl::Create(REFCLSID clsid, HWND parent, const RECT& pixels, EventHandler onEvent,
                             IPropertyBag* stored, bool userMode) {
    com::Ptr<IUnknown> control;
    // Only an in-process server is asked for.
    const HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.PutVoid());
    if (FAILED(hr)) return hr;
    return Start(control.get(), parent, pixels, std::move(onEvent), stored, userMode);
}

HRESULT ChildControl::Create(com::CreateFn create, HWND parent, const RECT& pixels,
                             EventHandler onEvent, IPropertyBag* stored, bool userMode) {
    // A null factory fails before anything is created.
    if (!create) return E_POINTER;
    com::Ptr<IUnknown> control;
    const HRESULT hr = create(IID_IUnknown, control.PutVoid());
    if (FAILED(hr)) return hr;
    return Start(control.get(), parent, pixels, std::move(onEvent), stored, userMode);
}

HRESULT ChildControl::Start(IUnknown* control, HWND parent, const RECT& pixels,
                            EventHandler onEvent, IPropertyBag* stored, bool userMode) {
    // Any control already hosted is torn down first, so Start replaces it; a null parent then
    // leaves the ChildControl empty.
    Destroy();
    if (!parent) return E_INVALIDARG;
    com::Ptr<IOleObject> object;
    HRESULT hr = control->QueryInterface(IID_IOleObject, object.PutVoid());
    if (FAILED(hr)) return hr;
    site_ = new (std::nothrow) Site(parent, pixels, std::move(onEvent), userMode);
    if (!site_) return E_OUTOFMEMORY;
    site_->SetObject(object.get());
    object_ = object;
    // IDispatch is optional; dispatch_ stays null when the control lacks it.
    control->QueryInterface(IID_IDispatch, dispatch_.PutVoid());

    // The site is set before loading, so the control can read the user-mode ambient while it
    // loads.
    hr = object_->SetClientSite(site_);
    if (SUCCEEDED(hr)) {
        // With stored properties the control must support IPersistPropertyBag or Start fails;
        // without them InitNew is called only when IPersistStreamInit is offered, and its absence
        // is no error.
        if (stored) {
            com::Ptr<IPersistPropertyBag> bag;
            hr = control->QueryInterface(IID_IPersistPropertyBag, bag.PutVoid());
            if (SUCCEEDED(hr)) hr = bag->Load(stored, nullptr);
        } else {
            com::Ptr<IPersistStreamInit> init;
            if (SUCCEEDED(control->QueryInterface(IID_IPersistStreamInit, init.PutVoid())))
                hr = init->InitNew();
        }
    }
    // The sink is connected before activation, so events raised during DoVerb reach the handler.
    if (SUCCEEDED(hr)) site_->Connect(control);
    if (SUCCEEDED(hr)) {
        RECT pos = pixels;
        hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, parent, &pos);
    }
    // On any failure the half-built state is torn down, leaving the ChildControl empty.
    if (FAILED(hr)) Destroy();
    return hr;
}

void ChildControl::Destroy() {
    // The sink is disconnected first so no event runs during teardown; Close and clearing the
    // client site let the control drop the site; the site's raw object pointer is cleared before
    // its reference is released, as the control may still hold the site.
    if (site_) site_->Disconnect();
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
    }
    dispatch_.Reset();
    object_.Reset();
    if (site_) {
        site_->SetObject(nullptr);
        site_->Release();
        site_ = nullptr;
    }
}

// Null when no control is hosted or it has no in-place window.
HWND ChildControl::hwnd() const {
    com::Ptr<IOleInPlaceObject> ip;
    HWND h = nullptr;
    if (object_ && SUCCEEDED(object_->QueryInterface(IID_IOleInPlaceObject, ip.PutVoid())))
        ip->GetWindow(&h);
    return h;
}

// Fails with E_UNEXPECTED when no control is hosted. The site's rectangle is updated too, so later
// GetWindowContext calls report the new place.
HRESULT ChildControl::Move(const RECT& pixels) {
    com::Ptr<IOleInPlaceObject> ip;
    if (!object_ || FAILED(object_->QueryInterface(IID_IOleInPlaceObject, ip.PutVoid())))
        return E_UNEXPECTED;
    site_->SetPos(pixels);
    return ip->SetObjectRects(&pixels, &pixels);
}

}  // namespace rt::control
