// RAII owners of GDI objects and device contexts, and the screen facts the
// surfaces need. Every object a drawing pass creates is owned by one of these
// and deleted when the pass ends; SelectScope puts the previous object back.
//
//   Gdi<HPEN> pen(CreatePen(PS_SOLID, 1, rgb));
//   SelectScope sel(dc, pen.get());
#pragma once

#include <windows.h>

#include <utility>

#include "runtime/control/colour.h"

namespace rt::control {

// Owner of one GDI object (pen, brush, font, bitmap, region); DeleteObject.
template <typename H>
class Gdi {
public:
    Gdi() = default;
    explicit Gdi(H h) : h_(h) {}
    ~Gdi() { reset(); }
    Gdi(Gdi&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Gdi& operator=(Gdi&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    Gdi(const Gdi&) = delete;
    Gdi& operator=(const Gdi&) = delete;

    H get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset(H h = nullptr) {
        if (h_) DeleteObject(h_);
        h_ = h;
    }
    H release() { return std::exchange(h_, nullptr); }

private:
    H h_ = nullptr;
};

using Pen = Gdi<HPEN>;
using Brush = Gdi<HBRUSH>;
using Font = Gdi<HFONT>;
using Bitmap = Gdi<HBITMAP>;
using Region = Gdi<HRGN>;

// A memory DC (CreateCompatibleDC); DeleteDC.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatible = nullptr) : dc_(CreateCompatibleDC(compatible)) {}
    ~MemoryDC() { if (dc_) DeleteDC(dc_); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// A window's DC (GetDC; null window = the screen); ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDC() { if (dc_) ReleaseDC(hwnd_, dc_); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Selects an object into a DC for one scope.
class SelectScope {
public:
    SelectScope(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
    ~SelectScope() { if (old_) SelectObject(dc_, old_); }
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// The RGB value of an OLE colour (system colours through GetSysColor);
// fallback for values that name no colour.
COLORREF ResolveColour(OleColour c, COLORREF fallback = 0);

// The screen's DPI (LOGPIXELSX, LOGPIXELSY), read once per process: Windows
// keeps it for a process's lifetime (a change takes effect at the next
// sign-in), and asking the screen's DC costs a server round trip under Wine.
int ScreenDpiX();
int ScreenDpiY();
// The screen's twips per pixel (1440 / LOGPIXELSX or LOGPIXELSY).
double ScreenTwipsPerPixelX();
double ScreenTwipsPerPixelY();

// A 32-bit top-down DIB section of w x h pixels (0x00RRGGBB per pixel);
// bits receives the pixel memory. Null on failure or an empty size.
HBITMAP CreateDib32(int w, int h, void** bits);

}  // namespace rt::control
