// A late-bound call made as a script engine makes it.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <vector>

namespace svtest {

// Calls member `id` with copies of `args` (in the member's order) held in
// variables passed by reference, last argument first, as a script passes
// its variables; an exception's texts are freed. A get or method's return
// value lands in `result` (initialised here). `vars` keeps the variables
// afterwards, in passing order: the caller reads them back and clears them.
inline HRESULT InvokeAsScript(IDispatch* d, DISPID id, WORD flags, const std::vector<const VARIANT*>& args,
                              std::vector<VARIANT>& vars, VARIANT& result) {
    vars.assign(args.size(), VARIANT{});
    std::vector<VARIANT> refs(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        VariantInit(&vars[i]);
        VariantCopy(&vars[i], const_cast<VARIANT*>(args[args.size() - 1 - i]));
        VariantInit(&refs[i]);
        refs[i].vt = VT_BYREF | VT_VARIANT;
        refs[i].pvarVal = &vars[i];
    }
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    DISPPARAMS params{refs.data(), put ? &named : nullptr, static_cast<UINT>(refs.size()), put ? 1u : 0u};
    VariantInit(&result);
    EXCEPINFO excep{};
    UINT argErr = 0;
    const HRESULT hr =
        d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, put ? nullptr : &result, &excep, &argErr);
    if (hr == DISP_E_EXCEPTION) {
        if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    return hr;
}

}  // namespace svtest
