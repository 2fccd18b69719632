/*
 * Computes where a strip box's box and caption sit, in twips, and which strip frame each check or
 * option state shows.
 */
#include "kaldrien/input/strip_layout.h"

#include "runtime/control/scale.h"

namespace kaldrien {

StripPlace AlignStrip(const StripPlace& current, int innerWidthTwips, int alignment) {
    StripPlace p = current;
    if (alignment != 0) {
        // A right box sits flush with the inner right edge, and the caption fills from 0 up to the
        // box, right-aligned.
        p.boxLeft = innerWidthTwips - kBoxTwips;
        p.captionLeft = 0;
        p.captionWidth = p.boxLeft;
        p.captionRight = true;
    } else {
        p.boxLeft = 0;
        p.captionLeft = kCaptionGapLeft;
        p.captionRight = false;
    }
    return p;
}

StripPlace LayoutStrip(const StripPlace& current, int heightTwips, int innerWidthTwips,
                       int captionHeightTwips, int alignment) {
    StripPlace p = AlignStrip(current, innerWidthTwips, alignment);
    // The difference is halved in integer arithmetic: a height of 495 gives (495 - 225) / 2 = 135.
    p.boxTop = rt::control::RoundToInt(heightTwips - kBoxTwips) / 2;
    p.captionTop = rt::control::RoundToInt(heightTwips - captionHeightTwips) / 2;
    if (alignment == 0) p.captionWidth = innerWidthTwips - kBoxTwips;
    return p;
}

int CheckFrame(long value, bool enabled) {
    // Any value other than 0 or 1 gives kind 2. Disabled frames are then 6 to 8.
    const int kind = value == 0 ? 0 : value == 1 ? 1 : 2;
    return enabled ? kind : 6 + kind;
}

int CheckHoverFrame(long value, bool inside) {
    const int kind = value == 0 ? 0 : value == 1 ? 1 : 2;
    return inside ? 3 + kind : kind;
}

int OptionFrame(bool selected, bool enabled) {
    return (enabled ? 2 : 0) + (selected ? 1 : 0);
}

int OptionHoverFrame(bool selected, bool inside) {
    return (inside ? 4 : 2) + (selected ? 1 : 0);
}

std::wstring DefaultCaption(const std::wstring& prefix, const std::wstring& displayName,
                            const std::wstring& className) {
    // Example: display name "CheckBox3" with class name "CheckBox" gives prefix + "3".
    if (displayName.size() <= className.size()) return prefix;
    return prefix + displayName.substr(className.size());
}

}  // namespace kaldrien
