#include "runtime/control/ole_stream.h"

#include "runtime/com/ptr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rt::control {
namespace {

constexpr std::uint32_t kMagic = 0x42505452;   // "RTPB"
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kMaxLength = 64u << 20;   // refuse absurd lengths

HRESULT Write(IStream* s, const void* data, ULONG size) {
    ULONG done = 0;
    const HRESULT hr = s->Write(data, size, &done);
    if (FAILED(hr)) return hr;
    return done == size ? S_OK : STG_E_WRITEFAULT;
}

HRESULT Read(IStream* s, void* data, ULONG size) {
    ULONG done = 0;
    const HRESULT hr = s->Read(data, size, &done);
    if (FAILED(hr)) return hr;
    return done == size ? S_OK : STG_E_READFAULT;
}

HRESULT WriteU32(IStream* s, std::uint32_t v) { return Write(s, &v, sizeof v); }
HRESULT ReadU32(IStream* s, std::uint32_t& v) { return Read(s, &v, sizeof v); }

HRESULT WriteText(IStream* s, const wchar_t* text, std::uint32_t length) {
    HRESULT hr = WriteU32(s, length);
    if (SUCCEEDED(hr) && length) hr = Write(s, text, length * sizeof(wchar_t));
    return hr;
}

HRESULT ReadText(IStream* s, std::wstring& text) {
    std::uint32_t length = 0;
    HRESULT hr = ReadU32(s, length);
    if (FAILED(hr)) return hr;
    if (length > kMaxLength) return E_FAIL;
    text.assign(length, L'\0');
    return length ? Read(s, text.data(), length * sizeof(wchar_t)) : S_OK;
}

bool IsScalar(VARTYPE vt) {
    switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT:
    case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BOOL: case VT_ERROR:
        return true;
    default:
        return false;
    }
}

HRESULT WriteValue(IStream* s, const VARIANT& v) {
    VARTYPE vt = v.vt;
    com::Ptr<IPersistStream> persist;
    if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && v.punkVal)
        v.punkVal->QueryInterface(IID_IPersistStream, persist.PutVoid());
    const bool bytes = vt == (VT_ARRAY | VT_UI1) && v.parray && SafeArrayGetDim(v.parray) == 1;
    if (!IsScalar(vt) && vt != VT_BSTR && !persist && !bytes) vt = VT_EMPTY;
    if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && !persist) vt = VT_EMPTY;

    HRESULT hr = WriteU32(s, vt);
    if (FAILED(hr)) return hr;
    if (IsScalar(vt)) return Write(s, &v.llVal, sizeof v.llVal);
    if (vt == VT_BSTR) return WriteText(s, v.bstrVal, SysStringLen(v.bstrVal));
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) return OleSaveToStream(persist.get(), s);
    if (bytes) {
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(v.parray, 1, &lo);
        SafeArrayGetUBound(v.parray, 1, &hi);
        const std::uint32_t n = hi >= lo ? static_cast<std::uint32_t>(hi - lo + 1) : 0;
        hr = WriteU32(s, n);
        if (FAILED(hr) || n == 0) return hr;
        void* data = nullptr;
        hr = SafeArrayAccessData(v.parray, &data);
        if (FAILED(hr)) return hr;
        hr = Write(s, data, n);
        SafeArrayUnaccessData(v.parray);
        return hr;
    }
    return S_OK;
}

HRESULT ReadValue(IStream* s, com::Variant& out) {
    std::uint32_t vt = 0;
    HRESULT hr = ReadU32(s, vt);
    if (FAILED(hr)) return hr;
    VARIANT* v = out.Put();
    if (IsScalar(static_cast<VARTYPE>(vt))) {
        hr = Read(s, &v->llVal, sizeof v->llVal);
        if (SUCCEEDED(hr)) v->vt = static_cast<VARTYPE>(vt);
        return hr;
    }
    switch (vt) {
    case VT_EMPTY:
        return S_OK;
    case VT_BSTR: {
        std::wstring text;
        hr = ReadText(s, text);
        if (FAILED(hr)) return hr;
        v->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!v->bstrVal) return E_OUTOFMEMORY;
        v->vt = VT_BSTR;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        com::Ptr<IUnknown> object;
        hr = OleLoadFromStream(s, IID_IUnknown, object.PutVoid());
        if (FAILED(hr)) return hr;
        if (vt == VT_DISPATCH) {
            com::Ptr<IDispatch> d = object.As<IDispatch>(IID_IDispatch);
            if (d) {
                v->vt = VT_DISPATCH;
                v->pdispVal = d.Detach();
                return S_OK;
            }
        }
        v->vt = VT_UNKNOWN;
        v->punkVal = object.Detach();
        return S_OK;
    }
    case VT_ARRAY | VT_UI1: {
        std::uint32_t n = 0;
        hr = ReadU32(s, n);
        if (FAILED(hr)) return hr;
        if (n > kMaxLength) return E_FAIL;
        com::SafeArray a(VT_UI1, n);
        if (!a.get()) return E_OUTOFMEMORY;
        if (n) {
            void* data = nullptr;
            hr = SafeArrayAccessData(a.get(), &data);
            if (FAILED(hr)) return hr;
            hr = Read(s, data, n);
            SafeArrayUnaccessData(a.get());
            if (FAILED(hr)) return hr;
        }
        v->vt = VT_ARRAY | VT_UI1;
        v->parray = a.Detach();
        return S_OK;
    }
    default:
        return E_FAIL;   // not a stream of ours
    }
}

}  // namespace

HRESULT SaveBagToStream(const MemoryPropertyBag& bag, IStream* stream) {
    if (!stream) return E_POINTER;
    HRESULT hr = WriteU32(stream, kMagic);
    if (SUCCEEDED(hr)) hr = WriteU32(stream, kVersion);
    if (SUCCEEDED(hr)) hr = WriteU32(stream, static_cast<std::uint32_t>(bag.entries().size()));
    for (const auto& e : bag.entries()) {
        if (FAILED(hr)) break;
        hr = WriteText(stream, e.key.data(), static_cast<std::uint32_t>(e.key.size()));
        if (SUCCEEDED(hr)) hr = WriteValue(stream, e.value);
    }
    return hr;
}

HRESULT LoadBagFromStream(IStream* stream, MemoryPropertyBag& bag) {
    if (!stream) return E_POINTER;
    std::uint32_t magic = 0, version = 0, count = 0;
    HRESULT hr = ReadU32(stream, magic);
    if (SUCCEEDED(hr)) hr = ReadU32(stream, version);
    if (SUCCEEDED(hr)) hr = ReadU32(stream, count);
    if (FAILED(hr)) return hr;
    if (magic != kMagic || version != kVersion || count > kMaxLength) return E_FAIL;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::wstring key;
        com::Variant value;
        hr = ReadText(stream, key);
        if (SUCCEEDED(hr)) hr = ReadValue(stream, value);
        if (SUCCEEDED(hr)) hr = bag.Append(key, *value.get());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace rt::control
