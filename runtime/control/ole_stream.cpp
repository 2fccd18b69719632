/*
 * Writes a MemoryPropertyBag to an IStream and reads it back. The stream holds a header of magic,
 * version and entry count, then for each entry a length-prefixed key and a value tagged with its
 * VARTYPE. WriteValue and ReadValue dispatch by type to helpers for text, decimals, byte vectors,
 * generic arrays and persisted objects; variant array elements recurse through them, bounded by a
 * depth limit. On load, every length is checked against kMaxLength before anything is allocated.
 * An overlong text, byte vector or picture is passed over with Skip and reads as missing, so the
 * entries after it still load.
 */
#include "runtime/control/ole_stream.h"

#include <ocidl.h>
#include <olectl.h>

#include "runtime/com/ptr.h"
#include "runtime/control/properties.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rt::control {
namespace {

constexpr std::uint32_t kMagic = 0x42505452;   // "RTPB"
constexpr std::uint32_t kVersion = 1;
// Bounds key and text lengths, byte-vector and picture lengths, array element totals and the entry
// count when loading.
constexpr std::uint32_t kMaxLength = kMaxStoredLength;   // longer values load as missing

// A short write with no error code still fails, so S_OK means the whole buffer went out.
HRESULT Write(IStream* s, const void* data, ULONG size) {
    ULONG done = 0;
    const HRESULT hr = s->Write(data, size, &done);
    if (FAILED(hr)) return hr;
    return done == size ? S_OK : STG_E_WRITEFAULT;
}

// A short read fails as STG_E_READFAULT, which is how a truncated stream is detected.
HRESULT Read(IStream* s, void* data, ULONG size) {
    ULONG done = 0;
    const HRESULT hr = s->Read(data, size, &done);
    if (FAILED(hr)) return hr;
    return done == size ? S_OK : STG_E_READFAULT;
}

// Moves past `n` bytes of a value that is not kept; fails when the stream
// ends before them. A stream that tells its size and place is moved on (never
// past its end: some streams then read from beyond their data); another is
// read through.
HRESULT Skip(IStream* s, std::uint64_t n) {
    if (n == 0) return S_OK;
    STATSTG st{};
    ULARGE_INTEGER at{};
    if (SUCCEEDED(s->Stat(&st, STATFLAG_NONAME)) && SUCCEEDED(s->Seek({}, STREAM_SEEK_CUR, &at))) {
        // Example: at position 100 of a 120-byte stream, skipping 30 fails because only 20 bytes
        // remain. The first test keeps the subtraction from wrapping when the position already
        // lies past the end.
        if (at.QuadPart > st.cbSize.QuadPart || n > st.cbSize.QuadPart - at.QuadPart) return STG_E_READFAULT;
        LARGE_INTEGER by{};
        by.QuadPart = static_cast<LONGLONG>(n);
        return s->Seek(by, STREAM_SEEK_CUR, nullptr);
    }
    // Streams without Stat or Seek are read and discarded in 64 KiB pieces, so a large n never
    // needs one large buffer.
    std::vector<std::uint8_t> chunk(64 << 10);
    while (n) {
        const ULONG part = static_cast<ULONG>(n < chunk.size() ? n : chunk.size());
        const HRESULT hr = Read(s, chunk.data(), part);
        if (FAILED(hr)) return hr;
        n -= part;
    }
    return S_OK;
}

HRESULT WriteU32(IStream* s, std::uint32_t v) { return Write(s, &v, sizeof v); }
HRESULT ReadU32(IStream* s, std::uint32_t& v) { return Read(s, &v, sizeof v); }

// The length counts characters, not bytes; a null BSTR has SysStringLen 0 and writes only the
// length.
HRESULT WriteText(IStream* s, const wchar_t* text, std::uint32_t length) {
    HRESULT hr = WriteU32(s, length);
    if (SUCCEEDED(hr) && length) hr = Write(s, text, length * sizeof(wchar_t));
    return hr;
}

// A text; one longer than kMaxLength fails, or with `skipLong` is passed
// over and reads as missing (`missing` set).
HRESULT ReadText(IStream* s, std::wstring& text, bool skipLong = false, bool* missing = nullptr) {
    std::uint32_t length = 0;
    HRESULT hr = ReadU32(s, length);
    if (FAILED(hr)) return hr;
    if (length > kMaxLength) {
        if (!skipLong) return E_FAIL;
        if (missing) *missing = true;
        // The byte count is computed in 64 bits so that a length near the 32-bit limit, times two
        // bytes, does not wrap.
        return Skip(s, std::uint64_t{length} * sizeof(wchar_t));
    }
    // On a skip, text is left as it was.
    text.assign(length, L'\0');
    return length ? Read(s, text.data(), length * sizeof(wchar_t)) : S_OK;
}

// These types are all stored as the variant's 8-byte llVal, whatever their own width.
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

// Arrays other than one-dimensional byte arrays carry this bit beside their
// VARTYPE: dimensions, then the elements in memory order.
constexpr std::uint32_t kGenericArray = 0x10000;
// Upper bound on the dimensions read from a stream, checked before the bounds vector is allocated.
constexpr std::uint32_t kMaxDims = 32;

// A one-dimensional byte array uses the compact form, a count and then raw bytes; its lower bound
// is not stored.
bool IsByteVector(const VARIANT& v) {
    return v.vt == (VT_ARRAY | VT_UI1) && v.parray && SafeArrayGetDim(v.parray) == 1;
}

// VT_UNKNOWN and VT_DISPATCH are not accepted as elements, so an array of objects fails to save
// with STG_E_CANTSAVE.
bool IsStorableElement(VARTYPE vt) { return IsScalar(vt) || vt == VT_BSTR || vt == VT_VARIANT || vt == VT_DECIMAL; }

HRESULT WriteValue(IStream* s, const VARIANT& v);
HRESULT ReadValue(IStream* s, com::Variant& out, int depth);

// An object persists through IPersistStream or IPersistStreamInit: its class,
// then its own data (the layout of OleSaveToStream).
HRESULT WriteObject(IStream* s, IUnknown* object) {
    com::Ptr<IPersistStream> ps;
    com::Ptr<IPersistStreamInit> psi;
    CLSID clsid{};
    // IPersistStream is preferred; IPersistStreamInit is asked for only when that query fails.
    HRESULT hr = object->QueryInterface(IID_IPersistStream, ps.PutVoid());
    if (SUCCEEDED(hr)) hr = ps->GetClassID(&clsid);
    else if (SUCCEEDED(hr = object->QueryInterface(IID_IPersistStreamInit, psi.PutVoid())))
        hr = psi->GetClassID(&clsid);
    if (FAILED(hr)) return STG_E_CANTSAVE;   // it cannot be stored: not silently dropped
    hr = WriteClassStm(s, clsid);
    if (FAILED(hr)) return hr;
    // TRUE asks the object to clear its dirty flag after saving.
    return ps ? ps->Save(s, TRUE) : psi->Save(s, TRUE);
}

// A standard picture's data: "lt\0\0", the length, then the picture file.
// The file is read as its bytes (a byte array), whatever it holds: a picture
// property keeps what it cannot show. One longer than kMaxLength is passed
// over and reads as missing.
HRESULT ReadPictureBytes(IStream* s, VARIANT* v) {
    std::uint32_t header[2] = {};
    HRESULT hr = Read(s, header, sizeof header);
    if (FAILED(hr)) return hr;
    // Any other tag means the data is not a standard picture's layout, and the value fails to
    // load.
    if (header[0] != 0x0000746C) return E_FAIL;
    // An overlong picture is skipped and v stays empty, so it reads as missing; a zero length also
    // loads as empty.
    if (header[1] > kMaxLength) return Skip(s, header[1]);
    if (header[1] == 0) return S_OK;
    com::SafeArray a(VT_UI1, header[1]);
    if (!a.get()) return E_OUTOFMEMORY;
    void* data = nullptr;
    hr = SafeArrayAccessData(a.get(), &data);
    if (FAILED(hr)) return hr;
    hr = Read(s, data, header[1]);
    SafeArrayUnaccessData(a.get());
    if (FAILED(hr)) return hr;
    v->vt = VT_ARRAY | VT_UI1;
    v->parray = a.Detach();
    return S_OK;
}

HRESULT ReadObject(IStream* s, REFCLSID clsid, com::Ptr<IUnknown>& object) {
    // The object is recreated from the class identifier written before its data, so only classes
    // that create in-process on the loading machine can be restored.
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IUnknown,
                          object.PutVoid());
    if (FAILED(hr)) return hr;
    com::Ptr<IPersistStream> ps = object.As<IPersistStream>(IID_IPersistStream);
    if (ps) return ps->Load(s);
    com::Ptr<IPersistStreamInit> psi = object.As<IPersistStreamInit>(IID_IPersistStreamInit);
    return psi ? psi->Load(s) : E_NOINTERFACE;
}

