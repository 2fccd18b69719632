/*
 * Turns a control window's mouse, keyboard, focus and cursor messages into calls on an InputEvents
 * object, and finds the virtual key that types an access key. Route is the single entry point: it
 * resets its per-window state when the window changes, raises the matching event, and after each
 * handler checks through Gone that the window still exists before touching it again. Button
 * presses set leftDown_ and afterDblClick_, and the left release reads them to decide whether
 * Click follows. ArmTracking and the hover and leave messages keep tracking_ and hovering_. The
 * pointer and an owned icon copy serve WM_SETCURSOR.
 */
#include "runtime/control/input.h"

#include <windowsx.h>

namespace rt::control {

namespace {

// GetKeyState returns a SHORT whose high bit marks a held key, so a negative value means Alt is
// down.
bool AltDown() { return GetKeyState(VK_MENU) < 0; }

// Key messages carry no MK flags, so the whole mask comes from the key state; Shift plus Alt gives
// 1 | 4 = 5.
int KeyShiftMask() {
    int mask = 0;
    if (GetKeyState(VK_SHIFT) < 0) mask |= kShiftMask;
    if (GetKeyState(VK_CONTROL) < 0) mask |= kCtrlMask;
    if (AltDown()) mask |= kAltMask;
    return mask;
}

constexpr WPARAM kAnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

}  // namespace

// Virtual-key codes of letters and digits equal their upper-case characters, so L'q' gives 0x51
// without asking the layout. Characters below a space give 0. The rest go to VkKeyScanW, whose low
// byte is the key (its shift state in the high byte is dropped) and whose -1 means no key types
// it. Only a to z are upper-cased here.
UINT AccessKeyVk(wchar_t key) {
    const wchar_t up = key >= L'a' && key <= L'z' ? static_cast<wchar_t>(key - L'a' + L'A') : key;
    if ((up >= L'A' && up <= L'Z') || (up >= L'0' && up <= L'9')) return up;
    if (up < L' ') return 0;
    const SHORT scan = VkKeyScanW(up);
    return scan == -1 ? 0 : static_cast<UINT>(scan & 0xFF);
}

bool PressesAccessKey(wchar_t key, WPARAM vk) {
    const UINT want = AccessKeyVk(key);
    return want != 0 && want == vk;
}

// With FVIRTKEY the key field already is a virtual-key code; otherwise it is a character, matched
// through the key that types it.
bool PressesAccessKey(const ACCEL& accel, WPARAM vk) {
    if (accel.fVirt & FVIRTKEY) return accel.key != 0 && accel.key == vk;
    return PressesAccessKey(static_cast<wchar_t>(accel.key), vk);
}

InputRouter::InputRouter(InputEvents& events, std::function<Scale()> scale)
    : events_(events), scale_(std::move(scale)) {}

// icon_ is the router's own copy from SetMouseIcon, so it is destroyed here.
InputRouter::~InputRouter() {
    if (icon_) DestroyCursor(icon_);
}

// Without a scale function a default Scale converts the pixels. Alt is not among the MK flags, so
// it is read from the key state.
MouseArgs InputRouter::Args(int button, WPARAM wParam, LPARAM lParam) const {
    const Scale s = scale_ ? scale_() : Scale{};
    MouseArgs a;
    a.button = button;
    a.shift = ShiftMaskOf(wParam, AltDown());
    a.x = s.ToUnitsX(GET_X_LPARAM(lParam));
    a.y = s.ToUnitsY(GET_Y_LPARAM(lParam));
    return a;
}

// Hover is asked for only while not hovering, so MouseHover comes once per entry. If
// TrackMouseEvent fails, tracking_ stays false and the next move tries again.
void InputRouter::ArmTracking(HWND hwnd) {
    TRACKMOUSEEVENT t{};
    t.cbSize = sizeof(t);
    t.dwFlags = TME_LEAVE | (hovering_ ? 0 : TME_HOVER);
    t.hwndTrack = hwnd;
    t.dwHoverTime = hoverTime_;
    tracking_ = TrackMouseEvent(&t) != FALSE;
}

// Returning false lets default processing show the class cursor; that also happens for a custom
// pointer with no icon or a system cursor that cannot be loaded.
bool InputRouter::SetCursorFor(HWND hwnd, LPARAM lParam) {
    if (pointer_ == kPointerDefault || LOWORD(lParam) != HTCLIENT) return false;
    HCURSOR c = pointer_ == kPointerCustom
                    ? icon_
                    : LoadCursorW(nullptr, MAKEINTRESOURCEW(SystemCursorIdOf(pointer_)));
    if (!c) return false;
    SetCursor(c);
    return true;
}

bool InputRouter::SetMousePointer(int pointer) {
    if (!IsValidMousePointer(pointer)) return false;
    pointer_ = pointer;
    return true;
}

// The copy is made before the old icon is destroyed, so a failed CopyIcon leaves the current icon
// in place.
bool InputRouter::SetMouseIcon(HCURSOR icon) {
    HCURSOR copy = nullptr;
    if (icon) {
        copy = CopyIcon(icon);
        if (!copy) return false;
    }
    if (icon_) DestroyCursor(icon_);
    icon_ = copy;
    return true;
}

// SetFocus may not leave the focus on hwnd, so the result is checked with GetFocus.
bool InputRouter::TakeFocus(HWND hwnd) {
    if (!hwnd || !IsWindowEnabled(hwnd) || !IsWindowVisible(hwnd)) return false;
    SetFocus(hwnd);
    return GetFocus() == hwnd;
}

void InputRouter::Forget() {
    tracking_ = hovering_ = leftDown_ = afterDblClick_ = false;
}

bool InputRouter::Gone(HWND hwnd) {
    if (IsWindow(hwnd)) return false;
    Forget();
    window_ = nullptr;
    return true;
}

bool InputRouter::Route(HWND hwnd, UINT msg, WPARAM& wParam, LPARAM lParam, LRESULT& result) {
    // The state belongs to one window; messages for another reset it before anything reads it.
    if (hwnd != window_) {
        Forget();
        window_ = hwnd;
    }
    // After an event: true when its handler destroyed the window.
    auto ended = [&] {
        if (!Gone(hwnd)) return false;
        result = 0;
        return true;
    };
    try {
        switch (msg) {
        case WM_MOUSEMOVE:
            if (!tracking_) ArmTracking(hwnd);
            events_.OnMouseMove(Args(ButtonMaskOf(wParam), wParam, lParam));
            return ended();

        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDBLCLK:  // DblClick belongs to the left button
        case WM_MBUTTONDBLCLK: {
            // Right and middle double-clicks count as plain presses of their own button.
            const int button = msg == WM_LBUTTONDOWN                             ? kLeftButton
                               : msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK ? kRightButton
                                                                                  : kMiddleButton;
            if (GetCapture() != hwnd) SetCapture(hwnd);
            if (button == kLeftButton) {
                leftDown_ = true;
                afterDblClick_ = false;
            }
            events_.OnMouseDown(Args(button, wParam, lParam));
            return ended();
        }

        // With leftDown_ cleared and afterDblClick_ set, the following release raises MouseUp but
        // no Click.
        case WM_LBUTTONDBLCLK:
            if (GetCapture() != hwnd) SetCapture(hwnd);
            leftDown_ = false;
            afterDblClick_ = true;
            events_.OnDblClick();
            return ended();

        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const int button = msg == WM_LBUTTONUP   ? kLeftButton
                               : msg == WM_RBUTTONUP ? kRightButton
                                                     : kMiddleButton;
            bool click = false;
            if (button == kLeftButton) {
                RECT rc{};
                GetClientRect(hwnd, &rc);
                const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                // The test uses client pixels before scaling, and PtInRect excludes the right and
                // bottom edges. A press inside and a release dragged out to (-3, 10) gives no
                // Click.
                click = leftDown_ && !afterDblClick_ && PtInRect(&rc, pt);
                leftDown_ = afterDblClick_ = false;
            }
            // An up message's wParam no longer lists the released button, so capture is kept while
            // another button is held, e.g. left up with right still down.
            if (!(wParam & kAnyButton) && GetCapture() == hwnd) ReleaseCapture();
            events_.OnMouseUp(Args(button, wParam, lParam));
            if (ended()) return true;
            if (click) events_.OnClick();
            return ended();
        }

        case WM_MOUSEWHEEL: {
            // Wheel coordinates come in screen pixels and the key flags in wParam's low word, so
            // Args gets client coordinates and the flags alone.
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &pt);
            const WPARAM keys = GET_KEYSTATE_WPARAM(wParam);
            MouseArgs a = Args(ButtonMaskOf(keys), keys, MAKELPARAM(pt.x, pt.y));
            events_.OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), a);
            return ended();
        }

        case WM_MOUSEHOVER:
            if (!hovering_) {
                hovering_ = true;
                events_.OnMouseHover();
            }
            return ended();

        // A leave ends the tracking request, so the next move arms it again.
        case WM_MOUSELEAVE:
            tracking_ = false;
            hovering_ = false;
            events_.OnMouseLeave();
            return ended();

        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            // The handler may change the 16-bit code by reference. After it, 0 consumes the
            // message; any other value, e.g. 0x41 turned into 0x42, goes back into wParam as an
            // unsigned 16-bit value.
            auto code = static_cast<std::int16_t>(wParam);
            if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN)
                events_.OnKeyDown(code, KeyShiftMask());
            else
                events_.OnKeyUp(code, KeyShiftMask());
            if (ended()) return true;
            if (code == 0) {
                result = 0;
                return true;
            }
            wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(code));
            return false;
        }

        case WM_CHAR: {
            auto ascii = static_cast<std::int16_t>(wParam);
            events_.OnKeyPress(ascii);
            if (ended()) return true;
            if (ascii == 0) {
                result = 0;
                return true;
            }
            wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(ascii));
            return false;
        }

        case WM_SETFOCUS:
            events_.OnGotFocus();
            return ended();

        case WM_KILLFOCUS:
            events_.OnLostFocus();
            return ended();

        case WM_SETCURSOR:
            // wParam names the window under the cursor, so a child's cursor is left alone; TRUE
            // tells the system the cursor is set.
            if (reinterpret_cast<HWND>(wParam) == hwnd && SetCursorFor(hwnd, lParam)) {
                result = TRUE;
                return true;
            }
            return false;

        case WM_CAPTURECHANGED:
            // lParam is the window gaining capture; if it is another window, the pending left
            // press is forgotten so no Click follows.
            if (reinterpret_cast<HWND>(lParam) != hwnd) leftDown_ = afterDblClick_ = false;
            return false;

        default:
            return false;
        }
    } catch (...) {
        // The message goes on to default processing, if the window is still there.
        return ended();
    }
}

}  // namespace rt::control
