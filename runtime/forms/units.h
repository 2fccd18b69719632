// Unit and rounding rules of the form runtime. Pure logic: no Windows headers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "runtime/control/scale.h"

namespace rt::forms {

// Scale of a form or picture box: twips (1, the default) or pixels (3).
using control::ScaleMode;

// Nearest whole number, halves to the even one (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
inline double RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    double r = std::nearbyint(v);  // the default rounding mode rounds halves to even
    const double diff = v - std::floor(v);
    if (diff == 0.5) {
        const double lo = std::floor(v);
        r = std::fmod(lo, 2.0) == 0.0 ? lo : lo + 1.0;
    }
    return r;
}

// A value rounded half to even into [lo, hi]; nothing when it overflows.
inline std::optional<std::int64_t> RoundToRange(double v, std::int64_t lo, std::int64_t hi) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = RoundHalfEven(v);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return std::nullopt;
    return static_cast<std::int64_t>(r);
}

// Pixels from twips at `twipsPerPixel` (15 at 96 DPI), to the nearest pixel.
inline int TwipsToPixels(double twips, double twipsPerPixel) {
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}
inline double PixelsToTwips(int pixels, double twipsPerPixel) { return pixels * twipsPerPixel; }

// A coordinate from the control's unit to pixels and back.
inline int ToPixels(double v, ScaleMode mode, double twipsPerPixel) {
    return mode == ScaleMode::Pixels ? static_cast<int>(std::lround(v)) : TwipsToPixels(v, twipsPerPixel);
}
inline double FromPixels(int px, ScaleMode mode, double twipsPerPixel) {
    return mode == ScaleMode::Pixels ? static_cast<double>(px) : PixelsToTwips(px, twipsPerPixel);
}

// A control's place as it was set, in twips, so that values survive the
// rounding to pixels (Left = Left + 7 moves on; Left = 100 reads back 100).
struct Position {
    double left = 0, top = 0, width = 0, height = 0;
};

// Pixels of a position: each edge to the nearest pixel, the size kept whole.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};
inline PixelBox PixelsOf(const Position& p, double twipsPerPixelX, double twipsPerPixelY) {
    PixelBox b;
    b.left = TwipsToPixels(p.left, twipsPerPixelX);
    b.top = TwipsToPixels(p.top, twipsPerPixelY);
    b.right = b.left + std::max(0, TwipsToPixels(p.width, twipsPerPixelX));
    b.bottom = b.top + std::max(0, TwipsToPixels(p.height, twipsPerPixelY));
    return b;
}

// A value in `mode` as twips and back, without rounding.
inline double UnitToTwips(double v, ScaleMode mode, double twipsPerPixel) {
    return mode == ScaleMode::Pixels ? v * twipsPerPixel : v;
}
inline double TwipsToUnit(double twips, ScaleMode mode, double twipsPerPixel) {
    return mode == ScaleMode::Pixels ? twips / twipsPerPixel : twips;
}

}  // namespace rt::forms
