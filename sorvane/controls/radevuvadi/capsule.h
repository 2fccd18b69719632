// The glossy capsule of the RadeVuvadi button: fixed artwork in three faces
// (normal, hot, pressed), a nine-slice of corner blocks, side lines, band
// lines and a flat centre, painted straight into 32-bit pixel memory.
// No Windows headers.
#pragma once

#include <array>
#include <vector>

#include "sorvane/controls/radevuvadi/look.h"

namespace sorvane::radevuvadi {

// One pixel of a corner block. Left blocks: x is the column; right blocks:
// the column is w - x. Top blocks: y is the row; bottom blocks: the row is h - y.
struct CornerPixel {
    int x, y;
    Rgb colour;
};

struct CapsuleArt {
    Rgb fill;
    std::array<Rgb, 35> side;   // x = 0..17, then x = w - 17 .. w - 1
    std::array<Rgb, 23> band;   // y = 0..11, then y = h - 11 .. h - 1
    // Top-left, bottom-left, top-right, bottom-right; each row after row from
    // the top, each row from left to right.
    std::array<std::vector<CornerPixel>, 4> blocks;
};

// The artwork of a face (computed once).
const CapsuleArt& Capsule(Face face);

// Paints the face over the whole of `target` (w x h), in the fixed order:
// centre fill (4, 4) - (w - 4, h - 4), the four corner blocks, the side lines
// (rows 11 to h - 11), the band lines (columns 17 to w - 18). Later writes
// cover earlier ones; positions outside the target are skipped.
void PaintCapsule(PixelView target, Face face);

// A one-pixel line from (x1, y1) towards (x2, y2), the end point not set
// (horizontal and vertical lines only; others draw nothing).
void DrawLine(PixelView target, int x1, int y1, int x2, int y2, Rgb colour);

}  // namespace sorvane::radevuvadi
