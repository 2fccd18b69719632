/*
 * Moves control properties between typed values and property-bag VARIANTs. PropertyReader reads
 * each kind with a fallback default, used when the key is missing, empty or cannot be coerced;
 * PropertyWriter writes nothing when a value equals its default, with equality decided by
 * PropertyValuesEqual across VARIANT types. Fonts travel as IFont objects built from and read into
 * FontDesc, and pictures travel as byte arrays holding a file image. StoredPicture pairs a picture
 * object with those bytes; the bytes come from the picture's own saved file or are rebuilt from
 * its handle as a BMP, icon, EMF or placeable WMF file, and bytes are loaded only after Loadable
 * passes them.
 */
#include "runtime/control/properties.h"

#include <olectl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/control/gdi.h"
#include "runtime/control/picture_check.h"

namespace rt::control {

namespace {

// Owns a VARIANT for one scope.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    ~Var() { VariantClear(&v); }
    // No copies, so each VARIANT is cleared exactly once.
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

// VT_BOOL counts as an integer, so a Boolean compares as its number (VARIANT_TRUE is -1).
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

// Dates, currency and decimals count as numbers, so they compare by value with the integer and
// real types.
bool IsNumeric(VARTYPE vt) {
    return IsIntegral(vt) || vt == VT_R4 || vt == VT_R8 || vt == VT_CY || vt == VT_DATE ||
           vt == VT_DECIMAL;
}

bool IsObject(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

// Only a by-value array of bytes matches; VT_BYREF forms do not.
bool IsByteArray(const VARIANT& v) { return v.vt == (VT_ARRAY | VT_UI1); }

bool Convert(const VARIANT& in, VARTYPE vt, VARIANT& out) {
    return SUCCEEDED(VariantChangeType(&out, const_cast<VARIANT*>(&in), 0, vt));
}

PictureBytes BytesOfArray(const VARIANT& v) {
    PictureBytes bytes;
    SAFEARRAY* sa = v.parray;
    if (!sa || SafeArrayGetDim(sa) != 1) return bytes;
    // hi starts below lo, so a failed bound query yields empty bytes.
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(sa, 1, &lo);
    SafeArrayGetUBound(sa, 1, &hi);
    if (hi < lo) return bytes;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(sa, &data))) return bytes;
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Example: bounds 1..4 copy 4 bytes, whatever the lower bound.
    bytes.assign(p, p + (hi - lo + 1));
    SafeArrayUnaccessData(sa);
    return bytes;
}

// Picture bytes of any stored form (byte array or picture object).
std::optional<PictureBytes> PictureOfValue(const VARIANT& v) {
    // Null only for a value of another type, so the reader falls back to the default; an empty,
    // null or null-object value gives empty bytes, that is, no picture.
    if (IsByteArray(v)) return BytesOfArray(v);
    if (IsObject(v.vt)) return v.punkVal ? BytesOfPicture(v.punkVal) : PictureBytes{};
    if (v.vt == VT_EMPTY || v.vt == VT_NULL) return PictureBytes{};
    return std::nullopt;
}

}  // namespace

// ---- fonts and pictures ---------------------------------------------------

IFont* CreateFontObject(const FontDesc& f) {
    // lpstrName points into f.name, which outlives the call; the cast only suits FONTDESC's
    // non-const field.
    FONTDESC fd{};
    fd.cbSizeofstruct = sizeof(fd);
    fd.lpstrName = const_cast<LPOLESTR>(f.name.c_str());
    // cySize is a CY with four decimal places: 12 points becomes 120000.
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

// Any object that answers IFont is accepted; null when it does not, or when any getter fails.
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
    // Released at once, since every value read is a copy and the name BSTR is ours to free.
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
    // Freed on both paths, since get_Name may have succeeded before a later getter failed.
    SysFreeString(name);
    if (!ok) return std::nullopt;
    return d;
}

