// The pop-up menu's layout, hit test, access-key rule and placement, as tables.
#include <gtest/gtest.h>

#include "kaldrien/menus/menu_layout.h"

#include <cmath>

namespace kaldrien::menus {
namespace {

// The width becomes the larger of Begin's width and the caption width plus 70, rounded: 60 gives
// 130; 20 and 30 leave 100; 30.5 gives 100.5, so 100; 31.5 gives 102; 40.5 gives 110.
TEST(MenuLayout, ACaptionWiderThanTheMenuWidensItButNotTheBandsBefore) {
    struct Case {
        double captionWidth;
        long width;
    } cases[] = {{60, 130}, {20, 100}, {30, 100}, {30.5, 100}, {31.5, 102}, {40.5, 110}};  // round halves to even
    for (const Case& c : cases) {
        MenuItems m;
        m.Begin(100);
        m.Add(1, 0, L"x", 0, 0, 0, c.captionWidth);
        EXPECT_EQ(m.width(), c.width) << c.captionWidth;
    }
    MenuItems m;
    m.Begin(100);
    m.Add(1, 0, L"a", 0, 0, 0, 10);
    m.Add(2, 1, L"wide separator", 0, 0, 0, 60);   // a separator's caption counts too
    EXPECT_EQ(m.width(), 130);
    // A band's width is the menu width less 6 at the moment it is added, so a later, wider caption
    // does not reach back: 100 - 6 = 94 here, but 130 - 6 = 124 for the separator.
    EXPECT_EQ(m.items()[0].item.w, 94);   // taken when it was added
    EXPECT_EQ(m.items()[1].item.w, 124);
    EXPECT_TRUE(m.items()[1].caption.empty());
}

// Begin sets the height to the top margin of 3. Text bands are 22 high and separators 4, so the
// items sit at y 3, 25 and 29, and the height reaches 51 before End adds 3 for 54.
TEST(MenuLayout, BandsStackBetweenMarginsAndEndAddsTheBottomOnce) {
    MenuItems m;
    m.Begin(109);
    m.Add(1, 0, L"Open", 7, 16, 16, 20);
    m.Add(-1, 7, L"", 7, 16, 16, 0);      // any kind but 0 and 2 is a separator
    m.Add(3, 2, L"More", 0, 16, 16, 20);
    ASSERT_EQ(m.items().size(), 3u);
    EXPECT_EQ(m.items()[0].item.y, 3);
    EXPECT_EQ(m.items()[1].item.y, 25);
    EXPECT_EQ(m.items()[1].item.h, 4);
    EXPECT_EQ(m.items()[1].kind(), Kind::Split);
    EXPECT_EQ(m.items()[1].icon, 0);
    EXPECT_EQ(m.items()[2].item.y, 29);
    EXPECT_EQ(m.items()[2].text.x, 38);
    EXPECT_EQ(m.items()[0].icon, 7);
    EXPECT_EQ(m.items()[2].iconW, 0);    // no icon: its size is not kept
    EXPECT_EQ(m.items()[0].captionLen, 4);
    EXPECT_EQ(m.height(), 51);
    m.End();
    EXPECT_EQ(m.height(), 54);
    m.End();
    EXPECT_EQ(m.height(), 54) << "a second EndMenu adds no second margin";
    m.Add(4, 0, L"Late", 0, 0, 0, 10);    // an item after EndMenu follows the last band
    // End's margin is not counted as a band, so the late item starts at 51, not 54, and the next
    // End makes 51 + 22 + 3 = 76.
    EXPECT_EQ(m.items()[3].item.y, 51);
    m.End();
    EXPECT_EQ(m.height(), 76);
    m.Begin(109);
    EXPECT_EQ(m.height(), 3);
    EXPECT_EQ(m.items().size(), 4u) << "BeginMenu keeps the items";
}

// HitTest returns an index into items, not an item id. It counts only points strictly inside a
// command band, with x between 3 and the width, both excluded; edges, margins and the separator's
// 25..29 band give -1.
TEST(MenuLayout, HitTestFindsCommandBandsStrictlyInsideOnly) {
    MenuItems m;
    m.Begin(109);
    m.Add(1, 0, L"a", 0, 0, 0, 10);   // 3..25
    m.Add(2, 1, L"", 0, 0, 0, 0);     // 25..29
    m.Add(3, 2, L"b", 0, 0, 0, 10);   // 29..51
    m.End();
    struct Case {
        long x, y, index;
    } cases[] = {
        {50, 14, 0}, {4, 4, 0}, {3, 14, -1}, {108, 14, 0}, {109, 14, -1},   // x in (3, width)
        {50, 3, -1}, {50, 25, -1}, {50, 27, -1}, {50, 29, -1}, {50, 30, 2}, {50, 50, 2}, {50, 51, -1},
        {50, 1, -1}, {-5, 14, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(m.HitTest(c.x, c.y), c.index) << c.x << "," << c.y;
}

// k is the 1-based position of the key character, or 0 when there is none, and keys holds that
// character in lower case: in "Save &As" the A is seventh. Here a run of two ampersands marks
// nothing, a run of one or three marks the next character, and a trailing ampersand gives 0.
TEST(MenuLayout, AccessKeyFollowsTheLastAmpersandOfAnEvenRun) {
    struct Case {
        const wchar_t* caption;
        int k;
        bool set;
        const wchar_t* keys;
        const wchar_t *before, *key, *after;
    } cases[] = {
        {L"&File", 2, true, L"f", L"", L"F", L"ile"},
        {L"Save &As", 7, true, L"a", L"Save ", L"A", L"s"},
        {L"A&&B", 0, true, L"", L"A&&B", L"", L""},
        {L"&A&B", 4, true, L"b", L"&A", L"B", L""},
        {L"X&", 0, true, L"", L"X&", L"", L""},
        {L"Plain", 0, true, L"", L"Plain", L"", L""},
        {L"&&&x", 4, true, L"x", L"&&", L"x", L""},
        {L"&", 0, false, L"", L"&", L"", L""},
        {L"", 0, false, L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        const AccessKey a = FindAccessKey(c.caption);
        EXPECT_EQ(a.k, c.k) << c.caption;
        EXPECT_EQ(a.set, c.set) << c.caption;
        EXPECT_EQ(a.keys, c.keys) << c.caption;
        // SplitCaption drops only the marking ampersand and keeps earlier ones, so "&&&x" splits
        // into "&&" and x. With k at 0, the whole caption goes into before.
        const CaptionRuns r = SplitCaption(c.caption, a.k);
        EXPECT_EQ(r.before, c.before) << c.caption;
        EXPECT_EQ(r.key, c.key) << c.caption;
        EXPECT_EQ(r.after, c.after) << c.caption;
    }
}

// Icons are centred in a 32-wide column and a 22-high band, and rounding comes after the band top
// is added: width 13 gives 9.5, so left 10; height 13 at top 3 gives 7.5, so y 8. A 32-high icon
// at top 29 rises to 24.
TEST(MenuLayout, IconsCentreInTheColumnWithHalvesToEven) {
    struct Case {
        float top;
        long w, h;
        int left, y;
    } cases[] = {{3, 16, 16, 8, 6}, {3, 15, 15, 8, 6}, {3, 13, 13, 10, 8}, {29, 32, 32, 0, 24}, {3, 0, 0, 16, 14}};
    for (const Case& c : cases) {
        const IconSpot s = IconPlace(c.top, c.w, c.h);
        EXPECT_EQ(s.left, c.left) << c.w;
        EXPECT_EQ(s.top, c.y) << c.h;
    }
}

// A 109 x 54 menu opens at the given point, or one pixel under the cursor or the parent. Near the
// bottom it opens above instead: 1 pixel above a cursor or parent, 2 above a point. Past the right
// edge a plain menu is pulled in to 1024 - 109, while a submenu flips to 600 - 109 + 2.
TEST(MenuLayout, PlacementBelowAboveAndBesideItsAnchorInTheMonitorsWorkArea) {
    const Box work{0, 0, 1024, 738};
    const Box parent{600, 200, 680, 220};        // 20 high
    struct Case {
        const char* name;
        Box work;
        long x, y;
        bool hasParent, submenu;
        long cursorX, cursorY;
        long wantX, wantTop;
    } cases[] = {
        {"at a point", work, 300, 400, false, false, 0, 0, 300, 400},
        {"under the cursor", work, -1, -1, false, false, 500, 300, 500, 301},
        {"above the cursor near the bottom", work, -1, -1, false, false, 500, 700, 500, 700 - 54 - 1},
        {"under the parent", work, -1, 5, true, false, 0, 0, 600, 221},
        {"above the parent near the bottom", Box{0, 0, 1024, 250}, -1, -1, true, false, 0, 0, 600, 200 - 54 - 1},
        {"pulled in from the right edge", work, 1000, 100, false, false, 0, 0, 1024 - 109, 100},
        {"a point past the bottom opens above it", work, 10, 730, false, false, 0, 0, 10, 730 - 54 - 2},
        {"submenu flips to the parent's left", work, 950, 100, true, true, 0, 0, 600 - 109 + 2, 100},
        {"submenu near the bottom", work, 300, 700, true, true, 0, 0, 300, 700 - 54 + 26},
        {"never above or left of the work area", Box{0, 30, 1024, 738}, -50, 10, false, false, 0, 0, 0, 30},
        {"a monitor left of the primary", Box{-1280, 0, 0, 1024}, -100, 100, false, false, 0, 0, -109, 100},
        {"a monitor above the primary", Box{0, -768, 1024, 0}, 10, -30, false, false, 0, 0, 10, -30 - 54 - 2},
    };
    for (const Case& c : cases) {
        MenuPlaceArgs a;
        a.work = c.work;
        a.w = 109;
        a.h = 54;
        a.x = c.x;
        a.y = c.y;
        a.hasParent = c.hasParent;
        a.parent = parent;
        a.submenu = c.submenu;
        a.cursorX = c.cursorX;
        a.cursorY = c.cursorY;
        // A submenu near the bottom rises by 54 - 26. No menu starts above or left of the work
        // area, even when the work area lies at negative coordinates.
        const MenuSpot s = PlaceMenu(a);
        EXPECT_EQ(s.x, c.wantX) << c.name;
        EXPECT_EQ(s.top, c.wantTop) << c.name;
    }
}

// Each bar is 10 wider than its caption, plus 18 with an icon. The next bar starts one pixel
// before the previous one ends, rounded: after a 34.5-wide bar at 2, that is 35.5, so 36. Text
// starts 4 into the bar, plus 18 with an icon.
TEST(BarLayout, ItemsFollowEachOtherOverlappingByOnePixel) {
    struct Case {
        const char* name;
        long icon1, icon2;
        double a, b;
        long text1, text2;
        RectF bar1, bar2;
    } cases[] = {
        {"no icons", 0, 0, 24, 30, 6, 39, {2, 0, 34, 22}, {35, 0, 40, 22}},
        {"first with an icon", 9, 0, 24, 30, 24, 57, {2, 0, 52, 22}, {53, 0, 40, 22}},
        {"second with an icon", 0, 9, 24, 30, 6, 57, {2, 0, 34, 22}, {35, 0, 58, 22}},
        {"halves to even", 0, 0, 24.5, 30, 6, 40, {2, 0, 34.5f, 22}, {36, 0, 40, 22}},
    };
    for (const Case& c : cases) {
        BarItem first, second;
        first.icon = c.icon1;
        second.icon = c.icon2;
        PlaceBarItem(first, nullptr, 0, c.a, 400);
        PlaceBarItem(second, &first, c.a, c.b, 400);
        EXPECT_EQ(first.textX, c.text1) << c.name;
        EXPECT_EQ(second.textX, c.text2) << c.name;
        for (auto [got, want] : {std::pair{first.bar, c.bar1}, std::pair{second.bar, c.bar2}}) {
            EXPECT_FLOAT_EQ(got.x, want.x) << c.name;
            EXPECT_FLOAT_EQ(got.w, want.w) << c.name;
            EXPECT_FLOAT_EQ(got.h, 22) << c.name;
        }
        EXPECT_EQ(second.captionBox.left, c.text2);
        EXPECT_EQ(second.captionBox.top, 6);
        EXPECT_EQ(second.captionBox.right, 400);
        EXPECT_EQ(second.captionBox.bottom, 21);
        // Whole pixels: the strict hit test gives each to one item, with no gap.
        const std::vector<BarItem> items{first, second};
        EXPECT_EQ(BarHitTest(items, first.bar.x), -1) << c.name;
        EXPECT_EQ(BarHitTest(items, first.bar.x + 1), 0) << c.name;
        for (long x = static_cast<long>(first.bar.x) + 1; x < second.bar.x + second.bar.w; ++x)
            EXPECT_NE(BarHitTest(items, x), -1) << c.name << " x " << x;
        // On the shared pixel ceil(second.bar.x) the first item wins, because the hit test
        // excludes each bar's left edge.
        EXPECT_EQ(BarHitTest(items, std::ceil(second.bar.x)), 0) << c.name;
        EXPECT_EQ(BarHitTest(items, std::ceil(second.bar.x) + 1), 1) << c.name;
        EXPECT_EQ(BarHitTest(items, second.bar.x + second.bar.w), -1) << c.name;
    }
}

// Grades 0 to 500 are accepted, with up to 1025 items each, and a refused Add changes no count.
// Children returns the items of that grade whose frontKey matches exactly, ampersand included, in
// the order added, so id 5's "File" is left out.
TEST(BarLayout, SubItemsKeepTheirGradesAndMatchTheirParentExactly) {
    SubItemTable t;
    auto item = [](const wchar_t* key, long id) {
        SubItem s;
        s.frontKey = key;
        s.id = id;
        return s;
    };
    ASSERT_TRUE(t.Add(0, item(L"&File", 1)));
    ASSERT_TRUE(t.Add(1, item(L"Open", 2)));
    ASSERT_TRUE(t.Add(0, item(L"&File", 3)));
    ASSERT_TRUE(t.Add(1, item(L"Open", 4)));
    ASSERT_TRUE(t.Add(0, item(L"File", 5)));
    EXPECT_EQ(t.GradeCount(0), 3);
    EXPECT_EQ(t.GradeCount(1), 2);
    EXPECT_EQ(t.GradeCount(7), 0);
    std::vector<long> ids;
    for (const SubItem* s : t.Children(0, L"&File")) ids.push_back(s->id);
    EXPECT_EQ(ids, (std::vector<long>{1, 3}));
    EXPECT_EQ(t.Children(1, L"open").size(), 0u) << "case-sensitive";
    EXPECT_EQ(t.Children(1, L"Open").size(), 2u);
    EXPECT_TRUE(t.Children(3, L"Open").empty());
    EXPECT_FALSE(t.Add(501, item(L"x", 9)));
    EXPECT_FALSE(t.Add(-1, item(L"x", 9)));
    EXPECT_TRUE(t.Add(500, item(L"x", 9)));
    // Grade 1 already holds 2 items; these 1023 bring it to the limit of 1025.
    for (int i = 2; i < 1025; ++i) ASSERT_TRUE(t.Add(1, item(L"y", i)));
    EXPECT_EQ(t.GradeCount(1), 1025);
    EXPECT_FALSE(t.Add(1, item(L"y", 0))) << "a 1026th item of a grade";
    EXPECT_EQ(t.GradeCount(1), 1025);
}

}  // namespace
}  // namespace kaldrien::menus
