/*
 * Converts 1-based grid cells to pixel boxes for the two page layouts. Each function picks its
 * layout through LayoutFor, so false means the 3x3 table and true the 2x2 table.
 */
#include "sorvane/grid/cell_layout.h"

namespace sorvane::grid {

namespace {
constexpr CellLayout k3x3{3, 3, 220, 150, 250, 200, 5, 45, 30};
constexpr CellLayout k2x2{2, 2, 350, 250, 380, 300, 5, 45, 30};
}  // namespace

const CellLayout& LayoutFor(bool showMode) { return showMode ? k2x2 : k3x3; }

PixelRect PictureBox(bool showMode, std::int32_t row, std::int32_t column) {
    const CellLayout& l = LayoutFor(showMode);
    // In 3x3, cell (2, 3) gives x = 2*250+5 = 505 and y = 1*200+45 = 245, so the box spans to
    // (725, 395).
    const std::int32_t x = (column - 1) * l.pitchX + l.originX;
    const std::int32_t y = (row - 1) * l.pitchY + l.originY;
    return {x, y, x + l.boxWidth, y + l.boxHeight};
}

PixelRect CaptionBox(bool showMode, std::int32_t row, std::int32_t column) {
    const PixelRect box = PictureBox(showMode, row, column);
    return {box.left, box.bottom, box.right, box.bottom + LayoutFor(showMode).captionHeight};
}

CellPlace PlaceOfCell(bool showMode, std::int32_t cell) {
    const std::int32_t c = LayoutFor(showMode).columns;
    // In 3x3, cell 5 gives row 4/3+1 = 2 and column 4%3+1 = 2.
    return {(cell - 1) / c + 1, (cell - 1) % c + 1};
}

std::int32_t CellOfPlace(bool showMode, std::int32_t row, std::int32_t column) {
    return (row - 1) * LayoutFor(showMode).columns + column;
}

// In 3x3, cell 4 gives (-5, 235), 10 pixels left of and above its box at (5, 245). Cell 0 gives
// (-255, 35).
PixelPoint HoverFrameCorner(bool showMode, std::int32_t hoverCell) {
    const CellLayout& l = LayoutFor(showMode);
    // C++ % and / truncate toward zero, as the frame rule asks.
    return {((hoverCell - 1) % l.columns) * l.pitchX - 5, ((hoverCell - 1) / l.columns) * l.pitchY + 35};
}

}  // namespace sorvane::grid
