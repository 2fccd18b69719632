#include <ole2.h>

#include "sorvane/app/main_window.h"
#include "sorvane/controls/classes.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    if (FAILED(OleInitialize(nullptr))) return 1;
    int code = 1;
    {
        // The window definitions create the program's own controls by class id.
        sorvane::ControlRegistration controls;
        HWND main = sorvane::CreateMainWindow(instance);
        if (main) {
            ShowWindow(main, show);
            UpdateWindow(main);
            code = sorvane::RunMessageLoop();
        }
    }
    OleUninitialize();
    return code;
}
