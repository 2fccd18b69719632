// Subclassing of foreign windows (a parent form, an edit) without machine
// code, through the window procedure (GWLP_WNDPROC).
//
// A WindowSubclass attaches one handler to one window and watches chosen
// messages before and/or after the previous procedure:
//   sub.Attach(form, [this](SubclassCall& c) { ... });
//   sub.Watch(WM_ACTIVATE, Phase::After);   // or kAllMessages
// A before call may set c.handled: the previous procedure and the after call
// are then skipped and c.result returned. A before call may change c.wParam
// and c.lParam; the previous procedure and the after call see the change.
// Messages not watched go straight to the previous procedure.
// Removal: Detach() or the destructor, or by itself at WM_NCDESTROY (after
// the previous procedure has seen it). Any number of WindowSubclass objects
// may subclass one window and be removed in any order; one may be removed or
// destroyed from inside its own handler. A handler that throws is caught: the
// message still reaches the previous procedure. Each call runs in an Entry
// (entry.h): a control a handler releases lives until the call returns.
// The subclasses of one module on one window share one layer of the window
// procedure, found in a table of the module (no window property, which the
// system would look up per message); within it the newest is called first.
// A layer comes off when its last subclass goes and nothing subclassed the
// window above it meanwhile; otherwise it stays, passing messages on, until
// the window goes.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace rt::control {

enum class Phase : int { After = 1, Before = 2, Both = 3 };
inline constexpr UINT kAllMessages = 0xFFFFFFFFu;

struct SubclassCall {
    bool before;       // called before the previous procedure
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool handled;      // before calls: skip the previous procedure
    LRESULT result;    // after calls: the previous procedure's result
};

class WindowSubclass {
public:
    using Handler = std::function<void(SubclassCall&)>;

    WindowSubclass() = default;
    ~WindowSubclass();
    WindowSubclass(const WindowSubclass&) = delete;
    WindowSubclass& operator=(const WindowSubclass&) = delete;

    // Subclasses hwnd (detaching from any earlier window). False when the
    // window does not exist or belongs to another thread; nothing changes then.
    bool Attach(HWND hwnd, Handler handler);
    void Detach();
    bool attached() const;
    HWND window() const;

    void Watch(UINT msg, Phase when);
    void Unwatch(UINT msg, Phase when);

private:
    struct State;
    struct Layer;
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    State* state_ = nullptr;
};

}  // namespace rt::control
