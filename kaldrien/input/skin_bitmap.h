// Skin pictures (skin.h) as bitmaps: clear pixels take kMaskKey, which the
// controls pass as the mask colour when they paint them.
#pragma once

#include <windows.h>

#include "kaldrien/input/skin.h"
#include "runtime/control/colour.h"
#include "runtime/control/gdi.h"

namespace kaldrien::skin {

inline constexpr rt::control::OleColour kMaskKey = 0x00FF00FF;  // magenta

rt::control::Bitmap MakeBitmap(const Picture& picture);

}  // namespace kaldrien::skin
