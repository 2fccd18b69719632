#include "sorvane/catalogue/result_list.h"

#include <cstring>

namespace sorvane::catalogue {
namespace {

// Block layout: kSlots end offsets (uint32, in characters, cumulative), then
// the characters of slots 0..27 one after another.
constexpr std::size_t kHeader = ResultRecord::kSlots * sizeof(std::uint32_t);

std::size_t BlockBytes(std::uint32_t chars) { return kHeader + std::size_t{chars} * sizeof(wchar_t); }

}  // namespace

ResultRecord::ResultRecord(const ResultRecord& other) {
    if (other.block_) {
        const std::size_t bytes = BlockBytes(other.End(kSlots - 1));
        block_ = std::make_unique_for_overwrite<std::byte[]>(bytes);
        std::memcpy(block_.get(), other.block_.get(), bytes);
    }
}

ResultRecord& ResultRecord::operator=(const ResultRecord& other) {
    if (this != &other) *this = ResultRecord(other);
    return *this;
}

std::uint32_t ResultRecord::End(int s) const {
    std::uint32_t e;
    std::memcpy(&e, block_.get() + std::size_t(s) * sizeof(std::uint32_t), sizeof e);
    return e;
}

std::wstring_view ResultRecord::Slot(int s) const {
    if (!block_ || s < 0 || s >= kSlots) return {};
    const std::uint32_t begin = s == 0 ? 0 : End(s - 1);
    const std::uint32_t end = End(s);
    const auto* text = reinterpret_cast<const wchar_t*>(block_.get() + kHeader);
    return std::wstring_view(text + begin, end - begin);
}

void ResultRecord::SetSlots(const std::array<std::wstring_view, kSlots>& slots) {
    std::size_t total = 0;
    for (const auto& t : slots) total += t.size();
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
    for (int k = 0; k < kSlots; ++k) slots[static_cast<std::size_t>(k)] = Slot(k);
    slots[static_cast<std::size_t>(s)] = text;
    // `text` may be a view of this record: SetSlots reads every view before
    // it lets the old block go.
    SetSlots(slots);
}

std::size_t ResultRecord::HeapBytes() const { return block_ ? BlockBytes(End(kSlots - 1)) : 0; }

void ResultList::Empty() {
    records_.clear();
    records_.shrink_to_fit();
    records_.resize(1);
}

void ResultList::SizeTo(int n) {
    if (n < 0) n = 0;
    records_.resize(static_cast<std::size_t>(n) + 1);
    records_[0].Clear();
}

int ResultList::Append() {
    records_.emplace_back();
    return Count();
}

std::wstring_view ResultList::Slot(int i, int s) const {
    const ResultRecord* r = Record(i);
    return r ? r->Slot(s) : std::wstring_view();
}

bool ResultList::SetSlot(int i, int s, std::wstring_view text) {
    ResultRecord* r = Record(i);
    if (!r) return false;
    r->SetSlot(s, text);
    return true;
}

std::size_t ResultList::MemoryBytes() const {
    std::size_t bytes = records_.capacity() * sizeof(ResultRecord);
    for (const auto& r : records_) bytes += r.HeapBytes();
    return bytes;
}

}  // namespace sorvane::catalogue
