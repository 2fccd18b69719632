/*
 * Wraps late-bound calls through IDispatch. Dispatch turns a member name into a DISPID once and
 * caches it by upper-cased name. Invoke then builds the DISPPARAMS, calls IDispatch::Invoke, and
 * keeps any failure in error_ for LastError. Get, Put and Call differ only in the invoke flags
 * they pass. Variant's conversions go through VariantChangeType.
 */
#include "runtime/forms/dispatch.h"

#include <cwctype>
#include <limits>

#include "runtime/forms/units.h"

namespace rt::forms {
namespace {

// Used for cache keys, so names that differ only in case share one entry.
std::wstring Upper(const std::wstring& s) {
    std::wstring u = s;
    for (auto& c : u) c = static_cast<wchar_t>(std::towupper(c));
    return u;
}

// A number rounded half to even into T; nothing when there is none or it overflows.
template <typename T>
std::optional<T> Rounded(std::optional<double> d) {
    if (!d) return std::nullopt;
    const auto r = RoundToRange(*d, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    if (!r) return std::nullopt;
    return static_cast<T>(*r);
}

}  // namespace

std::optional<double> Variant::ToDouble() const {
    const VARIANT* src = get();
    // Unwraps one level of a by-reference VARIANT before converting.
    if (src->vt == (VT_BYREF | VT_VARIANT) && src->pvarVal) src = src->pvarVal;
    com::Variant out;
    if (FAILED(VariantChangeType(out.get(), const_cast<VARIANT*>(src), 0, VT_R8))) return std::nullopt;
    return out.get()->dblVal;
}

std::optional<std::int32_t> Variant::ToInt32() const { return Rounded<std::int32_t>(ToDouble()); }

std::optional<std::int16_t> Variant::ToInt16() const { return Rounded<std::int16_t>(ToDouble()); }

std::optional<bool> Variant::ToBool() const {
    com::Variant out;
    if (!To(VT_BOOL, out)) return std::nullopt;
    return out.get()->boolVal != VARIANT_FALSE;
}

// Takes no reference, so the pointer is valid only while this variant holds its value. Direct,
// by-reference and variant-wrapped objects are all handled.
IDispatch* Variant::ToDispatch() const {
    const VARIANT& v = *get();
    if (v.vt == VT_DISPATCH) return v.pdispVal;
    if (v.vt == (VT_DISPATCH | VT_BYREF) && v.ppdispVal) return *v.ppdispVal;
    if (v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal && v.pvarVal->vt == VT_DISPATCH) return v.pvarVal->pdispVal;
    return nullptr;
}

// Failed lookups are not cached, so an unknown name reaches GetIDsOfNames again each time. The
// name is passed in its original case.
std::optional<DISPID> Dispatch::Id(const std::wstring& name) {
    if (!d_) return std::nullopt;
    const std::wstring key = Upper(name);
    if (auto it = ids_.find(key); it != ids_.end()) return it->second;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name.c_str());
    const HRESULT hr = d_->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        error_ = DispatchError{hr, name, L"unknown member"};
        return std::nullopt;
    }
    ids_.emplace(key, id);
    return id;
}

std::optional<Variant> Dispatch::Invoke(const std::wstring& name, WORD flags, std::vector<Variant>& args) {
    // Cleared first, so LastError describes only this call.
    error_ = DispatchError{};
    const auto id = Id(name);
    if (!id) return std::nullopt;
    // DISPPARAMS wants the arguments last to first.
    std::vector<VARIANTARG> raw;
    raw.reserve(args.size());
    // Shallow copies: the entries alias the values owned by `args`, so `args` must outlive the
    // call.
    for (auto it = args.rbegin(); it != args.rend(); ++it) raw.push_back(*it->get());
    DISPPARAMS params{raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
    // A property put must name its single argument DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    Variant result;
    EXCEPINFO ei{};
    UINT argErr = 0;
    HRESULT hr = d_->Invoke(*id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                            (flags & DISPATCH_PROPERTYPUT) ? nullptr : result.get(), &ei, &argErr);
    // An object without a Set form for the member is retried with a plain put.
    if (hr == DISP_E_MEMBERNOTFOUND && flags == DISPATCH_PROPERTYPUTREF) {
        hr = d_->Invoke(*id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, &ei,
                        &argErr);
    }
    if (FAILED(hr)) {
        const bool raised = hr == DISP_E_EXCEPTION;
        // The deferred fill-in must run before the description is read.
        if (raised && ei.pfnDeferredFillIn) ei.pfnDeferredFillIn(&ei);
        // Adopt takes over the BSTRs so all three are freed on this path, even the unused ones.
        const com::Bstr desc = com::Bstr::Adopt(ei.bstrDescription), source = com::Bstr::Adopt(ei.bstrSource),
                        help = com::Bstr::Adopt(ei.bstrHelpFile);
        // When the raised exception carries its own scode, that code replaces DISP_E_EXCEPTION.
        if (raised && ei.scode) hr = ei.scode;
        error_ = DispatchError{hr, name, raised ? desc.str() : std::wstring()};
        return std::nullopt;
    }
    return result;
}

std::optional<Variant> Dispatch::Get(const std::wstring& name, std::initializer_list<Variant> args) {
    std::vector<Variant> a(args);
    // Passes both flags, so a member that is a method can also be read this way.
    return Invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, a);
}

bool Dispatch::Put(const std::wstring& name, const Variant& value) {
    std::vector<Variant> a{value};
    // Objects are passed with putref (Set), and every other value with put (Let).
    const WORD flags = (value.vt() == VT_DISPATCH || value.vt() == VT_UNKNOWN) ? DISPATCH_PROPERTYPUTREF
                                                                              : DISPATCH_PROPERTYPUT;
    return Invoke(name, flags, a).has_value();
}

std::optional<Variant> Dispatch::Call(const std::wstring& name, std::vector<Variant> args) {
    return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}

}  // namespace rt::forms
