// A window's client area printed (WM_PRINTCLIENT) into a 32-bit top-down DIB,
// for tests that check drawn pixels.
#pragma once

#include <windows.h>

namespace svtest {

class ClientPixels {
public:
    // Prints `hwnd` into a bitmap of `width` x `height` pixels (by default
    // the size of its client area).
    explicit ClientPixels(HWND hwnd, int width = -1, int height = -1) : hwnd_(hwnd) {
        RECT rc{};
        GetClientRect(hwnd, &rc);
        width_ = width < 0 ? rc.right : width;
        height_ = height < 0 ? rc.bottom : height;
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32};
        dc_ = CreateCompatibleDC(nullptr);
        dib_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, dib_);
        Print();
    }
    ~ClientPixels() {
        SelectObject(dc_, old_);
        DeleteObject(dib_);
        DeleteDC(dc_);
    }
    ClientPixels(const ClientPixels&) = delete;
    ClientPixels& operator=(const ClientPixels&) = delete;

    // Prints the window again.
    void Print() {
        SendMessageW(hwnd_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
        GdiFlush();
    }

    // The pixel at (x, y) as 0xRRGGBB.
    DWORD At(int x, int y) const { return static_cast<const DWORD*>(bits_)[y * width_ + x] & 0xFFFFFF; }

private:
    HWND hwnd_;
    int width_ = 0, height_ = 0;
    HDC dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ old_ = nullptr;
    void* bits_ = nullptr;
};

}  // namespace svtest
