// Pictures turned grey in place (the disabled look of the buttons' pictures).
#pragma once

#include <windows.h>

namespace tessavo {

// Reads the bitmap's pixels as 32-bit top-down rows, makes each grey
// ((B + G + R) / 3, truncated; the fourth byte kept) and writes them back.
// False when the pixels cannot be read or written.
bool GrayBitmap(HBITMAP bitmap);

// At design time the invisible controls show their toolbox picture
// stretched over their face.
void DrawDesignFace(HDC dc, int width, int height, int bitmapId);

}  // namespace tessavo
