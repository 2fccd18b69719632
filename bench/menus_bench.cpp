// The pop-up menu against the system's menu in the same run:
// - opening a 30-item menu to its first painted frame (filled, built, shown
//   and painted) beside CreatePopupMenu + 30 AppendMenu + TrackPopupMenu up
//   to the menu loop's first idle message (the system menu shown and drawn);
// - the repaint a hover move between items makes (the hot item changed);
// - 1,000 open/close cycles: the GDI handle high-water mark and the private
//   bytes before and after (GDI+ objects live in the process heap).
// Goals: open within 3x of the system menu, a hover repaint under 1 ms, no
// growth over the cycles.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "tests/kaldrien/input_client.h"
#include "tests/kaldrien/menu_ids.h"
#include "tests/support/gdi_probe.h"
#include "tests/support/heap_walk.h"

namespace {

using namespace ktest;

using bench::Median;
using bench::Now;

constexpr int kItems = 30;
constexpr int kOpenRuns = 60;
constexpr int kCycles = 1000;

VARIANT V(const Variant& v) { return *v.get(); }

HRESULT Run(IDispatch* d, DISPID id, std::vector<VARIANT> args = {}) {
    testctl::Call c;
    testctl::Invoke(d, id, DISPATCH_METHOD, std::move(args), c);
    return c.hr;
}

void Fill(IDispatch* d) {
    Run(d, menu::kClear);
    Run(d, menu::kBeginMenu);
    for (int i = 0; i < kItems; ++i) {
        Variant caption(L"Item number " + std::to_wstring(i));
        Run(d, menu::kAddMenu, {V(Variant(static_cast<long>(i))), V(Variant(i % 10 == 9 ? 1L : 0L)), V(caption)});
    }
    Run(d, menu::kEndMenu);
}

void Show(IDispatch* d) {
    Run(d, menu::kShowMenu, {V(Variant(0L)), V(Variant(100L)), V(Variant(100L))});
}
void Hide(IDispatch* d) { Run(d, menu::kHideMenu, {V(Variant(0L))}); }

// ---- the system's menu ----
double idleAt = 0;
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ENTERIDLE && wp == MSGF_MENU && idleAt == 0) {
        idleAt = Now();
        EndMenu();
        return 0;
    }
    if (msg == WM_TIMER) {   // a safety: a menu loop that never idles ends anyway
        EndMenu();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

double SystemOpen(HWND owner) {
    std::vector<double> times;
    for (int r = 0; r < kOpenRuns; ++r) {
        idleAt = 0;
        SetTimer(owner, 1, 2000, nullptr);
        const double t0 = Now();
        HMENU m = CreatePopupMenu();
        for (int i = 0; i < kItems; ++i) {
            const std::wstring caption = L"Item number " + std::to_wstring(i);
            AppendMenuW(m, i % 10 == 9 ? MF_SEPARATOR : MF_STRING, i + 1, caption.c_str());
        }
        TrackPopupMenu(m, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, 100, 100, 0, owner, nullptr);
        KillTimer(owner, 1);
        DestroyMenu(m);
        if (idleAt > 0) times.push_back(idleAt - t0);
    }
    if (times.empty()) return -1;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

using svtest::GdiHighWater;

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
    OleInitialize(nullptr);
    int failures = 0;
    {
        Server server;
        if (!server.module()) {
            std::fprintf(stderr, "menus_bench: Kaldrien.ocx not found\n");
            return 1;
        }
        Hosted h(server, kMenu, RECT{0, 0, 40, 40});
        IDispatch* d = h.d.get();
        if (!d || !h.hwnd) {
            std::fprintf(stderr, "menus_bench: no menu\n");
            return 1;
        }
        long token = 0;
        VARIANT ref;
        ref.vt = VT_BYREF | VT_I4;
        ref.plVal = &token;
        Run(d, menu::kInitGdi, {ref});

        // Open to the first painted frame.
        std::vector<double> opens, fillMs, showMs;
        for (int r = 0; r < kOpenRuns; ++r) {
            const double t0 = Now();
            Fill(d);
            const double t1 = Now();
            Show(d);
            UpdateWindow(h.hwnd);
            GdiFlush();
            opens.push_back(Now() - t0);
            fillMs.push_back((t1 - t0) * 1e3);
            showMs.push_back((Now() - t1) * 1e3);
            Hide(d);
            Pump();
        }
        std::sort(opens.begin(), opens.end());
        const double open = opens[opens.size() / 2];

        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MenusBenchOwner";
        RegisterClassW(&wc);
        HWND owner = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     wc.hInstance, nullptr);
        const double system = SystemOpen(owner);
        DestroyWindow(owner);

        // The repaint of a hover move: an item made hot by the pointer, then
        // the repaint the tick makes when the hot item changes.
        Fill(d);
        Show(d);
        RECT r{};
        GetWindowRect(h.hwnd, &r);
        SetCursorPos(r.left + 50, r.top + 14);
        SendMessageW(h.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 14));
        PumpUntil([&] { return h.Count(menu::kMenuOver) > 0; }, 5);
        const bool hot = h.Count(menu::kMenuOver) > 0;
        const double hover = Median(2000, [&] { Run(d, menu::kRedraw); GdiFlush(); });
        Hide(d);
        SetCursorPos(0, 0);
        Pump();

        // Open and close cycles.
        for (int i = 0; i < 20; ++i) {   // settle caches first
            Fill(d);
            Show(d);
            Hide(d);
        }
        Pump();
        h.ClearEvents();
        std::vector<Sink::Event>().swap(h.sink->events);
                std::vector<RECT>().swap(h.box.posChanges);   // the test container's log
        const int gdiBefore = GdiHighWater();
        const SIZE_T bytesBefore = svtest::HeapBytesInUse();
        int cycles = 0;
        SIZE_T bytesHalf = 0;
        for (; cycles < kCycles; ++cycles) {
            if (cycles == kCycles / 2) {
                Pump();
                std::vector<Sink::Event>().swap(h.sink->events);
                bytesHalf = svtest::HeapBytesInUse();
            }
            Fill(d);
            Show(d);
            UpdateWindow(h.hwnd);
            Hide(d);
            if (cycles % 50 == 0) {
                Pump();
                h.ClearEvents();   // the recording sink's and the container's logs are not the menu's
                h.box.posChanges.clear();
            }
        }
        Pump();
        h.ClearEvents();
        std::vector<Sink::Event>().swap(h.sink->events);
        std::vector<RECT>().swap(h.box.posChanges);
        const int gdiAfter = GdiHighWater();
        const SIZE_T bytesAfter = svtest::HeapBytesInUse();
        Run(d, menu::kUnloadGDIPlus, {ref});

        std::printf("# Kaldrien menus:\n");
        std::printf("open 30 items to first frame: %.3f ms (system menu %.3f ms, ratio %.2f, goal 3)\n",
                    open * 1e3, system * 1e3, system > 0 ? open / system : 0.0);
        std::printf("hover repaint (hot item changed): %.3f ms (goal 1 ms)%s\n", hover * 1e3,
                    hot ? "" : " [no hot item reached]");
        std::printf("  of which filling and building %.3f ms, showing and painting %.3f ms\n", MedianOf(fillMs),
                    MedianOf(showMs));
        std::printf("%d open/close cycles: GDI high-water %d -> %d, heap in use %.1f -> %.1f (half way) -> %.1f KB\n",
                    cycles, gdiBefore, gdiAfter, bytesBefore / 1024.0, bytesHalf / 1024.0, bytesAfter / 1024.0);
        if (opens.empty() || cycles == 0 || system <= 0 || !hot) {
            std::fprintf(stderr, "menus_bench: measured nothing (system menu %s, hot item %s)\n",
                         system > 0 ? "ok" : "never idled", hot ? "ok" : "never reached");
            failures = 1;
        }
    }
    OleUninitialize();
    return failures;
}
