// Which cell of the preview grid lies under the pointer: the picture part of
// a cell, or a gap. Pixels of Picture1. No Windows headers.
#pragma once

#include <cstdint>

namespace sorvane::viewer {

struct Hit {
    bool onPicture = false;
    std::int32_t cell = 0;  // 1-based; meaningful only on a picture
};

// The grid's hit rule: the pointer is on a picture when its offset from the
// first box, rounded half to even, lies within a box (edges included) modulo
// the pitch, remainders keeping the dividend's sign; the cell then counts
// from the pointer's own position. Outside Picture1's client area (width x
// height), where a held button still reports the pointer, there is no cell.
Hit HitTest(double x, double y, bool showMode, double width, double height);

// The ResultList index under `cell` of `page`, or 0 when there is none: a
// cell off the page (below 1 or past the page size, which only a drag out of
// Picture1 gives) or an index past the `count` records of the list.
std::int32_t RecordUnderCell(std::int32_t page, std::int32_t cell, bool showMode, std::int32_t count);

}  // namespace sorvane::viewer
