// The picture list combo's items and the arithmetic of its list, without
// Windows calls: the item list with its numbers, the row layout for a
// selected row, the hit test, the fitting of texts and the panel's height.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kaldrien::imagecombo {

struct Item {
    long id = 0;               // 1-based position
    std::int32_t icon = 0;     // picture handle of the host; 0 = none
    std::wstring text1, text2;
    float textLeft = 0, rowTop = 0, rowWidth = 0, rowHeight = 0;   // laid out by Layout
};

// Row measures.
inline constexpr float kSelectedHeight = 48, kNeighbourHeight = 44, kSmallHeight = 24, kFirstTop = 3;

class Items {
public:
    long count() const { return static_cast<long>(items_.size()); }
    const Item& at(long id) const { return items_[static_cast<size_t>(id - 1)]; }   // 1..count
    Item& at(long id) { return items_[static_cast<size_t>(id - 1)]; }
    const std::vector<Item>& all() const { return items_; }

    void Add(std::wstring text1, std::wstring text2, std::int32_t icon);
    // Removes the item at 1-based `index`; false (nothing changes) outside 1..count.
    bool Remove(long index);
    void Clear() { items_.clear(); }
    // The number of the first item whose first or second text equals `word`
    // exactly; 0 for an empty word or no match.
    long Find(const std::wstring& word) const;

    // Lays the rows out with row `selected` tall (0 or a number that names
    // no row: all small), in a list `width` pixels wide.
    void Layout(long selected, float width);
    // The rows with rowTop < y < rowTop + rowHeight, in order (current layout).
    std::vector<long> RowsAt(float y) const;
    // The first row that reaches below `y` (for drawing from y on); count + 1 when none.
    long FirstRowBelow(float y) const;

private:
    std::vector<Item> items_;
};

// The list's height in twips for `count` items: 330 for none, else
// (23 x count + 76) x 15.
long ListHeightTwips(long count);
// The panel's height in twips: the list's + 40 for up to 8 items, else 3850.
long PanelHeightTwips(long count, long listHeightTwips);

// The text drawn into `room` pixels: the whole text when the room is greater
// than its width, else the shortest prefix for which the room is not greater
// than the width of the prefix and "...", followed by "...".
std::wstring Fit(const std::wstring& text, double room, const std::function<double(const std::wstring&)>& width);

// The scroll value the list shows for a row: row - 8 above 8, else 0.
inline long ScrollValueFor(long row) { return row > 8 ? row - 8 : 0; }

}  // namespace kaldrien::imagecombo
