// What the tests use to reach the test control: its server module, creation
// without the registry, late-bound calls and an event sink that records.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "tests/runtime/control/testctl/testctl_ids.h"
#include "tests/support/test_paths.h"

namespace testctl {

using rt::com::Ptr;
using rt::com::Variant;

// Loads the server library by full path from the test executable's directory, so a control can be
// created without any registry entries. The module stays loaded until the Server is destroyed.
// Copying is deleted so FreeLibrary runs once for the single load.
class Server {
public:
    // If LoadLibraryW fails, module_ stays null and the destructor frees nothing.
    Server() : module_(LoadLibraryW((svtest::ExeDir() + L"\\" + kFile).c_str())) {}
    ~Server() {
        if (module_) FreeLibrary(module_);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    HMODULE module() const { return module_; }
    std::wstring path() const { return svtest::ExeDir() + L"\\" + kFile; }

    template <typename Fn>
    Fn Export(const char* name) const {
        // Casting through void* turns the FARPROC into the requested function-pointer type. A
        // missing export gives null, which Create and Journal check before calling.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    // A new control through the server's class factory.
    Ptr<IDispatch> Create(const CLSID& clsid = kClsid) const {
        Ptr<IClassFactory> factory;
        auto get = Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        Ptr<IDispatch> d;
        // Create returns an empty Ptr when the export is missing or the factory cannot be
        // obtained. The HRESULT of CreateInstance is dropped, so its failure also shows only as an
        // empty d. A null outer means no aggregation.
        if (get && SUCCEEDED(get(clsid, IID_IClassFactory, factory.PutVoid())))
            factory->CreateInstance(nullptr, IID_IDispatch, d.PutVoid());
        return d;
    }
    // The lifecycle journal since the last call (and empties it).
    std::wstring Journal() const {
        auto fn = Export<JournalFn>("TestCtlJournal");
        if (!fn) return L"<no journal>";
        // Passing TRUE makes the server clear the journal once it is read. A null BSTR becomes an
        // empty string, and SysFreeString accepts null.
        BSTR b = fn(TRUE);
        std::wstring s = b ? b : L"";
        SysFreeString(b);
        return s;
    }

private:
    HMODULE module_;
};

// Held while a test registers, uses by registry and unregisters the server,
// so that test processes running at the same time do not overlap.
class RegistryLock {
public:
    // A named mutex is one object shared by every process that opens this name. If CreateMutexW
    // fails, the constructor does not wait and the lock guards nothing.
    RegistryLock() : mutex_(CreateMutexW(nullptr, FALSE, L"RtTestCtlRegistry")) {
        if (mutex_) WaitForSingleObject(mutex_, INFINITE);
    }
    ~RegistryLock() {
        if (mutex_) {
            ReleaseMutex(mutex_);
            CloseHandle(mutex_);
        }
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    HANDLE mutex_;
};

// Late-bound calls. Arguments in declaration order.
struct Call {
    // hr starts as E_FAIL, so a Call that was never passed to an invoke reads as failed.
    HRESULT hr = E_FAIL;
    Variant result;
    // Zero-initialised, so the destructor frees null BSTRs when Invoke filled in no exception.
    EXCEPINFO excep{};
    UINT argErr = 0;
    ~Call() {
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    std::wstring description() const { return excep.bstrDescription ? excep.bstrDescription : L""; }
};

// IDispatch::Invoke takes arguments in reverse order, so args is copied reversed. Named DISPIDs
// name the first entries of rgvarg, which are the last arguments in declaration order. For
// example, args {a, b} with named {DISPID_PROPERTYPUT} gives rgvarg {b, a}, so b is the named one.
// The VARIANTs are not cleared here.
inline void Invoke(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args, Call& out,
                   std::vector<DISPID> named = {}) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS dp{reversed.data(), named.empty() ? nullptr : named.data(),
                  static_cast<UINT>(reversed.size()), static_cast<UINT>(named.size())};
    out.hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, out.result.Put(), &out.excep,
                       &out.argErr);
}

// A property put needs exactly one argument named DISPID_PROPERTYPUT. When out is null, local
// holds the exception strings and frees them. v is a bitwise copy, so value keeps ownership of the
// contents.
inline HRESULT Put(IDispatch* d, DISPID id, const Variant& value, Call* out = nullptr) {
    Call local;
    Call& c = out ? *out : local;
    VARIANT v = *value.get();
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&v, &put, 1, 1};
    c.hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &dp, nullptr, &c.excep,
                     &c.argErr);
    return c.hr;
}

// Both flags are passed so this reads properties and also calls methods that take no arguments.
// The HRESULT is dropped, so a failed call returns the result as Invoke left it.
inline Variant Get(IDispatch* d, DISPID id) {
    Call c;
    Invoke(d, id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, c);
    return c.result;
}

// id starts as DISPID_UNKNOWN, which is returned for a name the control does not know. The
// const_cast is needed only for the API's non-const parameter.
inline DISPID IdOf(IDispatch* d, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

// An event sink of __TestCtl: records each event's DISPID and arguments
// (as values), and runs a handler that may change by-reference arguments.
class Sink final : public IDispatch {
public:
    struct Event {
        DISPID id;
        std::vector<Variant> args;   // declaration order, dereferenced
    };
    using Handler = std::function<void(DISPID id, DISPPARAMS& params)>;

    // The constructor is private, so sinks exist only on the heap through Make. refs_ starts at 1,
    // and Adopt takes that reference.
    static Ptr<Sink> Make(Handler h = {}) {
        Ptr<Sink> s = Ptr<Sink>::Adopt(new Sink);
        s->handler_ = std::move(h);
        return s;
    }

    std::vector<Event> events;
    std::vector<DISPID> ids() const {
        std::vector<DISPID> r;
        for (const Event& e : events) r.push_back(e.id);
        return r;
    }

    // Connects to / disconnects from the control's event interface.
    HRESULT Connect(IUnknown* control, REFIID iid = kEvents) {
        Ptr<IConnectionPointContainer> cpc;
        HRESULT hr = control->QueryInterface(IID_IConnectionPointContainer, cpc.PutVoid());
        if (FAILED(hr)) return hr;
        hr = cpc->FindConnectionPoint(iid, point_.Put());
        if (FAILED(hr)) return hr;
        // Advise stores point_ and cookie_, which Disconnect needs later.
        return point_->Advise(static_cast<IDispatch*>(this), &cookie_);
    }
    void Disconnect() {
        if (point_) point_->Unadvise(cookie_);
        point_.Reset();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        // kEvents is accepted because the connection point may query for its source interface
        // during Advise.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kEvents) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
        Event e{id, {}};
        // Iterating rgvarg from its end puts the recorded arguments back in declaration order.
        // VariantCopyInd dereferences by-reference arguments, so each one is recorded as a value.
        for (UINT i = p->cArgs; i-- > 0;) {
            VARIANT v;
            VariantInit(&v);
            VariantCopyInd(&v, &p->rgvarg[i]);
            e.args.emplace_back(v);
            VariantClear(&v);
        }
        events.push_back(std::move(e));
        // The handler runs after recording, so events hold the arguments as they were before the
        // handler changed any by-reference ones. Every event returns S_OK.
        if (handler_) handler_(id, *p);
        return S_OK;
    }

private:
    Sink() = default;
    ULONG refs_ = 1;
    Handler handler_;
    Ptr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace testctl
