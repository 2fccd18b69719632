/*
 * Creates the buttons' tooltip windows. ShadowTooltipClass registers, in this module, a copy of
 * the system tooltip class with CS_DROPSHADOW added, and returns the name to use. ShowButtonTip
 * creates a new tooltip of that class on every call, replacing the caller's stored window. It adds
 * one subclassing tool for the button's client rectangle and applies the title, width and colour
 * from the ButtonTip.
 */
#include "sorvane/controls/button_tip.h"

#include <commctrl.h>

#include "runtime/com/server.h"

namespace sorvane::controls {

const wchar_t* ShadowTooltipClass(const wchar_t* name) {
    const HINSTANCE module = rt::com::ThisModule();
    WNDCLASSEXW probe{sizeof probe};
    // If the class is already registered in this module, its name is reused without touching the
    // common controls again.
    if (GetClassInfoExW(module, name, &probe)) return name;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXW wc{sizeof wc};
    // The new class starts as a copy of the system class's description; if that description cannot
    // be read, the plain class is used and there is no shadow.
    if (!GetClassInfoExW(nullptr, TOOLTIPS_CLASSW, &wc)) return TOOLTIPS_CLASSW;
    wc.cbSize = sizeof wc;
    wc.style |= CS_DROPSHADOW;
    wc.hInstance = module;
    wc.lpszClassName = name;
    // ERROR_CLASS_ALREADY_EXISTS means another registration happened first, which counts as
    // success.
    if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return name;
    return TOOLTIPS_CLASSW;
}

void ShowButtonTip(HWND button, const wchar_t* windowClass, const ButtonTip& tip, HWND& window) {
    // Each show destroys the previous tooltip first, so the caller's handle never refers to more
    // than one window.
    if (window && IsWindow(window)) DestroyWindow(window);
    const DWORD style = TTS_ALWAYSTIP | TTS_NOPREFIX | (tip.balloon ? TTS_BALLOON : 0);
    window = CreateWindowExW(tip.rightToLeft ? WS_EX_LAYOUTRTL : 0, windowClass, nullptr, style, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, button, nullptr, rt::com::ThisModule(),
                             nullptr);
    if (!window) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND with uId set to the button makes the tool the button window itself, and
    // TTF_SUBCLASS lets the tooltip watch the button's mouse messages on its own.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = button;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    GetClientRect(button, &ti.rect);
    ti.hinst = rt::com::ThisModule();
    ti.lpszText = const_cast<wchar_t*>(tip.text.c_str());
    SendMessageW(window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (!tip.title.empty())
        SendMessageW(window, TTM_SETTITLEW, static_cast<WPARAM>(tip.icon), reinterpret_cast<LPARAM>(tip.title.c_str()));
    // A maximum width of 240 pixels makes long text wrap onto several lines.
    SendMessageW(window, TTM_SETMAXTIPWIDTH, 0, 240);
    // The background colour is set only when the ButtonTip holds one; otherwise the class's own
    // colour stays.
    if (tip.back) SendMessageW(window, TTM_SETTIPBKCOLOR, *tip.back, 0);
}

}  // namespace sorvane::controls
