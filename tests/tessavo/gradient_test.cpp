// The colour ramps of the frame and the buttons: the colour of each line,
// the lines a ramp covers, and the painters on a surface of their own
// (including ramps of no length, which must not divide by zero); where the
// buttons put their caption and picture and the frame its picture.
#include <gtest/gtest.h>

#include "runtime/control/surface.h"
#include "tessavo/frame/gradient.h"
#include "tessavo/frame/layout.h"
#include "tessavo/frame/painters.h"

namespace tessavo {
namespace {

constexpr std::uint32_t Bgr(std::uint32_t oleColour) { return oleColour; }

// GetRGB takes red from the low byte, green from the next byte, and blue from everything above. So
// 0xC85A21 gives red 0x21 = 33, green 0x5A = 90 and blue 0xC8 = 200, and 0x01000000 gives blue 256
// because no bits above the third byte are cleared.
TEST(Gradient, GetRgbSplitsWithoutMask) {
    EXPECT_EQ(GetRGB(0xC85A21), (RGBColor{33, 90, 200}));
    EXPECT_EQ(GetRGB(0xFFFFFF), (RGBColor{255, 255, 255}));
    EXPECT_EQ(GetRGB(0x01000000).blue, 256) << "the high byte is not masked";
}

TEST(Gradient, LineColours) {
    const RGBColor red = GetRGB(0xFF), blue = GetRGB(0xFF0000), light = GetRGB(0xFBFBFB), dark = GetRGB(0xDCDCDC);
    struct Case {
        const char* name;
        RGBColor first, second;
        int steps, line;
        std::uint32_t want;
    } cases[] = {
        {"first end", red, blue, 2, 0, Bgr(0xFF)},
        {"127.5 rounds to 128 on both moving channels", red, blue, 2, 1, Bgr(0x800080)},
        {"second end", red, blue, 2, 2, Bgr(0xFF0000)},
        {"235.5 rounds to 236", light, dark, 320, 160, Bgr(0xECECEC)},
        {"one step before the end", light, dark, 320, 319, Bgr(0xDCDCDC)},
        {"a quarter of the way", GetRGB(0), GetRGB(0xC8C8C8), 40, 10, Bgr(0x323232)},
        {"equal colours stay", light, light, 7, 5, Bgr(0xFBFBFB)},
        {"no steps keeps the first colour", red, blue, 0, 0, Bgr(0xFF)},
        {"no steps, any line", light, dark, 0, 3, Bgr(0xFBFBFB)},
        {"halves to even going down: 0.5 gives 0", GetRGB(1), GetRGB(0), 2, 1, Bgr(0)},
    };
    // The case name streamed after the check labels whichever row fails.
    for (const Case& c : cases) EXPECT_EQ(RampColour(c.first, c.second, c.steps, c.line), c.want) << c.name;
}

// Columns and rows are twips divided by twips per pixel, rounded: 4800 / 15 = 320, 4800 / 7.5 =
// 640, 250 / 15 = 16.67 gives 17, and 7 / 15 = 0.47 gives 0. The third argument comes back as top,
// and bottom is 375 / 15 = 25.
TEST(Gradient, LinesOfARampInPixels) {
    const VerticalRamp v = VerticalRampOf(4800, 375, 3, 15, 15);
    EXPECT_EQ(v.columns, 320);
    EXPECT_EQ(v.top, 3);
    EXPECT_EQ(v.bottom, 25);
    EXPECT_EQ(VerticalRampOf(4800, 375, 0, 7.5, 7.5).columns, 640) << "fractional twips per pixel";
    EXPECT_EQ(VerticalRampOf(7, 375, 0, 15, 15).columns, 0) << "under half a pixel";
    const HorizontalRamp h = HorizontalRampOf(1500, 250, 0, 15, 15);
    EXPECT_EQ(h.rows, 17) << "16.67 rounds to 17";
    EXPECT_EQ(h.width, 100);
    EXPECT_EQ(HorizontalRampOf(1500, 7, 0, 15, 15).rows, 0);
}

// The painters on a 20 x 50 pixel surface without a window (15 twips a pixel).
class Painters : public ::testing::Test {
protected:
    // Every check of an unpainted pixel expects this green back colour, so it has to differ from
    // every ramp colour the painters below use.
    void SetUp() override {
        s.Resize(20, 50);
        s.SetBackColour(0x00FF00);
    }
    std::uint32_t At(int x, int y) const { return s.PixelAt(x, y); }
    rt::control::Surface s;
};

TEST_F(Painters, VerticalPaintsColumnsFromTopToBottomRow) {
    PaintGradientVertical(s, GetRGB(0xFF), GetRGB(0xFF0000), 2 * 15, 10 * 15, 4);
    EXPECT_EQ(At(0, 4), 0xFFu);
    EXPECT_EQ(At(1, 9), 0x800080u);
    EXPECT_EQ(At(2, 4), 0xFF0000u) << "column n is painted too";
    EXPECT_EQ(At(0, 3), 0x00FF00u) << "above the top row";
    EXPECT_EQ(At(0, 10), 0x00FF00u) << "the bottom row is not painted";
    EXPECT_EQ(At(3, 5), 0x00FF00u) << "beyond column n";
    EXPECT_EQ(s.foreColour(), 0xFF0000u) << "the drawing colour is the last line's";
}

// 600 twips gives 40 rows and 300 twips gives 20 columns. Only rows 10 to 40 are painted, and each
// row r takes line r of the 40-step ramp, so row 10 gets 50 = 0x32 on every channel.
TEST_F(Painters, HorizontalStartsPartWayAlongTheRamp) {
    PaintGradientHorizontal(s, GetRGB(0), GetRGB(0xC8C8C8), 20 * 15, 40 * 15, 10);
    EXPECT_EQ(At(0, 9), 0x00FF00u) << "rows above top stay";
    EXPECT_EQ(At(5, 10), 0x323232u) << "row 10 of 40: a quarter of the way";
    EXPECT_EQ(At(19, 40), 0xC8C8C8u) << "row `rows` is painted with the second colour";
    EXPECT_EQ(At(19, 41), 0x00FF00u);
}

// Lengths of 7 twips round to 0 pixels, so exactly one column or row is painted, in the first
// colour, with no division. A start of 30 lies past the 10 rows of a 150-twip ramp, so nothing is
// painted.
TEST_F(Painters, RampsOfNoLengthAndStartsBeyondTheEnd) {
    PaintGradientVertical(s, GetRGB(0x123456), GetRGB(0xFFFFFF), 7, 10 * 15, 0);
    EXPECT_EQ(At(0, 0), 0x123456u) << "one column, the first colour";
    EXPECT_EQ(At(1, 0), 0x00FF00u);
    PaintGradientHorizontal(s, GetRGB(0x654321), GetRGB(0xFFFFFF), 20 * 15, 7, 0);
    EXPECT_EQ(At(5, 0), 0x654321u) << "one row, the first colour";
    EXPECT_EQ(At(5, 1), 0x00FF00u);
    PaintGradientHorizontal(s, GetRGB(0xAAAAAA), GetRGB(0xFFFFFF), 20 * 15, 10 * 15, 30);
    EXPECT_EQ(At(5, 30), 0x00FF00u) << "a start beyond the last row paints nothing";
}

// The worked layout of a 1500 x 375 twips button with a 600-twip caption and
// a 240 x 240 picture at 15 twips a pixel, a line 13 pixels high.
TEST(Layout, ButtonCaptionAndPicture) {
    // The button is 100 x 25 pixels and the picture is 16 pixels. The text box runs from 4 to 96
    // and from (25 - 13) / 2 = 6 to 25. A left picture moves the text left edge to 16, and a right
    // picture moves the right edge to 84. The picture top is (375 - 240) / 2 = 67.5, which rounds
    // to 68, and offsets add to it: 206 + 30 = 236 and 68 - 8 = 60. Results below 0 clamp to 0,
    // and a sum past the long range stays at 2147483647.
    struct Case {
        const char* name;
        bool shown, gray;
        long alignment, offsetX, offsetY;
        PixelBox text;
        int left, top;
    } cases[] = {
        {"no picture", false, false, 0, 0, 0, {4, 6, 96, 25}, 206, 68},
        {"colour, left-justified", true, false, 0, 0, 0, {16, 6, 96, 25}, 206, 68},
        {"colour, right-justified", true, false, 1, 0, 0, {4, 6, 84, 25}, 994, 68},
        {"grey, left-justified", true, true, 0, 0, 0, {16, 6, 96, 25}, 210, 68},
        {"grey, right-justified", true, true, 1, 0, 0, {4, 6, 84, 25}, 690, 68},
        {"any alignment but 0 is right", true, false, 7, 0, 0, {4, 6, 84, 25}, 994, 68},
        {"offsets", true, false, 0, 30, -8, {16, 6, 96, 25}, 236, 60},
        {"negative places become 0", true, false, 0, -1000, -1000, {16, 6, 96, 25}, 0, 0},
        {"huge offsets do not wrap", true, false, 0, 2147483647L, 0, {16, 6, 96, 25}, 2147483647, 68},
    };
    for (const Case& c : cases) {
        const ButtonLayout l =
            LayoutButton(1500, 375, 15, 15, 13, c.shown, c.gray, 240, 240, 600, c.alignment, c.offsetX, c.offsetY);
        EXPECT_EQ(l.text, c.text) << c.name;
        EXPECT_EQ(l.pictureLeft, c.left) << c.name;
        EXPECT_EQ(l.pictureTop, c.top) << c.name;
    }
    // At 7.5 twips a pixel the button is 200 x 50 pixels, so the same rule gives a right edge of
    // 196 and a top of (50 - 26) / 2 = 12.
    EXPECT_EQ(LayoutButton(1500, 375, 7.5, 7.5, 26, false, false, 0, 0, 0, 0, 0, 0).text, (PixelBox{4, 12, 196, 50}))
        << "fractional twips per pixel";
}

TEST(Layout, FramePicture) {
    struct Case {
        const char* name;
        long alignment, roundAngle, offsetX, offsetY;
        TwipsPlace want;
    } cases[] = {
        {"defaults", 0, 7, 0, 0, {44, 5}},
        {"right-justified", 1, 7, 0, 0, {4216, 5}},
        {"offsets", 0, 7, 100, 20, {144, 25}},
        {"right, offset moves it left", 1, 7, 100, 0, {4116, 5}},
        {"negative places become 0", 0, 7, -500, -500, {0, 0}},
        {"huge offsets do not wrap", 0, 7, 2147483647L, 0, {2147483647, 5}},
    };
    // A right-justified picture mirrors the left margin: 4500 - 240 - 44 = 4216. A positive X
    // offset pushes it left, to 4116, and the top is (250 - 240) / 2 = 5 plus the Y offset.
    for (const Case& c : cases)
        EXPECT_EQ(FramePicturePlace(4500, 250, 240, 240, c.roundAngle, c.alignment, c.offsetX, c.offsetY), c.want)
            << c.name;
}

}  // namespace
}  // namespace tessavo
