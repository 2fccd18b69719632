// Qd_Frame layout: the ten lines of the etched frame and the caption's
// place. No Windows headers. Twips.
#pragma once

#include <array>

namespace kaldrien::frame {

struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Segment&) const = default;
};

// Pairs of lines: [0] the light one, [1] the dark one.
struct Layout {
    std::array<Segment, 2> left, bottom, right, topLeft, topRight;
    double captionLeft = 250, captionTop = 0;
    bool captionVisible = false;
};

// `width` and `height` are the control's inner size; `captionWidth` the
// caption label's width (used when `hasCaption`).
Layout LayoutFrame(double width, double height, bool hasCaption, double captionWidth);

}  // namespace kaldrien::frame
