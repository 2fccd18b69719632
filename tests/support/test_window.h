// Top-level windows of a class of the test's own, for tests that send real
// window messages.
#pragma once

#include <windows.h>

namespace svtest {

// Registers `className` for `proc` (class style `classStyle`) and creates a
// window of it with `style`, at (x, y) with a client area of `width` x
// `height` pixels; null on failure.
inline HWND CreateTestWindow(const wchar_t* className, WNDPROC proc, DWORD style, int x, int y, int width,
                             int height, UINT classStyle = 0) {
    WNDCLASSW wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, style, FALSE);
    return CreateWindowW(className, L"", style, x, y, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

}  // namespace svtest
