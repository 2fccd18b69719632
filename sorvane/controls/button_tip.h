// The tooltip shared by Sorvane's button controls: the common tooltip in a
// class of the control's own with a drop shadow (the system class stays as
// it is), one tool covering the button's client area.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace sorvane::controls {

// Registers (once) `name` as the common tooltip with CS_DROPSHADOW in this
// module; the system tooltip class when that cannot be done.
const wchar_t* ShadowTooltipClass(const wchar_t* name);

struct ButtonTip {
    const std::wstring& text;
    const std::wstring& title;  // empty: no title
    int icon = 0;               // TTM_SETTITLE's icon
    bool balloon = false;
    bool rightToLeft = false;
    std::optional<COLORREF> back;  // none: the system's tooltip colour
};

// Replaces `window` (destroyed when it is a live window) by a new tooltip of
// class `windowClass` owned by `button`; null when it cannot be created.
void ShowButtonTip(HWND button, const wchar_t* windowClass, const ButtonTip& tip, HWND& window);

}  // namespace sorvane::controls
