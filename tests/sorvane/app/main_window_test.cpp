// The main window: caption, style and placement, in-process and as the
// program started in its own process.
#include <gtest/gtest.h>

#include <algorithm>

#include "sorvane/app/main_window.h"
#include "tests/support/test_paths.h"

namespace {

// Converts twips to pixels at the screen's DPI for one axis, using 1440 twips to the inch. At 96
// DPI, for example, 2310 twips become MulDiv(2310, 96, 1440) = 154 pixels. The screen DC is
// released before the result is returned.
int Pixels(int twips, bool horizontal) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, horizontal ? LOGPIXELSX : LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(twips, dpi, 1440);
}

// Reads the caption into a zeroed 256-character buffer. An empty caption or a failed read
// therefore gives an empty string, and a longer caption is cut.
std::wstring WindowText(HWND hwnd) {
    wchar_t buf[256] = {};
    GetWindowTextW(hwnd, buf, 256);
    return buf;
}

TEST(MainWindow, HasCaptionFixedBorderAndNoMaximiseBox) {
    HWND hwnd = sorvane::CreateMainWindow(GetModuleHandleW(nullptr));
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(WindowText(hwnd), L"Sorvane V1.0.0.4");

    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "the border is fixed single";

    // At 96 DPI the designed place works out to left 154 and top 103, and the designed size to
    // 1207 by 729 pixels, before the tracking limit is applied.
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, Pixels(2310, true));
    EXPECT_EQ(r.top, Pixels(1545, false));
    // The system keeps a top-level window within the largest tracking size,
    // which a small screen makes smaller than the designed size.
    EXPECT_EQ(r.right - r.left, std::min(Pixels(18105, true), GetSystemMetrics(SM_CXMAXTRACK)));
    EXPECT_EQ(r.bottom - r.top, std::min(Pixels(10935, false), GetSystemMetrics(SM_CYMAXTRACK)));

    // SendMessageW returns only after the close has been handled. By then the window is expected
    // to be gone and WM_QUIT to be queued on this thread. PM_REMOVE takes that WM_QUIT off the
    // queue so it cannot reach a later test.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "closing the main window ends the message loop";
}

// Carries the process id into the EnumWindows callback and the matching window back out, through
// the LPARAM.
struct FindData {
    DWORD pid;
    HWND found;
};

// Returns the first top-level window that this process owns and whose class is the main window
// class, or nullptr if there is none. The callback returns FALSE at the first match, which stops
// the enumeration.
HWND FindMainWindowOf(DWORD pid) {
    FindData data{pid, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* d = reinterpret_cast<FindData*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t cls[64] = {};
            GetClassNameW(hwnd, cls, 64);
            if (owner == d->pid && std::wstring(cls) == sorvane::kMainWindowClass) {
                d->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&data));
    return data.found;
}

TEST(MainWindow, ProgramShowsItsWindowAndEndsCleanlyWhenItIsClosed) {
    // The program path is quoted so a folder name with spaces still parses as one program name.
    // CreateProcessW may write into the command line, so it gets the mutable buffer from
    // cmd.data().
    std::wstring cmd = L"\"" + svtest::ExeDir() + L"\\Sorvane.exe\"";
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               svtest::ExeDir().c_str(), &si, &pi));
    // The process can be idle before its window exists, so the window is then polled for: up to
    // 200 tries 50 ms apart.
    WaitForInputIdle(pi.hProcess, 20000);

    HWND hwnd = nullptr;
    for (int i = 0; i < 200 && !hwnd; ++i) {
        hwnd = FindMainWindowOf(pi.dwProcessId);
        if (!hwnd) Sleep(50);
    }
    ASSERT_NE(hwnd, nullptr) << "the program opened no main window";
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(WindowText(hwnd), L"Sorvane V1.0.0.4");

    // PostMessageW lets the other process close the window in its own message loop without
    // blocking the test.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    const DWORD waited = WaitForSingleObject(pi.hProcess, 20000);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the program did not end after its window closed";
    // Ending a stuck process with 99 keeps it from outliving the test. The exit code check then
    // fails, as it also does if GetExitCodeProcess leaves code at its starting value of 99.
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace
