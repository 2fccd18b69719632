#include "runtime/control/uncovered.h"

#include <atomic>
#include <memory>
#include <vector>

#include "runtime/com/server.h"
#include "runtime/control/gdi.h"
#include "runtime/control/timers.h"

namespace rt::control {

namespace {

void Invalidate(HWND parent, const RECT* r, HRGN area) {
    RedrawWindow(parent, r, area, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

struct Uncovered {
    HWND parent;
    Region area;
};

// A burst's pending areas and the timer that ends it.
struct Pending {
    Timer timer;
    std::vector<Uncovered> parents;
};

// Only a plain pointer is thread-local (see timers.cpp).
thread_local Pending* t_pending = nullptr;
std::atomic<long> g_threadsPending{0};   // threads whose t_pending is set

// Starts a burst: its timer set and the module held.
bool Start() {
    auto p = std::make_unique<Pending>();
    p->timer.SetCallback([] { RepaintUncoveredNow(); });
    if (FAILED(p->timer.SetInterval(kUncoveredDelayMs))) return false;
    p->timer.SetEnabled(true);
    if (!p->timer.running()) return false;
    com::LockServer(true);
    ++g_threadsPending;
    t_pending = p.release();
    return true;
}

bool Add(HWND parent, const RECT& r) {
    if (!t_pending && !Start()) return false;
    auto& parents = t_pending->parents;
    // A parent gone meanwhile needs nothing: its area goes with it.
    std::erase_if(parents, [](const Uncovered& u) { return !IsWindow(u.parent); });
    Region more(CreateRectRgnIndirect(&r));
    if (!more) return false;
    for (Uncovered& u : parents)
        if (u.parent == parent) return CombineRgn(u.area.get(), u.area.get(), more.get(), RGN_OR) != ERROR;
    parents.push_back({parent, std::move(more)});
    return true;
}

}  // namespace

void RepaintUncovered(HWND parent, const RECT& r) {
    if (!parent || IsRectEmpty(&r)) return;
    bool queued = false;
    try {
        queued = Add(parent, r);
    } catch (...) {
    }
    if (!queued) Invalidate(parent, &r, nullptr);
}

void RepaintUncoveredNow() {
    Pending* p = t_pending;
    if (!p) return;
    t_pending = nullptr;
    for (const Uncovered& u : p->parents)
        if (IsWindow(u.parent)) Invalidate(u.parent, nullptr, u.area.get());
    delete p;   // and its timer, from whose tick this may run
    --g_threadsPending;
    com::LockServer(false);
}

bool UncoveredPending() { return t_pending != nullptr; }

namespace {

// A module unloaded by FreeLibrary with a burst pending (a host that does not
// ask DllCanUnloadNow) repaints it first: no timer of its code is left behind.
struct RepaintAtUnload {
    ~RepaintAtUnload() { RepaintUncoveredNow(); }
} g_repaintAtUnload;

// A thread that ends with a burst pending (no message loop ran its timer)
// repaints it first: its regions and its timer's state freed, the module's
// lock released. Under the loader lock: RedrawWindow only marks what to
// paint and sends nothing. A TLS callback rather than DllMain, so that every
// module linking this file has it (the libraries and the program), and in
// .CRT$XLE, before winpthreads' callback (.CRT$XLF) frees the thread's
// emulated thread-locals. While no thread has a burst pending, an ending
// thread does not read t_pending (a first read allocates).
void NTAPI AtThreadEnd(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_DETACH && g_threadsPending > 0) RepaintUncoveredNow();
}

[[gnu::section(".CRT$XLE"), gnu::used]] PIMAGE_TLS_CALLBACK g_atThreadEnd = AtThreadEnd;

}  // namespace

}  // namespace rt::control
