// IDispatch from the server's own type library, and COM errors.
//
// Dispatch<Itf, &IID> is the IDispatch half of a dual interface (controls
// get it through rt::control::ControlOf, plain classes through
// rt::com::Object in object.h).
//
// Names are looked up without regard to case; optional arguments take the
// defaults the IDL gives; a caller that passes a value where the IDL declares
// a by-reference parameter reaches the member (a converted temporary is
// passed); records travel as VT_RECORD with their IRecordInfo; a member that
// fails with Error(...) reaches the caller as DISP_E_EXCEPTION with its
// HRESULT and text in EXCEPINFO and in IErrorInfo.
//
// Members never let a C++ exception out: wrap bodies that may throw in
// Guard([&] { ...; return S_OK; }).
#pragma once

#include "runtime/com/ptr.h"

#include <oaidl.h>

#include <exception>
#include <new>
#include <string_view>

namespace rt::com {

// The type library embedded in this module (resource TYPELIB 1); cached per
// process until CanUnloadNow finds the server idle.
HRESULT ModuleTypeLib(ITypeLib** lib);
// The type information of one interface, dispinterface, coclass or record.
HRESULT ModuleTypeInfo(REFGUID guid, ITypeInfo** info);
void ReleaseModuleTypeLib();

// Sets the thread's error object (source = the library name, description =
// text, interface iid) and returns hr. For use as `return Error(E_INVALIDARG, L"...")`.
HRESULT Error(HRESULT hr, std::wstring_view text, REFIID iid = GUID_NULL);

// Runs fn (returning HRESULT); a C++ exception becomes E_OUTOFMEMORY or E_FAIL.
template <typename Fn>
HRESULT Guard(Fn&& fn) noexcept {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return Error(E_OUTOFMEMORY, L"Out of memory");
    } catch (...) {
        return Error(E_FAIL, L"Internal error");
    }
}

// IDispatch::Invoke over `info` for the object `self` (the interface pointer
// whose vtable `info` describes). Adds what ITypeInfo::Invoke leaves to the
// caller: by-reference parameters reached by values, DISPATCH_PROPERTYPUT of
// a member that only has a put-by-reference (and the reverse), and error
// objects turned into EXCEPINFO.
HRESULT InvokeTypeInfo(ITypeInfo* info, void* self, DISPID id, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excep, UINT* argErr);
HRESULT GetIDsOfNamesTypeInfo(ITypeInfo* info, LPOLESTR* names, UINT count, DISPID* ids);

// The IDispatch half of a dual interface Itf (iid: its IID).
template <typename Itf, const IID* Iid>
class Dispatch : public Itf {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return ModuleTypeInfo(*Iid, info);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        Ptr<ITypeInfo> info;
        const HRESULT hr = ModuleTypeInfo(*Iid, info.Put());
        if (FAILED(hr)) return hr;
        return GetIDsOfNamesTypeInfo(info.get(), names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* excep, UINT* argErr) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        Ptr<ITypeInfo> info;
        const HRESULT hr = ModuleTypeInfo(*Iid, info.Put());
        if (FAILED(hr)) return hr;
        return InvokeTypeInfo(info.get(), static_cast<Itf*>(this), id, flags, params, result,
                              excep, argErr);
    }
};

// Records (VT_RECORD): the IRecordInfo of a record type in this module's type
// library, and a variant holding a copy of `data` of that type.
HRESULT ModuleRecordInfo(REFGUID recordGuid, IRecordInfo** info);
HRESULT MakeRecordVariant(REFGUID recordGuid, const void* data, VARIANT* out);

}  // namespace rt::com
