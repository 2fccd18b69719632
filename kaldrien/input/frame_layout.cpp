/*
 * Computes the etched frame's segments in twips: a light line and a dark line for each edge, with
 * the top edge split around the caption.
 */
#include "kaldrien/input/frame_layout.h"

namespace kaldrien::frame {

Layout LayoutFrame(double w, double h, bool hasCaption, double captionWidth) {
    Layout l;
    l.topLeft = {Segment{0, 90, 240, 90}, Segment{10, 100, 240, 100}};
    l.captionVisible = hasCaption;
    // With a caption 600 wide, the right top piece starts at 860. Without a caption it starts at
    // 240, where the left piece ends.
    const double x = hasCaption ? l.captionLeft + captionWidth + 10 : 240;
    l.topRight = {Segment{x, 90, w, 90}, Segment{x, 100, w - 10, 100}};
    l.left = {Segment{0, 90, 0, h}, Segment{10, 100, 10, h - 20}};
    l.bottom = {Segment{0, h - 10, w, h - 10}, Segment{10, h - 30, w - 20, h - 30}};
    l.right = {Segment{w - 10, 90, w - 10, h}, Segment{w - 30, 100, w - 30, h - 20}};
    return l;
}

}  // namespace kaldrien::frame
