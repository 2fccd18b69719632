// Control sites: the container side of the ActiveX control protocol for COM
// controls on a form. Each control gets a site object (client site, in-place
// site, control site, ambient properties through IDispatch), an extender
// object (Name, Left, Top, ..., Container, Parent with its Controls), an event
// sink that delivers events by name to the form's handlers, and is activated
// in place in the window of its container.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <cwctype>
#include <new>

#include "runtime/forms/controls.h"
#include "runtime/forms/form_internal.h"
#include "runtime/forms/propbag.h"
#include "runtime/forms/site_control.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {
namespace {

// IUnknown for the small objects of this file.
template <class Derived>
class RefCounted {
public:
    ULONG AddRefImpl() { return ++refs_; }
    // The count starts at 1 (refs_), so whoever calls new holds the first reference. The delete
    // goes through Derived, so the most derived destructor runs.
    ULONG ReleaseImpl() {
        const ULONG r = --refs_;
        if (!r) delete static_cast<Derived*>(this);
        return r;
    }

private:
    ULONG refs_ = 1;
};

// A failed QueryInterface must leave *ppv null; every QueryInterface in this file ends here for
// interfaces it does not know.
HRESULT Unsupported(void** ppv) {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
}

// IDispatch without type information.
class UntypedDispatch : public IDispatch {
public:
    // Reporting zero type infos tells clients to use GetIDsOfNames and Invoke only, so GetTypeInfo
    // is not expected to be called.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
};

// A reference-counted object whose one interface is IDispatch, also answering
// for `also` (an event interface it stands for).
template <class Derived>
class DispatchObject : public UntypedDispatch, public RefCounted<Derived> {
public:
    // With the default argument, `also` repeats IID_IDispatch, so only IUnknown and IDispatch
    // answer.
    explicit DispatchObject(const IID& also = IID_IDispatch) : also_(also) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == also_) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return Unsupported(ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return this->AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return this->ReleaseImpl(); }

private:
    IID also_;
};

// A Variant holding `d`, which it takes over from the caller.
Variant Adopt(IDispatch* d) { return Variant(com::Ptr<IDispatch>::Adopt(d).get()); }

// The extent in HIMETRIC of a rectangle in pixels.
SIZEL HimetricSize(const RECT& r) {
    // Pixels become twips, then HIMETRIC (2540 per 1440 twips), rounded to nearest. For example,
    // 100 pixels at 15 twips per pixel give 1500 twips, which is 2645.8 and becomes 2646.
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    return {static_cast<LONG>((r.right - r.left) * tx * 2540.0 / 1440.0 + 0.5),
            static_cast<LONG>((r.bottom - r.top) * ty * 2540.0 / 1440.0 + 0.5)};
}

// ---------------------------------------------------------------- late-bound objects

