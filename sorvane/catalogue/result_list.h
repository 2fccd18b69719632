// The listing the grid shows: ResultRecord, 28 text slots of one entry, and
// ResultList, the records at 1..n with index 0 always present and empty.
// No Windows headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::catalogue {

// Slot numbers of a record.
enum Slot : int {
    kSlotId = 1,
    kSlotName = 2,
    kSlotType = 3,
    kSlotStyle = 4,
    kSlotComplexity = 5,
    kSlotRating = 8,
    kSlotAdded = 9,
    kSlotMade = 10,
    kSlotMaxVersion = 11,
    kSlotKeywords = 16,
    kSlotPicture = 17,
    kSlotModel = 18,
    kSlotFileName = 22,
    kSlotLastUsed = 23,
    kSlotFavourite = 24,
    kSlotCommon = 25,
    kSlotMaterial = 26,
    kSlotModelIsFile = 27,
};

// One record. Its slots are packed into one block (end offsets, then the
// texts), so a record costs one pointer plus about a hundred bytes beyond
// its text; a record with every slot empty holds no block at all.
class ResultRecord {
public:
    static constexpr int kSlots = 28;

    ResultRecord() = default;
    ResultRecord(const ResultRecord& other);
    ResultRecord& operator=(const ResultRecord& other);
    ResultRecord(ResultRecord&&) noexcept = default;
    ResultRecord& operator=(ResultRecord&&) noexcept = default;

    // The slot's text ("" for a slot out of 0..27). The view lasts until the
    // record is next written.
    std::wstring_view Slot(int s) const;
    // Writes one slot; a slot number out of 0..27 is ignored.
    void SetSlot(int s, std::wstring_view text);
    // Writes all slots at once.
    void SetSlots(const std::array<std::wstring_view, kSlots>& slots);
    void Clear() { block_.reset(); }
    bool IsEmpty() const { return !block_; }

    // Heap bytes held for this record (its block).
    std::size_t HeapBytes() const;

private:
    std::uint32_t End(int s) const;
    std::unique_ptr<std::byte[]> block_;
};

class ResultList {
public:
    ResultList() : records_(1) {}

    // The list becomes index 0 alone.
    void Empty();
    // Indices 0..n: records that fit are kept, new ones are empty. n < 0 is
    // taken as 0.
    void SizeTo(int n);
    // Adds an empty record at n + 1 and returns its index.
    int Append();
    // n, the last index.
    int Count() const { return static_cast<int>(records_.size()) - 1; }
    bool IsRecord(int i) const { return i >= 1 && i <= Count(); }

    // Record i for 1 <= i <= n, else nullptr.
    ResultRecord* Record(int i) { return IsRecord(i) ? &records_[static_cast<std::size_t>(i)] : nullptr; }
    const ResultRecord* Record(int i) const {
        return IsRecord(i) ? &records_[static_cast<std::size_t>(i)] : nullptr;
    }
    // Slot s of record i; "" when there is no such record.
    std::wstring_view Slot(int i, int s) const;
    std::wstring SlotText(int i, int s) const { return std::wstring(Slot(i, s)); }
    // False (nothing written) when i is not a record.
    bool SetSlot(int i, int s, std::wstring_view text);

    // Bytes the list holds: its array and every record's block.
    std::size_t MemoryBytes() const;

private:
    std::vector<ResultRecord> records_;
};

}  // namespace sorvane::catalogue
