/*
 * Turns one watched window's mouse messages into the owner's events, keeping hover state between
 * messages and calling the control's hooks. It lets published WindowProc calls through only with
 * pointer-free messages, and moves the focus through the container or the dialog tab order.
 * Dispatch does nothing until Start names the window.
 */
#include "tessavo/base/scaffold.h"

namespace tessavo {

using rt::com::Ref;

void MouseEvents::ArmTracking(HWND hwnd) {
    // A hidden window is under no pointer: the system would post the leave
    // at once, after asking the windows under the pointer (perhaps of other
    // processes) where it is.
    if (!IsWindowVisible(hwnd)) {
        PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
        return;
    }
    // Hover time is 1 ms; the system ends tracking after each hover or leave, so every move
    // re-arms it.
    TRACKMOUSEEVENT t{sizeof(t), TME_HOVER | TME_LEAVE, hwnd, 1};
    TrackMouseEvent(&t);
}

void MouseEvents::Start(HWND window) {
    window_ = window;
    // Resetting both flags makes the next entry raise MouseHover again and, in the LeaveSeen
    // variant, makes the first leave after Start repaint nothing.
    hovering_ = false;
    leaveSeen_ = false;
    ArmTracking(window);
}

void MouseEvents::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd != window_) return;
    MouseMessage m = DecodeMouse(msg, static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam),
                                 rt::control::ScreenTwipsPerPixelX(), rt::control::ScreenTwipsPerPixelY());
    auto raiseMouse = [&](DISPID id) {
        // The values are copied into locals of the types the events take, so whatever a handler
        // writes by reference lands in these copies.
        long button = m.button, x = m.x, y = m.y;
        short shift = m.shift, control = m.control;
        owner_.Raise(id, {Ref(button), Ref(shift), Ref(control), Ref(x), Ref(y)});
    };
    switch (m.kind) {
    case MouseKind::None:
        return;
    case MouseKind::Move:
        ArmTracking(hwnd);
        raiseMouse(events_.move);
        return;
    case MouseKind::Down:
    case MouseKind::DblClick:
        if (m.button == 1 && hooks_) hooks_->LeftPressAction();
        // The left-press action runs first; if it stopped the dispatch or destroyed the window, no
        // mouse event is raised.
        if (window_ != hwnd || !IsWindow(hwnd)) return;
        raiseMouse(m.kind == MouseKind::Down ? events_.down : events_.dblClick);
        return;
    case MouseKind::Up:
        raiseMouse(events_.up);
        return;
    case MouseKind::Wheel: {
        long sens = m.sens;
        owner_.Raise(events_.wheel, {Ref(sens)});
        return;
    }
    case MouseKind::Hover:
        // Only the first hover of an entry raises MouseHover; the flag clears on leave.
        if (hovering_) return;
        owner_.Raise(events_.hover);
        hovering_ = true;
        if (hooks_) hooks_->HoverRepaint();
        return;
    case MouseKind::Leave:
        owner_.Raise(events_.leave);
        hovering_ = false;
        if (leave_ == LeaveHandling::LeaveSeen) {
            if (leaveSeen_) {
                if (hooks_) hooks_->LeaveRepaint();
            } else {
                leaveSeen_ = true;
            }
        }
        return;
    }
}

bool PlainMessage(UINT msg) {
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) return true;   // moves, buttons, wheels
    switch (msg) {
    case WM_NULL:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CANCELMODE:
        return true;
    default:
        return false;
    }
}

HRESULT PassPlain(HWND target, long msg, long wParam, long lParam, long* result, UINT alsoPlain) {
    if (!result) return E_POINTER;
    *result = 0;
    const UINT m = static_cast<UINT>(msg);
    if (!target || !IsWindow(target) || !(PlainMessage(m) || (alsoPlain != 0 && m == alsoPlain))) return S_OK;
    // Through ULONG, a negative long such as -1 becomes 0xFFFFFFFF rather than a sign-extended
    // 64-bit value.
    const WPARAM w = static_cast<WPARAM>(static_cast<ULONG>(wParam));
    const LPARAM l = static_cast<LPARAM>(lParam);
    *result = static_cast<long>(SendMessageW(target, m, w, l));
    return S_OK;
}

void MoveFocus(IOleClientSite* site, HWND from, bool forward) {
    if (site) {
        rt::com::Ptr<IOleControlSite> cs;
        if (SUCCEEDED(site->QueryInterface(IID_IOleControlSite, cs.PutVoid()))) {
            MSG m{from, WM_KEYDOWN, VK_TAB, 0, 0, {}};
            // S_OK means the container handled the Tab itself; otherwise the dialog's tab order is
            // used.
            if (cs->TranslateAccelerator(&m, forward ? 0 : 1 /* KEYMOD_SHIFT */) == S_OK) return;
        }
    }
    if (!from || !IsWindow(from)) return;
    const HWND root = GetAncestor(from, GA_ROOT);
    if (!root || root == from) return;
    const HWND next = GetNextDlgTabItem(root, from, forward ? FALSE : TRUE);
    if (next && next != from) SetFocus(next);
}

}  // namespace tessavo