// An IDispatch over names: an ordered list of names gets DISPIDs 1..n;
// Get/Put/Call go to virtuals.
class NamedDispatch : public DispatchObject<NamedDispatch> {
public:
    virtual ~NamedDispatch() = default;
    // Only names[0], the member, is resolved; named arguments are not supported. With count > 1
    // the member's id is still filled in, but the call reports DISP_E_UNKNOWNNAME. All ids are
    // preset to DISPID_UNKNOWN before any early return.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids || count == 0) return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (Gone()) return E_UNEXPECTED;
        const DISPID id = IdOf(names[0]);
        if (id == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        ids[0] = id;
        return count > 1 && hr == S_OK ? DISP_E_UNKNOWNNAME : hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO*, UINT*) override {
        if (Gone()) return E_UNEXPECTED;  // its form or control was unloaded
        // No exception may cross the COM boundary, so anything thrown by Get or Put turns into
        // E_UNEXPECTED.
        try {
            std::vector<Variant> args;
            // rgvarg holds the arguments last first, so reading it backwards gives call order.
            // Item("Text1", 2) arrives as rgvarg[0] = 2 and rgvarg[1] = "Text1" and becomes args
            // {"Text1", 2}.
            if (params)
                for (UINT i = params->cArgs; i > 0; --i) args.emplace_back(params->rgvarg[i - 1]);
            // For a put, the value is the last argument in call order (rgvarg[0]); any index
            // arguments before it are ignored.
            if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                if (args.empty()) return DISP_E_BADPARAMCOUNT;
                return Put(id, args.back());
            }
            // Property gets and method calls both go to Get with every argument; nothing returned
            // means the member is unknown here.
            std::optional<Variant> r = Get(id, args);
            if (!r) return DISP_E_MEMBERNOTFOUND;
            // Detach moves the value into the caller's VARIANT, which the caller then owns.
            if (result) *result = r->Detach();
            return S_OK;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

protected:
    // True once what the object stands for is gone.
    virtual bool Gone() const = 0;
    virtual DISPID IdOf(const std::wstring& name) = 0;
    virtual std::optional<Variant> Get(DISPID id, const std::vector<Variant>& args) = 0;
    // S_OK, DISP_E_MEMBERNOTFOUND (no such member to write) or
    // DISP_E_TYPEMISMATCH (a value of the wrong kind).
    virtual HRESULT Put(DISPID id, const Variant& value) = 0;
};

// Declared ahead because ControlDispatch returns form objects for Container and Parent, while
// FormDispatch is defined after it.
IDispatch* NewFormDispatch(Form* form);
IDispatch* NewControlDispatch(Control* control);

// The names the extender and the intrinsic controls' late-bound objects know.
// Those marked writable may be written; the others are read-only.
const struct {
    // Matched case-insensitively through SameKey.
    const wchar_t* name;
    // Decides only which error a refused Put reports; the control's SetProperty makes the real
    // decision.
    bool writable;
} kExtenderNames[] = {
    {L"Name", false}, {L"Left", true}, {L"Top", true}, {L"Width", true}, {L"Height", true}, {L"Visible", true},
    {L"Enabled", true}, {L"Tag", true}, {L"ToolTipText", true}, {L"Container", false}, {L"Parent", false},
    {L"Index", false}, {L"TabIndex", true}, {L"TabStop", true}, {L"Object", false}, {L"hWnd", false}};
// An extender name's DISPID is this base plus its position in kExtenderNames, so the order of the
// table fixes the ids: Left is 0x40001 and hWnd is 0x4000F.
constexpr DISPID kExtenderBase = 0x40000;  // far from the controls' own ids
// Names learned on an intrinsic control get this base plus their position in dynamic_.
constexpr DISPID kDynamicBase = 0x50000;

// A late-bound object over one control of a form (the extender of a COM
// control; the object of an intrinsic one). Names the extender does not own
// reach the control's own members.
class ControlDispatch final : public NamedDispatch {
public:
    // Weak life tokens of the control and its form decide Gone, so control_ is only used while
    // both still exist.
    explicit ControlDispatch(Control* c) : control_(c), alive_(c->LifeToken()), form_(c->GetForm().LifeToken()) {}

protected:
    bool Gone() const override { return alive_.expired() || form_.expired(); }
    // Extender names are tried first, so they shadow a COM control's own members of the same name.
    // A COM control then answers from its dispatch ids, and an unknown name stops there.
    DISPID IdOf(const std::wstring& name) override {
        for (size_t i = 0; i < std::size(kExtenderNames); ++i)
            if (SameKey(name, kExtenderNames[i].name)) return kExtenderBase + static_cast<DISPID>(i);
        if (auto* com = dynamic_cast<ComControl*>(control_)) {
            if (auto id = com->Object().Id(name)) return *id;
            return DISPID_UNKNOWN;
        }
        for (size_t i = 0; i < dynamic_.size(); ++i)
            if (SameKey(dynamic_[i], name)) return kDynamicBase + static_cast<DISPID>(i);
        // An intrinsic control's name is accepted only if GetProperty answers it at this moment.
        // It is then appended, and lookups at 634 find the same id for the rest of this object's
        // life.
        if (!control_->GetProperty(name)) return DISPID_UNKNOWN;
        dynamic_.push_back(name);
        return kDynamicBase + static_cast<DISPID>(dynamic_.size() - 1);
    }
    std::optional<Variant> Get(DISPID id, const std::vector<Variant>& args) override {
        if (id >= kExtenderBase && id < kExtenderBase + static_cast<DISPID>(std::size(kExtenderNames))) {
            const std::wstring name = kExtenderNames[id - kExtenderBase].name;
            // The nearest containing control, or the form when the control sits directly on it;
            // each read builds a new object, and Adopt takes over its reference.
            if (name == L"Container")
                return Adopt(control_->Container() ? NewControlDispatch(control_->Container())
                                                   : NewFormDispatch(&control_->GetForm()));
            if (name == L"Parent") return Adopt(NewFormDispatch(&control_->GetForm()));
            // A COM control's own dispatch object; an intrinsic control has none, so the read
            // reports member not found.
            if (name == L"Object") {
                if (auto* com = dynamic_cast<ComControl*>(control_)) return Variant(com->Object().get());
                return std::nullopt;
            }
            // The remaining extender names, such as Left or Tag, are read from the control by
            // name.
            return control_->GetProperty(name);
        }
        if (id >= kDynamicBase && id < kDynamicBase + static_cast<DISPID>(dynamic_.size()))
            return control_->GetProperty(dynamic_[id - kDynamicBase]);
        // Ids outside both ranges can only come from a COM control's own members, so they go
        // straight to its object.
        if (auto* com = dynamic_cast<ComControl*>(control_)) return com->InvokeById(id, args);
        return std::nullopt;
    }
    HRESULT Put(DISPID id, const Variant& value) override {
        if (id >= kExtenderBase && id < kExtenderBase + static_cast<DISPID>(std::size(kExtenderNames))) {
            const auto& extender = kExtenderNames[id - kExtenderBase];
            // A refused write reports a type mismatch for writable names and member not found for
            // read-only ones; for example, writing Name always reports member not found unless the
            // control accepts it.
            if (control_->SetProperty(extender.name, value)) return S_OK;
            return extender.writable ? DISP_E_TYPEMISMATCH : DISP_E_MEMBERNOTFOUND;
        }
        bool done = false;
        if (id >= kDynamicBase && id < kDynamicBase + static_cast<DISPID>(dynamic_.size()))
            done = control_->SetProperty(dynamic_[id - kDynamicBase], value);
        else if (auto* com = dynamic_cast<ComControl*>(control_))
            done = com->PutById(id, value);
        // Learned names are written through SetProperty, COM ids through PutById; a refusal either
        // way reports member not found.
        return done ? S_OK : DISP_E_MEMBERNOTFOUND;
    }

private:
    Control* control_;
    std::weak_ptr<void> alive_, form_;
    // Names learned by IdOf; a name's DISPID minus kDynamicBase is its position here.
    std::vector<std::wstring> dynamic_;
};

// A form's Controls: Count and Item(index or name) (the default member).
class ControlsDispatch final : public NamedDispatch {
public:
    explicit ControlsDispatch(Form* f) : form_(f), alive_(f->LifeToken()) {}

protected:
    bool Gone() const override { return alive_.expired(); }
    DISPID IdOf(const std::wstring& name) override {
        // Item is DISPID_VALUE, the default member, so Controls(x) reaches it without naming Item.
        if (SameKey(name, L"Count")) return 1;
        if (SameKey(name, L"Item")) return DISPID_VALUE;
        return DISPID_UNKNOWN;
    }
    std::optional<Variant> Get(DISPID id, const std::vector<Variant>& args) override {
        const auto& all = form_->Controls();
        // Count covers every entry of Controls(), including any that are not Live.
        if (id == 1) return Variant(static_cast<int>(all.size()));
        if (id != DISPID_VALUE || args.empty()) return std::nullopt;
        Control* c = nullptr;
        // A string selects by name, with an optional index as the second argument (-1 when it is
        // absent or not a whole number), as in Item("Option1", 2). Any other value is a zero-based
        // position; a position out of range finds nothing.
        if (args[0].vt() == VT_BSTR) {
            c = form_->Find(args[0].ToString(), args.size() > 1 ? args[1].ToInt32().value_or(-1) : -1);
        } else if (auto i = args[0].ToInt32(); i && *i >= 0 && *i < static_cast<int>(all.size())) {
            c = all[static_cast<size_t>(*i)].get();
        }
        if (!c) return std::nullopt;
        return Adopt(NewControlDispatch(c));
    }
    // The collection is read-only.
    HRESULT Put(DISPID, const Variant&) override { return DISP_E_MEMBERNOTFOUND; }

private:
    Form* form_;
    std::weak_ptr<void> alive_;
};

class FormDispatch final : public NamedDispatch {
public:
    explicit FormDispatch(Form* f) : form_(f), alive_(f->LifeToken()) {}

protected:
    bool Gone() const override { return alive_.expired(); }
    DISPID IdOf(const std::wstring& name) override {
        // Each id is the name's position plus 1 (Name 1, hWnd 2, Caption 3, Controls 4, ScaleMode
        // 5), which is what the switch in Get expects.
        static const wchar_t* const names[] = {L"Name", L"hWnd", L"Caption", L"Controls", L"ScaleMode"};
        for (DISPID i = 0; i < 5; ++i)
            if (SameKey(name, names[i])) return i + 1;
        return DISPID_UNKNOWN;
    }
    std::optional<Variant> Get(DISPID id, const std::vector<Variant>&) override {
        switch (id) {
        case 1: return Variant(form_->Name());
        // The handle goes out as a 32-bit int through INT_PTR.
        case 2: return Variant(static_cast<int>(reinterpret_cast<INT_PTR>(form_->hWnd())));
        case 3: return Variant(form_->Caption());
        // Each read of Controls builds a new collection object.
        case 4: return Adopt(new ControlsDispatch(form_));
        case 5: return Variant(static_cast<short>(form_->Scale()));
        default: return std::nullopt;
        }
    }
    HRESULT Put(DISPID id, const Variant& value) override {
        // Only Caption (3) can be written; the value goes through ToString, so a number becomes
        // its text.
        if (id != 3) return DISP_E_MEMBERNOTFOUND;
        form_->SetCaption(value.ToString());
        return S_OK;
    }

private:
    Form* form_;
    std::weak_ptr<void> alive_;
};

IDispatch* NewFormDispatch(Form* form) { return new FormDispatch(form); }
IDispatch* NewControlDispatch(Control* control) { return new ControlDispatch(control); }

// ---------------------------------------------------------------- frame

class FrameObject final : public IOleInPlaceFrame, public RefCounted<FrameObject> {
public:
    // The in-place frame handed to a control: it reports the form's window, offers no tool space
    // and shows no menus or status text.
    explicit FrameObject(HWND form) : form_(form) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
            riid == IID_IOleInPlaceFrame) {
            *ppv = static_cast<IOleInPlaceFrame*>(this);
            AddRef();
            return S_OK;
        }
        return Unsupported(ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    STDMETHODIMP GetWindow(HWND* h) override {
        if (!h) return E_POINTER;
        *h = form_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Refusing border space tells an in-place control that the form has no room for toolbars; the
    // SetBorderSpace that follows is accepted and ignored.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE: no key is treated as an accelerator of the frame.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    HWND form_;
};

// ---------------------------------------------------------------- container

// The objects of a form: its COM controls (OLECONTF_EMBEDDINGS) and the
// late-bound objects of its other controls (OLECONTF_OTHERS), in load order.
class ObjectList final : public IEnumUnknown, public RefCounted<ObjectList> {
public:
    // A snapshot of the objects, with a cursor at_. Clone copies both, so a clone continues from
    // the same position on its own.
    explicit ObjectList(std::vector<com::Ptr<IUnknown>> items, size_t at = 0) : items_(std::move(items)), at_(at) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IEnumUnknown) {
            *ppv = static_cast<IEnumUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return Unsupported(ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    STDMETHODIMP Next(ULONG n, IUnknown** out, ULONG* fetched) override {
        // fetched may be null only when a single item is asked for, as IEnumUnknown allows.
        if (!out || (n > 1 && !fetched)) return E_POINTER;
        ULONG got = 0;
        for (; got < n && at_ < items_.size(); ++got, ++at_) {
            // Each item handed out gets its own reference, which the caller releases.
            out[got] = items_[at_].get();
            out[got]->AddRef();
        }
        if (fetched) *fetched = got;
        // Fewer items than asked for give S_FALSE: with 3 items and at_ = 2, Next(2, ...) returns
        // 1 item, fetched = 1 and S_FALSE.
        return got == n ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG n) override {
        // Skipping past the end stops at the end and reports S_FALSE.
        at_ = std::min(items_.size(), at_ + n);
        return at_ < items_.size() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        at_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumUnknown** out) override {
        if (!out) return E_POINTER;
        *out = new (std::nothrow) ObjectList(items_, at_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::vector<com::Ptr<IUnknown>> items_;
    size_t at_;
};

class FormContainer final : public IOleContainer, public RefCounted<FormContainer> {
public:
    // Holds the form's life token, so EnumObjects can refuse once the form is gone instead of
    // reading it.
    explicit FormContainer(Form* form) : form_(form), alive_(form->LifeToken()) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IParseDisplayName || riid == IID_IOleContainer) {
            *ppv = static_cast<IOleContainer*>(this);
            AddRef();
            return S_OK;
        }
        return Unsupported(ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }
    STDMETHODIMP ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker** m) override {
        if (m) *m = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP EnumObjects(DWORD flags, IEnumUnknown** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (alive_.expired()) return E_UNEXPECTED;
        try {
            std::vector<com::Ptr<IUnknown>> items;
            for (const auto& c : form_->Controls()) {
                // Controls that are not Live are left out of every enumeration.
                if (!c->Live()) continue;
                if (auto* com = dynamic_cast<ComControl*>(c.get())) {
                    // A COM control appears only when OLECONTF_EMBEDDINGS is asked for and it has
                    // an OLE object; other controls appear only for OLECONTF_OTHERS.
                    if ((flags & OLECONTF_EMBEDDINGS) && com->OleObject()) items.emplace_back(com->OleObject());
                } else if (flags & OLECONTF_OTHERS) {
                    // Adopt takes over the new object's first reference, so the list's entry is
                    // its only holder.
                    items.push_back(com::Ptr<IUnknown>::Adopt(NewControlDispatch(c.get())));
                }
            }
            *out = new ObjectList(std::move(items));
            return S_OK;
        } catch (...) {
            // Anything thrown while building the list is reported as out of memory, with *out left
            // null.
            return E_OUTOFMEMORY;
        }
    }
    // Lock requests are accepted without effect; the container lives as long as the references
    // held on it.
    STDMETHODIMP LockContainer(BOOL) override { return S_OK; }

private:
    Form* form_;
    std::weak_ptr<void> alive_;
};

}  // namespace

// ---------------------------------------------------------------- the site

class ControlSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleControlSite,
                          public ISimpleFrameSite,
                          public UntypedDispatch,
                          public RefCounted<ControlSite> {
public:
    // owner_ is a raw pointer. ComControl::Release calls ForgetOwner, and from then on every
    // method that needs the control fails or does nothing instead of reaching it.
    explicit ControlSite(ComControl* owner) : owner_(owner) {}
    void ForgetOwner() { owner_ = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // Each interface is returned as its own base, so the pointer has that interface's vtable.
        // IUnknown always comes through IOleClientSite, which keeps the object's identity the same
        // for every caller.
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) *ppv = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) *ppv = static_cast<IOleInPlaceSite*>(this);
        else if (riid == IID_IOleControlSite) *ppv = static_cast<IOleControlSite*>(this);
        else if (riid == IID_IDispatch) *ppv = static_cast<IDispatch*>(this);
        else if (riid == IID_ISimpleFrameSite && owner_ && owner_->IsContainer())
            *ppv = static_cast<ISimpleFrameSite*>(this);
        else return Unsupported(ppv);
        // One AddRef covers whichever interface was chosen above.
        AddRef();
        return S_OK;
    }

    // ISimpleFrameSite: the notifications of what the control holds.
    STDMETHODIMP PreMessageFilter(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result, DWORD* cookie) override {
        // The cookie is always 0, since PostMessageFilter does nothing with it.
        if (!result || !cookie) return E_POINTER;
        *cookie = 0;
        if (!owner_) return S_OK;
        try {
            bool handled = false;
            const LRESULT r = owner_->FilterChildMessage(msg, wp, lp, &handled);
            // Messages the owner does not handle get S_OK and go on to the control's own
            // processing.
            if (!handled) return S_OK;
            *result = r;
            // S_FALSE with *result set tells the control that the message is answered and needs no
            // further processing.
            return S_FALSE;
        } catch (...) {
            // Exceptions are swallowed, and the control then treats the message as unhandled.
            return S_OK;
        }
    }
    STDMETHODIMP PostMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT*, DWORD) override { return S_OK; }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override {
        if (m) *m = nullptr;
        return E_NOTIMPL;
    }
    // A new container object is built on each call, and only while the form is loaded; otherwise
    // the control is told there is no container.
    STDMETHODIMP GetContainer(IOleContainer** c) override {
        if (!c) return E_POINTER;
        *c = owner_ && owner_->GetForm().IsLoaded() ? new (std::nothrow) FormContainer(&owner_->GetForm()) : nullptr;
        return *c ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow / IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* h) override {
        // The window of the form or containing control the control sits in; E_FAIL once the owner
        // is forgotten or no such window exists.
        if (!h) return E_POINTER;
        *h = owner_ ? owner_->ContainerWindow() : nullptr;
        return *h ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Once the owner is forgotten, in-place activation is refused.
    STDMETHODIMP CanInPlaceActivate() override { return owner_ ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // The caller receives a new FrameObject's reference. No document window is given; pos is the
    // control's rectangle in pixels, and clip is the container's whole client area.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override {
        // Every out-parameter must be present and the owner still known; otherwise nothing is
        // filled.
        if (!frame || !doc || !pos || !clip || !info || !owner_) return E_POINTER;
        *frame = new FrameObject(owner_->GetForm().hWnd());
        *doc = nullptr;
        *pos = owner_->PixelRect();
        GetClientRect(owner_->ContainerWindow(), clip);
        info->fMDIApp = FALSE;
        info->hwndFrame = owner_->GetForm().hWnd();
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT r) override {
        if (!r) return E_POINTER;
        // The control's proposed rectangle is taken as it is and handed back through
        // SetObjectRects.
        if (owner_) owner_->AcceptRect(*r);
        return S_OK;
    }

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    // A new ControlDispatch each call, the same extender object that Name, Left and the rest come
    // from; the caller owns the reference.
    STDMETHODIMP GetExtendedControl(IDispatch** d) override {
        if (!d) return E_POINTER;
        *d = owner_ ? NewControlDispatch(owner_) : nullptr;
        return *d ? S_OK : E_NOTIMPL;
    }
    // The unit comes from the containing control's InnerScale, or the form's Scale. Pixels is
    // converted per axis with that axis's twips per pixel; every other scale mode is treated as
    // twips.
    STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override {
        if (!himetric || !container || !owner_) return E_POINTER;
        const ScaleMode m = owner_->Container() ? owner_->Container()->InnerScale() : owner_->GetForm().Scale();
        const double tpx = TwipsPerPixelX(), tpy = TwipsPerPixelY();
        // 2540 HIMETRIC = 1440 twips.
        auto toUnit = [&](LONG h, double tpp) {
            // 2540 HIMETRIC give 1440 twips; in Pixels mode at 15 twips per pixel that is 96.
            const double twips = h * 1440.0 / 2540.0;
            return static_cast<float>(m == ScaleMode::Pixels ? twips / tpp : twips);
        };
        auto toHimetric = [&](float v, double tpp) {
            const double twips = m == ScaleMode::Pixels ? v * tpp : v;
            // Rounds half away from zero: 1500 twips give 2645.8 and become 2646, and -1500 twips
            // become -2646.
            return static_cast<LONG>(twips * 2540.0 / 1440.0 + (twips >= 0 ? 0.5 : -0.5));
        };
        if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
            container->x = toUnit(himetric->x, tpx);
            container->y = toUnit(himetric->y, tpy);
        } else if (flags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
            himetric->x = toHimetric(container->x, tpx);
            himetric->y = toHimetric(container->y, tpy);
        } else {
            // A call with neither direction flag set converts nothing.
            return E_INVALIDARG;
        }
        return S_OK;
    }
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

