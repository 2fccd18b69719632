// Scale conversion and the pixel rules of drawing (no window needed).
#include <gtest/gtest.h>

#include "runtime/control/scale.h"

using namespace rt::control;

TEST(ScaleTest, TwipsPerPixelComeFromTheDpi) {
    EXPECT_EQ(TwipsPerPixelForDpi(96), 15);
    EXPECT_EQ(TwipsPerPixelForDpi(120), 12);
    EXPECT_EQ(TwipsPerPixelForDpi(144), 10);
    EXPECT_EQ(TwipsPerPixelForDpi(0), 15);
}

TEST(ScaleTest, UnitsRoundToPixelsWithHalvesToEven) {
    Scale twips;  // 15 twips per pixel
    struct Case {
        double units;
        int pixel;
    };
    const Case cases[] = {{0, 0}, {7, 0}, {7.5, 0}, {8, 1}, {22.5, 2}, {37.5, 2},
                          {-45, -3}, {150, 10}, {-7.5, 0}, {-8, -1}};
    for (const auto& c : cases) EXPECT_EQ(twips.ToPixelX(c.units), c.pixel) << c.units;
    EXPECT_EQ(twips.ToUnitsY(-3), -45);
    Scale pixels{ScaleMode::Pixels};
    EXPECT_EQ(pixels.ToPixelX(2.5), 2);
    EXPECT_EQ(pixels.ToUnitsX(7), 7);
    EXPECT_EQ(RoundToInt(1e12), 2147483647);
    EXPECT_TRUE(IsValidScaleMode(1));
    EXPECT_FALSE(IsValidScaleMode(0));
}

TEST(ScaleTest, BoxesIncludeBothCornersInAnyOrder) {
    EXPECT_EQ(BoxPixels(2, 3, 8, 9), (PixelRect{2, 3, 9, 10}));
    EXPECT_EQ(BoxPixels(8, 9, 2, 3), (PixelRect{2, 3, 9, 10}));
    EXPECT_EQ(BoxPixels(5, 5, 5, 5), (PixelRect{5, 5, 6, 6}));
}

TEST(ScaleTest, TextSplitsIntoLinesAtEveryKindOfBreak) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> lines;
    };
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
        ASSERT_EQ(got.size(), c.lines.size()) << c.lines.size();
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(std::wstring(got[i]), c.lines[i]);
    }
}
