/*
 * Builds comparison, equality and "*" pattern matching on the one FoldCase, so all three agree on
 * which characters count as equal.
 */
#include "runtime/data/text_compare.h"

#include <algorithm>

namespace rt::data {

wchar_t FoldCase(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 0x20) : c; }

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = FoldCase(a[i]);
        const wchar_t y = FoldCase(b[i]);
        // The first differing folded unit decides the order: "a" against "B" compares 0x61 with
        // 0x62 and gives -1.
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    // The length test comes first, so texts of different lengths are never compared unit by unit.
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool MatchPattern(std::wstring_view pattern, std::wstring_view text) {
    // Greedy match with one back-track point: the last "*" seen.
    size_t p = 0, t = 0;
    size_t starP = std::wstring_view::npos, starT = 0;
    // Matching "a*c" against "abxc": 'a' matches, the '*' records starP=1 and starT=1, 'c' fails
    // on 'b' and then on 'x' (t moves to 2, then 3), then matches the final 'c', so the result is
    // true.
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && FoldCase(pattern[p]) == FoldCase(text[t])) {
            ++p;
            ++t;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

}  // namespace rt::data
