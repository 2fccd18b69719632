/*
 * Reads and writes the values kept in the settings file. NumberOfText copies the number's
 * characters into a narrow string and converts it with std::from_chars. The whole-number, two-way
 * and day-count readers all build on NumberOfText, so text that holds no number reads as 0 rather
 * than failing. SplitList cuts preset lists at "#", and SingleText writes a single-precision value
 * back out.
 */
#include "sorvane/catalogue/settings_rules.h"

#include <charconv>
#include <cmath>
#include <string>

#include "runtime/data/value.h"

namespace sorvane::catalogue {
namespace {

// These characters are ignored at any position, even between digits, so "1 2.5" reads as 12.5.
bool Skipped(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
bool Digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

double NumberOfText(std::wstring_view text) {
    // Gather the characters of the number with the skipped ones left out.
    std::string s;
    size_t i = 0;
    // peek moves i past skipped characters and returns the next one, or L'\0' at the end; the
    // caller advances i itself once it takes that character.
    auto peek = [&]() -> wchar_t {
        while (i < text.size() && Skipped(text[i])) ++i;
        return i < text.size() ? text[i] : L'\0';
    };
    wchar_t c = peek();
    if (c == L'+' || c == L'-') {
        if (c == L'-') s += '-';
        ++i;
    }
    bool digits = false, point = false;
    // Only the first "." is taken; a second one ends the number, so "1.2.3" reads as 1.2.
    for (c = peek(); Digit(c) || (c == L'.' && !point); c = peek()) {
        if (c == L'.') point = true; else digits = true;
        s += char(c);
        ++i;
    }
    // A lone sign or a lone "." has no digits and gives 0, like empty text.
    if (!digits) return 0.0;
    if (c == L'E' || c == L'e') {
        // If the exponent has no digits, i goes back to the E and the exponent is dropped, so "5e"
        // and "5e+" both read as 5.
        const size_t mark = i;
        std::string exp = "e";
        ++i;
        c = peek();
        if (c == L'+' || c == L'-') {
            exp += char(c);
            ++i;
        }
        bool expDigits = false;
        for (c = peek(); Digit(c); c = peek()) {
            exp += char(c);
            expDigits = true;
            ++i;
        }
        if (expDigits) s += exp;
        else i = mark;
    }
    double value = 0.0;
    // s holds only an optional "-", digits, at most one "." and an optional exponent, so the
    // conversion never depends on the locale.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large: keep the sign so the range check refuses it; too small: 0.
        const bool tiny = s.find("e-") != std::string::npos;
        if (tiny) return 0.0;
        return s[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return value;
}

std::optional<std::int32_t> WholeNumber(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = std::nearbyint(value);  // halves to even
    // The limits apply to the rounded value, so 2147483647.4 is kept as 2147483647, while
    // 2147483647.6 rounds up past the limit and gives nothing.
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::optional<std::int32_t> WholeNumberOfText(std::wstring_view text) {
    return WholeNumber(NumberOfText(text));
}

// Any non-zero number, including "-1" or "0.001", picks the second choice; empty or non-numeric
// text gives false.
bool SecondChoice(std::wstring_view text) { return NumberOfText(text) != 0.0; }

// former is returned only when no whole number can be taken. "45" gives 30, "-3" gives 0, "abc"
// gives 0 (it reads as 0), and "99999999999" gives former.
std::int32_t RecentDaysOfText(std::wstring_view text, std::int32_t former) {
    const auto n = WholeNumberOfText(text);
    if (!n) return former;
    if (*n < 0) return 0;
    if (*n > 30) return 30;
    return *n;
}

// Empty pieces are kept: "a##b" gives "a", "", "b", and "#" gives two empty items.
std::vector<std::wstring> SplitList(std::wstring_view text) {
    std::vector<std::wstring> items;
    if (text.empty()) return items;
    size_t start = 0;
    for (;;) {
        const size_t hash = text.find(L'#', start);
        if (hash == std::wstring_view::npos) {
            items.emplace_back(text.substr(start));
            return items;
        }
        items.emplace_back(text.substr(start, hash - start));
        start = hash + 1;
    }
}

std::wstring SingleText(float value) {
    // Infinity and NaN are written as "0"; finite values go to RealText with 7 digits.
    if (!std::isfinite(value)) return L"0";
    return rt::data::RealText(value, 7);
}

}  // namespace sorvane::catalogue
