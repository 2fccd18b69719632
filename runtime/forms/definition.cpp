/*
 * Reads and writes the window-definition text format. ParseDefinition decodes the UTF-8 input to
 * wide text and splits it into lines. Each line goes to a LineParser, which reads a block header,
 * an End, or a `key = value` property. A stack of open blocks builds the tree, and the block
 * closed when the stack empties becomes the root. WriteDefinition walks a Block tree recursively
 * through WriteBlock and formats every property with FormatValue, so the output reads back with
 * the same value kinds. Block's lookups and typed reads all match keys through SameKey, which
 * folds case one character at a time with Fold.
 */
#include "runtime/forms/definition.h"

#include <cmath>
#include <charconv>
#include <cwctype>

namespace rt::forms {
namespace {

// ASCII letters are upper-cased directly, so keys like "caption" and "CAPTION" match regardless of
// the C locale. Other characters go through towupper, whose result depends on the current locale.
wchar_t Fold(wchar_t c) {
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    return static_cast<wchar_t>(std::towupper(c));
}

// Any non-ASCII character becomes '?', so std::from_chars only ever sees ASCII. Callers pass only
// the digits, signs, dots and exponent letters they have already scanned.
std::string Narrow(std::wstring_view s) {
    std::string out;
    for (wchar_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// One logical line of the file, decoded.
class LineParser {
public:
    // Only views the line, so the line's storage must outlive the parser. The file name and line
    // number are used only in error messages.
    LineParser(std::wstring_view text, std::wstring_view file, int line)
        : s_(text), file_(file), line_(line) {}

    // Quotes at most 12 characters from the current position. For that reason, callers rewind pos_
    // to the start of a bad token before calling, so the message shows the whole token.
    [[noreturn]] void Fail(std::wstring_view expected) const {
        std::wstring found;
        if (pos_ >= s_.size()) {
            found = L"end of line";
        } else {
            found = L"'";
            found += s_.substr(pos_, std::min<size_t>(12, s_.size() - pos_));
            found += L"'";
        }
        throw DefinitionError(std::wstring(file_), line_,
                              L"expected " + std::wstring(expected) + L", found " + found);
    }

    void SkipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == L' ' || s_[pos_] == L'\t')) ++pos_;
    }
    // An apostrophe starts a comment that runs to the end of the line, so the line counts as ended
    // there. Apostrophes inside a string are never seen here, because String consumes them.
    bool AtEnd() {
        SkipBlanks();
        return pos_ >= s_.size() || s_[pos_] == L'\'';
    }
    void ExpectEnd() {
        if (!AtEnd()) Fail(L"end of line");
    }
    // Consumes `c` only when it matches. On a mismatch, only the blanks before it have been
    // skipped.
    bool Accept(wchar_t c) {
        SkipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void Expect(wchar_t c, std::wstring_view what) {
        if (!Accept(c)) Fail(what);
    }
    // Every character above 0x7F counts as a letter, so names written in non-Latin scripts parse
    // as identifiers.
    static bool IdentStart(wchar_t c) {
        return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c > 0x7F;
    }
    static bool IdentChar(wchar_t c) { return IdentStart(c) || (c >= L'0' && c <= L'9'); }

    // An identifier; `dotted` allows "Library.Class".
    std::wstring Identifier(std::wstring_view what, bool dotted = false) {
        // With `dotted`, a dot may appear anywhere after the first character, so "Tessavo.nxCheck"
        // is read as one token.
        SkipBlanks();
        if (pos_ >= s_.size() || !IdentStart(s_[pos_])) Fail(what);
        const size_t start = pos_;
        while (pos_ < s_.size() && (IdentChar(s_[pos_]) || (dotted && s_[pos_] == L'.'))) ++pos_;
        return std::wstring(s_.substr(start, pos_ - start));
    }

    // Only skips blanks and never consumes the word, so the caller consumes it afterwards with
    // Identifier. The scan covers the whole run of identifier characters, so "Beginning" does not
    // match "Begin". The match ignores case, so "end" also matches.
    bool PeekIdentifier(std::wstring_view word) {
        SkipBlanks();
        size_t end = pos_;
        while (end < s_.size() && IdentChar(s_[end])) ++end;
        return end > pos_ && SameKey(s_.substr(pos_, end - pos_), word);
    }

    // Accepts a leading '-' but not a leading '+'. A value outside the 64-bit range, such as
    // 9223372036854775808, makes from_chars report an error. In both failure cases pos_ is rewound
    // so the message quotes the token.
    std::int64_t WholeNumber(std::wstring_view what) {
        SkipBlanks();
        const size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == L'-') ++pos_;
        const size_t digits = pos_;
        while (pos_ < s_.size() && s_[pos_] >= L'0' && s_[pos_] <= L'9') ++pos_;
        // A lone "-" with no digits after it is rejected here.
        if (pos_ == digits) {
            pos_ = start;
            Fail(what);
        }
        const std::string n = Narrow(s_.substr(start, pos_ - start));
        std::int64_t v = 0;
        const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
        if (r.ec != std::errc()) {
            pos_ = start;
            Fail(L"a whole number in the 64-bit range");
        }
        return v;
    }

