// The list box's arithmetic: collection slots, row flags, row walks, the
// sort order, icon keys and text-file lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessavo/listbox/list_rules.h"

namespace tessavo::list {
namespace {

// Reads positions 1 through count() with at(), because Slots is one-based.
std::vector<int> Entries(const Slots<int>& s) {
    std::vector<int> r;
    for (int i = 1; i <= s.count(); ++i) r.push_back(s.at(i));
    return r;
}

TEST(ListSlots, InsertPlacesByIndexOrAppends) {
    struct Case {
        int index;
        std::vector<int> expected;
    };
    // Indices -1, 0, 4 (count + 1) and 5 all append. Indices 1 and 3 insert before the entry
    // already at that position.
    const Case cases[] = {
        {-1, {1, 2, 3, 9}}, {0, {1, 2, 3, 9}}, {5, {1, 2, 3, 9}}, {4, {1, 2, 3, 9}},
        {1, {9, 1, 2, 3}},  {3, {1, 2, 9, 3}},
    };
    for (const Case& c : cases) {
        Slots<int> s;
        // Starts from 1, 2, 3 appended in order, then places 9 at the case's index.
        for (int v : {1, 2, 3}) s.Insert(v, -1);
        s.Insert(9, c.index);
        EXPECT_EQ(Entries(s), c.expected) << "index " << c.index;
    }
}

// Capacity moves in steps of 1000. The first insert allocates 1000, and the 1001st grows it to
// 2000.
TEST(ListSlots, CapacityGrowsAndShrinksInSteps) {
    Slots<int> s;
    EXPECT_EQ(s.capacity(), 0);
    // On an empty, unallocated array, at() yields 0 and Remove does nothing rather than faulting.
    EXPECT_EQ(s.at(1), 0);
    s.Remove(1);
    EXPECT_EQ(s.count(), 0);
    s.Insert(1, -1);
    EXPECT_EQ(s.capacity(), 1000);
    for (int i = 2; i <= 1001; ++i) s.Insert(i, -1);
    EXPECT_EQ(s.capacity(), 2000);
    // Remove returns the removed value. Position 500 still holds 500 at this point.
    EXPECT_EQ(s.Remove(500), 500);
    EXPECT_EQ(s.capacity(), 2000) << "count 1000";
    s.Remove(1);
    // With exactly 1000 entries the capacity stays at 2000. Dropping to 999 shrinks it one step to
    // 1000.
    EXPECT_EQ(s.capacity(), 1000) << "count 999";
    // With 1 and 500 removed, the first entry is 2 and the last is 1001.
    EXPECT_EQ(s.at(1), 2);
    EXPECT_EQ(s.at(s.count()), 1001);
    while (s.count() > 0) s.Remove(s.count());
    // Removing every entry one by one never shrinks the capacity below the first step.
    EXPECT_EQ(s.capacity(), 1000);
    int dropped = 0;
    s.Clear([&](int) { ++dropped; });
    EXPECT_EQ(s.capacity(), 1000) << "an empty array is left alone";
    s.Insert(7, -1);
    s.Insert(8, -1);
    std::vector<int> order;
    s.Clear([&](int v) { order.push_back(v); });
    EXPECT_EQ(order, (std::vector<int>{7, 8})) << "released first to last";
    // Clear on a non-empty array releases the storage completely.
    EXPECT_EQ(s.capacity(), 0);
}

TEST(RowFlags, FlagsMoveWithInsertedAndRemovedRows) {
    RowFlags f;
    // Three rows are inserted and only row 2 is set, so count() is 1.
    for (int i = 1; i <= 3; ++i) f.Insert(i, i == 2);
    EXPECT_EQ(f.count(), 1);
    f.Insert(1, false);   // the selected row moves to 3
    EXPECT_FALSE(f.Get(2));
    EXPECT_TRUE(f.Get(3));
    EXPECT_EQ(f.count(), 1);
    f.Set(4, true);
    f.Remove(2);          // rows 3 and 4 move to 2 and 3
    EXPECT_TRUE(f.Get(2));
    EXPECT_TRUE(f.Get(3));
    EXPECT_FALSE(f.Get(4));
    EXPECT_EQ(f.count(), 2);
    f.Set(0, true);       // the spare entry counts for no row
    f.Set(40, true);      // outside: ignored
    EXPECT_EQ(f.count(), 2);
    EXPECT_TRUE(f.Get(0));
    EXPECT_FALSE(f.Get(40));
    f.Invert();
    // Rows 1 to 3 held false, true, true. Inverting gives true, false, false, so the count is 1.
    EXPECT_EQ(f.count(), 1);
    EXPECT_TRUE(f.Get(1));
    f.Permute({2, 3, 1});  // new row k is old row order[k-1]
    // With order {2, 3, 1}, new rows 1 and 2 take old rows 2 and 3, which were clear. New row 3
    // takes old row 1, the only one set.
    EXPECT_FALSE(f.Get(1));
    EXPECT_FALSE(f.Get(2));
    EXPECT_TRUE(f.Get(3));
    // Reset(3) clears every flag, the spare entry 0 included.
    f.Reset(3);
    EXPECT_EQ(f.count(), 0);
    EXPECT_FALSE(f.Get(0));
}

// Rows 1 to n are h twips high (255 by default). Any position outside that range has height 0.
HeightOf Uniform(int n, int h = 255) {
    return [n, h](int p) { return p >= 1 && p <= n ? h : 0; };
}

TEST(RowWalks, HitRowVisibleAndFittingRows) {
    struct Hit {
        int top, count;
        double y;
        int row;
    };
    // With 255-twip rows from top 1: y 254 is row 1, y 255 starts row 2, and y 764 is the last
    // twip of row 3. y 765 is below and gives 0. From top 2, y 0 hits row 2.
    const Hit hits[] = {
        {1, 3, 254, 1}, {1, 3, 255, 2}, {1, 3, 764, 3}, {1, 3, 765, 0}, {1, 0, 10, 0}, {2, 3, 0, 2}, {2, 3, 600, 0},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(HitRow(Uniform(h.count), h.top, h.count, h.y), h.row) << h.top << " " << h.y;
    // 1000 twips hold three full rows (765 twips). A fourth row would need 1020.
    EXPECT_EQ(VisibleRows(Uniform(10), 1, 10, 1000), 3);
    EXPECT_EQ(VisibleRows(Uniform(10), 8, 10, 1000), 3);
    EXPECT_EQ(VisibleRows(Uniform(0), 1, 0, 1000), 0);
    EXPECT_EQ(VisibleRows(Uniform(2), -1, 2, 1000), 4) << "positions below 1 fit with no height";
    EXPECT_EQ(FittingRows(Uniform(10), 1, 10, 1000), 3);
    EXPECT_EQ(FittingRows(Uniform(2), 1, 2, 1000), 3) << "the one beyond the last item counts";
}

TEST(RowWalks, HoverScanGivesRowOffsetAndRepaintCount) {
    // y 300 falls in row 2, one past TopIndex 1, giving offset 1. Three rows fit in 1000 twips.
    EXPECT_EQ(ScanHover(Uniform(10), 1, 10, 1000, 300).offset, 1);
    EXPECT_EQ(ScanHover(Uniform(10), 1, 10, 1000, 300).rows, 3);
    // y 700 lies below the 510 twips that two rows fill.
    const HoverScan below = ScanHover(Uniform(2), 1, 2, 1000, 700);
    EXPECT_EQ(below.offset, -1) << "below every row: TopIndex - 1";
    EXPECT_EQ(below.rows, 2) << "the walk ran out: ListCount";
}

// SortOrderOf returns source indices. The views point into texts, which lives until the function
// returns.
std::vector<std::wstring> Sorted(std::vector<std::wstring> texts, bool ascending) {
    std::vector<std::wstring_view> views(texts.begin(), texts.end());
    std::vector<std::wstring> out;
    for (int i : SortOrderOf(views, ascending)) out.push_back(texts[static_cast<size_t>(i)]);
    return out;
}

TEST(SortOrder, BinaryCaseSensitiveAndStable) {
    // B sorts before a and b, so texts compare by code unit, not case-folded.
    EXPECT_EQ(Sorted({L"b", L"B", L"a"}, true), (std::vector<std::wstring>{L"B", L"a", L"b"}));
    EXPECT_EQ(Sorted({L"a", L"c", L"b"}, false), (std::vector<std::wstring>{L"c", L"b", L"a"}));
    // U+4E2D follows z because its code unit is larger.
    EXPECT_EQ(Sorted({L"ab", L"a", L"\u4E2D", L"z"}, true), (std::vector<std::wstring>{L"a", L"ab", L"z", L"\u4E2D"}));
    std::vector<std::wstring_view> same{L"x", L"a", L"x", L"x"};
    // Ascending puts the lone a (index 1) first, then the x's at 0, 2 and 3 in their original
    // order. Descending also keeps the x's in order.
    EXPECT_EQ(SortOrderOf(same, true), (std::vector<int>{1, 0, 2, 3})) << "equal texts keep their order";
    EXPECT_EQ(SortOrderOf(same, false), (std::vector<int>{0, 2, 3, 1}));
}

TEST(IconKeys, ByTypeExtensionAndSize) {
    struct Case {
        const wchar_t* path;
        int type, size;
        const wchar_t* key;
    };
    // Keys join a name part and a size code: size 16 gives 1, and both 32 and 7 give 3. Extensions
    // are lower-cased. exe and lnk files key on their full path. A path without an extension gives
    // ":no ext". A dot in a folder name is taken as the extension start. Folders key as ":folder",
    // and type 3 uses the path.
    const Case cases[] = {
        {L"C:\\d\\a.txt", 1, 16, L"txt:1"},
        {L"C:\\d\\b.TXT", 1, 16, L"txt:1"},
        {L"C:\\d\\c.exe", 1, 16, L"C:\\d\\c.exe:1"},
        {L"C:\\d\\c.LNK", 1, 32, L"C:\\d\\c.LNK:3"},
        {L"C:\\d\\noext", 1, 16, L":no ext:1"},
        {L"C:\\d.x\\noext", 1, 16, L"x\\noext:1"},
        {L"C:\\d\\sub", 2, 16, L":folder:1"},
        {L"C:\\d\\sub", 2, 32, L":folder:3"},
        {L"C:\\", 3, 16, L"C:\\:1"},
        {L"C:\\d\\a.txt", 0, 7, L"txt:3"},
    };
    for (const Case& c : cases) EXPECT_EQ(IconKey(c.path, c.type, c.size), c.key) << c.path;
}

TEST(IconCacheBound, DropsTheLeastRecentlyUsed) {
    int alive = 0;
    // Counts live instances through alive. The move constructor nulls the source, so one counted
    // value decrements only once.
    struct Counted {
        int* alive = nullptr;
        explicit Counted(int* a = nullptr) : alive(a) { if (alive) ++*alive; }
        Counted(Counted&& o) noexcept : alive(std::exchange(o.alive, nullptr)) {}
        // Move assignment swaps pointers. The overwritten value's counter goes to the source and
        // is released when that temporary dies.
        Counted& operator=(Counted&& o) noexcept { std::swap(alive, o.alive); return *this; }
        ~Counted() { if (alive) --*alive; }
    };
    {
        LruCache<Counted> cache(2);
        cache.Add(L"a", Counted(&alive));
        cache.Add(L"b", Counted(&alive));
        ASSERT_TRUE(cache.Find(L"a"));   // a is now the most recent
        // Adding c beyond capacity 2 drops b, the least recently used entry.
        cache.Add(L"c", Counted(&alive));
        EXPECT_EQ(cache.size(), 2u);
        EXPECT_EQ(alive, 2) << "the dropped value is destroyed";
        EXPECT_TRUE(cache.Find(L"a"));
        EXPECT_FALSE(cache.Find(L"b"));
        // Re-adding an existing key replaces its value. Size stays 2, and the old value is
        // destroyed.
        cache.Add(L"a", Counted(&alive));
        EXPECT_EQ(cache.size(), 2u);
        EXPECT_EQ(alive, 2);
    }
    // Leaving the scope destroys the cache, and with it both remaining values.
    EXPECT_EQ(alive, 0);
}

TEST(TextLines, SplitOnlyAtCrLf) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L"a\r\nb\r\n", {L"a", L"b", L""}},
        {L"a\rb\nc", {L"a\rb\nc"}},
        {L"a\r\r\n\nb", {L"a\r", L"\nb"}},
    };
    // Only CR LF splits a text. A lone CR or LF stays in the text, a trailing CR LF gives an empty
    // last line, and an empty text gives no lines. In "a\r\r\n\nb", the first CR stays in line one
    // and the LF starts line two.
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(std::wstring(c.text));
    EXPECT_TRUE(HoldsLineBreak(L"x\r\ny"));
    EXPECT_FALSE(HoldsLineBreak(L"x\ry\n"));
    // Unlike SplitLines, an empty text counts as one line.
    EXPECT_EQ(LineCount(L""), 1);
    // Here CR, LF and CR LF each count as a break, giving 4 lines.
    EXPECT_EQ(LineCount(L"a\r\nb\rc\nd"), 4);
}

}  // namespace
}  // namespace tessavo::list
