/*
 * Draws the rounded capsule background of the radevuvadi control into a pixel view, in three
 * faces. Build turns each face's colour tables into four blocks of corner pixels. Corner::At
 * blends a side profile (per column) with a band profile (per row) and anti-aliases the rounded
 * outline into a light halo. Capsule builds all three faces once and keeps them. PaintCapsule
 * fills the centre, places each corner block relative to its own edges, and then draws the
 * straight side and band lines.
 */
#include "sorvane/controls/radevuvadi/capsule.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace sorvane::radevuvadi {
namespace {

// Packs red into the low byte, green into the next byte and blue into the third.
constexpr Rgb C(int r, int g, int b) { return static_cast<Rgb>(r | (g << 8) | (b << 16)); }
constexpr Rgb Grey(int v) { return C(v, v, v); }

// One face's colours. side holds 18 left-column colours followed by 17 right-column colours, and
// band holds 12 top-row colours followed by 11 bottom-row colours; PaintCapsule draws one line per
// entry.
struct Edges {
    Rgb fill;
    std::array<Rgb, 35> side;
    std::array<Rgb, 23> band;
    std::array<Rgb, 12> topLeftRow0;  // columns 6..17
};

// Indexed in Build by the face's integer value.
const Edges kEdges[3] = {
    {C(232, 231, 234),
     {Grey(247), Grey(160), Grey(153), Grey(195), Grey(201), Grey(213), Grey(215), Grey(223), Grey(224),
      Grey(224), Grey(228), C(230, 232, 230), C(231, 231, 232), C(232, 231, 234), C(232, 231, 234),
      C(232, 231, 234), C(232, 231, 234), C(232, 231, 234),
      C(232, 231, 234), C(232, 231, 234), C(232, 231, 234), C(232, 231, 234), Grey(231), Grey(230), Grey(228),
      Grey(224), Grey(224), Grey(222), Grey(217), Grey(211), Grey(204), Grey(195), Grey(163), Grey(156),
      Grey(246)},
     {C(106, 105, 103), C(246, 244, 245), C(244, 242, 243), Grey(238), Grey(235), C(234, 232, 235),
      C(234, 232, 235), Grey(234), Grey(225), C(227, 226, 229), C(232, 231, 234), C(233, 235, 232),
      C(233, 235, 232), C(239, 241, 238), Grey(242), Grey(245), C(254, 254, 255), Grey(255), Grey(253),
      Grey(254), Grey(251), Grey(84), Grey(197)},
     {Grey(254), Grey(230), Grey(172), Grey(122), Grey(108), Grey(107), Grey(111), C(111, 111, 113),
      C(112, 112, 114), C(102, 104, 103), C(107, 109, 108), C(106, 105, 103)}},
    {C(106, 166, 226),
     {Grey(247), C(158, 160, 176), C(19, 46, 113), C(20, 95, 189), C(39, 115, 209), C(49, 127, 212),
      C(61, 140, 217), C(75, 148, 217), C(79, 148, 215), C(85, 156, 220), C(87, 155, 220), C(98, 163, 227),
      C(101, 162, 227), C(103, 163, 226), C(101, 161, 224), C(106, 166, 227), C(106, 166, 227),
      C(106, 166, 226),
      C(106, 166, 226), C(106, 166, 226), C(100, 164, 225), C(99, 163, 224), C(99, 163, 224), C(97, 161, 225),
      C(91, 159, 224), C(85, 152, 222), C(82, 151, 220), C(75, 147, 219), C(57, 141, 214), C(45, 127, 209),
      C(38, 116, 214), C(19, 93, 192), C(20, 53, 124), C(152, 155, 171), Grey(246)},
     {C(8, 6, 69), C(201, 212, 241), C(189, 200, 229), C(161, 192, 232), C(152, 184, 224), C(142, 180, 227),
      C(139, 177, 224), C(127, 180, 233), C(99, 153, 206), C(100, 160, 221), C(106, 166, 226),
      C(118, 172, 230), C(118, 172, 230), C(129, 182, 241), C(138, 189, 243), C(146, 197, 252),
      C(151, 206, 248), C(158, 213, 254), C(163, 221, 247), C(173, 230, 255), C(197, 226, 233), C(64, 93, 99),
      Grey(197)},
     {Grey(254), C(229, 229, 230), C(165, 165, 169), C(94, 94, 108), C(41, 39, 72), C(12, 13, 55), C(6, 7, 55),
      C(5, 6, 54), C(6, 6, 58), C(7, 8, 65), C(7, 7, 69), C(8, 6, 69)}},
    {C(106, 155, 204),
     {Grey(247), C(155, 157, 169), C(23, 45, 99), C(29, 90, 166), C(46, 108, 185), C(56, 119, 188),
      C(66, 130, 193), C(78, 137, 194), C(82, 138, 193), C(87, 145, 197), C(89, 145, 197), C(99, 152, 204),
      C(101, 150, 204), C(103, 151, 203), C(101, 149, 201), C(106, 154, 204), C(106, 154, 204),
      C(106, 155, 204),
      C(106, 155, 204), C(106, 155, 204), C(100, 152, 202), C(99, 151, 201), C(99, 151, 201), C(98, 149, 202),
      C(93, 148, 201), C(87, 142, 198), C(85, 140, 196), C(78, 136, 195), C(62, 130, 190), C(52, 118, 185),
      C(45, 109, 189), C(28, 88, 168), C(25, 51, 109), C(148, 151, 164), Grey(246)},
     {C(10, 9, 60), C(190, 199, 222), C(178, 188, 211), C(154, 179, 212), C(146, 172, 204), C(138, 168, 207),
      C(135, 165, 204), C(125, 167, 210), C(98, 142, 185), C(100, 148, 198), C(106, 155, 204),
      C(117, 161, 208), C(117, 161, 208), C(127, 170, 218), C(135, 176, 220), C(142, 184, 228),
      C(147, 191, 225), C(153, 198, 231), C(157, 204, 226), C(166, 213, 233), C(186, 210, 215), C(62, 86, 90),
      Grey(197)},
     {Grey(254), C(228, 228, 229), C(162, 162, 165), C(92, 92, 103), C(41, 39, 66), C(13, 14, 48),
      C(9, 10, 48), C(8, 9, 47), C(9, 9, 51), C(10, 10, 57), C(10, 10, 60), C(10, 9, 60)}},
};

// The shadow row h - 1: left block columns 5..17, right block w - 17 .. w - 6.
constexpr int kShadowLeft[13] = {252, 245, 235, 225, 214, 206, 201, 199, 199, 198, 198, 197, 197};
constexpr int kShadowRight[12] = {197, 197, 198, 198, 198, 201, 206, 215, 225, 236, 246, 253};

// Runs of the corner blocks: first column of the left block and k of the
// right block's last column (w - k), for top rows 0..12 and bottom rows h - m.
constexpr int kTopLeftStart[13] = {6, 5, 3, 3, 2, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr int kTopRightEnd[13] = {8, 6, 5, 4, 3, 2, 2, 2, 1, 1, 1, 1, 1};
constexpr int kBottomLeftStart[13] = {0, 5, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0};  // index m
constexpr int kBottomRightEnd[13] = {0, 6, 5, 4, 3, 2, 2, 2, 1, 1, 1, 1, 1};

constexpr Rgb kHalo = Grey(254);   // the light rim outside the outline
constexpr Rgb kBlueRim = C(120, 124, 150);
constexpr double kRadius = 8;      // the rounded outline's radius
constexpr double kArcX = 10;       // its centre, columns in from the end

// Each byte is interpolated and rounded separately: t = 0.25 between 0 and 100 gives 25. A result
// outside 0..255 is clamped.
Rgb Lerp(Rgb a, Rgb b, double t) {
    auto ch = [&](int s) {
        const int x = static_cast<int>((a >> s) & 0xFF), y = static_cast<int>((b >> s) & 0xFF);
        return static_cast<Rgb>(std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255)) << s;
    };
    return ch(0) | ch(8) | ch(16);
}

// A colour profile sampled at a fractional depth, clamped to its ends.
template <typename Fn>
Rgb Sample(Fn at, int last, double depth) {
    // With last 11, depth 2.3 mixes at(2) and at(3) by 0.3; depth 12 gives at(11), and a negative
    // depth gives at(0).
    depth = std::clamp(depth, 0.0, static_cast<double>(last));
    const int i = static_cast<int>(std::floor(depth));
    if (i >= last) return at(last);
    return Lerp(at(i), at(i + 1), depth - i);
}

// One corner of the capsule. u: columns in from the left or right edge
// (inner column `inner`), v: rows in from the top or bottom edge, `rim`:
// the row of the dark outer rim (0 at the top, 1 above the bottom shadow).
struct Corner {
    const Edges& e;
    bool right, bottom;
    std::optional<Rgb> outerRim;   // the outermost anti-aliased rim, when faces share it

