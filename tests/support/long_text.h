// Long texts for captions: words of narrow and wide letters, and lines.
#pragma once

#include <cstddef>
#include <string>

namespace svtest {

// `pattern` repeated and cut to `n` characters.
inline std::wstring Repeated(const std::wstring& pattern, std::size_t n) {
    std::wstring s;
    s.reserve(n);
    while (s.size() < n) s += pattern;
    s.resize(n);
    return s;
}

// Words of narrow and wide letters, `n` characters.
inline std::wstring Words(std::size_t n) { return Repeated(L"Wide iii WWWW ll mM, wrap ", n); }

// Lines of text with both line breaks, `n` characters.
inline std::wstring Lines(std::size_t n) { return Repeated(L"Line Wi\r\nl\nWWW iii\r\n", n); }

}  // namespace svtest
