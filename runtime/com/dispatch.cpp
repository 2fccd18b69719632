/*
 * Implements IDispatch on top of the type library embedded in this module. A process-wide cached
 * ITypeLib supplies the type information. GetIDsOfNamesTypeInfo maps names to DISPIDs without
 * regard to case. InvokeTypeInfo first switches a dual dispinterface to its vtable interface and
 * picks the member through FindFunc. Members that touch records go to InvokeWithRecords, which
 * calls the vtable slot itself through DispCallFunc. All other calls have by-reference arguments
 * rewritten to point at converted temporaries before ITypeInfo::Invoke. After a successful call,
 * converted values are copied back into the caller's variants, and failures are mirrored between
 * EXCEPINFO and the thread's error object.
 */
#include "runtime/com/dispatch.h"

#include "runtime/com/server.h"

#include <mutex>
#include <vector>

namespace rt::com {
namespace {

// The module's type library, loaded once for every apartment thread.
std::mutex g_typeLibLock;
// Guarded by g_typeLibLock. It is set by the first successful load in ModuleTypeLib and cleared
// only by ReleaseModuleTypeLib.
ITypeLib* g_typeLib = nullptr;   // one reference, see ReleaseModuleTypeLib

// The VARTYPE a parameter or result of type `t` carries in a VARIANT.
VARTYPE VtOf(ITypeInfo* owner, const TYPEDESC& t) {
    // Recurses through pointers, arrays and aliases. For example, a pointer to long gives VT_I4 |
    // VT_BYREF, and SAFEARRAY(BSTR) gives VT_ARRAY | VT_BSTR.
    switch (t.vt) {
    case VT_PTR: {
        const VARTYPE inner = VtOf(owner, *t.lptdesc);
        // A pointer to an interface is the object itself, not a reference.
        if (inner == VT_DISPATCH || inner == VT_UNKNOWN) {
            // The by-value interface case applies only when the pointee is a named type. A pointer
            // to a pointer to a user-defined interface has an inner VT_PTR here, so it still comes
            // out as VT_DISPATCH | VT_BYREF (or VT_UNKNOWN | VT_BYREF).
            if (t.lptdesc->vt == VT_USERDEFINED) return inner;
        }
        return inner | VT_BYREF;
    }
    case VT_SAFEARRAY: return VT_ARRAY | VtOf(owner, *t.lptdesc);
    case VT_USERDEFINED: {
        Ptr<ITypeInfo> ref;
        // If the referenced type or its attributes cannot be read, the result is VT_VOID.
        if (FAILED(owner->GetRefTypeInfo(t.hreftype, ref.Put()))) return VT_VOID;
        TYPEATTR* attr = nullptr;
        if (FAILED(ref->GetTypeAttr(&attr))) return VT_VOID;
        VARTYPE vt = VT_VOID;
        // Enums travel as VT_I4. Aliases resolve through the alias's own type info. Coclasses and
        // dispinterfaces become VT_DISPATCH, and interfaces become VT_DISPATCH only when flagged
        // dispatchable. Every other kind stays VT_VOID.
        switch (attr->typekind) {
        case TKIND_ENUM: vt = VT_I4; break;
        case TKIND_RECORD: vt = VT_RECORD; break;
        case TKIND_ALIAS: vt = VtOf(ref.get(), attr->tdescAlias); break;
        case TKIND_DISPATCH:
        case TKIND_COCLASS: vt = VT_DISPATCH; break;
        case TKIND_INTERFACE: vt = (attr->wTypeFlags & TYPEFLAG_FDISPATCHABLE) ? VT_DISPATCH : VT_UNKNOWN; break;
        default: break;
        }
        // Every path that got the attribute releases it here before returning.
        ref->ReleaseTypeAttr(attr);
        return vt;
    }
    // INT, UINT and HRESULT are mapped to the VARTYPEs a VARIANT actually carries them as.
    case VT_INT: return VT_I4;
    case VT_UINT: return VT_UI4;
    case VT_HRESULT: return VT_ERROR;
    default: return t.vt;
    }
}

// Finds the member `id` for the given invoke flags (a put may find a
// put-by-reference and the reverse).
HRESULT FindFunc(ITypeInfo* info, DISPID id, WORD flags, FUNCDESC** out) {
    // Reads the function count first and releases the attribute at once, so only FUNCDESCs are
    // held during the scan.
    TYPEATTR* attr = nullptr;
    HRESULT hr = info->GetTypeAttr(&attr);
    if (FAILED(hr)) return hr;
    const UINT count = attr->cFuncs;
    info->ReleaseTypeAttr(attr);

    // Scoring works as follows. Only descriptors with memid equal to id score. An exact invoke
    // kind scores 3, and a put matched against a put-by-reference (or the reverse) scores 2. The
    // highest score wins, and a tie keeps the first one found. For example, DISPATCH_PROPERTYPUT
    // on a member that has only a put-by-reference scores 2 and is still chosen. Flags of
    // DISPATCH_METHOD | DISPATCH_PROPERTYGET match either a function or a getter.
    FUNCDESC* best = nullptr;
    int bestScore = 0;
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* f = nullptr;
        if (FAILED(info->GetFuncDesc(i, &f))) continue;
        int score = 0;
        if (f->memid == id) {
            const INVOKEKIND k = f->invkind;
            if (flags & DISPATCH_PROPERTYPUT)
                score = k == INVOKE_PROPERTYPUT ? 3 : k == INVOKE_PROPERTYPUTREF ? 2 : 0;
            else if (flags & DISPATCH_PROPERTYPUTREF)
                score = k == INVOKE_PROPERTYPUTREF ? 3 : k == INVOKE_PROPERTYPUT ? 2 : 0;
            else if ((flags & DISPATCH_METHOD) && k == INVOKE_FUNC)
                score = 3;
            else if ((flags & DISPATCH_PROPERTYGET) && k == INVOKE_PROPERTYGET)
                score = 3;
        }
        // At most one descriptor is held at a time. On success the caller owns the returned one
        // and must release it with ReleaseFuncDesc.
        if (score > bestScore) {
            if (best) info->ReleaseFuncDesc(best);
            best = f;
            bestScore = score;
        } else {
            info->ReleaseFuncDesc(f);
        }
    }
    if (!best) return DISP_E_MEMBERNOTFOUND;
    *out = best;
    return S_OK;
}

// This is how callers mark an omitted optional argument.
bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// Copies description and source into a fresh thread error object, so GetErrorInfo callers read the
// same text as the EXCEPINFO. If the object cannot be created, nothing is set.
void SetErrorFromExcep(const EXCEPINFO& e) {
    Ptr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.Put()))) return;
    if (e.bstrDescription) create->SetDescription(e.bstrDescription);
    if (e.bstrSource) create->SetSource(e.bstrSource);
    create->SetGUID(GUID_NULL);
    Ptr<IErrorInfo> info = create.As<IErrorInfo>(IID_IErrorInfo);
    if (info) SetErrorInfo(0, info.get());
}


