// The listing the grid shows: ResultRecord, 28 text slots of one entry, and
// ResultList, the records at 1..n with index 0 always present and empty.
// One thread uses a list. No Windows headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/data/data.h"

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

// Where the records of a listing come from when they are first read: rows
// of the catalogue, read by their ids.
class RowSource {
public:
    static constexpr size_t kMaxRows = 32;

    virtual ~RowSource() = default;
    // Records of the rows `ids` (at most kMaxRows): found[k] tells whether
    // out[k] now holds row ids[k] as the row copy makes it, false for a row
    // that is gone. False when the catalogue could not be read (busy).
    virtual bool Read(const std::int64_t* ids, size_t n, ResultRecord* out, bool* found) = 0;
    // Whether the rows of this source are those of `table` in the catalogue
    // file `database`.
    virtual bool Holds(const std::wstring& database, const std::wstring& table) const = 0;
    // The record of the row a record set stands on.
    virtual void Copy(const rt::data::Recordset& row, ResultRecord& out) = 0;
    // The ids of the rows whose slot s may hold `text` (a few more do no
    // harm), found without reading every row; false when the source cannot
    // tell for that slot.
    virtual bool RowsWith(int s, std::wstring_view text, std::vector<std::int64_t>& ids) {
        (void)s, (void)text, (void)ids;
        return false;
    }
};

// The listing: records at 1..n, index 0 always present and empty. A listing
// of catalogue rows holds only their ids and reads each record when it is
// first asked for (a few hundred of them stay at hand); a record that is
// written, and every row of it that the program is about to change or
// delete in the catalogue, is kept as it was listed from then on. So
// readers see the rows as they were when the listing was made, as if every
// record had been copied then.
class ResultList final : private rt::data::RowWatch {
public:
    ResultList();
    ~ResultList();
    ResultList(const ResultList&) = delete;
    ResultList& operator=(const ResultList&) = delete;
    // The listing moves; `other` is left empty.
    ResultList(ResultList&& other);
    ResultList& operator=(ResultList&& other);

    // The list becomes index 0 alone.
    void Empty();
    // The list becomes index 0 and one record per row id, read from
    // `source` when first asked for.
    void SetRows(std::vector<std::int64_t> ids, std::shared_ptr<RowSource> source);
    // Indices 0..n: records that fit are kept, new ones are empty. n < 0 is
    // taken as 0.
    void SizeTo(int n);
    // Adds an empty record at n + 1 and returns its index.
    int Append();
    // n, the last index.
    int Count() const { return static_cast<int>(keys_.size()) - 1; }
    bool IsRecord(int i) const { return i >= 1 && i <= Count(); }

    // Record i for 1 <= i <= n, to write; else nullptr.
    ResultRecord* Record(int i);
    // Record i for 1 <= i <= n, else nullptr; lasts until the record is
    // written or a few hundred other records are read.
    const ResultRecord* Record(int i) const;
    // Slot s of record i; "" when there is no such record. The view lasts as
    // long as the record (above).
    std::wstring_view Slot(int i, int s) const;
    std::wstring SlotText(int i, int s) const { return std::wstring(Slot(i, s)); }
    // False (nothing written) when i is not a record.
    bool SetSlot(int i, int s, std::wstring_view text);
    // The indices, in order, of the records whose slot s is exactly `text`.
    std::vector<int> Find(int s, std::wstring_view text) const;

    // Exchanges the listings of two lists.
    void Swap(ResultList& other);
    // No longer keeps rows that the program changes from now on (until the
    // next listing): for a list set aside while a batch runs that either
    // commits, and then the list is dropped, or leaves every row as it was.
    void StopWatching() { Unwatch(); }

    // Bytes the list holds: its ids, its records and the records at hand.
    std::size_t MemoryBytes() const;

private:
    // keys_[i]: a row id (> 0) read from source_, 0 for an empty record, or
    // -(k + 1) for owned_[k].
    static bool IsRow(std::int64_t key) { return key > 0; }
    ResultRecord& Own(int i, ResultRecord record);
    const ResultRecord* Cached(int i) const;
    void ReadAround(int i) const;
    void ForgetCached();
    void BeforeRowWrite(const std::wstring& database, const std::wstring& table, std::int64_t rowId,
                        const rt::data::Recordset& row) override;
    void BeforeTableEmptied(const std::wstring& database, const std::wstring& table) override;
    void Watch();
    void Unwatch();
    // The indices still read from row `rowId`.
    void IndicesOf(std::int64_t rowId, std::vector<int>& out);

    std::vector<std::int64_t> keys_;
    std::deque<ResultRecord> owned_;
    std::shared_ptr<RowSource> source_;
    // Rows read: a ring of records, the oldest replaced first.
    struct Held {
        int index = 0;
        ResultRecord record;
    };
    mutable std::vector<Held> held_;
    mutable std::unordered_map<int, size_t> heldAt_;
    mutable size_t nextHeld_ = 0;
    // Row ids to indices, made when a write first concerns the source.
    mutable std::vector<std::pair<std::int64_t, int>> byRow_;
    bool watching_ = false;
};

}  // namespace sorvane::catalogue
