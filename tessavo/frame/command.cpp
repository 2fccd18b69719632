/*
 * Holds the class records of the push button and the toggle button, and draws the hover or focus
 * frame that the push buttons lay over their face.
 */
#include "tessavo/frame/command.h"

#include "tessavo/base/classes.h"

namespace tessavo {

const rt::control::ControlClass NxCommand::kClass{
    &CLSID_nxCommand, &IID__nxCommand, &DIID___nxCommand, kMiscStatus, {4800, 3600}, kCommandPages, {},
    L"nxCommand", TESSAVO_BITMAP_COMMAND};

const rt::control::ControlClass NxToggleButton::kClass{
    &CLSID_nxToggleButton, &IID__nxToggleButton, &DIID___nxToggleButton, kMiscStatus, {4800, 3600},
    kToggleButtonPages, {}, L"nxToggleButton", TESSAVO_BITMAP_TOGGLEBUTTON};

void DrawButtonFrame(rt::control::Surface& s, ButtonFrame which, int w, int h) {
    struct Colours {
        rt::control::OleColour a, b, c, d, e;
    };
    static constexpr Colours kHover{0x31B2FF, 0x96E7, 0x6BCBFF, 0x89D8FD, 0x96E6FF};
    static constexpr Colours kFocus{0xE7AE8C, 0xEF826B, 0xF0D1B5, 0xF7D7BD, 0xFFE7CE};
    // Any value other than Hover gets the focus colours.
    const Colours& k = which == ButtonFrame::Hover ? kHover : kFocus;
    // Each line sits at a fixed inset of 15 to 75 units from the edges, in the surface's own
    // scale, so the frame follows w and h.
    s.Line(15, 60, 15, h - 60, k.a);
    s.Line(w - 45, 60, w - 45, h - 60, k.a);
    s.Line(30, h - 60, w - 45, h - 60, k.a);
    s.Line(45, h - 45, w - 60, h - 45, k.b);
    s.Line(30, 30, 30, h - 60, k.c);
    s.Line(w - 60, 30, w - 60, h - 60, k.c);
    s.Line(30, 30, w - 45, 30, k.d);
    s.Line(60, 15, w - 75, 15, k.e);
    // Leaves the surface's fore colour set to the frame's third colour for whatever is drawn next.
    s.SetForeColour(k.c);
}

}  // namespace tessavo
