// An ActiveX container that records how a control drives it: one window, a
// frame and any number of named sites. The journal gets one entry per call
// ("A:OnUIActivate", "frame:SetActiveObject(A)", "A:OnFocus(1)"); the frame
// remembers which object is UI-active. Like a standard container, a site
// that becomes UI-active UI-deactivates the one that was before.
//
//   svtest::RecordingContainer box;
//   auto& a = box.Add(L"A", control, {10, 10, 110, 60});   // SetClientSite, InitNew
//   a.DoVerb(OLEIVERB_UIACTIVATE);
//   EXPECT_EQ(box.ActiveName(), L"A");
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"

namespace svtest {

// Declared ahead because the site keeps a reference to its container, and the site's out-of-line
// methods use container members.
class RecordingContainer;

// One site per control. The control reaches each of these interfaces by QueryInterface on the
// pointer it gets from SetClientSite.
class RecordingSite final : public IOleClientSite,
                            public IOleInPlaceSite,
                            public IOleControlSite,
                            public IDispatch {
public:
    // box_ is a reference, so the site cannot outlive the container, which owns it through sites_.
    RecordingSite(RecordingContainer& box, std::wstring name, RECT pos) : box_(box), name_(std::move(name)), pos_(pos) {}

    const std::wstring& name() const { return name_; }
    IOleObject* object() const { return object_.get(); }
    // Returns null when the object has no IOleInPlaceObject.
    HWND ControlWindow() const {
        rt::com::Ptr<IOleInPlaceObject> ip = object_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        HWND h = nullptr;
        if (ip) ip->GetWindow(&h);
        return h;
    }
    // Defined after RecordingContainer, because these need box_.window() and uiActive_.
    inline HRESULT DoVerb(LONG verb);
    inline void Close();

    // IUnknown: the sites live as long as their container.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        void* p = nullptr;
        // IUnknown always maps to the IOleClientSite base, so every query for identity returns the
        // same pointer.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) p = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) p = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleControlSite) p = static_cast<IOleControlSite*>(this);
        else if (riid == IID_IDispatch) p = static_cast<IDispatch*>(this);
        *ppv = p;
        return p ? S_OK : E_NOINTERFACE;
    }
    // No reference counting happens; the returned numbers are fixed, and Release never deletes the
    // site.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    // The out pointer is set to null before failing, as COM requires.
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override { *m = nullptr; return E_NOTIMPL; }
    // With no IOleContainer, a control cannot enumerate the other sites.
    STDMETHODIMP GetContainer(IOleContainer** c) override { *c = nullptr; return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleInPlaceSite
    inline STDMETHODIMP GetWindow(HWND* h) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    inline STDMETHODIMP OnInPlaceActivate() override;
    inline STDMETHODIMP OnUIActivate() override;
    inline STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                         LPRECT clip, LPOLEINPLACEFRAMEINFO) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    inline STDMETHODIMP OnUIDeactivate(BOOL) override;
    inline STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    // The new rectangle is stored and handed back to the control together with the clip. Later
    // GetWindowContext and DoVerb calls then use it.
    STDMETHODIMP OnPosRectChange(LPCRECT r) override {
        pos_ = *r;
        rt::com::Ptr<IOleInPlaceObject> ip = object_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        if (ip) ip->SetObjectRects(&pos_, &clip_);
        return S_OK;
    }

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch** d) override { *d = nullptr; return E_NOTIMPL; }
    STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    // S_FALSE tells the control the container did not handle the key, so the control handles it
    // itself.
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    inline STDMETHODIMP OnFocus(BOOL got) override;
    inline STDMETHODIMP ShowPropertyFrame() override;

    // IDispatch: the ambient properties (run mode, display name).
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        // A call without a result slot gets S_OK and nothing else.
        if (!result) return S_OK;
        VariantInit(result);
        // Reporting user mode as true makes the control behave as at run time, not at design time.
        if (id == DISPID_AMBIENT_USERMODE) {
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
            return S_OK;
        }
        if (id == DISPID_AMBIENT_DISPLAYNAME) {
            result->vt = VT_BSTR;
            // The caller owns this string and frees it with VariantClear.
            result->bstrVal = SysAllocString(name_.c_str());
            return S_OK;
        }
        // Every other ambient is reported as missing, so the control falls back to its own
        // defaults.
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    friend class RecordingContainer;
    RecordingContainer& box_;
    std::wstring name_;
    RECT pos_;
    // The clip is far larger than any position used here, so it never cuts off the control.
    RECT clip_{-100000, -100000, 100000, 100000};
    rt::com::Ptr<IOleObject> object_;
};

class RecordingContainer final : public IOleInPlaceFrame {
public:
    std::vector<std::wstring> journal;

    // SW_SHOWNA shows the window without activating it.
    explicit RecordingContainer(int width = 400, int height = 300) {
        window_ = CreateWindowExW(0, L"STATIC", L"container", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, width,
                                  height, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window_, SW_SHOWNA);
    }
    ~RecordingContainer() {
        // Sites are closed while the parent window still exists, so controls tear down their
        // windows under a live parent.
        for (auto& s : sites_) s->Close();
        if (window_) DestroyWindow(window_);
    }
    RecordingContainer(const RecordingContainer&) = delete;
    RecordingContainer& operator=(const RecordingContainer&) = delete;

    HWND window() const { return window_; }

