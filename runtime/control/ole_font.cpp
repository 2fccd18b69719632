/*
 * Keeps one standard font object for a control and passes that object's property-change
 * notifications to the owner's callback. Attach subscribes the sink at the font's
 * IPropertyNotifySink connection point, and Detach unsubscribes it and drops the font. Each
 * replacement of the font (Set, SetDesc, or the first Get) goes through Attach, so the earlier
 * subscription is undone first. The sink calls onChanged_ inside an Entry scope. Set and SetDesc
 * also call it directly, but Get's lazy creation does not.
 */
#include "runtime/control/ole_font.h"

#include "runtime/control/entry.h"
#include "runtime/control/properties.h"

namespace rt::control {

// Receives the font object's IPropertyNotifySink calls; lives with its owner.
class SharedFont::Sink final : public IPropertyNotifySink {
public:
    explicit Sink(SharedFont& owner) : owner_(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
            *ppv = static_cast<IPropertyNotifySink*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // No reference count is kept: the sink is created in the SharedFont's constructor and deleted
    // in its destructor, after Detach has unadvised it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnChanged(DISPID) override {
        Entry entry;   // the control's code runs for the font's holder
        // Exceptions from the callback are swallowed so that none crosses the COM call, and the
        // notification is still answered with S_OK.
        try {
            if (owner_.onChanged_) owner_.onChanged_();
        } catch (...) {
        }
        return S_OK;
    }
    // Every edit request is allowed; the owner hears of the change afterwards through OnChanged.
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }

private:
    SharedFont& owner_;
};

SharedFont::SharedFont(std::function<void()> onChanged, FontDesc initial)
    : onChanged_(std::move(onChanged)), initial_(std::move(initial)), sink_(new Sink(*this)) {}

SharedFont::~SharedFont() {
    Detach();
    delete sink_;
}

void SharedFont::Attach(IFont* font) {
    // Detaching first drops any earlier subscription, so at most one advise is outstanding at a
    // time.
    Detach();
    font_ = font;
    if (!font_) return;
    com::Ptr<IConnectionPointContainer> cpc =
        font_.As<IConnectionPointContainer>(IID_IConnectionPointContainer);
    // Without a connection point the font is still kept, just without change notification. A
    // failed Advise clears point_, so Detach never unadvises a cookie that was not issued.
    if (cpc && SUCCEEDED(cpc->FindConnectionPoint(IID_IPropertyNotifySink, point_.Put())) &&
        FAILED(point_->Advise(sink_, &cookie_)))
        point_.Reset();
}

void SharedFont::Detach() {
    if (point_) point_->Unadvise(cookie_);
    point_.Reset();
    cookie_ = 0;
    font_.Reset();
}

HRESULT SharedFont::Set(IUnknown* font) {
    if (!font) return E_POINTER;
    com::Ptr<IFont> f;
    // An object without IFont is refused, and the current font stays attached.
    if (FAILED(font->QueryInterface(IID_IFont, f.PutVoid()))) return E_INVALIDARG;
    Attach(f.get());
    if (onChanged_) onChanged_();
    return S_OK;
}

HRESULT SharedFont::SetDesc(const FontDesc& desc) {
    com::Ptr<IFont> f = com::Ptr<IFont>::Adopt(CreateFontObject(desc));
    if (!f) return E_OUTOFMEMORY;
    Attach(f.get());
    if (onChanged_) onChanged_();
    return S_OK;
}

HRESULT SharedFont::Get(IFontDisp** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The first Get without a font creates one from initial_ and attaches it, so later changes the
    // host makes to that object notify the owner.
    if (!font_) {
        com::Ptr<IFont> f = com::Ptr<IFont>::Adopt(CreateFontObject(initial_));
        if (!f) return E_OUTOFMEMORY;
        Attach(f.get());
    }
    return font_->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(out));
}

FontDesc SharedFont::desc() const {
    // Falls back to initial_ both when no font is attached and when FontDescOf yields no value.
    if (!font_) return initial_;
    return FontDescOf(font_.get()).value_or(initial_);
}

}  // namespace rt::control
