// OLE colours and RGB arithmetic. No Windows headers: the system colour
// table is passed in by the caller (gdi.h's ResolveColour uses GetSysColor).
//
//   OleColour 0x00BBGGRR     an RGB colour
//   OleColour 0x800000nn     system colour nn (COLOR_* index, 0..kMaxSystemColour)
//   OleColour 0x02BBGGRR     palette-relative RGB, taken as the RGB colour
// Anything else (other top bytes, unknown system index) is not a colour.
#pragma once

#include <cstdint>
#include <optional>

namespace rt::control {

using OleColour = std::uint32_t;
using Rgb = std::uint32_t;  // 0x00BBGGRR, the layout of COLORREF

inline constexpr int kMaxSystemColour = 30;  // COLOR_MENUBAR

constexpr bool IsSystemColour(OleColour c) { return (c & 0xFF000000u) == 0x80000000u; }
constexpr int SystemColourIndex(OleColour c) { return static_cast<int>(c & 0xFFu); }
constexpr Rgb MakeRgb(int r, int g, int b) {
    return static_cast<Rgb>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(Rgb c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }

// The RGB value of an OLE colour; system colours come from systemColour(index).
// Empty for values that name no colour.
using SystemColourFn = Rgb (*)(int index);
std::optional<Rgb> TranslateOleColour(OleColour c, SystemColourFn systemColour);

// True when c names a colour (what TranslateOleColour accepts).
bool IsValidOleColour(OleColour c);

}  // namespace rt::control
