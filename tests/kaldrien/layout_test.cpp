// Layout, frame and hover arithmetic of Kaldrien's input controls, as tables.
#include <gtest/gtest.h>

#include "kaldrien/input/button_layout.h"
#include "kaldrien/input/strip_layout.h"

#include <map>

namespace kaldrien {
namespace {

TEST(StripLayout, CentresDownAndPlacesAcrossForTheAlignment) {
    struct Case {
        int height, width, captionHeight, alignment;
        StripPlace expected;
    } cases[] = {
        // box top (H - 225) \ 2, caption top (H - caption) \ 2
        {375, 2400, 180, 0, {0, 75, 240, 97, 2175, false}},
        {376, 2400, 180, 0, {0, 75, 240, 98, 2175, false}},
        {375, 2400, 180, 1, {2175, 75, 0, 97, 2175, true}},
        {375, 2400, 180, 7, {2175, 75, 0, 97, 2175, true}},   // any non-zero is right
        {200, 1000, 180, 0, {0, -12, 240, 10, 775, false}},    // truncated toward zero
        {225, 225, 225, 0, {0, 0, 240, 0, 0, false}},
    };
    for (const Case& c : cases) {
        const StripPlace p = LayoutStrip({}, c.height, c.width, c.captionHeight, c.alignment);
        EXPECT_EQ(p, c.expected) << c.height << " x " << c.width << " align " << c.alignment;
    }
}

TEST(StripLayout, AlignmentLetPlacesAcrossOnlyAndALeftBoxKeepsTheCaptionWidth) {
    const StripPlace start{2175, 75, 0, 97, 2175, true};
    EXPECT_EQ(AlignStrip(start, 3000, 0), (StripPlace{0, 75, 240, 97, 2175, false}));
    EXPECT_EQ(AlignStrip(start, 3000, 1), (StripPlace{2775, 75, 0, 97, 2775, true}));
}

TEST(StripFrames, CheckBoxFramesByValueEnabledAndHover) {
    struct Case {
        long value;
        int enabled, disabled, inside, outside;
    } cases[] = {
        {0, 0, 6, 3, 0}, {1, 1, 7, 4, 1}, {2, 2, 8, 5, 2}, {7, 2, 8, 5, 2}, {-1, 2, 8, 5, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckFrame(c.value, true), c.enabled) << c.value;
        EXPECT_EQ(CheckFrame(c.value, false), c.disabled) << c.value;
        EXPECT_EQ(CheckHoverFrame(c.value, true), c.inside) << c.value;
        EXPECT_EQ(CheckHoverFrame(c.value, false), c.outside) << c.value;
    }
}

TEST(StripFrames, OptionButtonFramesBySelectionEnabledAndHover) {
    EXPECT_EQ(OptionFrame(false, false), 0);
    EXPECT_EQ(OptionFrame(true, false), 1);
    EXPECT_EQ(OptionFrame(false, true), 2);
    EXPECT_EQ(OptionFrame(true, true), 3);
    EXPECT_EQ(OptionHoverFrame(false, true), 4);
    EXPECT_EQ(OptionHoverFrame(true, true), 5);
    EXPECT_EQ(OptionHoverFrame(false, false), 2);
    EXPECT_EQ(OptionHoverFrame(true, false), 3);
}

TEST(StripLayout, DefaultCaptionTakesTheNumberAfterTheClassName) {
    struct Case {
        const wchar_t *prefix, *name, *cls, *expected;
    } cases[] = {
        {L"QdCheck", L"Qd_CheckBox1", L"Qd_CheckBox", L"QdCheck1"},
        {L"QdCheck", L"Qd_CheckBox12", L"Qd_CheckBox", L"QdCheck12"},
        {L"QdOption", L"Qd_OptionButton3", L"Qd_OptionButton", L"QdOption3"},
        {L"QdCheck", L"Qd_CheckBox", L"Qd_CheckBox", L"QdCheck"},   // nothing after the class name
        {L"QdCheck", L"Agree", L"Qd_CheckBox", L"QdCheck"},         // shorter than the class name
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultCaption(c.prefix, c.name, c.cls), c.expected) << c.name;
}

TEST(HoverPolling, InsideIsStrictOnAllFourSides) {
    const ScreenRect r{10, 20, 110, 45};
    struct Case {
        long x, y;
        bool inside;
    } cases[] = {
        {11, 21, true}, {109, 44, true}, {10, 30, false}, {110, 30, false},
        {50, 20, false}, {50, 45, false}, {50, 30, true},
    };
    for (const Case& c : cases) EXPECT_EQ(StrictlyInside(r, c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The blue channel of each pixel row after all rows are drawn.
std::map<int, int> FinalBlue(const std::vector<FaceRow>& rows) {
    std::map<int, int> blue;
    for (const FaceRow& r : rows) blue[r.y] = rt::control::BlueOf(r.colour);
    return blue;
}

TEST(ButtonFace, LooksOnATwentyPixelFace) {
    struct Case {
        ButtonLook look;
        int red, green;
        std::vector<int> blue;   // rows 0 to 19
    } cases[] = {
        {ButtonLook::Normal, 220, 255,
         {255, 250, 245, 240, 235, 230, 225, 220, 215, 210, 205, 200, 190, 195, 200, 205, 210, 215, 220, 225}},
        {ButtonLook::Hot, 122, 255,
         {200, 191, 182, 173, 164, 155, 146, 137, 128, 119, 110, 101, 58, 67, 76, 85, 94, 103, 112, 121}},
        {ButtonLook::Pressed, 122, 255,
         {200, 185, 170, 155, 140, 125, 110, 95, 40, 55, 70, 85, 100, 115, 130, 145, 160, 175, 190, 205}},
    };
    for (const Case& c : cases) {
        const auto rows = FaceRows(c.look, 20);
        const auto blue = FinalBlue(rows);
        ASSERT_EQ(blue.size(), c.blue.size());
        for (int y = 0; y < 20; ++y) EXPECT_EQ(blue.at(y), c.blue[y]) << "row " << y;
        EXPECT_EQ(rt::control::RedOf(rows.front().colour), c.red);
        EXPECT_EQ(rt::control::GreenOf(rows.back().colour), c.green);
    }
}

TEST(ButtonFace, DegenerateHeightsGiveNoRowsAndChannelsStayInRange) {
    EXPECT_TRUE(FaceRows(ButtonLook::Normal, 0).empty());
    EXPECT_TRUE(FaceRows(ButtonLook::Hot, -3).empty());
    EXPECT_TRUE(CaptionRows(0).empty());
    for (int h : {1, 2, 5, 7, 13}) {
        for (ButtonLook look : {ButtonLook::Normal, ButtonLook::Hot, ButtonLook::Pressed}) {
            for (const FaceRow& r : FaceRows(look, h)) {
                EXPECT_LE(rt::control::BlueOf(r.colour), 255) << h;
                EXPECT_GE(r.y, 0);
                EXPECT_LT(r.y, h);
            }
        }
    }
    const auto two = CaptionRows(2);
    EXPECT_EQ(rt::control::RedOf(two.front().colour), 0);
    EXPECT_EQ(rt::control::GreenOf(two.front().colour), 190);
}

TEST(ButtonFace, CaptionLookDarkensTowardsTheMiddle) {
    const auto rows = CaptionRows(20);   // d = 5.025; first pass rows 0..12, second from 12 to 20
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), (FaceRow{0, rt::control::MakeRgb(0, 190, 255)}));
    const auto blue = FinalBlue(rows);
    EXPECT_EQ(blue.at(11), 200);   // 255 - 11 d
    EXPECT_EQ(blue.at(12), 190);   // the second pass starts with k = 13
    EXPECT_EQ(blue.at(19), 225);
    // An odd height: the second pass runs between pixel rows (from 12.5); every row is drawn.
    const auto odd = FinalBlue(CaptionRows(21));
    for (int y = 0; y < 21; ++y) EXPECT_EQ(odd.count(y), 1u) << y;
}

TEST(ButtonAccessKey, TheCharacterAfterAnOddRunOfAmpersands) {
    struct Case {
        const wchar_t *caption, *key;
    } cases[] = {
        {L"&OK", L"o"}, {L"A&&B", L""}, {L"&&&X", L"x"}, {L"&A&B", L"b"}, {L"&Open", L"o"},
        {L"Save&", L""}, {L"ab&&", L""}, {L"&", L""}, {L"", L""}, {L"A", L""},
        {L"Cl&ose", L"o"}, {L"&\u6587", L"\u6587"},
    };
    for (const Case& c : cases) EXPECT_EQ(FindAccessKey(c.caption), c.key) << c.caption;
}

TEST(ButtonPlaces, IconAndCaptionForEachAlignment) {
    struct IconCase {
        long align;
        bool placed;
        double x, y;
    } icons[] = {
        {0, true, 1005, 405}, {1, true, 60, 405}, {2, true, 1950, 405},
        {3, true, 1005, 60}, {4, true, 1005, 750}, {5, false, 0, 0}, {-1, false, 0, 0},
    };
    for (const IconCase& c : icons) {   // a 2250 x 1050 twip face (150 x 70 pixels), a 240-twip icon
        double x = 0, y = 0;
        EXPECT_EQ(IconPlace(c.align, 2250, 1050, 240, x, y), c.placed) << c.align;
        if (!c.placed) continue;
        EXPECT_EQ(x, c.x) << c.align;
        EXPECT_EQ(y, c.y) << c.align;
    }
    struct CaptionCase {
        long align;
        bool placed;
        int left, top;
    } captions[] = {
        {0, true, 50, 20}, {1, true, 8, 20}, {2, true, 96, 20}, {3, true, 50, 8}, {4, true, 50, 36},
        {-1, false, 0, 0}, {5, false, 0, 0},
    };
    for (const CaptionCase& c : captions) {
        int left = 0, top = 0;
        EXPECT_EQ(CaptionPlace(c.align, 50, 20, left, top), c.placed) << c.align;
        if (!c.placed) continue;
        EXPECT_EQ(left, c.left) << c.align;
        EXPECT_EQ(top, c.top) << c.align;
    }
    EXPECT_EQ(CentreOffset(2250, 450, 15), 60);   // nearest(900) \ 15
    EXPECT_EQ(CentreOffset(2250, 451, 15), 60);   // nearest(899.5) is 900, a half to even
    EXPECT_EQ(CentreOffset(2250, 452, 15), 59);
}

}  // namespace
}  // namespace kaldrien
