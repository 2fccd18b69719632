// Connection points: one per source interface of an object.
//
// The object keeps a ConnectionPoint member per source interface and answers
// IConnectionPointContainer::FindConnectionPoint with it. The point's
// reference count is its owner's, so it lives exactly as long as the owner.
//
//   short key = 13;
//   events_.Raise(DISPID_KEYPRESS, {rt::com::Ref(key)});   // every sink, in order
//   if (key == 0) ...                                      // a handler cancelled it
//
// Raise calls every sink synchronously; a by-reference argument points at the
// caller's variable, so each sink sees what the previous one wrote and the
// caller reads the final value. The owner stays alive while sinks run.
//
// EnumConnectionPoints and EnumConnections hand out standard enumerators over
// a snapshot taken at the call; each item given out carries a reference of
// its own, and an enumerator of points keeps their owner alive.
#pragma once

#include "runtime/com/ptr.h"

#include <ocidl.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace rt::com {

// Event arguments: Ref(x) passes x by reference; Val(...) by value.
inline VARIANT Ref(short& x) { VARIANT v; v.vt = VT_BYREF | VT_I2; v.piVal = &x; return v; }
inline VARIANT Ref(long& x) { VARIANT v; v.vt = VT_BYREF | VT_I4; v.plVal = &x; return v; }
inline VARIANT Ref(float& x) { VARIANT v; v.vt = VT_BYREF | VT_R4; v.pfltVal = &x; return v; }
inline VARIANT Ref(double& x) { VARIANT v; v.vt = VT_BYREF | VT_R8; v.pdblVal = &x; return v; }
inline VARIANT RefBool(VARIANT_BOOL& x) { VARIANT v; v.vt = VT_BYREF | VT_BOOL; v.pboolVal = &x; return v; }
inline VARIANT Ref(BSTR& x) { VARIANT v; v.vt = VT_BYREF | VT_BSTR; v.pbstrVal = &x; return v; }
inline VARIANT Ref(VARIANT& x) { VARIANT v; v.vt = VT_BYREF | VT_VARIANT; v.pvarVal = &x; return v; }
inline VARIANT Val(long x) { VARIANT v; v.vt = VT_I4; v.lVal = x; return v; }
inline VARIANT Val(int x) { return Val(static_cast<long>(x)); }
inline VARIANT Val(short x) { VARIANT v; v.vt = VT_I2; v.iVal = x; return v; }
inline VARIANT ValBool(bool x) { VARIANT v; v.vt = VT_BOOL; v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; return v; }

class ConnectionPoint final : public IConnectionPoint {
public:
    // owner: the object's container interface (not counted); iid: the
    // source interface sinks must implement (a dispinterface is also
    // accepted through IDispatch).
    ConnectionPoint(IConnectionPointContainer* owner, REFIID iid) : owner_(owner), iid_(iid) {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    const IID& iid() const { return iid_; }
    bool empty() const { return sinks_.empty(); }

    // Calls IDispatch::Invoke(id) on every sink; `args` in declaration order.
    // Values (not references) among args are cleared afterwards.
    void Raise(DISPID id, std::initializer_list<VARIANT> args = {});
    // Calls fn with every sink, asked for the source interface.
    void ForEach(const std::function<void(IUnknown*)>& fn);
    // Drops every sink (the owner is closing).
    void Clear() { sinks_.clear(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return owner_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return owner_->Release(); }
    STDMETHODIMP GetConnectionInterface(IID* iid) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** cpc) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** e) override;

private:
    struct Sink {
        DWORD cookie;
        Ptr<IUnknown> sink;   // the source interface (or IDispatch) of the sink
    };
    IConnectionPointContainer* owner_;
    IID iid_;
    std::vector<Sink> sinks_;
    DWORD next_ = 1;
};

// FindConnectionPoint over a fixed set of points.
HRESULT FindPoint(std::initializer_list<ConnectionPoint*> points, REFIID iid,
                  IConnectionPoint** out);
// EnumConnectionPoints over a fixed set of points (null entries left out).
HRESULT EnumPoints(std::initializer_list<ConnectionPoint*> points, IEnumConnectionPoints** out);

}  // namespace rt::com
