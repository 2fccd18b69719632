// The pictures of the soft-keyboard key and the password box, drawn as pixel
// arrays (kaldrien/input/skin.h; skin_bitmap.h makes bitmaps of them).
#pragma once

#include "kaldrien/input/skin.h"

namespace kaldrien::password {

// A key's face slices, 24 pixels high: caps 2 wide, the middle 1 wide.
enum class Face { Normal = 0, Over = 1, Down = 2 };
enum class Slice { Left = 0, Middle = 1, Right = 2 };
inline constexpr int kKeyHeight = 24;
skin::Picture KeySlice(Face face, Slice slice);

// The colours tests and drawing share.
inline constexpr std::uint32_t kKeyBorder = skin::Rgb(55, 112, 184);
inline constexpr std::uint32_t kKeyNormalTop = skin::Rgb(255, 255, 255);
inline constexpr std::uint32_t kKeyNormalLine = skin::Rgb(212, 232, 250);
inline constexpr std::uint32_t kKeyOverTop = skin::Rgb(100, 221, 250);
inline constexpr std::uint32_t kKeyOverBottom = skin::Rgb(14, 152, 223);
inline constexpr std::uint32_t kKeyDownTop = skin::Rgb(15, 147, 216);
inline constexpr std::uint32_t kKeyDownBottom = skin::Rgb(95, 220, 250);
inline constexpr std::uint32_t kKeyDownLine = skin::Rgb(117, 226, 251);

// The keyboard panel's background (360 x 110), the close crosses (7 x 7,
// light on the panel's blue and dark) and the keyboard button's icon (17 x 17).
inline constexpr int kPanelWidth = 360, kPanelHeight = 110;
skin::Picture PanelPicture();
skin::Picture CloseCross(bool dark);
skin::Picture KeyboardIcon();
inline constexpr std::uint32_t kPanelFrame = skin::Rgb(70, 67, 114);
inline constexpr std::uint32_t kPanelTop = skin::Rgb(30, 154, 225);
inline constexpr std::uint32_t kPanelBottom = skin::Rgb(23, 116, 178);
inline constexpr std::uint32_t kCrossLight = skin::Rgb(138, 180, 231);
inline constexpr std::uint32_t kCrossDark = skin::Rgb(20, 50, 120);

}  // namespace kaldrien::password
