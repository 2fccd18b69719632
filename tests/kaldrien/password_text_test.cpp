// The password box's rules without windows: edits at the caret within the
// limit, the keyboard rows and their rotation, the panel's place in the work
// area, the outside-click test, and the key's face slices.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kaldrien/password/key_art.h"
#include "kaldrien/password/password_text.h"

namespace {

using namespace kaldrien::password;

// Press inserts or removes at the caret and returns the change in length: 1 for an insert, -1 for
// a Backspace that removes, and 0 when nothing changes.
TEST(PasswordText, KeyPressAtTheCaretWithinTheLimit) {
    struct Case {
        const wchar_t* before;
        long maxLength;
        int code;
        size_t caret;
        const wchar_t* after;
        int shift;
    };
    // Only codes 32 to 126 are inserted. Backspace (8) removes the character before the caret,
    // even at the limit. A caret past the end counts as the end: "ab" with caret 99 becomes "abx".
    // A limit of 0 means none.
    const Case cases[] = {
        {L"", 0, 'a', 0, L"a", 1},
        {L"ac", 0, 'b', 1, L"abc", 1},          // inserted at the caret
        {L"abc", 0, 8, 2, L"ac", -1},           // Backspace removes the one before
        {L"abc", 0, 8, 0, L"abc", 0},           // Backspace at the start
        {L"abc", 0, ' ', 3, L"abc ", 1},        // 32 and 126 are the bounds
        {L"abc", 0, '~', 3, L"abc~", 1},
        {L"abc", 0, 31, 3, L"abc", 0},
        {L"abc", 0, 127, 3, L"abc", 0},
        {L"abc", 0, 0x4E2D, 3, L"abc", 0},      // from an input method
        {L"abc", 0, 13, 3, L"abc", 0},
        {L"abcd", 4, 'e', 4, L"abcd", 0},       // at the limit
        {L"abc", 4, 'd', 3, L"abcd", 1},
        {L"abcd", 4, 8, 4, L"abc", -1},         // Backspace works at the limit
        {L"abcdefgh", 0, 'i', 8, L"abcdefghi", 1},   // 0: no limit
        {L"ab", 0, 'x', 99, L"abx", 1},         // a caret past the end is the end
    };
    for (const Case& c : cases) {
        PasswordText p;
        p.Set(c.before);
        p.SetMaxLength(c.maxLength);
        EXPECT_EQ(p.Press(c.code, c.caret), c.shift) << c.before << " " << c.code;
        EXPECT_EQ(p.text(), c.after) << c.before << " " << c.code;
    }
}

// Delete removes the character after the caret and returns whether one was there. At the end,
// position 3 of "abc", it returns false.
TEST(PasswordText, DeleteRemovesTheCharacterAfterTheCaretOnly) {
    PasswordText p;
    p.Set(L"abc");
    EXPECT_FALSE(p.Delete(3));
    EXPECT_EQ(p.text(), L"abc");
    EXPECT_TRUE(p.Delete(1));
    EXPECT_EQ(p.text(), L"ac");
    EXPECT_TRUE(p.Delete(0));
    EXPECT_EQ(p.text(), L"c");
}

TEST(PasswordText, AHostsPasswordIsKeptWholeAndALimitBelowItCutsIt) {
    PasswordText p;
    p.SetMaxLength(4);
    // Set ignores the limit, so "abcdefg" stays whole under a limit of 4, masked as 7 dots.
    p.Set(L"abcdefg");
    EXPECT_EQ(p.text(), L"abcdefg");
    EXPECT_EQ(p.Mask(), std::wstring(7, L'\x25CF'));
    struct Case {
        long n;
        bool taken;
        const wchar_t* after;
    } cases[] = {{-1, false, L"abcdefg"}, {7, true, L"abcdefg"}, {9, true, L"abcdefg"}, {0, true, L"abcdefg"},
                 {3, true, L"abc"}};
    for (const auto& c : cases) {
        EXPECT_EQ(p.SetMaxLength(c.n), c.taken) << c.n;
        EXPECT_EQ(p.text(), c.after) << c.n;
    }
    EXPECT_EQ(p.maxLength(), 3);
}

// Row 2's shifted row is empty, so its letters are shifted through their case rather than through
// a pair table.
TEST(KeyboardRows, RotationKeepsEveryCharacterWithItsShiftedPair) {
    EXPECT_EQ(Row(0), L"`1234567890");
    EXPECT_EQ(ShiftedRow(0), L"~!@#$%^&*()");
    EXPECT_EQ(Row(1), L"-=\\[];',./");
    EXPECT_EQ(ShiftedRow(1), L"_+|{}:\"<>?");
    EXPECT_EQ(ShiftedRow(2), L"");
    // Rotate counts from 1, and 1 leaves the row as it is. r moves the first r - 1 characters to
    // the back: 3 turns "abcde" into "cdeab" and 5 into "eabcd".
    EXPECT_EQ(Rotate(L"abcde", 1), L"abcde");
    EXPECT_EQ(Rotate(L"abcde", 3), L"cdeab");
    EXPECT_EQ(Rotate(L"abcde", 5), L"eabcd");
    // r from 1 to 11 covers every rotation of the 11-key row 0.
    for (int r = 1; r <= 11; ++r) {
        const std::wstring plain = Rotate(Row(0), r), shifted = Rotate(ShiftedRow(0), r);
        for (size_t j = 0; j < plain.size(); ++j)
            EXPECT_EQ(Row(0).find(plain[j]), ShiftedRow(0).find(shifted[j])) << r;
    }
}

// RotationOf multiplies u by n and rounds a half to the even neighbour. For example, 0.0625 * 8 =
// 0.5 gives 0 and 0.875 * 4 = 3.5 gives 4, while 0.999 * 13 = 12.987 gives 13.
TEST(KeyboardRows, RotationDrawnRoundsHalvesToEvenAndZeroDrawsAgain) {
    struct Case {
        double u;
        int n, r;
    } cases[] = {{0.0, 10, 0},    {0.0625, 8, 0},   {0.0625, 12, 1}, {0.125, 12, 2},   // 0.5, 0.75, 1.5
                 {0.625, 4, 2},   {0.875, 4, 4},    {0.25, 10, 2},   {0.5, 11, 6},      // 2.5, 3.5, 2.5, 5.5
                 {0.96875, 16, 16}, {0.999, 13, 13}};
    for (const auto& c : cases) EXPECT_EQ(RotationOf(c.u, c.n), c.r) << c.u;
}

TEST(KeyboardRows, LetterCaseTouchesAsciiLettersOnly) {
    EXPECT_EQ(LetterCase(L"abc1-z", true), L"ABC1-Z");
    EXPECT_EQ(LetterCase(L"ABC1-Z", false), L"abc1-z");
}

// The panel goes below the control while bottom + 111 stays under the work area's bottom.
// Otherwise it goes at top - 111: 629 + 111 = 740 fails, giving 629 - 111 - 23 + 23 = 495. Its
// left is the control's left, pulled in to work.right - 361, e.g. 1024 - 361 = 663, and then
// raised to work.left, e.g. -40 becomes 0.
TEST(PanelPlace, BelowOrAboveAndInsideTheWorkAreaOfTheControlsMonitor) {
    const Rect primary{0, 0, 1024, 740};
    const Rect second{1024, 0, 2304, 1000};   // a monitor to the right
    struct Case {
        Rect control, work;
        long left, top;
    } cases[] = {
        {{100, 100, 300, 123}, primary, 100, 123},      // below
        {{100, 605, 300, 628}, primary, 100, 628},      // 111 + 628 = 739: still below
        {{100, 606, 300, 629}, primary, 100, 495},      // 111 + 629 = 740: above
        {{700, 100, 900, 123}, primary, 663, 123},      // would pass the right edge
        {{662, 100, 900, 123}, primary, 662, 123},      // 662 + 361 = 1023: stays
        {{-40, 100, 160, 123}, primary, 0, 123},        // a negative left
        {{0, 100, 200, 123}, primary, 0, 123},
        {{1500, 950, 1700, 973}, second, 1500, 839},    // above, on the second monitor
        {{2100, 100, 2300, 123}, second, 1943, 123},    // its right edge, not the primary's
        {{1000, 100, 1200, 123}, second, 1024, 123},    // its left edge
    };
    for (const auto& c : cases) {
        const Spot s = PlacePanel(c.control, 361, 111, c.work);
        EXPECT_EQ(s.left, c.left) << c.control.left << "," << c.control.top;
        EXPECT_EQ(s.top, c.top) << c.control.left << "," << c.control.top;
    }
}

// Both rectangles are open: a point on any edge, such as (150, 123) on the edge they share, counts
// as outside both.
TEST(PanelPlace, OutsideClickCountsOnlyPointsStrictlyOutsideBoth) {
    const Rect control{100, 100, 300, 123}, panel{100, 123, 461, 234};
    struct Case {
        long x, y;
        bool inside;
    } cases[] = {{150, 110, true}, {100, 110, false}, {300, 110, false}, {150, 123, false},
                 {200, 200, true}, {461, 200, false}, {200, 234, false}, {50, 50, false}};
    for (const auto& c : cases) EXPECT_EQ(InsideEither(c.x, c.y, control, panel), c.inside) << c.x << "," << c.y;
}

// Each face's slices are 2, 1 and 2 pixels wide. The middle slice is 24 high, the height the key
// control keeps when hosted. The panel picture is 360 x 110, one pixel less each way than the 361
// x 111 panel window.
TEST(KeyArt, SlicesHaveTheirSizesAndRoles) {
    for (Face f : {Face::Normal, Face::Over, Face::Down}) {
        EXPECT_EQ(KeySlice(f, Slice::Left).width, 2);
        EXPECT_EQ(KeySlice(f, Slice::Middle).width, 1);
        EXPECT_EQ(KeySlice(f, Slice::Right).width, 2);
        EXPECT_EQ(KeySlice(f, Slice::Middle).height, 24);
    }
    EXPECT_EQ(KeySlice(Face::Normal, Slice::Middle).At(0, 0), kKeyBorder);
    EXPECT_EQ(KeySlice(Face::Normal, Slice::Middle).At(0, 21), kKeyNormalLine);
    EXPECT_EQ(KeySlice(Face::Normal, Slice::Left).At(0, 12), kKeyBorder);
    EXPECT_EQ(KeySlice(Face::Over, Slice::Middle).At(0, 1), kKeyOverTop);
    EXPECT_EQ(KeySlice(Face::Over, Slice::Middle).At(0, 22), kKeyOverBottom);
    EXPECT_EQ(KeySlice(Face::Down, Slice::Middle).At(0, 1), kKeyDownTop);
    EXPECT_EQ(KeySlice(Face::Down, Slice::Middle).At(0, 22), kKeyDownLine);
    EXPECT_EQ(PanelPicture().width, 360);
    EXPECT_EQ(PanelPicture().height, 110);
    EXPECT_EQ(CloseCross(true).width, 7);
    EXPECT_EQ(KeyboardIcon().width, 17);
}

}  // namespace
