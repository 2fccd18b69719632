#include "runtime/forms/dispatch.h"

#include <cwctype>
#include <limits>

#include "runtime/forms/units.h"

namespace rt::forms {
namespace {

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

Variant::Variant(const VARIANT& v) : Variant() { VariantCopy(&v_, const_cast<VARIANT*>(&v)); }

std::optional<double> Variant::ToDouble() const {
    VARIANT src = v_;
    if (src.vt == (VT_BYREF | VT_VARIANT)) src = *src.pvarVal;
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, &src, 0, VT_R8))) return std::nullopt;
    return out.dblVal;
}

std::optional<std::int32_t> Variant::ToInt32() const { return Rounded<std::int32_t>(ToDouble()); }

std::optional<std::int16_t> Variant::ToInt16() const { return Rounded<std::int16_t>(ToDouble()); }

std::optional<bool> Variant::ToBool() const {
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, const_cast<VARIANT*>(&v_), 0, VT_BOOL))) return std::nullopt;
    return out.boolVal != VARIANT_FALSE;
}

std::wstring Variant::ToString() const {
    VARIANT out;
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, const_cast<VARIANT*>(&v_), 0, VT_BSTR))) return {};
    std::wstring s(out.bstrVal ? out.bstrVal : L"", out.bstrVal ? SysStringLen(out.bstrVal) : 0);
    VariantClear(&out);
    return s;
}

IDispatch* Variant::ToDispatch() const {
    if (v_.vt == VT_DISPATCH) return v_.pdispVal;
    if (v_.vt == (VT_DISPATCH | VT_BYREF) && v_.ppdispVal) return *v_.ppdispVal;
    if (v_.vt == (VT_VARIANT | VT_BYREF) && v_.pvarVal && v_.pvarVal->vt == VT_DISPATCH)
        return v_.pvarVal->pdispVal;
    return nullptr;
}

Dispatch::Dispatch(IDispatch* d) : d_(d) {
    if (d_) d_->AddRef();
}

Dispatch& Dispatch::operator=(const Dispatch& o) {
    if (this != &o) {
        if (o.d_) o.d_->AddRef();
        if (d_) d_->Release();
        d_ = o.d_;
        ids_ = o.ids_;
    }
    return *this;
}

Dispatch::~Dispatch() {
    if (d_) d_->Release();
}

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
    error_ = DispatchError{};
    const auto id = Id(name);
    if (!id) return std::nullopt;
    // DISPPARAMS wants the arguments last to first.
    std::vector<VARIANTARG> raw;
    raw.reserve(args.size());
    for (auto it = args.rbegin(); it != args.rend(); ++it) raw.push_back(*it->get());
    DISPPARAMS params{raw.data(), nullptr, static_cast<UINT>(raw.size()), 0};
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
    if (hr == DISP_E_MEMBERNOTFOUND && flags == DISPATCH_PROPERTYPUTREF) {
        hr = d_->Invoke(*id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, &ei,
                        &argErr);
    }
    if (FAILED(hr)) {
        std::wstring desc;
        if (hr == DISP_E_EXCEPTION) {
            if (ei.pfnDeferredFillIn) ei.pfnDeferredFillIn(&ei);
            if (ei.bstrDescription) desc = ei.bstrDescription;
            if (ei.scode) hr = ei.scode;
        }
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrHelpFile);
        error_ = DispatchError{hr, name, desc};
        return std::nullopt;
    }
    return result;
}

std::optional<Variant> Dispatch::Get(const std::wstring& name, std::initializer_list<Variant> args) {
    std::vector<Variant> a(args);
    return Invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, a);
}

bool Dispatch::Put(const std::wstring& name, const Variant& value) {
    std::vector<Variant> a{value};
    const WORD flags = (value.vt() == VT_DISPATCH || value.vt() == VT_UNKNOWN) ? DISPATCH_PROPERTYPUTREF
                                                                              : DISPATCH_PROPERTYPUT;
    return Invoke(name, flags, a).has_value();
}

std::optional<Variant> Dispatch::Call(const std::wstring& name, std::vector<Variant> args) {
    return Invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}

}  // namespace rt::forms