namespace {

// The pixel size of a bitmap or icon picture; false for other kinds or a
// handle that tells none.
bool ImageSize(IPicture* pic, LONG& width, LONG& height) {
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    if (!pic || FAILED(pic->get_Type(&type)) || FAILED(pic->get_Handle(&handle)) || !handle) return false;
    // OLE_HANDLE is 32 bits; LongToHandle sign-extends it to the handle width.
    const HANDLE h = LongToHandle(static_cast<LONG>(handle));
    BITMAP bm{};
    if (type == PICTYPE_BITMAP) {
        if (!GetObjectW(h, sizeof(bm), &bm)) return false;
        width = bm.bmWidth;
        // A negative height marks a top-down bitmap, so the size uses its magnitude.
        height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        return true;
    }
    if (type != PICTYPE_ICON) return false;
    ICONINFO info{};
    if (!GetIconInfo(static_cast<HICON>(h), &info)) return false;
    // GetIconInfo hands back bitmaps the caller must delete, which the next two lines do.
    const bool read = GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm) != 0;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (!read) return false;
    width = bm.bmWidth;
    // Example: a 32x32 monochrome icon has a 32x64 mask bitmap, so the height is 64 / 2 = 32.
    height = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;   // a mono icon: mask above image
    return true;
}

// Bytes the loader may read: within the stored length and vouched for by
// the check.
bool Loadable(const PictureBytes& bytes) {
    return !bytes.empty() && bytes.size() <= kMaxStoredLength && StoredPictureSound(bytes.data(), bytes.size());
}

}  // namespace

bool PictureSidesFit(IPicture* pic) {
    LONG w = 0, h = 0;
    // Pictures whose size cannot be read, such as metafiles, pass.
    if (!ImageSize(pic, w, h)) return true;
    // The area is multiplied in 64 bits, so two large sides cannot overflow before the pixel limit
    // is checked.
    return w > 0 && h > 0 && static_cast<std::uint32_t>(w) <= kMaxPictureSide &&
           static_cast<std::uint32_t>(h) <= kMaxPictureSide &&
           std::uint64_t(w) * std::uint64_t(h) <= kMaxPicturePixels;
}

IPicture* PictureFromBytes(const PictureBytes& bytes) {
    // Stored bytes are untrusted: the loader sees only headers that agree with them.
    if (!Loadable(bytes)) return nullptr;
    // CreateStreamOnHGlobal takes a movable block, which is why GMEM_MOVEABLE is used.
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
    // The stream would free mem on its release; when it is not made, mem is still ours to free.
    if (FAILED(CreateStreamOnHGlobal(mem, TRUE, &stream))) {
        GlobalFree(mem);
        return nullptr;
    }
    IPicture* pic = nullptr;
    if (FAILED(OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&pic))))
        pic = nullptr;
    // Releasing the stream also frees mem, since the stream was created to delete it.
    stream->Release();
    // The same bounds as a picture a caller sets.
    if (pic && !PictureSidesFit(pic)) {
        pic->Release();
        pic = nullptr;
    }
    return pic;
}

// Only BMP files are judged, by BmpFileSound from the first kBmpHeadBytes bytes and the file size;
// a file that cannot be opened or read, or is not a BMP, gives true.
bool PictureFileSound(const std::wstring& path) {
    // The share flags let others read, write or delete the file while it is open here.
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
    // A null block makes the stream allocate and grow its own memory.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return bytes;
    HGLOBAL mem = nullptr;
    STATSTG st{};
    // The length comes from Stat, not the block's size, because the block may be larger than the
    // bytes written; empty, failed or oversized saves give empty bytes.
    if (SUCCEEDED(save(stream)) && SUCCEEDED(GetHGlobalFromStream(stream, &mem)) &&
        SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart > 0 &&
        st.cbSize.QuadPart <= kMaxStoredLength) {
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
        if (p) {
            bytes.assign(p, p + static_cast<size_t>(st.cbSize.QuadPart));
            GlobalUnlock(mem);
        }
    }
    stream->Release();
    return bytes;
}

