// The machinery every Tessavo control shares, on the control base.
//
// MouseEvents turns the mouse, wheel, hover and leave messages of one window
// (the control's own, or a window it watches) into the library's events,
// before the message goes on: MouseMove/Down/Up/DblClick(Button, Shift,
// Control, x, y) with x, y in twips, MouseWheel(Sens) once per message,
// MouseHover once per entry (hover time 1 ms), MouseLeave. Every argument is
// passed by reference; what a handler writes has no effect. A left press or
// double-click first runs the control's own left-press action; hover and
// leave may repaint (in the LeaveSeen variant the first leave after the start
// repaints nothing).
//
// Scaffold<Itf, Iid> is the base of a painted or subclassing control:
// - the dispatch starts with StartSubclass() (run mode only) and is routed
//   from the control's own window procedure; nothing machine-made is written;
// - the repaint gate: Repaint() clears IsPainted and calls PaintGate(), which
//   draws (Draw) unless painted or loading; RefreshNow() draws unless
//   UnRefreshControl; WM_PAINT sets IsPainted; Resize and LostFocus repaint;
// - PublicWindowProc serves the published WindowProc member: a message whose
//   parameters are plain values (PlainMessage) goes to the control's own
//   window; anything else, or any other window, returns 0 and does nothing;
// - key events KeyDown/KeyPress/KeyUp from the base's input hooks;
// - helpers: colour translation in place, line height, focus moves through
//   the container, ExtenderObject.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>

#include "runtime/com/events.h"
#include "runtime/control/control.h"
#include "runtime/control/gdi.h"
#include "runtime/control/members.h"
#include "tessavo/base/rules.h"

namespace tessavo {

// Numbers of the shared events in one event interface.
struct CommonEvents {
    DISPID keyDown, keyPress, keyUp, hover, leave, wheel, down, up, dblClick, move;
};
// The shared set in its usual order, from `first` on.
constexpr CommonEvents CommonFrom(DISPID first) {
    return {first, first + 1, first + 2, first + 3, first + 4,
            first + 5, first + 6, first + 7, first + 8, first + 9};
}

enum class LeaveHandling { Plain, LeaveSeen };

class MouseEvents {
public:
    class Hooks {
    public:
        virtual void LeftPressAction() {}
        virtual void HoverRepaint() {}
        virtual void LeaveRepaint() {}

    protected:
        ~Hooks() = default;
    };

    MouseEvents(rt::control::Control& owner, CommonEvents events, LeaveHandling leave, Hooks* hooks)
        : owner_(owner), events_(events), leave_(leave), hooks_(hooks) {}

    // Starts dispatching for `window` and arms the hover tracking.
    void Start(HWND window);
    void Stop() { window_ = nullptr; }
    bool active() const { return window_ != nullptr; }
    HWND window() const { return window_; }
    bool hovering() const { return hovering_; }

    // Raises the events of one message of the watched window.
    void Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    static void ArmTracking(HWND hwnd);

private:
    rt::control::Control& owner_;
    CommonEvents events_;
    LeaveHandling leave_;
    Hooks* hooks_;
    HWND window_ = nullptr;
    bool hovering_ = false;
    bool leaveSeen_ = false;
};

// The member helpers of every library (runtime/control/members.h):
// out-parameters, strings, handle values, key events by reference.
using rt::control::FromBstr;
using rt::control::HandleValue;
using rt::control::Out;
using rt::control::OutBool;
using rt::control::OutString;
using rt::control::RaiseKey;
using rt::control::RaiseKeyPress;
using rt::control::WindowOf;

// Whether a caller of a published WindowProc may pass `msg` on: the mouse,
// wheel, hover, leave and key messages the events come from and a few more
// whose wParam and lParam are plain values. Nothing that carries a pointer
// (a script's number is never a pointer, and on 64-bit cannot hold one).
bool PlainMessage(UINT msg);

// A published WindowProc: sends `msg` to `target` (one of the caller's own
// windows, or null) when PlainMessage allows it or it is `alsoPlain` (a
// private message of the control with plain parameters); otherwise *result
// is 0 and nothing happens.
HRESULT PassPlain(HWND target, long msg, long wParam, long lParam, long* result, UINT alsoPlain = 0);

// Moves the focus from `from` to the next (or previous) control: first the
// container's own Tab handling (its control site), else the dialog's next
// tab item of the window's top-level window.
void MoveFocus(IOleClientSite* site, HWND from, bool forward);

// The RGB value of an OLE colour (system colours resolved).
inline rt::control::OleColour Translated(rt::control::OleColour c) {
    return rt::control::ResolveColour(c, c);
}

template <typename Itf, const IID* Iid>
class Scaffold : public rt::control::ControlOf<Itf, Iid>, protected MouseEvents::Hooks {
public:
    // Friend ExtenderObject: the container's extender (null without one).
    IDispatch* ExtenderObject() const { return this->extender().object(); }

protected:
    using Base = rt::control::ControlOf<Itf, Iid>;

