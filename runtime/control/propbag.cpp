/*
 * Implements an in-memory, reference-counted IPropertyBag. Write and Append copy each value into
 * an ordered entry list. Read finds a key's next value by counting the earlier reads of that key
 * in a separate list of per-key counters, which Rewind empties. The host can inspect entries
 * directly through Find and Count.
 */
#include "runtime/control/propbag.h"

#include <new>

namespace rt::control {

// The sizes are compared first, and two empty keys match without a call; otherwise
// CompareStringOrdinal with its ignore-case flag set decides.
bool KeysEqual(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Null when memory runs out, since the nothrow new does not throw.
MemoryPropertyBag* MemoryPropertyBag::Create() { return new (std::nothrow) MemoryPropertyBag; }

MemoryPropertyBag::~MemoryPropertyBag() { Clear(); }

void MemoryPropertyBag::Clear() {
    for (auto& e : entries_) VariantClear(&e.value);
    entries_.clear();
    reads_.clear();
}

HRESULT STDMETHODCALLTYPE MemoryPropertyBag::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyBag) {
        *ppv = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE MemoryPropertyBag::AddRef() { return InterlockedIncrement(&refs_); }

ULONG STDMETHODCALLTYPE MemoryPropertyBag::Release() {
    const ULONG n = InterlockedDecrement(&refs_);
    // The last reference frees the bag, and the destructor clears every stored VARIANT.
    if (n == 0) delete this;
    return n;
}

size_t MemoryPropertyBag::Count(std::wstring_view key) const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (KeysEqual(e.key, key)) ++n;
    return n;
}

const VARIANT* MemoryPropertyBag::Find(std::wstring_view key) const {
    for (const auto& e : entries_)
        if (KeysEqual(e.key, key)) return &e.value;
    return nullptr;
}

HRESULT MemoryPropertyBag::Append(std::wstring_view key, const VARIANT& value) {
    try {
        // The copy is made before the push, so a failed copy or allocation leaves the entries
        // unchanged.
        Entry e{std::wstring(key), {}};
        VariantInit(&e.value);
        const HRESULT hr = VariantCopy(&e.value, const_cast<VARIANT*>(&value));
        if (FAILED(hr)) return hr;
        entries_.push_back(std::move(e));
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE MemoryPropertyBag::Read(LPCOLESTR name, VARIANT* var, IErrorLog*) {
    if (!name || !var) return E_POINTER;
    try {
        const std::wstring_view key(name);
        size_t* reads = nullptr;
        // Counters are keyed case-insensitively, like the entries, so "Name" and "NAME" share one
        // count.
        for (auto& r : reads_)
            if (KeysEqual(r.first, key)) reads = &r.second;
        const size_t wanted = reads ? *reads : 0;
        const VARIANT* found = nullptr;
        size_t seen = 0;
        for (const auto& e : entries_) {
            if (!KeysEqual(e.key, key)) continue;
            // Example: two values under the key and two earlier reads give wanted 2; the loop ends
            // without breaking and found stays at the second value.
            found = &e.value;  // past the last: the last again
            if (seen++ == wanted) break;
        }
        if (!found) return E_INVALIDARG;

        // The caller's vt chooses the result type, and VT_EMPTY keeps the stored type.
        const VARTYPE want = var->vt;
        VARIANT out;
        VariantInit(&out);
        HRESULT hr = want == VT_EMPTY
                         ? VariantCopy(&out, const_cast<VARIANT*>(found))
                         : VariantChangeType(&out, const_cast<VARIANT*>(found), 0, want);
        if (FAILED(hr)) return hr;
        *var = out;  // the caller's vt was a type hint, its value not ours to clear
        // Counted only after a successful conversion, so a failed Read leaves the next Read on the
        // same value.
        if (reads)
            ++*reads;
        else
            reads_.emplace_back(std::wstring(key), 1);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE MemoryPropertyBag::Write(LPCOLESTR name, VARIANT* var) {
    if (!name || !var) return E_POINTER;
    return Append(name, *var);
}

}  // namespace rt::control
