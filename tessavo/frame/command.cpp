#include "tessavo/frame/command.h"

#include "tessavo/server/classes.h"

namespace tessavo {

const rt::control::ControlClass NxCommand::kClass{
    &CLSID_nxCommand, &IID__nxCommand, &DIID___nxCommand, kMiscStatus, {4800, 3600}, kCommandPages, {},
    L"nxCommand", TESSAVO_BITMAP_COMMAND};

const rt::control::ControlClass NxToggleButton::kClass{
    &CLSID_nxToggleButton, &IID__nxToggleButton, &DIID___nxToggleButton, kMiscStatus, {4800, 3600},
    kToggleButtonPages, {}, L"nxToggleButton", TESSAVO_BITMAP_TOGGLEBUTTON};

ButtonLayout LayoutButton(double w, double h, double twipsX, double twipsY, int lineHeight, bool pictureShown,
                          bool grayImage, double pw, double ph, double textWidth, long alignment, long offsetX,
                          long offsetY) {
    ButtonLayout l{};
    l.text.top = RoundToInt((h / twipsY - lineHeight) / 2);
    l.text.bottom = RoundToInt(h / twipsY);
    l.text.left = 4;
    l.text.right = RoundToInt(w / twipsX - 4);
    if (pictureShown) {
        if (alignment == 0) l.text.left = RoundToInt(pw / twipsX / 2 + 8);
        else l.text.right = RoundToInt(w / twipsX - 8 - pw / twipsX / 2);
    }
    const double side = (w - textWidth) / 2;
    double left;
    if (!grayImage) left = alignment == 0 ? side - pw + offsetX - 4 : side + textWidth / 2 + pw + offsetX + 4;
    else left = alignment == 0 ? side - pw + offsetX : side + pw + offsetX;
    const int top = RoundToInt((h - ph) / 2 + offsetY);
    l.pictureTop = top < 0 ? 0 : top;
    const int x = RoundToInt(left);
    l.pictureLeft = x < 0 ? 0 : x;
    return l;
}

void DrawButtonFrame(rt::control::Surface& s, ButtonFrame which, int w, int h) {
    struct Colours {
        rt::control::OleColour a, b, c, d, e;
    };
    static constexpr Colours kHover{0x31B2FF, 0x96E7, 0x6BCBFF, 0x89D8FD, 0x96E6FF};
    static constexpr Colours kFocus{0xE7AE8C, 0xEF826B, 0xF0D1B5, 0xF7D7BD, 0xFFE7CE};
    const Colours& k = which == ButtonFrame::Hover ? kHover : kFocus;
    s.Line(15, 60, 15, h - 60, k.a);
    s.Line(w - 45, 60, w - 45, h - 60, k.a);
    s.Line(30, h - 60, w - 45, h - 60, k.a);
    s.Line(45, h - 45, w - 60, h - 45, k.b);
    s.Line(30, 30, 30, h - 60, k.c);
    s.Line(w - 60, 30, w - 60, h - 60, k.c);
    s.Line(30, 30, w - 45, 30, k.d);
    s.Line(60, 15, w - 75, 15, k.e);
    s.SetForeColour(k.c);
}

}  // namespace tessavo
