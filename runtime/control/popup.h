// A pop-up window of a control: a top-level tool window outside the host
// window (menus, drop-down panels, the on-screen keyboard), shown top-most
// without taking the activation, so the host window keeps the focus. It is
// no child of the container, so the container's layout never moves it.
//
//   class Panel : public rt::control::PopupWindow {
//   protected:
//       LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;   // mouse, keys
//   };
//   panel.Create();                       // hidden
//   panel.surface().Resize(w, h); ... draw ...
//   RECT r; GetWindowRect(hWnd(), &r);
//   panel.ShowBelow(r, w, h);             // or above near the work area's bottom
//
// The surface is shown on WM_PAINT (after BeforePaint); Handle gets every other message (the
// default passes it to DefWindowProc). Handlers run in an Entry and their
// exceptions are caught.
#pragma once

#include <windows.h>

#include "runtime/control/popup_place.h"
#include "runtime/control/surface.h"

namespace rt::control {

// The work area of the monitor nearest to `anchor` (screen pixels).
RECT WorkAreaOf(const RECT& anchor);

class PopupWindow {
public:
    PopupWindow() = default;
    virtual ~PopupWindow();
    PopupWindow(const PopupWindow&) = delete;
    PopupWindow& operator=(const PopupWindow&) = delete;

    // Makes the window (hidden), of a window class of this module named
    // after `name`; false when it cannot be made.
    bool Create(const wchar_t* name = L"RtControlPopup");
    void Destroy();
    HWND hwnd() const { return hwnd_; }
    bool visible() const { return hwnd_ && IsWindowVisible(hwnd_); }
    Surface& surface() { return surface_; }
    const Surface& surface() const { return surface_; }

    // Places it against `anchor` in the work area of the anchor's monitor
    // (PlacePopup) and shows it; where it went.
    PopupSpot ShowBelow(const RECT& anchor, int width, int height, int gap = 0);
    void ShowAt(int left, int top, int width, int height);
    void Hide();

protected:
    virtual LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void BeforePaint() {}   // before the surface is shown on WM_PAINT

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
    Surface surface_;
};

}  // namespace rt::control
