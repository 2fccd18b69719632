#include "kaldrien/imagecombo/combo_art.h"

#include <cmath>
#include <cstdlib>

namespace kaldrien::imagecombo {
namespace {

using skin::Picture;
using skin::Rgb;

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
    auto ch = [&](int s) {
        return static_cast<std::uint32_t>(std::lround(((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t)) << s;
    };
    return ch(16) | ch(8) | ch(0);
}

}  // namespace

Picture ButtonPicture(int index) {
    const int w = kButtonWidth, h = kButtonHeight;
    Picture p{w, h, std::vector<std::uint32_t>(static_cast<size_t>(w * h), skin::kClear)};
    auto set = [&](int x, int y, std::uint32_t c) { p.pixels[static_cast<size_t>(y * w + x)] = c; };
    // The inside: clear (0, 3) or a light-blue gradient (1, darker in 2).
    if (index == 1 || index == 2) {
        const std::uint32_t top = index == 1 ? Rgb(235, 247, 255) : Rgb(190, 225, 248);
        const std::uint32_t bottom = index == 1 ? Rgb(196, 230, 252) : Rgb(150, 200, 238);
        for (int y = 2; y < h - 2; ++y)
            for (int x = 0; x < w - 2; ++x) set(x, y, Mix(top, bottom, (y - 2) / double(h - 5)));
    }
    const std::uint32_t outer = index == 3 ? kEdgeLit : kEdgeIdle;
    const std::uint32_t inner = index == 3 ? kEdgeInnerLit : kEdgeInner;
    // The right end of the face's frame: outer edge along the top, right and
    // bottom, the blue edge inside it, the pale line under the top.
    for (int x = 0; x < w; ++x) {
        set(x, 0, outer);
        set(x, h - 1, outer);
    }
    for (int y = 0; y < h; ++y) set(w - 1, y, outer);
    for (int x = 0; x < w - 1; ++x) {
        set(x, 1, inner);
        set(x, h - 2, inner);
    }
    for (int y = 1; y < h - 1; ++y) set(w - 2, y, inner);
    for (int x = 0; x < w - 3; ++x) set(x, 2, kTopLine);
    // The downward triangle: rows 7, 5, 3, 1 wide, centred, above the middle.
    const int cx = (w - 2) / 2, top = h / 2 - 3;
    for (int r = 0; r < 4; ++r)
        for (int dx = -(3 - r); dx <= 3 - r; ++dx) set(cx + dx, top + r, kTriangle);
    return p;
}

Picture ClosePicture(int index) {
    const int n = kCloseSize;
    Picture p{n, n, std::vector<std::uint32_t>(static_cast<size_t>(n * n))};
    auto set = [&](int x, int y, std::uint32_t c) { p.pixels[static_cast<size_t>(y * n + x)] = c; };
    const std::uint32_t back = index == 0 ? kSelectionBlue : index == 1 ? Rgb(200, 230, 250) : Rgb(150, 200, 238);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool frame = index != 0 && (x == 0 || y == 0 || x == n - 1 || y == n - 1);
            set(x, y, frame ? kCloseOutline : back);
        }
    // A white X outlined in dark blue.
    for (int i = 3; i <= n - 4; ++i) {
        for (int d : {-1, 1}) {
            set(i + d, i, kCloseOutline);
            set(n - 1 - i + d, i, kCloseOutline);
        }
    }
    for (int i = 3; i <= n - 4; ++i) {
        set(i, i, Rgb(255, 255, 255));
        set(n - 1 - i, i, Rgb(255, 255, 255));
    }
    return p;
}

}  // namespace kaldrien::imagecombo