// VT_TYPEMASK strips VT_BYREF and VT_ARRAY. A record by value, by reference or as an array element
// therefore sends the call down the record path.
bool TouchesRecords(ITypeInfo* info, const FUNCDESC* f) {
    for (int p = 0; p < f->cParams; ++p)
        if ((VtOf(info, f->lprgelemdescParam[p].tdesc) & VT_TYPEMASK) == VT_RECORD) return true;
    return false;
}

// The IRecordInfo of a record parameter's type (through its pointers).
HRESULT RecordInfoOf(ITypeInfo* info, const TYPEDESC& t, IRecordInfo** out) {
    // Pointer levels are skipped to reach the named type. Anything other than a user-defined type
    // is a type mismatch.
    const TYPEDESC* d = &t;
    while (d->vt == VT_PTR) d = d->lptdesc;
    if (d->vt != VT_USERDEFINED) return DISP_E_TYPEMISMATCH;
    Ptr<ITypeInfo> ref;
    const HRESULT hr = info->GetRefTypeInfo(d->hreftype, ref.Put());
    if (FAILED(hr)) return hr;
    return GetRecordInfoFromTypeInfo(ref.get(), out);
}

// ITypeInfo::Invoke does not take records here: members with a record
// parameter (by reference or as the result) are called directly.
HRESULT InvokeWithRecords(ITypeInfo* info, void* self, const FUNCDESC* f, DISPPARAMS* params,
                          VARIANT* result, UINT* argErr) {
    // rgvarg holds named arguments first, then positional ones last-first. A named DISPID is the
    // parameter index, and DISPID_PROPERTYPUT maps to the last formal. For example, with 3
    // positional arguments and none named, a=0 fills parameter 2 and a=2 fills parameter 0.
    const int n = f->cParams;
    std::vector<VARIANTARG*> given(n, nullptr);
    const UINT named = params->cNamedArgs;
    const UINT positional = params->cArgs - named;
    for (UINT a = 0; a < params->cArgs; ++a) {
        int p = a < named ? (params->rgdispidNamedArgs[a] == DISPID_PROPERTYPUT
                                 ? n - 1
                                 : params->rgdispidNamedArgs[a])
                          : static_cast<int>(positional - 1 - (a - named));
        // An index outside the formals is reported as DISP_E_PARAMNOTFOUND for a named argument
        // and DISP_E_BADPARAMCOUNT for a positional one.
        if (p < 0 || p >= n) return a < named ? DISP_E_PARAMNOTFOUND : DISP_E_BADPARAMCOUNT;
        given[p] = &params->rgvarg[a];
    }
    // Each slot starts as VT_I8 with an address stored in llVal, so DispCallFunc passes the
    // pointer itself. Only by-value parameters later switch to their base type and point at their
    // converted temp.
    std::vector<VARTYPE> types(n, VT_I8);
    std::vector<VARIANTARG> values(n);
    std::vector<VARIANTARG*> pointers(n);
    // temps owns every converted value and every non-record result until the call ends. They clean
    // themselves up on any early return.
    std::vector<Variant> temps(n);
    std::vector<VARIANT*> backTo(n, nullptr);  // a caller's variant that takes its converted temp back
    Ptr<IRecordInfo> resultRecord;
    void* resultData = nullptr;
    int resultParam = -1;
    HRESULT hr = S_OK;
    for (int p = 0; p < n && SUCCEEDED(hr); ++p) {
        const ELEMDESC& e = f->lprgelemdescParam[p];
        const VARTYPE want = VtOf(info, e.tdesc);
        const VARTYPE base = want & ~VT_BYREF;
        VariantInit(&values[p]);
        pointers[p] = &values[p];
        // The result parameter gets storage rather than an argument. A record result is a new
        // RecordCreate block. Any other result gets a temp whose vt is preset to the base type, so
        // Detach later yields a typed variant. VT_VARIANT results receive the whole temp, and
        // others receive its value storage.
        if (e.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) {
            resultParam = p;
            if (base == VT_RECORD) {
                hr = RecordInfoOf(info, e.tdesc, resultRecord.Put());
                if (SUCCEEDED(hr)) resultData = resultRecord->RecordCreate();
                // A null block from RecordCreate is treated as out of memory.
                if (SUCCEEDED(hr) && !resultData) hr = E_OUTOFMEMORY;
                values[p].llVal = reinterpret_cast<LONG_PTR>(resultData);
            } else {
                temps[p].get()->vt = base;
                values[p].llVal = base == VT_VARIANT ? reinterpret_cast<LONG_PTR>(temps[p].get())
                                                     : reinterpret_cast<LONG_PTR>(&temps[p].get()->bVal);
            }
            continue;
        }
        VARIANTARG* g = given[p];
        Variant fallback;
        // An absent or missing argument takes the IDL default. An optional VARIANT parameter
        // receives Missing instead. Otherwise the call fails with DISP_E_PARAMNOTOPTIONAL.
        if (!g || IsMissing(*g)) {
            if (e.paramdesc.wParamFlags & PARAMFLAG_FHASDEFAULT) {
                fallback = Variant(e.paramdesc.pparamdescex->varDefaultValue);
                g = fallback.get();
            } else if ((e.paramdesc.wParamFlags & PARAMFLAG_FOPT) && base == VT_VARIANT) {
                fallback = Variant::Missing();
                g = fallback.get();
            } else {
                hr = DISP_E_PARAMNOTOPTIONAL;
                break;
            }
        }
        if (base == VT_RECORD) {
            // A record must arrive as VT_RECORD and the parameter must be by reference. The
            // caller's record data is then passed directly, so the member works on it in place.
            if ((g->vt & VT_TYPEMASK) != VT_RECORD || !(want & VT_BYREF)) {
                hr = DISP_E_TYPEMISMATCH;
                if (argErr) *argErr = static_cast<UINT>(p);
                break;
            }
            values[p].llVal = reinterpret_cast<LONG_PTR>(g->pvRecord);
            continue;
        }
        // The caller already passed a reference of exactly the declared type, so its pointer is
        // forwarded unchanged.
        if ((want & VT_BYREF) && g->vt == want) {
            values[p].llVal = reinterpret_cast<LONG_PTR>(g->byref);
            continue;
        }
        // The caller passed a reference to a variant for a typed by-reference parameter. That
        // variant is unwrapped in one of three ways below.
        if ((want & VT_BYREF) && base != VT_VARIANT && g->vt == (VT_BYREF | VT_VARIANT) && g->pvarVal) {
            VARIANT* inner = g->pvarVal;
            if (inner->vt == want) {   // the reference it holds
                values[p].llVal = reinterpret_cast<LONG_PTR>(inner->byref);
                continue;
            }
            // bVal is the start of the value union, so this address serves any base type. For
            // example, a VT_I4 variant handed to a long* parameter has its lVal written.
            if (inner->vt == base) {   // the member writes straight into the caller's variant
                values[p].llVal = reinterpret_cast<LONG_PTR>(&inner->bVal);
                continue;
            }
            // Converted below; the result goes back after the call.
            if (!(inner->vt & VT_BYREF)) backTo[p] = inner;
        }
        // VariantCopyInd dereferences by-reference values before conversion. VT_VARIANT parameters
        // keep the copy as it is.
        VARIANT plain;
        VariantInit(&plain);
        hr = VariantCopyInd(&plain, g);
        if (SUCCEEDED(hr)) {
            if (base == VT_VARIANT) temps[p] = Variant(plain);
            else hr = VariantChangeType(temps[p].get(), &plain, 0, base);
        }
        VariantClear(&plain);
        // Any failure to copy or convert becomes DISP_E_TYPEMISMATCH, with argErr set to the
        // parameter's position.
        if (FAILED(hr)) {
            hr = DISP_E_TYPEMISMATCH;
            if (argErr) *argErr = static_cast<UINT>(p);
            break;
        }
        // A by-reference parameter receives the address of the temp's value. A by-value one has
        // DispCallFunc read the temp's value as the base type.
        if (want & VT_BYREF) {
            values[p].llVal = base == VT_VARIANT ? reinterpret_cast<LONG_PTR>(temps[p].get())
                                                 : reinterpret_cast<LONG_PTR>(&temps[p].get()->bVal);
        } else {
            types[p] = base;
            pointers[p] = temps[p].get();
        }
    }
    if (SUCCEEDED(hr)) {
        VARIANT ret;
        VariantInit(&ret);
        // The return type VT_ERROR makes the vtable member's HRESULT arrive in ret.scode, and a
        // failing one becomes hr.
        hr = DispCallFunc(self, f->oVft, f->callconv, VT_ERROR, static_cast<UINT>(n), types.data(),
                          pointers.data(), &ret);
        if (SUCCEEDED(hr) && FAILED(ret.scode)) hr = ret.scode;
    }
    // On failure, only the result record needs freeing by hand.
    if (FAILED(hr)) {
        if (resultData) resultRecord->RecordDestroy(resultData);
        return hr;
    }
    // Converted values go back into the caller's variants only after success. VariantCopy clears
    // each variant's previous value first.
    for (int p = 0; p < n; ++p)
        if (backTo[p]) VariantCopy(backTo[p], temps[p].get());
    // A record result hands ownership of both the block and the IRecordInfo reference to the
    // result variant. Without a result variant, the created record is destroyed.
    if (resultParam >= 0 && result) {
        VariantClear(result);
        if (resultData) {
            result->vt = VT_RECORD;
            result->pvRecord = resultData;
            result->pRecInfo = resultRecord.Detach();
        } else {
            *result = temps[resultParam].Detach();
        }
    } else if (resultData) {
        resultRecord->RecordDestroy(resultData);
    }
    return S_OK;
}
}  // namespace

