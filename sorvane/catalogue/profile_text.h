// The text of a profile (".ini") file: sections, key=value lines, and the
// encodings the file may come in. No Windows headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::catalogue {

// The value of `key` in `section` (both compared ignoring letter case): the
// text after "=", blanks and tabs around removed, then one pair of matching
// outer quotes (" or ') removed. Nothing when section or key is missing.
std::optional<std::wstring> ProfileValue(std::wstring_view text, std::wstring_view section, std::wstring_view key);

// The value as written after "=" so that ProfileValue gives it back: in
// double quotes when its outer characters would otherwise be removed.
std::wstring QuoteProfileValue(std::wstring_view value);

// `text` with the key set: its line replaced in place, or a new line after
// the last line of its section, or the section added at the end.
std::wstring WithProfileValue(std::wstring_view text, std::wstring_view section, std::wstring_view key,
                              std::wstring_view value);

// A value a profile line can hold: no CR, LF or NUL (they would end the line
// and start other keys or sections).
bool FitsProfileLine(std::wstring_view value);

// The first `limit` UTF-16 units of `text`, one less where the cut would
// leave half a surrogate pair.
std::wstring_view CutWhole(std::wstring_view text, size_t limit);

enum class ProfileEncoding { Ansi, Utf8, Utf8Bom, Utf16 };

// UTF-16 with a byte-order mark, UTF-8 with one, UTF-8 without one (valid
// UTF-8 holding at least one non-ASCII character), else the ANSI code page.
ProfileEncoding DetectProfileEncoding(std::string_view bytes);

// UTF-8 to UTF-16; false on a malformed sequence.
bool FromUtf8(std::string_view bytes, std::wstring& out);

}  // namespace sorvane::catalogue
