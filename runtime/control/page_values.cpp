/*
 * Converts between numbers and the text of a page's fields, and between check-field states and
 * integer values. NumberText formats with std::to_chars at 15 significant digits, then swaps in
 * the separator and shortens the exponent. LeadingNumber first reduces the text to a narrow
 * string, then parses either an &H/&O whole number or a decimal number with std::from_chars.
 */
#include "runtime/control/page_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace rt::control {

std::wstring NumberText(double value, wchar_t decimal) {
    char buf[64];
    // General format chooses fixed or exponent notation itself; 64 characters hold 15 digits,
    // sign, point and exponent.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::wstring out;
    for (const char* p = buf; p != r.ptr; ++p) {
        if (*p == 'e') {
            out += L'E';
            // "e+05" becomes "E+5": no leading zeros in the exponent.
            ++p;
            out += static_cast<wchar_t>(*p);   // the sign to_chars always writes
            const char* digits = p + 1;
            while (digits + 1 < r.ptr && *digits == '0') ++digits;
            for (p = digits; p != r.ptr; ++p) out += static_cast<wchar_t>(*p);
            break;
        }
        out += *p == '.' ? decimal : static_cast<wchar_t>(*p);
    }
    return out;
}

double LeadingNumber(std::wstring_view text, wchar_t decimal) {
    // The separator becomes "."; a "." that is not the separator ends the number.
    std::string s;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\n') continue;
        if (c == decimal) s += '.';
        else if (c == L'.') s += '\x7f';
        else s += c < 0x80 ? static_cast<char>(c) : '\x7f';
    }
    if (s.size() >= 2 && s[0] == '&') {
        // ORing with 0x20 lowercases ASCII letters, so &h and &H are treated alike.
        const char kind = static_cast<char>(s[1] | 0x20);
        const int base = kind == 'h' ? 16 : kind == 'o' ? 8 : 0;
        if (base) {
            uint64_t v = 0;
            size_t i = 2, digits = 0;
            for (; i < s.size(); ++i) {
                const char c = static_cast<char>(s[i] | 0x20);
                const int d = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (d < 0 || d >= base) break;
                // Masked to 32 bits, so a longer number keeps only its low bits.
                v = (v * base + d) & 0xFFFFFFFFu;
                ++digits;
            }
            if (!digits) return 0;
            // Example: &HFFFF has four digits and value 65535, so it becomes int16 -1; &H10000 has
            // five digits and stays 65536; &HFFFFFFFF becomes int32 -1.
            if (v <= 0xFFFF && digits <= (base == 16 ? 4u : 6u)) return static_cast<int16_t>(v);
            return static_cast<int32_t>(static_cast<uint32_t>(v));
        }
    }
    size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') digits = true;
        else if (s[i] == '.' && !point) point = true;
        else break;
        num += s[i];
    }
    // A lone sign or point gives 0.
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        const size_t first = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++];
        // An E with no digits after it is left out, so 5E reads as 5.
        if (j > first) num += exp;
    }
    // from_chars does not accept a leading '+', so it is dropped.
    if (num[0] == '+') num.erase(0, 1);
    double v = 0;
    const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small underflows to 0, too large overflows (the property refuses it).
        const size_t e = num.find('e');
        // A minus after the 'e' means a negative exponent: 1e-400 gives 0, while -1e400 gives
        // -HUGE_VAL.
        if (e != std::string::npos && num.find('-', e) != std::string::npos) return 0;
        return num[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return v;
}

int CheckStateOfValue(int value) {
    const int v = std::abs(value);
    // abs maps True (-1) to checked (1), and any magnitude of 2 or more to grayed.
    return v >= 2 ? 2 : v;
}

bool ValueOfCheckState(int state) { return state != 0; }

}  // namespace rt::control
