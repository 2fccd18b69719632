/*
 * Computes linear gradients between two colours at any angle, optionally mirrored so they run out
 * from the middle, and also holds the twelve colour themes and the placement of the header's
 * caption and icon. GeometryOf turns a width, height and angle into a quadrant, a leftover angle
 * and a ramp length. RampEntries gives any entry of a ramp of that length without storing the
 * whole ramp. PixelsInto joins the two, reducing each pixel to one ramp index built from its
 * column and its row. Input colours are read in COLORREF order with red in the low byte, and
 * output pixels are packed with red in bits 16 to 23 as 32-bit DIB pixels are.
 */
#include "kaldrien/containers/gradient.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/control/scale.h"

namespace kaldrien::gradient {
namespace {

using rt::control::RoundToInt;

// These three read a COLORREF, red in the low byte and blue in bits 16 to 23.
constexpr int Red(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
constexpr int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int Blue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
// Packs the reverse way, blue in the low byte, which is the order a 32-bit DIB pixel uses.
constexpr std::uint32_t Dib(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}
// Matches the Windows RGB macro, so the theme table holds ordinary COLORREF values.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

}  // namespace

// Example: w=200, h=100 and angle 90 gives a=0, quadrant 0 and degrees 0. Theta is atan(2) in
// degrees and sin(90-theta) is 100/diagonal, so length is 100, the height. Angle 0 gives quadrant
// 1 with the ratio h/w, so length is 200, the width. With w=h=100 and angle 45, sin is 1 and
// length is round(141.42), which is 141.
Geometry GeometryOf(int w, int h, float angle) {
    Geometry g;
    const float a = 90.0f - angle;
    // The % operator keeps the sign of its left operand, so negative results are wrapped. Angle
    // 180 gives a=-90, then -90 % 360 is -90, plus 360 is 270, so quadrant 3.
    int r = RoundToInt(a) % 360;
    if (r < 0) r += 360;
    g.quadrant = r / 90;
    g.degrees = r % 90;
    const bool even = g.quadrant % 2 == 0;
    // PixelsInto returns before calling this when either side is zero or less.
    const double ratio = even ? static_cast<double>(w) / h : static_cast<double>(h) / w;
    const float theta = static_cast<float>(std::atan(ratio) * 57.2957763671875);
    const float radians =
        static_cast<float>((90.0 - std::fabs(g.degrees - static_cast<double>(theta))) * 0.01745329238474369);
    const double s = std::sin(static_cast<double>(radians));
    const double diagonal = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h);
    // The length is at least 1, so every ramp has an entry.
    g.length = std::max(1, RoundToInt(diagonal * s));
    // Quadrants 2 and 3 cover r from 180 to 359; they reverse the colours instead of the
    // direction.
    g.swapped = g.quadrant > 1;
    return g;
}

namespace {

// Entry `position` of the ramp of `length` entries as Ramp() orders it.
class RampEntries {
public:
    // A length below 1 is stored as 1.
    RampEntries(std::uint32_t c1, std::uint32_t c2, long long length, bool middleOut)
        : c1_(c1), c2_(c2), length_(std::max(1LL, length)), middleOut_(middleOut) {}
    std::uint32_t At(long long position) const {
        long long e = position;
        // A middle-out ramp visits the even steps upward and then the odd steps downward. For
        // length 5 the positions map to e = 0, 2, 4, 3, 1; for length 4 they map to 0, 2, 3, 1.
        // The colour rises towards c2 and falls back to c1.
        if (middleOut_) {
            const long long evens = (length_ + 1) / 2;
            const long long firstOdd = length_ % 2 == 0 ? length_ - 1 : length_ - 2;
            e = position < evens ? 2 * position : firstOdd - 2 * (position - evens);
        }
        // Each channel is halved before adding. For example, 255 and 255 give 127 + 127, which is
        // 254.
        if (length_ == 1) return Dib(Red(c1_) / 2 + Red(c2_) / 2, Green(c1_) / 2 + Green(c2_) / 2,
                                     Blue(c1_) / 2 + Blue(c2_) / 2);
        const long long span = length_ - 1;
        // Integer division truncates toward zero. For a=0, b=255, span 4 and e=1 the channel is
        // 63.
        auto channel = [&](int a, int b) { return static_cast<int>(a + (b - a) * e / span); };
        return Dib(channel(Red(c1_), Red(c2_)), channel(Green(c1_), Green(c2_)), channel(Blue(c1_), Blue(c2_)));
    }

private:
    std::uint32_t c1_, c2_;
    long long length_;
    bool middleOut_;
};

}  // namespace

// A length of zero or less still yields one entry.
std::vector<std::uint32_t> Ramp(std::uint32_t c1, std::uint32_t c2, int length, bool middleOut) {
    const RampEntries entries(c1, c2, length, middleOut);
    std::vector<std::uint32_t> ramp(static_cast<size_t>(std::max(1, length)));
    for (size_t j = 0; j < ramp.size(); ++j) ramp[j] = entries.At(static_cast<long long>(j));
    return ramp;
}

std::vector<std::uint32_t> Pixels(int w, int h, std::uint32_t c1, std::uint32_t c2, float angle, bool middleOut) {
    return Pixels(w, h, c1, c2, angle, middleOut, Part{0, 0, w, h});
}

std::vector<std::uint32_t> Pixels(int w, int h, std::uint32_t c1, std::uint32_t c2, float angle, bool middleOut,
                                  const Part& part) {
    std::vector<std::uint32_t> px;
    PixelsInto(px, w, h, c1, c2, angle, middleOut, part);
    return px;
}

// The output is bottom-up, pw*ph pixels for the part clipped to the w×h rectangle. The output is
// empty when the size or the clipped part is empty.
void PixelsInto(std::vector<std::uint32_t>& px, int w, int h, std::uint32_t c1, std::uint32_t c2, float angle,
                bool middleOut, const Part& part) {
    px.clear();
    if (w <= 0 || h <= 0) return;
    const int left = std::max(0, part.left), top = std::max(0, part.top);
    const int right = std::min(w, part.right), bottom = std::min(h, part.bottom);
    if (left >= right || top >= bottom) return;
    // This swap and the next one can cancel. Angle 180 with middleOut swaps here, and quadrant 3
    // swaps again.
    if (middleOut && angle >= 91 && angle <= 270) std::swap(c1, c2);
    const Geometry g = GeometryOf(w, h, angle);
    if (g.swapped) std::swap(c1, c2);
    const RampEntries ramp(c1, c2, g.length, middleOut);
    const long long last = g.length - 1;

    // mr is the leftover angle in radians. Odd quadrants use its complement, so turn stays between
    // 0 and a right angle. o and t are sin and cos scaled by 1000 for integer arithmetic. Angle 90
    // gives o=0 and t=1000, so the index is the counted row. Angle 0 gives o=1000 and t=0, so the
    // index is the column.
    const float mr = static_cast<float>(g.degrees) * 0.017453292f;
    const bool odd = g.quadrant % 2 == 1;
    const float turn = odd ? 1.5707964f - mr : mr;
    const long long o = RoundToInt(std::sin(static_cast<double>(turn)) * 1000);
    const long long t = RoundToInt(std::cos(static_cast<double>(turn)) * 1000);

    const int pw = right - left, ph = bottom - top;
    px.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph));

    // The ramp index grows with the column and the counted row, so the part
    // takes only the entries between its corners' indices: those are
    // computed once, and each pixel looks its entry up.
    const long long jFirst = odd ? top : h - bottom, jLast = odd ? bottom - 1 : h - 1 - top;
    // o and t are never negative, so the index cannot fall inside the part below its smallest
    // corner value or rise above its largest. The four corners therefore bound every lookup.
    long long lo = last, hi = 0;
    for (const long long k : {static_cast<long long>(left), static_cast<long long>(right - 1)})
        for (const long long j : {jFirst, jLast}) {
            const long long index = std::clamp<long long>((o * k + t * j) / 1000, 0, last);
            lo = std::min(lo, index);
            hi = std::max(hi, index);
        }
    std::vector<std::uint32_t> entries(static_cast<size_t>(hi - lo + 1));
    for (size_t e = 0; e < entries.size(); ++e) entries[e] = ramp.At(lo + static_cast<long long>(e));

    for (int y = top; y < bottom; ++y) {
        // Even quadrants count rows from the bottom, odd ones from the top.
        const long long j = odd ? y : h - 1 - y;
        std::uint32_t* line = px.data() + static_cast<size_t>(bottom - 1 - y) * static_cast<size_t>(pw);
        if (o == 0) {   // a row of one colour
            // This is the same index as below with the o*k term at zero. It is computed once and
            // filled across the row.
            std::fill(line, line + pw, entries[std::clamp<long long>(t * j / 1000, lo, hi) - lo]);
            continue;
        }
        for (int k = left; k < right; ++k) {
            const long long index = (o * k + t * j) / 1000;
            // The raw index can pass last where the rounded length is shorter than the far
            // corner's sum. Clamping to lo..hi gives the same result as clamping to 0..last.
            line[k - left] = entries[std::clamp<long long>(index, lo, hi) - lo];
        }
    }
}

