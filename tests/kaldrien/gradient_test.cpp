// The gradient container's arithmetic: gradients by angle and middle-out
// order, the ramp's ends, the themes, the angle clamp and the header's
// caption and icon places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "kaldrien/containers/gradient.h"

namespace {

using namespace kaldrien::gradient;

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r | g << 8 | b << 16);
}
constexpr std::uint32_t Dib(std::uint32_t rgb) {   // 0x00BBGGRR to a DIB pixel 0x00RRGGBB
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

constexpr std::uint32_t kRed = Rgb(200, 0, 10), kBlue = Rgb(10, 0, 200);

// A pixel of the w x h gradient by its place on screen (y from the top).
struct Grid {
    int w, h;
    std::vector<std::uint32_t> px;
    std::uint32_t At(int x, int y) const { return px[static_cast<size_t>(h - 1 - y) * w + x]; }
};
Grid Make(int w, int h, float angle, bool middleOut, std::uint32_t c1 = kRed, std::uint32_t c2 = kBlue) {
    return {w, h, Pixels(w, h, c1, c2, angle, middleOut)};
}

TEST(Gradient, AngleChoosesWhereEachColourLies) {
    struct Case {
        float angle;
        int x1, y1;   // where colour 1 lies
        int x2, y2;   // where colour 2 lies
    };
    // 40 x 30: left, right, top and bottom middles.
    const Case cases[] = {
        {90, 20, 29, 20, 0},  {0, 0, 15, 39, 15},  {180, 39, 15, 0, 15},
        {270, 20, 0, 20, 29}, {360, 0, 15, 39, 15}, {45, 0, 29, 39, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const Grid g = Make(40, 30, c.angle, false);
        EXPECT_EQ(g.At(c.x1, c.y1), Dib(kRed));
        EXPECT_EQ(g.At(c.x2, c.y2), Dib(kBlue));
    }
    // At 90 a whole row shares one colour, steps running up.
    const Grid g = Make(40, 30, 90, false);
    EXPECT_EQ(g.At(0, 10), g.At(39, 10));
    EXPECT_NE(g.At(0, 10), g.At(0, 11));
}

TEST(Gradient, RampEntriesTruncateTowardZero) {
    // Channels falling: red 200 -> 10 over 4 steps.
    const std::vector<std::uint32_t> r = Ramp(kRed, kBlue, 4, false);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], Dib(kRed));
    EXPECT_EQ(r[1], Dib(Rgb(200 - 190 / 3, 0, 10 + 190 / 3)));   // 137, 73: truncated both ways
    EXPECT_EQ(r[3], Dib(kBlue));
    // One entry: each channel's halves truncated before they are added.
    EXPECT_EQ(Ramp(Rgb(255, 255, 255), Rgb(0, 0, 1), 1, false)[0], Dib(Rgb(127, 127, 127)));
    EXPECT_EQ(Make(1, 1, 90, false, Rgb(255, 255, 255), Rgb(0, 0, 1)).At(0, 0), Dib(Rgb(127, 127, 127)));
}

