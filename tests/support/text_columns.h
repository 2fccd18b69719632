// Where a face puts the characters of a one-line text, as GDI measures it:
// for drawing tests that look at the pixels under given characters.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace svtest {

struct TextColumns {
    TEXTMETRICW metrics{};
    LONG width = 0;                                  // of the whole text
    std::vector<std::pair<LONG, LONG>> of;           // [from, to) of each character asked for, from the left
};

// The face's metrics, the text's width and the columns of each `c` in it;
// false when the face cannot be measured.
inline bool MeasureText(const LOGFONTW& face, const std::wstring& text, wchar_t c, TextColumns& out) {
    out = {};
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectW(&face);
    bool ok = dc && font;
    if (ok) {
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        ok = GetTextMetricsW(dc, &out.metrics) &&
             GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        out.width = size.cx;
        for (size_t i = text.find(c); ok && i != std::wstring::npos; i = text.find(c, i + 1)) {
            SIZE before{}, through{};
            ok = GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(i), &before) &&
                 GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(i + 1), &through);
            out.of.emplace_back(before.cx, through.cx);
        }
        SelectObject(dc, old);
    }
    if (font) DeleteObject(font);
    if (dc) DeleteDC(dc);
    return ok;
}

}  // namespace svtest
