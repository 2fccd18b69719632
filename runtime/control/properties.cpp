#include "runtime/control/properties.h"

#include <olectl.h>

#include <cmath>
#include <cstring>

#include "runtime/control/picture_check.h"

namespace rt::control {

namespace {

// Owns a VARIANT for one scope.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    ~Var() { VariantClear(&v); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

bool IsIntegral(VARTYPE vt) {
    switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

bool IsNumeric(VARTYPE vt) {
    return IsIntegral(vt) || vt == VT_R4 || vt == VT_R8 || vt == VT_CY || vt == VT_DATE ||
           vt == VT_DECIMAL;
}

bool IsObject(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

bool IsByteArray(const VARIANT& v) { return v.vt == (VT_ARRAY | VT_UI1); }

bool Convert(const VARIANT& in, VARTYPE vt, VARIANT& out) {
    return SUCCEEDED(VariantChangeType(&out, const_cast<VARIANT*>(&in), 0, vt));
}

PictureBytes BytesOfArray(const VARIANT& v) {
    PictureBytes bytes;
    SAFEARRAY* sa = v.parray;
    if (!sa || SafeArrayGetDim(sa) != 1) return bytes;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(sa, 1, &lo);
    SafeArrayGetUBound(sa, 1, &hi);
    if (hi < lo) return bytes;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(sa, &data))) return bytes;
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.assign(p, p + (hi - lo + 1));
    SafeArrayUnaccessData(sa);
    return bytes;
}

// Picture bytes of any stored form (byte array or picture object).
std::optional<PictureBytes> PictureOfValue(const VARIANT& v) {
    if (IsByteArray(v)) return BytesOfArray(v);
    if (IsObject(v.vt)) return v.punkVal ? BytesOfPicture(v.punkVal) : PictureBytes{};
    if (v.vt == VT_EMPTY || v.vt == VT_NULL) return PictureBytes{};
    return std::nullopt;
}

}  // namespace

// ---- fonts and pictures ---------------------------------------------------

IFont* CreateFontObject(const FontDesc& f) {
    FONTDESC fd{};
    fd.cbSizeofstruct = sizeof(fd);
    fd.lpstrName = const_cast<LPOLESTR>(f.name.c_str());
    fd.cySize.int64 = std::llround(BoundedFontPoints(f.size) * 10000.0);
    fd.sWeight = static_cast<SHORT>(f.weight);
    fd.sCharset = static_cast<SHORT>(f.charset);
    fd.fItalic = f.italic;
    fd.fUnderline = f.underline;
    fd.fStrikethrough = f.strikethrough;
    IFont* font = nullptr;
    if (FAILED(OleCreateFontIndirect(&fd, IID_IFont, reinterpret_cast<void**>(&font)))) return nullptr;
    return font;
}

std::optional<FontDesc> FontDescOf(IUnknown* unk) {
    if (!unk) return std::nullopt;
    IFont* font = nullptr;
    if (FAILED(unk->QueryInterface(IID_IFont, reinterpret_cast<void**>(&font))) || !font)
        return std::nullopt;
    FontDesc d;
    BSTR name = nullptr;
    CY size{};
    BOOL italic = FALSE, underline = FALSE, strike = FALSE;
    SHORT weight = 400, charset = 0;
    const bool ok = SUCCEEDED(font->get_Name(&name)) && SUCCEEDED(font->get_Size(&size)) &&
                    SUCCEEDED(font->get_Italic(&italic)) &&
                    SUCCEEDED(font->get_Underline(&underline)) &&
                    SUCCEEDED(font->get_Strikethrough(&strike)) &&
                    SUCCEEDED(font->get_Weight(&weight)) &&
                    SUCCEEDED(font->get_Charset(&charset));
    font->Release();
    if (ok) {
        d.name.assign(name ? name : L"", name ? SysStringLen(name) : 0);
        d.size = BoundedFontPoints(static_cast<double>(size.int64) / 10000.0);
        d.weight = weight;
        d.italic = italic != FALSE;
        d.underline = underline != FALSE;
        d.strikethrough = strike != FALSE;
        d.charset = charset;
    }
    SysFreeString(name);
    if (!ok) return std::nullopt;
    return d;
}

IPicture* PictureFromBytes(const PictureBytes& bytes) {
    // Stored bytes are untrusted: the loader sees only headers that agree with them.
    if (bytes.empty() || !StoredPictureSound(bytes.data(), bytes.size())) return nullptr;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!mem) return nullptr;
    void* p = GlobalLock(mem);
    if (!p) {
        GlobalFree(mem);
        return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(mem);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(mem, TRUE, &stream))) {
        GlobalFree(mem);
        return nullptr;
    }
    IPicture* pic = nullptr;
    if (FAILED(OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&pic))))
        pic = nullptr;
    stream->Release();
    return pic;
}

