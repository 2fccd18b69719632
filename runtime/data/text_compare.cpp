#include "runtime/data/text_compare.h"

#include <algorithm>

namespace rt::data {

wchar_t FoldCase(wchar_t c) {
    const unsigned u = c;
    if (u < 0x80) return (u >= 'a' && u <= 'z') ? wchar_t(u - 0x20) : c;
    if (u < 0x100) {
        if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return wchar_t(u - 0x20);
        if (u == 0xFF) return wchar_t(0x178);
        return c;
    }
    if (u < 0x180) {
        // Latin Extended-A: pairs of upper and lower letters.
        if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) return wchar_t(u & ~1u);
        if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E))
            return (u & 1u) ? c : wchar_t(u - 1);
        return c;
    }
    if (u >= 0x3B1 && u <= 0x3C9) return u == 0x3C2 ? wchar_t(0x3A3) : wchar_t(u - 0x20);
    if (u >= 0x3AC && u <= 0x3CE) {
        switch (u) {
        case 0x3AC: return wchar_t(0x386);
        case 0x3AD: return wchar_t(0x388);
        case 0x3AE: return wchar_t(0x389);
        case 0x3AF: return wchar_t(0x38A);
        case 0x3CC: return wchar_t(0x38C);
        case 0x3CD: return wchar_t(0x38E);
        case 0x3CE: return wchar_t(0x38F);
        default: return c;
        }
    }
    if (u >= 0x430 && u <= 0x44F) return wchar_t(u - 0x20);
    if (u >= 0x450 && u <= 0x45F) return wchar_t(u - 0x50);
    if (u >= 0xFF41 && u <= 0xFF5A) return wchar_t(u - 0x20);
    return c;
}

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t x = FoldCase(a[i]);
        const wchar_t y = FoldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool MatchPattern(std::wstring_view pattern, std::wstring_view text) {
    // Greedy match with one back-track point: the last "*" seen.
    size_t p = 0, t = 0;
    size_t starP = std::wstring_view::npos, starT = 0;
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
