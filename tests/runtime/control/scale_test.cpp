// Scale conversion and the pixel rules of drawing (no window needed).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "runtime/control/scale.h"

using namespace rt::control;

// Twips per pixel are not truncated: at 175%, 200% and 225% scaling a
// 1-inch control (1440 twips) stays one inch on screen and in its extent.
TEST(ScaleTest, TwipsPerPixelComeFromTheDpiUnrounded) {
    // Each row gives a dpi, the twips per pixel expected for it, and how many pixels 1440 twips
    // (one inch) come to. The dpi-0 row falls back to 15 twips per pixel, the same as 96 dpi.
    struct Case {
        int dpi;
        double twipsPerPixel;
        int inchPixels;   // 1440 twips
    };
    const Case cases[] = {
        {96, 15, 96}, {120, 12, 120}, {144, 10, 144}, {168, 1440.0 / 168, 168},
        {192, 7.5, 192}, {216, 1440.0 / 216, 216}, {0, 15, 96},
    };
    // At 168 dpi the scale is 1440 / 168 ≈ 8.571; truncated to 8, an inch would come to 180
    // pixels, while unrounded it is exactly 168 and converts back to 1440.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const double tpp = TwipsPerPixelForDpi(c.dpi);
        EXPECT_DOUBLE_EQ(tpp, c.twipsPerPixel);
        EXPECT_EQ(PixelsOfTwips(1440, tpp), c.inchPixels);
        EXPECT_EQ(TwipsOfPixels(c.inchPixels, tpp), 1440);
    }
    // Between whole pixels: to the nearest, halves to even.
    EXPECT_EQ(PixelsOfTwips(1447, 7.5), 193);
    // 1447 / 7.5 ≈ 192.93 above rounds to the nearest pixel; here 11.25 / 7.5 lands exactly
    // halfway and goes to the even 2, as 22.5 twips goes to 22 below.
    EXPECT_EQ(PixelsOfTwips(11.25, 7.5), 2);    // 1.5
    EXPECT_EQ(TwipsOfPixels(3, 7.5), 22);       // 22.5
    // With a scale of 0, 100 twips are read at 15 per pixel: 100 / 15 ≈ 6.67, which rounds to 7.
    EXPECT_EQ(PixelsOfTwips(100, 0), 7) << "no scale: 15 twips per pixel";
}

TEST(ScaleTest, UnitsRoundToPixelsWithHalvesToEven) {
    Scale twips;  // 15 twips per pixel
    struct Case {
        double units;
        int pixel;
    };
    // Traced at 15 twips per pixel: 7.5 gives 0.5 and rounds to 0; 22.5 gives 1.5 and rounds to 2;
    // 37.5 gives 2.5 and rounds to 2; -7.5 gives -0.5 and rounds to 0.
    const Case cases[] = {{0, 0}, {7, 0}, {7.5, 0}, {8, 1}, {22.5, 2}, {37.5, 2},
                          {-45, -3}, {150, 10}, {-7.5, 0}, {-8, -1}};
    for (const auto& c : cases) EXPECT_EQ(twips.ToPixelX(c.units), c.pixel) << c.units;
    EXPECT_EQ(twips.ToUnitsY(-3), -45);
    // In pixel mode units and pixels are the same, yet 2.5 still rounds to the even 2.
    Scale pixels{ScaleMode::Pixels};
    EXPECT_EQ(pixels.ToPixelX(2.5), 2);
    EXPECT_EQ(pixels.ToUnitsX(7), 7);
    // Values beyond the int range clamp to INT_MAX rather than overflowing.
    EXPECT_EQ(RoundToInt(1e12), 2147483647);
    EXPECT_TRUE(IsValidScaleMode(1));
    EXPECT_FALSE(IsValidScaleMode(0));
}

// The one rounding rule holds whatever rounding mode the thread was left in.
TEST(ScaleTest, RoundToIntIgnoresTheThreadsRoundingMode) {
    // The thread's mode is restored afterwards so that later tests on this thread round as usual.
    const int saved = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        // Each value must round the same in all four modes, halves going to even: 85.714 gives 86
        // and -0.6 gives -1 even under FE_TOWARDZERO.
        for (auto [v, want] : {std::pair{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {-0.6, -1},
                               {7.0, 7}, {85.714, 86}, {-22.5, -22}})
            EXPECT_EQ(RoundToInt(v), want) << v << " in mode " << mode;
    }
    std::fesetround(saved);
    // NaN gives 0, and -1e12 clamps to INT_MIN, written as -2147483647 - 1 because 2147483648 does
    // not fit in an int literal.
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
    EXPECT_EQ(RoundToInt(-1e12), -2147483647 - 1);
}

TEST(ScaleTest, BoxesIncludeBothCornersInAnyOrder) {
    // Both corners are inside the box, so right and bottom are one past the larger coordinate;
    // swapped corners give the same box, and a single point gives a 1×1 box.
    EXPECT_EQ(BoxPixels(2, 3, 8, 9), (PixelRect{2, 3, 9, 10}));
    EXPECT_EQ(BoxPixels(8, 9, 2, 3), (PixelRect{2, 3, 9, 10}));
    EXPECT_EQ(BoxPixels(5, 5, 5, 5), (PixelRect{5, 5, 6, 6}));
}

TEST(ScaleTest, TextSplitsIntoLinesAtEveryKindOfBreak) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> lines;
    };
    // "\r\n", a lone "\r" and a lone "\n" each count as one break, and n breaks give n + 1 lines,
    // so a trailing break ends in an empty line. "\n\r" is two breaks, not one pair, and so gives
    // three empty lines.
    const Case cases[] = {
        {L"", {L""}},
        {L"ab", {L"ab"}},
        {L"a\r\nb", {L"a", L"b"}},
        {L"a\rb\nc", {L"a", L"b", L"c"}},
        {L"a\n\nb", {L"a", L"", L"b"}},
        {L"a\r\n", {L"a", L""}},
        {L"\n\r", {L"", L"", L""}},
    };
    for (const auto& c : cases) {
        const auto got = SplitLines(c.text);
        // ASSERT leaves the test when the counts differ, so the loop below never indexes past the
        // shorter list.
        ASSERT_EQ(got.size(), c.lines.size()) << c.lines.size();
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(std::wstring(got[i]), c.lines[i]);
    }
}
