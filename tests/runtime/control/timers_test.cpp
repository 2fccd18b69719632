// Timers: the Interval rules, ticks through a bounded message loop, restart
// on a new interval, several timers, stopping from the callback, the window
// class shared by the threads' timers.
#include <gtest/gtest.h>
#include <windows.h>
#include <olectl.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "runtime/control/module_class.h"
#include "runtime/control/timers.h"

using namespace rt::control;

namespace {

// Runs the thread's message loop for about ms milliseconds.
void PumpFor(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        const DWORD now = GetTickCount();
        if (static_cast<LONG>(end - now) <= 0) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
}

bool TimerClassRegistered() {
    WNDCLASSW wc;
    return GetClassInfoW(ThisModule(), ModuleClassName(L"RtControlTimers").c_str(), &wc) != FALSE;
}

std::unique_ptr<Timer> RunningTimer() {
    auto t = std::make_unique<Timer>();
    t->SetInterval(1000);
    t->SetEnabled(true);
    return t;
}

}  // namespace

TEST(TimerTest, IntervalOutsideItsRangeIsRefusedAndKept) {
    Timer t;
    struct Case {
        long long value;
        HRESULT hr;
        int kept;
    };
    const Case cases[] = {{100, S_OK, 100}, {-1, CTL_E_INVALIDPROPERTYVALUE, 100},
                          {65536, CTL_E_INVALIDPROPERTYVALUE, 100}, {65535, S_OK, 65535},
                          {0, S_OK, 0}, {4294967396LL, CTL_E_INVALIDPROPERTYVALUE, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(t.SetInterval(c.value), c.hr) << c.value;
        EXPECT_EQ(t.interval(), c.kept) << c.value;
    }
}

TEST(TimerTest, TicksOnlyWhileEnabledWithAnInterval) {
    int ticks = 0;
    Timer t([&] { ++ticks; });
    t.SetEnabled(true);  // interval 0: no ticks
    EXPECT_FALSE(t.running());
    PumpFor(80);
    EXPECT_EQ(ticks, 0);

    ASSERT_EQ(t.SetInterval(10), S_OK);
    EXPECT_TRUE(t.running());
    PumpFor(200);
    EXPECT_GE(ticks, 3);

    t.SetEnabled(false);
    const int stopped = ticks;
    PumpFor(80);
    EXPECT_EQ(ticks, stopped);

    t.SetEnabled(true);
    ASSERT_EQ(t.SetInterval(0), S_OK);
    EXPECT_TRUE(t.enabled());
    PumpFor(80);
    EXPECT_EQ(ticks, stopped);
}

TEST(TimerTest, ANewIntervalRestartsThePeriod) {
    int ticks = 0;
    Timer t([&] { ++ticks; });
    t.SetInterval(20);
    t.SetEnabled(true);
    PumpFor(30);
    t.SetInterval(400);  // the next tick is a full 400 ms away
    const int before = ticks;
    PumpFor(200);
    EXPECT_EQ(ticks, before);
    PumpFor(500);
    EXPECT_GE(ticks, before + 1);
}

TEST(TimerTest, TimersTickIndependentlyAndMayEndInTheirCallback) {
    int fast = 0, slow = 0, once = 0;
    Timer a([&] { ++fast; });
    Timer b([&] { ++slow; });
    auto c = std::make_unique<Timer>();
    c->SetCallback([&] {
        ++once;
        c.reset();  // destroyed from its own tick
    });
    Timer failing([] { throw std::runtime_error("tick failed"); });
    for (Timer* t : {&a, &b, c.get(), &failing}) t->SetEnabled(true);
    a.SetInterval(10);
    b.SetInterval(150);
    c->SetInterval(10);
    failing.SetInterval(10);
    PumpFor(400);
    EXPECT_GT(fast, slow);
    EXPECT_GE(slow, 1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(c, nullptr);
}

// The class of the timers' windows stays while any thread has a running
// timer and goes with the last one, whichever thread's it is: a library can
// be unloaded then.
TEST(TimerTest, TheirWindowClassGoesWithTheLastTimerOfAnyThread) {
    ASSERT_FALSE(TimerClassRegistered());
    auto here = RunningTimer();
    ASSERT_TRUE(here->running());
    std::thread([] { RunningTimer(); }).join();
    EXPECT_TRUE(TimerClassRegistered()) << "this thread's timer uses it";

    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr), stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
        auto t = RunningTimer();
        SetEvent(started);
        WaitForSingleObject(stop, INFINITE);
    });
    WaitForSingleObject(started, INFINITE);
    here.reset();
    EXPECT_TRUE(TimerClassRegistered()) << "the other thread's timer uses it";
    SetEvent(stop);
    other.join();
    EXPECT_FALSE(TimerClassRegistered());
    CloseHandle(started);
    CloseHandle(stop);
}
