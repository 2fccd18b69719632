/*
 * Keeps a listing's records cheaply. ResultRecord packs its 28 slot texts into one heap block:
 * cumulative end offsets, then the characters. ResultList keeps one key per index: a positive row
 * id read lazily from a RowSource, 0 for an empty record, or a negative number for a record it
 * owns in a deque. Row reads go through a ring of 512 records, filled in batches by ReadAround.
 * Writing a record, or a row-watch notice before the catalogue changes, moves the record into the
 * owned store so it keeps what was listed. The list is registered as a row watch only while it has
 * a source; Empty, Swap and the destructor keep that registration in step.
 */
#include "sorvane/catalogue/result_list.h"

#include <algorithm>
#include <cstring>

namespace sorvane::catalogue {
namespace {

// Block layout: kSlots end offsets (uint32, in characters, cumulative), then
// the characters of slots 0..27 one after another.
constexpr std::size_t kHeader = ResultRecord::kSlots * sizeof(std::uint32_t);

// Example: a record of 10 characters in all takes 28 * 4 + 10 * sizeof(wchar_t) bytes.
std::size_t BlockBytes(std::uint32_t chars) { return kHeader + std::size_t{chars} * sizeof(wchar_t); }

}  // namespace

ResultRecord::ResultRecord(const ResultRecord& other) {
    if (other.block_) {
        // The last end offset is the total character count, so it sizes the whole block.
        const std::size_t bytes = BlockBytes(other.End(kSlots - 1));
        block_ = std::make_unique_for_overwrite<std::byte[]>(bytes);
        std::memcpy(block_.get(), other.block_.get(), bytes);
    }
}

ResultRecord& ResultRecord::operator=(const ResultRecord& other) {
    // Copies into a temporary and then moves it in, so the old block is freed only after the copy
    // has succeeded.
    if (this != &other) *this = ResultRecord(other);
    return *this;
}

std::uint32_t ResultRecord::End(int s) const {
    std::uint32_t e;
    // The offset is copied out of the byte block rather than read through a cast pointer, so no
    // uint32 object is accessed through the byte array.
    std::memcpy(&e, block_.get() + std::size_t(s) * sizeof(std::uint32_t), sizeof e);
    return e;
}

std::wstring_view ResultRecord::Slot(int s) const {
    if (!block_ || s < 0 || s >= kSlots) return {};
    // Example: for the texts "ab", "" and "c" the ends begin 2, 2, 3, so slot 2 runs from End(1) =
    // 2 to End(2) = 3 and gives "c".
    const std::uint32_t begin = s == 0 ? 0 : End(s - 1);
    const std::uint32_t end = End(s);
    const auto* text = reinterpret_cast<const wchar_t*>(block_.get() + kHeader);
    return std::wstring_view(text + begin, end - begin);
}

void ResultRecord::SetSlots(const std::array<std::wstring_view, kSlots>& slots) {
    std::size_t total = 0;
    for (const auto& t : slots) total += t.size();
    // When every slot is empty no block is kept, so IsEmpty is true and HeapBytes is 0.
    if (total == 0) {
        block_.reset();
        return;
    }
    auto block = std::make_unique_for_overwrite<std::byte[]>(BlockBytes(static_cast<std::uint32_t>(total)));
    auto* text = reinterpret_cast<wchar_t*>(block.get() + kHeader);
    std::uint32_t end = 0;
    for (int s = 0; s < kSlots; ++s) {
        const auto& t = slots[static_cast<std::size_t>(s)];
        if (!t.empty()) std::memcpy(text + end, t.data(), t.size() * sizeof(wchar_t));
        end += static_cast<std::uint32_t>(t.size());
        std::memcpy(block.get() + std::size_t(s) * sizeof(std::uint32_t), &end, sizeof end);
    }
    block_ = std::move(block);  // the views above may point into the old block
}

void ResultRecord::SetSlot(int s, std::wstring_view text) {
    if (s < 0 || s >= kSlots) return;
    std::array<std::wstring_view, kSlots> slots;
    // All the current slots are gathered as views of the old block; SetSlots builds a new block
    // from them.
    for (int k = 0; k < kSlots; ++k) slots[static_cast<std::size_t>(k)] = Slot(k);
    slots[static_cast<std::size_t>(s)] = text;
    // `text` may be a view of this record: SetSlots reads every view before
    // it lets the old block go.
    SetSlots(slots);
}

std::size_t ResultRecord::HeapBytes() const { return block_ ? BlockBytes(End(kSlots - 1)) : 0; }

namespace {

constexpr size_t kHeld = 512;  // rows read that stay at hand

// A shared record that is always empty. It is returned for an index with key 0 and for a row that
// could not be read; it is only ever handed out as const.
const ResultRecord& EmptyRecord() {
    static const ResultRecord empty;
    return empty;
}

}  // namespace

// keys_ starts with the single entry for index 0, so Count is 0.
ResultList::ResultList() : keys_(1, 0) {}

ResultList::~ResultList() { Unwatch(); }

// The new list starts empty and swaps, so other is left as an empty list.
ResultList::ResultList(ResultList&& other) : ResultList() { Swap(other); }

ResultList& ResultList::operator=(ResultList&& other) {
    if (this != &other) {
        // Emptying first drops this list's records and its row watch before it takes other's.
        Empty();
        Swap(other);
    }
    return *this;
}

void ResultList::ForgetCached() {
    std::vector<Held>().swap(held_);
    heldAt_.clear();
    nextHeld_ = 0;
    // Swapping with empty vectors frees their memory as well, which clear alone would not do.
    std::vector<std::pair<std::int64_t, int>>().swap(byRow_);
}

void ResultList::Empty() {
    std::vector<std::int64_t>(1, 0).swap(keys_);
    std::deque<ResultRecord>().swap(owned_);
    source_.reset();
    ForgetCached();
    Unwatch();
}

void ResultList::SetRows(std::vector<std::int64_t> ids, std::shared_ptr<RowSource> source) {
    Empty();
    if (ids.empty()) return;
    // A 0 is put in front for index 0, so ids[k] becomes the key of index k + 1.
    ids.insert(ids.begin(), 0);
    keys_ = std::move(ids);
    source_ = std::move(source);
    if (!source_) {
        // Without a source no row can be read, so every record is empty and no watch is
        // registered.
        std::fill(keys_.begin(), keys_.end(), 0);
        return;
    }
    Watch();
    // A row id that is no key (none of the catalogue's own rows has one)
    // is read at once.
    for (int i = 1; i <= Count(); ++i) {
        const std::int64_t id = keys_[static_cast<size_t>(i)];
        if (IsRow(id)) continue;
        ResultRecord record;
        bool found = false;
        source_->Read(&id, 1, &record, &found);
        keys_[static_cast<size_t>(i)] = 0;
        if (found) Own(i, std::move(record));
    }
}

void ResultList::SizeTo(int n) {
    if (n < 0) n = 0;
    const int count = Count();
    if (n < count) {
        // Records appended last go first, so their space goes back too.
        for (int i = count; i > n; --i) {
            const std::int64_t key = keys_[static_cast<size_t>(i)];
            if (key < 0) {
                const auto k = static_cast<size_t>(-(key + 1));
                if (k + 1 == owned_.size()) owned_.pop_back();
                else owned_[k].Clear();
            }
            // A ring entry for a removed index is cleared and unmapped, so a later record at that
            // index is not served stale text.
            if (auto it = heldAt_.find(i); it != heldAt_.end()) {
                held_[it->second].record.Clear();
                heldAt_.erase(it);
            }
        }
    }
    keys_.resize(static_cast<size_t>(n) + 1, 0);
}

int ResultList::Append() {
    keys_.push_back(0);
    return Count();
}

// An owned record replaces any ring copy for the index; the ring slot is freed and reused later.
// Each call appends to owned_, and the key -(size) points at the new back entry.
ResultRecord& ResultList::Own(int i, ResultRecord record) {
    if (auto it = heldAt_.find(i); it != heldAt_.end()) {
        held_[it->second].record.Clear();
        heldAt_.erase(it);
    }
    owned_.push_back(std::move(record));
    keys_[static_cast<size_t>(i)] = -static_cast<std::int64_t>(owned_.size());
    return owned_.back();
}

// Reads record i and the rows after it that are not at hand, in one go.
void ResultList::ReadAround(int i) const {
    std::int64_t ids[RowSource::kMaxRows];
    int at[RowSource::kMaxRows];
    size_t n = 0;
    // Looks up to 128 indices ahead (4 * kMaxRows) and gathers at most 32 row ids not yet in the
    // ring. Indices already owned or empty are skipped.
    const int last = std::min(Count(), i + 4 * static_cast<int>(RowSource::kMaxRows));
    for (int j = i; j <= last && n < RowSource::kMaxRows; ++j) {
        const std::int64_t key = keys_[static_cast<size_t>(j)];
        if (!IsRow(key) || heldAt_.count(j)) continue;
        ids[n] = key;
        at[n++] = j;
    }
    std::array<ResultRecord, RowSource::kMaxRows> records;
    bool found[RowSource::kMaxRows] = {};
    // Nothing is kept of a read that failed: the next look tries again.
    if (n == 0 || !source_ || !source_->Read(ids, n, records.data(), found)) return;
    if (held_.capacity() < kHeld) held_.reserve(kHeld);
    for (size_t k = 0; k < n; ++k) {
        // A row gone from the catalogue reads as an empty record.
        size_t place = nextHeld_;
        if (held_.size() < kHeld) {
            place = held_.size();
            held_.emplace_back();
        } else {
            // The old index is unmapped only if its mapping still points at this slot. Own may
            // have unmapped it already, and a newer read may have mapped that index to another
            // slot.
            if (auto old = heldAt_.find(held_[place].index); old != heldAt_.end() && old->second == place)
                heldAt_.erase(old);
            nextHeld_ = (nextHeld_ + 1) % kHeld;
        }
        held_[place].index = at[k];
        held_[place].record = found[k] ? std::move(records[k]) : ResultRecord();
        heldAt_[at[k]] = place;
    }
}

const ResultRecord* ResultList::Cached(int i) const {
    auto it = heldAt_.find(i);
    if (it == heldAt_.end()) {
        ReadAround(i);
        it = heldAt_.find(i);
        // When the read failed or found nothing, nothing is cached and the empty record comes
        // back; the next call tries the read again.
        if (it == heldAt_.end()) return &EmptyRecord();
    }
    return &held_[it->second].record;
}

ResultRecord* ResultList::Record(int i) {
    if (!IsRecord(i)) return nullptr;
    const std::int64_t key = keys_[static_cast<size_t>(i)];
    if (key < 0) return &owned_[static_cast<size_t>(-(key + 1))];
    // Writing an empty record first gives it its own owned record. Writing one read from a row
    // first copies the row's text into an owned record, so from then on it no longer follows the
    // row.
    if (key == 0) return &Own(i, ResultRecord());
    ResultRecord copy(*Cached(i));
    return &Own(i, std::move(copy));
}

const ResultRecord* ResultList::Record(int i) const {
    if (!IsRecord(i)) return nullptr;
    const std::int64_t key = keys_[static_cast<size_t>(i)];
    if (key < 0) return &owned_[static_cast<size_t>(-(key + 1))];
    if (key == 0) return &EmptyRecord();
    return Cached(i);
}

std::wstring_view ResultList::Slot(int i, int s) const {
    const ResultRecord* r = Record(i);
    return r ? r->Slot(s) : std::wstring_view();
}

bool ResultList::SetSlot(int i, int s, std::wstring_view text) {
    if (!IsRecord(i)) return false;
    // The text is copied first because SetSlot may read it after Record has moved or dropped the
    // ring entry it points into.
    const std::wstring kept(text);  // `text` may be a view of a record read from a row
    Record(i)->SetSlot(s, kept);
    return true;
}

std::vector<int> ResultList::Find(int s, std::wstring_view text) const {
    const std::wstring wanted(text);
    // Rows not yet written hold what the catalogue holds: the source names
    // the few that may match, when it can.
    std::vector<std::int64_t> rows;
    // When the source can name candidate rows, any row-backed record outside that set is skipped
    // without being read. Owned and empty records are always compared.
    const bool narrowed = source_ && source_->RowsWith(s, wanted, rows);
    std::sort(rows.begin(), rows.end());
    std::vector<int> found;
    for (int i = 1; i <= Count(); ++i) {
        const std::int64_t key = keys_[static_cast<size_t>(i)];
        if (narrowed && IsRow(key) && !std::binary_search(rows.begin(), rows.end(), key)) continue;
        if (Slot(i, s) == wanted) found.push_back(i);
    }
    return found;
}

void ResultList::IndicesOf(std::int64_t rowId, std::vector<int>& out) {
    // The row-id-to-index table is sorted once and kept until the listing changes. Entries whose
    // index no longer holds that row (now owned, or cut by SizeTo) are filtered out by the key
    // check.
    if (byRow_.empty()) {
        for (int i = 1; i <= Count(); ++i)
            if (IsRow(keys_[static_cast<size_t>(i)])) byRow_.emplace_back(keys_[static_cast<size_t>(i)], i);
        std::sort(byRow_.begin(), byRow_.end());
    }
    for (auto it = std::lower_bound(byRow_.begin(), byRow_.end(), std::make_pair(rowId, 0));
         it != byRow_.end() && it->first == rowId; ++it) {
        const int i = it->second;
        if (i <= Count() && keys_[static_cast<size_t>(i)] == rowId) out.push_back(i);  // else no longer read from it
    }
}

void ResultList::BeforeRowWrite(const std::wstring& database, const std::wstring& table, std::int64_t rowId,
                                const rt::data::Recordset& row) {
    if (!source_ || !IsRow(rowId)) return;
    std::vector<int> indices;
    IndicesOf(rowId, indices);
    // Only indices still read from this row are affected. Each gets its own copy of the row as it
    // is before the write, so the listing keeps showing what was listed.
    if (indices.empty() || !source_->Holds(database, table)) return;
    ResultRecord before;
    source_->Copy(row, before);
    for (const int i : indices) Own(i, ResultRecord(before));
}

void ResultList::BeforeTableEmptied(const std::wstring& database, const std::wstring& table) {
    if (!source_ || !source_->Holds(database, table)) return;
    // Each record as its row still is, read before the rows go.
    for (int i = 1; i <= Count(); ++i) {
        if (!IsRow(keys_[static_cast<size_t>(i)])) continue;
        ResultRecord copy(*Cached(i));
        Own(i, std::move(copy));
    }
}

void ResultList::Watch() {
    if (!source_ || watching_) return;
    // The runtime is told about this object by its pointer, so the watch has to follow the object
    // and not its data.
    rt::data::AddRowWatch(this);
    watching_ = true;
}

void ResultList::Unwatch() {
    if (watching_) rt::data::RemoveRowWatch(this);
    watching_ = false;
}

void ResultList::Swap(ResultList& other) {
    // Both watches are dropped before the exchange and set again after it. Each list is then
    // watched exactly when it ends up holding a source.
    Unwatch();
    other.Unwatch();
    keys_.swap(other.keys_);
    owned_.swap(other.owned_);
    source_.swap(other.source_);
    held_.swap(other.held_);
    heldAt_.swap(other.heldAt_);
    std::swap(nextHeld_, other.nextHeld_);
    byRow_.swap(other.byRow_);
    Watch();
    other.Watch();
}

std::size_t ResultList::MemoryBytes() const {
    std::size_t bytes = keys_.capacity() * sizeof(std::int64_t) + byRow_.capacity() * sizeof(byRow_[0]);
    for (const auto& r : owned_) bytes += sizeof(ResultRecord) + r.HeapBytes();
    // Map entries are counted as four pointers each, an estimate of their node cost.
    bytes += held_.capacity() * sizeof(Held) + heldAt_.size() * 4 * sizeof(void*);
    for (const auto& h : held_) bytes += h.record.HeapBytes();
    return bytes;
}

}  // namespace sorvane::catalogue
