// How a picture fits the device's texture limits: the texels it occupies
// and the size of the texture that holds it. No Windows headers.
#pragma once

#include <cstdint>

namespace rt::d3dx {

struct TextureLimits {
    std::uint32_t maxWidth = 4096, maxHeight = 4096;
    bool powerOfTwo = false;  // sides must be powers of two
    bool squareOnly = false;  // width must equal height
};

struct TextureFit {
    std::uint32_t contentWidth = 0, contentHeight = 0;  // texels the picture covers
    std::uint32_t textureWidth = 0, textureHeight = 0;  // the texture made for it
    bool Resampled(std::uint32_t w, std::uint32_t h) const { return contentWidth != w || contentHeight != h; }
    // Memory of the texture's texels (32 bits each).
    std::size_t Bytes() const { return std::size_t(textureWidth) * textureHeight * 4; }
    bool operator==(const TextureFit&) const = default;
};

// A picture within the limits keeps its size and lies at the texture's
// top-left corner; a larger one is scaled down, keeping its proportions,
// to the largest size that fits. Zero sides give an empty fit.
TextureFit FitTexture(std::uint32_t width, std::uint32_t height, const TextureLimits& limits);

}  // namespace rt::d3dx
