/*
 * Carries out the list box's row bookkeeping and text rules without Windows calls. RowFlags keeps
 * one byte per row, numbered from 1, plus a spare entry 0, and updates its count as rows are
 * inserted, removed, set, inverted or reordered. The row walks add item heights from a top
 * position through a HeightOf function to find the row under a point or the rows that fit. The
 * remaining functions compute the text sort order, the icon-cache key and the splitting and
 * counting of text lines.
 */
#include "tessavo/listbox/list_rules.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace tessavo::list {

void RowFlags::Set(int i, bool on) {
    // Indexes outside the array are ignored, not grown into.
    if (i < 0 || i >= static_cast<int>(f_.size())) return;
    std::uint8_t& f = f_[static_cast<size_t>(i)];
    // The count changes only when the flag actually flips and the entry is a real row. Setting the
    // spare entry 0, or setting a flag to the value it already has, leaves the count alone.
    if (i >= 1 && i <= rows_ && (f != 0) != on) count_ += on ? 1 : -1;
    f = on ? 1 : 0;
}

void RowFlags::Insert(int p, bool on) {
    // An out-of-range position appends: with 3 rows, p = 7 or p = 0 becomes 4.
    if (p < 1 || p > rows_ + 1) p = rows_ + 1;
    // Grows the array to rows+2 entries first, so the insert position (at most rows+1) lies within
    // the vector.
    if (f_.size() < static_cast<size_t>(rows_) + 2) f_.resize(static_cast<size_t>(rows_) + 2, 0);
    f_.insert(f_.begin() + p, on ? 1 : 0);
    ++rows_;
    if (on) ++count_;
    // Entries beyond the rows are false.
    f_.resize(static_cast<size_t>(rows_) + 1);
}

// Only real rows can be removed; the spare entry 0 and positions past the end are ignored.
void RowFlags::Remove(int p) {
    if (p < 1 || p > rows_) return;
    if (f_[static_cast<size_t>(p)]) --count_;
    f_.erase(f_.begin() + p);
    --rows_;
    // Appending 0 keeps the vector's size unchanged, so the entries past the last row read false.
    f_.push_back(0);
}

void RowFlags::Reset(int rows) {
    f_.assign(static_cast<size_t>(rows) + 2, 0);
    rows_ = rows;
    count_ = 0;
}

// Entry 0 and entries past the last row are left as they are.
void RowFlags::SetAll(bool on) {
    std::fill(f_.begin() + 1, f_.begin() + 1 + rows_, on ? 1 : 0);
    count_ = on ? rows_ : 0;
}

void RowFlags::Invert() {
    for (int i = 1; i <= rows_; ++i) f_[static_cast<size_t>(i)] ^= 1;
    // For example, with 5 rows of which 2 are flagged, inverting leaves 3 flagged.
    count_ = rows_ - count_;
}

void RowFlags::Permute(const std::vector<int>& order) {
    std::vector<std::uint8_t> moved(order.size());
    for (size_t k = 0; k < order.size(); ++k) moved[k] = Get(order[k]) ? 1 : 0;
    // The count is unchanged because a permutation moves flags without adding or dropping any.
    // Entry 0 is not touched.
    for (size_t k = 0; k < order.size() && k + 1 < f_.size(); ++k) f_[k + 1] = moved[k];
}

// Example with rows 240 twips high and y = 500: the totals are 240, 480, 720, so the result is the
// third position from top. The walk runs to count+1, where the height is normally 0.
int HitRow(const HeightOf& height, int top, int count, double y) {
    double total = 0;
    for (int p = top; p <= count + 1; ++p) {
        total += height(p);
        if (total > y) return p;
    }
    return 0;
}

int VisibleRows(const HeightOf& height, int top, int count, int controlHeight) {
    double total = 0;
    int v = 0;
    for (int p = top; p <= count; ++p) {
        total += height(p);
        // The 30-twip margin keeps a partly shown last row out. Example with 240-twip rows,
        // controlHeight 1000 and 10 rows: 960 < 970 counts a fourth row, then 1200 stops the walk,
        // giving 4.
        if (total >= controlHeight - 30) break;
        ++v;
    }
    return v;
}

int FittingRows(const HeightOf& height, int top, int count, int controlHeight) {
    double total = 0;
    int n = 0;
    for (int p = top; p <= count + 1; ++p) {
        total += height(p);
        // The margin here is 50 twips. With 240-twip rows and controlHeight 1000, the total
        // reaches 960 ≥ 950 on the fourth row, so the result is 3.
        if (total >= controlHeight - 50) return n;
        ++n;
    }
    return n;
}

HoverScan ScanHover(const HeightOf& height, int top, int count, int controlHeight, double y) {
    double total = 0;
    int n = 0, o = -1, v = -1;
    for (int p = top; p <= count + 1; ++p) {
        total += height(p);
        if (o == -1 && y < total) o = n;
        if (total >= controlHeight - 50) {
            v = n;
            break;
        }
        ++n;
    }
    // If the limit is reached on the first row, or the walk ends without reaching it, every row is
    // repainted. Example with 240-twip rows, controlHeight 1000 and y = 300: offset 1, rows 3.
    if (v <= 0) v = count;
    return {o, v};
}

// Comparison is by code unit, so L"Z" sorts before L"a". The sort is stable in both directions:
// texts {b, a, b} ascending give order {1, 0, 2}.
std::vector<int> SortOrderOf(const std::vector<std::wstring_view>& texts, bool ascending) {
    // The texts beside their places, so that comparisons read no table.
    std::vector<std::pair<std::wstring_view, int>> keyed(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) keyed[i] = {texts[i], static_cast<int>(i)};
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    std::vector<int> order(texts.size());
    for (size_t k = 0; k < keyed.size(); ++k) order[k] = keyed[k].second;
    return order;
}

std::wstring IconKey(std::wstring_view path, int listType, int iconSize) {
    std::wstring base;
    // List type 3 keys by the whole path and type 2 shares one folder key. Any other type keys by
    // the extension, lower-cased for ASCII letters only.
    if (listType == 3) {
        base = path;
    } else if (listType == 2) {
        base = L":folder";
    } else {
        const size_t dot = path.rfind(L'.');
        std::wstring ext = dot == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(dot + 1));
        for (wchar_t& c : ext)
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        // These five extensions keep one key per path. Any other extension is shared across files,
        // so C:\A\Notes.TXT at size 16 gives txt:1.
        if (ext == L"exe" || ext == L"ico" || ext == L"cur" || ext == L"ani" || ext == L"lnk") base = path;
        else if (!ext.empty()) base = ext;
        else base = L":no ext";
    }
    return base + (iconSize == 16 ? L":1" : L":3");
}

std::vector<std::wstring> SplitLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    // Empty text gives no lines at all, not one empty line.
    if (text.empty()) return lines;
    size_t start = 0;
    for (;;) {
        // Only CR LF splits; a lone CR or LF stays inside a line. A trailing CR LF yields a final
        // empty line: a CR LF b CR LF gives a, b and an empty line.
        const size_t at = text.find(L"\r\n", start);
        if (at == std::wstring_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, at - start));
        start = at + 2;
    }
}

bool HoldsLineBreak(std::wstring_view text) { return text.find(L"\r\n") != std::wstring_view::npos; }

int LineCount(std::wstring_view text) {
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            ++lines;
            // A CR LF pair counts as a single break, so a CR LF b LF c spans 3 lines.
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else if (text[i] == L'\n') {
            ++lines;
        }
    }
    return lines;
}

}  // namespace tessavo::list