    // IDispatch: ambient properties.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // The ambient names a control may look up; only the first of the names passed is resolved.
        static const struct { const wchar_t* name; DISPID id; } map[] = {
            {L"UserMode", DISPID_AMBIENT_USERMODE}, {L"DisplayName", DISPID_AMBIENT_DISPLAYNAME},
            {L"DisplayAsDefault", DISPID_AMBIENT_DISPLAYASDEFAULT}, {L"Font", DISPID_AMBIENT_FONT},
            {L"BackColor", DISPID_AMBIENT_BACKCOLOR}, {L"ForeColor", DISPID_AMBIENT_FORECOLOR},
            {L"LocaleID", DISPID_AMBIENT_LOCALEID}, {L"MessageReflect", DISPID_AMBIENT_MESSAGEREFLECT},
            {L"SupportsMnemonics", DISPID_AMBIENT_SUPPORTSMNEMONICS}};
        if (!names || !ids || !count) return E_POINTER;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        for (const auto& m : map)
            if (SameKey(names[0], m.name)) {
                ids[0] = m.id;
                return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
            }
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        // Ambient properties can only be read; writes and method calls are reported as unknown
        // members.
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (!result) return E_POINTER;
        if (!owner_) return DISP_E_MEMBERNOTFOUND;
        try {
            // Ids that AmbientProperty does not answer report member not found, which a control
            // takes to mean the ambient property is not offered.
            std::optional<Variant> v = owner_->AmbientProperty(id);
            if (!v) return DISP_E_MEMBERNOTFOUND;
            *result = v->Detach();
            return S_OK;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

private:
    ComControl* owner_;
};

// The event sink: delivers the control's events to the form by name.
class EventSink final : public DispatchObject<EventSink> {
public:
    // The sink also answers QueryInterface for `events`, the interface it was advised on. info_
    // may be null, and then no DISPID gets a name and no event is delivered.
    EventSink(ComControl* owner, const IID& events, ITypeInfo* info)
        : DispatchObject(events), owner_(owner), info_(info) {}
    void ForgetOwner() { owner_ = nullptr; }

