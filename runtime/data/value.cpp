/*
 * Formats values with std::to_chars, which does not depend on the locale, so whole numbers are
 * plain decimal and reals always use "." as the decimal point.
 */
#include "runtime/data/value.h"

#include <charconv>

namespace rt::data {

std::wstring IntegerText(std::int64_t v) {
    char buf[24];
    // 24 bytes hold any int64 together with its sign.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::wstring(buf, r.ptr);
}

std::wstring RealText(double v, int digits) {
    // The test also catches -0.0, which would otherwise print as "-0".
    if (v == 0) return L"0";
    char buf[40];
    // General format with 15 digits prints 0.5 as "0.5" and 1e20 as "1e+20", which the loop turns
    // into "1E+20".
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    std::wstring s(buf, r.ptr);
    for (auto& c : s)
        if (c == L'e') c = L'E';
    return s;
}

bool Value::ToText(std::wstring& out) const {
    switch (kind()) {
    case Kind::Null: return false;
    case Kind::Integer: out = IntegerText(integer()); return true;
    case Kind::Real: out = RealText(real()); return true;
    case Kind::Text: out = text(); return true;
    }
    return false;
}

std::wstring Value::Render() const {
    switch (kind()) {
    case Kind::Null: return L"Null";
    case Kind::Integer: return IntegerText(integer());
    case Kind::Real: return RealText(real());
    case Kind::Text: return L"'" + text() + L"'";
    }
    return {};
}

}  // namespace rt::data
