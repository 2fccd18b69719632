/*
 * Moves one stored key's value between a property bag and a StoredValue. DefaultOf fills every
 * field of the value. ReadStored starts from that default and replaces only the field the key's
 * kind uses with what the reader returns. WriteStored passes the reader's counterpart both the
 * value and the key's default, narrowed to the kind's width, so that equal values can be omitted.
 */
#include "runtime/control/stored.h"

#include "runtime/control/colour.h"

namespace rt::control {

StoredValue DefaultOf(const StoredKey& k, const FontDesc& fontDefault) {
    StoredValue v;
    v.number = k.number;
    // A null text default leaves the text empty, and the font default is copied whatever the kind.
    if (k.text) v.text = k.text;
    v.font = fontDefault;
    return v;
}

StoredValue ReadStored(PropertyReader& in, const StoredKey& k, const FontDesc& fontDefault) {
    StoredValue v = DefaultOf(k, fontDefault);
    const wchar_t* key = k.key;
    switch (k.kind) {
    case StoredKind::Bool: v.number = in.ReadBool(key, k.number != 0) ? 1 : 0; break;
    // The default is narrowed to the kind's width before reading, so a Byte default of 1.9 reaches
    // the reader as 1.
    case StoredKind::Byte: v.number = in.ReadByte(key, static_cast<std::uint8_t>(k.number)); break;
    case StoredKind::Integer: v.number = in.ReadInteger(key, static_cast<std::int16_t>(k.number)); break;
    case StoredKind::Long: v.number = in.ReadLong(key, static_cast<std::int32_t>(k.number)); break;
    case StoredKind::Single: v.number = in.ReadSingle(key, static_cast<float>(k.number)); break;
    case StoredKind::Double: v.number = in.ReadDouble(key, k.number); break;
    case StoredKind::Date: v.number = in.ReadDate(key, k.number); break;
    case StoredKind::Colour: {
        const OleColour c = in.ReadColour(key, static_cast<OleColour>(k.number));
        // A colour that names no colour is dropped, so the default number stays.
        if (IsValidOleColour(c)) v.number = c;
        break;
    }
    case StoredKind::String: v.text = in.ReadString(key, v.text); break;
    case StoredKind::Font: v.font = in.ReadFont(key, fontDefault); break;
    }
    return v;
}

HRESULT WriteStored(PropertyWriter& out, const StoredKey& k, const StoredValue& v, const FontDesc& fontDefault) {
    const wchar_t* key = k.key;
    switch (k.kind) {
    case StoredKind::Bool: return out.WriteBool(key, v.number != 0, k.number != 0);
    case StoredKind::Byte:
        return out.WriteByte(key, static_cast<std::uint8_t>(v.number), static_cast<std::uint8_t>(k.number));
    case StoredKind::Integer:
        return out.WriteInteger(key, static_cast<std::int16_t>(v.number), static_cast<std::int16_t>(k.number));
    case StoredKind::Long:
        return out.WriteLong(key, static_cast<std::int32_t>(v.number), static_cast<std::int32_t>(k.number));
    case StoredKind::Single: return out.WriteSingle(key, static_cast<float>(v.number), static_cast<float>(k.number));
    case StoredKind::Double: return out.WriteDouble(key, v.number, k.number);
    case StoredKind::Date: return out.WriteDate(key, v.number, k.number);
    case StoredKind::Colour:
        return out.WriteColour(key, static_cast<OleColour>(v.number), static_cast<OleColour>(k.number));
    // A null String default is written against an empty string, the same text DefaultOf uses.
    case StoredKind::String: return out.WriteString(key, v.text, k.text ? k.text : L"");
    case StoredKind::Font: return out.WriteFont(key, v.font, fontDefault);
    }
    // Reached only for a StoredKind value outside the enumeration's members.
    return E_INVALIDARG;
}

}  // namespace rt::control
