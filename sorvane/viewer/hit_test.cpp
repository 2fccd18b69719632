#include "sorvane/viewer/hit_test.h"

#include <cmath>

#include "sorvane/grid/cell_layout.h"

namespace sorvane::viewer {

Hit HitTest(double x, double y, bool showMode, double width, double height) {
    if (!(x >= 0 && y >= 0 && x < width && y < height)) return {};
    const grid::CellLayout& l = grid::LayoutFor(showMode);
    // nearbyint rounds half to even in the default rounding mode.
    const auto dx = static_cast<std::int64_t>(std::nearbyint(x - l.originX));
    const auto dy = static_cast<std::int64_t>(std::nearbyint(y - l.originY));
    // C++ % truncates: the remainder keeps the dividend's sign, so the strips
    // left of and above the first box count as on it.
    if (dx % l.pitchX > l.boxWidth || dy % l.pitchY > l.boxHeight) return {};
    const auto column = static_cast<std::int32_t>(std::trunc(x / l.pitchX));
    const auto row = static_cast<std::int32_t>(std::trunc(y / l.pitchY));
    return {true, column + l.columns * row + 1};
}

std::int32_t RecordUnderCell(std::int32_t page, std::int32_t cell, bool showMode, std::int32_t count) {
    const std::int32_t n = grid::CellsPerPage(showMode);
    if (cell < 1 || cell > n) return 0;
    const std::int64_t i = static_cast<std::int64_t>(page) * n + cell;
    return i >= 1 && i <= count ? static_cast<std::int32_t>(i) : 0;
}

}  // namespace sorvane::viewer
