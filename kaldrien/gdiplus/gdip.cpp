/*
 * Keeps one process-wide start of GDI+ behind the mutex-guarded Library record. Each successful
 * StartGdiPlus hands its caller a distinct positive token, and GDI+ is shut down only once every
 * token is stopped and no Hold is left. Start-up, shut-down and the error box are called through
 * function pointers that SetHooks can replace for tests. The same file builds the rounded and
 * chamfered outline paths and the ARGB canvas that the controls draw into.
 */
#include "kaldrien/gdiplus/gdip.h"

#include <mutex>
#include <set>

namespace kaldrien::gdip {
namespace {

using Gdiplus::Status;

// Default start-up hook; it asks GDI+ for no startup output.
Status RealStartup(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput* in) {
    return Gdiplus::GdiplusStartup(token, in, nullptr);
}
void RealShutdown(ULONG_PTR token) { Gdiplus::GdiplusShutdown(token); }
int RealBox(const wchar_t* text, const wchar_t* title, unsigned type) {
    return MessageBoxW(nullptr, text, title, type);
}

// The library's one start of GDI+, counted over the callers' starts and holds.
struct Library {
    std::mutex lock;
    StartupFn startup = RealStartup;
    ShutdownFn shutdown = RealShutdown;
    MessageBoxFn box = RealBox;
    ULONG_PTR real = 0;        // token of the running start
    bool running = false;
    std::set<std::int32_t> open;   // callers' tokens not yet stopped
    // Live Hold objects that found GDI+ running; they keep it up even after every token is
    // stopped.
    int holds = 0;
    // Last token handed out; StartGdiPlus advances it to the next free positive number.
    std::int32_t next = 0;

    // Called with the lock held. The exchange zeroes real before the shutdown, so the record never
    // keeps the token of a start that has ended.
    void StopIfUnused() {
        if (running && open.empty() && holds == 0) {
            running = false;
            shutdown(std::exchange(real, 0));
        }
    }
};

Library& Lib() {
    static Library* lib = new Library;   // never destroyed: outlives every holder
    return *lib;
}

}  // namespace

bool StartGdiPlus(std::int32_t& token) {
    Library& lib = Lib();
    // Set only when start-up fails, so the box is shown after the lock is released; a modal box
    // shown under the lock would stall every other start, stop and hold until it was dismissed.
    MessageBoxFn box = nullptr;
    {
        std::lock_guard<std::mutex> g(lib.lock);
        if (!lib.running) {
            // Version 1, no debug callback, background thread and codecs not suppressed.
            Gdiplus::GdiplusStartupInput in(nullptr, FALSE, FALSE);
            ULONG_PTR real = 0;
            // A failed start leaves running false, so the next StartGdiPlus tries again.
            if (lib.startup(&real, &in) == Gdiplus::Ok) {
                lib.real = real;
                lib.running = true;
            } else {
                box = lib.box;
            }
        }
        if (lib.running) {
            // Skips zero, negatives and any token still open, so two callers never share a token.
            do {
                if (++lib.next <= 0) lib.next = 1;
            } while (lib.open.count(lib.next));
            lib.open.insert(lib.next);
            token = lib.next;
            return true;
        }
    }
    // The box pointer was copied under the lock, so a SetHooks running at the same time does not
    // change which box this call shows.
    box(L"GDI+ 初始化错误。程序即将关闭。", L"InitError", MB_OK | MB_ICONSTOP);
    return false;
}

void StopGdiPlus(std::int32_t& token) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> g(lib.lock);
    // erase gives 0 for an unknown or already stopped token, so a repeated stop never ends someone
    // else's start.
    if (lib.open.erase(token)) lib.StopIfUnused();
}

bool Running() {
    Library& lib = Lib();
    std::lock_guard<std::mutex> g(lib.lock);
    return lib.running;
}

int OpenStarts() {
    Library& lib = Lib();
    std::lock_guard<std::mutex> g(lib.lock);
    return static_cast<int>(lib.open.size());
}

Hold::Hold() {
    Library& lib = Lib();
    std::lock_guard<std::mutex> g(lib.lock);
    // A Hold made while GDI+ is stopped holds nothing, and its destructor then does nothing.
    if (lib.running) {
        ++lib.holds;
        held_ = true;
    }
}

Hold::~Hold() {
    if (!held_) return;
    Library& lib = Lib();
    std::lock_guard<std::mutex> g(lib.lock);
    --lib.holds;
    // When all tokens are already stopped, the last Hold to go shuts GDI+ down here.
    lib.StopIfUnused();
}

void SetHooks(StartupFn startup, ShutdownFn shutdown, MessageBoxFn box) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> g(lib.lock);
    // A null pointer restores the real function; each of the three hooks is handled on its own.
    lib.startup = startup ? startup : RealStartup;
    lib.shutdown = shutdown ? shutdown : RealShutdown;
    lib.box = box ? box : RealBox;
}

void MakeRoundRectPath(float x, float y, float w, float h, float d, Path& path) {
    // On failure, put has already released any earlier path, so the caller gets an empty Path and
    // no figure.
    if (flat::GdipCreatePath(Gdiplus::FillModeAlternate, path.put()) != Gdiplus::Ok) return;
    Gdiplus::GpPath* p = path.get();
    // Four quarter arcs run clockwise from the top-left corner, and GDI+ joins each arc to the
    // next with a straight line, which draws the sides. For example, x=1, y=1, w=10, h=10, d=4
    // puts the arcs' squares at (1,1), (7,1), (7,7) and (1,7).
    flat::GdipAddPathArc(p, x, y, d, d, 180.0f, 90.0f);
    flat::GdipAddPathArc(p, x + w - d, y, d, d, -90.0f, 90.0f);
    flat::GdipAddPathArc(p, x + w - d, y + h - d, d, d, 0.0f, 90.0f);
    flat::GdipAddPathArc(p, x, y + h - d, d, d, 90.0f, 90.0f);
    flat::GdipClosePathFigure(p);
}

void MakeChamferRectPath(float x, float y, float w, float h, float d, Path& path) {
    if (flat::GdipCreatePath(Gdiplus::FillModeAlternate, path.put()) != Gdiplus::Ok) return;
    Gdiplus::GpPath* p = path.get();
    // Each line cuts one corner; the path joins the end of one cut to the start of the next, and
    // closing the figure adds the left side.
    flat::GdipAddPathLine(p, x, y + d, x + d, y);
    flat::GdipAddPathLine(p, x + w - d, y, x + w, y + d);
    flat::GdipAddPathLine(p, x + w, y + h - d, x + w - d, y + h);
    flat::GdipAddPathLine(p, x + d, y + h, x, y + h - d);
    flat::GdipClosePathFigure(p);
}

bool MakeCanvas(int w, int h, Canvas& canvas) {
    // The graphics is dropped before the bitmap it draws on is replaced.
    canvas.graphics.reset();
    if (w <= 0 || h <= 0) {
        canvas.bitmap.reset();
        return false;
    }
    if (flat::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, canvas.bitmap.put()) !=
        Gdiplus::Ok)
        return false;
    // If no graphics can be made, the new bitmap stays in canvas while false is returned.
    return flat::GdipGetImageGraphicsContext(canvas.bitmap.get(), canvas.graphics.put()) == Gdiplus::Ok;
}

}  // namespace kaldrien::gdip