TEST(Gradient, MiddleOutTakesEvenEntriesUpAndOddOnesDown) {
    for (int height : {154, 155}) {
        SCOPED_TRACE(height);
        const std::vector<std::uint32_t> plain = Ramp(kRed, kBlue, height, false);
        const Grid g = Make(3, height, 90, true);
        std::vector<int> order;
        for (int j = 0; j < height; ++j) {   // rows from the bottom
            const std::uint32_t p = g.At(1, height - 1 - j);
            int entry = -1;
            for (int e = 0; e < height; ++e)
                if (plain[static_cast<size_t>(e)] == p) entry = e;
            order.push_back(entry);
        }
        std::vector<int> expected;
        for (int e = 0; e < height; e += 2) expected.push_back(e);
        for (int e = height % 2 == 0 ? height - 1 : height - 2; e >= 1; e -= 2) expected.push_back(e);
        EXPECT_EQ(order, expected);
        EXPECT_EQ(order.back(), 1) << "the top row is entry 1";
    }
    // Whole-degree angles past 90 still put colour 1 at both ends (entries
    // 0 and 1) and colour 2 in the middle.
    const std::vector<std::uint32_t> ramp = Ramp(kRed, kBlue, 41, false);
    for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(angle);
        const Grid g = Make(41, 41, angle, true);
        const bool across = angle == 0 || angle == 180;
        const std::uint32_t a = across ? g.At(0, 20) : g.At(20, 0), b = across ? g.At(40, 20) : g.At(20, 40);
        EXPECT_EQ(std::set<std::uint32_t>({a, b}), std::set<std::uint32_t>({ramp[0], ramp[1]}));
        EXPECT_EQ(g.At(20, 20), Dib(kBlue));
    }
    // Just past the vertical the ends stay colour 1 (red above blue).
    const Grid tilted = Make(41, 41, 91, true);
    for (int y : {0, 40}) EXPECT_GT(tilted.At(20, y) >> 16, (tilted.At(20, y) & 0xFF) + 100) << y;
    EXPECT_LT(tilted.At(20, 20) >> 16, 60u);
}

// Tall, narrow rectangles at steep angles round the steps so that the far
// corner's index lands one past the ramp: it takes the last entry.
TEST(Gradient, EveryPixelTakesAnEntryOfTheRamp) {
    struct Case {
        int w, h;
        float angle;
    };
    for (const Case c : {Case{87, 1403, 84}, Case{87, 1444, 6}, Case{87, 1403, 264}}) {
        SCOPED_TRACE(c.angle);
        const Geometry geo = GeometryOf(c.w, c.h, c.angle);
        const std::vector<std::uint32_t> ramp = Ramp(geo.swapped ? kBlue : kRed, geo.swapped ? kRed : kBlue,
                                                     geo.length, false);
        const std::set<std::uint32_t> entries(ramp.begin(), ramp.end());
        const Grid g = Make(c.w, c.h, c.angle, false);
        ASSERT_EQ(g.px.size(), static_cast<size_t>(c.w) * c.h);
        for (std::uint32_t p : g.px) ASSERT_TRUE(entries.count(p)) << std::hex << p;
        EXPECT_TRUE(g.At(c.w - 1, 0) == ramp.back() || g.At(0, c.h - 1) == ramp.back());
    }
}

// A surface shows part of a larger rectangle: the part is that of the whole,
// and a huge rectangle costs only its part.
TEST(Gradient, APartIsThePartOfTheWhole) {
    const Grid whole = Make(50, 40, 30, true);
    const std::vector<std::uint32_t> part = Pixels(50, 40, kRed, kBlue, 30, true, Part{10, 5, 30, 25});
    ASSERT_EQ(part.size(), 400u);
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 30; ++x)
            ASSERT_EQ(part[static_cast<size_t>(24 - y) * 20 + (x - 10)], whole.At(x, y)) << x << "," << y;

    const std::vector<std::uint32_t> top = Pixels(10, 2000000000, kRed, kBlue, 90, true, Part{0, 0, 10, 3});
    ASSERT_EQ(top.size(), 30u);
    EXPECT_EQ(top[20], top[29]) << "one colour across a row";
    EXPECT_GT(top[20] >> 16, 190u) << "the top of a middle-out ramp is near colour 1";
    EXPECT_TRUE(Pixels(10, 10, kRed, kBlue, 90, false, Part{10, 0, 20, 10}).empty()) << "outside";
}

