// Stored properties as a table: a control class lists its stored keys once,
// in the order they are written, each with the member (or the pair of
// accessors) it is kept in, its kind and its default; the base resets them
// to their defaults for a new instance (before InitProperties), reads them
// (before ReadProperties) and writes them, omitting values equal to their
// default (before WriteProperties), in that order.
//
//   const rt::control::StoredKey VH_Scroll::kStored[] = {
//       rt::control::Stored<&VH_Scroll::max_>(L"Max", rt::control::StoredKind::Long, 100),
//       rt::control::Stored<&VH_Scroll::caption_>(L"Caption", L"Frame1"),
//       rt::control::StoredBy<&VH_Scroll::Enabled, &VH_Scroll::SetEnabled>(L"Enabled",
//                                                                         rt::control::StoredKind::Bool, 1),
//   };
//   // and `kStored` as the `stored` field of the ControlClass.
//
// A member may be of any arithmetic or enumeration type (the value converts
// with static_cast), std::wstring (String) or FontDesc (Font). Accessors are
// a getter returning such a value and a setter taking one (it may refuse
// the value: the member keeps its state).
// Reads and writes go through PropertyReader/PropertyWriter: the same keys,
// kinds and omitted defaults as writing the calls out. Besides:
// - a stored colour that names no colour reads as the default;
// - a Font key's default is the ambient font; it is not reset (a new
//   instance keeps the font its control gave it).
// The keys are reset once when the control is created, and again for a new
// instance (InitNew).
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "runtime/control/fontdesc.h"
#include "runtime/control/properties.h"

namespace rt::control {

class Control;

enum class StoredKind { Bool, Byte, Integer, Long, Single, Double, String, Date, Colour, Font };

// One value on its way between a member and the bag.
struct StoredValue {
    double number = 0;
    std::wstring text;
    FontDesc font;
};

struct StoredKey {
    const wchar_t* key;
    StoredKind kind;
    double number;         // the default of a numeric kind
    const wchar_t* text;   // the default of a String
    StoredValue (*get)(Control&);
    void (*set)(Control&, const StoredValue&);
};

// The bag side (stored.cpp): `fontDefault` stands for the default of Font.
StoredValue DefaultOf(const StoredKey& k, const FontDesc& fontDefault);
StoredValue ReadStored(PropertyReader& in, const StoredKey& k, const FontDesc& fontDefault);
HRESULT WriteStored(PropertyWriter& out, const StoredKey& k, const StoredValue& v, const FontDesc& fontDefault);

namespace stored_detail {

template <typename T>
struct MemberOf;
template <typename C, typename M>
struct MemberOf<M C::*> {
    using Class = C;
    using Type = M;
};
template <typename T>
struct SetterOf;
template <typename C, typename R, typename A>
struct SetterOf<R (C::*)(A)> {
    using Class = C;
    using Type = std::remove_cvref_t<A>;
};

template <typename M>
StoredValue ToStored(const M& m) {
    StoredValue v;
    if constexpr (std::is_same_v<M, std::wstring>) v.text = m;
    else if constexpr (std::is_same_v<M, FontDesc>) v.font = m;
    else if constexpr (std::is_enum_v<M>) v.number = static_cast<double>(static_cast<std::underlying_type_t<M>>(m));
    else v.number = static_cast<double>(m);
    return v;
}
template <typename M>
M FromStored(const StoredValue& v) {
    if constexpr (std::is_same_v<M, std::wstring>) return v.text;
    else if constexpr (std::is_same_v<M, FontDesc>) return v.font;
    else if constexpr (std::is_same_v<M, bool>) return v.number != 0;
    else if constexpr (std::is_enum_v<M>) return static_cast<M>(static_cast<std::underlying_type_t<M>>(v.number));
    else return static_cast<M>(v.number);
}

}  // namespace stored_detail

// A key kept in a data member.
template <auto Member>
constexpr StoredKey Stored(const wchar_t* key, StoredKind kind, double def = 0) {
    using C = typename stored_detail::MemberOf<decltype(Member)>::Class;
    using M = typename stored_detail::MemberOf<decltype(Member)>::Type;
    return {key, kind, def, nullptr,
            [](Control& c) { return stored_detail::ToStored<M>(static_cast<C&>(c).*Member); },
            [](Control& c, const StoredValue& v) { static_cast<C&>(c).*Member = stored_detail::FromStored<M>(v); }};
}
template <auto Member>
constexpr StoredKey Stored(const wchar_t* key, const wchar_t* def) {
    StoredKey k = Stored<Member>(key, StoredKind::String);
    k.text = def;
    return k;
}

// A key read and written through the control's accessors.
template <auto Get, auto Set>
constexpr StoredKey StoredBy(const wchar_t* key, StoredKind kind, double def = 0) {
    using C = typename stored_detail::SetterOf<decltype(Set)>::Class;
    using M = typename stored_detail::SetterOf<decltype(Set)>::Type;
    return {key, kind, def, nullptr,
            [](Control& c) { return stored_detail::ToStored<M>(static_cast<M>((static_cast<C&>(c).*Get)())); },
            [](Control& c, const StoredValue& v) { (static_cast<C&>(c).*Set)(stored_detail::FromStored<M>(v)); }};
}
template <auto Get, auto Set>
constexpr StoredKey StoredBy(const wchar_t* key, const wchar_t* def) {
    StoredKey k = StoredBy<Get, Set>(key, StoredKind::String);
    k.text = def;
    return k;
}

}  // namespace rt::control