bool PictureFileSound(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    std::uint8_t head[kBmpHeadBytes];
    DWORD got = 0;
    LARGE_INTEGER size{};
    const bool read = ReadFile(file, head, sizeof(head), &got, nullptr) && GetFileSizeEx(file, &size);
    CloseHandle(file);
    if (!read || !IsBmpFile(head, got)) return true;
    return BmpFileSound(head, got, static_cast<std::uint64_t>(size.QuadPart));
}

namespace {

// The bytes written into a fresh memory stream by save(stream).
template <typename Save>
PictureBytes SavedBytes(Save save) {
    PictureBytes bytes;
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return bytes;
    HGLOBAL mem = nullptr;
    STATSTG st{};
    if (SUCCEEDED(save(stream)) && SUCCEEDED(GetHGlobalFromStream(stream, &mem)) &&
        SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart > 0) {
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
        if (p) {
            bytes.assign(p, p + static_cast<size_t>(st.cbSize.QuadPart));
            GlobalUnlock(mem);
        }
    }
    stream->Release();
    return bytes;
}

// A BMP file (32 bits per pixel, bottom-up) of a bitmap.
PictureBytes BmpFileOf(HBITMAP bmp) {
    PictureBytes bytes;
    BITMAP bm{};
    if (!bmp || !GetObjectW(bmp, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return bytes;
    const int w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    // A file size field holds 32 bits: larger images have no BMP file.
    if (4ull * static_cast<unsigned>(w) * static_cast<unsigned>(h) >
        0xFFFFFFFFull - sizeof(BITMAPFILEHEADER) - sizeof(BITMAPINFOHEADER))
        return bytes;
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(bih);
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = static_cast<DWORD>(w) * h * 4;
    BITMAPFILEHEADER bfh{};
    bfh.bfType = 0x4D42;  // "BM"
    bfh.bfOffBits = sizeof(bfh) + sizeof(bih);
    bfh.bfSize = bfh.bfOffBits + bih.biSizeImage;
    bytes.resize(bfh.bfSize);
    std::memcpy(bytes.data(), &bfh, sizeof(bfh));
    std::memcpy(bytes.data() + sizeof(bfh), &bih, sizeof(bih));
    HDC screen = GetDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = bih;
    const int lines = GetDIBits(screen, bmp, 0, h, bytes.data() + bfh.bfOffBits, &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (lines != h) bytes.clear();
    return bytes;
}

}  // namespace

PictureBytes BytesOfPicture(IUnknown* unk) {
    PictureBytes bytes;
    if (!unk) return bytes;
    IPicture* pic = nullptr;
    if (FAILED(unk->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&pic))) || !pic)
        return bytes;
    // The picture file as loaded; a picture made from a handle may have none.
    bytes = SavedBytes([&](IStream* s) {
        LONG size = 0;
        return pic->SaveAsFile(s, TRUE, &size);
    });
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    if (bytes.empty() && SUCCEEDED(pic->get_Type(&type)) && type == PICTYPE_BITMAP &&
        SUCCEEDED(pic->get_Handle(&handle)))
        bytes = BmpFileOf(static_cast<HBITMAP>(LongToHandle(static_cast<LONG>(handle))));
    if (bytes.empty()) {
        // Its persisted form: "lt\0\0", the length, then the picture file.
        IPersistStream* persist = nullptr;
        if (SUCCEEDED(pic->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)))) {
            bytes = SavedBytes([&](IStream* s) { return persist->Save(s, FALSE); });
            persist->Release();
            if (bytes.size() >= 8 && bytes[0] == 'l' && bytes[1] == 't' && bytes[2] == 0 &&
                bytes[3] == 0)
                bytes.erase(bytes.begin(), bytes.begin() + 8);
        }
    }
    pic->Release();
    return bytes;
}

// ---- comparison -----------------------------------------------------------

