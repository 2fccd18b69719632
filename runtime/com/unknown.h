// IUnknown for a heap object that offers one interface: its reference count,
// delete when the count reaches zero, and a live object of the module for
// DllCanUnloadNow while it exists.
//
//   class Factory final : public rt::com::UnknownOf<IClassFactory, &IID_IClassFactory> { ... };
//   auto* f = new Factory();   // one reference, the creator's
#pragma once

#include <windows.h>
#include <ole2.h>

#include <atomic>

#include "runtime/com/server.h"

namespace rt::com {

template <typename Itf, const IID* Iid>
class UnknownOf : public Itf {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == *Iid) {
            *ppv = static_cast<Itf*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

protected:
    UnknownOf() = default;
    virtual ~UnknownOf() = default;

private:
    std::atomic<ULONG> refs_{1};
    ObjectCounter alive_;
};

}  // namespace rt::com
