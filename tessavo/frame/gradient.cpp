/*
 * Gives each line of a colour ramp its colour by interpolating each channel separately, and turns
 * a ramp's size in twips into the pixel bounds that the painters loop over.
 */
#include "tessavo/frame/gradient.h"

#include "runtime/control/scale.h"

namespace tessavo {
namespace {

std::int32_t Channel(std::int32_t from, std::int32_t to, int steps, int i) {
    if (steps == 0) return from;
    // i x difference / steps in one division: a value exactly halfway stays
    // exactly halfway, and rounds to the even neighbour.
    return rt::control::RoundToInt(from + static_cast<double>(i) * (to - from) / steps);
}

// Keeps each channel in 0..255 so that, once shifted, no channel spills into its neighbour. Lines
// beyond `steps` can push a value outside that range.
std::uint32_t Clamped(std::int32_t v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

std::uint32_t RampColour(const RGBColor& first, const RGBColor& second, int steps, int i) {
    return Clamped(Channel(first.red, second.red, steps, i)) |
           Clamped(Channel(first.green, second.green, steps, i)) << 8 |
           Clamped(Channel(first.blue, second.blue, steps, i)) << 16;
}

VerticalRamp VerticalRampOf(int widthTwips, int heightTwips, int topPixels, double twipsX, double twipsY) {
    return {rt::control::PixelsOfTwips(widthTwips, twipsX), topPixels,
            rt::control::PixelsOfTwips(heightTwips, twipsY)};
}

// The axes are swapped compared with VerticalRampOf: the row count comes from the height, and the
// width stays a pixel width.
HorizontalRamp HorizontalRampOf(int widthTwips, int heightTwips, int topPixels, double twipsX, double twipsY) {
    return {rt::control::PixelsOfTwips(heightTwips, twipsY), topPixels,
            rt::control::PixelsOfTwips(widthTwips, twipsX)};
}

}  // namespace tessavo
