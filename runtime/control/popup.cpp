/*
 * Shows a tool window that never takes activation and stays topmost, drawn through an attached
 * surface. Create registers a per-module window class if needed and builds the window. The static
 * Proc then routes messages to the object whose pointer is kept in the window's user data. Destroy
 * detaches the surface and clears that pointer before the window goes. ShowBelow asks PlacePopup
 * for a spot near an anchor, inside that monitor's work area.
 */
#include "runtime/control/popup.h"

#include "runtime/control/entry.h"
#include "runtime/control/module_class.h"

namespace rt::control {

// When monitor info cannot be read, the primary screen size is used first, then replaced by the
// system work area.
RECT WorkAreaOf(const RECT& anchor) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromRect(&anchor, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

PopupWindow::~PopupWindow() { Destroy(); }

bool PopupWindow::Create(const wchar_t* name) {
    // An existing window is reused, so repeated calls are harmless.
    if (hwnd_) return true;
    const std::wstring cls = ModuleClassName(name);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // The class may already be registered for this module; a registration that fails only because
    // it already exists still counts as success.
    if (!GetClassInfoExW(ThisModule(), cls.c_str(), &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &PopupWindow::Proc;
        wc.hInstance = ThisModule();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        wc.lpszClassName = cls.c_str();
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    }
    // The returned handle is not kept: Proc sets hwnd_ during WM_NCCREATE from the `this` passed
    // as the create parameter, which the next line checks.
    CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, cls.c_str(), L"", WS_POPUP, 0, 0,
                    surface_.widthPixels(), surface_.heightPixels(), nullptr, nullptr, ThisModule(), this);
    if (!hwnd_) return false;
    surface_.Attach(hwnd_);
    return true;
}

void PopupWindow::Destroy() {
    if (!hwnd_) return;
    HWND h = hwnd_;
    // Clearing the user data first sends messages raised during DestroyWindow to DefWindowProcW
    // instead of this object.
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    surface_.Detach();
    hwnd_ = nullptr;
    DestroyWindow(h);
}

PopupSpot PopupWindow::ShowBelow(const RECT& anchor, int width, int height, int gap) {
    const RECT w = WorkAreaOf(anchor);
    const PopupSpot s = PlacePopup({anchor.left, anchor.top, anchor.right, anchor.bottom}, width, height,
                                   {w.left, w.top, w.right, w.bottom}, gap);
    ShowAt(s.left, s.top, width, height);
    return s;
}

void PopupWindow::ShowAt(int left, int top, int width, int height) {
    // The window is created lazily on the first show.
    if (!hwnd_ && !Create()) return;
    SetWindowPos(hwnd_, HWND_TOPMOST, left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void PopupWindow::Hide() {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

LRESULT PopupWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

LRESULT CALLBACK PopupWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<PopupWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Setting hwnd_ here, before CreateWindowExW returns, lets messages sent during creation
        // use it.
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<PopupWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    Entry keep;   // a handler may release the control that owns the pop-up
    try {
        switch (msg) {
        case WM_MOUSEACTIVATE:
            // Clicks leave the activation where it was, so the owner keeps focus.
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            // Nonzero marks the background as handled, leaving all drawing to WM_PAINT.
            return 1;
        case WM_PAINT:
            self->BeforePaint();   // the owner may draw first
            // The user data is read again because BeforePaint may lead to Destroy, which clears
            // it.
            if (GetWindowLongPtrW(hwnd, GWLP_USERDATA)) self->surface_.HandlePaint();
            return 0;
        case WM_SIZE:
            self->surface_.ResizeToClient();
            break;
        case WM_NCDESTROY:
            self->surface_.Detach();
            self->hwnd_ = nullptr;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            return DefWindowProcW(hwnd, msg, wp, lp);
        default:
            break;
        }
        return self->Handle(msg, wp, lp);
    } catch (...) {
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace rt::control
