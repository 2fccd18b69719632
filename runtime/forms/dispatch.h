// Late binding: a VARIANT that owns its value, and a wrapper that gets, puts
// and calls members of any IDispatch by name, with the identifiers cached.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rt::forms {

class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const VARIANT& v);  // copies
    Variant(const Variant& o) : Variant(o.v_) {}
    Variant(Variant&& o) noexcept : v_(o.v_) { VariantInit(&o.v_); }
    Variant& operator=(Variant o) noexcept {
        std::swap(v_, o.v_);
        return *this;
    }
    ~Variant() { VariantClear(&v_); }

    Variant(int v) : Variant() { v_.vt = VT_I4; v_.lVal = v; }
    Variant(short v) : Variant() { v_.vt = VT_I2; v_.iVal = v; }
    Variant(float v) : Variant() { v_.vt = VT_R4; v_.fltVal = v; }
    Variant(double v) : Variant() { v_.vt = VT_R8; v_.dblVal = v; }
    Variant(bool v) : Variant() { v_.vt = VT_BOOL; v_.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; }
    Variant(const wchar_t* s) : Variant() { v_.vt = VT_BSTR; v_.bstrVal = SysAllocString(s); }
    Variant(const std::wstring& s) : Variant() {
        v_.vt = VT_BSTR;
        v_.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    }
    Variant(IDispatch* d) : Variant() {  // adds a reference
        v_.vt = VT_DISPATCH;
        v_.pdispVal = d;
        if (d) d->AddRef();
    }

    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    VARTYPE vt() const { return v_.vt; }
    bool IsEmpty() const { return v_.vt == VT_EMPTY; }

    // Conversions as the platform's runtime does them: numbers to integers
    // round half to even and fail on overflow; strings are parsed in the
    // user's locale; Boolean True is -1.
    std::optional<std::int32_t> ToInt32() const;
    std::optional<std::int16_t> ToInt16() const;
    std::optional<double> ToDouble() const;
    std::optional<bool> ToBool() const;
    std::wstring ToString() const;  // "" when it has no text form
    IDispatch* ToDispatch() const;  // borrowed; null when not an object

private:
    VARIANT v_;
};

// A failed late-bound call.
struct DispatchError {
    HRESULT hr = S_OK;
    std::wstring member;
    std::wstring description;
};

class Dispatch {
public:
    Dispatch() = default;
    explicit Dispatch(IDispatch* d);  // adds a reference
    Dispatch(const Dispatch& o) : Dispatch(o.d_) {}
    Dispatch& operator=(const Dispatch& o);
    ~Dispatch();

    IDispatch* get() const { return d_; }
    explicit operator bool() const { return d_ != nullptr; }

    // Property get (with optional index arguments). Nothing on failure; the
    // failure is kept in LastError().
    std::optional<Variant> Get(const std::wstring& name, std::initializer_list<Variant> args = {});
    // Property put (Let; Set for objects). Arguments are passed by value;
    // a member whose parameter is declared by reference receives a copy.
    bool Put(const std::wstring& name, const Variant& value);
    // Method call; arguments in natural order.
    std::optional<Variant> Call(const std::wstring& name, std::vector<Variant> args = {});

    std::optional<DISPID> Id(const std::wstring& name);
    const DispatchError& LastError() const { return error_; }

private:
    std::optional<Variant> Invoke(const std::wstring& name, WORD flags, std::vector<Variant>& args);

    IDispatch* d_ = nullptr;
    std::map<std::wstring, DISPID> ids_;  // keys folded to upper case
    DispatchError error_;
};

}  // namespace rt::forms