    // Right and bottom corners read the tables from the far end, so u = 0 is the outermost column
    // and v = 0 the outermost row on every side.
    Rgb Side(int u) const { return right ? e.side[34 - u] : e.side[u]; }
    Rgb Band(int v) const { return bottom ? e.band[22 - v] : e.band[v]; }
    int inner() const { return right ? 16 : 17; }
    int rim() const { return bottom ? 1 : 0; }

    Rgb At(int u, int v) const {
        const double arcY = kRadius + rim();
        auto side = [this](double d) { return Sample([this](int i) { return Side(i); }, inner(), d); };
        auto band = [this](double d) { return Sample([this](int i) { return Band(i); }, bottom ? 10 : 11, d); };
        // The inner column takes the band colour unchanged, down to the band profile's last row.
        if (u == inner() && v <= (bottom ? 10 : 11)) return Band(v);
        if (v >= arcY) {
            // Below the arc: the side profile, turning into the band
            // profile towards the inner column just above the side lines.
            const double w = std::clamp((10 - v) / 2.0, 0.0, 1.0) * std::max(0.0, (u - 9.0) / (inner() - 9.0));
            return Lerp(Side(u), Band(v), w);
        }
        // Above the arc's centre row and at or beyond its centre column, only the band profile
        // applies.
        if (u >= kArcX) return Band(v);
        // The rounded part: both profiles at the distance from the outline,
        // weighted by the angle; anti-aliased into the halo outside it.
        const double dx = kArcX - u, dy = arcY - v;
        // Top-left example: u = 4, v = 4 gives dx = 6, dy = 4 and a hypot of about 7.21. The depth
        // is then about 0.79, and t = atan2(4, 6) / (pi / 2) is about 0.37, leaning toward the
        // side profile.
        const double depth = kRadius - std::hypot(dx, dy);
        const double t = std::atan2(dy, dx) / (std::numbers::pi / 2);
        // The side profile starts at column 2 and the band profile at the rim row, so a point on
        // the outline (depth 0) takes those colours.
        auto profile = [&](double d) { return Lerp(side(2 + d), band(rim() + d), t); };
        if (depth >= 0) return profile(depth);
        const Rgb edge = outerRim && depth < -0.7 ? *outerRim : profile(0);
        // The weight is (depth + 2) / 2: a depth of -1 is half halo and half edge, and -2 or less
        // is pure halo. On the blue faces, depths below -0.7 blend toward kBlueRim instead of the
        // profile.
        return Lerp(kHalo, edge, std::clamp((depth + 2) / 2, 0.0, 1.0));
    }
};

// The pixels of the normal face's bottom corners that Build leaves unset.
bool Gap(bool right, int m, int x) {
    if (!right) return (m == 6 && (x == 11 || x == 13 || x == 15 || x == 17)) || (m == 5 && x == 9);
    return (m == 6 && (x == 17 || x == 15 || x == 14 || x == 13 || x == 10)) || (m == 5 && (x == 12 || x == 10)) ||
           (m == 4 && x == 13);
}

CapsuleArt Build(Face face) {
    const Edges& e = kEdges[static_cast<int>(face)];
    const bool normal = face == Face::Normal;
    const int topRows = normal ? 13 : 11;     // rows 0 .. topRows - 1
    const int bottomRows = normal ? 10 : 12;  // rows h - bottomRows .. h - 1
    // The side and band tables are copied from the face as they are; the four blocks are filled
    // below.
    CapsuleArt art{e.fill, e.side, e.band, {}};

    // The blue faces share the light grey of their outer rim.
    const std::optional<Rgb> rim = normal ? std::nullopt : std::optional<Rgb>(kBlueRim);
    const Corner tl{e, false, false, rim}, bl{e, false, true, rim}, tr{e, true, false, rim}, br{e, true, true, rim};
    // In the top-left block, row 0 comes entirely from topLeftRow0, because kTopLeftStart[0] is 6.
    for (int y = 0; y < topRows; ++y)
        for (int x = kTopLeftStart[y]; x <= 17; ++x)
            art.blocks[0].push_back({x, y, y == 0 && x >= 6 ? e.topLeftRow0[x - 6] : tl.At(x, y)});
    // Bottom blocks store m, the row counted up from h. m = 1 is the bottom row h - 1, taken from
    // the shadow table; the other rows ask At for v = m - 1.
    for (int m = bottomRows; m >= 1; --m)
        for (int x = kBottomLeftStart[m]; x <= 17; ++x) {
            if (normal && Gap(false, m, x)) continue;
            art.blocks[1].push_back({x, m, m == 1 ? Grey(kShadowLeft[x - 5]) : bl.At(x, m - 1)});
        }
    for (int y = 0; y < topRows; ++y)
        for (int k = 17; k >= kTopRightEnd[y]; --k) art.blocks[2].push_back({k, y, tr.At(k - 1, y)});
    for (int m = bottomRows; m >= 1; --m)
        for (int k = 17; k >= kBottomRightEnd[m]; --k) {
            if (normal && Gap(true, m, k)) continue;
            art.blocks[3].push_back({k, m, m == 1 ? Grey(kShadowRight[17 - k]) : br.At(k - 1, m - 1)});
        }
    return art;
}

// Writes that fall outside the view are dropped, so corner blocks clip on small buttons.
void Set(PixelView t, int x, int y, std::uint32_t dib) {
    if (x >= 0 && y >= 0 && x < t.width && y < t.height) t.At(x, y) = dib;
}

}  // namespace