// The first caller loads the library from the module file without registering it. The cache keeps
// one reference, and each caller receives its own. A failed load leaves the cache empty, so the
// next call tries again. A C++ exception, such as one thrown while building the path, becomes
// E_OUTOFMEMORY.
HRESULT ModuleTypeLib(ITypeLib** lib) try {
    if (!lib) return E_POINTER;
    *lib = nullptr;
    std::lock_guard<std::mutex> hold(g_typeLibLock);
    if (!g_typeLib) {
        const std::wstring path = ModulePath();
        ITypeLib* loaded = nullptr;
        const HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &loaded);
        if (FAILED(hr)) return hr;
        g_typeLib = loaded;
    }
    g_typeLib->AddRef();
    *lib = g_typeLib;
    return S_OK;
} catch (...) {
    return E_OUTOFMEMORY;
}

// Fails if the library cannot be loaded or does not contain guid.
HRESULT ModuleTypeInfo(REFGUID guid, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    Ptr<ITypeLib> lib;
    const HRESULT hr = ModuleTypeLib(lib.Put());
    if (FAILED(hr)) return hr;
    return lib->GetTypeInfoOfGuid(guid, info);
}

// The pointer is swapped out under the lock but released outside it. Callers still holding
// references keep the library alive, and the next ModuleTypeLib loads it again.
void ReleaseModuleTypeLib() {
    ITypeLib* lib = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_typeLibLock);
        lib = std::exchange(g_typeLib, nullptr);
    }
    if (lib) lib->Release();
}

