// The header strip's texts and the status bar's panels for the record under
// the cursor. No Windows headers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sorvane/catalogue/result_list.h"
#include "sorvane/grid/cell_layout.h"

namespace sorvane::grid {

struct PlacedText {
    std::wstring text;
    PixelRect rect;
    bool operator==(const PlacedText&) const = default;
};

struct HeaderLine {
    std::vector<PlacedText> texts;       // header strip, in drawing order
    std::array<std::wstring, 4> panels;  // status bar panels 1..4
};

// `hovered` is CurrentPage x N + HoverCell; `today` is "YYYY-MM-DD". Values
// show only when 0 < n and hovered <= n (record 0 has empty values);
// otherwise the labels stand alone.
HeaderLine ComposeHeader(const sorvane::catalogue::ResultList& list, std::int32_t hovered, const std::wstring& today);

// "YYYY-MM-DD".
std::wstring DashedDate(int year, int month, int day);

}  // namespace sorvane::grid