    // Sources call the sink by DISPID only, so names are never asked for.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        // After ForgetOwner, events still succeed but are dropped.
        if (!owner_) return S_OK;
        const com::Ptr<EventSink> self(this);  // a handler may unload the form and unadvise the sink
        try {
            std::wstring name = NameOf(id);
            // An event whose DISPID has no name is dropped.
            if (name.empty()) return S_OK;
            std::vector<Variant> args;
            const UINT n = params ? params->cArgs : 0;
            // Arguments are put in call order; by-reference ones are copied through
            // VariantCopyInd, so the handler sees values rather than pointers.
            for (UINT i = n; i > 0; --i) {
                const VARIANT& a = params->rgvarg[i - 1];
                if (a.vt & VT_BYREF) {
                    Variant copy;
                    VariantCopyInd(copy.Put(), const_cast<VARIANT*>(&a));
                    args.push_back(std::move(copy));
                } else {
                    args.emplace_back(a);
                }
            }
            Form& form = owner_->GetForm();
            form.Deliver(owner_->Name(), owner_->Index(), name, args);
            // By-reference arguments take what the handler left.
            for (UINT i = 0; i < n && i < args.size(); ++i) {
                // args[i] matches rgvarg[n - 1 - i]: with n = 3, args[0] goes back to rgvarg[2].
                VARIANT& a = params->rgvarg[n - 1 - i];
                if (!(a.vt & VT_BYREF) || !a.byref) continue;
                const VARTYPE base = a.vt & ~VT_BYREF;
                // A by-reference VARIANT is replaced whole by the handler's value, of whatever
                // type.
                if (base == VT_VARIANT) {
                    VariantCopy(a.pvarVal, args[i].get());
                    continue;
                }
                com::Variant conv;
                // A value that cannot be converted to the referenced type leaves the caller's
                // variable unchanged.
                if (!args[i].To(base, conv)) continue;
                const VARIANT& c = *conv.get();
                switch (base) {
                case VT_I2: *a.piVal = c.iVal; break;
                case VT_I4: *a.plVal = c.lVal; break;
                case VT_R4: *a.pfltVal = c.fltVal; break;
                case VT_R8: *a.pdblVal = c.dblVal; break;
                case VT_BOOL: *a.pboolVal = c.boolVal; break;
                case VT_BSTR:
                    // The caller's old string is freed, and the converted one is detached into its
                    // place, so the caller owns it.
                    SysFreeString(*a.pbstrVal);
                    *a.pbstrVal = conv.Detach().bstrVal;
                    break;
                // By-reference types not listed here keep their original values.
                default: break;
                }
            }
        } catch (...) {
        }
        // Always S_OK: a failed delivery or a throwing handler is not reported to the control.
        return S_OK;
    }

private:
    // Names are cached per DISPID, empty ones too, so a failed type-info lookup runs only once.
    std::wstring NameOf(DISPID id) {
        if (auto it = names_.find(id); it != names_.end()) return it->second;
        std::wstring name;
        if (info_) {
            com::Bstr b;
            UINT got = 0;
            if (SUCCEEDED(info_->GetNames(id, b.Put(), 1, &got)) && got == 1 && b.get()) name = b.get();
        }
        names_[id] = name;
        return name;
    }

