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
#include <utility>
#include <vector>

#include "runtime/com/ptr.h"

namespace rt::forms {

// rt::com::Variant (which owns the value), made implicitly from the values
// late-bound calls pass, with the conversions of the platform's runtime in
// place of rt::com::Variant's fallback ones.
class Variant : public com::Variant {
public:
    using com::Variant::Variant;
    Variant() = default;
    Variant(com::Variant v) noexcept : com::Variant(std::move(v)) {}  // takes it over
    Variant(int v) : com::Variant(v) {}                                // VT_I4
    Variant(short v) : com::Variant(v) {}                              // VT_I2
    Variant(float v) : com::Variant(v) {}                              // VT_R4
    Variant(double v) : com::Variant(v) {}                             // VT_R8
    Variant(bool v) : com::Variant(v) {}                               // VT_BOOL
    Variant(const wchar_t* s) : com::Variant(s) {}                     // VT_BSTR
    Variant(const std::wstring& s) : com::Variant(std::wstring_view(s)) {}
    Variant(IDispatch* d) : com::Variant(d) {}                         // adds a reference

    bool IsEmpty() const { return vt() == VT_EMPTY; }

    // Numbers to integers round half to even and fail on overflow; strings
    // are parsed in the user's locale; Boolean True is -1.
    std::optional<std::int32_t> ToInt32() const;
    std::optional<std::int16_t> ToInt16() const;
    std::optional<double> ToDouble() const;
    std::optional<bool> ToBool() const;
    // ToString: "" when it has no text form (rt::com::Variant's).
    IDispatch* ToDispatch() const;  // borrowed; null when not an object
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
    explicit Dispatch(IDispatch* d) : d_(d) {}  // adds a reference

    IDispatch* get() const { return d_.get(); }
    explicit operator bool() const { return static_cast<bool>(d_); }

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

    com::Ptr<IDispatch> d_;
    std::map<std::wstring, DISPID> ids_;  // keys folded to upper case
    DispatchError error_;
};

}  // namespace rt::forms
