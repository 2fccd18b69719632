// Layout, frame and hover arithmetic of Kaldrien's input controls, as tables.
#include <gtest/gtest.h>

#include "kaldrien/input/strip_layout.h"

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

}  // namespace
}  // namespace kaldrien
