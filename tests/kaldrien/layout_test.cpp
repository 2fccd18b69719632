// Layout, frame and hover arithmetic of Kaldrien's input controls, as tables.
#include <gtest/gtest.h>

#include "kaldrien/input/button_layout.h"
#include "kaldrien/input/date_layout.h"
#include "kaldrien/input/strip_layout.h"
#include "runtime/control/scale.h"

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
    // AlignStrip keeps both tops. A left box goes to 0 with the caption at 240 and keeps its old
    // width of 2175. A right box goes to 3000 − 225 = 2775 and the caption widens to 2775.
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
        // Values 0 and 1 map to frames 0 and 1, and any other value to 2. Disabled adds 6 and
        // hovering inside adds 3. Hovering outside gives the enabled frame.
        EXPECT_EQ(CheckFrame(c.value, true), c.enabled) << c.value;
        EXPECT_EQ(CheckFrame(c.value, false), c.disabled) << c.value;
        EXPECT_EQ(CheckHoverFrame(c.value, true), c.inside) << c.value;
        EXPECT_EQ(CheckHoverFrame(c.value, false), c.outside) << c.value;
    }
}

TEST(StripFrames, OptionButtonFramesBySelectionEnabledAndHover) {
    // The first argument is the selection and the second whether the control is enabled. Enabled
    // frames are 2 plus the selection, disabled frames just the selection.
    EXPECT_EQ(OptionFrame(false, false), 0);
    EXPECT_EQ(OptionFrame(true, false), 1);
    EXPECT_EQ(OptionFrame(false, true), 2);
    EXPECT_EQ(OptionFrame(true, true), 3);
    // Inside, the hover frame is 4 plus the selection. Outside, it equals the enabled frame.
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
    // The default caption appends to the prefix whatever the name has past the class name's
    // length. For example, Qd_CheckBox12 gives QdCheck12. A name no longer than the class name
    // gives the prefix alone.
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
    // A point on any of the four edges (x 10 or 110, y 20 or 45) counts as outside.
    for (const Case& c : cases) EXPECT_EQ(StrictlyInside(r, c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The blue channel of each pixel row after all rows are drawn.
std::map<int, int> FinalBlue(const std::vector<FaceRow>& rows) {
    // A later row with the same y overwrites an earlier one, so the map holds what is visible once
    // the rows are drawn in order.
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
        // Red is read from the first row and green from the last, so the whole face shares those
        // two channels.
        EXPECT_EQ(rt::control::RedOf(rows.front().colour), c.red);
        EXPECT_EQ(rt::control::GreenOf(rows.back().colour), c.green);
    }
}

TEST(ButtonFace, RowsBeyondTheShownOnesAreLeftOutAndTheRestKeepTheirColours) {
    for (const int shown : {0, 1, 7, 11, 19, 20, 40}) {
        for (ButtonLook look : {ButtonLook::Normal, ButtonLook::Hot, ButtonLook::Pressed}) {
            std::vector<FaceRow> expected;
            for (const FaceRow& r : FaceRows(look, 20))
                if (r.y < shown) expected.push_back(r);
            // Limiting the rows to those shown keeps only rows with y below shown, in order and
            // with their colours. Shown 0 gives no rows; 40 gives every row.
            EXPECT_EQ(FaceRows(look, 20, shown), expected) << "shown " << shown;
        }
        for (const int h : {20, 21}) {
            std::vector<FaceRow> expected;
            for (const FaceRow& r : CaptionRows(h))
                if (r.y < shown) expected.push_back(r);
            EXPECT_EQ(CaptionRows(h, shown), expected) << "height " << h << " shown " << shown;
        }
    }
}

TEST(ButtonFace, DegenerateHeightsGiveNoRowsAndChannelsStayInRange) {
    // A height of zero or less yields no rows. The small heights below check that blue never
    // passes 255 and that every y stays within 0 to h − 1.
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
    // The last character that follows an odd run of ampersands is returned, lower-cased. An even
    // run is literal, and an ampersand at the end yields nothing. &A&B gives b.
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
        // For a face of 2250 × 1050 and an icon of 240, the centre is (2250 − 240) ÷ 2 = 1005 and
        // (1050 − 240) ÷ 2 = 405. The sides sit 60 in, as with 2250 − 240 − 60 = 1950. Alignments
        // outside 0 to 4 return false.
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
        // The centre keeps the given 50 and 20. Each other alignment replaces only one coordinate,
        // and 5 or −1 return false.
        EXPECT_EQ(CaptionPlace(c.align, 50, 20, left, top), c.placed) << c.align;
        if (!c.placed) continue;
        EXPECT_EQ(left, c.left) << c.align;
        EXPECT_EQ(top, c.top) << c.align;
    }
    EXPECT_EQ(CentreOffset(2250, 450, 15), 60);   // nearest(900) \ 15
    EXPECT_EQ(CentreOffset(2250, 451, 15), 60);   // nearest(899.5) is 900, a half to even
    EXPECT_EQ(CentreOffset(2250, 452, 15), 59);
    // Fractional twips per pixel divide by their nearest whole number.
    for (auto [dpi, want] : {std::pair{120, 75}, {144, 90}, {168, 100}, {192, 112}})
        EXPECT_EQ(CentreOffset(2250, 450, rt::control::TwipsPerPixelForDpi(dpi)), want) << dpi;
}

TEST(DatePicker, LayoutKeepsTheMinimumWidthAndPlacesItsParts) {
    struct Case {
        int width;
        PickerLayout expected;
    } cases[] = {
        {300, {400, {0, 0, 400, 330}, {22, 22, 370, 300}, 32, 32, 360, {75, 10, 315, 300}, {42, 82, 13, 220}}},
        {400, {400, {0, 0, 400, 330}, {22, 22, 370, 300}, 32, 32, 360, {75, 10, 315, 300}, {42, 82, 13, 220}}},
        {401, {401, {0, 0, 401, 330}, {22, 22, 371, 300}, 32, 32, 361, {76, 10, 315, 300}, {42, 82, 14, 220}}},
        {2400, {2400, {0, 0, 2400, 330}, {22, 22, 2370, 300}, 32, 32, 2360, {2075, 10, 315, 300}, {42, 82, 2013, 220}}},
    };
    for (const Case& c : cases) EXPECT_EQ(LayoutPicker(c.width), c.expected) << c.width;
}

TEST(Calendar, MonthLengthsAndFirstWeekdays) {
    struct Case {
        int year, month, days, firstWeekday;   // Sunday 1 .. Saturday 7
    } cases[] = {
        {2024, 9, 30, 1},  {2024, 7, 31, 2},  {2024, 10, 31, 3}, {2024, 5, 31, 4},
        {2024, 2, 29, 5},  {2024, 3, 31, 6},  {2024, 6, 30, 7},  {2023, 2, 28, 4},
        {2025, 3, 31, 7},  {1900, 2, 28, 5},  {2000, 2, 29, 3},  {2100, 2, 28, 2},
        {100, 1, 31, 6},   {9999, 12, 31, 4}, {1899, 12, 31, 6}, {2026, 12, 31, 3},
    };
    for (const Case& c : cases) {
        // The expected days follow the Gregorian rules: 1900 and 2100 are not leap years, while
        // 2000 is. Weekday numbers run from Sunday 1 to Saturday 7.
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
        EXPECT_EQ(Weekday(c.year, c.month, 1), c.firstWeekday) << c.year << "-" << c.month;
    }
    EXPECT_EQ(Weekday(9999, 12, 31), 6);   // the last supported day, a Friday
    // Months outside 1 to 12 have 0 days.
    EXPECT_EQ(DaysInMonth(2024, 0), 0);
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(Calendar, CellsOfAMonth) {
    struct Cell {
        int day, left, top;
        bool enabled;
    };
    struct Case {
        int year, month;
        std::vector<Cell> cells;
    } cases[] = {
        {2024, 9, {{1, 120, 810, true}, {7, 3000, 810, true}, {8, 120, 1090, true}, {30, 600, 1930, true},
                   {31, 1080, 1930, false}}},
        {2023, 2, {{1, 1560, 810, true}, {28, 1080, 1930, true}, {29, 1560, 1930, false},
                   {30, 2040, 1930, false}, {31, 2520, 1930, false}}},
        {2024, 2, {{29, 2040, 1930, true}, {30, 2520, 1930, false}, {31, 3000, 1930, false}}},
        {2025, 3, {{1, 3000, 810, true}, {30, 120, 2210, true}, {31, 600, 2210, true}}},
    };
    for (const Case& c : cases) {
        const auto cells = MonthCells(c.year, c.month);
        for (const Cell& e : c.cells) {
            // The cells are indexed by day − 1 up to day 31 even in February. Days past the
            // month's end are disabled, and the later checks show they continue along the last
            // week row.
            const DayCell& got = cells[e.day - 1];
            // Columns are 480 twips apart from 120 (Sunday) to 3000 (Saturday). Rows are 280 apart
            // from 810, so a six-week month such as March 2025 reaches 2210.
            EXPECT_EQ(got.left, e.left) << c.year << "-" << c.month << " day " << e.day;
            EXPECT_EQ(got.top, e.top) << c.year << "-" << c.month << " day " << e.day;
            EXPECT_EQ(got.enabled, e.enabled) << c.year << "-" << c.month << " day " << e.day;
        }
    }
    const auto sep = MonthCells(2024, 9);
    EXPECT_TRUE(sep[0].weekend);    // Sunday
    EXPECT_FALSE(sep[1].weekend);
    EXPECT_TRUE(sep[6].weekend);    // Saturday
}

TEST(Calendar, ArrowStepsStopAtTheEndsWithoutWrapping) {
    struct Case {
        int mode, year, month, year2, month2;
    } cases[] = {
        {1, 2024, 1, 2024, 1},   {2, 2024, 12, 2024, 12}, {1, 2024, 3, 2024, 2},  {2, 2024, 3, 2024, 4},
        {0, 2024, 3, 2023, 3},   {3, 2024, 3, 2025, 3},   {0, kMinYear, 5, kMinYear, 5},
        {3, kMaxYear, 5, kMaxYear, 5}, {7, 2024, 3, 2024, 3},
    };
    for (const Case& c : cases) {
        int y = c.year, m = c.month;
        // Mode 0 steps back a year, 1 back a month, 2 forward a month and 3 forward a year.
        // January back, December forward, kMinYear and kMaxYear stay where they are, and mode 7
        // changes nothing.
        StepMonth(c.mode, y, m);
        EXPECT_EQ(y, c.year2) << c.mode << " " << c.year << "-" << c.month;
        EXPECT_EQ(m, c.month2) << c.mode << " " << c.year << "-" << c.month;
    }
}

TEST(Calendar, Texts) {
    EXPECT_EQ(TwoDigits(3), L"03");
    EXPECT_EQ(TwoDigits(12), L"12");
    EXPECT_EQ(TodayText(2024, 3, 5), L"今天:2024-03-05");
    // DayText uses the year and month strings as given but writes the day without padding: 5 stays
    // 5.
    EXPECT_EQ(DayText(L"2024", L"03", 5, Weekday(2024, 3, 5)), L"2024-03-5 星期二");
    EXPECT_EQ(DayText(L"2024", L"09", 1, Weekday(2024, 9, 1)), L"2024-09-1 星期日");
    EXPECT_EQ(DayText(L"2024", L"06", 29, Weekday(2024, 6, 29)), L"2024-06-29 星期六");
}

TEST(Calendar, PanelPlaceWithinTheWorkArea) {
    const PixelBox screen{0, 0, 1600, 1200};
    struct Case {
        PixelBox control, work;
        int left, top;
    } cases[] = {
        {{100, 100, 260, 122}, screen, 1500, 1830},                 // under the control
        {{100, 1000, 260, 1022}, screen, 1500, 15000 - 2860},       // no room under: over it
        {{100, 1007, 260, 1029}, screen, 1500, 15105 - 2860},       // 1029 x 15 + 2860 = 18295 > 18000
        {{100, 1009, 260, 1031}, {0, 0, 1600, 1100}, 1500, 15135 - 2860},
        {{1500, 100, 1560, 122}, screen, 24000 - 3390 - 10, 1830},  // near the right edge
        {{1370, 100, 1430, 122}, screen, 20550, 1830},              // 20550 + 3390 = 23940: fits
        {{1800, 100, 1900, 122}, {1600, 0, 3520, 1080}, 27000, 1830},   // a second monitor
        {{3400, 100, 3500, 122}, {1600, 0, 3520, 1080}, 52800 - 3390 - 10, 1830},
    };
    for (const Case& c : cases) {
        int left = 0, top = 0;
        // The result is in twips at 15 per pixel. The left is control.left × 15 unless 3390 more
        // would pass the work area's right edge, in which case it becomes that edge less 3400. The
        // top is control.bottom × 15 when 2860 more fits: 122 × 15 = 1830. Otherwise it is
        // control.top × 15 − 2860, as with 1022 × 15 + 2860 = 18190 > 18000.
        PlacePanel(c.control, c.work, 15, left, top);
        EXPECT_EQ(left, c.left) << c.control.left << "," << c.control.top;
        EXPECT_EQ(top, c.top) << c.control.left << "," << c.control.top;
    }
}

}  // namespace
}  // namespace kaldrien
