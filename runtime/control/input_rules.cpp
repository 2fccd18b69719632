/*
 * Window-free helpers for input: MK flags to button and shift masks, "&" mnemonics in captions,
 * whether a control keeps a key message given its WM_GETDLGCODE codes, and the mouse pointer
 * numbers. Each result depends only on the arguments.
 */
#include "runtime/control/input_rules.h"

#include <cwctype>

namespace rt::control {

namespace {
// MK_* flags of mouse messages.
constexpr std::uintptr_t kMkLeft = 0x0001, kMkRight = 0x0002, kMkShift = 0x0004,
                         kMkControl = 0x0008, kMkMiddle = 0x0010;
}  // namespace

// MK_LBUTTON | MK_MBUTTON (0x11) gives 1 | 4 = 5; the Shift and Ctrl bits are ignored here.
int ButtonMaskOf(std::uintptr_t mk) {
    int mask = 0;
    if (mk & kMkLeft) mask |= kLeftButton;
    if (mk & kMkRight) mask |= kRightButton;
    if (mk & kMkMiddle) mask |= kMiddleButton;
    return mask;
}

int ShiftMaskOf(std::uintptr_t mk, bool altDown) {
    int mask = 0;
    if (mk & kMkShift) mask |= kShiftMask;
    if (mk & kMkControl) mask |= kCtrlMask;
    if (altDown) mask |= kAltMask;
    return mask;
}

wchar_t AccessKeyOf(std::wstring_view caption) {
    // The loop stops one short of the end, so a trailing "&" marks nothing. For "Save && &Exit"
    // the pair is skipped and 'E' is returned.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            ++i;  // literal ampersand
            continue;
        }
        return static_cast<wchar_t>(std::towupper(caption[i + 1]));
    }
    return 0;
}

std::wstring CaptionWithoutMnemonics(std::wstring_view caption) {
    std::wstring out;
    out.reserve(caption.size());
    // A single "&" is dropped, even a trailing one, and a pair becomes one: "A&&B&c" gives "A&Bc".
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == L'&') {
            if (i + 1 < caption.size() && caption[i + 1] == L'&') {
                out += L'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

bool IsAccessKey(std::wstring_view keys, wchar_t ch) {
    if (ch == 0) return false;
    const wint_t up = std::towupper(ch);
    for (wchar_t k : keys)
        if (std::towupper(k) == up) return true;
    return false;
}

bool WantsDialogKey(unsigned codes, unsigned message, std::uintptr_t key) {
    constexpr unsigned kKeyDown = 0x0100, kKeyUp = 0x0101, kChar = 0x0102;
    constexpr std::uintptr_t kTab = 0x09, kReturn = 0x0D, kEscape = 0x1B, kLeft = 0x25, kDown = 0x28;
    // The order matters: all-keys wins even for Return and Escape; Tab then depends only on the
    // tab flag; Return and Escape otherwise stay with the container; a character needs the chars
    // flag; and a key message passes only for 0x25 to 0x28 with the arrows flag. With kWantArrows
    // alone, WM_KEYDOWN of 0x26 is kept and WM_CHAR of 'a' is not.
    if (message != kKeyDown && message != kKeyUp && message != kChar) return false;
    if (codes & kWantAllKeys) return true;
    if (key == kTab) return (codes & kWantTab) != 0;
    if (key == kReturn || key == kEscape) return false;
    if (message == kChar) return (codes & kWantChars) != 0;
    return key >= kLeft && key <= kDown && (codes & kWantArrows);
}

bool IsValidMousePointer(int p) { return (p >= 0 && p <= 15) || p == kPointerCustom; }

int SystemCursorIdOf(int p) {
    // IDC_* values of winuser.h.
    static const int kIds[16] = {0,     32512, 32515, 32513, 32641, 32646, 32643, 32645,
                                 32642, 32644, 32516, 32514, 32648, 32650, 32651, 32646};
    // Index 0 and anything outside 1..15, 99 included, give 0, so the caller handles the custom
    // pointer itself.
    return p >= 1 && p <= 15 ? kIds[p] : 0;
}

}  // namespace rt::control
