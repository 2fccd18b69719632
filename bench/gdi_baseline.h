// What the drawing benchmarks share: the median of many timed runs in
// microseconds, and the bare GDI baseline a control's redraw is set against
// (a FillRect and a DrawText into a 32-bit image of the same size, shown in
// a window when one is given).
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// Median microseconds of `runs` runs of `once` after `warmUp` untimed runs.
inline double MedianMicros(const std::function<void()>& once, int runs = 2000, int warmUp = 50) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    for (int i = 0; i < warmUp; ++i) once();
    std::vector<double> us(static_cast<size_t>(runs));
    for (double& t : us) {
        QueryPerformanceCounter(&a);
        once();
        QueryPerformanceCounter(&b);
        t = static_cast<double>(b.QuadPart - a.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
    }
    std::nth_element(us.begin(), us.begin() + runs / 2, us.end());
    return us[static_cast<size_t>(runs / 2)];
}

struct GdiBaseline {
    int width = 0, height = 0;
    const wchar_t* text = L"";
    COLORREF back = RGB(255, 255, 255);
    const wchar_t* font = nullptr;   // the DC's own font when null
    UINT format = DT_CENTER;
    HWND shownIn = nullptr;          // also copied into this window
    int runs = 2000;
};

// Median microseconds of the bare FillRect + DrawText of `b`.
inline double BaselineMicros(const GdiBaseline& b) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), b.width, -b.height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = SelectObject(dc, dib);
    HFONT font = b.font ? CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, b.font) : nullptr;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    HBRUSH brush = CreateSolidBrush(b.back);
    SetBkMode(dc, TRANSPARENT);
    const double t = MedianMicros(
        [&] {
            RECT r{0, 0, b.width, b.height};
            FillRect(dc, &r, brush);
            DrawTextW(dc, b.text, -1, &r, b.format);
            if (b.shownIn) {
                HDC target = GetDC(b.shownIn);
                BitBlt(target, 0, 0, b.width, b.height, dc, 0, 0, SRCCOPY);
                ReleaseDC(b.shownIn, target);
                ValidateRect(b.shownIn, nullptr);
            }
            GdiFlush();
        },
        b.runs);
    DeleteObject(brush);
    if (font) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    SelectObject(dc, oldBmp);
    DeleteObject(dib);
    DeleteDC(dc);
    return t;
}

}  // namespace bench
