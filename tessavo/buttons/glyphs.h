// The glyph strips of the option button and the check box: six 13 x 13
// cells side by side (78 x 13 pixels, 0x00RRGGBB, rows top-down).
//   0 off, 1 off with the pointer over it, 2 off and disabled,
//   3 on, 4 on with the pointer over it, 5 on and disabled (or grayed).
// No Windows headers.
#pragma once

#include <cstdint>
#include <vector>

#include "tessavo/base/rules.h"

namespace tessavo {

enum class GlyphShape { Round, Square };

inline constexpr int kGlyphSize = 13;
inline constexpr int kGlyphCells = 6;

std::vector<std::uint32_t> GlyphStrip(GlyphShape shape);

// The cell for a state (Value 0 off, 1 on, anything else grayed).
constexpr int GlyphCell(bool enabled, std::int32_t value, bool hovering) {
    if (!enabled) return value != 0 ? 5 : 2;
    if (value == 1) return hovering ? 4 : 3;
    if (value != 0) return 5;
    return hovering ? 1 : 0;
}

// Where the parts of both buttons go, in pixels, for a surface of
// scaleWidth x scaleHeight twips at twipsX x twipsY twips per pixel and a
// caption line of lineHeight pixels:
// the glyph's top row (left column 0),
int GlyphTop(double scaleHeight, double twipsY);
// the caption's rectangle (left 20, centred vertically, to the right edge),
rt::control::PixelRect CaptionPixels(double scaleWidth, double scaleHeight, double twipsX, double twipsY,
                                     int lineHeight);
// the focus rectangle around a caption captionWidth twips wide.
rt::control::PixelRect FocusPixels(double scaleHeight, double captionWidth, double twipsX, double twipsY,
                                   int lineHeight);

}  // namespace tessavo