    Scaffold(const rt::control::ControlClass& cls, CommonEvents events, LeaveHandling leave)
        : Base(cls), events_(events), mouse_(*this, events, leave, this) {
        this->input().SetHoverTime(1);
    }

    // The control's whole drawing (its Refresh), shown at the end.
    virtual void Draw() {}

    // ---- repaint gate -------------------------------------------------
    void Repaint() {
        isPainted_ = false;
        PaintGate();
    }
    void PaintGate() {
        if (!isPainted_ && !isLoading_) RefreshNow();
    }
    void RefreshNow() {
        if (!unRefresh_) Draw();
    }
    void Present() {
        rt::control::Control::Refresh();
        isPainted_ = true;
    }

    // ---- dispatch -----------------------------------------------------
    // Starts the message dispatch of the control's own window (run mode).
    void StartSubclass() {
        if (!this->ambient().UserMode()) return;
        if (HWND h = this->hWnd()) mouse_.Start(h);
        else startPending_ = true;   // no window yet: started when it comes
    }
    HRESULT PublicWindowProc(long hwnd, long msg, long wParam, long lParam, long* result) {
        const HWND h = WindowOf(hwnd);
        return PassPlain(h && h == this->hWnd() ? h : nullptr, msg, wParam, lParam, result);
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const HWND h = this->hWnd();
        if (startPending_ && h) {
            startPending_ = false;
            mouse_.Start(h);
        }
        if (msg == WM_PAINT) isPainted_ = true;
        if (mouse_.active() && h) {
            mouse_.Dispatch(h, msg, wParam, lParam);
            if (this->hWnd() != h) return 0;   // a handler destroyed the window
        }
        return rt::control::Control::WindowProc(msg, wParam, lParam);
    }
    void Resize() override { Repaint(); }
    void OnLostFocus() override { Repaint(); }
    void OnKeyDown(std::int16_t& code, int shift) override { RaiseKey(*this, events_.keyDown, code, shift); }
    void OnKeyPress(std::int16_t& ascii) override { RaiseKeyPress(*this, events_.keyPress, ascii); }
    void OnKeyUp(std::int16_t& code, int shift) override { RaiseKey(*this, events_.keyUp, code, shift); }

    void MoveFocus(bool forward) {
        rt::com::Ptr<IOleClientSite> site;
        this->GetClientSite(site.Put());
        tessavo::MoveFocus(site.get(), this->hWnd(), forward);
    }
    // The window of the container that holds the control (its site's window).
    HWND ContainerWindow() {
        rt::com::Ptr<IOleClientSite> site;
        this->GetClientSite(site.Put());
        rt::com::Ptr<IOleWindow> w;
        HWND h = nullptr;
        if (site && SUCCEEDED(site->QueryInterface(IID_IOleWindow, w.PutVoid()))) w->GetWindow(&h);
        if (!h && this->hWnd()) h = GetParent(this->hWnd());
        return h;
    }
    // UnRefreshControl, only stored.
    HRESULT PutUnRefresh(VARIANT_BOOL* v) {
        if (!v) return E_POINTER;
        unRefresh_ = *v != VARIANT_FALSE;
        this->PropertyChanged(L"UnRefreshControl");
        return S_OK;
    }
    // Height in pixels of one text line in the surface's font.
    int GetLineHeight() { return this->surface().LineHeightPixels(); }

    CommonEvents events_;
    MouseEvents mouse_;
    bool isPainted_ = false;
    bool isLoading_ = false;
    bool unRefresh_ = false;
    bool startPending_ = false;
};

// The scaffold with the members every painted control's interface has:
// WindowProc (the control's window procedure, callable), hDc and hwnd.
template <typename Itf, const IID* Iid>
class WindowScaffold : public Scaffold<Itf, Iid> {
public:
    STDMETHODIMP WindowProc(long hwnd, long msg, long wParam, long lParam, long* result) override {
        return this->PublicWindowProc(hwnd, msg, wParam, lParam, result);
    }
    STDMETHODIMP get_hDc(long* v) override { return Out(v, HandleValue(this->surface().hDC())); }
    STDMETHODIMP get_hwnd(long* v) override { return Out(v, HandleValue(this->hWnd())); }

protected:
    WindowScaffold(const rt::control::ControlClass& cls, CommonEvents events, LeaveHandling leave)
        : Scaffold<Itf, Iid>(cls, events, leave) {}
};

}  // namespace tessavo
