// Painting and mouse routing shared by the form and the windowed
// containers, and the z-order of a container's children.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "runtime/forms/controls_internal.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {

// ---------------------------------------------------------------- surface

void ContainerSurface::Forget(Control* c) {
    // Clears hover and capture for a control that is going away, so that later mouse routing never
    // calls into it.
    if (hover_ == c) hover_ = nullptr;
    if (capture_ == c) capture_ = nullptr;
}

// Double-buffered: everything is drawn into a memory bitmap the size of the client area and copied
// in one blit. The order is back colour, the picture at its natural size at the top-left, the
// background callback, then windowless children in vector order, so later children cover earlier
// ones.
void ContainerSurface::Paint(HWND hwnd, HDC dc, const std::vector<Control*>& children) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A zero-sized client area (for example, a minimised window) creates no DC or bitmap.
    if (rc.right <= 0 || rc.bottom <= 0) return;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    HBRUSH brush = CreateSolidBrush(TranslateColour(backColor));
    FillRect(mem, &rc, brush);
    DeleteObject(brush);
    if (picture) {
        const SIZE s = PictureSizePixels(picture.get());
        RenderPicture(mem, picture.get(), RECT{0, 0, s.cx, s.cy});
    }
    if (background) background(mem);
    for (Control* c : children)
        if (c->Windowless() && c->Visible()) c->PaintWindowless(mem);
    BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

// Returns true when a windowless child took the message; false lets the caller handle it.
bool ContainerSurface::RouteMouse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, const std::vector<Control*>& children) {
    if (msg == WM_MOUSELEAVE) {
        tracking_ = false;
        // While a child holds capture it keeps its hover state even when the pointer leaves the
        // window.
        if (hover_ && !capture_) {
            Control* left = hover_;
            hover_ = nullptr;
            left->OnMouseLeave();
            return true;
        }
        return false;
    }
    const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
    // A captured child receives every message, even outside its rectangle, until the buttons are
    // released.
    Control* target = capture_;
    if (!target) {
        // Hit-testing runs from the end of the list because the last painted child is the topmost
        // one.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            Control* c = *it;
            const RECT r = c->PixelRect();
            if (c->Windowless() && c->Visible() && c->Enabled() && x >= r.left && x < r.right && y >= r.top &&
                y < r.bottom) {
                target = c;
                break;
            }
        }
    }
    // The old hover child gets OnMouseLeave before the new target receives this message.
    if (target != hover_ && !capture_) {
        Control* left = hover_;
        hover_ = target;
        if (left) left->OnMouseLeave();
    }
    // One leave request stays armed until WM_MOUSELEAVE clears tracking_.
    if (target && !tracking_) {
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd, 0};
        tracking_ = TrackMouseEvent(&t) != FALSE;
    }
    if (!target) return false;
    // Only the left double-click counts as a press.
    const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                      msg == WM_LBUTTONDBLCLK;
    const bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
    if (down) {
        capture_ = target;
        SetCapture(hwnd);
    } else if (up && !(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        capture_ = nullptr;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    const RECT r = target->PixelRect();
    // The coordinates are relative to the child: a click at (50,30) on a child whose rectangle
    // starts at (40,20) arrives as (10,10).
    target->OnMouse(msg, wp, x - r.left, y - r.top);  // may unload the form: nothing after this
    return true;
}


std::vector<Control*> ChildrenOf(const Form& form, const Control* container) {
    std::vector<Control*> out;
    for (const auto& c : form.Controls())
        if (c->Container() == container) out.push_back(c.get());
    // The stable sort keeps form order among children with equal Z positions.
    std::stable_sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->ZPosition() < b->ZPosition(); });
    return out;
}

}  // namespace rt::forms