HRESULT WriteDecimal(IStream* s, DECIMAL d) {
    d.wReserved = 0;   // shares its place with the VARTYPE
    return Write(s, &d, sizeof d);
}

// vt is set after decVal is copied because DECIMAL's reserved field occupies the same place as vt.
HRESULT ReadDecimal(IStream* s, VARIANT* v) {
    DECIMAL d{};
    const HRESULT hr = Read(s, &d, sizeof d);
    if (FAILED(hr)) return hr;
    v->decVal = d;
    v->vt = VT_DECIMAL;
    return S_OK;
}

HRESULT WriteArray(IStream* s, SAFEARRAY* a, VARTYPE element) {
    if (!IsStorableElement(element)) return STG_E_CANTSAVE;
    const UINT dims = SafeArrayGetDim(a);
    HRESULT hr = WriteU32(s, dims);
    // total is 0 for a zero-dimension array, so no element data follows. Otherwise it is the
    // product of the counts; for example, bounds of 3 and 4 give 12.
    ULONG total = dims ? 1 : 0;
    for (UINT d = 1; SUCCEEDED(hr) && d <= dims; ++d) {
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(a, d, &lo);
        SafeArrayGetUBound(a, d, &hi);
        const std::uint32_t n = hi >= lo ? static_cast<std::uint32_t>(hi - lo + 1) : 0;
        total *= n;
        // Lower bounds are written as unsigned 32-bit values and read back cast to LONG, so
        // negative bounds survive the round trip.
        hr = WriteU32(s, static_cast<std::uint32_t>(lo));
        if (SUCCEEDED(hr)) hr = WriteU32(s, n);
    }
    if (FAILED(hr) || total == 0) return hr;
    void* data = nullptr;
    hr = SafeArrayAccessData(a, &data);
    if (FAILED(hr)) return hr;
    if (IsScalar(element) || element == VT_DECIMAL) {
        // Scalars and decimals are copied as raw memory: element size times count.
        hr = Write(s, data, static_cast<ULONG>(total * SafeArrayGetElemsize(a)));
    } else if (element == VT_BSTR) {
        const auto* texts = static_cast<const BSTR*>(data);
        // BSTR and variant elements are written one at a time, stopping at the first failure.
        for (ULONG i = 0; SUCCEEDED(hr) && i < total; ++i) hr = WriteText(s, texts[i], SysStringLen(texts[i]));
    } else {
        const auto* values = static_cast<const VARIANT*>(data);
        for (ULONG i = 0; SUCCEEDED(hr) && i < total; ++i) hr = WriteValue(s, values[i]);
    }
    // Reached after every successful lock, with failed writes included.
    SafeArrayUnaccessData(a);
    return hr;
}

