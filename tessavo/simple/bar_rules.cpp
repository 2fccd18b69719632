/*
 * Pure arithmetic of nxBar, with no window calls. It covers the fill width and its last column,
 * the two colour ramps, the label text and position, a drag's value, and the drawing surface's
 * rectangle. NxBar::PaintBar and Layout use them for drawing, and OnDrawingMessage uses DragValue.
 */
#include "tessavo/simple/bar_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessavo::bar {

double FillWidth(double value, double min, double max, int width) {
    const double range = max - min;
    // A zero, NaN or infinite range gives -1, which PaintBar treats as "background only".
    if (!(range != 0) || !std::isfinite(range)) return -1;
    // At value = max this gives width + 0.0001, which LastColumn and PaintBar cap at width.
    return (value - min) / range * width + 0.0001;
}

int LastColumn(double fill, int width) {
    if (!(fill >= 0)) return -1;
    return static_cast<int>(std::floor(std::min(fill, static_cast<double>(width))));
}

int RampComponent(int from, int to, double i, double length) {
    if (!(length > 0)) return std::clamp(from, 0, 255);
    // The ramp is linear. From 200 to 100 over a length of 100, i = 50 gives 150, and the result
    // is clamped to 0..255.
    const double c = from - i * (from - to) / length;
    return std::clamp(RoundToInt(std::clamp(c, -1e6, 1e6)), 0, 255);
}

std::uint32_t BarColour(std::int32_t left, std::int32_t right, int column, double length) {
    const SplitColour l = SplitRGB(left), r = SplitRGB(right);
    const int red = RampComponent(l.r, r.r, column, length), green = RampComponent(l.g, r.g, column, length),
              blue = RampComponent(l.b, r.b, column, length);
    return static_cast<std::uint32_t>(red | (green << 8) | (blue << 16));
}

std::uint32_t BackgroundColour(std::int32_t top, std::int32_t bottom, int row, int height) {
    // From the bottom colour at row 0 to the top colour at the last row.
    const SplitColour t = SplitRGB(top), b = SplitRGB(bottom);
    const int red = RampComponent(b.r, t.r, row, height), green = RampComponent(b.g, t.g, row, height),
              blue = RampComponent(b.b, t.b, row, height);
    return static_cast<std::uint32_t>(red | (green << 8) | (blue << 16));
}

std::wstring Number(double x, int decimals, wchar_t separator) {
    decimals = std::clamp(decimals, 0, 22);
    double r = x;
    const double scale = std::pow(10.0, decimals);
    // The value is rounded to `decimals` places unless scaling would overflow. 49.4949 with 2
    // decimals becomes 49.49, printed with the locale separator.
    if (std::isfinite(x * scale)) r = std::nearbyint(x * scale) / scale;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", r);
    std::wstring s;
    for (const char* p = buf; *p; ++p) s += *p == '.' ? separator : static_cast<wchar_t>(*p);
    // A negative value that rounds to zero is shown as 0, not -0.
    if (s == L"-0") s = L"0";
    return s;
}

std::wstring LabelText(int mode, double value, double min, double max, int decimals, wchar_t separator) {
    switch (mode) {
    // Value 50 in 1..100 gives 49.4949…, shown with 2 decimals as "49.49 %".
    case kPercentage: return Number((value - min) * 100 / (max - min), decimals, separator) + L" %";
    case kValue: return Number(value, decimals, separator);
    case kSteps: return Number(value, decimals, separator) + L"/" + Number(max, 22, separator);
    default: return L"";
    }
}

Position LabelPosition(int alignment, int width, int height, int tw, int th, int offX, int offY) {
    if (alignment < 1 || alignment > 9) return {0, 0};
    // Alignments 1 to 9 form a 3×3 grid read row by row; 5 gives column 1, row 1, the centre.
    const int col = (alignment - 1) % 3, row = (alignment - 1) / 3;
    const int x = col == 0 ? 0 : col == 1 ? static_cast<int>(std::floor((width - tw) / 2.0)) : width - tw;
    const int y = row == 0 ? 0 : row == 1 ? static_cast<int>(std::floor((height - th) / 2.0)) : height - th;
    return {x + offX, y + offY};
}

double DragValue(double x, double width, double min, double max) {
    if (!(width > 0)) return min;
    x = std::clamp(x, 0.0, width);
    // The last pixel, x = width - 1, yields max exactly. On 200 pixels, x = 100 yields min + (max
    // - min) / 2.
    if (x == width - 1) return max;
    return min + (max - min) * x / width;
}

rt::control::PixelRect PictureBox(double widthTwips, double heightTwips, bool border, double twipsX,
                                  double twipsY) {
    // The border takes 30 twips in all, 15 on each side, which becomes the inset in pixels.
    const int b = border ? 30 : 0;
    const int inset = PixelsOfTwips(b / 2.0, twipsX);
    return {inset, inset, inset + std::max(0, PixelsOfTwips(widthTwips - b, twipsX)),
            inset + std::max(0, PixelsOfTwips(heightTwips - b, twipsY))};
}

}  // namespace tessavo::bar
