#include "runtime/control/subclass.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "runtime/control/entry.h"

namespace rt::control {
namespace {

// The number of the newest layer the subclasses of this runtime put on a
// window, whichever module put it there. The newest layer of this module,
// when its id is that number, is the top one: a new subclass joins it.
constexpr wchar_t kTopLayerProp[] = L"RtControlSubclassTop";

// The window property holding this module's newest layer of a window.
const wchar_t* ModuleLayerProp() {
    struct Name {
        wchar_t text[48];
        Name() { swprintf(text, 48, L"RtControlSubclassLayer%p", reinterpret_cast<void*>(&ModuleLayerProp)); }
    };
    static const Name name;
    return name.text;
}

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

// One system subclass of a window carrying any number of subclasses, the
// newest last. The system looks the subclass chain up in a window property
// for every message and every step down the chain: one layer for the many
// subclasses a form gets from its controls keeps that to one look-up.
struct WindowSubclass::Layer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    std::vector<State*> states;
    int depth = 0;        // calls of Proc running
    bool removed = false; // off the window
    bool tidy = true;     // no state let go of or removed since the last Tidy

    // Calls states[i] and, below it, the older ones, then the previous
    // procedure.
    LRESULT Run(std::size_t i, UINT msg, WPARAM wParam, LPARAM lParam) {
        while (i > 0 && states[i - 1]->removed) --i;
        if (i == 0) return DefSubclassProc(hwnd, msg, wParam, lParam);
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
    // Takes the layer off the window: its states take no more calls.
    void Remove() {
        if (removed) return;
        removed = true;
        tidy = false;
        for (State* s : states) s->removed = true;
        if (!IsWindow(hwnd)) return;
        RemoveWindowSubclass(hwnd, &WindowSubclass::Proc, id);
        if (GetPropW(hwnd, ModuleLayerProp()) == this) RemovePropW(hwnd, ModuleLayerProp());
    }
    // Outside any call: frees what was let go of, and the layer itself once
    // it is off the window and empty. True when the layer was freed.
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
        if (states.empty()) Remove();
        if (!removed) return false;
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
    Layer* made = nullptr;
    try {
        s = new State;
        s->handler = std::move(handler);
        s->hwnd = hwnd;
        const auto top = reinterpret_cast<UINT_PTR>(GetPropW(hwnd, kTopLayerProp));
        auto* layer = static_cast<Layer*>(GetPropW(hwnd, ModuleLayerProp()));
        if (layer && (layer->id != top || layer->removed)) layer = nullptr;
        if (!layer) {
            made = layer = new Layer;
            layer->hwnd = hwnd;
            layer->id = top + 1;
            if (!SetWindowSubclass(hwnd, &WindowSubclass::Proc, layer->id, reinterpret_cast<DWORD_PTR>(layer))) {
                delete made;
                delete s;
                return false;
            }
            SetPropW(hwnd, kTopLayerProp, reinterpret_cast<HANDLE>(layer->id));
            SetPropW(hwnd, ModuleLayerProp(), layer);
        }
        layer->states.push_back(s);
        s->layer = layer;
    } catch (...) {
        if (made) {
            made->Remove();
            delete made;
        }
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

LRESULT CALLBACK WindowSubclass::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR ref) {
    auto* layer = reinterpret_cast<Layer*>(ref);
    Entry entry;   // a handler may release the control it runs for
    ++layer->depth;
    // Subclasses that join during the call see the next message.
    const LRESULT result = layer->Run(layer->states.size(), msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The window goes: every subclass on it comes off.
        layer->Remove();
        RemovePropW(hwnd, kTopLayerProp);
        RemovePropW(hwnd, ModuleLayerProp());
    }
    --layer->depth;
    layer->Tidy();
    return result;
}

}  // namespace rt::control
