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

// A small top-most window of the test's own at (x, y) in screen pixels: a
// click of the system's input there lands on this process, whatever lies under.
inline HWND TopMostTarget(int x, int y) {
    return CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, x, y, 6, 6,
                           nullptr, nullptr, nullptr, nullptr);
}

// A press and release of the system's input at (x, y) (the cursor moves there).
inline void SystemClick(int x, int y, DWORD down, DWORD up) {
    SetCursorPos(x, y);
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = down;
    in[1].mi.dwFlags = up;
    SendInput(2, in, sizeof(INPUT));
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
