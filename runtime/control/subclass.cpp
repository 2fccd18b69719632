#include "runtime/control/subclass.h"

#include <commctrl.h>

#include <algorithm>

#include "runtime/control/entry.h"

namespace rt::control {

// One subclass of one window. Lives on while a call of its procedure runs,
// so that a handler may detach (or destroy) its WindowSubclass.
struct WindowSubclass::State {
    HWND hwnd = nullptr;
    Handler handler;
    std::vector<UINT> before, after;
    bool allBefore = false, allAfter = false;
    bool removed = false;   // RemoveWindowSubclass done
    bool orphaned = false;  // the WindowSubclass let go of it
    int depth = 0;          // calls of Proc running

    bool Watches(bool beforePhase, UINT msg) const {
        const auto& list = beforePhase ? before : after;
        return (beforePhase ? allBefore : allAfter) ||
               std::find(list.begin(), list.end(), msg) != list.end();
    }
    void Remove() {
        if (removed) return;
        removed = true;
        if (IsWindow(hwnd))
            RemoveWindowSubclass(hwnd, &WindowSubclass::Proc, reinterpret_cast<UINT_PTR>(this));
    }
    // Calls the handler; a failure is dropped.
    void Call(SubclassCall& c) {
        if (removed || !handler) return;
        try {
            Handler h = handler;  // the handler may replace or drop itself
            h(c);
        } catch (...) {
            c.handled = false;
        }
    }
};

WindowSubclass::~WindowSubclass() { Detach(); }

bool WindowSubclass::Attach(HWND hwnd, Handler handler) {
    Detach();
    if (!hwnd || !IsWindow(hwnd) ||
        GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
        return false;
    State* s = nullptr;
    try {
        s = new State;
        s->handler = std::move(handler);
    } catch (...) {
        delete s;
        return false;
    }
    s->hwnd = hwnd;
    if (!SetWindowSubclass(hwnd, &WindowSubclass::Proc, reinterpret_cast<UINT_PTR>(s),
                           reinterpret_cast<DWORD_PTR>(s))) {
        delete s;
        return false;
    }
    state_ = s;
    return true;
}

void WindowSubclass::Detach() {
    State* s = state_;
    if (!s) return;
    state_ = nullptr;
    s->Remove();
    if (s->depth == 0)
        delete s;
    else
        s->orphaned = true;  // freed when its last call returns
}

bool WindowSubclass::attached() const { return state_ && !state_->removed; }

HWND WindowSubclass::window() const { return attached() ? state_->hwnd : nullptr; }

void WindowSubclass::Watch(UINT msg, Phase when) {
    if (!state_) return;
    try {
        for (bool beforePhase : {true, false}) {
            const int bit = beforePhase ? static_cast<int>(Phase::Before) : static_cast<int>(Phase::After);
            if (!(static_cast<int>(when) & bit)) continue;
            if (msg == kAllMessages) {
                (beforePhase ? state_->allBefore : state_->allAfter) = true;
                continue;
            }
            auto& list = beforePhase ? state_->before : state_->after;
            if (std::find(list.begin(), list.end(), msg) == list.end()) list.push_back(msg);
        }
    } catch (...) {
    }
}

void WindowSubclass::Unwatch(UINT msg, Phase when) {
    if (!state_) return;
    for (bool beforePhase : {true, false}) {
        const int bit = beforePhase ? static_cast<int>(Phase::Before) : static_cast<int>(Phase::After);
        if (!(static_cast<int>(when) & bit)) continue;
        auto& list = beforePhase ? state_->before : state_->after;
        if (msg == kAllMessages) {
            (beforePhase ? state_->allBefore : state_->allAfter) = false;
            list.clear();
        } else {
            list.erase(std::remove(list.begin(), list.end(), msg), list.end());
        }
    }
}

LRESULT CALLBACK WindowSubclass::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR ref) {
    auto* s = reinterpret_cast<State*>(ref);
    Entry entry;   // a handler may release the control it runs for
    ++s->depth;
    SubclassCall c{true, hwnd, msg, wParam, lParam, false, 0};
    if (!s->removed && s->Watches(true, msg)) s->Call(c);
    LRESULT result;
    if (c.handled) {
        result = c.result;
    } else {
        result = DefSubclassProc(hwnd, msg, c.wParam, c.lParam);
        if (!s->removed && s->Watches(false, msg)) {
            c.before = false;
            c.handled = false;
            c.result = result;
            s->Call(c);
            result = c.result;
        }
    }
    if (msg == WM_NCDESTROY) s->Remove();
    const bool last = --s->depth == 0;
    if (last && s->orphaned) delete s;
    return result;
}

}  // namespace rt::control
