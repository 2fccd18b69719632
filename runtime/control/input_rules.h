// Input rules that need no window: button and shift masks, access keys
// ("&" mnemonics) and the mouse pointer numbers. No Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::control {

// Button mask of mouse events.
enum MouseButtonMask : int { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };
// Shift mask of mouse and key events.
enum ShiftMask : int { kShiftMask = 1, kCtrlMask = 2, kAltMask = 4 };

// Masks from a mouse message's wParam (MK_* flags) and the Alt key state.
int ButtonMaskOf(std::uintptr_t mkFlags);
int ShiftMaskOf(std::uintptr_t mkFlags, bool altDown);

// The access key of a caption: the character after the first single "&"
// ("&&" is a literal ampersand), upper-cased; 0 when there is none.
wchar_t AccessKeyOf(std::wstring_view caption);
// The caption as shown: single "&" removed, "&&" shown as "&".
std::wstring CaptionWithoutMnemonics(std::wstring_view caption);
// True when ch is one of keys, without regard to case.
bool IsAccessKey(std::wstring_view keys, wchar_t ch);

// Dialog codes a control may declare (the DLGC_* values of WM_GETDLGCODE).
enum DialogCode : unsigned {
    kWantArrows = 0x0001, kWantTab = 0x0002, kWantAllKeys = 0x0004, kWantChars = 0x0080,
};
// True when a control answering WM_GETDLGCODE with `codes` handles the key
// message `message` (WM_KEYDOWN, WM_KEYUP or WM_CHAR) of key or character
// `key` itself, so a container must pass it on rather than use it for
// navigation, default and cancel buttons or mnemonics. Alt keys
// (WM_SYS*) always stay with the container.
bool WantsDialogKey(unsigned codes, unsigned message, std::uintptr_t key);

// Mouse pointers: 0 default, 1 arrow, 2 cross, 3 I-beam, 4 icon, 5 size,
// 6 size NE-SW, 7 size N-S, 8 size NW-SE, 9 size W-E, 10 up arrow,
// 11 hourglass, 12 no drop, 13 arrow and hourglass, 14 arrow and question,
// 15 size all, 99 custom (the mouse icon).
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerCustom = 99;
bool IsValidMousePointer(int pointer);
// The system cursor id (IDC_* value) of a pointer 1..15; 0 for 0, 99 and
// invalid values.
int SystemCursorIdOf(int pointer);

}  // namespace rt::control
