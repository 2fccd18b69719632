// Arithmetic the Tessavo controls share: signed words of a message value,
// colour splitting, grey pixels and how a window's mouse messages become the
// library's events. No Windows headers.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/control/scale.h"

namespace tessavo {

// Signed low and high words of a 32-bit message value.
constexpr std::int32_t LoWord(std::int32_t x) { return static_cast<std::int16_t>(x & 0xFFFF); }
constexpr std::int32_t HiWord(std::int32_t x) {
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(x) >> 16) & 0xFFFF);
}

// The components of a colour 0x00BBGGRR; B is the value divided by 0x10000
// without a mask (bits above 23 give a B above 255, a negative value a
// negative B).
struct SplitColour {
    std::int32_t r, g, b;
    bool operator==(const SplitColour&) const = default;
};
constexpr SplitColour SplitRGB(std::int32_t c) {
    return {c & 0xFF, (c & 0xFF00) / 0x100, c / 0x10000};
}

// Turns 32-bit BGRA pixels grey in place: (B + G + R) / 3, truncated, in
// the three colour bytes; the fourth byte is kept.
void GrayPixels(std::span<std::uint32_t> pixels);

// A floating-point measure becomes a whole one by the control base's rule
// (nearest, halves to even); twips and pixels convert with its
// PixelsOfTwips and TwipsOfPixels at fractional twips per pixel.
using rt::control::PixelsOfTwips;
using rt::control::RoundToInt;
using rt::control::TwipsOfPixels;

// What one window message means to the shared mouse dispatcher.
enum class MouseKind { None, Move, Down, Up, DblClick, Wheel, Hover, Leave };

struct MouseMessage {
    MouseKind kind = MouseKind::None;
    std::int32_t button = 0;   // 1 left, 2 right, 4 middle, 0 none
    std::int16_t shift = 0;    // 1 with Shift held
    std::int16_t control = 0;  // 1 with Ctrl held
    std::int32_t x = 0, y = 0; // twips
    std::int32_t sens = 0;     // wheel: 1 toward the user, 0 away
    bool operator==(const MouseMessage&) const = default;
};

// Decodes a message (WM_MOUSEMOVE .. WM_MBUTTONDBLCLK, WM_MOUSEWHEEL,
// WM_MOUSEHOVER, WM_MOUSELEAVE) with its 32-bit wParam and lParam; client
// pixels become twips with the screen's twips per pixel (fractional: 7.5
// at 192 DPI), rounded.
MouseMessage DecodeMouse(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam,
                         double twipsPerPixelX, double twipsPerPixelY);

}  // namespace tessavo
