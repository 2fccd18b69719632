/*
 * Draws the scroll bar's pictures and the drop button as 0x00RRGGBB pixel arrays, with kClear
 * marking transparent pixels. Every scroll picture is drawn horizontal from a few helpers: Blank,
 * Set, Mix for top-to-bottom shading, and Arrow, ThumbPiece and ThumbCap for the parts.
 * ScrollPicture then transposes a picture for a vertical bar, so both orientations share one
 * drawing. The Shade constants hold each part's gradient ends and border for its idle and pressed
 * looks.
 */
#include "kaldrien/input/skin.h"

#include <cstdlib>
#include <utility>

namespace kaldrien::skin {
namespace {

// Each pixel starts as fill, which is kClear unless given, so anything left undrawn stays
// transparent.
Picture Blank(int w, int h, std::uint32_t fill = kClear) {
    return Picture{w, h, std::vector<std::uint32_t>(static_cast<size_t>(w) * h, fill)};
}
// No bounds check is made: callers keep x in [0, width) and y in [0, height).
void Set(Picture& p, int x, int y, std::uint32_t c) { p.pixels[static_cast<size_t>(y) * p.width + x] = c; }

// The colour t/n of the way from a to b.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int t, int n) {
    // Each channel moves linearly with integer division, and n of 0 or less counts as 1. Example:
    // a channel going from 225 to 171 at t 1 of 13 gives 225 + (-54 * 1) / 13 = 225 - 4 = 221. The
    // result's top byte is always 0, so Mix never yields kClear.
    auto ch = [&](int shift) {
        const int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        return (x + (y - x) * t / (n > 0 ? n : 1)) & 0xFF;
    };
    return static_cast<std::uint32_t>((ch(16) << 16) | (ch(8) << 8) | ch(0));
}

struct Shade {
    std::uint32_t from, to, edge;
};
constexpr Shade kArrowIdle{Rgb(225, 245, 255), Rgb(171, 224, 249), kArrowBorder};
constexpr Shade kArrowPressed{Rgb(176, 222, 248), Rgb(110, 189, 229), kArrowBorderPressed};
constexpr Shade kThumbIdle{Rgb(238, 251, 255), Rgb(171, 224, 249), kArrowBorder};
constexpr Shade kThumbPressed{Rgb(110, 189, 229), Rgb(195, 235, 254), kArrowBorderPressed};

// A 16 x 16 arrow tile pointing left (or right), shaded top to bottom,
// its two outer corners clear.
Picture Arrow(bool right, const Shade& s, std::uint32_t chevron) {
    Picture p = Blank(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
            // Rows 1 to 14 get t 0 to 13, so row 1 is exactly `from` and row 14 exactly `to`. The
            // outer ring of rows 0 and 15 and columns 0 and 15 is the border.
            Set(p, x, y, edge ? s.edge : Mix(s.from, s.to, y - 1, 13));
        }
    // Two pixels are set per row at offset d, which runs 3, 2, 1, 0 over rows 4 to 7 and 0, 1, 2,
    // 3 over rows 8 to 11. The point is therefore at columns 5 and 6 of rows 7 and 8, and the
    // chevron opens to the right, pointing left.
    for (int y = 4; y <= 11; ++y) {
        const int d = y <= 7 ? 7 - y : y - 8;
        Set(p, 5 + d, y, chevron);
        Set(p, 6 + d, y, chevron);
    }
    // Only the left corners are cleared. For the right arrow, the mirror below moves them to the
    // outer right side.
    Set(p, 0, 0, kClear);
    Set(p, 0, 15, kClear);
    // Mirrors each row by swapping columns x and 15 - x for x from 0 to 7.
    if (right)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) std::swap(p.pixels[y * 16 + x], p.pixels[y * 16 + 15 - x]);
    return p;
}

// A strip `w` wide shaded across its 16 rows between one-pixel edges.
Picture ThumbPiece(int w, const Shade& s) {
    Picture p = Blank(w, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < w; ++x)
            Set(p, x, y, (y == 0 || y == 15) ? s.edge : Mix(s.from, s.to, y - 1, 13));
    return p;
}
// A 2 x 16 cap: the outer column is the edge with clear corners.
Picture ThumbCap(bool end, const Shade& s) {
    Picture p = ThumbPiece(2, s);
    // The start cap's outer column is 0 and the end cap's is 1, so the caps close the thumb at
    // both ends.
    const int outer = end ? 1 : 0;
    for (int y = 1; y < 15; ++y) Set(p, outer, y, s.edge);
    Set(p, outer, 0, kClear);
    Set(p, outer, 15, kClear);
    return p;
}

// Pixel (x, y) becomes (y, x): a left arrow becomes an up arrow, and a 2 x 16 cap becomes 16 x 2.
Picture Transposed(const Picture& p) {
    Picture t = Blank(p.height, p.width);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) Set(t, y, x, p.At(x, y));
    return t;
}

Picture HorizontalScrollPicture(int index) {
    switch (index) {
    case 0: return Arrow(false, kArrowIdle, kChevron);
    case 1: return Arrow(true, kArrowIdle, kChevron);
    case 2: {
        Picture p = Blank(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) Set(p, x, y, Mix(kTrackFrom, kTrackTo, y, 15));
        return p;
    }
    case 3: return ThumbCap(false, kThumbIdle);
    case 4: return ThumbPiece(16, kThumbIdle);
    case 5: return ThumbCap(true, kThumbIdle);
    case 6: return Arrow(false, kArrowPressed, kChevronPressed);
    case 7: return Arrow(true, kArrowPressed, kChevronPressed);
    case 8: return ThumbCap(false, kThumbPressed);
    case 9: return ThumbPiece(16, kThumbPressed);
    case 10: return ThumbCap(true, kThumbPressed);
    // An index outside 0 to 10 gives an empty 0 x 0 picture. Transposing it also gives an empty
    // picture.
    default: return {};
    }
}

}  // namespace

Picture ScrollPicture(int index, bool vertical) {
    Picture p = HorizontalScrollPicture(index);
    return vertical ? Transposed(p) : p;
}

Picture DropButtonPicture(int index) {
    Picture p = Blank(21, 20);
    // Index 0, and any index other than 1 or 2, leaves the background clear and draws only the
    // triangle. Indexes 1 and 2 share the border and swap the gradient ends, so the pressed button
    // is shaded the reverse way.
    if (index == 1 || index == 2) {
        const std::uint32_t light = Rgb(235, 246, 253), dark = Rgb(178, 220, 246);
        const std::uint32_t top = index == 1 ? light : dark, bottom = index == 1 ? dark : light;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 21; ++x) {
                const bool outer = x == 0 || y == 0 || x == 20 || y == 19;
                const bool inner = x == 1 || y == 1 || x == 19 || y == 18;
                Set(p, x, y, outer ? Rgb(60, 127, 177) : inner ? Rgb(255, 255, 255) : Mix(top, bottom, y - 2, 15));
            }
    }
    // The triangle covers rows 8 to 11 and narrows by one pixel per side each row around column
    // 10. It runs from x 7 to 13 at row 8 down to x 10 alone at row 11, so it points down.
    for (int row = 0; row < 4; ++row)
        for (int x = 10 - (3 - row); x <= 10 + (3 - row); ++x) Set(p, x, 8 + row, Rgb(64, 64, 64));
    return p;
}

}  // namespace kaldrien::skin
