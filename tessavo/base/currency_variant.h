// Currency to and from the COM forms: CY and VARIANT.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <optional>

#include "tessavo/base/currency.h"

namespace tessavo {

inline Currency FromCy(CY cy) { return Currency::FromUnits(cy.int64); }
inline CY ToCy(Currency c) {
    CY cy{};
    cy.int64 = c.Units();
    return cy;
}

// A VARIANT as Currency: VT_CY as it is, whole numbers exactly, VT_R4/VT_R8
// rounded to the nearest ten-thousandth (halves to even), anything else
// (strings in the user's locale, Booleans, dates) by the system's
// conversion. By-reference values are followed. Refused (empty) when the
// value does not convert or leaves the type's range.
inline std::optional<Currency> CurrencyFromVariant(const VARIANT& in) {
    VARIANT v;
    VariantInit(&v);
    const VARIANT* src = &in;
    if (V_VT(&in) & VT_BYREF) {
        if (FAILED(VariantCopyInd(&v, const_cast<VARIANT*>(&in)))) return std::nullopt;
        src = &v;
    }
    std::optional<Currency> out;
    switch (V_VT(src)) {
    case VT_CY: out = FromCy(V_CY(src)); break;
    case VT_I1: out = Currency::FromWhole(V_I1(src)); break;
    case VT_UI1: out = Currency::FromWhole(V_UI1(src)); break;
    case VT_I2: out = Currency::FromWhole(V_I2(src)); break;
    case VT_UI2: out = Currency::FromWhole(V_UI2(src)); break;
    case VT_I4: out = Currency::FromWhole(V_I4(src)); break;
    case VT_UI4: out = Currency::FromWhole(V_UI4(src)); break;
    case VT_INT: out = Currency::FromWhole(V_INT(src)); break;
    case VT_UINT: out = Currency::FromWhole(V_UINT(src)); break;
    case VT_I8: out = Currency::FromWhole(V_I8(src)); break;
    case VT_UI8:
        if (V_UI8(src) <= 922337203685477ull) out = Currency::FromWhole(static_cast<std::int64_t>(V_UI8(src)));
        break;
    case VT_R4: out = Currency::FromDouble(V_R4(src)); break;
    case VT_R8: out = Currency::FromDouble(V_R8(src)); break;
    default: {
        VARIANT cy;
        VariantInit(&cy);
        if (SUCCEEDED(VariantChangeType(&cy, const_cast<VARIANT*>(src), 0, VT_CY))) out = FromCy(V_CY(&cy));
        VariantClear(&cy);
    }
    }
    VariantClear(&v);
    return out;
}

}  // namespace tessavo
