// The picture list combo's built-in pictures as pixel arrays
// (kaldrien/input/skin.h): the drop button's four pictures (25 x 26: 0
// normal, 1 pointer over the button, 2 pressed, 3 pointer over the control)
// and the close button's three (15 x 15: 0 normal, 1 pointer over it, 2
// pressed). Clear pixels are skin::kClear.
#pragma once

#include "kaldrien/input/skin.h"

namespace kaldrien::imagecombo {

inline constexpr int kButtonWidth = 25, kButtonHeight = 26, kCloseSize = 15;
skin::Picture ButtonPicture(int index);
skin::Picture ClosePicture(int index);

inline constexpr std::uint32_t kEdgeIdle = skin::Rgb(221, 241, 254);
inline constexpr std::uint32_t kEdgeLit = skin::Rgb(133, 228, 255);
inline constexpr std::uint32_t kEdgeInner = skin::Rgb(84, 165, 213);
inline constexpr std::uint32_t kEdgeInnerLit = skin::Rgb(78, 160, 209);
inline constexpr std::uint32_t kTopLine = skin::Rgb(207, 222, 234);
inline constexpr std::uint32_t kTriangle = skin::Rgb(30, 60, 130);
inline constexpr std::uint32_t kCloseOutline = skin::Rgb(78, 133, 190);
inline constexpr std::uint32_t kSelectionBlue = skin::Rgb(0, 171, 226);

}  // namespace kaldrien::imagecombo
