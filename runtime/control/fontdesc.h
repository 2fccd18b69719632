// The attributes of a font as controls store and show them. No Windows headers.
// Size is in points; weight is the GDI weight (400 normal, 700 bold), and
// Bold is weight >= 600 (setting it gives 700 or 400).
//
// Sizes are bounded to what the system's font dialog offers, 1 to 1638
// points: every font a control makes (from a stored property, a font object
// or a size property) passes BoundedFontPoints, so no stored or set value
// asks for glyphs larger than that.
#pragma once

#include <cmath>
#include <string>

namespace rt::control {

inline constexpr double kMinFontPoints = 1;
inline constexpr double kMaxFontPoints = 1638;

// The size clamped to kMinFontPoints..kMaxFontPoints; not a number gives the
// smallest.
inline double BoundedFontPoints(double points) {
    if (std::isnan(points) || points < kMinFontPoints) return kMinFontPoints;
    return points > kMaxFontPoints ? kMaxFontPoints : points;
}

struct FontDesc {
    std::wstring name = L"MS Sans Serif";
    double size = 8.25;  // points
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int charset = 0;  // DEFAULT/ANSI 0, GB2312 134, ...

    bool bold() const { return weight >= 600; }
    void setBold(bool b) { weight = b ? 700 : 400; }
    bool operator==(const FontDesc&) const = default;
};

}  // namespace rt::control
