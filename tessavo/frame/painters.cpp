#include "tessavo/frame/painters.h"

#include <algorithm>

#include "runtime/control/gdi.h"

namespace tessavo {
namespace {

// The surface's image as 32-bit pixels, written directly: one line is one
// run of a colour, with no GDI call per line.
class Pixels {
public:
    explicit Pixels(rt::control::Surface& s)
        : bits_(s.pixels()), stride_(s.imageStride()), width_(s.imageWidth()), height_(s.imageHeight()) {
        if (bits_) GdiFlush();
    }
    explicit operator bool() const { return bits_ != nullptr; }
    // Fills columns [left, right) of rows [top, bottom), clipped to the image.
    void Fill(int left, int top, int right, int bottom, std::uint32_t colour) {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, width_);
        bottom = std::min(bottom, height_);
        if (left >= right) return;
        // 0x00BBGGRR to the image's 0x00RRGGBB.
        const std::uint32_t px = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
        for (int y = top; y < bottom; ++y) {
            std::uint32_t* row = bits_ + static_cast<ptrdiff_t>(y) * stride_;
            std::fill(row + left, row + right, px);
        }
    }

private:
    std::uint32_t* bits_;
    int stride_, width_, height_;
};

// One line where the image cannot be written directly: a rectangle filled
// with the background colour of an opaque empty text output.
void FillGdi(HDC dc, int left, int top, int right, int bottom, std::uint32_t colour) {
    if (right <= left || bottom <= top) return;
    const RECT r{left, top, right, bottom};
    const COLORREF old = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// The drawing colour is left at the last line's colour. The window is not
// updated here: the control shows its image once, at the end of its paint.
void Finish(rt::control::Surface& s, bool painted, std::uint32_t last) {
    if (painted) s.SetForeColour(last);
}

}  // namespace

void PaintGradientVertical(rt::control::Surface& s, const RGBColor& first, const RGBColor& second, int width,
                           int height, int top) {
    const VerticalRamp ramp = VerticalRampOf(width, height, top, rt::control::ScreenTwipsPerPixelX(),
                                             rt::control::ScreenTwipsPerPixelY());
    const HDC dc = s.hDC();
    Pixels direct(s);
    // Columns beyond the image are clipped; they need no drawing.
    const int last = std::min(ramp.columns, s.imageWidth() - 1);
    for (int i = 0; i <= last; ++i) {
        const std::uint32_t colour = RampColour(first, second, ramp.columns, i);
        if (direct) direct.Fill(i, ramp.top, i + 1, ramp.bottom, colour);
        else FillGdi(dc, i, ramp.top, i + 1, ramp.bottom, colour);
    }
    Finish(s, ramp.columns >= 0, RampColour(first, second, ramp.columns, ramp.columns));
}

void PaintGradientHorizontal(rt::control::Surface& s, const RGBColor& first, const RGBColor& second, int width,
                             int height, int top) {
    const HorizontalRamp ramp = HorizontalRampOf(width, height, top, rt::control::ScreenTwipsPerPixelX(),
                                                 rt::control::ScreenTwipsPerPixelY());
    const HDC dc = s.hDC();
    Pixels direct(s);
    const int last = std::min(ramp.rows, s.imageHeight() - 1);
    for (int y = std::max(ramp.top, 0); y <= last; ++y) {
        const std::uint32_t colour = RampColour(first, second, ramp.rows, y);
        if (direct) direct.Fill(0, y, ramp.width, y + 1, colour);
        else FillGdi(dc, 0, y, ramp.width, y + 1, colour);
    }
    Finish(s, ramp.top <= ramp.rows, RampColour(first, second, ramp.rows, ramp.rows));
}

}  // namespace tessavo
