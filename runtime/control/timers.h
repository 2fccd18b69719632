// Timers with the Interval rules of the form runtime's timer.
//
// A Timer ticks every interval() ms while enabled() and interval() > 0;
// Interval 0 gives no ticks. SetInterval refuses values outside 0..65535
// with CTL_E_INVALIDPROPERTYVALUE and keeps the old interval. Changing the
// interval of a running timer restarts it: the first tick comes one full new
// period later. Enabling an enabled timer changes nothing. Ticks arrive
// through the thread's message loop (a message-only window per thread) and
// call the callback in C++; an exception from it is caught and dropped. A
// timer may be stopped or destroyed from its own callback, which runs in an
// Entry (entry.h): a control it releases lives until the tick returns.
//
//   rt::control::Timer t([&] { Step(); });
//   t.SetInterval(100); t.SetEnabled(true);
#pragma once

#include <windows.h>
#include <olectl.h>

#include <cstdint>
#include <functional>

namespace rt::control {

class Timer {
public:
    explicit Timer(std::function<void()> onTick = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void SetCallback(std::function<void()> onTick) { onTick_ = std::move(onTick); }

    std::int32_t interval() const { return interval_; }
    HRESULT SetInterval(std::int64_t ms);   // S_OK or CTL_E_INVALIDPROPERTYVALUE
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool running() const { return id_ != 0; }  // a system timer is set

private:
    void Restart();
    void Stop();
    friend struct TimerTable;

    std::function<void()> onTick_;
    std::int32_t interval_ = 0;
    bool enabled_ = false;
    UINT_PTR id_ = 0;
    HWND window_ = nullptr;
};

}  // namespace rt::control
