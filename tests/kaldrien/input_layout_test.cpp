// Arithmetic and pictures of the scroll bar, the text box / preset list and
// the frame, without windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "kaldrien/input/combo_layout.h"
#include "kaldrien/input/frame_layout.h"
#include "kaldrien/input/scroll_layout.h"
#include "kaldrien/input/skin.h"

namespace kaldrien {
namespace {

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// FixedSize always sets the thickness across the bar to 240 and raises the length along it to at
// least 480. The vertical flag picks which side is which. For example, {2000, 240} upright keeps
// 240 as the length, raises it to 480 and sets the width to 240.
TEST(ScrollLayout, FixedSizeSetsThicknessAndMinimumLength) {
    struct Case { scroll::Size given; bool vertical; scroll::Size want; };
    const Case cases[] = {
        {{500, 300}, true, {240, 480}},      // too short: raised to 480
        {{100, 9360}, true, {240, 9360}},
        {{2000, 240}, true, {240, 480}},     // turned upright: old height 240 raised
        {{480, 500}, false, {480, 240}},     // exactly 480 stays
        {{481, 17}, false, {481, 240}},
        {{0, 0}, false, {480, 240}},
    };
    for (const Case& c : cases) {
        const scroll::Size got = scroll::FixedSize(c.given, c.vertical);
        EXPECT_EQ(got.width, c.want.width) << c.given.width << "x" << c.given.height;
        EXPECT_EQ(got.height, c.want.height) << c.given.width << "x" << c.given.height;
    }
}

// The expected thumbs follow track × page ÷ (2 × range), raised to a 120 minimum. For example,
// 8880 × 1 ÷ 20 = 444. A range of 0 or less fills the track, and the thumb is hidden once it is
// longer than the track. The track is the length less 480: 9360 gives 8880, and 480 gives 0.
TEST(ScrollLayout, ThumbLengthAndVisibility) {
    struct Case { double length; std::int64_t range, page; double track, thumb; bool visible; };
    // widest is 4294967295, the largest Max − Min two 32-bit limits can give. The 120 expected for
    // it shows the division is not done on a wrapped 32-bit value.
    const std::int64_t widest = static_cast<std::int64_t>(kMaxInt) - kMinInt;   // 2 x range leaves 32 bits
    const Case cases[] = {
        {9360, 10, 1, 8880, 444, true},          // Sorvane's grid: 10 pages
        {9360, 1, 1, 8880, 4440, true},          // one step: half the track
        {9360, 1000, 1, 8880, 120, true},        // 4.44 raised to the minimum
        {9360, 1, 2, 8880, 8880, true},          // exactly the track
        {9360, 1, 3, 8880, 13320, false},        // longer than the room: hidden
        {9360, 0, 1, 8880, 8880, true},          // no range: fills the track
        {9360, -2, 1, 8880, 8880, true},         // Min above Max (stored)
        {9360, widest, 1, 8880, 120, true},
        {9360, 10, 0, 8880, 444, true},          // page below 1 counts as 1
        {9360, 10, -7, 8880, 444, true},
        {480, 10, 1, 0, 120, false},             // no room at all
    };
    for (const Case& c : cases) {
        const scroll::Layout l = scroll::LayoutBar(c.length, c.range, c.page);
        EXPECT_EQ(l.trackLength, c.track);
        // A tolerance is used because the thumb is a floating quotient, such as 4.44 before the
        // minimum applies.
        EXPECT_NEAR(l.thumbLength, c.thumb, 0.01) << c.range << "/" << c.page;
        EXPECT_EQ(l.thumbVisible, c.visible) << c.range << "/" << c.page;
        // The second arrow always starts one arrow thickness (240) before the far end.
        EXPECT_EQ(l.secondArrow, c.length - 240);
    }
}

TEST(ScrollLayout, StepAndThumbPlace) {
    // The step is (track − thumb) ÷ range, so (8880 − 444) ÷ 10 = 843.6 twips per unit.
    const float step = scroll::Step(8880, 444, 10);
    EXPECT_FLOAT_EQ(step, 843.6f);
    // The position is (value − Min) × step, so 3 × 843.6 = 2530.8.
    EXPECT_NEAR(scroll::ThumbPosition(3, 0, step), 2530.8, 0.01);
    EXPECT_NEAR(scroll::ThumbPosition(10, 0, step) + 444, 8880, 0.01) << "Max puts the end at the end";
    EXPECT_GT(scroll::ThumbPosition(12, 0, step) + 444, 8880) << "above Max: past the end";
    EXPECT_FLOAT_EQ(scroll::Step(8880, 4440, 1), 4440.f);
    // A range of zero or less gives a zero step, so the thumb never moves.
    EXPECT_EQ(scroll::Step(8880, 8880, 0), 0.f);
    EXPECT_EQ(scroll::Step(8880, 8880, -5), 0.f);
    // No 32-bit overflow of value - Min.
    EXPECT_GT(scroll::ThumbPosition(kMaxInt, kMinInt, 1.0f), 4.0e9);
}

// StepValue moves the value by delta and the position by delta steps from the position given. It
// does not recompute the position from the value. Reaching or passing Min or Max clamps the value,
// snaps the position to 0 or to track − thumb (8760), and sets atLimit.
TEST(ScrollLayout, StepsStopAtTheLimits) {
    // Range 100 on a track of 8880 with a 120 thumb: 87.6 twips per unit.
    auto bar = [](std::int32_t value, double position, std::int32_t min = 0, std::int32_t max = 100) {
        return scroll::Bar{min, max, value, 8880, 120, position};
    };
    struct Case { scroll::Bar bar; std::int32_t delta; bool up; scroll::Move want; };
    const Case cases[] = {
        {bar(50, 4380), 1, true, {51, 4380 + 87.6f, false}},
        {bar(10, 876), 3, false, {7, 876 - 3 * 87.6f, false}},
        {bar(99, 8672.4), 5, true, {100, 8760, true}},        // Max - 1 and a step of 5
        {bar(95, 8322), 10, true, {100, 8760, true}},
        {bar(0, 0), 1, false, {0, 0, true}},                 // at Min already
        {bar(1, 87.6), 1, false, {0, 0, true}},               // reaching Min is the limit
        {bar(99, 8672.4), 1, true, {100, 8760, true}},        // reaching Max is the limit
        {bar(kMaxInt - 1, 0, 0, kMaxInt), 5, true, {kMaxInt, 8760, true}},   // beyond 32 bits
        {bar(kMinInt + 1, 0, kMinInt, 0), 5, false, {kMinInt, 0, true}},
        {bar(3, 0, 5, 5), 1, true, {4, 0, false}},            // degenerate range: the thumb stays
    };
    for (const Case& c : cases) {
        const scroll::Move m = scroll::StepValue(c.bar, c.delta, c.up);
        EXPECT_EQ(m.value, c.want.value) << c.bar.value << (c.up ? " up " : " down ") << c.delta;
        // The 0.05 tolerance covers float steps such as 3 × 87.6.
        EXPECT_NEAR(m.position, c.want.position, 0.05) << c.bar.value;
        EXPECT_EQ(m.atLimit, c.want.atLimit) << c.bar.value;
    }
}

TEST(ScrollLayout, ClicksDragsAndTheValueOfAPlace) {
    // HitThumb is given a point, the thumb's start and its length. The thumb covers start to start
    // + length, here 100 to 150.
    EXPECT_EQ(scroll::HitThumb(99.9, 100, 50), scroll::Hit::Before);
    EXPECT_EQ(scroll::HitThumb(100, 100, 50), scroll::Hit::Thumb);
    EXPECT_EQ(scroll::HitThumb(150, 100, 50), scroll::Hit::Thumb);   // both ends included
    EXPECT_EQ(scroll::HitThumb(150.5, 100, 50), scroll::Hit::After);

    const scroll::Bar b{0, 10, 1, 8880, 444, 1000};
    // DragPosition adds the move since the grab (20 − 10) to the stored position 1000. It clamps
    // the result to 0 and track − thumb (8880 − 444 = 8436).
    EXPECT_DOUBLE_EQ(scroll::DragPosition(b, 10, 20), 1010);
    EXPECT_DOUBLE_EQ(scroll::DragPosition(b, 10, -2000), 0);          // stops at the start
    EXPECT_DOUBLE_EQ(scroll::DragPosition(b, 10, 9000), 8436);        // and at the end
    EXPECT_DOUBLE_EQ(scroll::DragPosition(b, 0, -1000), 0);           // exactly at the start

    struct Case { double position, thumb; std::int32_t min, max; std::int32_t want; };
    // ValueAt is Min + position ÷ step, rounded half to even. For example, with a thumb of 480 the
    // step is (8880 − 480) ÷ 10 = 840, so 420 gives 0.5 and rounds to 0. When Max is at or below
    // Min the result is Min.
    const Case cases[] = {
        {2530.8, 444, 0, 10, 3},
        {420, 480, 0, 10, 0},     // half a step (840): to the even value
        {1260, 480, 0, 10, 2},    // one and a half: to the even value
        {8436, 444, 0, 10, 10},
        {8436, 444, 5, 15, 15},
        {0, 8880, 7, 7, 7},       // no range: Min
        {5000, 8880, 9, 3, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scroll::ValueAt({c.min, c.max, 0, 8880, c.thumb, c.position}), c.want) << c.position;
}

TEST(ComboLayout, WidthsAndPlaces) {
    struct Case { double width; bool button; double controlWidth, textWidth, buttonLeft; };
    const Case cases[] = {
        {2775, true, 2775, 2388, 2450},
        {2775, false, 2775, 2685, 2450},
        {300, true, 400, 13, 75},        // raised to 400
        {400, false, 400, 310, 75},
        {401, false, 401, 311, 76},
    };
    for (const Case& c : cases) {
        // LayoutCombo raises the width to at least 400 and always gives a height of 330. The
        // button's left is the width less 325: 2775 gives 2450 and 401 gives 76.
        const combo::Layout l = combo::LayoutCombo(c.width, c.button, 315, 300);
        EXPECT_EQ(l.width, c.controlWidth) << c.width;
        EXPECT_EQ(l.height, 330);
        // The text is the width less 387 with the button and less 90 without it. With the 400
        // minimum this leaves 13.
        EXPECT_EQ(l.text.width, c.textWidth) << c.width << (c.button ? " list look" : " text look");
        EXPECT_EQ(l.button.left, c.buttonLeft);
        EXPECT_EQ(l.text.left, 42);
        EXPECT_EQ(l.text.top, 82);
        EXPECT_EQ(l.list.left, 22);
        EXPECT_EQ(l.list.top, 32);
        // The list keeps a fixed 22, 32 inset and is 30 narrower than the control. The line ends
        // 40 before the right edge.
        EXPECT_EQ(l.list.width, c.controlWidth - 30);
        EXPECT_EQ(l.lineX2, c.controlWidth - 40);
    }
}

TEST(FrameLayout, LinesAroundTheCaption) {
    // Each edge is two parallel segments, [0] outside and [1] inside. The bottom pair runs at the
    // height less 10 and less 30 (1085, 1065), and the right pair at the width less 10 and less 30
    // (2405, 2385).
    const frame::Layout l = frame::LayoutFrame(2415, 1095, true, 600);
    EXPECT_EQ(l.bottom[0], (frame::Segment{0, 1085, 2415, 1085}));
    EXPECT_EQ(l.bottom[1], (frame::Segment{10, 1065, 2395, 1065}));
    EXPECT_EQ(l.right[0], (frame::Segment{2405, 90, 2405, 1095}));
    EXPECT_EQ(l.right[1], (frame::Segment{2385, 100, 2385, 1075}));
    EXPECT_EQ(l.left[1], (frame::Segment{10, 100, 10, 1075}));
    EXPECT_EQ(l.topLeft[0], (frame::Segment{0, 90, 240, 90}));
    EXPECT_EQ(l.topRight[0], (frame::Segment{860, 90, 2415, 90}));   // 10 after the caption's end
    EXPECT_EQ(l.topRight[1], (frame::Segment{860, 100, 2405, 100}));
    EXPECT_TRUE(l.captionVisible);

    // Without a caption the top is a single segment from 240, so no gap is left for a caption of
    // width 600.
    const frame::Layout empty = frame::LayoutFrame(2415, 1095, false, 600);
    EXPECT_FALSE(empty.captionVisible);
    EXPECT_EQ(empty.topRight[0], (frame::Segment{240, 90, 2415, 90}));   // unbroken top edge
    EXPECT_EQ(empty.topRight[1], (frame::Segment{240, 100, 2405, 100}));
}

TEST(Skin, ScrollPicturesHaveTheirSizesAndLook) {
    for (bool vertical : {false, true})
        for (int i = 0; i < skin::kScrollPictures; ++i) {
            const skin::Picture p = skin::ScrollPicture(i, vertical);
            // Pictures 3, 5, 8 and 10 are caps: 2 pixels along the bar and 16 across. Every other
            // picture is 16 × 16.
            const bool cap = i == 3 || i == 5 || i == 8 || i == 10;
            EXPECT_EQ(p.width, cap && !vertical ? 2 : 16) << i << (vertical ? " v" : " h");
            EXPECT_EQ(p.height, cap && vertical ? 2 : 16) << i << (vertical ? " v" : " h");
            // The pixel vector holds exactly width × height entries.
            EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width * p.height));
        }
    const skin::Picture left = skin::ScrollPicture(0, false);
    EXPECT_EQ(left.At(0, 0), skin::kClear) << "clear corner";
    EXPECT_EQ(left.At(8, 0), skin::kArrowBorder);
    EXPECT_EQ(left.At(5, 7), skin::kChevron) << "chevron tip on the left";
    const skin::Picture right = skin::ScrollPicture(1, false);
    EXPECT_EQ(right.At(10, 7), skin::kChevron) << "chevron tip on the right";
    EXPECT_EQ(right.At(15, 15), skin::kClear);
    const skin::Picture up = skin::ScrollPicture(0, true);
    EXPECT_EQ(up.At(7, 5), skin::kChevron) << "chevron tip at the top";
    EXPECT_EQ(skin::ScrollPicture(6, false).At(8, 0), skin::kArrowBorderPressed);
    EXPECT_EQ(skin::ScrollPicture(7, true).At(0, 8), skin::kArrowBorderPressed);
    // The track is shaded across the bar.
    EXPECT_EQ(skin::ScrollPicture(2, false).At(5, 0), skin::kTrackFrom);
    EXPECT_EQ(skin::ScrollPicture(2, false).At(5, 15), skin::kTrackTo);
    EXPECT_EQ(skin::ScrollPicture(2, true).At(15, 5), skin::kTrackTo);
}

TEST(Skin, DropButtonPictures) {
    // All three drop button pictures are 21 × 20 and share the same dark triangle pixel at (10,
    // 9).
    for (int i = 0; i < 3; ++i) {
        const skin::Picture p = skin::DropButtonPicture(i);
        EXPECT_EQ(p.width, 21);
        EXPECT_EQ(p.height, 20);
        EXPECT_EQ(p.At(10, 9), skin::Rgb(64, 64, 64)) << "the triangle, picture " << i;
    }
    EXPECT_EQ(skin::DropButtonPicture(0).At(3, 3), skin::kClear);
    const skin::Picture hot = skin::DropButtonPicture(1), pressed = skin::DropButtonPicture(2);
    EXPECT_EQ(hot.At(0, 10), skin::Rgb(60, 127, 177));
    EXPECT_EQ(hot.At(1, 10), skin::Rgb(255, 255, 255));
    // Hot is lighter at the top, pressed darker at the top.
    EXPECT_GT(hot.At(3, 2) & 0xFF, hot.At(3, 17) & 0xFF);
    EXPECT_LT(pressed.At(3, 2) >> 16, pressed.At(3, 17) >> 16);
}

}  // namespace
}  // namespace kaldrien
