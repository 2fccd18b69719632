/*
 * Pixel greying and the decoding of one mouse message into a MouseMessage whose position is in
 * twips.
 */
#include "tessavo/base/rules.h"

namespace tessavo {

void GrayPixels(std::span<std::uint32_t> pixels) {
    for (std::uint32_t& p : pixels) {
        const std::uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        // Example: B 10, G 20, R 31 give 61 / 3 = 20.
        const std::uint32_t grey = (b + g + r) / 3;
        p = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
}

MouseMessage DecodeMouse(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam,
                         double twipsPerPixelX, double twipsPerPixelY) {
    constexpr std::uint32_t kMove = 0x200, kLDown = 0x201, kMDblClk = 0x209, kWheel = 0x20A,
                            kHover = 0x2A1, kLeave = 0x2A3;
    MouseMessage m;
    if (msg == kHover) {
        m.kind = MouseKind::Hover;
        return m;
    }
    if (msg == kLeave) {
        m.kind = MouseKind::Leave;
        return m;
    }
    if (msg == kWheel) {
        m.kind = MouseKind::Wheel;
        // The wheel delta sits in the high word, so its sign is the sign of the whole 32-bit
        // wParam.
        m.sens = wParam < 0 ? 1 : 0;
        return m;
    }
    if (msg < kMove || msg > kMDblClk) return m;
    m.shift = (wParam & 0x4) ? 1 : 0;
    m.control = (wParam & 0x8) ? 1 : 0;
    m.x = TwipsOfPixels(LoWord(lParam), twipsPerPixelX);
    m.y = TwipsOfPixels(HiWord(lParam), twipsPerPixelY);
    if (msg == kMove) {
        m.kind = MouseKind::Move;
        if (wParam & 0x1) m.button = 1;
        if (wParam & 0x2) m.button = 2;
        // Later tests win: with several buttons held, middle beats right and right beats left.
        if (wParam & 0x10) m.button = 4;
        return m;
    }
    // Down, up, double-click for left (0x201..0x203), right, middle.
    const std::uint32_t i = msg - kLDown;
    static constexpr std::int32_t kButtons[] = {1, 2, 4};
    static constexpr MouseKind kKinds[] = {MouseKind::Down, MouseKind::Up, MouseKind::DblClick};
    // Example: 0x205 gives i = 4, button kButtons[1] = 2 (right) and kind kKinds[1] = Up.
    m.button = kButtons[i / 3];
    m.kind = kKinds[i % 3];
    return m;
}

}  // namespace tessavo
