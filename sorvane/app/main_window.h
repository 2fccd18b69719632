// Sorvane's main window (Form1): for now the bare top-level window.
#pragma once

#include <windows.h>

namespace sorvane {

inline constexpr wchar_t kMainWindowClass[] = L"SorvaneForm1";
inline constexpr wchar_t kMainCaption[] = L"Sorvane V1.0.0.4";

// Creates (not shows) the main window: fixed single border, no maximise box,
// 18105 x 10935 twips placed at 2310, 1545 twips. Returns null on failure.
HWND CreateMainWindow(HINSTANCE instance);

// Runs the message loop until the last window posts WM_QUIT; returns its code.
int RunMessageLoop();

}  // namespace sorvane
