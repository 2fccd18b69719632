// Stored properties over any IPropertyBag.
//
// PropertyReader: each Read*(key, default) gives the stored value converted
// to the kind asked for, or the default when the key is missing, its value
// is empty (VT_EMPTY) or cannot be converted (type mismatch, overflow). Fonts are read from a
// standard font object (IFont) stored in the bag; pictures from a byte array
// (VT_UI1 array) or a picture object (its bytes as BytesOfPicture gives them).
//
// PropertyWriter: each Write*(key, value, default) writes the value unless it
// equals the default; numbers compare by value across kinds (Integer 5 equals
// Long 5 and Double 5; True equals -1); strings compare exactly; fonts by all
// their attributes; pictures by their bytes. Returns the bag's HRESULT (S_OK
// when omitted). Fonts are written as standard font objects, pictures as
// their bytes (VT_ARRAY | VT_UI1). Colours are stored as Long (VT_I4).
//
// Kinds: Boolean, Byte, Integer (16-bit), Long (32-bit), Single, Double,
// Currency (CY: value x 10000 in int64), String, Date (DATE), OLE colour,
// font, picture. Nothing here throws.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <oaidl.h>
#include <ocidl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/control/colour.h"
#include "runtime/control/fontdesc.h"

namespace rt::control {

using PictureBytes = std::vector<std::uint8_t>;

// The largest value a stored stream holds: bytes of a byte array or picture,
// characters of a text. A larger stored value loads as missing; a picture
// whose bytes would be larger is not taken.
inline constexpr std::uint32_t kMaxStoredLength = 64u << 20;

class PropertyReader {
public:
    explicit PropertyReader(IPropertyBag* bag, IErrorLog* log = nullptr) : bag_(bag), log_(log) {}

    bool ReadBool(const wchar_t* key, bool def);
    std::uint8_t ReadByte(const wchar_t* key, std::uint8_t def);
    std::int16_t ReadInteger(const wchar_t* key, std::int16_t def);
    std::int32_t ReadLong(const wchar_t* key, std::int32_t def);
    float ReadSingle(const wchar_t* key, float def);
    double ReadDouble(const wchar_t* key, double def);
    CY ReadCurrency(const wchar_t* key, CY def);
    std::wstring ReadString(const wchar_t* key, const std::wstring& def);
    DATE ReadDate(const wchar_t* key, DATE def);
    OleColour ReadColour(const wchar_t* key, OleColour def);
    FontDesc ReadFont(const wchar_t* key, const FontDesc& def);
    PictureBytes ReadPicture(const wchar_t* key, const PictureBytes& def = {});

    // The stored value as it is (false and VT_EMPTY when missing or empty);
    // caller clears it.
    bool ReadRaw(const wchar_t* key, VARIANT* out);

private:
    std::optional<VARIANT> Coerced(const wchar_t* key, VARTYPE vt);

    IPropertyBag* bag_;
    IErrorLog* log_;
};

class PropertyWriter {
public:
    explicit PropertyWriter(IPropertyBag* bag) : bag_(bag) {}

    HRESULT WriteBool(const wchar_t* key, bool v, bool def);
    HRESULT WriteByte(const wchar_t* key, std::uint8_t v, std::uint8_t def);
    HRESULT WriteInteger(const wchar_t* key, std::int16_t v, std::int16_t def);
    HRESULT WriteLong(const wchar_t* key, std::int32_t v, std::int32_t def);
    HRESULT WriteSingle(const wchar_t* key, float v, float def);
    HRESULT WriteDouble(const wchar_t* key, double v, double def);
    HRESULT WriteCurrency(const wchar_t* key, CY v, CY def);
    HRESULT WriteString(const wchar_t* key, const std::wstring& v, const std::wstring& def);
    HRESULT WriteDate(const wchar_t* key, DATE v, DATE def);
    HRESULT WriteColour(const wchar_t* key, OleColour v, OleColour def);
    HRESULT WriteFont(const wchar_t* key, const FontDesc& v, const FontDesc& def);
    HRESULT WritePicture(const wchar_t* key, const PictureBytes& v, const PictureBytes& def = {});

    // Any value against any default (null or VT_EMPTY default: always written).
    HRESULT WriteVariant(const wchar_t* key, const VARIANT& v, const VARIANT* def);

    // S_OK, or the first failure of any write so far.
    HRESULT result() const { return result_; }

private:
    HRESULT Note(HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(result_)) result_ = hr;
        return hr;
    }
    IPropertyBag* bag_;
    HRESULT result_ = S_OK;
};

// True when the two values are equal as stored properties (the rule above).
bool PropertyValuesEqual(const VARIANT& a, const VARIANT& b);

// Standard font objects (IFont) <-> FontDesc.
IFont* CreateFontObject(const FontDesc& f);  // one reference, or null
std::optional<FontDesc> FontDescOf(IUnknown* font);

// Picture objects <-> their bytes (the picture file's format).
// PictureFromBytes: null for bytes the check (picture_check.h) does not
// vouch for, over kMaxStoredLength, or a bitmap or icon over the picture
// bounds (kMaxPictureSide, kMaxPicturePixels).
// BytesOfPicture: the file the picture was loaded from when it keeps a sound
// one; else its own form: a bitmap as a BMP file at its own bit depth (16
// bits as 24), an icon as an icon file, an enhanced metafile as its records,
// a metafile as a placeable metafile of its size. Empty when it has none or
// they would be over kMaxStoredLength.
IPicture* PictureFromBytes(const PictureBytes& bytes);  // one reference, or null
PictureBytes BytesOfPicture(IUnknown* picture);         // empty on failure

// False for a bitmap or icon picture over the picture bounds; other kinds
// (and pictures whose size cannot be read) pass.
bool PictureSidesFit(IPicture* picture);

// A picture property: the picture object that draws and the bytes that are
// stored. Bytes read are kept as read and written back unchanged whatever
// the check decides: a picture it does not vouch for has no object (it reads
// as Nothing and draws nothing) until the caller sets another picture or
// Nothing. A picture the caller sets is stored in its own form
// (BytesOfPicture); one the control could not load again is refused.
class StoredPicture {
public:
    IPicture* get() const { return object_.get(); }
    const PictureBytes& bytes() const { return bytes_; }

    // The caller's picture (null: Nothing). A picture with no image (no
    // handle) is kept and stores as nothing. CTL_E_INVALIDPROPERTYVALUE,
    // with the value unchanged, for one that has no stored form or whose
    // stored form could not be loaded again (over the bounds, or bytes the
    // check does not vouch for).
    HRESULT Set(IPicture* picture);
    void Reset();
    // Stored bytes (empty: Nothing).
    void Load(PictureBytes bytes);
    void Read(PropertyReader& in, const wchar_t* key, const PictureBytes& def = {});
    HRESULT Write(PropertyWriter& out, const wchar_t* key, const PictureBytes& def = {}) const;

private:
    com::Ptr<IPicture> object_;
    PictureBytes bytes_;
};

// False for a picture file that is a BMP whose headers do not agree with the
// file (picture_check.h), before a decoder reads it; reads only its header.
// Other and unreadable files pass: their decoder decides.
bool PictureFileSound(const std::wstring& path);

}  // namespace rt::control
