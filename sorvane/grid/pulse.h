// The hover frame's pulsing alpha: 4 a tick between 80 and 255, turning at
// either end. No Windows headers.
#pragma once

#include <cstdint>

namespace sorvane::grid {

struct Pulse {
    std::int32_t alpha = 255;
    std::int32_t step = +1;

    // One tick; returns the tint colour, white with the new alpha.
    std::uint32_t Tick() {
        alpha += 4 * step;
        if (alpha > 255) {
            step = -1;
            alpha = 255;
        } else if (alpha < 80) {
            step = +1;
            alpha = 80;
        }
        return Colour();
    }
    std::uint32_t Colour() const { return (std::uint32_t(alpha) << 24) | 0xFFFFFFu; }
};

}  // namespace sorvane::grid
