// The knob's place from the look-back and the look-back saved from the
// knob's place.
#include <gtest/gtest.h>

#include "sorvane/app/window_rules.h"

namespace {

using sorvane::app::KnobLeft;
using sorvane::app::LookBackText;

TEST(WindowRules, KnobStandsAtTheDaysShareOfTheTrack) {
    struct Case {
        int days;
        float left;
    } cases[] = {{0, 568.0f}, {30, 665.0f}, {15, 616.5f}, {12, 606.8f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(KnobLeft(568, 97, c.days), c.left) << c.days;
}

TEST(WindowRules, LookBackIsSavedFromTheKnobsPlace) {
    struct Case {
        double knob;
        const wchar_t* text;
    } cases[] = {
        {608, L"12.37113"},  // 40 pixels right of the track's left edge
        {568, L"0"},
        {665, L"30"},
        {606.8, L"12"},      // a knob placed for 12 days saves 12
        {560, L"-2.474227"},  // left of the track: saved as it stands
    };
    for (const Case& c : cases) EXPECT_EQ(LookBackText(c.knob, 568, 97), c.text) << c.knob;
    EXPECT_EQ(LookBackText(600, 568, 0), L"0") << "a track without width";
}

}  // namespace
