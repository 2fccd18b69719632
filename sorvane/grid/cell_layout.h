// Geometry of the preview grid on Picture1, in its pixels: the picture box
// and caption strip of each cell of the 3x3 and 2x2 pages, and the hover
// frame's corner. Rows, columns and cells count from 1. No Windows headers.
#pragma once

#include <cstdint>

namespace sorvane::grid {

// Half-open rectangle: left/top inside, right/bottom outside.
struct PixelRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

struct PixelPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// One page layout. ShowMode false selects 3x3, true 2x2.
struct CellLayout {
    std::int32_t rows, columns;
    std::int32_t boxWidth, boxHeight;   // picture box
    std::int32_t pitchX, pitchY;        // box plus the gap to the next one
    std::int32_t originX, originY;      // corner of the box of cell (1, 1)
    std::int32_t captionHeight;         // strip below each box

    std::int32_t CellsPerPage() const { return rows * columns; }
};

const CellLayout& LayoutFor(bool showMode);

inline std::int32_t CellsPerPage(bool showMode) { return LayoutFor(showMode).CellsPerPage(); }

// Picture box of cell (row, column).
PixelRect PictureBox(bool showMode, std::int32_t row, std::int32_t column);
// The caption strip under that box (same width, captionHeight tall).
PixelRect CaptionBox(bool showMode, std::int32_t row, std::int32_t column);

// Row and column of the 1-based cell number of a page (filled row by row).
struct CellPlace {
    std::int32_t row = 0, column = 0;
    bool operator==(const CellPlace&) const = default;
};
CellPlace PlaceOfCell(bool showMode, std::int32_t cell);
std::int32_t CellOfPlace(bool showMode, std::int32_t row, std::int32_t column);

// Top-left corner of the hover frame picture for a hovered cell: 10 pixels
// left of and above the cell's box. Cell 0 (nothing hovered yet) lies off
// the left edge.
PixelPoint HoverFrameCorner(bool showMode, std::int32_t hoverCell);

}  // namespace sorvane::grid
