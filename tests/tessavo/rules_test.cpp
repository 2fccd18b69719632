// The arithmetic the controls share: signed words, colour splitting, grey
// pixels, the mouse message table and the glyph cells.
#include <gtest/gtest.h>

#include "tessavo/base/rules.h"
#include "tessavo/buttons/glyphs.h"
#include "tessavo/simple/bar_rules.h"

namespace tessavo {
namespace {

// LoWord and HiWord read each 16-bit half as signed, so 0xFFFF gives -1. A low half of 0xFFFF
// leaves the high half at 1. SplitRGB puts R in the low byte.
TEST(Rules, SignedWordsAndSplitColour) {
    EXPECT_EQ(LoWord(0xFFFF), -1);
    EXPECT_EQ(LoWord(0x12347FFF), 0x7FFF);
    EXPECT_EQ(HiWord(static_cast<std::int32_t>(0xFFFF0000u)), -1);
    EXPECT_EQ(HiWord(0x7FFF0000), 32767);
    EXPECT_EQ(HiWord(0x0001FFFF), 1);
    EXPECT_EQ(SplitRGB(0xC85A21), (SplitColour{0x21, 0x5A, 0xC8}));
    // B takes every bit above 15, unmasked. The expectations fit value / 65536 truncated toward
    // zero, so 0x80000005 (-2147483643) gives -32767, not -32768.
    EXPECT_EQ(SplitRGB(0x01000005).b, 256) << "no mask above bit 23";
    EXPECT_EQ(SplitRGB(static_cast<std::int32_t>(0x80000005u)).b, -32767);
    EXPECT_EQ(SplitRGB(-0x10000).b, -1) << "negative values give a negative B";
}

// The three low bytes, with R highest, become their truncated mean. Here (31 + 20 + 10) / 3 = 20,
// so 0x1F140A turns into 0x141414 while 0xAB stays on top.
TEST(Rules, GrayPixelsKeepsTheFourthByte) {
    std::uint32_t px[] = {0xAB1F140A /* R 31 G 20 B 10 */, 0x00FFFFFF, 0x00010000};
    GrayPixels(px);
    EXPECT_EQ(px[0], 0xAB141414u);
    EXPECT_EQ(px[1], 0x00FFFFFFu);
    EXPECT_EQ(px[2], 0x00000000u) << "1 / 3 truncates";
}

// Rows decode at 15 twips per pixel, so lp 0x000AFFFD gives x = -3 * 15 = -45 and y = 10 * 15 =
// 150. For the button, 0x10 in wp outranks 0x2, which outranks 0x1. A negative high word in wp
// gives wheel 1, and unlisted messages give None.
TEST(Rules, MouseMessagesDecode) {
    struct Case {
        std::uint32_t msg;
        std::int32_t wp, lp;
        MouseMessage want;
    } cases[] = {
        {0x200, 0, 0, {MouseKind::Move, 0}},
        {0x200, 0x1 | 0x2, 0, {MouseKind::Move, 2}},
        {0x200, 0x1 | 0x2 | 0x10, 0, {MouseKind::Move, 4}},
        {0x200, 0x4 | 0x8, static_cast<std::int32_t>(0x000AFFFD), {MouseKind::Move, 0, 1, 1, -45, 150}},
        {0x201, 0, 0x00020001, {MouseKind::Down, 1, 0, 0, 15, 30}},
        {0x203, 0, 0, {MouseKind::DblClick, 1}},
        {0x205, 0, 0, {MouseKind::Up, 2}},
        {0x207, 0, 0, {MouseKind::Down, 4}},
        {0x209, 0, 0, {MouseKind::DblClick, 4}},
        {0x20A, static_cast<std::int32_t>(0xFF880000u), 0, {MouseKind::Wheel, 0, 0, 0, 0, 0, 1}},
        {0x20A, static_cast<std::int32_t>(0xFF100000u), 0, {MouseKind::Wheel, 0, 0, 0, 0, 0, 1}},
        {0x20A, 0x00780000, 0, {MouseKind::Wheel, 0, 0, 0, 0, 0, 0}},
        {0x2A1, 0, 0, {MouseKind::Hover}},
        {0x2A3, 0, 0, {MouseKind::Leave}},
        {0x100, 0, 0, {MouseKind::None}},
        {0x20B, 0, 0, {MouseKind::None}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeMouse(c.msg, c.wp, c.lp, 15, 15), c.want) << std::hex << c.msg;
}

// Twips per pixel are fractional above 96 DPI (8.57 at 168, 7.5 at 192):
// each conversion rounds once, halves to even, whatever the DPI. The surface
// is 1440 x 360 twips, the caption 600 twips wide, its line 13 pixels high.
TEST(Rules, PixelsAndTwipsAtEachDpi) {
    using rt::control::PixelRect;
    struct Case {
        int dpi;
        std::int32_t mouseX, mouseY;   // the pointer at (10, -3) pixels
        int glyphTop;
        PixelRect caption, focus, barBox;
    } cases[] = {
        {96, 150, -45, 6, {20, 5, 96, 24}, {17, 5, 63, 21}, {1, 1, 96, 24}},
        {120, 120, -36, 8, {20, 8, 120, 30}, {17, 7, 73, 23}, {1, 1, 120, 30}},
        {144, 100, -30, 12, {20, 12, 144, 36}, {17, 11, 83, 27}, {2, 2, 144, 36}},
        {168, 86, -26, 14, {20, 14, 168, 42}, {17, 13, 93, 29}, {2, 2, 168, 42}},
        {192, 75, -22, 18, {20, 17, 192, 48}, {17, 17, 103, 33}, {2, 2, 192, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const double t = rt::control::TwipsPerPixelForDpi(c.dpi);
        // At 192 DPI the pointer's y is -3 * 7.5 = -22.5, which rounds to the even -22; at 168
        // DPI, 10 * 8.571 gives 86.
        const MouseMessage m = DecodeMouse(0x201, 0, static_cast<std::int32_t>(0xFFFD000Au), t, t);
        EXPECT_EQ(m.x, c.mouseX);
        EXPECT_EQ(m.y, c.mouseY);
        // The tops fit half of the pixel height less 13, rounded to even: 24 pixels give 5.5, so
        // 6, and 30 pixels give 8.5, so 8.
        EXPECT_EQ(GlyphTop(360, t), c.glyphTop);
        // The caption's last two fields are the surface in pixels, 1440 / t by 360 / t.
        EXPECT_EQ(CaptionPixels(1440, 360, t, t, 13), c.caption);
        EXPECT_EQ(FocusPixels(360, 600, t, t, 13), c.focus);
        // The bar's picture box: 1455 x 375 twips less the 30-twip border.
        EXPECT_EQ(bar::PictureBox(1455, 375, true, t, t), c.barBox);
    }
    // Without a border, the box is the full 1455 x 375 twips at 15 per pixel.
    EXPECT_EQ(bar::PictureBox(1455, 375, false, 15, 15), (PixelRect{0, 0, 97, 25})) << "no border, no inset";
    EXPECT_EQ(bar::PictureBox(15, 15, true, 15, 15), (PixelRect{1, 1, 1, 1})) << "never a negative size";
}

// When enabled, value 0 gives cell 0 and value 1 gives cell 3, each one more when hovered.
// Disabled 0 gives 2 whatever the hover, and every other listed state, -1 included, gives 5.
TEST(Rules, GlyphCellOfEachState) {
    struct Case {
        bool enabled;
        std::int32_t value;
        bool hover;
        int cell;
    } cases[] = {
        {true, 0, false, 0}, {true, 0, true, 1}, {true, 1, false, 3}, {true, 1, true, 4},
        {true, 2, false, 5}, {true, 2, true, 5}, {false, 0, true, 2}, {false, 1, false, 5},
        {false, 2, false, 5}, {true, -1, false, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(GlyphCell(c.enabled, c.value, c.hover), c.cell) << c.value;
}

TEST(Rules, GlyphStripsHoldTheirCells) {
    const int w = kGlyphSize * kGlyphCells;
    // The strip is row-major and kGlyphSize rows tall, with the cells side by side, so cell c's
    // column x sits at c * kGlyphSize + x.
    auto at = [&](const std::vector<std::uint32_t>& s, int cell, int x, int y) {
        return s[static_cast<size_t>(y) * w + cell * kGlyphSize + x];
    };
    const auto round = GlyphStrip(GlyphShape::Round), square = GlyphStrip(GlyphShape::Square);
    ASSERT_EQ(round.size(), static_cast<size_t>(w * kGlyphSize));
    struct Case {
        const std::vector<std::uint32_t>* strip;
        int cell, x, y;
        std::uint32_t rgb;
    } cases[] = {
        {&round, 0, 0, 0, 0xFFFFFF},  {&round, 0, 6, 0, 0x235682},  {&round, 2, 6, 0, 0xCBC9BB},
        {&round, 0, 0, 6, 0x235682},  {&round, 3, 6, 6, 0x37B036},  {&round, 5, 6, 6, 0xC0BFB5},
        {&round, 2, 6, 6, 0xF1F1EF},  {&round, 1, 6, 6, 0xF1F1EF},  {&round, 0, 6, 6, 0xE9EAE9},
        {&square, 0, 0, 0, 0x1C5180}, {&square, 5, 12, 12, 0xCAC8BB}, {&square, 3, 6, 7, 0x22A11E},
        {&square, 4, 6, 7, 0x22A11E}, {&square, 5, 6, 7, 0xCBC9BA}, {&square, 2, 6, 7, 0xFFFFFF},
        {&square, 0, 1, 6, 0xE2E3DB}, {&square, 0, 11, 6, 0xFAFAFA}, {&square, 0, 6, 6, 0xEEEEEA}, {&square, 1, 6, 6, 0xE7E6E4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(*c.strip, c.cell, c.x, c.y), c.rgb)
            << (c.strip == &round ? "round" : "square") << " cell " << c.cell << " " << c.x << "," << c.y;
}

}  // namespace
}  // namespace tessavo

#include "tessavo/simple/bar_rules.h"

namespace tessavo::bar {
namespace {

// The width is (50 - 1) / (100 - 1) * 198 plus 0.0001, which lets Value = Min still reach column
// 0. A Min equal to Max gives a negative width.
TEST(BarRules, FillAndColumns) {
    EXPECT_DOUBLE_EQ(FillWidth(50, 1, 100, 198), 49.0 / 99 * 198 + 0.0001);
    EXPECT_LT(FillWidth(5, 5, 5, 198), 0) << "an empty range fills nothing";
    EXPECT_EQ(LastColumn(FillWidth(1, 1, 100, 198), 198), 0) << "Value = Min still draws column 0";
    EXPECT_EQ(LastColumn(FillWidth(100, 1, 100, 198), 198), 198);
    EXPECT_EQ(LastColumn(FillWidth(9e18, 1, 100, 198), 198), 198) << "a huge value stops at the edge";
    EXPECT_EQ(LastColumn(-1, 198), -1);
}

// Components interpolate by i / length, round half to even and clamp to 0..255, so 127.5 gives 128
// and 63.5 gives 64. A zero length returns from.
TEST(BarRules, RampComponents) {
    struct Case {
        int from, to;
        double i, length;
        int want;
    } cases[] = {
        {0x21, 0xB5, 0, 198, 0x21}, {0x21, 0xB5, 198, 198, 0xB5}, {0, 255, 1, 2, 128} /* 127.5 to even */,
        {0, 254, 1, 4, 64} /* 63.5 */, {10, 200, 5, 0, 10} /* zero length */, {-5, 300, 0, 10, 0},
        {300, 300, 3, 10, 255},
    };
    for (const Case& c : cases) EXPECT_EQ(RampComponent(c.from, c.to, c.i, c.length), c.want) << c.i;
    // Row 0 takes the second colour and the last row takes the first, the reverse of BarColour.
    EXPECT_EQ(BackgroundColour(0xDCDCDC, 0xFBFBFB, 0, 28), 0xFBFBFBu) << "the top row has the bottom colour";
    EXPECT_EQ(BackgroundColour(0xDCDCDC, 0xFBFBFB, 28, 28), 0xDCDCDCu);
    EXPECT_EQ(BarColour(0xC85A21, 0xE4C6B5, 0, 198), 0xC85A21u);
}

// 49 / 99 * 100 prints as "49,49 %" with the given separator. Decimals round half to even, as
// 2.125 gives "2,12", and steps print Max unrounded. More than 15 decimals give 15, and negative
// counts act as 0.
TEST(BarRules, LabelText) {
    struct Case {
        int mode;
        double value, min, max;
        int decimals;
        const wchar_t* want;
    } cases[] = {
        {kPercentage, 50, 1, 100, 2, L"49,49 %"}, {kValue, 2.125, 0, 10, 2, L"2,12"},
        {kValue, 2.5, 0, 10, 0, L"2"}, {kSteps, 50, 1, 100, 2, L"50/100"}, {kSteps, 1.5, 0, 2.25, 0, L"2/2,25"},
        {kNoLabel, 50, 1, 100, 2, L""}, {kValue, 1.0 / 3, 0, 1, 30, L"0,333333333333333"},
        {kValue, 7.25, 0, 10, -3, L"7"}, {kValue, 1e20, 0, 1e21, 0, L"1E+20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelText(c.mode, c.value, c.min, c.max, c.decimals, L','), c.want) << c.value;
}

// Alignments 1 to 9 form a three by three grid. The offsets are 0, half and all of 200 - 105 = 95
// across, with 47.5 cut to 47, and of 30 - 10 = 20 down, plus 3 and 4. Other alignments give (0,
// 0).
TEST(BarRules, LabelPositions) {
    struct Case {
        int alignment;
        Position want;
    } cases[] = {
        {1, {3, 4}}, {2, {47 + 3, 4}}, {3, {95 + 3, 4}}, {4, {3, 10 + 4}}, {5, {50, 14}},
        {6, {98, 14}}, {7, {3, 20 + 4}}, {8, {50, 24}}, {9, {98, 24}}, {0, {0, 0}}, {10, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(LabelPosition(c.alignment, 200, 30, 105, 10, 3, 4), c.want) << c.alignment;
}

// An x at or past W - 1 gives exactly Max, an x at or below 0 gives Min, and a zero width gives
// Min. Pixel 99 of 198 maps to 50.
TEST(BarRules, DragValues) {
    EXPECT_EQ(DragValue(197, 198, 1, 100), 100) << "x = W - 1 gives exactly Max";
    EXPECT_EQ(DragValue(0, 198, 1, 100), 1);
    EXPECT_EQ(DragValue(-20, 198, 1, 100), 1);
    EXPECT_EQ(DragValue(500, 198, 1, 100), 100);
    EXPECT_DOUBLE_EQ(DragValue(99, 198, 0, 100), 50);
    EXPECT_EQ(DragValue(10, 0, 1, 100), 1) << "an empty bar";
}

}  // namespace
}  // namespace tessavo::bar
