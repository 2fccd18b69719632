// A field value of the catalogue: Null, a whole number, a real number or a
// text. No Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace rt::data {

class Value {
public:
    enum class Kind { Null, Integer, Real, Text };

    Value() = default;
    Value(int v) : v_(std::int64_t{v}) {}
    Value(long v) : v_(std::int64_t{v}) {}
    Value(long long v) : v_(std::int64_t{v}) {}
    Value(double v) : v_(v) {}
    Value(std::wstring v) : v_(std::move(v)) {}
    Value(std::wstring_view v) : v_(std::wstring(v)) {}
    Value(const wchar_t* v) : v_(std::wstring(v)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    std::int64_t integer() const { return std::get<std::int64_t>(v_); }
    double real() const { return std::get<double>(v_); }
    const std::wstring& text() const { return std::get<std::wstring>(v_); }

    // The value as text: a text as it is, a whole number in plain decimal,
    // a real number in its shortest decimal form. Null has no text: false.
    bool ToText(std::wstring& out) const;

    // How the value stands in a statement shown to people: a text between
    // single quotes (unchanged inside), a number bare, Null as "Null".
    std::wstring Render() const;

    bool operator==(const Value& other) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::wstring> v_;
};

std::wstring IntegerText(std::int64_t v);
// At most `digits` significant digits, "." as the decimal point, an upper-case
// exponent only for very large or very small values; zero is "0".
std::wstring RealText(double v, int digits = 15);

}  // namespace rt::data