// Valid themes are 0 to 11. Any other value yields nullopt. Each row lists its six colours in the
// field order of Theme.
std::optional<Theme> ThemeColours(long theme) {
    static const Theme kThemes[] = {
        {Rgb(167, 197, 237), Rgb(211, 224, 247), Rgb(220, 232, 250), Rgb(239, 244, 252), Rgb(173, 193, 220),
         Rgb(2, 45, 123)},
        {Rgb(168, 186, 218), Rgb(211, 220, 236), Rgb(221, 229, 241), Rgb(239, 242, 248), Rgb(160, 180, 214),
         Rgb(23, 42, 75)},
        {Rgb(146, 203, 177), Rgb(200, 229, 216), Rgb(213, 235, 225), Rgb(235, 245, 241), Rgb(136, 198, 170),
         Rgb(0, 59, 33)},
        {Rgb(209, 214, 194), Rgb(232, 234, 224), Rgb(237, 239, 231), Rgb(247, 248, 244), Rgb(205, 211, 188),
         Rgb(65, 71, 50)},
        {Rgb(146, 201, 228), Rgb(200, 227, 241), Rgb(213, 234, 245), Rgb(235, 245, 250), Rgb(136, 196, 226),
         Rgb(0, 57, 85)},
        {Rgb(200, 229, 181), Rgb(227, 242, 218), Rgb(234, 245, 227), Rgb(245, 250, 241), Rgb(195, 227, 174),
         Rgb(56, 87, 36)},
        {Rgb(250, 198, 167), Rgb(253, 226, 210), Rgb(253, 233, 221), Rgb(254, 245, 239), Rgb(250, 192, 159),
         Rgb(109, 54, 22)},
        {Rgb(174, 201, 201), Rgb(214, 227, 227), Rgb(224, 234, 234), Rgb(240, 245, 245), Rgb(166, 196, 196),
         Rgb(29, 57, 57)},
        {Rgb(191, 176, 213), Rgb(223, 215, 234), Rgb(230, 225, 239), Rgb(243, 241, 247), Rgb(185, 169, 209),
         Rgb(47, 32, 70)},
        {Rgb(248, 166, 174), Rgb(251, 210, 214), Rgb(252, 221, 224), Rgb(254, 239, 240), Rgb(247, 158, 167),
         Rgb(106, 21, 29)},
        {Rgb(211, 214, 217), Rgb(233, 234, 236), Rgb(238, 239, 241), Rgb(247, 247, 248), Rgb(207, 210, 214),
         Rgb(68, 71, 74)},
        {Rgb(244, 238, 185), Rgb(252, 250, 228), Rgb(250, 247, 220), Rgb(253, 252, 238), Rgb(234, 225, 149),
         Rgb(225, 213, 102)},
    };
    if (theme < 0 || theme >= static_cast<long>(std::size(kThemes))) return std::nullopt;
    return kThemes[theme];
}

