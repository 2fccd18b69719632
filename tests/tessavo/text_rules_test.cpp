// The text box's arithmetic: character filter, layout, edit choice, gutter
// rows, caption place, gradient colours, widening of 16-bit answers.
#include <gtest/gtest.h>

#include "tessavo/textbox/text_rules.h"

namespace tessavo::text {
namespace {

// Allowed characters match exactly and case-sensitively. CR LF pairs survive the filter, but a
// lone CR or LF survives only when listed, and an empty list leaves the text unchanged.
TEST(TextRules, FilterKeepsAllowedCharactersAndLineBreaks) {
    struct Case {
        const wchar_t* text;
        const wchar_t* allowed;
        const wchar_t* result;
    } cases[] = {
        {L"a1b2\r\n3c", L"0123456789", L"12\r\n3"},
        {L"ABC", L"abc", L""},                       // case-sensitive
        {L"a\rb\nc", L"abc", L"abc"},                // a lone CR or LF is a character
        {L"a\rb\nc", L"abc\r", L"a\rbc"},
        {L"x\r\n\r\ny", L"y", L"\r\n\r\ny"},
        {L"anything", L"", L"anything"},             // nothing allowed given: no filter
        {L"\x4E2D\x6587" L"abc", L"\x6587" L"c", L"\x6587" L"c"},
        {L"ends\r", L"ends", L"ends"},
    };
    for (const Case& c : cases) EXPECT_EQ(FilterAuthorized(c.text, c.allowed), c.result) << c.text;
}

TEST(TextRules, LayoutPlacesEditsBarsAndLegend) {
    struct Case {
        int scrollBars, legendType;
        double legendWidth;
        TwipRect edit, vs, hs;
        double scrolledHeight;
        int regionHeight;
    } cases[] = {
        // 4800 x 3600, bars 255 thick, a 17-pixel system bar (238 twips taller edit 2).
        {3, 0, 250, {45, 30, 4455, 3300}, {4515, 30, 255, 3285}, {280, 3315, 4235, 255}, 3300 + 238, 219},
        {0, 0, 250, {45, 30, 4710, 3555}, {4770, 30, 255, 3540}, {280, 3570, 4490, 255}, 3555 + 238, 236},
        {2, 1, 500, {545, 30, 3955, 3555}, {4515, 30, 255, 3540}, {530, 3570, 3985, 255}, 3555 + 238, 236},
        {1, 2, 300, {345, 30, 4410, 3300}, {4770, 30, 255, 3285}, {330, 3315, 4440, 255}, 3300 + 238, 219},
    };
    for (const Case& c : cases) {
        LayoutInput in;
        in.width = 4800;
        in.height = 3600;
        in.vsWidth = in.hsHeight = 255;
        in.scrollBars = c.scrollBars;
        in.legendType = c.legendType;
        in.legendWidth = c.legendWidth;
        in.hScrollPixels = 17;
        // At 15 twips a pixel each way, the edit starts 45 twips in and 30 down. In case 1 its
        // width is 4800 − 45 − 255 − 45 = 4455 and the vertical bar sits at 4800 − 255 − 30 =
        // 4515. A shown legend moves the edit's left edge to legendWidth + 45 (545 and 345).
        const LayoutResult r = Layout(in, 15, 15);
        EXPECT_EQ(r.edit, c.edit) << c.scrollBars << "/" << c.legendType;
        EXPECT_EQ(r.vs, c.vs) << c.scrollBars;
        EXPECT_EQ(r.hs, c.hs) << c.scrollBars;
        EXPECT_EQ(r.scrolled.height, c.scrolledHeight);
        EXPECT_EQ(r.regionHeight, c.regionHeight) << "edit 2's own bar cut off";
    }
}

// EditForMultiLine gives the edit after MultiLine is put and EditForScrollBars the edit after
// ScrollBars is. They differ at (true, 0) and (true, 7), where the first gives the wrapped edit
// and the second the scrolled one.
TEST(TextRules, EditChoiceOfMultiLineAndScrollBars) {
    struct Case {
        bool multiLine;
        int scrollBars, byMultiLine, byScrollBars;
    } cases[] = {
        {false, 0, 0, 0}, {false, 3, 0, 0}, {true, 0, 1, 2}, {true, 1, 2, 2},
        {true, 2, 1, 1},  {true, 3, 2, 2},  {true, 7, 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditForMultiLine(c.multiLine, c.scrollBars), c.byMultiLine) << c.multiLine << c.scrollBars;
        EXPECT_EQ(EditForScrollBars(c.multiLine, c.scrollBars), c.byScrollBars) << c.multiLine << c.scrollBars;
    }
    // 7 is not one of the values 0 to 3 and shows neither bar.
    EXPECT_FALSE(ShowsHorizontal(7));
    EXPECT_FALSE(ShowsVertical(7));
}

TEST(TextRules, GutterPrintsTheVisibleExistingLines) {
    auto numbers = [](long long first, long long count, int slots) {
        std::vector<long long> r;
        for (const GutterRow& g : GutterRows(first, count, slots)) r.push_back(g.number);
        return r;
    };
    // Numbers start at first + 1, one per slot, until slots or lines run out: top 3 of 25 lines in
    // 10 slots prints 4 to 13, and top 0 of 7 lines prints 1 to 7.
    EXPECT_EQ(numbers(3, 25, 10), (std::vector<long long>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(numbers(0, 7, 10), (std::vector<long long>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(GutterRows(3, 25, 10).front().row, 0);
    EXPECT_TRUE(numbers(0, 5, 0).empty());
    EXPECT_EQ(GutterSlots(3000, 16), 12);
    EXPECT_EQ(GutterSlots(3000, 0), 0) << "no line height: no rows, no division by zero";
    // A negative height gives no slots.
    EXPECT_EQ(GutterSlots(-15, 16), 0);
}

TEST(TextRules, CaptionAndNumberPlaces) {
    CaptionInput in;
    in.legendWidth = 600;
    in.textWidth = 300;
    in.textHeight = 200;
    in.height = 3600;
    in.scaleHeight = 3570;
    struct Case {
        int orientation, alignX, alignY;
        double x, y;
    } cases[] = {
        {0, 0, 0, 0, 3510},    {0, 1, 1, 370, 345},   {0, 2, 2, 200, 1950},
        {1, 0, 0, 30, 0},      {1, 1, 1, 285, 3340},  {1, 2, 2, 150, 1700},
    };
    for (const Case& c : cases) {
        in.orientation = c.orientation;
        in.alignX = c.alignX;
        in.alignY = c.alignY;
        const CaptionPoint p = CaptionPlace(in);
        EXPECT_EQ(p.x, c.x) << c.orientation << c.alignX << c.alignY;
        EXPECT_EQ(p.y, c.y) << c.orientation << c.alignX << c.alignY;
    }
    // Left places the number at 30, right at 600 − 100 − 15 = 485 and centre at (600 − 100) / 2 =
    // 250; 601 gives 250.5, unrounded.
    EXPECT_EQ(NumberX(0, 600, 100), 30);
    EXPECT_EQ(NumberX(1, 600, 100), 485);
    EXPECT_EQ(NumberX(2, 600, 100), 250);
    EXPECT_EQ(NumberX(2, 601, 100), 250.5);
}

TEST(TextRules, GradientColoursShareOneDirection) {
    const std::uint32_t red = 0x0000FF, blue = 0xFF0000;
    EXPECT_EQ(GradientColour(red, blue, 10, 0), red);
    EXPECT_EQ(GradientColour(red, blue, 10, 10), 0xFF00FFu) << "red stays at 255: the last column is magenta";
    EXPECT_EQ(GradientColour(blue, red, 10, 10), 0x000000u) << "falling: components stop at 0";
    // Two of four steps from 0 to 0x64 (100) in each component give 0x32 (50).
    EXPECT_EQ(GradientColour(0x000000, 0x646464, 4, 2), 0x323232u);
    EXPECT_EQ(GradientColour(red, blue, 0, 5), red) << "no steps";
}

// Widen16 returns the smallest value at or above floor whose low 16 bits equal low. For 5 above
// 70,000 that is 2 × 65,536 + 5 = 131,077, and for 4,464 it is 65,536 + 4,464 = 70,000 itself; a
// floor of −3 leaves 7 as it is.
TEST(TextRules, WidenSixteenBitAnswers) {
    struct Case {
        unsigned low;
        long long floor, full;
    } cases[] = {
        {5, 0, 5}, {5, 3, 5}, {5, 70000, 131077}, {4464, 70000, 70000}, {0xFFFF, 65535, 65535}, {0, 65535, 65536},
        {7, -3, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Widen16(static_cast<std::uint16_t>(c.low), c.floor), c.full) << c.low << " " << c.floor;
}

}  // namespace
}  // namespace tessavo::text
