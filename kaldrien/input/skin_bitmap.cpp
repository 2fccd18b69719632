/*
 * Turns a skin Picture into a 32-bit bitmap, replacing each kClear pixel with the mask colour.
 */
#include "kaldrien/input/skin_bitmap.h"

#include <cstring>

namespace kaldrien::skin {

rt::control::Bitmap MakeBitmap(const Picture& picture) {
    void* bits = nullptr;
    rt::control::Bitmap bmp(rt::control::CreateDib32(picture.width, picture.height, &bits));
    // A failed creation returns an empty Bitmap.
    if (!bmp || !bits) return {};
    auto* out = static_cast<std::uint32_t*>(bits);
    // 0x00FF00FF reads the same in RGB and BGR byte order, so it matches kMaskKey as a COLORREF.
    const std::uint32_t key = 0x00FF00FF;  // kMaskKey as 0x00RRGGBB
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        out[i] = picture.pixels[i] == kClear ? key : picture.pixels[i];
    GdiFlush();
    return bmp;
}

}  // namespace kaldrien::skin
