// Mouse and keyboard input of a control window, turned into events.
//
// The control keeps an InputRouter and calls Route() from its window
// procedure for every message, before its default processing:
//   LRESULT r; if (input.Route(hwnd, msg, wp, lp, r)) return r;  // consumed
//   ...own action ... then the previous procedure with (possibly changed) wp
// Route raises the events on the InputEvents the control implements.
//
// Mouse: MouseDown/MouseUp/MouseMove with a button mask (1 left, 2 right,
//   4 middle; MouseMove gives every held button), a shift mask (1 Shift,
//   2 Ctrl, 4 Alt) and x, y in the control's scale (the Scale given).
//   A press captures the mouse until every button is up. Click follows a
//   left MouseUp over the window after a MouseDown there. The second left
//   press of a double-click raises DblClick in place of MouseDown (and no
//   Click follows its release); a right or middle double-click is a plain
//   MouseDown. The window class needs CS_DBLCLKS.
// Keys: KeyDown/KeyUp(keyCode, shift) and KeyPress(keyAscii) may change the
//   code; the changed code goes on to default processing in wParam; a code
//   set to 0 consumes the message (Route returns true, result 0).
// Hover and leave: a move arms TrackMouseEvent (hover and leave); MouseHover
//   is raised once per entry, MouseLeave when the pointer leaves.
// Pointer: SetMousePointer (0..15, 99) and SetMouseIcon (copied); WM_SETCURSOR
//   over the client area shows it (0 leaves the class cursor).
// Focus: GotFocus/LostFocus from WM_SETFOCUS/WM_KILLFOCUS; TakeFocus().
// Handlers' exceptions never leave Route (they are caught and dropped).
// A handler that destroys the window ends the message: no further event is
// raised for it and Route returns true (result 0), so nothing touches the
// window; the press, hover and tracking state start afresh on a new window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "runtime/control/input_rules.h"
#include "runtime/control/scale.h"

namespace rt::control {

struct MouseArgs {
    int button = 0;  // mask
    int shift = 0;   // mask
    double x = 0, y = 0;  // in the control's scale
};

class InputEvents {
public:
    virtual ~InputEvents() = default;
    virtual void OnMouseDown(const MouseArgs&) {}
    virtual void OnMouseUp(const MouseArgs&) {}
    virtual void OnMouseMove(const MouseArgs&) {}
    virtual void OnClick() {}
    virtual void OnDblClick() {}
    virtual void OnMouseWheel(int delta, const MouseArgs&) {}  // delta: WHEEL_DELTA units
    virtual void OnMouseHover() {}
    virtual void OnMouseLeave() {}
    virtual void OnKeyDown(std::int16_t& keyCode, int shift) {}
    virtual void OnKeyPress(std::int16_t& keyAscii) {}
    virtual void OnKeyUp(std::int16_t& keyCode, int shift) {}
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}
};

// Access keys are matched by the key that types them, never by comparing a
// virtual-key code with a character. AccessKeyVk: a letter's or digit's own
// key, else the key the keyboard layout types the character with (VkKeyScanW);
// 0 when no key types it (then it is no access key).
UINT AccessKeyVk(wchar_t key);
// True when a key-down of virtual key `vk` presses access key `key`, or the
// accelerator `accel` (its virtual key, or the access key of its character).
bool PressesAccessKey(wchar_t key, WPARAM vk);
bool PressesAccessKey(const ACCEL& accel, WPARAM vk);

class InputRouter {
public:
    // scale() is asked at every mouse message (the control may change scale).
    InputRouter(InputEvents& events, std::function<Scale()> scale);
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // See above. wParam may be changed for the default processing.
    bool Route(HWND hwnd, UINT msg, WPARAM& wParam, LPARAM lParam, LRESULT& result);

    void SetHoverTime(DWORD ms) { hoverTime_ = ms; }  // default HOVER_DEFAULT
    bool hovering() const { return hovering_; }

    int mousePointer() const { return pointer_; }
    bool SetMousePointer(int pointer);      // false for values outside 0..15, 99
    bool SetMouseIcon(HCURSOR icon);        // copied; null removes it
    HCURSOR mouseIcon() const { return icon_; }

    static bool TakeFocus(HWND hwnd);       // SetFocus; true when hwnd has it
    static bool HasFocus(HWND hwnd) { return hwnd && GetFocus() == hwnd; }

private:
    MouseArgs Args(int button, WPARAM wParam, LPARAM lParam) const;
    void ArmTracking(HWND hwnd);
    bool SetCursorFor(HWND hwnd, LPARAM lParam);
    bool Gone(HWND hwnd);   // the window was destroyed (state reset)
    void Forget();

    InputEvents& events_;
    HWND window_ = nullptr;      // the window the state below belongs to
    std::function<Scale()> scale_;
    DWORD hoverTime_ = HOVER_DEFAULT;
    bool tracking_ = false;
    bool hovering_ = false;
    bool leftDown_ = false;      // a left press began here (Click on release)
    bool afterDblClick_ = false; // the left press was a double-click's second
    int pointer_ = 0;
    HCURSOR icon_ = nullptr;
};

}  // namespace rt::control
