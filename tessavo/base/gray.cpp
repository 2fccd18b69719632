/*
 * Greys a bitmap in place by a round trip of its pixels through a 32-bit buffer, with GrayPixels
 * doing the arithmetic, and paints the invisible controls' design-time face by stretching a bitmap
 * resource of this module.
 */
#include "tessavo/base/gray.h"

#include <vector>

#include "runtime/com/server.h"
#include "tessavo/base/rules.h"

namespace tessavo {

bool GrayBitmap(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
    const int w = info.bmWidth, h = info.bmHeight;
    BITMAPINFO bi{};
    // The negative height asks for top-down rows, so the buffer's first row is the picture's top.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return false;
    bool ok = GetDIBits(dc, bitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS) == h;
    if (ok) {
        GrayPixels(pixels);
        ok = SetDIBits(dc, bitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS) == h;
    }
    DeleteDC(dc);
    return ok;
}

void DrawDesignFace(HDC dc, int width, int height, int bitmapId) {
    HBITMAP face = static_cast<HBITMAP>(
        LoadImageW(rt::com::ThisModule(), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!face) return;
    BITMAP info{};
    GetObjectW(face, sizeof(info), &info);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, face);
    SetStretchBltMode(dc, COLORONCOLOR);
    // COLORONCOLOR drops rows and columns when shrinking instead of blending them.
    StretchBlt(dc, 0, 0, width, height, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(face);
}

}  // namespace tessavo