HRESULT ReadArray(IStream* s, VARTYPE element, VARIANT* v, int depth) {
    if (!IsStorableElement(element)) return E_FAIL;
    std::uint32_t dims = 0;
    HRESULT hr = ReadU32(s, dims);
    if (FAILED(hr)) return hr;
    // Zero dimensions, or more than kMaxDims, mark the data as not a stream of ours.
    if (dims == 0 || dims > kMaxDims) return E_FAIL;
    std::vector<SAFEARRAYBOUND> bounds(dims);
    std::uint64_t total = 1;
    for (SAFEARRAYBOUND& b : bounds) {
        std::uint32_t lo = 0, n = 0;
        hr = ReadU32(s, lo);
        if (SUCCEEDED(hr)) hr = ReadU32(s, n);
        if (FAILED(hr)) return hr;
        b.lLbound = static_cast<LONG>(lo);
        b.cElements = n;
        // The running product is checked after each dimension. It is below 2^32 before each
        // multiplication and each count is below 2^32, so the 64-bit product cannot overflow
        // before it is caught.
        total *= n;
        if (total > kMaxLength) return E_FAIL;
    }
    SAFEARRAY* created = SafeArrayCreate(element, dims, bounds.data());
    if (!created) return E_OUTOFMEMORY;
    com::SafeArray a = com::SafeArray::Adopt(created);
    if (total) {
        void* data = nullptr;
        hr = SafeArrayAccessData(a.get(), &data);
        if (FAILED(hr)) return hr;
        if (IsScalar(element) || element == VT_DECIMAL) {
            hr = Read(s, data, static_cast<ULONG>(total * SafeArrayGetElemsize(a.get())));
        } else if (element == VT_BSTR) {
            auto* texts = static_cast<BSTR*>(data);
            for (std::uint64_t i = 0; SUCCEEDED(hr) && i < total; ++i) {
                std::wstring text;
                hr = ReadText(s, text);
                // ReadText is called without skipLong here, so an overlong text fails the whole
                // array instead of reading as missing.
                if (SUCCEEDED(hr)) texts[i] = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
                if (SUCCEEDED(hr) && !texts[i]) hr = E_OUTOFMEMORY;
            }
        } else {
            auto* values = static_cast<VARIANT*>(data);
            for (std::uint64_t i = 0; SUCCEEDED(hr) && i < total; ++i) {
                com::Variant one;
                // Each nested level passes depth + 1, so ReadValue's limit bounds the recursion.
                hr = ReadValue(s, one, depth + 1);
                if (SUCCEEDED(hr)) values[i] = one.Detach();
            }
        }
        SafeArrayUnaccessData(a.get());
        if (FAILED(hr)) return hr;
    }
    // v receives the array only after every element has loaded.
    v->parray = a.Detach();
    v->vt = static_cast<VARTYPE>(VT_ARRAY | element);
    return S_OK;
}