// The source is the library's own name, from GetDocumentation(-1). If the library is unavailable,
// no source is set. hr is returned unchanged even when no error object could be made.
HRESULT Error(HRESULT hr, std::wstring_view text, REFIID iid) {
    Ptr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(create.Put()))) {
        Bstr description(text);
        create->SetDescription(description.get());
        Ptr<ITypeLib> lib;
        Bstr name;
        if (SUCCEEDED(ModuleTypeLib(lib.Put())))
            lib->GetDocumentation(-1, name.Put(), nullptr, nullptr, nullptr);
        if (name.get()) create->SetSource(name.get());
        create->SetGUID(iid);
        Ptr<IErrorInfo> info = create.As<IErrorInfo>(IID_IErrorInfo);
        if (info) SetErrorInfo(0, info.get());
    }
    return hr;
}

// Every id starts as DISPID_UNKNOWN. Functions are searched before variables, and the first
// case-insensitive match of names[0] wins. Extra names are parameter names, given their zero-based
// position: for Move(x, y), the names {"Move", "y"} give {memid, 1}. A variable can match only
// names[0]. DISP_E_UNKNOWNNAME is returned if the member or any extra name is not found, though
// the ids already found stay filled.
HRESULT GetIDsOfNamesTypeInfo(ITypeInfo* info, LPOLESTR* names, UINT count, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    if (count == 0) return S_OK;
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;

    TYPEATTR* attr = nullptr;
    HRESULT hr = info->GetTypeAttr(&attr);
    if (FAILED(hr)) return hr;
    const UINT funcs = attr->cFuncs, vars = attr->cVars;
    info->ReleaseTypeAttr(attr);

    bool found = false;
    for (UINT i = 0; i < funcs && !found; ++i) {
        FUNCDESC* f = nullptr;
        if (FAILED(info->GetFuncDesc(i, &f))) continue;
        // GetNames returns the member's name followed by its parameter names, up to 64 in all.
        // fnames[p] is therefore parameter p - 1.
        BSTR fnames[64] = {};
        UINT got = 0;
        if (SUCCEEDED(info->GetNames(f->memid, fnames, 64, &got)) && got > 0 && names[0] &&
            _wcsicmp(fnames[0], names[0]) == 0) {
            found = true;
            ids[0] = f->memid;
            // Parameter names map to their positions.
            for (UINT n = 1; n < count; ++n)
                for (UINT p = 1; p < got; ++p)
                    if (names[n] && fnames[p] && _wcsicmp(fnames[p], names[n]) == 0)
                        ids[n] = static_cast<DISPID>(p - 1);
        }
        // Each returned name is freed whether or not it matched.
        for (UINT p = 0; p < got; ++p) SysFreeString(fnames[p]);
        info->ReleaseFuncDesc(f);
    }
    for (UINT i = 0; i < vars && !found; ++i) {
        VARDESC* v = nullptr;
        if (FAILED(info->GetVarDesc(i, &v))) continue;
        Bstr name;
        UINT got = 0;
        if (SUCCEEDED(info->GetNames(v->memid, name.Put(), 1, &got)) && got == 1 && names[0] &&
            _wcsicmp(name.get(), names[0]) == 0) {
            found = true;
            ids[0] = v->memid;
        }
        info->ReleaseVarDesc(v);
    }
    if (!found) return DISP_E_UNKNOWNNAME;
    for (UINT i = 1; i < count; ++i)
        if (ids[i] == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
    return S_OK;
}

HRESULT InvokeTypeInfo(ITypeInfo* info, void* self, DISPID id, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
    // A null params is treated as a call without arguments.
    DISPPARAMS none{};
    if (!params) params = &none;
    if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;

    // The vtable view of a dual interface shows results and records as the
    // members declare them.
    Ptr<ITypeInfo> vtable;
    // For a dual dispinterface, GetRefTypeOfImplType(-1) yields the vtable interface. From there
    // on, info describes it, so FindFunc sees retval parameters and vtable offsets. The vtable
    // pointer keeps it alive.
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr))) {
        const bool dual = attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL);
        info->ReleaseTypeAttr(attr);
        HREFTYPE ref = 0;
        if (dual && SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)) &&
            SUCCEEDED(info->GetRefTypeInfo(ref, vtable.Put())))
            info = vtable.get();
    }

    // A shallow copy of the arguments; values aimed at by-reference parameters
    // are replaced by references to converted temporaries.
    std::vector<VARIANTARG> args;
    std::vector<Variant> temps;
    std::vector<VARIANT*> backTo;   // a caller's variant that takes its converted temp back
    try {
        // The copy is shallow (no AddRef, no string copies), so the caller's rgvarg is never
        // rewritten. temps and backTo are indexed like rgvarg here, not by parameter.
        args.assign(params->rgvarg, params->rgvarg + params->cArgs);
        temps.resize(params->cArgs);
        backTo.assign(params->cArgs, nullptr);
    } catch (...) {
        return E_OUTOFMEMORY;
    }

    FUNCDESC* f = nullptr;
    HRESULT hr = FindFunc(info, id, flags, &f);
    if (FAILED(hr)) return hr;

    // A put of a member that only has a put-by-reference goes there, and back.
    if (f->invkind == INVOKE_PROPERTYPUTREF && (flags & DISPATCH_PROPERTYPUT))
        flags = DISPATCH_PROPERTYPUTREF;
    else if (f->invkind == INVOKE_PROPERTYPUT && (flags & DISPATCH_PROPERTYPUTREF))
        flags = DISPATCH_PROPERTYPUT;

    if (TouchesRecords(info, f)) {
        try {
            hr = InvokeWithRecords(info, self, f, params, result, argErr);
        } catch (...) {
            hr = E_OUTOFMEMORY;
        }
        info->ReleaseFuncDesc(f);
        // Errors in the dispatch range (0x8002xxxx), such as DISP_E_TYPEMISMATCH, pass through
        // unchanged. Anything else is the member's own failure. For example, E_INVALIDARG becomes
        // DISP_E_EXCEPTION with scode E_INVALIDARG.
        if (FAILED(hr) && (hr & 0xFFFF0000) != (DISP_E_EXCEPTION & 0xFFFF0000)) {
            // The member's own failure: report it as an exception.
            const HRESULT own = hr;
            hr = DISP_E_EXCEPTION;
            if (excep) {
                *excep = EXCEPINFO{};
                excep->scode = own;
                Ptr<IErrorInfo> err;
                if (GetErrorInfo(0, err.Put()) == S_OK && err) {
                    err->GetDescription(&excep->bstrDescription);
                    err->GetSource(&excep->bstrSource);
                    // GetErrorInfo takes the error object off the thread, so it is set again for
                    // callers that read it.
                    SetErrorInfo(0, err.get());
                }
            }
        }
        return hr;
    }

    const UINT named = params->cNamedArgs;
    const UINT positional = params->cArgs - named;
    const int formal = f->cParams;
    // Parameters are mapped from arguments as in InvokeWithRecords. Out-of-range and retval
    // positions are left for ITypeInfo::Invoke.
    for (UINT a = 0; a < params->cArgs && SUCCEEDED(hr); ++a) {
        int p;
        if (a < named) {
            const DISPID nid = params->rgdispidNamedArgs[a];
            p = nid == DISPID_PROPERTYPUT ? formal - 1 : nid;
        } else {
            p = static_cast<int>(positional - 1 - (a - named));
        }
        if (p < 0 || p >= formal) continue;   // ITypeInfo::Invoke reports it
        VARIANTARG& arg = args[a];
        const ELEMDESC& e = f->lprgelemdescParam[p];
        if (e.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) continue;
        const VARTYPE want = VtOf(info, e.tdesc);
        const VARTYPE base = want & ~VT_BYREF;
        VARIANT* variable = nullptr;   // a reference to a caller's variant, for a typed parameter
        // For a typed parameter, a reference to the caller's variant is handled in one of three
        // ways. It is unwrapped to its value when the parameter is by value or the variant holds a
        // reference itself. It is aimed straight at the variant when the types already agree.
        // Otherwise it is converted and remembered for copy-back.
        if (arg.vt == (VT_BYREF | VT_VARIANT) && arg.pvarVal && base != VT_VARIANT && base != VT_RECORD) {
            VARIANT* inner = arg.pvarVal;
            if (!(want & VT_BYREF) || (inner->vt & VT_BYREF)) {
                arg = *inner;   // its value, or the reference it holds
            } else if (inner->vt == base) {
                arg.vt = want;   // the member writes straight into the caller's variant
                arg.byref = &inner->bVal;
                continue;
            } else {
                arg = *inner;   // converted below; the result goes back after the call
                variable = inner;
            }
        }
        // Only a plain value reaching a by-reference parameter needs a temp. References and
        // missing arguments pass as given.
        if (!(want & VT_BYREF) || (arg.vt & VT_BYREF) || IsMissing(arg)) continue;
        if (base == VT_RECORD) continue;
        backTo[a] = variable;
        Variant& temp = temps[a];
        // VariantCopy gives the temp its own deep copy, so the member can overwrite it without
        // touching the caller's value.
        if (base == VT_VARIANT || arg.vt == base) {
            hr = VariantCopy(temp.get(), &arg);
        } else {
            hr = VariantChangeType(temp.get(), &arg, 0, base);
            if (FAILED(hr)) {
                // argErr here is the rgvarg index a, not the parameter position.
                if (argErr) *argErr = a;
                hr = DISP_E_TYPEMISMATCH;
                break;
            }
        }
        if (base == VT_VARIANT) {
            arg.vt = VT_BYREF | VT_VARIANT;
            arg.pvarVal = temp.get();
        } else {
            arg.vt = want;
            arg.byref = &temp.get()->bVal;   // the value's storage inside the temp
        }
    }
    // The descriptor is no longer needed and is released before any return.
    info->ReleaseFuncDesc(f);
    if (FAILED(hr)) return hr;

    // Only the argument values differ from the caller's DISPPARAMS. The named DISPIDs and counts
    // are the same.
    DISPPARAMS dp{args.data(), params->rgdispidNamedArgs, params->cArgs, params->cNamedArgs};
    EXCEPINFO local{};
    EXCEPINFO* ei = excep ? excep : &local;
    // Cleared so that any error object seen after Invoke comes from this call.
    SetErrorInfo(0, nullptr);
    hr = info->Invoke(self, id, flags, &dp, result, ei, argErr);
    if (SUCCEEDED(hr)) {
        for (UINT a = 0; a < params->cArgs; ++a)
            if (backTo[a]) VariantCopy(backTo[a], temps[a].get());
    }
    // Fills in EXCEPINFO from the error object where it lacks text. It then rebuilds the error
    // object from EXCEPINFO, so both carry the same description.
    if (hr == DISP_E_EXCEPTION) {
        // Make sure the caller finds the description both ways.
        if (!ei->bstrDescription) {
            Ptr<IErrorInfo> err;
            if (GetErrorInfo(0, err.Put()) == S_OK && err) {
                err->GetDescription(&ei->bstrDescription);
                if (!ei->bstrSource) err->GetSource(&ei->bstrSource);  // else the member's own
            }
        }
        SetErrorFromExcep(*ei);
    }
    // Strings the member put into the local EXCEPINFO are freed when the caller passed none.
    if (ei == &local) {
        SysFreeString(local.bstrSource);
        SysFreeString(local.bstrDescription);
        SysFreeString(local.bstrHelpFile);
    }
    return hr;
}

HRESULT ModuleRecordInfo(REFGUID recordGuid, IRecordInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    Ptr<ITypeInfo> type;
    const HRESULT hr = ModuleTypeInfo(recordGuid, type.Put());
    if (FAILED(hr)) return hr;
    return GetRecordInfoFromTypeInfo(type.get(), info);
}

// out is VT_EMPTY from the start, so it is valid to clear even on failure. On success it owns a
// copy of data and an IRecordInfo reference, both freed by VariantClear.
HRESULT MakeRecordVariant(REFGUID recordGuid, const void* data, VARIANT* out) {
    if (!out || !data) return E_POINTER;
    VariantInit(out);
    Ptr<IRecordInfo> rec;
    const HRESULT hr = ModuleRecordInfo(recordGuid, rec.Put());
    if (FAILED(hr)) return hr;
    void* copy = nullptr;
    const HRESULT made = rec->RecordCreateCopy(const_cast<void*>(data), &copy);
    if (FAILED(made)) return made;
    out->vt = VT_RECORD;
    out->pvRecord = copy;
    out->pRecInfo = rec.Detach();
    return S_OK;
}

}  // namespace rt::com