    // A whole number or a decimal.
    Value Number() {
        SkipBlanks();
        const size_t start = pos_;
        size_t p = pos_;
        if (p < s_.size() && (s_[p] == L'-' || s_[p] == L'+')) ++p;
        bool decimal = false;
        while (p < s_.size()) {
            const wchar_t c = s_[p];
            if (c >= L'0' && c <= L'9') {
                ++p;
            } else if (c == L'.' || c == L'e' || c == L'E') {
                decimal = true;
                ++p;
                // Allows a sign directly after the exponent letter, as in "1e-5".
                if ((c == L'e' || c == L'E') && p < s_.size() && (s_[p] == L'-' || s_[p] == L'+')) ++p;
            } else {
                break;
            }
        }
        if (!decimal) return WholeNumber(L"a value");
        std::string n = Narrow(s_.substr(start, p - start));
        // std::from_chars rejects a leading '+', so it is stripped before conversion.
        if (!n.empty() && n[0] == '+') n.erase(0, 1);
        double d = 0;
        const auto r = std::from_chars(n.data(), n.data() + n.size(), d);
        // The parsed number must cover the whole scanned text, so "1.2.3" fails. pos_ still points
        // at the token's start, so the error quotes it.
        if (r.ec != std::errc() || r.ptr != n.data() + n.size()) Fail(L"a decimal number");
        pos_ = p;
        return d;
    }

    // Always yields a double. A whole number is converted, so a font size written "8" becomes 8.0.
    double Decimal(std::wstring_view what) {
        SkipBlanks();
        if (pos_ >= s_.size() || !((s_[pos_] >= L'0' && s_[pos_] <= L'9') || s_[pos_] == L'-' ||
                                   s_[pos_] == L'.'))
            Fail(what);
        const Value v = Number();
        if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
        return std::get<double>(v);
    }

