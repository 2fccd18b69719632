#include "runtime/control/timers.h"

#include <mutex>
#include <unordered_map>

#include "runtime/control/entry.h"
#include "runtime/control/module_class.h"

namespace rt::control {

// The timers of one thread: a message-only window receives their WM_TIMER.
// The table and its window live while the thread has Timer objects, and the
// window class is unregistered with the last window of any thread, so a
// library can be unloaded afterwards. Only a plain pointer is thread-local: a
// thread-local object with a destructor in a library breaks the heap at
// thread exit. A table may go as its thread ends, under the loader lock: the
// class lock is never held over a call that could wait for that lock.
struct TimerTable;
static thread_local TimerTable* t_table = nullptr;
static std::mutex g_classLock;   // the class is shared by the threads' windows
static int g_windows = 0;        // windows of the class, made or being made

struct TimerTable {
    HWND window = nullptr;
    int timers = 0;  // Timer objects alive on this thread
    UINT_PTR nextId = 1;
    std::unordered_map<UINT_PTR, Timer*> running;

    static TimerTable& Get() {
        if (!t_table) t_table = new TimerTable;
        return *t_table;
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_TIMER) return DefWindowProcW(hwnd, msg, wParam, lParam);
        Entry entry;   // the callback may release its control
        try {
            auto& t = Get();
            auto it = t.running.find(wParam);
            if (it == t.running.end()) return 0;  // stopped meanwhile
            auto onTick = it->second->onTick_;    // the timer may go during the call
            if (onTick) onTick();
        } catch (...) {
        }
        return 0;
    }

    HWND Window() {
        if (window) return window;
        const std::wstring name = ModuleClassName(L"RtControlTimers");
        WNDCLASSW wc{};
        wc.lpfnWndProc = &TimerTable::Proc;
        wc.hInstance = ThisModule();
        wc.lpszClassName = name.c_str();
        {
            std::lock_guard<std::mutex> hold(g_classLock);
            RegisterClassW(&wc);  // may exist from another thread
            ++g_windows;
        }
        window = CreateWindowExW(0, name.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
        if (!window) WindowGone(name, wc.hInstance);
        return window;
    }

    static void WindowGone(const std::wstring& name, HINSTANCE module) {
        std::lock_guard<std::mutex> hold(g_classLock);
        if (--g_windows == 0) UnregisterClassW(name.c_str(), module);
    }

    void Release() {
        if (--timers > 0) return;
        if (window) {
            DestroyWindow(window);
            WindowGone(ModuleClassName(L"RtControlTimers"), ThisModule());
        }
        t_table = nullptr;
        delete this;
    }
};

Timer::Timer(std::function<void()> onTick) : onTick_(std::move(onTick)) {
    ++TimerTable::Get().timers;
}

Timer::~Timer() {
    Stop();
    TimerTable::Get().Release();
}

HRESULT Timer::SetInterval(std::int64_t ms) {
    if (ms < 0 || ms > 65535) return CTL_E_INVALIDPROPERTYVALUE;
    interval_ = static_cast<std::int32_t>(ms);
    Restart();
    return S_OK;
}

void Timer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Restart();
}

void Timer::Stop() {
    if (!id_) return;
    auto& t = TimerTable::Get();
    KillTimer(window_, id_);
    t.running.erase(id_);
    id_ = 0;
    window_ = nullptr;
}

void Timer::Restart() {
    Stop();
    if (!enabled_ || interval_ <= 0) return;
    auto& t = TimerTable::Get();
    HWND w = t.Window();
    if (!w) return;
    const UINT_PTR id = t.nextId++;
    try {
        t.running[id] = this;
    } catch (...) {
        return;
    }
    if (!SetTimer(w, id, static_cast<UINT>(interval_), nullptr)) {
        t.running.erase(id);
        return;
    }
    id_ = id;
    window_ = w;
}

}  // namespace rt::control
