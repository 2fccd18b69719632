#include "tessavo/frame/painters.h"

#include "runtime/control/gdi.h"

namespace tessavo {
namespace {

// One line: a rectangle filled with the background colour of an opaque
// empty text output (no pen or brush made per line).
void Fill(HDC dc, int left, int top, int right, int bottom, std::uint32_t colour) {
    if (right <= left || bottom <= top) return;
    const RECT r{left, top, right, bottom};
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void Finish(rt::control::Surface& s, bool painted, std::uint32_t last) {
    if (painted) s.SetForeColour(last);
    s.Refresh();
}

}  // namespace

void PaintGradientVertical(rt::control::Surface& s, const RGBColor& first, const RGBColor& second, int width,
                           int height, int top) {
    const VerticalRamp ramp = VerticalRampOf(width, height, top, rt::control::ScreenTwipsPerPixelX(),
                                             rt::control::ScreenTwipsPerPixelY());
    const HDC dc = s.hDC();
    const COLORREF oldBack = GetBkColor(dc);
    // Columns beyond the image are clipped; they need no drawing.
    const int last = ramp.columns < s.widthPixels() ? ramp.columns : s.widthPixels() - 1;
    for (int i = 0; i <= last; ++i) {
        Fill(dc, i, ramp.top, i + 1, ramp.bottom, RampColour(first, second, ramp.columns, i));
    }
    SetBkColor(dc, oldBack);
    Finish(s, ramp.columns >= 0, RampColour(first, second, ramp.columns, ramp.columns));
}

void PaintGradientHorizontal(rt::control::Surface& s, const RGBColor& first, const RGBColor& second, int width,
                             int height, int top) {
    const HorizontalRamp ramp = HorizontalRampOf(width, height, top, rt::control::ScreenTwipsPerPixelX(),
                                                 rt::control::ScreenTwipsPerPixelY());
    const HDC dc = s.hDC();
    const COLORREF oldBack = GetBkColor(dc);
    const int last = ramp.rows < s.heightPixels() ? ramp.rows : s.heightPixels() - 1;
    for (int y = ramp.top < 0 ? 0 : ramp.top; y <= last; ++y)
        Fill(dc, 0, y, ramp.width, y + 1, RampColour(first, second, ramp.rows, y));
    SetBkColor(dc, oldBack);
    Finish(s, ramp.top <= ramp.rows, RampColour(first, second, ramp.rows, ramp.rows));
}

}  // namespace tessavo
