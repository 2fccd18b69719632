/*
 * Creates hidden helper windows of a class registered on demand, and keeps the single solid brush
 * used to answer control colour messages.
 */
#include "runtime/forms/window_util.h"

namespace rt::forms {

HWND CreateHelperWindow(const wchar_t* className, WNDPROC proc, DWORD style, HWND parent) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    // A second registration of the same class name fails, and that failure is ignored, so later
    // calls create windows of the class registered first.
    RegisterClassW(&wc);
    return CreateWindowW(className, L"", style, 0, 0, 0, 0, parent, nullptr, wc.hInstance, nullptr);
}

LRESULT CtlColourBrush::Answer(WPARAM dc, COLORREF colour) {
    // The old brush is deleted only when the colour differs, so a repeated colour returns the same
    // handle without any GDI churn.
    if (!brush_ || colour_ != colour) {
        if (brush_) DeleteObject(brush_);
        brush_ = CreateSolidBrush(colour);
        colour_ = colour;
    }
    SetBkColor(reinterpret_cast<HDC>(dc), colour);
    return reinterpret_cast<LRESULT>(brush_);
}

}  // namespace rt::forms
