#include "runtime/com/events.h"

#include <olectl.h>

#include <new>

namespace rt::com {

void ConnectionPoint::Raise(DISPID id, std::initializer_list<VARIANT> args) {
    // DISPPARAMS holds the arguments last first.
    std::vector<VARIANTARG> reversed(args.begin(), args.end());
    for (size_t i = 0, j = reversed.size(); i + 1 < j; ++i, --j) std::swap(reversed[i], reversed[j - 1]);
    if (!sinks_.empty()) {
        Ptr<IUnknown> keep(owner_);   // a handler may release the control
        std::vector<Ptr<IUnknown>> snapshot;
        snapshot.reserve(sinks_.size());
        for (const Sink& s : sinks_) snapshot.push_back(s.sink);
        for (const Ptr<IUnknown>& s : snapshot) {
            DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
            auto* d = static_cast<IDispatch*>(s.get());
            d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr,
                      nullptr);
        }
    }
    for (VARIANTARG& v : reversed)
        if (!(v.vt & VT_BYREF)) VariantClear(&v);
}

void ConnectionPoint::ForEach(const std::function<void(IUnknown*)>& fn) {
    if (sinks_.empty()) return;
    Ptr<IUnknown> keep(owner_);
    std::vector<Ptr<IUnknown>> snapshot;
    for (const Sink& s : sinks_) snapshot.push_back(s.sink);
    for (const Ptr<IUnknown>& s : snapshot) fn(s.get());
}

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** cpc) {
    if (!cpc) return E_POINTER;
    *cpc = owner_;
    owner_->AddRef();
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    Ptr<IUnknown> s;
    if (FAILED(sink->QueryInterface(iid_, s.PutVoid()))) {
        // Event sinks of dispinterfaces often answer only IDispatch.
        if (iid_ == IID_IPropertyNotifySink || FAILED(sink->QueryInterface(IID_IDispatch, s.PutVoid())))
            return CONNECT_E_CANNOTCONNECT;
    }
    try {
        sinks_.push_back({next_, s});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    *cookie = next_++;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->cookie == cookie) {
            Ptr<IUnknown> gone = std::move(it->sink);   // released after the erase
            sinks_.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** e) {
    if (!e) return E_POINTER;
    *e = nullptr;
    return E_NOTIMPL;
}

HRESULT FindPoint(std::initializer_list<ConnectionPoint*> points, REFIID iid,
                  IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (ConnectionPoint* p : points) {
        if (p && p->iid() == iid) {
            *out = p;
            p->AddRef();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

}  // namespace rt::com
