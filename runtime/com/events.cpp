/*
 * Implements connection points for outgoing events. ConnectionPoint keeps advised sinks with their
 * cookies. Raise and ForEach call the sinks over a snapshot of that list, so handlers can advise
 * or unadvise while an event is being delivered. FindPoint and EnumPoints serve a container's
 * points from a list it passes in. One Enumerator template, parameterized by an Items policy
 * (interface, item type, stored type, and how an item gains its reference), serves both points and
 * connections. Each enumeration copies the current items into a shared immutable list, so later
 * changes do not affect enumerators already handed out.
 */
#include "runtime/com/events.h"

#include "runtime/com/server.h"
#include "runtime/com/unknown.h"

#include <olectl.h>

#include <atomic>
#include <memory>
#include <new>

namespace rt::com {
namespace {

// Points handed out with a reference each.
struct PointItems {
    using Itf = IEnumConnectionPoints;
    using Item = IConnectionPoint*;
    using Held = Ptr<IConnectionPoint>;
    static constexpr const IID* kIid = &IID_IEnumConnectionPoints;
    // The caller owns the reference added here.
    static Item Out(const Held& h) {
        h->AddRef();
        return h.get();
    }
};

// Connections handed out with a reference to the sink each.
struct ConnectionItems {
    using Itf = IEnumConnections;
    using Item = CONNECTDATA;
    struct Held {
        Ptr<IUnknown> sink;
        DWORD cookie;
    };
    static constexpr const IID* kIid = &IID_IEnumConnections;
    // The caller owns the added reference in pUnk.
    static Item Out(const Held& h) {
        h.sink->AddRef();
        return {h.sink.get(), h.cookie};
    }
};

// A standard enumerator over a snapshot; clones share the snapshot and
// start at the same position.
template <typename Items>
class Enumerator final : public UnknownOf<typename Items::Itf, Items::kIid> {
public:
    using Item = typename Items::Item;
    using List = std::vector<typename Items::Held>;

    // A position is passed in so Clone can start where its source stands. Allocation failure gives
    // E_OUTOFMEMORY.
    static HRESULT Make(std::shared_ptr<const List> items, size_t pos, typename Items::Itf** out) {
        if (!out) return E_POINTER;
        *out = new (std::nothrow) Enumerator(std::move(items), pos);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) override {
        if (fetched) *fetched = 0;
        // fetched may be null only when count is 1. For example, with 3 items at position 2,
        // Next(2) fetches 1, returns S_FALSE and leaves the position at 3.
        if (!out || (!fetched && count != 1)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && pos_ < items_->size(); ++n, ++pos_) out[n] = Items::Out((*items_)[pos_]);
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        const size_t left = items_->size() - pos_;
        // Skipping past the end stops at the end and returns S_FALSE.
        if (count > left) {
            pos_ = items_->size();
            return S_FALSE;
        }
        pos_ += count;
        return S_OK;
    }
    STDMETHODIMP Reset() override {
        pos_ = 0;
        return S_OK;
    }
    // The clone shares the same list and copies the position, so the two then move independently.
    STDMETHODIMP Clone(typename Items::Itf** out) override { return Make(items_, pos_, out); }

private:
    Enumerator(std::shared_ptr<const List> items, size_t pos) : items_(std::move(items)), pos_(pos) {}
    ~Enumerator() override = default;

    std::shared_ptr<const List> items_;
    size_t pos_;
};

}  // namespace

void ConnectionPoint::Raise(DISPID id, std::initializer_list<VARIANT> args) {
    if (!sinks_.empty()) {
        // The owner is held across the loop, since a handler may release the control.
        Ptr<IUnknown> keep(owner_);   // a handler may release the control
        try {
            // DISPPARAMS holds the arguments last first.
            std::vector<VARIANTARG> reversed(args.begin(), args.end());
            // Swaps from both ends toward the middle, so (a, b, c) becomes (c, b, a).
            for (size_t i = 0, j = reversed.size(); i + 1 < j; ++i, --j)
                std::swap(reversed[i], reversed[j - 1]);
            std::vector<Ptr<IUnknown>> snapshot;
            snapshot.reserve(sinks_.size());
            for (const Sink& s : sinks_) snapshot.push_back(s.sink);
            // Each sink receives the same arguments through IDispatch::Invoke. Results and errors
            // are ignored.
            for (const Ptr<IUnknown>& s : snapshot) {
                DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
                auto* d = static_cast<IDispatch*>(s.get());
                d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr,
                          nullptr);
            }
        } catch (...) {
            // Out of memory: the event is lost, never thrown at the caller.
        }
    }
    // Raise owns the argument values. Each value that is not a reference is cleared after
    // delivery, even when there were no sinks.
    for (VARIANT v : args)   // shallow copies: clears what the values own
        if (!(v.vt & VT_BYREF)) VariantClear(&v);
}

void ConnectionPoint::ForEach(const std::function<void(IUnknown*)>& fn) {
    // An allocation failure while snapshotting skips every sink.
    if (sinks_.empty()) return;
    Ptr<IUnknown> keep(owner_);
    std::vector<Ptr<IUnknown>> snapshot;
    try {
        for (const Sink& s : sinks_) snapshot.push_back(s.sink);
    } catch (...) {
        return;
    }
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
    // The sink is asked for the event interface first. IDispatch is accepted as a fallback, except
    // for IPropertyNotifySink.
    if (FAILED(sink->QueryInterface(iid_, s.PutVoid()))) {
        // Event sinks of dispinterfaces often answer only IDispatch.
        if (iid_ == IID_IPropertyNotifySink || FAILED(sink->QueryInterface(IID_IDispatch, s.PutVoid())))
            return CONNECT_E_CANNOTCONNECT;
    }
    try {
        // The cookie is written and next_ advanced only after the sink is stored.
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
            // The sink is released only after the erase, so any code its final Release runs sees a
            // consistent list.
            Ptr<IUnknown> gone = std::move(it->sink);   // released after the erase
            sinks_.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

// The snapshot holds its own references to the sinks.
STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** e) {
    if (!e) return E_POINTER;
    *e = nullptr;
    try {
        auto list = std::make_shared<Enumerator<ConnectionItems>::List>();
        list->reserve(sinks_.size());
        for (const Sink& s : sinks_) list->push_back({s.sink, s.cookie});
        return Enumerator<ConnectionItems>::Make(std::move(list), 0, e);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Null entries are skipped, and the first point with a matching iid is returned with a reference.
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

// The enumeration covers the non-null points, each held by reference.
HRESULT EnumPoints(std::initializer_list<ConnectionPoint*> points, IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        auto list = std::make_shared<Enumerator<PointItems>::List>();
        for (ConnectionPoint* p : points)
            if (p) list->push_back(Ptr<IConnectionPoint>(p));
        return Enumerator<PointItems>::Make(std::move(list), 0, out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace rt::com
