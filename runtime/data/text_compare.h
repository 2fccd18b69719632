// Text comparison rules of the catalogue: letter case is ignored for the
// ASCII letters A-Z only (SQLite's NOCASE and LIKE fold the same way); every
// other character compares as it is. In Like patterns "*" is the only
// wildcard. No Windows headers.
#pragma once

#include <string_view>

namespace rt::data {

// A-Z to a-z; every other code unit unchanged.
wchar_t FoldCase(wchar_t c);

// Orders texts by their folded code units, then by length (<0, 0, >0).
int CompareNoCase(std::wstring_view a, std::wstring_view b);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);

// Like pattern match: "*" stands for any run of characters, also none;
// every other character matches itself, ignoring letter case.
bool MatchPattern(std::wstring_view pattern, std::wstring_view text);

}  // namespace rt::data
