// The listings' pure rules: recent dates, the slider's arithmetic, the
// saved-folder display text and picture names. The query builder itself is
// tested through the form (listings_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "sorvane/catalogue/search_query.h"

using namespace sorvane::catalogue;

// Nothing: the text is no date (the recent listing lists such a row).
TEST(RecentDates, WithinTheDayCountBothEndsIncluded) {
    const std::int64_t today = DayNumber(2026, 12, 14);
    constexpr std::optional<bool> kNoDate;
    struct Case {
        const wchar_t* date;
        std::int32_t days;
        std::optional<bool> recent;
    };
    const Case cases[] = {
        {L"2026/12/14", 0, true},   {L"2026/12/13", 0, false},  {L"2026/12/07", 7, true},
        {L"2026/12/06", 7, false},  {L"2026/12/15", 30, false},  // after today: the clock was set back
        {L"2026/1/5", 400, true},   {L"2026-12-14", 0, true},    {L"2025/12/14", 365, true},
        {L"2025/12/14", 364, false}, {L"2024/02/29", 1019, true}, {L"2024/02/29", 1018, false},
        {L"2023/02/29", 10000, kNoDate}, {L"2026/13/01", 30, kNoDate}, {L"2026/00/10", 30, kNoDate},
        {L"2026/04/31", 0, kNoDate}, {L"not a date", 0, kNoDate}, {L"", 30, kNoDate},
        {L"2026/12/14 ", 30, kNoDate}, {L"2026/12-14", 30, kNoDate}, {L"12/14/2026", 30, kNoDate},
        {L"26/12/14", 30, kNoDate},
        // Far back: no 32-bit overflow turns it recent.
        {L"1900/01/01", 30, false}, {L"1900/01/01", 2147483647, true}, {L"0100/01/01", 30, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRecentlyUsed(c.date, c.days, today), c.recent) << testing::PrintToString(std::wstring(c.date))
                                                                    << " " << c.days;
}

TEST(SearchDates, BoxesReadAsYearMonthDay) {
    struct Case {
        const wchar_t* box;
        std::optional<std::wstring> date;
    };
    const Case cases[] = {
        {L"2026/01/05", L"2026/01/05"}, {L"2026/1/5", L"2026/01/05"}, {L" 2026-01-05 ", L"2026/01/05"},
        {L"2024/02/29", L"2024/02/29"}, {L"", L""},                   {L"   ", L""},
        {L"2023/02/29", std::nullopt},  {L"2026/01-05", std::nullopt}, {L"26/01/05", std::nullopt},
        {L"2026/01/05 12:00", std::nullopt}, {L"2026/001/05", std::nullopt}, {L"今天", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SearchDate(c.box), c.date) << testing::PrintToString(std::wstring(c.box));
}

TEST(RecentDates, DayNumbersCountCalendarDays) {
    EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2);  // 2000 is a leap year
    EXPECT_EQ(DayNumber(1900, 3, 1) - DayNumber(1900, 2, 28), 1);  // 1900 is not
    EXPECT_EQ(DayNumber(2027, 1, 1) - DayNumber(2026, 12, 31), 1);
    EXPECT_EQ(*DayNumberOfText(L"2026/12/14"), DayNumber(2026, 12, 14));
}

// Track 568 wide 97, knob 17: the knob is dragged over 568..648; its place
// in days is its distance from 568 over the track's 97 pixels times 30.
TEST(Slider, KnobDaysCountOverTheWholeTrackWidth) {
    const SliderGeometry g{568, 97, 17};
    struct Move {
        double left, x;
        std::int16_t grab;
        double after;
    };
    const Move moves[] = {
        {568, 10, 5, 573}, {600, -100, 5, 568}, {600, 200, 5, 648}, {640, 8, 0, 648},
        {568, 2.5, 0, 570},  // 570.5 rounds to the even 570
        {568, 3.5, 0, 572},
    };
    for (const Move& m : moves) EXPECT_EQ(KnobLeftAfterMove(g, m.left, m.x, m.grab), m.after) << m.left << " " << m.x;

    struct Days {
        double left;
        std::int32_t days;
    };
    const Days days[] = {
        {568, 0}, {648, 25},  // the right end of the drag: 80 / 97 x 30 = 24.74
        {608, 12},            // 40 px: 12.37
        {665, 30},            // the track's right edge, where start-up puts 30
        {569, 0}, {570, 1},   // 0.31 and 0.62 days
        {700, 30}, {500, 0},
    };
    for (const Days& d : days) EXPECT_EQ(RecentDaysOfKnob(g, d.left), d.days) << d.left;
    // Start-up places the knob at 568 + 97 x days / 30; a release there gives the days back.
    for (std::int32_t n = 0; n <= 30; ++n) EXPECT_EQ(RecentDaysOfKnob(g, KnobLeftOfDays(g, n)), n) << n;
    EXPECT_EQ(KnobLeftOfDays(g, 30), 665);
    EXPECT_EQ(KnobLeftOfDays(g, 45), 665);
    EXPECT_EQ(KnobLeftOfDays(g, 12), 606.8f);
    EXPECT_FLOAT_EQ(KnobDays(g, 608), 40.0f / 97.0f * 30.0f);
    EXPECT_FLOAT_EQ(KnobDays(g, 606.8f), 12.0f);

    EXPECT_EQ(KnobGrab(4.5), 4);
    EXPECT_EQ(KnobGrab(5.5), 6);
    EXPECT_EQ(KnobGrab(1e9), 32767);
    // A track no wider than the knob: it stays at the left, 0 days.
    const SliderGeometry narrow{10, 17, 17};
    EXPECT_EQ(KnobLeftAfterMove(narrow, 10, 50, 0), 10);
    EXPECT_EQ(RecentDaysOfKnob(narrow, 10), 0);
    EXPECT_EQ(RecentDaysOfKnob(SliderGeometry{10, 0, 17}, 10), 0) << "no track: no division by zero";
}

TEST(SavedFolders, LongPathsShowTheirLastThirteenCharacters) {
    struct Case {
        std::wstring path, shown;
    };
    const Case cases[] = {
        {L"", L""},
        {L"D:\\pics", L"D:\\pics"},
        {L"D:\\3D\\Model\\a", L"D:\\3D\\Model\\a"},                    // 13: whole
        {L"D:\\3D\\Models\\a", L"...:\\3D\\Models\\a"},                // 14
        {L"D:\\3D\\Models\\Chairs", L"...Models\\Chairs"},             // 19
        {L"D:\\模型库\\中式家\\椅子", L"D:\\模型库\\中式家\\椅子"},  // 13 characters
        {L"D:\\模型库\\中式家具\\椅子", L"...:\\模型库\\中式家具\\椅子"},
        {L"E:\\素材\\模型库\\中式家具\\椅子", L"...材\\模型库\\中式家具\\椅子"},
        // A character outside the basic plane is one character.
        {L"D:\\图\\\U0002A6A5\U0002A6A5\\模型\\家具", L"D:\\图\\\U0002A6A5\U0002A6A5\\模型\\家具"},
        {L"DD:\\图\\\U0002A6A5\U0002A6A5\\模型\\家具", L"...D:\\图\\\U0002A6A5\U0002A6A5\\模型\\家具"},
        {L"x\U0002A6A5123456789012", L"...\U0002A6A5123456789012"},
    };
    for (const Case& c : cases) EXPECT_EQ(SavedFolderText(c.path), c.shown) << testing::PrintToString(c.path);
}

TEST(Pictures, ExactLowerCaseExtensions) {
    struct Case {
        const wchar_t* name;
        bool picture;
    };
    const Case cases[] = {
        {L"a.jpg", true}, {L"a.png", true},  {L"a.bmp", true},   {L"bmp", true},      {L"a.b.jpg", true},
        {L"a.JPG", false}, {L"a.jpeg", false}, {L"a.jpg.txt", false}, {L"a.", false}, {L"jpg.", false},
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPictureName(c.name), c.picture) << testing::PrintToString(std::wstring(c.name));

    ResultRecord r;
    SetBarePicture(r, L"D:\\pics\\", L"chair.v2.jpg");
    EXPECT_EQ(r.Slot(kSlotPicture), L"D:\\pics\\chair.v2.jpg");
    EXPECT_EQ(r.Slot(kSlotModel), L"D:\\pics\\chair.v2");
    EXPECT_EQ(r.Slot(kSlotFileName), L"chair.v2.jpg");
    ResultRecord bare;
    SetBarePicture(bare, L"D:\\pics\\", L"bmp");
    EXPECT_EQ(bare.Slot(kSlotPicture), L"D:\\pics\\bmp");
    EXPECT_EQ(bare.Slot(kSlotModel), L"");
}

TEST(Keywords, PickedPresetsJoinWithOneBlank) {
    EXPECT_EQ(WithPickedKeyword(L"", L"木"), L"木");
    EXPECT_EQ(WithPickedKeyword(L"木", L"桌"), L"木 桌");
    EXPECT_EQ(WithPickedKeyword(L" ", L"桌"), L"  桌");
}
