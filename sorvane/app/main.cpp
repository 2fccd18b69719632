#include "sorvane/app/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    HWND main = sorvane::CreateMainWindow(instance);
    if (!main) return 1;
    ShowWindow(main, show);
    UpdateWindow(main);
    return sorvane::RunMessageLoop();
}
