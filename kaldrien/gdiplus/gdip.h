// GDI+ for Kaldrien's controls: the library's start-up and shut-down, the
// outline paths the controls draw and shape their windows with, and owners
// of the flat API's objects.
//
// Start-up is counted by the library: StartGdiPlus starts GDI+ only when it
// is not running yet and hands the caller a token of its own; StopGdiPlus
// with that token ends that one start (an unknown or already stopped token
// does nothing), and GDI+ is shut down when no start and no Hold is left.
// Objects that own GDI+ objects take a Hold so that a host stopping GDI+
// early never frees GDI+ under them.
//
//   std::int32_t token = 0;
//   if (kaldrien::gdip::StartGdiPlus(token)) { ... }
//   kaldrien::gdip::Path p;
//   kaldrien::gdip::MakeRoundRectPath(1, 1, w - 3, h - 3, 8, p);
//   kaldrien::gdip::StopGdiPlus(token);
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <utility>

namespace kaldrien::gdip {

namespace flat = Gdiplus::DllExports;

// Starts GDI+ for the caller and writes its token; true on success. A failed
// start shows the message box "GDI+ 初始化错误。程序即将关闭。" (title
// "InitError", stop icon, OK) and returns false; the process goes on.
bool StartGdiPlus(std::int32_t& token);
// Ends the start of `token`; the variable is left as it is.
void StopGdiPlus(std::int32_t& token);

// True while the library has GDI+ running.
bool Running();
// Number of starts not yet stopped (for tests and benchmarks).
int OpenStarts();

// Keeps GDI+ running (when it runs at all) for as long as it lives.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool held() const { return held_; }

private:
    bool held_ = false;
};

// What StartGdiPlus calls, replaceable by tests: the start-up function and
// the message box. Null restores the real ones.
using StartupFn = Gdiplus::Status (*)(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput* in);
using ShutdownFn = void (*)(ULONG_PTR token);
using MessageBoxFn = int (*)(const wchar_t* text, const wchar_t* title, unsigned type);
void SetHooks(StartupFn startup, ShutdownFn shutdown, MessageBoxFn box);

// Owner of one flat-API object, deleted with its delete function.
template <typename T, Gdiplus::Status (*Delete)(T*)>
class Owned {
public:
    Owned() = default;
    explicit Owned(T* p) : p_(p) {}
    ~Owned() { reset(); }
    Owned(Owned&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Owned& operator=(Owned&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Releases the object held and returns the address to create a new one into.
    T** put() {
        reset();
        return &p_;
    }
    void reset(T* p = nullptr) {
        if (p_) Delete(p_);
        p_ = p;
    }
    T* release() { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

using Path = Owned<Gdiplus::GpPath, flat::GdipDeletePath>;
using Graphics = Owned<Gdiplus::GpGraphics, flat::GdipDeleteGraphics>;
using Brush = Owned<Gdiplus::GpBrush, flat::GdipDeleteBrush>;
using Pen = Owned<Gdiplus::GpPen, flat::GdipDeletePen>;
using Image = Owned<Gdiplus::GpImage, flat::GdipDisposeImage>;
using Font = Owned<Gdiplus::GpFont, flat::GdipDeleteFont>;
using FontFamily = Owned<Gdiplus::GpFontFamily, flat::GdipDeleteFontFamily>;
using StringFormat = Owned<Gdiplus::GpStringFormat, flat::GdipDeleteStringFormat>;
using Region = Owned<Gdiplus::GpRegion, flat::GdipDeleteRegion>;

// A new closed path (alternate fill) into `path`: the rectangle x..x+w by
// y..y+h with corners rounded by arcs of diameter d.
void MakeRoundRectPath(float x, float y, float w, float h, float d, Path& path);
// The same rectangle with each corner cut by a 45-degree line d long on each side.
void MakeChamferRectPath(float x, float y, float w, float h, float d, Path& path);

inline Gdiplus::Status DisposeBitmap(Gdiplus::GpBitmap* b) { return flat::GdipDisposeImage(b); }
using Bitmap = Owned<Gdiplus::GpBitmap, DisposeBitmap>;

// A 32-bit ARGB bitmap of w x h pixels with a graphics on it.
struct Canvas {
    Bitmap bitmap;
    Graphics graphics;
};
bool MakeCanvas(int w, int h, Canvas& canvas);

}  // namespace kaldrien::gdip
