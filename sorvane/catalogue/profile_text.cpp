/*
 * Reads and edits the text of a profile file held as UTF-16. Lines are split with their own line
 * ends kept, and each is read as a section header, a key line or neither. ProfileValue reads a
 * value back; WithProfileValue rewrites only the one line it changes or adds, and
 * QuoteProfileValue makes sure what it writes reads back unchanged. Byte-level helpers detect the
 * file's encoding, decode UTF-8 and cut text without splitting a surrogate pair. No state is kept
 * between calls.
 */
#include "sorvane/catalogue/profile_text.h"

#include <cstdint>
#include <vector>

#include "runtime/data/text_compare.h"

namespace sorvane::catalogue {
namespace {

// Only space and tab count as blanks, so any other whitespace stays part of a key or value.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view Trim(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// Each line's end is kept so that unchanged lines are written back exactly as they were, with CRLF
// and LF mixed as in the file.
struct Line {
    std::wstring_view body;  // without its line end
    std::wstring_view end;   // "\r\n", "\n" or "" for the last line
};

// Example: "a\r\nb\nc" gives ("a", "\r\n"), ("b", "\n") and ("c", ""). Empty text gives no lines,
// and text ending in "\n" gives no empty last line. A lone "\r" stays in the body.
std::vector<Line> SplitLines(std::wstring_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const size_t lf = text.find(L'\n');
        std::wstring_view line = lf == std::wstring_view::npos ? text : text.substr(0, lf + 1);
        text.remove_prefix(line.size());
        size_t endLength = 0;
        if (!line.empty() && line.back() == L'\n') endLength = line.size() >= 2 && line[line.size() - 2] == L'\r' ? 2 : 1;
        lines.push_back({line.substr(0, line.size() - endLength), line.substr(line.size() - endLength)});
    }
    return lines;
}

// The section a header line names, or nothing for another line.
std::optional<std::wstring_view> SectionOf(std::wstring_view body) {
    body = Trim(body);
    if (body.empty() || body.front() != L'[') return std::nullopt;
    const size_t close = body.find(L']');
    // A "[" with no "]" takes the rest of the line as the name; anything after "]" is ignored, so
    // "[ Main ] x" names Main.
    return Trim(body.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
}

// The key of a key=value line, or nothing.
std::optional<std::wstring_view> KeyOf(std::wstring_view body) {
    // The first "=" splits the line, so a value may itself hold "=". A line without "=" has no
    // key.
    const size_t eq = body.find(L'=');
    if (eq == std::wstring_view::npos) return std::nullopt;
    return Trim(body.substr(0, eq));
}

}  // namespace

// Each header switches inSection on or off, so a section that appears twice is searched in both
// places and the first matching key wins. Example: "[S]\r\nk = 'x y' \r\n" with S and k gives x y.
std::optional<std::wstring> ProfileValue(std::wstring_view text, std::wstring_view section, std::wstring_view key) {
    bool inSection = false;
    for (const Line& line : SplitLines(text)) {
        if (const auto s = SectionOf(line.body)) {
            inSection = rt::data::EqualNoCase(*s, section);
            continue;
        }
        if (!inSection) continue;
        const auto k = KeyOf(line.body);
        if (!k || !rt::data::EqualNoCase(*k, key)) continue;
        std::wstring_view value = Trim(line.body.substr(line.body.find(L'=') + 1));
        // Quotes go only when both ends are the same quote character. "\"a'" stays as it is, and
        // "\"\"" gives the empty value.
        if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::wstring(value);
    }
    return std::nullopt;
}

std::wstring QuoteProfileValue(std::wstring_view value) {
    // Example: " a" is written as "\" a\"" and 'x' as "\"'x'\"", so that ProfileValue strips just
    // the added double quotes. An empty value is written as is.
    const bool stripped = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                             (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
    if (!stripped) return std::wstring(value);
    return L"\"" + std::wstring(value) + L"\"";
}

std::wstring WithProfileValue(std::wstring_view text, std::wstring_view section, std::wstring_view key,
                              std::wstring_view value) {
    const std::vector<Line> lines = SplitLines(text);
    const std::wstring quoted = QuoteProfileValue(value);
    // The first section of that name; its key line, or its last line that is
    // not blank.
    size_t header = lines.size(), keyLine = lines.size(), last = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto s = SectionOf(lines[i].body);
        if (header == lines.size()) {
            if (s && rt::data::EqualNoCase(*s, section)) last = header = i;
            continue;
        }
        if (s) break;
        if (!Trim(lines[i].body).empty()) last = i;
        const auto k = KeyOf(lines[i].body);
        if (k && rt::data::EqualNoCase(*k, key)) {
            keyLine = i;
            break;
        }
    }
    std::wstring out;
    out.reserve(text.size() + key.size() + quoted.size() + section.size() + 8);
    // Without the section, it is added at the end. A CRLF comes first when the text does not end
    // in a newline, so the header starts a line of its own.
    if (header == lines.size()) {
        out.assign(text);
        if (!out.empty() && out.back() != L'\n') out += L"\r\n";
        out += L"[" + std::wstring(section) + L"]\r\n" + std::wstring(key) + L"=" + quoted + L"\r\n";
        return out;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == keyLine) {
            const std::wstring_view body = lines[i].body;
            const size_t eq = body.find(L'=');
            // Everything up to and including the first "=" is kept, so the key's spelling and
            // spacing stay; everything after it is replaced.
            out += std::wstring(body.substr(0, eq + 1)) + quoted;
            out += lines[i].end;
            continue;
        }
        out += lines[i].body;
        out += lines[i].end;
        // When the key is missing, its line follows line last, which is the header itself when the
        // section has no line that is not blank. If that line had no end (the file's last line), a
        // CRLF is added first.
        if (keyLine == lines.size() && i == last) {
            if (lines[i].end.empty()) out += L"\r\n";
            out += std::wstring(key) + L"=" + quoted + L"\r\n";
        }
    }
    return out;
}

