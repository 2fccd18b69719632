// The keyword merge and its log line. A blank is the space character only.
// No Windows headers.
#pragma once

#include <string>
#include <string_view>

namespace sorvane::sync {

// The text without spaces at either end (tabs and full-width spaces stay).
std::wstring TrimBlanks(std::wstring_view text);

// The words of local, then those of remote that local does not hold, each
// once in the order first met (case heeded), joined by single blanks.
std::wstring MergeKeywords(std::wstring_view local, std::wstring_view remote);

// One line of the merge log: the peer's keywords and a blank (nothing when
// they are empty), "******", the local keywords as stored, "$$$$$$$", the
// merged keywords.
std::wstring MergeLogLine(std::wstring_view remote, std::wstring_view localAsStored, std::wstring_view merged);

}  // namespace sorvane::sync
