/*
 * Paints the check box and option button glyph strips pixel by pixel, and computes where the
 * glyph, the caption and the focus rectangle sit on the control. GlyphStrip visits every pixel of
 * the six cells and asks RoundPixel or SquarePixel for its colour, then packs it into 0x00RRGGBB.
 * Both pixel functions use the cell number only to tell hover, disabled and on. The three layout
 * functions are plain arithmetic on twips and pixels.
 */
#include "tessavo/buttons/glyphs.h"

#include <cmath>

namespace tessavo {
namespace {

struct Colour {
    int r, g, b;
};

// Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7, so each channel must lie in
// 0..255.
std::uint32_t Pack(Colour c) {
    return static_cast<std::uint32_t>((c.r << 16) | (c.g << 8) | c.b);
}

// Linear ramp from a (position 0) to b (position span).
Colour Ramp(Colour a, Colour b, int pos, int span = kGlyphSize - 1) {
    // Integer division truncates: mixing 77 towards 33 at pos 6 of span 12 gives 77 + (-44 * 6) /
    // 12 = 55.
    auto mix = [&](int x, int y) { return x + (y - x) * pos / span; };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// The tick of the check box: a short stroke down to (5, 9) and a long one up to (9, 4).
bool OnTick(int x, int y) {
    // Each stroke is two pixels thick: x 3 covers y 6 and 7, and x 5 covers y 8 and 9; for x 6 to
    // 9 the rows rise, so x 9 covers y 4 and 5.
    if (x >= 3 && x <= 5) return y == x + 3 || y == x + 4;
    if (x >= 6 && x <= 9) return y == 13 - x || y == 14 - x;
    return false;
}

Colour RoundPixel(int cell, int x, int y) {
    const Colour white{255, 255, 255}, rim{35, 86, 130}, greyRim{203, 201, 187}, flat{241, 241, 239};
    // Distance from the centre pixel (6, 6); the corner (0, 0) is about 8.49 away and so falls
    // outside and stays white.
    const double d = std::hypot(x - 6, y - 6);
    const bool disabled = cell == 2 || cell == 5, hover = cell == 1 || cell == 4;
    if (d > 6.5) return white;
    if (d > 5.5) return disabled ? greyRim : rim;
    // The dot is tested before the hover band, so cells 3 to 5 keep their centre in every state.
    if (d <= 2.5 && cell >= 3) {
        if (cell == 5) return {192, 191, 181};
        return Ramp({77, 191, 74}, {33, 161, 33}, y);
    }
    if (hover && d > 4.5) return Ramp({253, 214, 132}, {240, 183, 69}, y);
    if (hover || disabled) return flat;
    return Ramp({218, 220, 218}, {249, 249, 248}, x);
}

Colour SquarePixel(int cell, int x, int y) {
    const bool disabled = cell == 2 || cell == 5, hover = cell == 1 || cell == 4;
    const int last = kGlyphSize - 1;
    if (x == 0 || y == 0 || x == last || y == last)
        return disabled ? Colour{202, 200, 187} : Colour{28, 81, 128};
    if (cell >= 3 && OnTick(x, y)) return cell == 5 ? Colour{203, 201, 186} : Colour{34, 161, 30};
    if (disabled) return {255, 255, 255};
    if (hover) {
        // The hover ring is the inner frame one pixel in; its ramp runs down from y 1 (first
        // colour) to y 11 (second colour) over a span of 10.
        if (x == 1 || y == 1 || x == last - 1 || y == last - 1)
            return Ramp({253, 217, 141}, {251, 186, 66}, y - 1, last - 2);
        return {231, 230, 228};
    }
    return Ramp({226, 227, 219}, {250, 250, 250}, x - 1, last - 2);
}

}  // namespace

std::vector<std::uint32_t> GlyphStrip(GlyphShape shape) {
    const int width = kGlyphSize * kGlyphCells;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * kGlyphSize);
    for (int cell = 0; cell < kGlyphCells; ++cell)
        for (int y = 0; y < kGlyphSize; ++y)
            for (int x = 0; x < kGlyphSize; ++x)
                pixels[static_cast<size_t>(y) * width + cell * kGlyphSize + x] =
                    Pack(shape == GlyphShape::Round ? RoundPixel(cell, x, y) : SquarePixel(cell, x, y));
    return pixels;
}

int GlyphTop(double scaleHeight, double twipsY) {
    // The surface height in pixels, less the glyph, halved: 300 twips at 15 twips per pixel is 20
    // pixels, so (20 - 13) / 2 = 3.5 is passed to RoundToInt.
    return RoundToInt(static_cast<float>((scaleHeight / twipsY - kGlyphSize) / 2));
}

rt::control::PixelRect CaptionPixels(double scaleWidth, double scaleHeight, double twipsX, double twipsY,
                                     int lineHeight) {
    // The top is worked out in twips before conversion: a height of 300 with a 16-pixel line at 15
    // twips per pixel gives (300 - 240) / 2 = 30 twips.
    return {20, PixelsOfTwips(RoundToInt((scaleHeight - lineHeight * twipsY) / 2), twipsY),
            PixelsOfTwips(scaleWidth, twipsX), PixelsOfTwips(scaleHeight, twipsY)};
}

rt::control::PixelRect FocusPixels(double scaleHeight, double captionWidth, double twipsX, double twipsY,
                                   int lineHeight) {
    const int y = RoundToInt((scaleHeight / twipsY - lineHeight) / 2);
    // With a 20-pixel surface and a 16-pixel line, y is 2, which gives top 1 and bottom 20; the
    // right edge lies 23 pixels past the caption width, which is 3 beyond a caption that starts at
    // 20.
    return {17, y - 1, RoundToInt(captionWidth / twipsX + 23), y + lineHeight + 2};
}

}  // namespace tessavo
