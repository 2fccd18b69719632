/*
 * Builds the soft keyboard's pictures pixel by pixel: per-row gradients for the three key faces
 * cut into caps and a middle slice, the panel background with its two-ring frame and pasted close
 * cross, the cross itself, and the keyboard button's icon. Mix does every blend.
 */
#include "kaldrien/password/key_art.h"

#include <cmath>

namespace kaldrien::password {
namespace {

using skin::Picture;
using skin::Rgb;

// Blends each 8-bit channel at bits 16, 8 and 0 and rounds it: t = 0 gives a, t = 1 gives b, and
// channels 0 and 255 at t = 0.5 give 128.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
    auto ch = [&](int shift) {
        const double x = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        return static_cast<std::uint32_t>(std::lround(x)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// The colour of row y of a face's inside (y = 1 .. 22).
std::uint32_t Inside(Face face, int y) {
    // t runs from 0 at row 1 to 1 at row 22. Row 21 of the normal face and row 22 of the pressed
    // face are flat lines instead.
    const double t = (y - 1) / 21.0;
    switch (face) {
    case Face::Normal:
        if (y == kKeyHeight - 3) return kKeyNormalLine;
        return Mix(kKeyNormalTop, Rgb(232, 242, 252), t);
    case Face::Over:
        return Mix(kKeyOverTop, kKeyOverBottom, t);
    case Face::Down:
        if (y == kKeyHeight - 2) return kKeyDownLine;
        return Mix(kKeyDownTop, kKeyDownBottom, t);
    }
    return 0;
}

// Hover and pressed borders shade over y / 23, that is from row 0 to row 23.
std::uint32_t Edge(Face face, int y) {
    if (face == Face::Normal) return kKeyBorder;
    return Mix(Rgb(43, 161, 231), Rgb(29, 145, 215), y / 23.0);
}

}  // namespace

Picture KeySlice(Face face, Slice slice) {
    const int w = slice == Slice::Middle ? 1 : 2;
    Picture p{w, kKeyHeight, std::vector<std::uint32_t>(static_cast<size_t>(w * kKeyHeight))};
    for (int y = 0; y < kKeyHeight; ++y)
        for (int x = 0; x < w; ++x) {
            // Only a cap's outer column is border. The middle slice has none, but its top and
            // bottom rows are, so a stretched middle still closes the frame.
            const bool outerColumn = (slice == Slice::Left && x == 0) || (slice == Slice::Right && x == 1);
            const bool edgeRow = y == 0 || y == kKeyHeight - 1;
            std::uint32_t c = outerColumn || edgeRow ? Edge(face, y) : Inside(face, y);
            // Softened corners: border and face blended.
            if (outerColumn && edgeRow) c = Mix(Edge(face, y), Inside(face, y == 0 ? 1 : kKeyHeight - 2), 0.5);
            p.pixels[static_cast<size_t>(y * w + x)] = c;
        }
    return p;
}

Picture PanelPicture() {
    Picture p{kPanelWidth, kPanelHeight, std::vector<std::uint32_t>(static_cast<size_t>(kPanelWidth * kPanelHeight))};
    for (int y = 0; y < kPanelHeight; ++y)
        for (int x = 0; x < kPanelWidth; ++x) {
            std::uint32_t c;
            // An outer frame ring and a light ring inside it, then a gradient over rows 2 .. 107,
            // where (y - 2) / 105 reaches exactly 1.
            if (x == 0 || y == 0 || x == kPanelWidth - 1 || y == kPanelHeight - 1) c = kPanelFrame;
            else if (x == 1 || y == 1 || x == kPanelWidth - 2 || y == kPanelHeight - 2) c = Rgb(150, 200, 240);
            else c = Mix(kPanelTop, kPanelBottom, (y - 2) / double(kPanelHeight - 5));
            p.pixels[static_cast<size_t>(y * kPanelWidth + x)] = c;
        }
    // The light close cross where the close image lies.
    const Picture cross = CloseCross(false);
    // Only the cross's light pixels are copied, at (347, 6). Everything else keeps the panel's own
    // gradient.
    for (int y = 0; y < cross.height; ++y)
        for (int x = 0; x < cross.width; ++x)
            if (cross.At(x, y) == kCrossLight) p.pixels[static_cast<size_t>((6 + y) * kPanelWidth + 347 + x)] = kCrossLight;
    return p;
}

Picture CloseCross(bool dark) {
    Picture p{7, 7, std::vector<std::uint32_t>(49)};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            // Both diagonals, so the centre pixel (3, 3) is on both. Off pixels take the panel
            // gradient of row 6 + y, so a cross drawn at row 6 shows no square around it.
            const bool on = x == y || x == 6 - y;
            p.pixels[static_cast<size_t>(y * 7 + x)] =
                on ? (dark ? kCrossDark : kCrossLight) : Mix(kPanelTop, kPanelBottom, (6 + y - 2) / 105.0);
        }
    return p;
}

Picture KeyboardIcon() {
    Picture p{17, 17, std::vector<std::uint32_t>(17 * 17, Rgb(255, 255, 255))};
    const std::uint32_t frame = Rgb(84, 165, 213), key = Rgb(55, 112, 184);
    for (int y = 3; y <= 13; ++y)
        for (int x = 0; x <= 16; ++x) {
            const bool border = y == 3 || y == 13 || x == 0 || x == 16;
            if (border) p.pixels[static_cast<size_t>(y * 17 + x)] = frame;
        }
    // Three rows of keys and a space bar.
    for (int row = 0; row < 3; ++row)
        for (int x = 2 + row % 2; x <= 14; x += 2) p.pixels[static_cast<size_t>((5 + row * 2) * 17 + x)] = key;
    // Keys sit at rows 5, 7 and 9, on every second pixel, with the middle row starting one pixel
    // further right. The space bar fills columns 4 .. 12 of row 11.
    for (int x = 4; x <= 12; ++x) p.pixels[static_cast<size_t>(11 * 17 + x)] = key;
    return p;
}

}  // namespace kaldrien::password
