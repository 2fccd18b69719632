// An in-memory property bag (IPropertyBag) for tests and for the host.
//
// Entries keep their order. Keys are compared without regard to case. Write
// always appends, so a key may be written several times; the n-th Read of a
// key gives its n-th value (reads past the last give the last one again;
// Rewind starts every key over). Read converts to the VARIANT type the caller
// set (VT_EMPTY: the stored type); a missing key gives E_INVALIDARG.
//
//   MemoryPropertyBag* bag = MemoryPropertyBag::Create();  ...  bag->Release();
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oaidl.h>

#include <string>
#include <string_view>
#include <vector>

namespace rt::control {

class MemoryPropertyBag final : public IPropertyBag {
public:
    struct Entry {
        std::wstring key;
        VARIANT value;  // owned
    };

    // Created with one reference (release it with Release()).
    static MemoryPropertyBag* Create();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IPropertyBag
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* var, IErrorLog* log) override;
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* var) override;

    // Host side.
    const std::vector<Entry>& entries() const { return entries_; }
    size_t Count(std::wstring_view key) const;   // entries under key
    const VARIANT* Find(std::wstring_view key) const;  // first value, or null
    HRESULT Append(std::wstring_view key, const VARIANT& value);
    void Rewind() { reads_.clear(); }
    void Clear();

private:
    MemoryPropertyBag() = default;
    ~MemoryPropertyBag();

    LONG refs_ = 1;
    std::vector<Entry> entries_;
    std::vector<std::pair<std::wstring, size_t>> reads_;  // key -> reads so far
};

// Keys of property bags compare without regard to case.
bool KeysEqual(std::wstring_view a, std::wstring_view b);

}  // namespace rt::control
