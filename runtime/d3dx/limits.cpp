/*
 * Fits a picture's size to TextureLimits: FitTexture narrows the limits, scales the content down
 * proportionally when it does not fit, then sizes the texture around it.
 */
#include "runtime/d3dx/limits.h"

#include <algorithm>

namespace rt::d3dx {

namespace {
// Returns the smallest power of two not below v: 0 and 1 give 1, and 5 gives 8.
std::uint32_t NextPowerOfTwo(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}
}  // namespace

TextureFit FitTexture(std::uint32_t width, std::uint32_t height, const TextureLimits& limits) {
    if (width == 0 || height == 0 || limits.maxWidth == 0 || limits.maxHeight == 0) return {};
    std::uint32_t maxW = limits.maxWidth, maxH = limits.maxHeight;
    // Square textures take the smaller of the two limits for both sides.
    if (limits.squareOnly) maxW = maxH = std::min(maxW, maxH);
    if (limits.powerOfTwo) {
        // The largest power of two within each limit.
        while (NextPowerOfTwo(maxW) > maxW) maxW = NextPowerOfTwo(maxW) >> 1;
        while (NextPowerOfTwo(maxH) > maxH) maxH = NextPowerOfTwo(maxH) >> 1;
    }
    TextureFit fit{width, height, 0, 0};
    if (width > maxW || height > maxH) {
        // Scale by the tighter side; compare in 64 bits to avoid overflow.
        const bool byWidth = std::uint64_t(width) * maxH >= std::uint64_t(height) * maxW;
        // 4000x3000 within 2048x2048: 4000*2048 >= 3000*2048 picks width, and the height becomes
        // 3000*2048/4000 = 1536.
        if (byWidth) {
            fit.contentWidth = maxW;
            fit.contentHeight = std::uint32_t(std::uint64_t(height) * maxW / width);
        } else {
            fit.contentHeight = maxH;
            fit.contentWidth = std::uint32_t(std::uint64_t(width) * maxH / height);
        }
        // Keeps a thin picture at least one texel wide: 10000x1 scaled to 4096 wide would
        // otherwise round its height to 0.
        fit.contentWidth = std::clamp<std::uint32_t>(fit.contentWidth, 1, maxW);
        fit.contentHeight = std::clamp<std::uint32_t>(fit.contentHeight, 1, maxH);
    }
    fit.textureWidth = limits.powerOfTwo ? NextPowerOfTwo(fit.contentWidth) : fit.contentWidth;
    fit.textureHeight = limits.powerOfTwo ? NextPowerOfTwo(fit.contentHeight) : fit.contentHeight;
    // A 2048x1536 fit becomes a 2048x2048 texture.
    if (limits.squareOnly) fit.textureWidth = fit.textureHeight = std::max(fit.textureWidth, fit.textureHeight);
    return fit;
}

}  // namespace rt::d3dx