// Bytes are in host order, little-endian on Windows as the file formats need; the buffer must
// already reach at + 2 or at + 4.
void Put16(PictureBytes& b, size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Put32(PictureBytes& b, size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Bytes of one bottom-up row of `width` pixels at `bits`, a multiple of 4.
std::uint64_t Stride(LONG width, int bits) { return (std::uint64_t(width) * bits + 31) / 32 * 4; }

// A bitmap info header with room for a full colour table.
struct DibInfo {
    BITMAPINFOHEADER header;
    // 256 entries cover the largest table GetDIBits writes, for 8 bits a pixel.
    RGBQUAD colours[256];
};

// The rows of `bmp` (`rows` of them, from the bottom) at `bits` per pixel
// into `out` and its colour table into info; false when not all were read.
bool ReadRows(HBITMAP bmp, LONG width, LONG rows, int bits, DibInfo& info, std::uint8_t* out) {
    info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    // A positive height asks for bottom-up rows, the order BMP and icon files store them in; out
    // must hold Stride(width, bits) * rows bytes.
    info.header.biHeight = rows;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    const int lines =
        GetDIBits(screen, bmp, 0, static_cast<UINT>(rows), out, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // Success only when every requested row was copied.
    return lines == rows;
}

// A BMP file of a bitmap at its own bit depth (1, 4, 8, 24 or 32; 16 as 24,
// which keeps every colour of either 16-bit layout).
PictureBytes BmpFileOf(HBITMAP bmp) {
    PictureBytes bytes;
    DIBSECTION ds{};
    BITMAP bm{};
    int bits = 0;
    // A DIB section gives its true bit depth; other bitmaps give bits per pixel times planes.
    if (GetObjectW(bmp, sizeof(ds), &ds) == sizeof(ds)) {
        bm = ds.dsBm;
        bits = ds.dsBmih.biBitCount;
    } else if (GetObjectW(bmp, sizeof(bm), &bm)) {
        bits = bm.bmBitsPixel * bm.bmPlanes;
    } else {
        return bytes;
    }
    const LONG w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    if (w <= 0 || h <= 0) return bytes;
    // Example: 16 bits becomes 24, and any other depth outside the list becomes 32.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) bits = bits == 16 ? 24 : 32;
    // Depths of 8 bits or fewer carry a full table: 8 bits gives 256 entries, 1024 bytes.
    const std::uint64_t colours = bits <= 8 ? std::uint64_t{1} << bits : 0;
    // 14 is the BMP file header. Example: 10x10 at 24 bits gives offBits 54, image 32 * 10 = 320,
    // and 374 bytes in all.
    const std::uint64_t offBits = 14 + sizeof(BITMAPINFOHEADER) + 4 * colours;
    const std::uint64_t image = Stride(w, bits) * std::uint64_t(h);
    if (offBits + image > kMaxStoredLength) return bytes;
    bytes.resize(static_cast<size_t>(offBits + image));
    DibInfo info;
    // Partial rows are discarded and no bytes are returned.
    if (!ReadRows(bmp, w, h, bits, info, bytes.data() + offBits)) return {};
    info.header.biSizeImage = static_cast<DWORD>(image);
    // A used-colour count of 0 tells readers the table is full size for the depth.
    info.header.biClrUsed = 0;
    info.header.biClrImportant = 0;
    // The reserved bytes 6 to 9 stay zero from the resize.
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(offBits + image));
    Put32(bytes, 10, static_cast<std::uint32_t>(offBits));
    std::memcpy(bytes.data() + 14, &info.header, sizeof(info.header));
    std::memcpy(bytes.data() + 14 + sizeof(info.header), info.colours, static_cast<size_t>(4 * colours));
    return bytes;
}

// An icon file of one image: the colour rows at 32 bits (alpha kept) over
// the mask, or a monochrome icon's image and mask at 1 bit. An icon file
// describes images of at most 256 pixels a side.
PictureBytes IconFileOf(HICON icon) {
    ICONINFO ii{};
    if (!GetIconInfo(icon, &ii)) return {};
    Bitmap colour(ii.hbmColor), mask(ii.hbmMask);
    BITMAP bm{};
    // The mask always exists, so its size sets the icon's size, halved when it holds both mask and
    // image.
    if (!mask || !GetObjectW(mask.get(), sizeof(bm), &bm)) return {};
    const LONG w = bm.bmWidth, h = colour ? bm.bmHeight : bm.bmHeight / 2;
    // 256 is the largest side the one-byte size fields can express, with 0 standing for 256.
    if (w <= 0 || h <= 0 || w > 256 || h > 256) return {};
    const int bits = colour ? 32 : 1;
    // A monochrome icon needs a two-entry colour table; a 32-bit one needs none.
    const size_t colours = colour ? 0 : 2;
    const size_t image = static_cast<size_t>(Stride(w, bits) * h), masks = static_cast<size_t>(Stride(w, 1) * h);
    // 6 bytes of icon directory and one 16-byte entry come before the bitmap header. Example:
    // 32x32 colour gives image 4096, masks 128, rowsAt 62 and 4286 bytes.
    const size_t at = 6 + 16, rowsAt = at + sizeof(BITMAPINFOHEADER) + 4 * colours;
    PictureBytes bytes(rowsAt + image + masks);
    DibInfo info;
    if (colour) {
        if (!ReadRows(colour.get(), w, h, 32, info, bytes.data() + rowsAt)) return {};
        DibInfo maskInfo;
        if (!ReadRows(mask.get(), w, h, 1, maskInfo, bytes.data() + rowsAt + image)) return {};
    } else {
        // Mask above image in one bitmap: bottom-up, the image's rows come first.
        std::vector<std::uint8_t> both(2 * masks);
        // At 1 bit image equals masks, so the first half of both is the image and the second half
        // the mask.
        if (!ReadRows(mask.get(), w, 2 * h, 1, info, both.data())) return {};
        std::memcpy(bytes.data() + rowsAt, both.data(), image);
        std::memcpy(bytes.data() + rowsAt + image, both.data() + masks, masks);
    }
    // Bytes 0 and 1 stay zero, as the directory's reserved field.
    Put16(bytes, 2, 1);   // an icon
    Put16(bytes, 4, 1);   // of one image
    bytes[6] = static_cast<std::uint8_t>(w & 0xFF);   // 256 is written 0
    bytes[7] = static_cast<std::uint8_t>(h & 0xFF);
    // Byte 8, the colour count, and byte 9, reserved, stay zero; then the entry's planes, bit
    // count, data size and data offset follow.
    Put16(bytes, 6 + 4, 1);
    Put16(bytes, 6 + 6, static_cast<std::uint16_t>(bits));
    // The data size is everything after the directory and its entry.
    Put32(bytes, 6 + 8, static_cast<std::uint32_t>(bytes.size() - at));
    Put32(bytes, 6 + 12, static_cast<std::uint32_t>(at));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = w;
    header.biHeight = 2 * h;   // image and mask
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(image + masks);
    std::memcpy(bytes.data() + at, &header, sizeof(header));
    if (colours) {
        // Index 0 is black and index 1 is white.
        const RGBQUAD blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        std::memcpy(bytes.data() + at + sizeof(header), blackWhite, sizeof(blackWhite));
    }
    return bytes;
}

PictureBytes EmfFileOf(HENHMETAFILE emf) {
    // The first call only asks for the size; the second must fill exactly that many bytes.
    const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
    if (size == 0 || size > kMaxStoredLength) return {};
    PictureBytes bytes(size);
    if (GetEnhMetaFileBits(emf, size, bytes.data()) != size) return {};
    return bytes;
}

// A placeable metafile: the key, the picture's size as its bounds (HIMETRIC
// at 2540 units an inch, or fewer units an inch when a side passes 32767),
// its checksum, then the metafile.
PictureBytes WmfFileOf(HMETAFILE wmf, OLE_XSIZE_HIMETRIC width, OLE_YSIZE_HIMETRIC height) {
    const UINT size = GetMetaFileBitsEx(wmf, 0, nullptr);
    constexpr size_t kHead = 22;
    // The header is subtracted so the whole file stays within kMaxStoredLength.
    if (size == 0 || size > kMaxStoredLength - kHead) return {};
    PictureBytes bytes(kHead + size);
    if (GetMetaFileBitsEx(wmf, size, bytes.data() + kHead) != size) return {};
    const long w = std::max<long>(width, 1), h = std::max<long>(height, 1), side = std::max(w, h);
    // Example: width 50000 makes side > 32767, so inch = MulDiv(2540, 32767, 50000) = 1665; the
    // width in those units, MulDiv(50000, 1665, 2540) = 32776, is then clamped to 32767.
    const long inch = side <= 32767 ? 2540 : std::max<long>(1, MulDiv(2540, 32767, side));
    // Bytes 4 to 9 (metafile handle and the bounds' left and top) and the reserved bytes 16 to 19
    // stay zero.
    Put32(bytes, 0, 0x9AC6CDD7);
    Put16(bytes, 10, static_cast<std::uint16_t>(std::clamp<long>(MulDiv(w, inch, 2540), 1, 32767)));
    Put16(bytes, 12, static_cast<std::uint16_t>(std::clamp<long>(MulDiv(h, inch, 2540), 1, 32767)));
    Put16(bytes, 14, static_cast<std::uint16_t>(inch));
    std::uint16_t sum = 0;
    // The checksum is the XOR of the header's first ten 16-bit words.
    for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8);
    Put16(bytes, 20, sum);
    return bytes;
}

}  // namespace