    ComControl* owner_;
    com::Ptr<ITypeInfo> info_;
    std::map<DISPID, std::wstring> names_;
};

// ---------------------------------------------------------------- ComControl

ComControl::ComControl(Form& form, Control* container, const Block& block)
    : Control(form, container, block), block_(block) {}

// Tears down the COM side even if Destroy was never called.
ComControl::~ComControl() { Release(); }

HWND ComControl::ContainerWindow() const { return ParentWindow(); }

// The order matters. The class is resolved and created, then the site. The client site is set
// before or after loading as the control's misc status asks. Then the properties are loaded, the
// extent is set, events are advised and the control is activated in place.
HRESULT ComControl::Create(std::wstring* error) {
    CLSID clsid{};
    HRESULT hr = E_FAIL;
    // classId is tried first; when it is empty or does not parse, the ProgID in className is used.
    if (!block_.classId.empty()) hr = CLSIDFromString(block_.classId.c_str(), &clsid);
    if (FAILED(hr)) hr = CLSIDFromProgID(block_.className.c_str(), &clsid);
    if (FAILED(hr)) {
        if (error) *error = L"class " + block_.className + L" is not registered";
        return hr;
    }
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, ole_.PutVoid());
    if (FAILED(hr) || !ole_) {
        wchar_t buf[16];
        // The HRESULT appears in the message as eight hexadecimal digits.
        wsprintfW(buf, L"%08lX", static_cast<unsigned long>(hr));
        if (error) *error = L"class " + block_.className + L" cannot be created (" + buf + L")";
        ole_.Reset();
        // A creation that reports success but yields no object returns E_NOINTERFACE.
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    site_ = com::Ptr<ControlSite>::Adopt(new ControlSite(this));
    ole_->GetMiscStatus(DVASPECT_CONTENT, &misc_);
    // OLEMISC_SETCLIENTSITEFIRST means the control wants its site, and so its ambient properties,
    // before it loads; all others get the site at 1157, after loading.
    if (misc_ & OLEMISC_SETCLIENTSITEFIRST) ole_->SetClientSite(site_.get());

    if (auto ppb = ole_.As<IPersistPropertyBag>(IID_IPersistPropertyBag)) {
        com::Ptr<IPropertyBag> bag;
        CreateBlockPropertyBag(&block_, L"", IID_IPropertyBag, bag.PutVoid());
        // With no properties, or no bag, the control starts fresh. A failed Load is followed by
        // InitNew, so the control still starts from its defaults.
        hr = block_.properties.empty() || !bag ? ppb->InitNew() : ppb->Load(bag.get(), nullptr);
        if (FAILED(hr) && !block_.properties.empty()) hr = ppb->InitNew();
    } else if (auto psi = ole_.As<IPersistStreamInit>(IID_IPersistStreamInit)) {
        // Controls with only IPersistStreamInit start from their defaults; the definition's
        // properties are not applied to them.
        psi->InitNew();
    }
    if (!(misc_ & OLEMISC_SETCLIENTSITEFIRST)) ole_->SetClientSite(site_.get());

    // object_ stays empty for a control without IDispatch; InvokeById and PutById then fail.
    object_ = Dispatch(ole_.As<IDispatch>(IID_IDispatch).get());

    SIZEL extent = HimetricSize(rect_);
    ole_->SetExtent(DVASPECT_CONTENT, &extent);
    Advise();
    // Create's result is Activate's.
    return Activate();
}