// Every value is stored, or the save fails (STG_E_CANTSAVE): nothing is
// written as empty in its place. An empty object reference is stored empty.
HRESULT WriteValue(IStream* s, const VARIANT& v) {
    // A VT_BYREF|VT_VARIANT is stored as the variant it points to, one level only; any other
    // by-reference value fails to save.
    const VARIANT& value = (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) ? *v.pvarVal : v;
    const VARTYPE vt = value.vt;
    if (vt & VT_BYREF) return STG_E_CANTSAVE;
    const bool object = vt == VT_UNKNOWN || vt == VT_DISPATCH;
    // A null object reference is written as a bare VT_EMPTY tag and reloads as empty.
    if (object && !value.punkVal) return WriteU32(s, VT_EMPTY);
    // Every array except a one-dimensional byte array takes the generic form, with kGenericArray
    // set in its tag.
    const bool genericArray = (vt & VT_ARRAY) && value.parray && !IsByteVector(value);
    if ((vt & VT_ARRAY) && !value.parray) return WriteU32(s, VT_EMPTY);
    if (!IsScalar(vt) && vt != VT_BSTR && vt != VT_EMPTY && vt != VT_NULL && vt != VT_DECIMAL && !object &&
        !(vt & VT_ARRAY))
        return STG_E_CANTSAVE;
    if (genericArray && !IsStorableElement(static_cast<VARTYPE>(vt & VT_TYPEMASK))) return STG_E_CANTSAVE;

    HRESULT hr = WriteU32(s, genericArray ? (vt | kGenericArray) : vt);
    if (FAILED(hr)) return hr;
    // Scalars always occupy 8 bytes taken from llVal, whatever the type's width; ReadValue reads
    // the same 8 bytes back into llVal.
    if (IsScalar(vt)) return Write(s, &value.llVal, sizeof value.llVal);
    if (vt == VT_BSTR) return WriteText(s, value.bstrVal, SysStringLen(value.bstrVal));
    if (vt == VT_DECIMAL) return WriteDecimal(s, value.decVal);
    if (object) return WriteObject(s, value.punkVal);
    if (genericArray) return WriteArray(s, value.parray, static_cast<VARTYPE>(vt & VT_TYPEMASK));
    if (IsByteVector(value)) {
        LONG lo = 0, hi = -1;
        SafeArrayGetLBound(value.parray, 1, &lo);
        SafeArrayGetUBound(value.parray, 1, &hi);
        // Example: bounds 0..9 give 10 bytes, and an upper bound below the lower one gives 0.
        const std::uint32_t n = hi >= lo ? static_cast<std::uint32_t>(hi - lo + 1) : 0;
        hr = WriteU32(s, n);
        if (FAILED(hr) || n == 0) return hr;
        void* data = nullptr;
        hr = SafeArrayAccessData(value.parray, &data);
        if (FAILED(hr)) return hr;
        hr = Write(s, data, n);
        SafeArrayUnaccessData(value.parray);
        return hr;
    }
    return S_OK;   // VT_EMPTY, VT_NULL
}

