// The gradient container's arithmetic without Windows calls: linear
// two-colour gradients at any angle (optionally mirrored about the middle),
// the ready-made colour themes and the header's caption and icon places.
//
// Colours are 0x00BBGGRR (red in the low byte); gradient pixels are in the
// layout of a 32-bit DIB (0x00RRGGBB), rows bottom-up.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kaldrien::gradient {

// Direction and length of the ramp for a w x h rectangle at `angle` degrees
// (counter-clockwise from left-to-right).
struct Geometry {
    int quadrant = 0;     // 0..3
    int degrees = 0;      // inside the quadrant, 0..89
    int length = 1;       // ramp entries
    bool swapped = false; // colours swapped for the quadrant
};
Geometry GeometryOf(int w, int h, float angle);

// The ramp of `length` entries from c1 to c2 (0x00RRGGBB entries), with the
// middle-out order when asked (c1 at both ends, c2 in the middle).
std::vector<std::uint32_t> Ramp(std::uint32_t c1, std::uint32_t c2, int length, bool middleOut);

// The w x h pixels of the gradient, bottom row first; empty for an empty
// rectangle. Every pixel takes an entry of the ramp: an index that the
// separately rounded steps carry past the ramp's end takes its last entry.
std::vector<std::uint32_t> Pixels(int w, int h, std::uint32_t c1, std::uint32_t c2, float angle, bool middleOut);

// Only the part [left, right) x [top, bottom) of the rectangle (rows counted
// from its top), bottom row first: what a surface smaller than the rectangle
// shows, without a buffer of the whole rectangle or its ramp.
struct Part {
    int left, top, right, bottom;
};
std::vector<std::uint32_t> Pixels(int w, int h, std::uint32_t c1, std::uint32_t c2, float angle, bool middleOut,
                                  const Part& part);
// The same into `px`, whose memory is reused (a fresh buffer for each
// drawing costs a page fault per 4 KB when first written).
void PixelsInto(std::vector<std::uint32_t>& px, int w, int h, std::uint32_t c1, std::uint32_t c2, float angle,
                bool middleOut, const Part& part);

// The six colours of a theme (0..11), as plain RGB values; empty for any
// other number.
struct Theme {
    std::uint32_t header1, header2, back1, back2, border, caption;
};
std::optional<Theme> ThemeColours(long theme);

// A clamp of the angle setters: 0..360, and 0 for a value that is no number.
float ClampAngle(float degrees);

// Header layout (pixels).
struct CaptionInput {
    double scaleWidth;
    int headerHeight;
    double textWidth, textHeight;
    double margin;        // width of "A" in the font before the caption's
    long alignment;       // 0 left, 2 centre, anything else right
    bool iconPresent;
};
struct CaptionRect {
    int left, top, right, bottom;
};
CaptionRect CaptionPlace(const CaptionInput& in);

struct IconInput {
    double scaleWidth;
    int headerHeight;
    int borderWidth;
    double iconWidth, iconHeight;   // the icon's own size in pixels
    long alignment;                 // 0 left, anything else right
    long size;                      // 0 full size, anything else stretched to the header
};
struct IconRect {
    int left, top;
    double width, height;
};
IconRect IconPlace(const IconInput& in);

}  // namespace kaldrien::gradient