PictureBytes BytesOfPicture(IUnknown* unk) {
    PictureBytes bytes;
    if (!unk) return bytes;
    com::Ptr<IPicture> pic;
    if (FAILED(unk->QueryInterface(IID_IPicture, pic.PutVoid())) || !pic) return bytes;
    // The file it was loaded from, when it keeps one.
    bytes = SavedBytes([&](IStream* s) {
        LONG size = 0;
        return pic->SaveAsFile(s, TRUE, &size);
    });
    // When that file does not pass Loadable, the bytes are rebuilt from the picture's handle by
    // its type.
    if (Loadable(bytes)) return bytes;
    bytes.clear();
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    // A picture without a handle, or of another type, gives empty bytes.
    if (FAILED(pic->get_Type(&type)) || FAILED(pic->get_Handle(&handle)) || !handle) return bytes;
    const HANDLE h = LongToHandle(static_cast<LONG>(handle));
    switch (type) {
    case PICTYPE_BITMAP: return BmpFileOf(static_cast<HBITMAP>(h));
    case PICTYPE_ICON: return IconFileOf(static_cast<HICON>(h));
    case PICTYPE_ENHMETAFILE: return EmfFileOf(static_cast<HENHMETAFILE>(h));
    case PICTYPE_METAFILE: {
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC hh = 0;
        if (FAILED(pic->get_Width(&w)) || FAILED(pic->get_Height(&hh))) return bytes;
        return WmfFileOf(static_cast<HMETAFILE>(h), w, hh);
    }
    default: return bytes;
    }
}