// NaN becomes 0, and other values are pinned to 0..360. For example, -10 becomes 0 and 400 becomes
// 360.
float ClampAngle(float degrees) {
    if (std::isnan(degrees)) return 0;
    return std::clamp(degrees, 0.0f, 360.0f);
}

// Alignment 2 centres the caption, 0 puts it at the margin, and any other value puts it a margin
// from the right edge. With an icon, a left caption also skips a square of header height. Example:
// scaleWidth 200, textWidth 50 and alignment 2 give left 75. headerHeight 25 and textHeight 13
// give top 6.
CaptionRect CaptionPlace(const CaptionInput& in) {
    const double margin = RoundToInt(in.margin);
    int left;
    if (in.alignment == 2) left = RoundToInt((in.scaleWidth - in.textWidth) / 2);
    else if (in.alignment == 0) left = RoundToInt(in.iconPresent ? in.headerHeight + margin : margin);
    else left = RoundToInt(in.scaleWidth - in.textWidth - margin);
    const int top = RoundToInt((in.headerHeight - in.textHeight) / 2);
    return {left, top, RoundToInt(left + in.textWidth), RoundToInt(top + in.textHeight)};
}

// Alignment 0 puts the icon at the left, at 2*borderWidth+3, which is 5 for a border of 1. Other
// alignments put it at the right. Size 0 keeps the icon's own size. Any other size is derived from
// the header: a header of 25 gives 23 by 22.
IconRect IconPlace(const IconInput& in) {
    IconRect r{};
    r.top = 2;
    if (in.alignment == 0) r.left = 2 * in.borderWidth + 3;
    else if (in.size == 1) r.left = RoundToInt(in.scaleWidth - in.headerHeight - 3 - in.borderWidth);
    else r.left = RoundToInt(in.scaleWidth - in.iconWidth - 3 - in.borderWidth);
    if (in.size == 0) {
        r.width = in.iconWidth;
        r.height = in.iconHeight;
    } else {
        r.width = in.headerHeight - 2;
        r.height = in.headerHeight - 3;
    }
    return r;
}

}  // namespace kaldrien::gradient