const CapsuleArt& Capsule(Face face) {
    // The three faces are built on the first call and kept for the rest of the run; out-of-range
    // faces are clamped to 0..2.
    static const CapsuleArt arts[3] = {Build(Face::Normal), Build(Face::Hot), Build(Face::Pressed)};
    return arts[std::clamp(static_cast<int>(face), 0, 2)];
}

// Draws only vertical or horizontal lines, and the end point is left out: (3,11)-(3,20) paints
// rows 11..19. A diagonal line, or equal end points, draws nothing. A line whose fixed column or
// row lies outside the view is skipped entirely; otherwise each pixel is clipped by Set.
void DrawLine(PixelView t, int x1, int y1, int x2, int y2, Rgb colour) {
    if (!t.bits) return;
    const std::uint32_t dib = ToDib(colour);
    if (x1 == x2) {
        const int step = y2 > y1 ? 1 : -1;
        if (x1 < 0 || x1 >= t.width) return;
        for (int y = y1; y != y2; y += step) Set(t, x1, y, dib);
    } else if (y1 == y2) {
        const int step = x2 > x1 ? 1 : -1;
        if (y1 < 0 || y1 >= t.height) return;
        for (int x = x1; x != x2; x += step) Set(t, x, y1, dib);
    }
}

void PaintCapsule(PixelView t, Face face) {
    if (!t.bits || t.width <= 0 || t.height <= 0) return;
    const CapsuleArt& art = Capsule(face);
    const int w = t.width, h = t.height;
    // Centre; an inverted rectangle (a button under 8 pixels) fills nothing.
    const std::uint32_t fill = ToDib(art.fill);
    // The centre writes pixels directly, without Set, because the loop bounds already keep it
    // inside the view.
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w - 4; ++x) t.At(x, y) = fill;
    // Corner blocks: top-left, bottom-left, top-right, bottom-right.
    for (const CornerPixel& p : art.blocks[0]) Set(t, p.x, p.y, ToDib(p.colour));
    // Bottom blocks are placed at h - m and right blocks at w - k, so the corners follow the
    // button's size.
    for (const CornerPixel& p : art.blocks[1]) Set(t, p.x, h - p.y, ToDib(p.colour));
    for (const CornerPixel& p : art.blocks[2]) Set(t, w - p.x, p.y, ToDib(p.colour));
    for (const CornerPixel& p : art.blocks[3]) Set(t, w - p.x, h - p.y, ToDib(p.colour));
    // Side lines, then band lines.
    for (int i = 0; i < 18; ++i) DrawLine(t, i, 11, i, h - 10, art.side[i]);
    // The 17 right columns, w - 17 to w - 1, take side[18] to side[34].
    for (int i = 0; i < 17; ++i) DrawLine(t, w - 17 + i, 11, w - 17 + i, h - 10, art.side[18 + i]);
    // The band lines are drawn last, so they win where they cross the side lines. Top rows 0..11
    // span columns 17 to w - 18.
    for (int i = 0; i < 12; ++i) DrawLine(t, 17, i, w - 17, i, art.band[i]);
    // The bottom rows, h - 11 to h - 1, take band[12] to band[22].
    for (int i = 0; i < 11; ++i) DrawLine(t, 17, h - 11 + i, w - 17, h - 11 + i, art.band[12 + i]);
}

}  // namespace sorvane::radevuvadi
