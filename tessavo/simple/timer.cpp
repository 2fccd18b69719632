/*
 * Runs nxTimer's thread timer. UpdateTimer is called from each Enabled or Interval put and after a
 * load. It stops any running timer and, in user mode with Enabled set and a nonzero Interval,
 * starts a new SetTimer and records the id in this thread's Registry. TimerProc looks the id up in
 * that table and raises Timer on the control it finds. StopTimer kills the timer and erases its
 * entry; it also runs from the destructor and Terminate.
 */
#include "tessavo/simple/timer.h"

#include <map>

#include "runtime/control/entry.h"
#include "tessavo/base/scaffold.h"
#include "tessavo/base/thread_table.h"
#include "tessavo/base/classes.h"

namespace tessavo {
namespace {

constexpr DISPID kTimerEvent = 1;
constexpr int kFaceTwips = 525;

// Running timers of this thread: id -> control (no reference held).
struct TimersTag;
using Registry = ThreadTable<std::map<UINT_PTR, NxTimer*>, TimersTag>;

}  // namespace

// Interval is loaded through SetInterval, so a stored negative becomes 0; Enabled goes straight
// into enabled_.
const rt::control::StoredKey NxTimer::kStored[] = {
    rt::control::StoredBy<&NxTimer::interval, &NxTimer::SetInterval>(L"Interval", rt::control::StoredKind::Long, 0),
    rt::control::Stored<&NxTimer::enabled_>(L"Enabled", rt::control::StoredKind::Bool, false),
};

const rt::control::ControlClass NxTimer::kClass{
    &CLSID_nxTimer, &IID__nxTimer, &DIID___nxTimer, kMiscInvisible, {3060, 2520}, {}, kStored, L"nxTimer",
    TESSAVO_BITMAP_TIMER};

NxTimer::NxTimer() : FixedFace(kClass, kFaceTwips, kFaceTwips) {}

NxTimer::~NxTimer() { StopTimer(); }

STDMETHODIMP NxTimer::get_Enabled(VARIANT_BOOL* v) { return OutBool(v, enabled_); }

STDMETHODIMP NxTimer::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    enabled_ = *v != VARIANT_FALSE;
    PropertyChanged(L"Enabled");
    return UpdateTimer();
}

STDMETHODIMP NxTimer::get_Interval(long* v) { return Out(v, interval_); }

STDMETHODIMP NxTimer::put_Interval(long* v) {
    if (!v) return E_POINTER;
    SetInterval(*v);
    PropertyChanged(L"Interval");
    // Stopping here also happens outside user mode, where UpdateTimer returns before it would stop
    // anything.
    StopTimer();
    return UpdateTimer();
}

void NxTimer::StopTimer() {
    if (!timerId_) return;
    KillTimer(nullptr, timerId_);
    // The table may not exist; the id is then simply not looked up.
    if (auto* running = Registry::Find()) running->erase(timerId_);
    Registry::Tidy();
    timerId_ = 0;
}

HRESULT NxTimer::UpdateTimer() {
    // In design mode the timer state is left untouched.
    if (!ambient().UserMode()) return S_OK;
    StopTimer();
    if (!enabled_ || interval_ == 0) return S_OK;
    // Interval is never negative after SetInterval, so the cast keeps its value; passing a null
    // window and id 0 makes the system choose the id.
    timerId_ = SetTimer(nullptr, 0, static_cast<UINT>(interval_), &NxTimer::TimerProc);
    if (!timerId_) {
        const DWORD error = GetLastError();
        // If GetLastError reports nothing, E_FAIL is returned instead.
        return rt::com::Error(error ? HRESULT_FROM_WIN32(error) : E_FAIL, L"The system refused a timer",
                              IID__nxTimer);
    }
    Registry::Get()[timerId_] = this;
    return S_OK;
}

void CALLBACK NxTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    rt::control::Entry entry;   // a handler that releases the control cannot delete it under us
    auto* running = Registry::Find();
    // A callback whose id is no longer in this thread's table is dropped.
    if (!running) return;
    auto it = running->find(id);
    if (it == running->end()) return;
    it->second->RaiseTimer();
}

void NxTimer::RaiseTimer() { Raise(kTimerEvent); }

// The stored keys are read by the base (kStored); the timer then runs.
void NxTimer::ReadProperties(rt::control::PropertyReader&) { UpdateTimer(); }


void NxTimer::Terminate() { StopTimer(); }


}  // namespace tessavo
