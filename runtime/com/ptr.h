// Owners of COM resources: interface pointers, BSTR, VARIANT and SAFEARRAY.
//
//   rt::com::Ptr<IFont> font;           font.Put() as an out-argument; font->...
//   rt::com::Bstr s(L"text");           s.get() to pass; s.Release() hands it over
//   rt::com::Variant v(42L);            VariantClear on destruction; v.Detach()
//   rt::com::SafeArray a(VT_BSTR, 3);   SafeArrayDestroy on destruction
//
// Each is move-only (Ptr also copies with AddRef), never throws, and frees
// what it holds exactly once.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <string>
#include <string_view>
#include <utility>

namespace rt::com {

template <typename T>
class Ptr {
public:
    Ptr() = default;
    Ptr(T* p) : p_(p) { if (p_) p_->AddRef(); }  // NOLINT: shares, like an assignment
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Ptr() { Reset(); }
    Ptr& operator=(Ptr o) noexcept { std::swap(p_, o.p_); return *this; }

    // Takes over a reference the caller already owns.
    static Ptr Adopt(T* p) { Ptr r; r.p_ = p; return r; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out-parameters: releases what is held and returns the slot.
    T** Put() { Reset(); return &p_; }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    T* Detach() { return std::exchange(p_, nullptr); }
    void Reset() { if (T* p = std::exchange(p_, nullptr)) p->Release(); }

    // QueryInterface into another owner; empty on failure.
    template <typename U>
    Ptr<U> As(REFIID iid) const {
        Ptr<U> r;
        if (p_) p_->QueryInterface(iid, r.PutVoid());
        return r;
    }

private:
    T* p_ = nullptr;
};

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::wstring_view s)
        : s_(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
    Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    Bstr& operator=(Bstr o) noexcept { std::swap(s_, o.s_); return *this; }
    ~Bstr() { SysFreeString(s_); }
    static Bstr Adopt(BSTR s) { Bstr r; r.s_ = s; return r; }

    BSTR get() const { return s_; }
    BSTR* Put() { SysFreeString(std::exchange(s_, nullptr)); return &s_; }
    BSTR Release() { return std::exchange(s_, nullptr); }   // hands it to the caller
    UINT size() const { return SysStringLen(s_); }
    std::wstring str() const { return s_ ? std::wstring(s_, SysStringLen(s_)) : std::wstring(); }

private:
    BSTR s_ = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const VARIANT& v) { VariantInit(&v_); VariantCopy(&v_, const_cast<VARIANT*>(&v)); }  // NOLINT
    Variant(const Variant& o) : Variant(o.v_) {}
    Variant(Variant&& o) noexcept : v_(o.v_) { VariantInit(&o.v_); }
    Variant& operator=(Variant o) noexcept { std::swap(v_, o.v_); return *this; }
    ~Variant() { VariantClear(&v_); }

    explicit Variant(bool b) : Variant() { v_.vt = VT_BOOL; v_.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; }
    explicit Variant(short i) : Variant() { v_.vt = VT_I2; v_.iVal = i; }
    explicit Variant(long i) : Variant() { v_.vt = VT_I4; v_.lVal = i; }
    explicit Variant(int i) : Variant(static_cast<long>(i)) {}
    explicit Variant(float f) : Variant() { v_.vt = VT_R4; v_.fltVal = f; }
    explicit Variant(double d) : Variant() { v_.vt = VT_R8; v_.dblVal = d; }
    explicit Variant(std::wstring_view s) : Variant() {
        v_.vt = VT_BSTR;
        v_.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    }
    explicit Variant(const wchar_t* s) : Variant(std::wstring_view(s)) {}
    explicit Variant(IDispatch* d) : Variant() { v_.vt = VT_DISPATCH; v_.pdispVal = d; if (d) d->AddRef(); }
    // An omitted optional argument.
    static Variant Missing() { Variant r; r.v_.vt = VT_ERROR; r.v_.scode = DISP_E_PARAMNOTFOUND; return r; }

    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    VARIANT* operator&() = delete;
    VARTYPE vt() const { return v_.vt; }
    VARIANT* Put() { VariantClear(&v_); return &v_; }   // for out-parameters
    VARIANT Detach() { VARIANT r = v_; VariantInit(&v_); return r; }

    // The value converted to a kind; false (and `out` untouched) when it does not convert.
    bool To(VARTYPE kind, Variant& out) const {
        Variant r;
        if (FAILED(VariantChangeType(r.get(), const_cast<VARIANT*>(&v_), 0, kind))) return false;
        out = std::move(r);
        return true;
    }
    long ToLong(long fallback = 0) const { Variant r; return To(VT_I4, r) ? r.v_.lVal : fallback; }
    double ToDouble(double fallback = 0) const { Variant r; return To(VT_R8, r) ? r.v_.dblVal : fallback; }
    bool ToBool(bool fallback = false) const { Variant r; return To(VT_BOOL, r) ? r.v_.boolVal != 0 : fallback; }
    std::wstring ToString() const {
        Variant r;
        return To(VT_BSTR, r) && r.v_.bstrVal ? std::wstring(r.v_.bstrVal, SysStringLen(r.v_.bstrVal))
                                              : std::wstring();
    }

private:
    VARIANT v_;
};

class SafeArray {
public:
    SafeArray() = default;
    SafeArray(VARTYPE vt, ULONG count) : a_(SafeArrayCreateVector(vt, 0, count)) {}
    SafeArray(SafeArray&& o) noexcept : a_(std::exchange(o.a_, nullptr)) {}
    SafeArray& operator=(SafeArray o) noexcept { std::swap(a_, o.a_); return *this; }
    ~SafeArray() { if (a_) SafeArrayDestroy(a_); }
    static SafeArray Adopt(SAFEARRAY* a) { SafeArray r; r.a_ = a; return r; }

    SAFEARRAY* get() const { return a_; }
    SAFEARRAY** Put() { *this = SafeArray(); return &a_; }
    SAFEARRAY* Detach() { return std::exchange(a_, nullptr); }
    // Element count of a one-dimensional array (0 when empty or absent).
    ULONG size() const {
        if (!a_ || SafeArrayGetDim(a_) != 1) return 0;
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(a_, 1, &lo);
        SafeArrayGetUBound(a_, 1, &hi);
        return hi >= lo ? static_cast<ULONG>(hi - lo + 1) : 0;
    }

private:
    SAFEARRAY* a_ = nullptr;
};

}  // namespace rt::com