bool PropertyValuesEqual(const VARIANT& a, const VARIANT& b) {
    try {
        if (IsNumeric(a.vt) && IsNumeric(b.vt)) {
            Var x, y;
            if (IsIntegral(a.vt) && IsIntegral(b.vt) && Convert(a, VT_I8, x.v) &&
                Convert(b, VT_I8, y.v))
                return x.v.llVal == y.v.llVal;
            if (IsIntegral(a.vt) && IsIntegral(b.vt) && Convert(a, VT_UI8, x.v) &&
                Convert(b, VT_UI8, y.v))
                return x.v.ullVal == y.v.ullVal;
            if (a.vt == VT_CY && b.vt == VT_CY) return a.cyVal.int64 == b.cyVal.int64;
            return Convert(a, VT_R8, x.v) && Convert(b, VT_R8, y.v) && x.v.dblVal == y.v.dblVal;
        }
        if (a.vt == VT_BSTR && b.vt == VT_BSTR) {
            const UINT n = SysStringLen(a.bstrVal);
            return n == SysStringLen(b.bstrVal) &&
                   (n == 0 || std::wmemcmp(a.bstrVal, b.bstrVal, n) == 0);
        }
        if ((IsObject(a.vt) || IsByteArray(a)) && (IsObject(b.vt) || IsByteArray(b))) {
            if (IsObject(a.vt) && IsObject(b.vt)) {
                if (a.punkVal == b.punkVal) return true;
                if (!a.punkVal || !b.punkVal) return false;
                const auto fa = FontDescOf(a.punkVal), fb = FontDescOf(b.punkVal);
                if (fa || fb) return fa && fb && *fa == *fb;
            }
            const auto pa = PictureOfValue(a), pb = PictureOfValue(b);
            return pa && pb && !pa->empty() && *pa == *pb;
        }
        if (a.vt == VT_EMPTY && b.vt == VT_EMPTY) return true;
        return false;
    } catch (...) {
        return false;
    }
}

// ---- reading --------------------------------------------------------------

bool PropertyReader::ReadRaw(const wchar_t* key, VARIANT* out) {
    if (!out) return false;
    VariantInit(out);
    if (!bag_ || !key) return false;
    if (FAILED(bag_->Read(key, out, log_)) || out->vt == VT_EMPTY) {   // empty: as if missing
        VariantClear(out);
        return false;
    }
    return true;
}

std::optional<VARIANT> PropertyReader::Coerced(const wchar_t* key, VARTYPE vt) {
    Var raw;
    if (!ReadRaw(key, &raw.v)) return std::nullopt;
    VARIANT out;
    VariantInit(&out);
    if (!Convert(raw.v, vt, out)) return std::nullopt;
    return out;
}

bool PropertyReader::ReadBool(const wchar_t* key, bool def) {
    auto v = Coerced(key, VT_BOOL);
    return v ? v->boolVal != VARIANT_FALSE : def;
}

std::uint8_t PropertyReader::ReadByte(const wchar_t* key, std::uint8_t def) {
    auto v = Coerced(key, VT_UI1);
    return v ? v->bVal : def;
}

std::int16_t PropertyReader::ReadInteger(const wchar_t* key, std::int16_t def) {
    auto v = Coerced(key, VT_I2);
    return v ? v->iVal : def;
}

std::int32_t PropertyReader::ReadLong(const wchar_t* key, std::int32_t def) {
    auto v = Coerced(key, VT_I4);
    return v ? v->lVal : def;
}

float PropertyReader::ReadSingle(const wchar_t* key, float def) {
    auto v = Coerced(key, VT_R4);
    return v ? v->fltVal : def;
}

double PropertyReader::ReadDouble(const wchar_t* key, double def) {
    auto v = Coerced(key, VT_R8);
    return v ? v->dblVal : def;
}

CY PropertyReader::ReadCurrency(const wchar_t* key, CY def) {
    auto v = Coerced(key, VT_CY);
    return v ? v->cyVal : def;
}

std::wstring PropertyReader::ReadString(const wchar_t* key, const std::wstring& def) {
    auto v = Coerced(key, VT_BSTR);
    if (!v) return def;
    std::wstring s;
    try {
        if (v->bstrVal) s.assign(v->bstrVal, SysStringLen(v->bstrVal));
    } catch (...) {
        VariantClear(&*v);
        return def;
    }
    VariantClear(&*v);
    return s;
}

DATE PropertyReader::ReadDate(const wchar_t* key, DATE def) {
    auto v = Coerced(key, VT_DATE);
    return v ? v->date : def;
}

OleColour PropertyReader::ReadColour(const wchar_t* key, OleColour def) {
    auto v = Coerced(key, VT_I8);  // Long, unsigned Long or text
    if (!v) return def;
    const long long n = v->llVal;
    if (n < -2147483648LL || n > 0xFFFFFFFFLL) return def;
    return static_cast<OleColour>(static_cast<std::uint32_t>(n));
}

FontDesc PropertyReader::ReadFont(const wchar_t* key, const FontDesc& def) {
    Var raw;
    if (!ReadRaw(key, &raw.v) || !IsObject(raw.v.vt)) return def;
    try {
        const auto d = FontDescOf(raw.v.punkVal);
        return d ? *d : def;
    } catch (...) {
        return def;
    }
}

