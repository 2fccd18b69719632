/*
 * Turns a control's size, its picture's size and the alignment into drawing places. A button's
 * caption box is returned in pixels. Picture places stay in twips and are clamped at zero.
 */
#include "tessavo/frame/layout.h"

#include "runtime/control/scale.h"

namespace tessavo {
namespace {
int NotNegative(double v) {
    const int i = rt::control::RoundToInt(v);
    return i < 0 ? 0 : i;
}
}  // namespace

using rt::control::RoundToInt;

ButtonLayout LayoutButton(double w, double h, double twipsX, double twipsY, int lineHeight, bool pictureShown,
                          bool grayImage, double pw, double ph, double textWidth, long alignment, long offsetX,
                          long offsetY) {
    ButtonLayout l{};
    // Centres one text line vertically: h=450, twipsY=15 gives 30 px; with lineHeight 14, top is
    // (30-14)/2 = 8.
    l.text.top = RoundToInt((h / twipsY - lineHeight) / 2);
    l.text.bottom = RoundToInt(h / twipsY);
    l.text.left = 4;
    l.text.right = RoundToInt(w / twipsX - 4);
    if (pictureShown) {
        if (alignment == 0) l.text.left = RoundToInt(pw / twipsX / 2 + 8);
        else l.text.right = RoundToInt(w / twipsX - 8 - pw / twipsX / 2);
    }
    // side is the left edge, in twips, of a caption centred across the button.
    const double side = (w - textWidth) / 2;
    double left;
    // The colour and grey images sit at different offsets from side: w=1500, textWidth=600,
    // pw=240, offsets 0, alignment 0 give side 450, a colour left of 206 and a grey left of 210.
    if (!grayImage) left = alignment == 0 ? side - pw + offsetX - 4 : side + textWidth / 2 + pw + offsetX + 4;
    else left = alignment == 0 ? side - pw + offsetX : side + pw + offsetX;
    l.pictureLeft = NotNegative(left);
    l.pictureTop = NotNegative((h - ph) / 2 + offsetY);
    return l;
}

TwipsPlace FramePicturePlace(double width, long titleHeight, double pw, double ph, long roundAngle, long alignment,
                             long offsetX, long offsetY) {
    // Example: offsetX 0, roundAngle 5, alignment 0 give 40; alignment 1 with width 2000 and pw
    // 300 give 2000-30-300-10 = 1660.
    const double left = alignment == 0 ? static_cast<double>(offsetX) + 2.0 * roundAngle + 30
                                       : width - 30 - pw - 2.0 * roundAngle - offsetX;
    return {NotNegative(left), NotNegative((titleHeight - ph) / 2 + static_cast<double>(offsetY))};
}

}  // namespace tessavo
