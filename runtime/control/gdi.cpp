/*
 * Supplies the screen's DPI and twips per pixel, OLE colour resolution and 32-bit DIB creation for
 * drawing code.
 */
#include "runtime/control/gdi.h"

#include "runtime/control/scale.h"

namespace rt::control {

namespace {
Rgb SystemColour(int index) { return GetSysColor(index); }

int ReadScreenDpi(int cap) {
    WindowDC screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.get(), cap) : 96;
    // 96 is used when the screen DC cannot be had or reports no positive value.
    return dpi > 0 ? dpi : 96;
}
}  // namespace

int ScreenDpiX() {
    // The static is set by the first call and kept for the process. C++ runs that first
    // initialisation once, even with several threads.
    static const int dpi = ReadScreenDpi(LOGPIXELSX);
    return dpi;
}
int ScreenDpiY() {
    static const int dpi = ReadScreenDpi(LOGPIXELSY);
    return dpi;
}

COLORREF ResolveColour(OleColour c, COLORREF fallback) {
    const auto rgb = TranslateOleColour(c, &SystemColour);
    return rgb ? static_cast<COLORREF>(*rgb) : fallback;
}

double ScreenTwipsPerPixelX() { return TwipsPerPixelForDpi(ScreenDpiX()); }
double ScreenTwipsPerPixelY() { return TwipsPerPixelForDpi(ScreenDpiY()); }

HBITMAP CreateDib32(int w, int h, void** bits) {
    if (bits) *bits = nullptr;
    if (w <= 0 || h <= 0) return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height makes row 0 the top of the image. With 32 bits per pixel rows need no
    // padding, so 4 x 3 pixels take 48 bytes.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (bits) *bits = bmp ? p : nullptr;
    return bmp;
}

}  // namespace rt::control
