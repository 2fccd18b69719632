// Picture files decoded to 32-bit BGRA pixels through WIC. Safe to call on
// any thread; the calling thread's COM apartment is joined (multithreaded)
// for the call when it has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/d3dx/limits.h"

namespace rt::d3dx {

struct DecodedImage {
    std::uint32_t pictureWidth = 0, pictureHeight = 0;  // the file's own size
    std::uint32_t width = 0, height = 0;                // the pixels held (smaller only when clamped)
    std::vector<std::uint32_t> pixels;                  // top-down rows of 0xAARRGGBB
    std::size_t Bytes() const { return pixels.size() * sizeof(std::uint32_t); }
};

// The picture at its own size, or scaled down to fit `limits` when larger
// (proportions kept). Nothing when the file is missing or not a picture.
std::optional<DecodedImage> DecodePictureFile(const std::wstring& path, const TextureLimits& limits);

}  // namespace rt::d3dx
