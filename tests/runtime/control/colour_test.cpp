// OLE colour translation (no window needed).
#include <gtest/gtest.h>

#include "runtime/control/colour.h"

using namespace rt::control;

namespace {
// Repeats the index in each of the three low bytes, for example 18 gives 0x121212, so the expected
// value shows which index was looked up.
Rgb FakeSystem(int index) { return 0x010101u * static_cast<Rgb>(index); }
}  // namespace

// The validity check must agree with translation case by case: exactly the refused inputs are
// invalid.
TEST(ColourTest, OleColoursTranslateToRgbOrAreRefused) {
    struct Case {
        OleColour in;
        std::optional<Rgb> out;
    };
    const Case cases[] = {
        {0x00C56A31, 0x00C56A31},  // RGB as it is
        {0x00000000, 0x00000000},
        {0x02123456, 0x00123456},  // palette-relative RGB
        {0x80000012, 0x00121212},  // system colour 18 (button text)
        {0x80000000, 0x00000000},
        {0x8000001E, 0x001E1E1E},  // the last system colour
        {0x8000001F, std::nullopt},
        {0x80000112, std::nullopt},
        {0x01000005, std::nullopt},  // palette index: no palette here
        {0xFF000000, std::nullopt},
        {0x40FFFFFF, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslateOleColour(c.in, &FakeSystem), c.out) << std::hex << c.in;
        EXPECT_EQ(IsValidOleColour(c.in), c.out.has_value()) << std::hex << c.in;
    }
    // With no lookup function even a valid system colour is refused.
    EXPECT_EQ(TranslateOleColour(0x80000005, nullptr), std::nullopt);
}

// Red sits in the low byte: 0xC85A21 splits into red 0x21 and blue 0xC8.
TEST(ColourTest, ChannelsSplitAndJoin) {
    EXPECT_EQ(RedOf(0xC85A21), 0x21);
    EXPECT_EQ(GreenOf(0xC85A21), 0x5A);
    EXPECT_EQ(BlueOf(0xC85A21), 0xC8);
    EXPECT_EQ(MakeRgb(0x21, 0x5A, 0xC8), 0xC85A21u);
    EXPECT_TRUE(IsSystemColour(0x8000000F));
    EXPECT_FALSE(IsSystemColour(0x0000000F));
}
