// The picture list combo's items and list arithmetic without windows:
// numbers after adding and removing, the search by text, the row layout for
// each place of the selected row, the hit test, text fitting and heights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kaldrien/imagecombo/list_model.h"

namespace {

using namespace kaldrien::imagecombo;

// Builds n items named item1 to itemN. With icons, item i gets icon i; without, every icon is 0.
// The Layout tests rely on this to compare text offsets with and without an icon.
Items Make(int n, bool icons = true) {
    Items items;
    for (int i = 1; i <= n; ++i) items.Add(L"item" + std::to_wstring(i), L"", icons ? i : 0);
    return items;
}

// Positions are 1-based. Removing item 2 of 3 moves the old third item to position 2. Its id
// follows the new position (2), but its icon stays 3. Zero, negative and past-the-end indexes are
// refused.
TEST(Items, NumbersFollowPositionsAndARemovalOutOfRangeChangesNothing) {
    Items items = Make(3);
    EXPECT_EQ(items.count(), 3);
    EXPECT_TRUE(items.Remove(2));
    ASSERT_EQ(items.count(), 2);
    EXPECT_EQ(items.at(1).text1, L"item1");
    EXPECT_EQ(items.at(2).text1, L"item3");
    EXPECT_EQ(items.at(2).id, 2);
    EXPECT_EQ(items.at(2).icon, 3);
    for (long bad : {0L, -1L, 3L, 100L}) {
        EXPECT_FALSE(items.Remove(bad)) << bad;
        EXPECT_EQ(items.count(), 2) << bad;
    }
    // An empty list refuses removal, and the first item added to it gets id 1.
    Items empty;
    EXPECT_FALSE(empty.Remove(1));
    EXPECT_EQ(empty.count(), 0);
    empty.Add(L"a", L"", 0);
    EXPECT_EQ(empty.at(1).id, 1);
}

// Find gives the 1-based position of the first item whose first or second text equals the key
// exactly, or 0 if none does. Item 4 matches "needle" through its second text, so it wins over
// item 6. Case matters, a prefix is not enough, and an empty key finds nothing even though every
// second text here is empty.
TEST(Items, FindMatchesEitherTextExactlyInListOrder) {
    Items items;
    for (const wchar_t* t : {L"one", L"two", L"three"}) items.Add(t, L"", 0);
    items.Add(L"four", L"needle", 0);
    items.Add(L"five", L"", 0);
    items.Add(L"needle", L"", 0);
    items.Add(L"ABC", L"", 0);
    EXPECT_EQ(items.Find(L""), 0);
    EXPECT_EQ(items.Find(L"needle"), 4);
    EXPECT_EQ(items.Find(L"abc"), 0);
    EXPECT_EQ(items.Find(L"ABC"), 7);
    EXPECT_EQ(items.Find(L"thre"), 0);
}

// Rows start at top 3. A plain row is 24 high, the selected row 48 and its neighbours 44. Each top
// is the previous top plus the previous height. For 4 rows with row 2 selected: 3+44=47, 47+48=95,
// 95+44=139. A selection of 0, or one past the count (7 of 5), leaves every row at 24.
TEST(Layout, RowsForEachPlaceOfTheSelectedRow) {
    struct Case {
        int count;
        long selected;
        std::vector<std::pair<float, float>> rows;   // top, height
    } cases[] = {
        {5, 0, {{3, 24}, {27, 24}, {51, 24}, {75, 24}, {99, 24}}},
        {3, 1, {{3, 48}, {51, 44}, {95, 24}}},
        {4, 2, {{3, 44}, {47, 48}, {95, 44}, {139, 24}}},
        {3, 3, {{3, 24}, {27, 44}, {71, 48}}},
        {1, 1, {{3, 48}}},
        {5, 7, {{3, 24}, {27, 24}, {51, 24}, {75, 24}, {99, 24}}},
        {6, 4, {{3, 24}, {27, 24}, {51, 44}, {95, 48}, {143, 44}, {187, 24}}},
    };
    for (const Case& c : cases) {
        Items items = Make(c.count);
        items.Layout(c.selected, 200);
        for (long i = 1; i <= c.count; ++i) {
            EXPECT_EQ(items.at(i).rowTop, c.rows[static_cast<size_t>(i - 1)].first) << c.selected << ":" << i;
            EXPECT_EQ(items.at(i).rowHeight, c.rows[static_cast<size_t>(i - 1)].second) << c.selected << ":" << i;
            EXPECT_EQ(items.at(i).rowWidth, 200);
            // With an icon the text starts as far in as the row is high; without one it starts at
            // 3.
            EXPECT_EQ(items.at(i).textLeft, c.rows[static_cast<size_t>(i - 1)].second) << "with an icon";
        }
    }
    Items plain = Make(3, false);
    plain.Layout(2, 100);
    for (long i = 1; i <= 3; ++i) EXPECT_EQ(plain.at(i).textLeft, 3) << "without an icon";
}

// Layout here gives rows at 3 (44 high), 47 (48), 95 (44) and 139 (24). RowsAt excludes a row's
// top edge: 47 and 3 hit nothing, while 48 and 94.5 hit row 2, and 200 lies past the last bottom
// at 163. The FirstRowBelow results fit "first row whose bottom exceeds y": 100 gives row 3, whose
// bottom is 139, and 163 gives count + 1.
TEST(Layout, HitTestIsStrictAndFindsTheFirstRowInView) {
    Items items = Make(4);
    items.Layout(2, 100);   // 3 (44), 47 (48), 95 (44), 139 (24)
    EXPECT_EQ(items.RowsAt(47), std::vector<long>{});
    EXPECT_EQ(items.RowsAt(48), std::vector<long>{2});
    EXPECT_EQ(items.RowsAt(94.5f), std::vector<long>{2});
    EXPECT_EQ(items.RowsAt(3), std::vector<long>{});
    EXPECT_EQ(items.RowsAt(200), std::vector<long>{});
    EXPECT_EQ(items.FirstRowBelow(0), 1);
    EXPECT_EQ(items.FirstRowBelow(47), 2);
    EXPECT_EQ(items.FirstRowBelow(100), 3);
    EXPECT_EQ(items.FirstRowBelow(163), 5);
}

// At 6 pixels a character, a prefix plus "..." counts as fitting only when strictly narrower than
// the room. With room 24, "a..." is 24 wide and does not fit, "..." (18) does, and one character
// past the empty prefix gives "a...". When nothing fits, one character is still shown.
TEST(Fitting, WholeWhenItFitsElseOneCharacterPastTheLongestPrefixThatFits) {
    auto width = [](const std::wstring& t) { return 6.0 * static_cast<double>(t.size()); };   // 6 pixels a character
    struct Case {
        const wchar_t* text;
        double room;
        const wchar_t* drawn;
    } cases[] = {
        {L"abcdef", 37, L"abcdef"},        // 36 < 37
        {L"abcdef", 36, L"abc..."},        // room not greater than 6 x 6: "abc..." is 36 wide
        {L"abcdef", 30, L"ab..."},
        {L"abcdef", 24, L"a..."},
        {L"abcdef", 5, L"a..."},
        {L"", 0, L"..."},
    };
    for (const auto& c : cases) EXPECT_EQ(Fit(c.text, c.room, width), c.drawn) << c.text << " " << c.room;
}

// Only these points are fixed here. The panel for 9 items (3850) is lower than for 8 (3940).
// ScrollValueFor gives 4 for 12 items and 0 for 8.
TEST(Heights, ListAndPanelHeightsInTwips) {
    EXPECT_EQ(ListHeightTwips(0), 330);
    EXPECT_EQ(ListHeightTwips(5), 2865);
    EXPECT_EQ(PanelHeightTwips(3, ListHeightTwips(3)), 2215);
    EXPECT_EQ(PanelHeightTwips(8, ListHeightTwips(8)), 3940);
    EXPECT_EQ(PanelHeightTwips(9, ListHeightTwips(9)), 3850);
    EXPECT_EQ(ScrollValueFor(12), 4);
    EXPECT_EQ(ScrollValueFor(8), 0);
}

}  // namespace
