// The result list and its packed records.
#include <gtest/gtest.h>

#include <string>

#include "sorvane/catalogue/result_list.h"

using sorvane::catalogue::ResultList;
using sorvane::catalogue::ResultRecord;

namespace {

TEST(ResultList, IndexZeroIsAlwaysThereAndEmpty) {
    ResultList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Record(0), nullptr);
    EXPECT_EQ(list.Record(1), nullptr);
    EXPECT_EQ(list.Slot(1, 17), L"");
    EXPECT_FALSE(list.SetSlot(0, 1, L"x"));
    EXPECT_FALSE(list.SetSlot(1, 1, L"x"));

    list.SizeTo(3);
    EXPECT_EQ(list.Count(), 3);
    ASSERT_TRUE(list.SetSlot(3, 17, L"D:\\c.jpg"));
    ASSERT_TRUE(list.SetSlot(1, 1, L"1"));
    EXPECT_EQ(list.Append(), 4);
    EXPECT_TRUE(list.Record(4)->IsEmpty());
    list.SizeTo(3);  // keeps the records that fit
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Slot(3, 17), L"D:\\c.jpg");
    EXPECT_EQ(list.Slot(1, 1), L"1");
    list.SizeTo(5);  // new records are empty
    EXPECT_EQ(list.Slot(5, 17), L"");
    EXPECT_EQ(list.Slot(3, 17), L"D:\\c.jpg");
    list.SizeTo(-2);
    EXPECT_EQ(list.Count(), 0);
    list.SizeTo(1);
    EXPECT_EQ(list.Slot(1, 1), L"");
    list.Empty();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Record(1), nullptr);
}

TEST(ResultRecord, SlotsKeepTheirTextsWhateverIsWrittenAround) {
    ResultRecord r;
    for (int s = 0; s < ResultRecord::kSlots; ++s) EXPECT_EQ(r.Slot(s), L"");
    EXPECT_EQ(r.HeapBytes(), 0u);
    // Write every slot, in a scattered order, with texts of varied length.
    auto text = [](int s) { return std::wstring(static_cast<size_t>(s % 7), L'a' + static_cast<wchar_t>(s)) + L"图"; };
    for (int s : {17, 0, 27, 1, 22, 5, 16, 3, 26, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 23, 24, 25})
        r.SetSlot(s, text(s));
    for (int s = 0; s < ResultRecord::kSlots; ++s) EXPECT_EQ(r.Slot(s), text(s)) << s;
    // Shorten one, empty another, write a slot from a view of itself.
    r.SetSlot(17, L"x");
    r.SetSlot(5, L"");
    r.SetSlot(22, r.Slot(16));
    EXPECT_EQ(r.Slot(17), L"x");
    EXPECT_EQ(r.Slot(5), L"");
    EXPECT_EQ(r.Slot(22), text(16));
    EXPECT_EQ(r.Slot(18), text(18));
    // Slot numbers out of range are ignored.
    r.SetSlot(28, L"no");
    r.SetSlot(-1, L"no");
    EXPECT_EQ(r.Slot(28), L"");
    // Copies are independent.
    ResultRecord copy = r;
    copy.SetSlot(1, L"changed");
    EXPECT_EQ(r.Slot(1), text(1));
    EXPECT_EQ(copy.Slot(1), L"changed");
    EXPECT_EQ(copy.Slot(27), text(27));
}

// About 300 bytes per record beyond its text, for a listing of records with
// the slots a catalogue row fills.
TEST(ResultList, ARecordCostsLittleBeyondItsText) {
    ResultList list;
    constexpr int n = 1000;
    list.SizeTo(n);
    size_t textBytes = 0;
    for (int i = 1; i <= n; ++i) {
        for (int s : {1, 2, 3, 4, 5, 8, 9, 10, 11, 16, 17, 18, 22, 23, 24, 25, 26, 27}) {
            const std::wstring t = L"D:\\模型库\\" + std::to_wstring(i * 31 + s);
            list.SetSlot(i, s, t);
            textBytes += t.size() * sizeof(wchar_t);
        }
    }
    const double overhead = static_cast<double>(list.MemoryBytes() - textBytes) / n;
    EXPECT_LT(overhead, 300.0);
}

}  // namespace
