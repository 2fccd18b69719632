// The list box's arithmetic without Windows calls: the growable slots of the
// item collection, the per-row flags, row walks (hit-test, fitting rows,
// hover scan), the text sort order, icon keys and the text-file lines.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace tessavo::list {

// A 1-based array of entries that grows and shrinks in steps of 1000
// slots; slot 0 is never used.
template <typename T>
class Slots {
public:
    static constexpr int kStep = 1000;

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    // Entry i (1..count); T{} outside.
    T at(int i) const { return i >= 1 && i <= count_ ? slots_[static_cast<size_t>(i)] : T{}; }
    T& ref(int i) { return slots_[static_cast<size_t>(i)]; }

    // Puts v at `index` (1..count+1), or at the end for any other index.
    // Returns the position taken. The vector may throw: then nothing changed.
    int Insert(T v, int index) {
        if (count_ == capacity_) {
            slots_.resize(static_cast<size_t>(capacity_ + kStep) + 1);
            capacity_ += kStep;
        }
        ++count_;
        if (index < 1 || index > count_) index = count_;
        for (int i = count_; i > index; --i) slots_[static_cast<size_t>(i)] = slots_[static_cast<size_t>(i) - 1];
        slots_[static_cast<size_t>(index)] = v;
        return index;
    }
    // Takes entry `index` out (1..count) and returns it; T{} outside.
    T Remove(int index) {
        if (index < 1 || index > count_) return T{};
        T v = slots_[static_cast<size_t>(index)];
        for (int i = index; i < count_; ++i) slots_[static_cast<size_t>(i)] = slots_[static_cast<size_t>(i) + 1];
        slots_[static_cast<size_t>(count_)] = T{};
        --count_;
        if (capacity_ - kStep > count_) {
            capacity_ -= kStep;
            slots_.resize(static_cast<size_t>(capacity_) + 1);
        }
        return v;
    }
    // Empties the array (capacity 0); the entries are handed to `drop` first, in order.
    template <typename Drop>
    void Clear(Drop drop) {
        if (count_ == 0) return;
        const int n = count_;
        count_ = 0;
        std::vector<T> old;
        old.swap(slots_);
        capacity_ = 0;
        slots_.resize(1);
        for (int i = 1; i <= n; ++i) drop(old[static_cast<size_t>(i)]);
    }
    // Reorders entries 1..count: new entry k is old entry order[k-1].
    void Permute(const std::vector<int>& order) {
        std::vector<T> moved(order.size());
        for (size_t k = 0; k < order.size(); ++k) moved[k] = slots_[static_cast<size_t>(order[k])];
        for (size_t k = 0; k < order.size(); ++k) slots_[k + 1] = moved[k];
    }

private:
    int count_ = 0;
    int capacity_ = 0;
    std::vector<T> slots_ = std::vector<T>(1);
};

// The selected and checked flag of every row, entry 0 the spare one that a
// press on no row uses. Counts cover rows 1..rows only.
class RowFlags {
public:
    int rows() const { return rows_; }
    bool Get(int i) const { return i >= 0 && i < static_cast<int>(f_.size()) && f_[static_cast<size_t>(i)]; }
    // Sets entry i (ignored outside the array).
    void Set(int i, bool on);
    int count() const { return count_; }
    // A row added at position p (1..rows+1) with the given flag; later rows move up.
    void Insert(int p, bool on);
    // Row p (1..rows) removed; later rows move down.
    void Remove(int p);
    void Reset(int rows);          // rows 0..rows+1 all false
    void SetAll(bool on);          // rows 1..rows
    void Invert();                 // rows 1..rows
    // New row k is old row order[k-1] (1-based row numbers).
    void Permute(const std::vector<int>& order);

private:
    std::vector<std::uint8_t> f_ = std::vector<std::uint8_t>(2, 0);
    int rows_ = 0;
    int count_ = 0;
};

// The height of the item at a position (0 for a position without an item).
using HeightOf = std::function<int(int position)>;

// The row under y (twips from the top of the row of `top`): the first
// position whose running total of heights passes y; 0 below the last row.
int HitRow(const HeightOf& height, int top, int count, double y);

// Rows wholly shown from `top` in a control `controlHeight` twips high: the
// positions counted before the running total reaches controlHeight - 30.
int VisibleRows(const HeightOf& height, int top, int count, int controlHeight);

// The hover and leave walks of the check-box style: the positions passed
// before the running total reaches controlHeight - 50 (the one beyond the
// last item included when the walk runs out first).
int FittingRows(const HeightOf& height, int top, int count, int controlHeight);

// The hover scan: the row offset under y (-1 below every row walked) and
// the number of rows to repaint.
struct HoverScan {
    int offset;
    int rows;
};
HoverScan ScanHover(const HeightOf& height, int top, int count, int controlHeight, double y);

// The order of a stable sort of texts, binary (code unit by code unit):
// order[k] is the 0-based index of the text that goes to place k.
std::vector<int> SortOrderOf(const std::vector<std::wstring_view>& texts, bool ascending);

// Values by key, at most `capacity` of them: adding one more drops the
// least recently found or added (its value is destroyed).
template <typename V>
class LruCache {
public:
    explicit LruCache(size_t capacity) : capacity_(capacity) {}
    // The value under key (null when absent); it becomes the most recent.
    V* Find(const std::wstring& key) {
        auto it = map_.find(key);
        if (it == map_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }
    V& Add(const std::wstring& key, V value) {
        if (auto it = map_.find(key); it != map_.end()) {
            order_.erase(it->second);
            map_.erase(it);
        }
        order_.emplace_front(key, std::move(value));
        map_[key] = order_.begin();
        while (map_.size() > capacity_) {
            map_.erase(order_.back().first);
            order_.pop_back();
        }
        return order_.front().second;
    }
    size_t size() const { return map_.size(); }

private:
    using Order = std::list<std::pair<std::wstring, V>>;
    size_t capacity_;
    Order order_;
    std::unordered_map<std::wstring, typename Order::iterator> map_;
};

// The icon-cache key of a full path.
std::wstring IconKey(std::wstring_view path, int listType, int iconSize);

// The lines of a text file: split at CR LF only; empty text gives none.
std::vector<std::wstring> SplitLines(std::wstring_view text);

// True when a text holds CR LF and so would come back as several lines.
bool HoldsLineBreak(std::wstring_view text);

// Lines a text spans when drawn (at CR, LF or CR LF); 1 for empty text.
int LineCount(std::wstring_view text);

}  // namespace tessavo::list
