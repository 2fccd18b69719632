// What the tests of the check and option boxes, the button and the date box
// add to input_client.h: classes made known to COM in this process, waiting
// out a bounded time for something that must not happen, the drawing as
// COLORREF pixels, and the cursor shared by hover polling.
#pragma once

#include "tests/kaldrien/input_client.h"

namespace ktest {

// Makes a class of the server known to COM in this process (no registry).
inline DWORD RegisterClassObject(const Server& server, const CLSID& clsid) {
    return server.RegisterClassObject(clsid);
}

// Runs the message loop for about `ms` milliseconds or until happened();
// true when it happened (for checks that something does not).
inline bool HappensWithin(const std::function<bool()>& happened, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!happened()) {
        if (GetTickCount() - start > ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// A hosted control's drawing at its window's size, pixels as COLORREF.
class Picture {
public:
    explicit Picture(const Hosted& h) : size_(h.ClientSize()), drawing_(h.d.get(), size_.cx, size_.cy) {}
    COLORREF At(int x, int y) const {
        if (x < 0 || y < 0 || x >= size_.cx || y >= size_.cy) return CLR_INVALID;
        const DWORD p = drawing_.At(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    SIZE size_;
    Drawing drawing_;
};

// The colour of one pixel of a window as shown, read through a memory bitmap.
inline COLORREF WindowPixel(HWND hwnd, int x, int y) {
    HDC wdc = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(wdc);
    HBITMAP bmp = CreateCompatibleBitmap(wdc, 1, 1);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, 1, 1, wdc, x, y, SRCCOPY);
    const COLORREF c = GetPixel(mem, 0, 0);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(hwnd, wdc);
    return c;
}

// Held while a test moves the cursor for hover polling (the tests that poll
// also take ctest's "cursor" lock; this one guards runs by hand).
class CursorLock {
public:
    CursorLock() : mutex_(CreateMutexW(nullptr, FALSE, L"KaldrienTestCursor")) {
        if (mutex_) WaitForSingleObject(mutex_, INFINITE);
    }
    ~CursorLock() {
        if (mutex_) {
            ReleaseMutex(mutex_);
            CloseHandle(mutex_);
        }
    }
    CursorLock(const CursorLock&) = delete;
    CursorLock& operator=(const CursorLock&) = delete;

private:
    HANDLE mutex_;
};

}  // namespace ktest
