// Coordinate scales of a drawing surface and the pixel rules of its drawing.
// No Windows headers.
//
// A surface measures in twips (ScaleMode 1) or pixels (ScaleMode 3). Twips
// per pixel come from the screen's DPI: 1440 / dpi, 15 at 96 DPI. Values in
// units go to pixels by rounding to the nearest integer (halves to even).
//
// Pixel rules (all in pixels):
//   line (x1,y1)-(x2,y2): the end point itself is not painted (GDI LineTo);
//   box and filled box: both corners are inside, whatever their order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt::control {

enum class ScaleMode : int { Twips = 1, Pixels = 3 };

constexpr bool IsValidScaleMode(int mode) { return mode == 1 || mode == 3; }

// 1440 / dpi, not rounded (7.5 at 192 DPI); 15 for a DPI of 0 or below.
double TwipsPerPixelForDpi(int dpi);

// Round to the nearest integer, halves to even, in any rounding mode of the
// thread; clamped to the int range, 0 for NaN. The one rounding rule of the
// controls.
int RoundToInt(double v);

// Whole pixels of a length in twips, and whole twips of a length in pixels,
// at `twipsPerPixel` (rounded).
int PixelsOfTwips(double twips, double twipsPerPixel);
int TwipsOfPixels(int pixels, double twipsPerPixel);

struct Scale {
    ScaleMode mode = ScaleMode::Twips;
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;

    double UnitsPerPixelX() const { return mode == ScaleMode::Twips ? twipsPerPixelX : 1; }
    double UnitsPerPixelY() const { return mode == ScaleMode::Twips ? twipsPerPixelY : 1; }
    // Pixels to units (exact).
    double ToUnitsX(double px) const { return px * UnitsPerPixelX(); }
    double ToUnitsY(double px) const { return px * UnitsPerPixelY(); }
    // Units to whole pixels (rounded).
    int ToPixelX(double units) const { return RoundToInt(units / UnitsPerPixelX()); }
    int ToPixelY(double units) const { return RoundToInt(units / UnitsPerPixelY()); }
};

// A rectangle in pixels, right and bottom excluded.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PixelRect&) const = default;
};

// The pixels a box with corners (x1,y1) and (x2,y2) covers: both corners
// included, corners in any order.
PixelRect BoxPixels(int x1, int y1, int x2, int y2);

// Lines of a text: "\r\n", "\r" and "\n" each end a line; a text ending in a
// break has an empty last line; an empty text is one empty line.
std::vector<std::wstring_view> SplitLines(std::wstring_view text);

}  // namespace rt::control