// Finds the control's default event interface: its IID from IProvideClassInfo2, and its type info
// from the default source interface of the class's type info. When only the type info is found,
// the IID is read from it. Without a connection point for that IID, no sink is made.
void ComControl::Advise() {
    const auto cpc = ole_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!cpc) return;
    IID events = IID_NULL;
    com::Ptr<ITypeInfo> eventInfo;
    if (auto pci2 = ole_.As<IProvideClassInfo2>(IID_IProvideClassInfo2))
        pci2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
    if (auto pci = ole_.As<IProvideClassInfo>(IID_IProvideClassInfo)) {
        com::Ptr<ITypeInfo> cls;
        if (SUCCEEDED(pci->GetClassInfo(cls.Put())) && cls) {
            TYPEATTR* attr = nullptr;
            if (SUCCEEDED(cls->GetTypeAttr(&attr))) {
                // The search stops at the first implemented type flagged both default and source.
                for (UINT i = 0; i < attr->cImplTypes && !eventInfo; ++i) {
                    INT flags = 0;
                    cls->GetImplTypeFlags(i, &flags);
                    if ((flags & IMPLTYPEFLAG_FDEFAULT) && (flags & IMPLTYPEFLAG_FSOURCE)) {
                        HREFTYPE ref = 0;
                        if (SUCCEEDED(cls->GetRefTypeOfImplType(i, &ref))) cls->GetRefTypeInfo(ref, eventInfo.Put());
                    }
                }
                cls->ReleaseTypeAttr(attr);
            }
        }
    }
    if (eventInfo && events == IID_NULL) {
        TYPEATTR* attr = nullptr;
        if (SUCCEEDED(eventInfo->GetTypeAttr(&attr))) {
            events = attr->guid;
            eventInfo->ReleaseTypeAttr(attr);
        }
    }
    if (events != IID_NULL && SUCCEEDED(cpc->FindConnectionPoint(events, point_.Put())) && point_) {
        sink_ = com::Ptr<EventSink>::Adopt(new EventSink(this, events, eventInfo.get()));
        // On a failed Advise, point_ is cleared, so Release does not unadvise a cookie that was
        // never given.
        if (FAILED(point_->Advise(static_cast<IDispatch*>(sink_.get()), &cookie_))) point_.Reset();
    }
}

HRESULT ComControl::Activate() {
    RECT r = rect_;
    // Activates in place inside the container window. The window and interfaces are read back
    // afterwards, because they exist only once the control is active.
    HRESULT hr = ole_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, ContainerWindow(), &r);
    inplace_ = ole_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    if (inplace_) {
        HWND w = nullptr;
        if (SUCCEEDED(inplace_->GetWindow(&w))) hwnd_ = w;
        inplace_->SetObjectRects(&rect_, &rect_);
    }
    control_ = ole_.As<IOleControl>(IID_IOleControl);
    active_ = ole_.As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    if (hwnd_) {
        // A control that is invisible at run time stays hidden whatever Visible says.
        const bool runtimeHidden = misc_ & OLEMISC_INVISIBLEATRUNTIME;
        if (!visible_ || runtimeHidden) ShowWindow(hwnd_, SW_HIDE);
        if (!enabled_) EnableWindow(hwnd_, FALSE);
        // Puts the control's window at the top of the z-order without moving, sizing or activating
        // it.
        SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!toolTip_.empty()) SetToolTipText(toolTip_);
    }
    // A failed DoVerb still counts as success when the control produced a window.
    return FAILED(hr) && !hwnd_ ? hr : S_OK;
}

