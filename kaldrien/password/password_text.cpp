/*
 * Holds the box's Windows-free rules. Edits clamp the caret and return how far it moves, and the
 * limit 0 means no limit. Rows rotate by a drawn 1-based start, and placement keeps the panel
 * inside the work area.
 */
#include "kaldrien/password/password_text.h"

#include <algorithm>
#include <cmath>

namespace kaldrien::password {

bool PasswordText::SetMaxLength(long n) {
    if (n < 0) return false;
    maxLength_ = n;
    if (Cuts(n)) text_.resize(static_cast<size_t>(n));
    return true;
}

int PasswordText::Press(int code, size_t caret) {
    // A caret past the end is treated as the end, so a stale position never throws.
    caret = std::min(caret, text_.size());
    if (code == 8) {
        if (caret == 0) return 0;
        text_.erase(caret - 1, 1);
        return -1;
    }
    if (code >= 32 && code <= 126) {
        // With maxLength_ 0 any length fits.
        const bool room = maxLength_ == 0 || static_cast<long>(text_.size()) < maxLength_;
        if (!room) return 0;
        text_.insert(caret, 1, static_cast<wchar_t>(code));
        return 1;
    }
    return 0;
}

bool PasswordText::Delete(size_t caret) {
    if (caret >= text_.size()) return false;
    text_.erase(caret, 1);
    return true;
}

const std::wstring& Row(int row) {
    static const std::wstring rows[kRows] = {L"`1234567890", L"-=\\[];',./", L"abcdefghijklm", L"nopqrstuvwxyz"};
    return rows[row];
}

const std::wstring& ShiftedRow(int row) {
    static const std::wstring rows[kRows] = {L"~!@#$%^&*()", L"_+|{}:\"<>?", L"", L""};
    return rows[row];
}

int RotationOf(double u, int n) {
    // For example, u = 0.15 and n = 10 give 1.5, which rounds to 2, while u = 0.05 gives 0.5,
    // which rounds to 0, so the caller draws again.
    const double r = std::nearbyint(u * n);   // the default rounding: halves to even
    return r <= 0 ? 0 : static_cast<int>(r);
}

std::wstring Rotate(const std::wstring& row, int r) {
    if (r < 1 || static_cast<size_t>(r) > row.size()) return row;
    // For example, "abcd" with r = 3 gives k = 2 and "cdab". With r = 1 the row is unchanged.
    const size_t k = static_cast<size_t>(r - 1);
    return row.substr(k) + row.substr(0, k);
}

std::wstring LetterCase(const std::wstring& row, bool upper) {
    std::wstring s = row;
    for (wchar_t& c : s) {
        if (upper && c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
        else if (!upper && c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    }
    return s;
}

Spot PlacePanel(const Rect& control, long width, long height, const Rect& work) {
    Spot s{control.left, control.bottom};
    // Because the test is >=, a panel that would end exactly on the work area's bottom goes above.
    if (height + control.bottom >= work.bottom) s.top = control.top - height;
    if (s.left + width >= work.right) s.left = work.right - width;
    else if (s.left <= work.left) s.left = work.left;
    return s;
}

bool InsideEither(long x, long y, const Rect& c, const Rect& p) {
    // The comparisons are strict, so a click on an edge counts as outside both.
    const bool inControl = c.left < x && x < c.right && c.top < y && y < c.bottom;
    const bool inPanel = p.left < x && x < p.right && p.top < y && y < p.bottom;
    return inControl || inPanel;
}

}  // namespace kaldrien::password
