// The arithmetic of the up-down control: its two halves following the
// pointer, steps of Value by SmallChange and the clamp into Min..Max.
// No Windows headers.
#pragma once

#include <optional>

#include "tessavo/base/currency.h"

namespace tessavo {

// State of one half: idle, hovered, pressed.
enum HalfState : int { kHalfIdle = 0, kHalfHovered = 1, kHalfPressed = 2 };

struct Halves {
    int first = kHalfIdle;    // upper (vertical) or left (horizontal)
    int second = kHalfIdle;   // lower or right
    bool operator==(const Halves&) const = default;
};

// The halves after the pointer moved to `pos` (along the layout's axis,
// twips) with the middle at `half`: a half beyond the middle on the other
// side goes idle, pressed or not; an idle half on its side (or on the
// middle) becomes hovered, never pressed. True when a state changed.
constexpr bool TrackHalves(Halves& h, int pos, int half) {
    const Halves before = h;
    if (h.first != kHalfIdle && pos > half) h.first = kHalfIdle;
    if (h.second != kHalfIdle && pos < half) h.second = kHalfIdle;
    if (h.first == kHalfIdle && pos <= half) h.first = kHalfHovered;
    if (h.second == kHalfIdle && pos >= half) h.second = kHalfHovered;
    return !(h == before);
}

// Value moved one step: down subtracts `change`, up adds it. Empty when the
// exact result lies outside the Currency range (the step is refused).
constexpr std::optional<Currency> StepValue(Currency value, Currency change, bool up) {
    return up ? Plus(value, change) : Minus(value, change);
}

// Max first, then Min: with Min above Max the value ends at Min.
constexpr Currency ClampValue(Currency value, Currency min, Currency max) {
    if (value > max) value = max;
    if (value < min) value = min;
    return value;
}

}  // namespace tessavo
