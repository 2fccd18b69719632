// The password box's editing rules, its keyboard rows and the panel's place,
// without Windows calls.
#pragma once

#include <cstdint>
#include <string>

namespace kaldrien::password {

// The password with its length limit; edits at a caret position (0 = before
// the first character). Each edit tells how far the caret moves.
class PasswordText {
public:
    const std::wstring& text() const { return text_; }
    long maxLength() const { return maxLength_; }

    // A host's value: kept whole, whatever the limit.
    void Set(std::wstring text) { text_ = std::move(text); }
    // The limit; a value above 0 and below the length cuts the password.
    // False (nothing changes) for a negative value.
    bool SetMaxLength(long n);
    // True when SetMaxLength(n) cut the password.
    bool Cuts(long n) const { return n > 0 && static_cast<size_t>(n) < text_.size(); }

    // A key press of `code` at `caret`: Backspace removes the character before
    // the caret (-1), 32..126 insert within the limit (+1), anything else
    // changes nothing (0). Returns the caret shift.
    int Press(int code, size_t caret);
    // Delete at `caret`: true when a character after it was removed.
    bool Delete(size_t caret);

    // The mask shown for it: one U+25CF per character.
    std::wstring Mask() const { return std::wstring(text_.size(), L'\x25CF'); }

private:
    std::wstring text_;
    long maxLength_ = 0;
};

// The four rows of the on-screen keyboard before rotation, and the shifted
// characters of rows 0 and 1.
inline constexpr int kRows = 4;
const std::wstring& Row(int row);
const std::wstring& ShiftedRow(int row);   // empty for rows 2 and 3

// The rotation drawn from u in [0, 1) for a row of n characters: u * n
// rounded halves to even; 0 means "draw again" (returns 0 then).
int RotationOf(double u, int n);
// The row from 1-based position r to the end, then its first r - 1 characters.
std::wstring Rotate(const std::wstring& row, int r);

// Letters in upper or lower case (ASCII letters only).
std::wstring LetterCase(const std::wstring& row, bool upper);

// Where the keyboard panel goes against the control's screen rectangle, in
// the work area of the control's monitor: below when it fits above the work
// area's bottom, else above; moved left to end at the right edge, or to the
// left edge when it would start at or before it.
struct Rect {
    long left, top, right, bottom;
};
struct Spot {
    long left, top;
};
Spot PlacePanel(const Rect& control, long width, long height, const Rect& work);

// The outside-click test: strictly inside the control's rectangle or the
// panel's (left, top, width, height).
bool InsideEither(long x, long y, const Rect& control, const Rect& panel);

}  // namespace kaldrien::password