// The explicit length 3 puts the NUL in the set; without it the literal would end at the NUL.
bool FitsProfileLine(std::wstring_view value) { return value.find_first_of(std::wstring_view(L"\r\n\0", 3)) == std::wstring_view::npos; }

// Example: with limit 3, where units 2 and 3 are a high and a low surrogate, only 2 units are
// kept. text[n] is in range because the text is longer than limit.
std::wstring_view CutWhole(std::wstring_view text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t n = limit;
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF && text[n] >= 0xDC00 && text[n] <= 0xDFFF) --n;
    return text.substr(0, n);
}

// Lead bytes 80–C1 and F5–FF are refused; C0 and C1 could only start overlong two-byte forms. On
// false, out holds the text decoded before the bad sequence.
bool FromUtf8(std::string_view bytes, std::wstring& out) {
    out.clear();
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::uint32_t c;
        size_t n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            n = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            n = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            n = 4;
        } else {
            return false;
        }
        if (i + n > bytes.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(bytes[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        // Example: U+1F600 minus 0x10000 is 0xF600, which gives the high unit D83D (0xF600 >> 10
        // is 0x3D) and the low unit DE00 (0xF600 & 0x3FF is 0x200).
        if (c >= 0x10000) {
            out += wchar_t(0xD800 + ((c - 0x10000) >> 10));
            out += wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += wchar_t(c);
        }
        i += n;
    }
    return true;
}

ProfileEncoding DetectProfileEncoding(std::string_view bytes) {
    // The byte-order marks are checked first: FF FE (little-endian UTF-16), then EF BB BF.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return ProfileEncoding::Utf16;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return ProfileEncoding::Utf8Bom;
    bool wide = false;
    for (const char c : bytes) wide = wide || static_cast<unsigned char>(c) >= 0x80;
    std::wstring ignored;
    // Text that is all ASCII counts as ANSI, since both readings give the same text. FromUtf8 only
    // validates here; its output is dropped.
    return wide && FromUtf8(bytes, ignored) ? ProfileEncoding::Utf8 : ProfileEncoding::Ansi;
}

}  // namespace sorvane::catalogue