ScaleMode ComControl::InnerScale() const {
    // A COM control passes on the scale mode of its own container, or the form's.
    return Container() ? Container()->InnerScale() : GetForm().Scale();
}

// A notification of a control placed inside this one goes to that control;
// its background is the container's back colour.
LRESULT ComControl::FilterChildMessage(UINT msg, WPARAM wp, LPARAM lp, bool* handled) {
    // Notifications that belong to a child control are handed on first; only unhandled ones get
    // the colour answer below.
    const LRESULT r = ForwardChildMessage(msg, wp, lp, handled);
    if (*handled) return r;
    if (msg != WM_CTLCOLORSTATIC && msg != WM_CTLCOLORBTN) return 0;
    // The window property kControlProp leads from the child's window back to its Control. Only
    // direct children of this control are coloured, and text boxes never.
    auto* c = static_cast<Control*>(GetPropW(reinterpret_cast<HWND>(lp), kControlProp));
    if (!c || c->Container() != this || dynamic_cast<TextBox*>(c)) return 0;
    // The container's BackColor property wins when it reads as a number; otherwise the form's back
    // colour is used.
    std::uint32_t colour = form_.BackColor();
    if (auto v = GetProperty(L"BackColor"))
        if (auto d = v->ToDouble()) colour = static_cast<std::uint32_t>(static_cast<std::int64_t>(*d));
    // One brush, kept by CtlColourBrush, serves every answer.
    static CtlColourBrush brush;
    *handled = true;
    return brush.Answer(wp, TranslateColour(colour));
}

void ComControl::AcceptRect(const RECT& r) {
    // The rectangle the control asked for becomes its own and is confirmed back through
    // SetObjectRects.
    rect_ = r;
    if (inplace_) inplace_->SetObjectRects(&rect_, &rect_);
}

void ComControl::ApplyRect() {
    // hold keeps the object alive through SetExtent, in case a handler releases the control during
    // the call.
    const com::Ptr<IOleObject> hold = ole_;
    if (ole_) {
        SIZEL extent = HimetricSize(rect_);
        ole_->SetExtent(DVASPECT_CONTENT, &extent);
    }
    if (inplace_) inplace_->SetObjectRects(&rect_, &rect_);
}

void ComControl::AmbientChanged(DISPID id) {
    const com::Ptr<IOleControl> hold = control_;
    // Tells the control that an ambient property changed, so it reads the property again through
    // the site's Invoke.
    if (hold) hold->OnAmbientPropertyChange(id);
}

void ComControl::SetVisible(bool v) {
    visible_ = v;
    // SW_SHOWNA shows the window without activating it; a control that is invisible at run time is
    // never shown.
    if (hwnd_ && !(misc_ & OLEMISC_INVISIBLEATRUNTIME)) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
}

bool ComControl::CanFocus() const {
    // Focus needs a window and TabStop, and none of the misc flags for run-time invisible,
    // label-like or not UI-activating.
    return hwnd_ && tabStop && !(misc_ & (OLEMISC_INVISIBLEATRUNTIME | OLEMISC_ACTSLIKELABEL | OLEMISC_NOUIACTIVATE));
}

void ComControl::SetFocus() {
    if (!hwnd_) return;
    RECT r = rect_;
    const com::Ptr<IOleObject> hold = ole_;
    const com::Ptr<ControlSite> site = site_;
    const std::weak_ptr<void> alive = LifeToken();
    // UI activation can run handlers that unload the control. The references held here keep the
    // object and site alive, and the life token tells whether the control itself survived.
    if (hold) hold->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site.get(), 0, ContainerWindow(), &r);
    // The focus is set directly only when UI activation did not already give it.
    if (!alive.expired() && hwnd_ && !HasFocus()) ::SetFocus(hwnd_);
}

bool ComControl::HandlesAccessKey(WPARAM vk) const {
    const com::Ptr<IOleControl> hold = control_;
    if (!hold) return false;
    CONTROLINFO ci{sizeof(ci)};
    // Without an accelerator table from the control, it has no access keys.
    if (FAILED(hold->GetControlInfo(&ci)) || !ci.hAccel || ci.cAccel == 0) return false;
    std::vector<ACCEL> table(ci.cAccel);
    // The table is copied out, and only the entries actually copied are checked against the key.
    const int n = CopyAcceleratorTableW(ci.hAccel, table.data(), ci.cAccel);
    for (int i = 0; i < n; ++i)
        if (rt::control::PressesAccessKey(table[static_cast<size_t>(i)], vk)) return true;
    return false;
}

bool ComControl::OnAccessKey() {
    return false;  // the key goes through Mnemonic with its message
}

// The host holds a reference for every call into the control: a handler
// the call raises may unload the form, which releases the control.
bool ComControl::Mnemonic(const MSG& m) {
    const com::Ptr<IOleControl> hold = control_;
    if (!hold) return false;
    // OnMnemonic takes a non-const MSG, so it gets a copy.
    MSG copy = m;
    // S_OK means the control acted on the mnemonic.
    return hold->OnMnemonic(&copy) == S_OK;
}

bool ComControl::Press(const MSG& key) { return Mnemonic(key); }

bool ComControl::TranslateKey(MSG& m) {
    const com::Ptr<IOleInPlaceActiveObject> hold = active_;
    if (!hold) return false;
    // S_OK means the control translated the key; anything else leaves the key to the form.
    return hold->TranslateAccelerator(&m) == S_OK;
}