// Each part, wherever it lies, takes the entries its place in the whole
// takes: at every quadrant, both orders, and where steep angles carry the
// far corner past the ramp's end.
TEST(Gradient, EveryPartMatchesTheWhole) {
    struct Case {
        int w, h;
        float angle;
    };
    const Case cases[] = {{50, 40, 0}, {50, 40, 30}, {50, 40, 90}, {50, 40, 135}, {50, 40, 200},
                          {50, 40, 270}, {50, 40, 315}, {87, 1403, 84}, {87, 1444, 6}, {87, 1403, 264}};
    for (const Case& c : cases)
        for (const bool middleOut : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle << " middle-out " << middleOut);
            const Grid whole = Make(c.w, c.h, c.angle, middleOut);
            const int mw = c.w / 2, mh = c.h / 2;
            const Part parts[] = {{0, 0, mw, mh}, {mw, 0, c.w, mh}, {0, mh, mw, c.h}, {mw, mh, c.w, c.h},
                                  {mw - 1, mh - 1, mw + 2, mh + 1}, {c.w - 1, c.h - 1, c.w, c.h}};
            for (const Part& p : parts) {
                const std::vector<std::uint32_t> px = Pixels(c.w, c.h, kRed, kBlue, c.angle, middleOut, p);
                const int pw = p.right - p.left;
                ASSERT_EQ(px.size(), static_cast<size_t>(pw) * (p.bottom - p.top));
                for (int y = p.top; y < p.bottom; ++y)
                    for (int x = p.left; x < p.right; ++x)
                        ASSERT_EQ(px[static_cast<size_t>(p.bottom - 1 - y) * pw + (x - p.left)], whole.At(x, y))
                            << x << "," << y;
            }
        }
}

TEST(Gradient, EmptyRectangleDrawsNothing) {
    EXPECT_TRUE(Pixels(0, 10, kRed, kBlue, 90, false).empty());
    EXPECT_TRUE(Pixels(10, -1, kRed, kBlue, 90, true).empty());
}

TEST(Gradient, ThemesAndAngles) {
    ASSERT_TRUE(ThemeColours(0));
    EXPECT_EQ(ThemeColours(0)->header1, 15582631u);
    EXPECT_EQ(ThemeColours(0)->caption, 8072450u);
    ASSERT_TRUE(ThemeColours(11));
    EXPECT_EQ(ThemeColours(11)->border, Rgb(234, 225, 149));
    EXPECT_EQ(ThemeColours(6)->back2, Rgb(254, 245, 239));
    EXPECT_FALSE(ThemeColours(12));
    EXPECT_FALSE(ThemeColours(-1));

    EXPECT_EQ(ClampAngle(400), 360);
    EXPECT_EQ(ClampAngle(-0.5f), 0);
    EXPECT_EQ(ClampAngle(45.5f), 45.5f);
    EXPECT_EQ(ClampAngle(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Gradient, CaptionAndIconPlaces) {
    struct Caption {
        long alignment;
        bool icon;
        int left;
    };
    // 200 wide, header 25, text 50 x 13, margin 6.6 (rounded to 7).
    for (const Caption c : {Caption{0, false, 7}, Caption{0, true, 32}, Caption{2, true, 75}, Caption{1, false, 143},
                            Caption{5, false, 143}}) {
        SCOPED_TRACE(c.alignment);
        const CaptionRect r = CaptionPlace({200, 25, 50, 13, 6.6, c.alignment, c.icon});
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, 6);
        EXPECT_EQ(r.right, c.left + 50);
        EXPECT_EQ(r.bottom, 19);
    }
    struct Icon {
        long alignment, size;
        IconRect expected;
    };
    // 200.4 wide, header 25, border 1, a 32 x 32 icon.
    for (const Icon c : {Icon{0, 1, {5, 2, 23, 22}}, Icon{1, 1, {171, 2, 23, 22}}, Icon{0, 0, {5, 2, 32, 32}},
                         Icon{1, 0, {164, 2, 32, 32}}, Icon{1, 7, {164, 2, 23, 22}}}) {
        SCOPED_TRACE(c.alignment * 10 + c.size);
        const IconRect r = IconPlace({200.4, 25, 1, 32, 32, c.alignment, c.size});
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

}  // namespace
