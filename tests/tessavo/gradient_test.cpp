// The colour ramps of the frame and the buttons: the colour of each line,
// the lines a ramp covers, and the painters on a surface of their own
// (including ramps of no length, which must not divide by zero).
#include <gtest/gtest.h>

#include "runtime/control/surface.h"
#include "tessavo/frame/gradient.h"
#include "tessavo/frame/painters.h"

namespace tessavo {
namespace {

constexpr std::uint32_t Bgr(std::uint32_t oleColour) { return oleColour; }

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
    for (const Case& c : cases) EXPECT_EQ(RampColour(c.first, c.second, c.steps, c.line), c.want) << c.name;
}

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

TEST_F(Painters, HorizontalStartsPartWayAlongTheRamp) {
    PaintGradientHorizontal(s, GetRGB(0), GetRGB(0xC8C8C8), 20 * 15, 40 * 15, 10);
    EXPECT_EQ(At(0, 9), 0x00FF00u) << "rows above top stay";
    EXPECT_EQ(At(5, 10), 0x323232u) << "row 10 of 40: a quarter of the way";
    EXPECT_EQ(At(19, 40), 0xC8C8C8u) << "row `rows` is painted with the second colour";
    EXPECT_EQ(At(19, 41), 0x00FF00u);
}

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

}  // namespace
}  // namespace tessavo
