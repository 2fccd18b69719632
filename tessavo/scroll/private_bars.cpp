#include "tessavo/scroll/private_bars.h"

#include <string>

#include "runtime/com/server.h"
#include "tessavo/base/classes.h"

namespace tessavo::scroll {

const rt::control::ControlClass NxVScrollPrivate::kClass{
    &CLSID_nxVScrollPrivate, &IID__nxVScrollPrivate, &DIID___nxVScrollPrivate, kMiscStatus, {255, 2400}, {}, {},
    L"nxVScrollPrivate", 0};
const rt::control::ControlClass NxHScrollPrivate::kClass{
    &CLSID_nxHScrollPrivate, &IID__nxHScrollPrivate, &DIID___nxHScrollPrivate, kMiscStatus, {2400, 255}, {}, {},
    L"nxHScrollPrivate", 0};

// Every member, also those no host of the library calls yet.
template class PrivateBar<_nxVScrollPrivate, &IID__nxVScrollPrivate, kPrivateV>;
template class PrivateBar<_nxHScrollPrivate, &IID__nxHScrollPrivate, kPrivateH>;

HRESULT PrivateTypeInfo(REFGUID guid, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    return rt::com::Guard([&]() -> HRESULT {
        // The system keeps a loaded library cached by path and index.
        const std::wstring path = rt::com::ModulePath() + L"\\2";
        rt::com::Ptr<ITypeLib> lib;
        const HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib.Put());
        if (FAILED(hr)) return hr;
        return lib->GetTypeInfoOfGuid(guid, info);
    });
}

}  // namespace tessavo::scroll
