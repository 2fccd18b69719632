/*
 * Builds the shared glyph strips once per process and places the caption for both controls.
 */
#include "tessavo/buttons/glyph_button.h"

namespace tessavo {

HBITMAP GlyphBitmap(GlyphShape shape) {
    static HBITMAP strips[2] = {};
    // Round uses slot 0; every other shape shares slot 1.
    HBITMAP& b = strips[shape == GlyphShape::Round ? 0 : 1];
    if (b) return b;
    void* bits = nullptr;
    b = rt::control::CreateDib32(kGlyphSize * kGlyphCells, kGlyphSize, &bits);
    if (!b) return nullptr;
    // The strip's pixels are copied into the section's own bits.
    const std::vector<std::uint32_t> pixels = GlyphStrip(shape);
    std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
    return b;
}

CaptionLayout LayoutCaption(double scaleWidth, double scaleHeight, double twipsX, double twipsY, int lineHeight,
                            long alignment) {
    CaptionLayout l{};
    const rt::control::PixelRect r = CaptionPixels(scaleWidth, scaleHeight, twipsX, twipsY, lineHeight);
    l.rect = RECT{r.left, r.top, r.right, r.bottom};
    // Alignment 0 is left, 2 is centred and any other value is right, so 1 gives DT_RIGHT.
    l.format = alignment == 0 ? DT_LEFT : alignment == 2 ? DT_CENTER : DT_RIGHT;
    return l;
}

}  // namespace tessavo
