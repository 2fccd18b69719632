/*
 * Keeps the combo's items in a vector addressed by 1-based number, and Add and Remove keep each id
 * equal to its position. Layout stores a top, height, text indent and width in every row for one
 * selected number, and RowsAt and FirstRowBelow read those stored fields back, so after an Add or
 * Remove they answer from old places until Layout runs again. Free functions give list and panel
 * heights and shorten a text against a width measure the caller passes in.
 */
#include "kaldrien/imagecombo/list_model.h"

namespace kaldrien::imagecombo {

void Items::Add(std::wstring text1, std::wstring text2, std::int32_t icon) {
    Item it;
    it.text1 = std::move(text1);
    it.text2 = std::move(text2);
    it.icon = icon;
    items_.push_back(std::move(it));
    // The id is set after the push, so count() already includes the new item: the third Add gets
    // id 3.
    items_.back().id = count();
}

bool Items::Remove(long index) {
    if (index < 1 || index > count()) return false;
    items_.erase(items_.begin() + (index - 1));
    // Later items shift down one place, so renumbering from index on keeps id equal to position:
    // removing 2 of 4 turns the old 3 and 4 into 2 and 3.
    for (long i = index; i <= count(); ++i) at(i).id = i;
    return true;
}

long Items::Find(const std::wstring& word) const {
    if (word.empty()) return 0;
    for (const Item& it : items_)
        if (it.text1 == word || it.text2 == word) return it.id;
    return 0;
}

void Items::Layout(long selected, float width) {
    auto place = [&](Item& it, float top, float height, float textLeftWithIcon) {
        it.rowTop = top;
        it.rowHeight = height;
        it.textLeft = it.icon != 0 ? textLeftWithIcon : 3;
        it.rowWidth = width;
    };
    const long n = count();
    for (long i = 1; i <= n; ++i) {
        Item& it = at(i);
        const float top = i == 1 ? kFirstTop : at(i - 1).rowTop + at(i - 1).rowHeight;
        if (i != selected) {
            place(it, top, kSmallHeight, kSmallHeight);
            continue;
        }
        // Example, 5 rows with row 3 selected: rows 1 and 2 first get tops 3 and 27 at height 24;
        // row 2 is then re-placed at 27 with height 44, row 3 at 71 with height 48 and row 4 at
        // 119 with height 44, and i skips to row 5, whose top becomes 163.
        if (i == 1) {
            place(it, kFirstTop, kSelectedHeight, kSelectedHeight);
        } else {
            Item& before = at(i - 1);
            place(before, before.rowTop, kNeighbourHeight, kNeighbourHeight);
            place(it, before.rowTop + kNeighbourHeight, kSelectedHeight, kSelectedHeight);
        }
        if (i < n) {
            place(at(i + 1), it.rowTop + kSelectedHeight, kNeighbourHeight, kNeighbourHeight);
            ++i;   // the row after is laid out
        }
    }
}

std::vector<long> Items::RowsAt(float y) const {
    std::vector<long> rows;
    for (const Item& it : items_)
        if (it.rowTop < y && y < it.rowTop + it.rowHeight) rows.push_back(it.id);
    return rows;
}

long Items::FirstRowBelow(float y) const {
    // Rows are laid out top down without gaps: a binary search.
    long lo = 1, hi = count() + 1;
    while (lo < hi) {
        const long mid = (lo + hi) / 2;
        const Item& it = at(mid);
        if (it.rowTop + it.rowHeight <= y) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

long ListHeightTwips(long count) { return count <= 0 ? 330 : (23 * count + 76) * 15; }

long PanelHeightTwips(long count, long listHeightTwips) { return count <= 8 ? listHeightTwips + 40 : 3850; }

std::wstring Fit(const std::wstring& text, double room, const std::function<double(const std::wstring&)>& width) {
    if (room > width(text)) return text;
    for (size_t n = 1; n <= text.size(); ++n) {
        std::wstring prefix = text.substr(0, n) + L"...";
        if (!(room > width(prefix))) return prefix;
    }
    return text + L"...";
}

}  // namespace kaldrien::imagecombo