std::optional<Variant> ComControl::AmbientProperty(DISPID id) {
    switch (id) {
    case DISPID_AMBIENT_USERMODE: return Variant(true);
    case DISPID_AMBIENT_DISPLAYNAME: {
        // Controls of an array carry their index, as in "Check1(2)".
        std::wstring n = name_;
        if (index_ >= 0) n += L"(" + std::to_wstring(index_) + L")";
        return Variant(n);
    }
    case DISPID_AMBIENT_DISPLAYASDEFAULT: return Variant(isDefault);
    // The container's BackColor property wins when it reads as a number; otherwise the form's back
    // colour is used.
    case DISPID_AMBIENT_BACKCOLOR: {
        std::uint32_t c = form_.BackColor();
        if (container_)
            if (auto v = container_->GetProperty(L"BackColor"))
                if (auto d = v->ToDouble()) c = static_cast<std::uint32_t>(static_cast<std::int64_t>(*d));
        return Variant(static_cast<int>(c));
    }
    case DISPID_AMBIENT_FORECOLOR: return Variant(static_cast<int>(0x80000012));
    case DISPID_AMBIENT_FONT: {
        // A built-in font is used unless the form's definition has a Font of font type.
        FontValue font{L"宋体", 9, false, false, false, false, 134};
        if (const Value* f = form_.Definition().Find(L"Font"); f && std::holds_alternative<FontValue>(*f))
            font = std::get<FontValue>(*f);
        Variant out;
        // The font is turned into a font object through ValueToVariant; if that fails, the ambient
        // is reported as not offered.
        if (!ValueToVariant(font, L"", out.Put())) return std::nullopt;
        return out;
    }
    case DISPID_AMBIENT_LOCALEID: return Variant(static_cast<int>(GetUserDefaultLCID()));
    case DISPID_AMBIENT_MESSAGEREFLECT: return Variant(false);
    case DISPID_AMBIENT_SUPPORTSMNEMONICS: return Variant(true);
    // Design-time ambients all read false: no grab handles, no hatching, UI not dead.
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_UIDEAD: return Variant(false);
    default: return std::nullopt;
    }
}

// Arguments are copied into rgvarg last first. The VARIANT structures are copied bit for bit, so
// args keeps ownership. PROPERTYGET | METHOD lets one call read a property or run a method.
std::optional<Variant> ComControl::InvokeById(DISPID id, const std::vector<Variant>& args) {
    if (!object_) return std::nullopt;
    std::vector<VARIANTARG> raw;
    for (auto it = args.rbegin(); it != args.rend(); ++it) raw.push_back(*it->get());
    DISPPARAMS p{raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
    Variant result;
    if (FAILED(object_.get()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &p,
                                     result.get(), nullptr, nullptr)))
        return std::nullopt;
    return result;
}

bool ComControl::PutById(DISPID id, const Variant& value) {
    if (!object_) return false;
    VARIANTARG arg = *value.get();
    DISPID named = DISPID_PROPERTYPUT;
    // Puts need DISPID_PROPERTYPUT as their one named argument, which is why cNamedArgs is 1.
    DISPPARAMS p{&arg, &named, 1, 1};
    // An object value is first put by reference; if the control refuses that, it is tried again as
    // a plain put.
    const WORD flags = value.vt() == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    HRESULT hr = object_.get()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &p, nullptr, nullptr, nullptr);
    if (FAILED(hr) && flags == DISPATCH_PROPERTYPUTREF)
        hr = object_.get()->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr,
                                   nullptr);
    return SUCCEEDED(hr);
}

std::optional<Variant> ComControl::GetProperty(const std::wstring& name) {
    // Properties the base Control knows come first; any other name is read from the control's
    // object.
    if (auto v = Control::GetProperty(name)) return v;
    return object_.Get(name);
}

bool ComControl::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    // Default, Cancel and every extender name go to the base Control. All other names, compared in
    // upper case so case does not matter, are written to the control's object.
    if (n == L"DEFAULT" || n == L"CANCEL") return Control::SetProperty(name, value);
    for (const auto& e : kExtenderNames)
        if (n == UpperKey(e.name)) return Control::SetProperty(name, value);
    return object_.Put(name, value);
}

bool ComControl::SaveProperties(Block* out) {
    if (!ole_ || !out) return false;
    const auto ppb = ole_.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    if (!ppb) return false;
    com::Ptr<IPropertyBag> bag;
    CreateBlockPropertyBag(out, L"", IID_IPropertyBag, bag.PutVoid());
    // Save is asked to clear the dirty flag and to save every property, and it writes into `out`
    // through the bag.
    return SUCCEEDED(bag ? ppb->Save(bag.get(), TRUE, TRUE) : E_OUTOFMEMORY);
}

void ComControl::Release() {
    // Tear-down order: events stop first, so no event reaches a half-released control. The sink
    // and site forget their owner, since the control may still hold references to them after this
    // object is gone.
    if (point_) point_->Unadvise(cookie_);
    point_.Reset();
    if (sink_) sink_->ForgetOwner();
    sink_.Reset();
    active_.Reset();
    control_.Reset();
    // The control leaves in-place activity before Close, and its client site is then cleared, so
    // it holds no reference back to the site.
    if (inplace_) inplace_->InPlaceDeactivate();
    inplace_.Reset();
    object_ = Dispatch();
    if (ole_) {
        ole_->Close(OLECLOSE_NOSAVE);
        ole_->SetClientSite(nullptr);
    }
    ole_.Reset();
    if (site_) site_->ForgetOwner();
    site_.Reset();
}

void ComControl::Destroy() {
    // The tooltip is removed while hwnd_ still names the window.
    if (hwnd_ && !toolTip_.empty()) SetToolTipText(L"");
    // The window belongs to the control, so it is only forgotten here, before Control::Destroy
    // runs.
    hwnd_ = nullptr;  // the control's own window: it destroys it
    Release();
    Control::Destroy();
}

std::unique_ptr<Control> CreateComControl(Form& form, Control* container, const Block& block, std::wstring* error) {
    auto c = std::make_unique<ComControl>(form, container, block);
    // A failed Create gives null, with the reason in *error when one was asked for.
    if (FAILED(c->Create(error))) return nullptr;
    return c;
}

}  // namespace rt::forms
