// The ramp painters of the frame and the buttons, on a control's surface:
// one-pixel lines, one colour each, straight onto the persistent image; the
// surface's drawing colour is left at the last line's colour. The window is
// not updated: the caller shows the image once its whole paint is done.
// Measures: width and height in twips at the screen's twips per pixel, top
// in pixels (gradient.h).
#pragma once

#include "runtime/control/surface.h"
#include "tessavo/frame/gradient.h"

namespace tessavo {

// Columns 0 .. round(width / twips per pixel), the colour moving from left
// to right, each from row `top` down to round(height / twips per pixel).
void PaintGradientVertical(rt::control::Surface& s, const RGBColor& first, const RGBColor& second, int width,
                           int height, int top);
// Rows top .. round(height / twips per pixel), the colour moving from top to
// bottom (row y has its colour on a ramp over the whole height), across
// `width` twips.
void PaintGradientHorizontal(rt::control::Surface& s, const RGBColor& first, const RGBColor& second, int width,
                             int height, int top);

}  // namespace tessavo
