// Text comparison rules of the catalogue engine: letter case is ignored the
// way Windows file names ignore it, and in Like patterns "*" is the only
// wildcard. No Windows headers: the engine's collation and match function and
// the path helpers share these.
#pragma once

#include <string_view>

namespace rt::data {

// The upper-case form of one UTF-16 code unit (Latin, Greek, Cyrillic and
// full-width letters). Indexes built with the "wincase" collation depend on
// it: a change here requires REINDEX of existing catalogue files.
wchar_t FoldCase(wchar_t c);

// Orders texts by their folded code units, then by length (<0, 0, >0).
int CompareNoCase(std::wstring_view a, std::wstring_view b);
bool EqualNoCase(std::wstring_view a, std::wstring_view b);

// Like pattern match: "*" stands for any run of characters, also none;
// every other character matches itself, ignoring letter case.
bool MatchPattern(std::wstring_view pattern, std::wstring_view text);

}  // namespace rt::data
