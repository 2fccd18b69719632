// Layout, frame choice and hover arithmetic of the picture-strip boxes
// (check box and option button). No Windows headers; places in twips.
#pragma once

#include <string>

namespace kaldrien {

inline constexpr int kBoxTwips = 225;       // the 15 x 15-pixel box
inline constexpr int kFramePixels = 15;     // one frame of a strip
inline constexpr int kCaptionGapLeft = 240; // caption left after a left box

// Where the box and the caption lie inside the control.
struct StripPlace {
    int boxLeft = 0, boxTop = 0;
    int captionLeft = kCaptionGapLeft, captionTop = 0, captionWidth = 0;
    bool captionRight = false;   // caption right-aligned (box at the right edge)
    bool operator==(const StripPlace&) const = default;
};

// The layout on a resize: box and caption centred down, then placed across
// for the alignment (0 left box; any other value a right box).
StripPlace LayoutStrip(const StripPlace& current, int heightTwips, int innerWidthTwips,
                       int captionHeightTwips, int alignment);

// The alignment let: places across only; a left box keeps the caption's width.
StripPlace AlignStrip(const StripPlace& current, int innerWidthTwips, int alignment);

// Check box frames 0..8: value 0, 1, other x (enabled, hover, disabled).
int CheckFrame(long value, bool enabled);
int CheckHoverFrame(long value, bool inside);
// Option button frames 0..5.
int OptionFrame(bool selected, bool enabled);
int OptionHoverFrame(bool selected, bool inside);

// A new instance's caption: prefix followed by the display name with the
// class name's length cut from its front; prefix alone when the display
// name is no longer than the class name.
std::wstring DefaultCaption(const std::wstring& prefix, const std::wstring& displayName,
                            const std::wstring& className);

// Hover polling's test: strictly inside on all four sides.
struct ScreenRect {
    long left = 0, top = 0, right = 0, bottom = 0;
};
constexpr bool StrictlyInside(const ScreenRect& r, long x, long y) {
    return r.left < x && x < r.right && r.top < y && y < r.bottom;
}

}  // namespace kaldrien