PictureBytes PropertyReader::ReadPicture(const wchar_t* key, const PictureBytes& def) {
    Var raw;
    if (!ReadRaw(key, &raw.v)) return def;
    try {
        auto bytes = PictureOfValue(raw.v);
        return bytes ? std::move(*bytes) : def;
    } catch (...) {
        return def;
    }
}

// ---- writing --------------------------------------------------------------

HRESULT PropertyWriter::WriteVariant(const wchar_t* key, const VARIANT& v, const VARIANT* def) {
    if (!bag_ || !key) return Note(E_POINTER);
    if (def && def->vt != VT_EMPTY && PropertyValuesEqual(v, *def)) return S_OK;
    return Note(bag_->Write(key, const_cast<VARIANT*>(&v)));
}

namespace {
// Writes `value` against the default `def`, both as VARIANTs of kind `vt`
// with the value in `member`.
template <typename T, typename Member>
HRESULT WriteScalar(PropertyWriter& w, const wchar_t* key, VARTYPE vt, Member member, T value,
                    T def) {
    Var v, d;
    v.v.vt = d.v.vt = vt;
    v.v.*member = value;
    d.v.*member = def;
    return w.WriteVariant(key, v.v, &d.v);
}

VARIANT_BOOL VariantBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }
}  // namespace

HRESULT PropertyWriter::WriteBool(const wchar_t* key, bool value, bool def) {
    return WriteScalar(*this, key, VT_BOOL, &VARIANT::boolVal, VariantBool(value), VariantBool(def));
}

HRESULT PropertyWriter::WriteByte(const wchar_t* key, std::uint8_t value, std::uint8_t def) {
    return WriteScalar(*this, key, VT_UI1, &VARIANT::bVal, value, def);
}

HRESULT PropertyWriter::WriteInteger(const wchar_t* key, std::int16_t value, std::int16_t def) {
    return WriteScalar(*this, key, VT_I2, &VARIANT::iVal, value, def);
}

HRESULT PropertyWriter::WriteLong(const wchar_t* key, std::int32_t value, std::int32_t def) {
    return WriteScalar(*this, key, VT_I4, &VARIANT::lVal, value, def);
}

HRESULT PropertyWriter::WriteSingle(const wchar_t* key, float value, float def) {
    return WriteScalar(*this, key, VT_R4, &VARIANT::fltVal, value, def);
}

HRESULT PropertyWriter::WriteDouble(const wchar_t* key, double value, double def) {
    return WriteScalar(*this, key, VT_R8, &VARIANT::dblVal, value, def);
}

HRESULT PropertyWriter::WriteCurrency(const wchar_t* key, CY value, CY def) {
    return WriteScalar(*this, key, VT_CY, &VARIANT::cyVal, value, def);
}

HRESULT PropertyWriter::WriteString(const wchar_t* key, const std::wstring& value,
                                    const std::wstring& def) {
    if (value == def) return bag_ && key ? S_OK : Note(E_POINTER);
    Var v;
    v.v.vt = VT_BSTR;
    v.v.bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    if (!v.v.bstrVal) return Note(E_OUTOFMEMORY);
    return WriteVariant(key, v.v, nullptr);
}

HRESULT PropertyWriter::WriteDate(const wchar_t* key, DATE value, DATE def) {
    return WriteScalar(*this, key, VT_DATE, &VARIANT::date, value, def);
}

HRESULT PropertyWriter::WriteColour(const wchar_t* key, OleColour value, OleColour def) {
    return WriteScalar(*this, key, VT_I4, &VARIANT::lVal, static_cast<LONG>(value),
                       static_cast<LONG>(def));
}

HRESULT PropertyWriter::WriteFont(const wchar_t* key, const FontDesc& value, const FontDesc& def) {
    if (!bag_ || !key) return Note(E_POINTER);
    if (value == def) return S_OK;
    IFont* font = CreateFontObject(value);
    if (!font) return Note(E_FAIL);
    Var v;
    v.v.vt = VT_UNKNOWN;
    v.v.punkVal = font;  // released with v
    return Note(bag_->Write(key, &v.v));
}

HRESULT PropertyWriter::WritePicture(const wchar_t* key, const PictureBytes& value,
                                     const PictureBytes& def) {
    if (!bag_ || !key) return Note(E_POINTER);
    if (value == def) return S_OK;
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(value.size()));
    if (!sa) return Note(E_OUTOFMEMORY);
    if (!value.empty()) {
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(sa, &data))) {
            SafeArrayDestroy(sa);
            return Note(E_FAIL);
        }
        std::memcpy(data, value.data(), value.size());
        SafeArrayUnaccessData(sa);
    }
    Var v;
    v.v.vt = VT_ARRAY | VT_UI1;
    v.v.parray = sa;
    return Note(bag_->Write(key, &v.v));
}

}  // namespace rt::control
