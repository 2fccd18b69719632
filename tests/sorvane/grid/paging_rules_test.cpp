/*
 * Checks paging arithmetic for a grid of nine cells (3x3) or four (2x2) per page, and an LRU cache
 * bounded by a byte budget. PageCount and ScrollMaxAfterReset work from a record count.
 * RecordsOfPage maps a page to (cell, record) pairs, both counted from 1. The cache tests trace
 * eviction by recency and size, and PutIfRoom, which may not evict keys a predicate keeps.
 */
#include "sorvane/grid/paging_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "sorvane/grid/lru_cache.h"

namespace sorvane::grid {
namespace {

// The mode flag: false for nine cells per page, true for four.
constexpr bool k3x3 = false, k2x2 = true;

// Pages round up and never drop below 1, and the maximum is pages minus one but at least 1: 19 in
// 3x3 is 3 pages, maximum 2; 100000 gives 11112 and 11111.
TEST(Paging, PageCountAndScrollMax) {
    struct Case {
        int records;
        bool mode;
        int pages, max;
    } cases[] = {
        {0, k3x3, 1, 1}, {0, k2x2, 1, 1}, {1, k3x3, 1, 1},  {9, k3x3, 1, 1},  {10, k3x3, 2, 1},
        {18, k3x3, 2, 1}, {19, k3x3, 3, 2}, {4, k2x2, 1, 1}, {5, k2x2, 2, 1}, {9, k2x2, 3, 2},
        {20, k2x2, 5, 4}, {21, k2x2, 6, 5}, {100000, k3x3, 11112, 11111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << (c.mode ? " in 2x2" : " in 3x3"));
        EXPECT_EQ(PageCount(c.records, c.mode), c.pages);
        EXPECT_EQ(ScrollMaxAfterReset(c.records, c.mode), c.max);
    }
}

// Page p starts at record p×n+1, n being 9 or 4: page 4 in 2x2 holds 17 to 20. Pages outside the
// list, negative ones too, give nothing.
TEST(Paging, RecordsOfAPage) {
    using V = std::vector<CellRecord>;
    struct Case {
        const char* name;
        int page, records;
        bool mode;
        V cells;
    } cases[] = {
        {"empty list", 0, 0, k3x3, {}},
        {"page 0 of 3", 0, 3, k3x3, {{1, 1}, {2, 2}, {3, 3}}},
        {"10 in 3x3: page 1 holds record 10 alone", 1, 10, k3x3, {{1, 10}}},
        {"9 in 3x3: page 1 is empty", 1, 9, k3x3, {}},
        {"20 in 2x2: page 4", 4, 20, k2x2, {{1, 17}, {2, 18}, {3, 19}, {4, 20}}},
        {"past the end", 7, 20, k2x2, {}},
        {"before the first", -1, 20, k2x2, {}},
        {"full 3x3 page", 1, 30, k3x3, {{1, 10}, {2, 11}, {3, 12}, {4, 13}, {5, 14}, {6, 15}, {7, 16}, {8, 17}, {9, 18}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordsOfPage(c.page, c.records, c.mode), c.cells);
    }
}

// Sizes come with each Put and Get refreshes recency: a and b make 80, c would make 120, so b, now
// least recent, goes.
TEST(LruCache, EvictsLeastRecentlyUsedWithinTheBudget) {
    LruCache<std::string, int> cache(100);
    EXPECT_TRUE(cache.Put("a", 1, 40));
    EXPECT_TRUE(cache.Put("b", 2, 40));
    ASSERT_NE(cache.Get("a"), nullptr);  // a is now newer than b
    EXPECT_TRUE(cache.Put("c", 3, 40));  // 120 > 100: b goes
    EXPECT_TRUE(cache.Contains("a"));
    EXPECT_FALSE(cache.Contains("b"));
    EXPECT_TRUE(cache.Contains("c"));
    EXPECT_EQ(cache.Bytes(), 80u);

    EXPECT_TRUE(cache.Put("a", 10, 60));  // replacing counts the new size only
    EXPECT_EQ(*cache.Get("a"), 10);
    EXPECT_EQ(cache.Bytes(), 100u);
    EXPECT_TRUE(cache.Put("d", 4, 100));  // exactly the budget: everything else goes
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_FALSE(cache.Put("e", 5, 101));  // larger than the budget: not kept
    EXPECT_FALSE(cache.Contains("e"));
    EXPECT_TRUE(cache.Contains("d"));
    // The peak is checked against the budget after the refused put.
    EXPECT_LE(cache.PeakBytes(), cache.Budget());
    cache.Erase("d");
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_EQ(cache.Get("d"), nullptr);
}

// old, kept and new hold 90; a (40) needs 30 freed, so old goes. b (80) would need 80 freed, but
// new and a give only 70, so nothing moves.
TEST(LruCache, PutIfRoomEvictsOnlyWhatIsNotKept) {
    LruCache<std::string, int> cache(100);
    cache.Put("old", 1, 30);
    cache.Put("kept", 2, 30);
    cache.Put("new", 3, 30);
    const auto keep = [](const std::string& k) { return k == "kept"; };
    EXPECT_TRUE(cache.PutIfRoom("a", 4, 40, keep));  // "old" goes, "kept" stays
    EXPECT_FALSE(cache.Contains("old"));
    EXPECT_TRUE(cache.Contains("kept"));
    EXPECT_TRUE(cache.Contains("new"));
    // 80 more would need "kept": refused, nothing evicted.
    EXPECT_FALSE(cache.PutIfRoom("b", 5, 80, keep));
    EXPECT_FALSE(cache.Contains("b"));
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.Bytes(), 100u);
}

}  // namespace
}  // namespace sorvane::grid