    // Sites `control` as `name` at `pos` and gives it a new instance's properties.
    RecordingSite& Add(const wchar_t* name, IUnknown* control, RECT pos) {
        // unique_ptr keeps each site's address fixed as the vector grows. Both the control's
        // client-site pointer and the reference returned here depend on it.
        sites_.push_back(std::make_unique<RecordingSite>(*this, name, pos));
        RecordingSite& s = *sites_.back();
        // When the control has no IOleObject, the site is still added, but nothing is called on it
        // and DoVerb returns E_UNEXPECTED.
        s.object_ = rt::com::Ptr<IUnknown>(control).As<IOleObject>(IID_IOleObject);
        if (s.object_) {
            s.object_->SetClientSite(&s);
            // The client site is set before InitNew, so the control can already read ambients
            // while it initialises.
            rt::com::Ptr<IPersistStreamInit> p = s.object_.As<IPersistStreamInit>(IID_IPersistStreamInit);
            if (p) p->InitNew();
        }
        return s;
    }
    // The site whose object the frame was last told is UI-active ("" for none).
    std::wstring ActiveName() const {
        if (!active_) return L"";
        for (const auto& s : sites_) {
            // Each site's object is queried for IOleInPlaceActiveObject and the pointer compared
            // with the one the frame was handed. "?" means the frame holds an object that matches
            // no site.
            rt::com::Ptr<IOleInPlaceActiveObject> a =
                s->object_.As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
            if (a.get() == active_.get()) return s->name();
        }
        return L"?";
    }
    IOleInPlaceActiveObject* activeObject() const { return active_.get(); }
    // The journal entries that begin with `prefix`, joined with ",".
    std::wstring Entries(const std::wstring& prefix = L"") const {
        std::wstring out;
        for (const auto& e : journal)
            if (e.compare(0, prefix.size(), prefix) == 0) out += (out.empty() ? L"" : L",") + e;
        return out;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        // All four IIDs map to one pointer, since IOleInPlaceFrame derives from
        // IOleInPlaceUIWindow, which derives from IOleWindow.
        if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
            riid == IID_IOleInPlaceFrame) {
            *ppv = static_cast<IOleInPlaceFrame*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IOleWindow, IOleInPlaceUIWindow, IOleInPlaceFrame
    STDMETHODIMP GetWindow(HWND* h) override { *h = window_; return S_OK; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Refusing border space means a control gets no room for toolbars.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) override {
        // The name is looked up at the moment of the call; a null object logs
        // "frame:SetActiveObject()".
        active_ = active;
        journal.push_back(L"frame:SetActiveObject(" + ActiveName() + L")");
        return S_OK;
    }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    friend class RecordingSite;
    // Entries read "name:what", for example "A:OnFocus(1)".
    void Note(const RecordingSite& s, const std::wstring& what) { journal.push_back(s.name() + L":" + what); }

    HWND window_ = nullptr;
    std::vector<std::unique_ptr<RecordingSite>> sites_;
    rt::com::Ptr<IOleInPlaceActiveObject> active_;
    // This follows OnUIActivate calls on the sites, separately from active_, which follows what
    // the frame was told.
    RecordingSite* uiActive_ = nullptr;
};

HRESULT RecordingSite::DoVerb(LONG verb) {
    // The control gets this site, the container window as parent and pos_ as its rectangle; no
    // message is passed.
    return object_ ? object_->DoVerb(verb, nullptr, this, 0, box_.window(), &pos_) : E_UNEXPECTED;
}

void RecordingSite::Close() {
    // Calling this a second time, as the destructor does after a test's own Close, returns here.
    if (!object_) return;
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    object_.Reset();
    // Cleared so a later OnUIActivate does not ask an object that is already closed to
    // UI-deactivate.
    if (box_.uiActive_ == this) box_.uiActive_ = nullptr;
}

STDMETHODIMP RecordingSite::GetWindow(HWND* h) {
    *h = box_.window();
    return S_OK;
}

STDMETHODIMP RecordingSite::OnInPlaceActivate() {
    box_.Note(*this, L"OnInPlaceActivate");
    return S_OK;
}

STDMETHODIMP RecordingSite::OnUIActivate() {
    box_.Note(*this, L"OnUIActivate");
    // One UI-active object at a time: the one before steps down.
    RecordingSite* before = box_.uiActive_;
    // The new site is recorded before the old one is told to step down. The old site's
    // OnUIDeactivate clears uiActive_ only when it still points to itself, so the newcomer stays.
    // With A active, B's activation logs "B:OnUIActivate" before anything A logs.
    box_.uiActive_ = this;
    if (before && before != this) {
        rt::com::Ptr<IOleInPlaceObject> ip = before->object_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        if (ip) ip->UIDeactivate();
    }
    return S_OK;
}

STDMETHODIMP RecordingSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO) {
    *frame = &box_;
    *doc = nullptr;
    *pos = pos_;
    *clip = clip_;
    return S_OK;
}

STDMETHODIMP RecordingSite::OnUIDeactivate(BOOL) {
    box_.Note(*this, L"OnUIDeactivate");
    // The check keeps a late deactivation from wiping out a site that has already taken over.
    if (box_.uiActive_ == this) box_.uiActive_ = nullptr;
    return S_OK;
}

STDMETHODIMP RecordingSite::OnInPlaceDeactivate() {
    box_.Note(*this, L"OnInPlaceDeactivate");
    return S_OK;
}

STDMETHODIMP RecordingSite::ShowPropertyFrame() {
    box_.Note(*this, L"ShowPropertyFrame");
    return S_OK;
}

STDMETHODIMP RecordingSite::OnFocus(BOOL got) {
    // Any non-zero got is logged as 1.
    box_.Note(*this, got ? L"OnFocus(1)" : L"OnFocus(0)");
    return S_OK;
}

}  // namespace svtest
