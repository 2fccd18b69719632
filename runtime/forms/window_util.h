// Small window pieces the forms runtime shares between its files.
#pragma once

#include <windows.h>

namespace rt::forms {

// Registers a window class `className` of `proc` and creates an invisible
// helper window of it (message-only when `parent` is HWND_MESSAGE).
HWND CreateHelperWindow(const wchar_t* className, WNDPROC proc, DWORD style, HWND parent);

// Answers WM_CTLCOLORSTATIC and WM_CTLCOLORBTN: `colour` as the DC's back
// colour, and a solid brush of it that is remade only when the colour
// changes (the last one lives as long as the program).
class CtlColourBrush {
public:
    LRESULT Answer(WPARAM dc, COLORREF colour);

private:
    HBRUSH brush_ = nullptr;
    COLORREF colour_ = CLR_INVALID;
};

}  // namespace rt::forms