// ---- stored pictures ------------------------------------------------------

HRESULT StoredPicture::Set(IPicture* picture) {
    // A null picture clears both the object and the bytes.
    if (!picture) {
        Reset();
        return S_OK;
    }
    try {
        PictureBytes bytes;
        OLE_HANDLE handle = 0;
        // A picture with no handle is kept with empty bytes.
        if (SUCCEEDED(picture->get_Handle(&handle)) && handle) {
            if (!PictureSidesFit(picture)) return CTL_E_INVALIDPROPERTYVALUE;
            bytes = BytesOfPicture(picture);
            if (!Loadable(bytes)) return CTL_E_INVALIDPROPERTYVALUE;
        }
        // Object and bytes change only after every check passes, so a rejected picture leaves the
        // previous one in place.
        object_ = picture;
        bytes_ = std::move(bytes);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void StoredPicture::Reset() {
    object_.Reset();
    bytes_.clear();
}

void StoredPicture::Load(PictureBytes bytes) {
    bytes_ = std::move(bytes);
    // The bytes are kept even when they do not load, so Write stores them back unchanged while the
    // object stays null.
    object_ = com::Ptr<IPicture>::Adopt(bytes_.empty() ? nullptr : PictureFromBytes(bytes_));
}

void StoredPicture::Read(PropertyReader& in, const wchar_t* key, const PictureBytes& def) {
    try {
        Load(in.ReadPicture(key, def));
    } catch (...) {
        // On any exception the picture ends up empty rather than half-loaded.
        Reset();
    }
}

HRESULT StoredPicture::Write(PropertyWriter& out, const wchar_t* key, const PictureBytes& def) const {
    return out.WritePicture(key, bytes_, def);
}

// ---- comparison -----------------------------------------------------------

bool PropertyValuesEqual(const VARIANT& a, const VARIANT& b) {
    try {
        if (IsNumeric(a.vt) && IsNumeric(b.vt)) {
            Var x, y;
            // Example: an I2 of 5 and an I4 of 5 both become I8 5 and are equal.
            if (IsIntegral(a.vt) && IsIntegral(b.vt) && Convert(a, VT_I8, x.v) &&
                Convert(b, VT_I8, y.v))
                return x.v.llVal == y.v.llVal;
            // Reached when a value does not fit I8, such as a UI8 above the largest I8.
            if (IsIntegral(a.vt) && IsIntegral(b.vt) && Convert(a, VT_UI8, x.v) &&
                Convert(b, VT_UI8, y.v))
                return x.v.ullVal == y.v.ullVal;
            // Two currencies compare exactly, without the rounding of a double.
            if (a.vt == VT_CY && b.vt == VT_CY) return a.cyVal.int64 == b.cyVal.int64;
            // Mixed numbers compare as doubles: an I4 of 1 equals an R8 of 1.0.
            return Convert(a, VT_R8, x.v) && Convert(b, VT_R8, y.v) && x.v.dblVal == y.v.dblVal;
        }
        if (a.vt == VT_BSTR && b.vt == VT_BSTR) {
            // Strings compare by length and exact code units, case-sensitive; a null BSTR has
            // length 0 and equals an empty one.
            const UINT n = SysStringLen(a.bstrVal);
            return n == SysStringLen(b.bstrVal) &&
                   (n == 0 || std::wmemcmp(a.bstrVal, b.bstrVal, n) == 0);
        }
        if ((IsObject(a.vt) || IsByteArray(a)) && (IsObject(b.vt) || IsByteArray(b))) {
            if (IsObject(a.vt) && IsObject(b.vt)) {
                if (a.punkVal == b.punkVal) return true;
                if (!a.punkVal || !b.punkVal) return false;
                const auto fa = FontDescOf(a.punkVal), fb = FontDescOf(b.punkVal);
                // If either side is a font, both must be fonts with equal descriptions.
                if (fa || fb) return fa && fb && *fa == *fb;
            }
            const auto pa = PictureOfValue(a), pb = PictureOfValue(b);
            // Otherwise both compare as picture bytes, and empty bytes never match, so two
            // different objects without pictures are unequal.
            return pa && pb && !pa->empty() && *pa == *pb;
        }
        if (a.vt == VT_EMPTY && b.vt == VT_EMPTY) return true;
        // Anything else, such as a BSTR "5" against an I4 5, is unequal.
        return false;
    } catch (...) {
        return false;
    }
}

// ---- reading --------------------------------------------------------------

bool PropertyReader::ReadRaw(const wchar_t* key, VARIANT* out) {
    if (!out) return false;
    // out is initialised first, so the caller may clear it on every path.
    VariantInit(out);
    if (!bag_ || !key) return false;
    // Read with VT_EMPTY asks the bag for the stored type; a stored VT_EMPTY counts as missing, so
    // the default applies.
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
    // A failed or overflowing conversion gives the default: a stored Long of 300 read as a byte
    // fails.
    if (!Convert(raw.v, vt, out)) return std::nullopt;
    // The caller owns the result; a BSTR result must be cleared, as ReadString does.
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
    // I8 accepts both a signed Long and an unsigned value up to 0xFFFFFFFF, as WriteColour writes
    // a signed Long.
    auto v = Coerced(key, VT_I8);  // Long, unsigned Long or text
    if (!v) return def;
    const long long n = v->llVal;
    if (n < -2147483648LL || n > 0xFFFFFFFFLL) return def;
    // The low 32 bits are kept: -1 becomes 0xFFFFFFFF.
    return static_cast<OleColour>(static_cast<std::uint32_t>(n));
}

FontDesc PropertyReader::ReadFont(const wchar_t* key, const FontDesc& def) {
    Var raw;
    // Only object values can be fonts; any other stored type gives the default.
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
    // A stored VT_NULL or null object gives empty bytes, no picture, rather than the default.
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
    // With no default, or an empty one, the value is always written.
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
    // Value and default share one type, so PropertyValuesEqual compares them exactly; scalar
    // VARIANTs hold nothing to free.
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
    // The strings are compared before any BSTR is made, so the write passes no default.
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
    // Stored as a signed Long, so 0xFFFFFFFF is written as -1.
    return WriteScalar(*this, key, VT_I4, &VARIANT::lVal, static_cast<LONG>(value),
                       static_cast<LONG>(def));
}

HRESULT PropertyWriter::WriteFont(const wchar_t* key, const FontDesc& value, const FontDesc& def) {
    if (!bag_ || !key) return Note(E_POINTER);
    if (value == def) return S_OK;
    // A fresh font object each write; Var drops this reference after Write, so a bag that keeps
    // the value must take its own.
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
    // An empty value still makes a zero-length array, so it is written whenever the default is not
    // empty.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(value.size()));
    if (!sa) return Note(E_OUTOFMEMORY);
    if (!value.empty()) {
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(sa, &data))) {
            // Var does not own the array yet, so it is destroyed here.
            SafeArrayDestroy(sa);
            return Note(E_FAIL);
        }
        std::memcpy(data, value.data(), value.size());
        SafeArrayUnaccessData(sa);
    }
    Var v;
    v.v.vt = VT_ARRAY | VT_UI1;
    // From here Var owns the array and VariantClear destroys it after the write.
    v.v.parray = sa;
    return Note(bag_->Write(key, &v.v));
}

}  // namespace rt::control