HRESULT ReadValue(IStream* s, com::Variant& out, int depth) {
    // Each array-of-variants level adds one to depth, so nesting in a stream cannot drive
    // recursion without limit.
    if (depth > 8) return E_FAIL;   // arrays of variants nest no deeper
    std::uint32_t vt = 0;
    HRESULT hr = ReadU32(s, vt);
    if (FAILED(hr)) return hr;
    VARIANT* v = out.Put();
    if (vt & kGenericArray) {
        const std::uint32_t plain = vt & ~kGenericArray;
        // The generic flag must come with VT_ARRAY and only a base type; for example, VT_BYREF
        // alongside it is refused.
        if (!(plain & VT_ARRAY) || (plain & ~(VT_ARRAY | VT_TYPEMASK))) return E_FAIL;
        return ReadArray(s, static_cast<VARTYPE>(plain & VT_TYPEMASK), v, depth);
    }
    if (IsScalar(static_cast<VARTYPE>(vt))) {
        hr = Read(s, &v->llVal, sizeof v->llVal);
        // In each case, vt is assigned only after the data has been read.
        if (SUCCEEDED(hr)) v->vt = static_cast<VARTYPE>(vt);
        return hr;
    }
    switch (vt) {
    case VT_EMPTY:
        return S_OK;
    case VT_NULL:
        v->vt = VT_NULL;
        return S_OK;
    case VT_DECIMAL:
        return ReadDecimal(s, v);
    case VT_BSTR: {
        std::wstring text;
        bool missing = false;
        hr = ReadText(s, text, true, &missing);
        // Overlong text reads as missing: S_OK with no value set, and loading continues with the
        // next entry.
        if (FAILED(hr) || missing) return hr;
        v->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!v->bstrVal) return E_OUTOFMEMORY;
        v->vt = VT_BSTR;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        CLSID clsid{};
        hr = ReadClassStm(s, &clsid);
        if (FAILED(hr)) return hr;
        // A standard picture is not recreated as an object; its stored file bytes become a byte
        // array.
        if (IsEqualCLSID(clsid, CLSID_StdPicture)) return ReadPictureBytes(s, v);
        com::Ptr<IUnknown> object;
        hr = ReadObject(s, clsid, object);
        if (FAILED(hr)) return hr;
        if (!object) return S_OK;
        // A VT_DISPATCH value whose recreated object has no IDispatch still loads, as VT_UNKNOWN.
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
        // Skip leaves v unset, so an overlong byte vector reads as missing.
        if (n > kMaxLength) return Skip(s, n);   // missing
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
    // Writing stops at the first failing entry and returns its error; bytes already written stay
    // in the stream.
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
    // Besides matching magic and version, the entry count must be within kMaxLength, like other
    // lengths read from the stream.
    if (magic != kMagic || version != kVersion || count > kMaxLength) return E_FAIL;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::wstring key;
        com::Variant value;
        hr = ReadText(stream, key);
        if (SUCCEEDED(hr)) hr = ReadValue(stream, value, 0);
        // An entry whose value read as missing is still appended under its key, in stream order.
        if (SUCCEEDED(hr)) hr = bag.Append(key, *value.get());
        // A failure stops loading; entries appended before it stay in the bag.
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace rt::control
