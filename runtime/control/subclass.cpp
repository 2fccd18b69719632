#include "runtime/control/subclass.h"

#include <algorithm>
#include <unordered_map>

#include "runtime/control/entry.h"

namespace rt::control {
namespace {

// This module's layers by window. Windows of several threads may be
// subclassed at once; each layer is only used on its window's thread.
SRWLOCK g_layersLock = SRWLOCK_INIT;

}  // namespace

// One subclass of one window. Lives on while a call of its layer runs, so
// that a handler may detach (or destroy) its WindowSubclass.
struct WindowSubclass::State {
    Layer* layer = nullptr;  // none once the layer came off the window
    HWND hwnd = nullptr;
    Handler handler;
    std::vector<UINT> before, after;
    bool allBefore = false, allAfter = false;
    bool removed = false;   // takes no more calls
    bool orphaned = false;  // the WindowSubclass let go of it

    bool Watches(bool beforePhase, UINT msg) const {
        const auto& list = beforePhase ? before : after;
        return (beforePhase ? allBefore : allAfter) ||
               std::find(list.begin(), list.end(), msg) != list.end();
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

// The layer of this module on a window's procedure, carrying any number of
// subclasses, the newest last.
struct WindowSubclass::Layer {
    HWND hwnd = nullptr;
    WNDPROC previous = nullptr;
    std::vector<State*> states;
    int depth = 0;        // calls of Proc running
    bool removed = false; // its states take no more calls
    bool tidy = true;     // no state let go of or removed since the last Tidy

    using Table = std::unordered_map<HWND, Layer*>;
    static Table& Layers() {
        static Table table;
        return table;
    }
    static Layer* Find(HWND hwnd) {
        AcquireSRWLockShared(&g_layersLock);
        const Table& table = Layers();
        const auto it = table.find(hwnd);
        Layer* layer = it == table.end() ? nullptr : it->second;
        ReleaseSRWLockShared(&g_layersLock);
        return layer;
    }
    // Puts a new layer on hwnd's procedure; null when that fails.
    static Layer* Make(HWND hwnd) {
        auto* layer = new Layer;
        layer->hwnd = hwnd;
        AcquireSRWLockExclusive(&g_layersLock);
        try {
            Layers()[hwnd] = layer;
        } catch (...) {
            ReleaseSRWLockExclusive(&g_layersLock);
            delete layer;
            return nullptr;
        }
        ReleaseSRWLockExclusive(&g_layersLock);
        // Messages the window gets while the procedure changes find the
        // layer with its previous procedure still unknown: they pass on.
        SetLastError(0);
        layer->previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowSubclass::Proc)));
        if (!layer->previous) {
            layer->Forget();
            delete layer;
            return nullptr;
        }
        return layer;
    }
    void Forget() {
        AcquireSRWLockExclusive(&g_layersLock);
        Table& table = Layers();
        const auto it = table.find(hwnd);
        if (it != table.end() && it->second == this) table.erase(it);
        ReleaseSRWLockExclusive(&g_layersLock);
    }

    LRESULT Previous(UINT msg, WPARAM wParam, LPARAM lParam) {
        return previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam)
                        : DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    // Calls states[i] and, below it, the older ones, then the previous
    // procedure.
    LRESULT Run(std::size_t i, UINT msg, WPARAM wParam, LPARAM lParam) {
        while (i > 0 && states[i - 1]->removed) --i;
        if (i == 0) return Previous(msg, wParam, lParam);
        State* s = states[i - 1];
        SubclassCall c{true, hwnd, msg, wParam, lParam, false, 0};
        if (s->Watches(true, msg)) s->Call(c);
        if (c.handled) return c.result;
        const LRESULT result = Run(i - 1, msg, c.wParam, c.lParam);
        if (s->removed || !s->Watches(false, msg)) return result;
        c.before = false;
        c.handled = false;
        c.result = result;
        s->Call(c);
        return c.result;
    }
    // No subclass of the layer takes calls any more. The window procedure
    // is given back when this layer is still the top one (or the window is
    // gone); otherwise the layer keeps passing messages on.
    void Remove(bool windowGoes) {
        removed = true;
        tidy = false;
        for (State* s : states) s->removed = true;
        const bool onTop = !windowGoes && IsWindow(hwnd) &&
                           GetWindowLongPtrW(hwnd, GWLP_WNDPROC) ==
                               reinterpret_cast<LONG_PTR>(&WindowSubclass::Proc);
        if (onTop) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        if (onTop || windowGoes || !IsWindow(hwnd)) Forget();
    }
    bool Listed() const { return Find(hwnd) == this; }
    // Outside any call: frees what was let go of, and the layer itself once
    // it is off the window. True when the layer was freed.
    bool Tidy() {
        if (depth > 0 || tidy) return false;
        tidy = true;
        auto gone = std::remove_if(states.begin(), states.end(), [&](State* s) {
            if (!s->removed) return false;
            s->layer = nullptr;
            if (s->orphaned) delete s;
            return true;
        });
        states.erase(gone, states.end());
        if (states.empty() && !removed) Remove(false);
        if (!removed || Listed()) return false;
        delete this;
        return true;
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
        s->hwnd = hwnd;
        Layer* layer = Layer::Find(hwnd);
        if (layer && layer->removed) {
            // Passing messages on below another subclass: it carries subclasses again.
            layer->removed = false;
            layer->tidy = false;
        }
        if (!layer) layer = Layer::Make(hwnd);
        if (!layer) {
            delete s;
            return false;
        }
        layer->states.push_back(s);
        s->layer = layer;
    } catch (...) {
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
    s->removed = true;
    s->orphaned = true;
    if (Layer* layer = s->layer) {
        layer->tidy = false;
        layer->Tidy();
    }  // frees s unless a call of the layer runs
    else
        delete s;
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

LRESULT CALLBACK WindowSubclass::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Layer* layer = Layer::Find(hwnd);
    if (!layer) return DefWindowProcW(hwnd, msg, wParam, lParam);
    Entry entry;   // a handler may release the control it runs for
    ++layer->depth;
    // Subclasses that join during the call see the next message.
    const LRESULT result = layer->removed ? layer->Previous(msg, wParam, lParam)
                                          : layer->Run(layer->states.size(), msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The window goes: every subclass on it comes off.
        layer->Remove(true);
    }
    --layer->depth;
    layer->Tidy();
    return result;
}

}  // namespace rt::control
