// Colour ramps of the frame and the buttons: a colour split into its
// components and the colour of each line of a ramp. No Windows headers.
#pragma once

#include <cstdint>

namespace tessavo {

// The components of a resolved colour 0x00BBGGRR.
struct RGBColor {
    std::int32_t red = 0, green = 0, blue = 0;
    bool operator==(const RGBColor&) const = default;
};

// red = c & 0xFF, green = (c & 0xFF00) / 0x100, blue = c / 0x10000 (no
// mask: the high byte of a resolved colour is zero).
constexpr RGBColor GetRGB(std::int32_t c) { return {c & 0xFF, (c & 0xFF00) / 0x100, c / 0x10000}; }

// The colour (0x00BBGGRR) of line `i` of a ramp of `steps` steps from
// `first` (line 0) to `second` (line `steps`): each component moves on its
// own by (second - first) / steps a line, rounded to the nearest value,
// halves to even. A ramp of no steps (an area under half a pixel) keeps the
// first colour on every line.
std::uint32_t RampColour(const RGBColor& first, const RGBColor& second, int steps, int i);

// The lines a ramp paints, in pixels. Vertical: columns 0 .. columns
// (included), each from row `top` down to `bottom` (excluded). Horizontal:
// rows top .. rows (included, none when top > rows), each `width` pixels
// wide from the left edge; row y takes the colour of line y of a ramp of
// `rows` steps.
struct VerticalRamp {
    int columns, top, bottom;
};
struct HorizontalRamp {
    int rows, top, width;
};
// Twips measures to pixels at fractional twips per pixel (nearest, halves
// to even).
VerticalRamp VerticalRampOf(int widthTwips, int heightTwips, int topPixels, double twipsX, double twipsY);
HorizontalRamp HorizontalRampOf(int widthTwips, int heightTwips, int topPixels, double twipsX, double twipsY);

}  // namespace tessavo
