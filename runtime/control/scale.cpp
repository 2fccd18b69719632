/*
 * Converts lengths between twips and pixels through one rounding rule, turns box corners into a
 * half-open pixel rectangle, and splits text into lines.
 */
#include "runtime/control/scale.h"

#include <algorithm>
#include <cmath>

namespace rt::control {

// At 120 DPI this gives 12 twips per pixel; a DPI of zero or below gives 15 instead of dividing by
// it.
double TwipsPerPixelForDpi(int dpi) { return dpi > 0 ? 1440.0 / dpi : 15.0; }

int RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    // Whatever rounding mode the thread runs in (a library may change it).
    double r = std::floor(v);
    const double rest = v - r;
    // Ties go to the even neighbour: 2.5 floors to 2, which is even, so stays 2; -2.5 floors to
    // -3, which is odd, so becomes -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

int PixelsOfTwips(double twips, double twipsPerPixel) {
    return RoundToInt(twips / (twipsPerPixel > 0 ? twipsPerPixel : 15.0));
}

int TwipsOfPixels(int pixels, double twipsPerPixel) { return RoundToInt(pixels * twipsPerPixel); }

PixelRect BoxPixels(int x1, int y1, int x2, int y2) {
    // The far edge one past the corner, without overflowing at the largest pixel.
    const auto past = [](int v) { return v < 2147483647 ? v + 1 : v; };
    return {std::min(x1, x2), std::min(y1, y2), past(std::max(x1, x2)), past(std::max(y1, y2))};
}

std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n') continue;
        lines.push_back(text.substr(start, i - start));
        // A "\r\n" pair ends one line, not two.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    // What follows the last break is always the last line, empty after a trailing break.
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace rt::control