    std::wstring String(std::wstring_view what) {
        SkipBlanks();
        if (pos_ >= s_.size() || s_[pos_] != L'"') Fail(what);
        ++pos_;
        std::wstring out;
        while (true) {
            if (pos_ >= s_.size()) Fail(L"a closing '\"'");
            const wchar_t c = s_[pos_++];
            if (c == L'"') break;
            if (c != L'\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= s_.size()) Fail(L"an escape after '\\'");
            const wchar_t e = s_[pos_++];
            switch (e) {
            case L'"': out.push_back(L'"'); break;
            case L'\\': out.push_back(L'\\'); break;
            case L'n': out.push_back(L'\n'); break;
            case L'r': out.push_back(L'\r'); break;
            case L't': out.push_back(L'\t'); break;
            case L'0': out.push_back(L'\0'); break;
            case L'u': {
                unsigned v = 0;
                for (int i = 0; i < 4; ++i) {
                    if (pos_ >= s_.size() || !std::iswxdigit(s_[pos_])) Fail(L"four hex digits after \\u");
                    const wchar_t h = s_[pos_++];
                    // Fold upper-cases the letter, so 'b' becomes 'B' and gives the value 'B' -
                    // 'A' + 10 = 11.
                    v = v * 16 + (h <= L'9' ? h - L'0' : (Fold(h) - L'A' + 10));
                }
                out.push_back(static_cast<wchar_t>(v));
                break;
            }
            default:
                // Steps back onto the escape letter so the error quotes it.
                --pos_;
                Fail(L"one of \\\" \\\\ \\n \\r \\t \\0 \\uXXXX");
            }
        }
        return out;
    }

    // "&H8000000F&" yields 0x8000000F. Only ASCII hex digits are taken, and the closing '&' is
    // optional.
    Colour ColourValue() {
        SkipBlanks();
        if (!(pos_ + 1 < s_.size() && s_[pos_] == L'&' && Fold(s_[pos_ + 1]) == L'H')) Fail(L"'&H'");
        pos_ += 2;
        std::uint64_t v = 0;
        size_t n = 0;
        while (pos_ < s_.size() && std::iswxdigit(s_[pos_]) && s_[pos_] < 0x80) {
            const wchar_t h = Fold(s_[pos_++]);
            v = v * 16 + (h <= L'9' ? h - L'0' : h - L'A' + 10);
            // Fails on the ninth digit. Therefore `v` never holds more than 32 bits when it is
            // cast.
            if (++n > 8) Fail(L"at most 8 hex digits in a colour");
        }
        if (n == 0) Fail(L"hex digits after '&H'");
        Accept(L'&');
        return Colour{static_cast<std::uint32_t>(v)};
    }

    // The name and size are required, in that order. Any flags may follow in any order, separated
    // by commas, as in Font("Tahoma", 8.25, Bold, Charset=134). Repeating a flag changes nothing,
    // and a later Charset overwrites an earlier one.
    FontValue Font() {
        FontValue f;
        Expect(L'(', L"'(' after Font");
        f.name = String(L"the font name as a string");
        Expect(L',', L"',' and the font size");
        f.size = Decimal(L"the font size");
        while (Accept(L',')) {
            const std::wstring word = Identifier(L"Bold, Italic, Underline, Strikethrough or Charset=");
            if (SameKey(word, L"Bold")) f.bold = true;
            else if (SameKey(word, L"Italic")) f.italic = true;
            else if (SameKey(word, L"Underline")) f.underline = true;
            else if (SameKey(word, L"Strikethrough")) f.strikethrough = true;
            else if (SameKey(word, L"Charset")) {
                Expect(L'=', L"'=' after Charset");
                const auto cs = WholeNumber(L"a character set number");
                if (cs < 0 || cs > 255) Fail(L"a character set from 0 to 255");
                f.charset = static_cast<int>(cs);
            } else {
                // Rewinds over the unknown word so the error quotes it.
                pos_ -= word.size();
                Fail(L"Bold, Italic, Underline, Strikethrough or Charset=");
            }
        }
        Expect(L')', L"')' closing Font");
        return f;
    }

    // The first character picks the kind: a quote for a string, '&' for a colour, a digit, sign or
    // dot for a number, and a letter for a keyword. Keywords match without regard to case. Any
    // other word is rewound and reported.
    Value AnyValue() {
        SkipBlanks();
        if (pos_ >= s_.size()) Fail(L"a value");
        const wchar_t c = s_[pos_];
        if (c == L'"') return String(L"a string");
        if (c == L'&') return ColourValue();
        if ((c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'.') return Number();
        if (IdentStart(c)) {
            const std::wstring word = Identifier(L"a value");
            if (SameKey(word, L"True")) return true;
            if (SameKey(word, L"False")) return false;
            if (SameKey(word, L"Font")) return Font();
            if (SameKey(word, L"Picture")) {
                Expect(L'(', L"'(' after Picture");
                PictureRef p{String(L"the picture's file name as a string")};
                Expect(L')', L"')' closing Picture");
                return p;
            }
            pos_ -= word.size();
        }
        Fail(L"a value (number, string, True/False, &H colour, Font(...) or Picture(...))");
    }

    // Checks each character against kShape, where 'x' means one ASCII hex digit. An accepted id is
    // exactly 38 characters, and it is returned as written, braces and letter case included.
    std::wstring ClassId() {
        SkipBlanks();
        if (pos_ >= s_.size() || s_[pos_] != L'{') Fail(L"a class id {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}");
        const size_t start = pos_;
        static constexpr std::wstring_view kShape = L"{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
        for (wchar_t k : kShape) {
            const bool ok = pos_ < s_.size() &&
                            (k == L'x' ? (s_[pos_] < 0x80 && std::iswxdigit(s_[pos_])) : s_[pos_] == k);
            if (!ok) {
                pos_ = start;
                Fail(L"a class id {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}");
            }
            ++pos_;
        }
        return std::wstring(s_.substr(start, kShape.size()));
    }

    // Index of the next unread character in s_. Every reader method leaves it just past what it
    // consumed.
    size_t pos_ = 0;

private:
    std::wstring_view s_;
    std::wstring_view file_;
    int line_;
};

void WriteEscaped(std::wstring& out, std::wstring_view s) {
    out.push_back(L'"');
    for (wchar_t c : s) {
        switch (c) {
        case L'"': out += L"\\\""; break;
        case L'\\': out += L"\\\\"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        case L'\0': out += L"\\0"; break;
        default:
            if (c < 0x20) {
                static const wchar_t* hex = L"0123456789ABCDEF";
                out += L"\\u00";
                out.push_back(hex[(c >> 4) & 15]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back(L'"');
}

// std::to_chars gives the shortest text that reads back to the same double, so 8.25 becomes
// "8.25".
std::wstring FormatDouble(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, r.ptr);
    // Keep it a decimal when read back.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return std::wstring(s.begin(), s.end());
}

// Depth 0 is the top-level block, and each level indents four blanks. Every property of a block is
// checked before any of that block's lines are written. The errors carry an empty file name
// because no file is involved.
void WriteBlock(std::wstring& out, const Block& b, int depth) {
    // Depth kMaxDepth would be level kMaxDepth + 1. ParseDefinition refuses that, because it never
    // holds more than kMaxDepth open blocks.
    if (depth >= kMaxDepth)
        throw DefinitionError(L"", b.line, L"blocks nested deeper than " + std::to_wstring(kMaxDepth) + L" levels");
    const std::wstring indent(static_cast<size_t>(depth) * 4, L' ');
    for (const auto& p : b.properties)
        if (auto* d = std::get_if<double>(&p.value); d && !std::isfinite(*d))
            throw DefinitionError(L"", p.line, L"the value of " + p.key + L" is not a finite number");
    out += indent + L"Begin " + b.className + L" " + b.name;
    // An index of -1 means the block is not an array element, so no parentheses are written.
    if (b.index >= 0) out += L"(" + std::to_wstring(b.index) + L")";
    if (!b.classId.empty()) out += L" " + b.classId;
    out += L"\n";
    for (const auto& p : b.properties) out += indent + L"    " + p.key + L" = " + FormatValue(p.value) + L"\n";
    for (const auto& c : b.children) WriteBlock(out, c, depth + 1);
    out += indent + L"End\n";
}

}  // namespace

// Compares lengths first, then folds each character. Fold maps one unit to one unit, so equal
// folded strings have equal lengths.
bool SameKey(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

bool Block::IsCom() const {
    return !classId.empty() || className.find(L'.') != std::wstring::npos;
}

// Returns the first match in property order. The pointer goes stale after Set, Remove, or anything
// else that changes `properties`.
const Value* Block::Find(std::wstring_view key) const {
    for (const auto& p : properties)
        if (SameKey(p.key, key)) return &p.value;
    return nullptr;
}

// The returned pointers go stale the same way as Find's.
std::vector<const Value*> Block::FindAll(std::wstring_view key) const {
    std::vector<const Value*> out;
    for (const auto& p : properties)
        if (SameKey(p.key, key)) out.push_back(&p.value);
    return out;
}

void Block::Set(std::wstring_view key, Value value) {
    bool done = false;
    for (auto it = properties.begin(); it != properties.end();) {
        if (SameKey(it->key, key)) {
            if (done) {
                it = properties.erase(it);
                continue;
            }
            it->value = std::move(value);
            done = true;
        }
        ++it;
    }
    if (!done) properties.push_back(Property{std::wstring(key), std::move(value), 0});
}

// Removes every property with the key. Returns true when at least one was removed.
bool Block::Remove(std::wstring_view key) {
    const auto n = std::erase_if(properties, [&](const Property& p) { return SameKey(p.key, key); });
    return n > 0;
}

// A Boolean True reads as -1. A colour is reinterpreted as signed 32-bit, so &H8000000F& reads as
// -2147483633. A double or any other kind returns the fallback.
std::int64_t Block::Int(std::wstring_view key, std::int64_t fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    if (auto* i = std::get_if<std::int64_t>(v)) return *i;
    if (auto* b = std::get_if<bool>(v)) return *b ? -1 : 0;
    if (auto* c = std::get_if<Colour>(v)) return static_cast<std::int32_t>(c->value);
    return fallback;
}

// Boolean, colour, string and other kinds return the fallback.
double Block::Number(std::wstring_view key, double fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    if (auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(v)) return *d;
    return fallback;
}

// Only a string value is returned. No other kind is converted to text.
std::wstring Block::String(std::wstring_view key, std::wstring_view fallback) const {
    const Value* v = Find(key);
    if (auto* s = v ? std::get_if<std::wstring>(v) : nullptr) return *s;
    return std::wstring(fallback);
}

// Any non-zero whole number counts as true.
bool Block::Bool(std::wstring_view key, bool fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    if (auto* b = std::get_if<bool>(v)) return *b;
    if (auto* i = std::get_if<std::int64_t>(v)) return *i != 0;
    return fallback;
}

// A whole number keeps its low 32 bits, so -1 becomes 0xFFFFFFFF.
std::uint32_t Block::ColourValue(std::wstring_view key, std::uint32_t fallback) const {
    const Value* v = Find(key);
    if (!v) return fallback;
    if (auto* c = std::get_if<Colour>(v)) return c->value;
    if (auto* i = std::get_if<std::int64_t>(v)) return static_cast<std::uint32_t>(*i);
    return fallback;
}

DefinitionError::DefinitionError(std::wstring file, int line, std::wstring message)
    : std::runtime_error(WideToUtf8(file + L"(" + std::to_wstring(line) + L"): " + message)),
      file_(std::move(file)),
      line_(line),
      text_(file_ + L"(" + std::to_wstring(line) + L"): " + message) {}

// An invalid lead byte or continuation byte yields one U+FFFD, and decoding moves on by one byte
// so it can resynchronise. A sequence cut off by the end of the input yields one U+FFFD and stops.
// Code points from 0x10000 up become surrogate pairs: U+1F600 becomes 0xD83D 0xDE00.
std::wstring Utf8ToWide(std::string_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp;
        size_t n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
        else { out.push_back(0xFFFD); ++i; continue; }
        if (i + n > s.size()) { out.push_back(0xFFFD); break; }
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (t & 0x3F);
        }
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
    }
    return out;
}

// Only a high surrogate followed by a low surrogate is combined into one code point. Every other
// unit is encoded as it stands, so "é" (U+00E9) becomes C3 A9.
std::string WideToUtf8(std::wstring_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            // For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Each kind is written in the form AnyValue reads back as the same kind. A colour always gets
// eight digits and a trailing '&', so 0xF becomes "&H0000000F&".
std::wstring FormatValue(const Value& value) {
    std::wstring out;
    if (auto* i = std::get_if<std::int64_t>(&value)) return std::to_wstring(*i);
    if (auto* d = std::get_if<double>(&value)) return FormatDouble(*d);
    if (auto* s = std::get_if<std::wstring>(&value)) {
        WriteEscaped(out, *s);
        return out;
    }
    if (auto* b = std::get_if<bool>(&value)) return *b ? L"True" : L"False";
    if (auto* c = std::get_if<Colour>(&value)) {
        wchar_t buf[16];
        static const wchar_t* hex = L"0123456789ABCDEF";
        for (int k = 0; k < 8; ++k) buf[k] = hex[(c->value >> (28 - 4 * k)) & 15];
        return L"&H" + std::wstring(buf, 8) + L"&";
    }
    if (auto* f = std::get_if<FontValue>(&value)) {
        out = L"Font(";
        WriteEscaped(out, f->name);
        out += L", " + FormatDouble(f->size);
        if (f->bold) out += L", Bold";
        if (f->italic) out += L", Italic";
        if (f->underline) out += L", Underline";
        if (f->strikethrough) out += L", Strikethrough";
        // A charset of 0 is left out, and it reads back as FontValue's default of 0.
        if (f->charset) out += L", Charset=" + std::to_wstring(f->charset);
        return out + L")";
    }
    // After the other six kinds are ruled out, PictureRef is the only alternative left.
    const auto& p = std::get<PictureRef>(value);
    out = L"Picture(";
    WriteEscaped(out, p.file);
    return out + L")";
}

// Lines may end in LF or CRLF. Blank lines and comment-only lines are skipped. Exactly one
// top-level block is allowed, and any non-blank line after its End fails.
Block ParseDefinition(std::string_view utf8, std::wstring_view fileName) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    const std::wstring text = Utf8ToWide(utf8);
    std::vector<Block> stack;
    std::optional<Block> root;
    int lineNo = 0;
    size_t start = 0;
    // The `<=` lets a last line without a trailing newline be processed. Empty input still yields
    // one empty line and ends in "expected Begin".
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        // The empty tail after a final newline is not counted as a line. Without this, end-of-file
        // errors would name a line number past the last real line.
        if (end == text.size() && line.empty() && lineNo > 0) break;  // after the last newline
        ++lineNo;
        start = end + 1;
        LineParser p(line, fileName, lineNo);
        if (p.AtEnd()) {
            if (end == text.size()) break;
            continue;
        }
        if (root) p.Fail(L"nothing after the End of the top-level block");
        if (p.PeekIdentifier(L"Begin")) {
            p.Identifier(L"Begin");
            Block b;
            b.line = lineNo;
            b.className = p.Identifier(L"a class name after Begin", true);
            b.name = p.Identifier(L"a control name after the class");
            if (p.Accept(L'(')) {
                const auto idx = p.WholeNumber(L"a control-array index");
                if (idx < 0 || idx > 32767) p.Fail(L"an index from 0 to 32767");
                b.index = static_cast<int>(idx);
                p.Expect(L')', L"')' after the index");
            }
            // Anything left on a header line that is not the end or a comment must be a class id.
            if (!p.AtEnd()) b.classId = p.ClassId();
            p.ExpectEnd();
            // The top-level block is level 1, so at most kMaxDepth blocks may be open at once.
            if (stack.size() >= static_cast<size_t>(kMaxDepth))
                throw DefinitionError(std::wstring(fileName), lineNo,
                                      L"blocks nest at most " + std::to_wstring(kMaxDepth) + L" levels deep");
            stack.push_back(std::move(b));
        } else if (p.PeekIdentifier(L"End")) {
            p.Identifier(L"End");
            p.ExpectEnd();
            if (stack.empty()) p.Fail(L"Begin before End");
            // A block joins its parent only at its End, after all of its own content. Children
            // therefore keep their file order.
            Block b = std::move(stack.back());
            stack.pop_back();
            if (stack.empty()) root = std::move(b);
            else stack.back().children.push_back(std::move(b));
        } else {
            // A property outside any block gets the message "expected Begin".
            if (stack.empty()) p.Fail(L"Begin");
            Property prop;
            prop.line = lineNo;
            // Keys are plain identifiers without dots.
            prop.key = p.Identifier(L"a key, Begin or End");
            p.Expect(L'=', L"'=' after the key " + prop.key);
            prop.value = p.AnyValue();
            p.ExpectEnd();
            stack.back().properties.push_back(std::move(prop));
        }
        if (end == text.size()) break;
    }
    // With several blocks unclosed, the innermost one is reported.
    if (!stack.empty())
        throw DefinitionError(std::wstring(fileName), lineNo,
                              L"expected End for the block " + stack.back().name + L" begun on line " +
                                  std::to_wstring(stack.back().line) + L", found end of file");
    if (!root) throw DefinitionError(std::wstring(fileName), lineNo, L"expected Begin, found end of file");
    return std::move(*root);
}

// Builds all the wide text first and converts it to UTF-8 once. No byte-order mark is written.
std::string WriteDefinition(const Block& block) {
    std::wstring out;
    WriteBlock(out, block, 0);
    return WideToUtf8(out);
}

}  // namespace rt::forms
