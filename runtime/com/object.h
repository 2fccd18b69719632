// A plain COM class with one dual interface (no window, no control
// protocol), for the libraries' non-visual classes:
//
//   class Item final : public rt::com::Object<_Item, &IID__Item, &CLSID_Item> {
//   public:
//       STDMETHODIMP get_Name(BSTR* v) override;   // the IDL members
//   };
//   // class-table row: {&CLSID_Item, L"Item", &rt::com::Create<Item>, rt::com::kPublic}
//
// It counts as a live object for DllCanUnloadNow, answers IUnknown, IDispatch,
// its interface, ISupportErrorInfo and IProvideClassInfo (its coclass), and
// deletes itself with the last reference.
#pragma once

#include "runtime/com/dispatch.h"
#include "runtime/com/server.h"

#include <ocidl.h>

#include <atomic>
#include <new>

namespace rt::com {

template <typename Itf, const IID* Iid, const CLSID* Clsid>
class Object : public Dispatch<Itf, Iid>, public ISupportErrorInfo, public IProvideClassInfo {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        void* p = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == *Iid) p = static_cast<Itf*>(this);
        else if (riid == IID_ISupportErrorInfo) p = static_cast<ISupportErrorInfo*>(this);
        else if (riid == IID_IProvideClassInfo) p = static_cast<IProvideClassInfo*>(this);
        *ppv = p;
        if (!p) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override { return riid == *Iid ? S_OK : S_FALSE; }
    STDMETHODIMP GetClassInfo(ITypeInfo** info) override { return ModuleTypeInfo(*Clsid, info); }

protected:
    Object() = default;
    virtual ~Object() = default;

private:
    std::atomic<ULONG> refs_{1};
    ObjectCounter alive_;
};

// Creator for the class table: a new T, made ready by `ready(T&)` (which must
// not throw), then asked for riid.
template <typename T, typename Ready>
HRESULT CreateReady(REFIID riid, void** ppv, Ready ready) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    T* object = nullptr;
    try {
        object = new T();  // its members may throw while it is built
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    ready(*object);
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

// Creator for the class table: a new T, asked for riid.
template <typename T>
HRESULT Create(REFIID riid, void** ppv) {
    return CreateReady<T>(riid, ppv, [](T&) {});
}

}  // namespace rt::com
