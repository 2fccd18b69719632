/*
 * Builds and runs the program's bare main window through the Win32 API. CreateMainWindow registers
 * the window class on first use, then sizes and places the window from twip measures scaled by the
 * screen's dots per inch. MainWindowProc ends the message loop when the window is destroyed, and
 * RunMessageLoop pumps messages until then and returns the quit code.
 */
#include "sorvane/app/main_window.h"

namespace sorvane {
namespace {

// A twip is 1/1440 inch, so pixels = twips × dpi / 1440, rounded by MulDiv; at 96 dpi, 2310 twips
// give 154 pixels and 18105 give 1207.
int TwipsToPixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    // Destroying this window ends the program: the posted WM_QUIT makes GetMessageW in
    // RunMessageLoop return 0.
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

HWND CreateMainWindow(HINSTANCE instance) {
    WNDCLASSEXW wc{sizeof(wc)};
    // A class already registered by an earlier call is reused, so a second window does not fail on
    // RegisterClassExW.
    if (!GetClassInfoExW(instance, kMainWindowClass, &wc)) {
        wc = WNDCLASSEXW{sizeof(wc)};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = MainWindowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = kMainWindowClass;
        if (!RegisterClassExW(&wc)) return nullptr;
    }

    // The screen's logical DPI, taken once, scales both the position and the size.
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);

    // Without WS_THICKFRAME or WS_MAXIMIZEBOX the window cannot be resized or maximised.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    return CreateWindowExW(0, kMainWindowClass, kMainCaption, style,
                           TwipsToPixels(2310, dpiX), TwipsToPixels(1545, dpiY),
                           TwipsToPixels(18105, dpiX), TwipsToPixels(10935, dpiY),
                           nullptr, nullptr, instance, nullptr);
}

int RunMessageLoop() {
    MSG msg;
    BOOL r;
    while ((r = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        // GetMessageW returns -1 on error; that ends the loop with code 1 instead of spinning on
        // the failure.
        if (r == -1) return 1;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Here msg is the WM_QUIT message, whose wParam holds the code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

}  // namespace sorvane
