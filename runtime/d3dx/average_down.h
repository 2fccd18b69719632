// The box filter behind DecodePictureAtSize. No Windows headers.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace rt::d3dx {

// Each output pixel becomes the rounded mean, per byte channel, of every input pixel that maps to
// it. rows(y0, count, buffer) must fill count rows of width pixels and return false on failure.
// Output is written top-down, outWidth pixels per row.
template <class ReadRows>
bool AverageDown(std::uint32_t width, std::uint32_t height, std::uint32_t outWidth, std::uint32_t outHeight,
                 std::uint32_t* out, ReadRows&& rows, const std::atomic<bool>* cancel) {
    // Only downscaling is allowed, so every output row and column receives at least one input, and
    // n in flush is never 0.
    if (!width || !height || !outWidth || !outHeight || outWidth > width || outHeight > height) return false;
    constexpr std::uint32_t kStrip = 32;
    std::vector<std::uint32_t> column(width), perColumn(outWidth, 0);
    for (std::uint32_t x = 0; x < width; ++x) {
        // With width 5 and outWidth 2, x = 0..4 maps to 0, 0, 0, 1, 1, so perColumn is {3, 2}.
        column[x] = std::uint32_t(std::uint64_t(x) * outWidth / width);
        ++perColumn[column[x]];
    }
    std::vector<std::uint64_t> sums(std::size_t(outWidth) * 4, 0);
    std::vector<std::uint32_t> strip(std::size_t(width) * kStrip);
    std::uint32_t outRow = 0, rowsIn = 0;
    const auto flush = [&] {
        std::uint32_t* dst = out + std::size_t(outRow) * outWidth;
        for (std::uint32_t ox = 0; ox < outWidth; ++ox) {
            const std::uint64_t n = std::uint64_t(perColumn[ox]) * rowsIn;
            std::uint32_t p = 0;
            // Adding n / 2 rounds to nearest: channel sums of 7 over n = 2 give 4.
            for (int c = 0; c < 4; ++c) p |= std::uint32_t((sums[ox * 4 + c] + n / 2) / n) << (8 * c);
            dst[ox] = p;
        }
        std::fill(sums.begin(), sums.end(), 0);
        rowsIn = 0;
    };
    for (std::uint32_t y0 = 0; y0 < height; y0 += kStrip) {
        // Cancellation is checked once per 32-row strip, not once per row.
        if (cancel && cancel->load(std::memory_order_relaxed)) return false;
        const std::uint32_t count = std::min(kStrip, height - y0);
        if (!rows(y0, count, strip.data())) return false;
        for (std::uint32_t r = 0; r < count; ++r) {
            const std::uint32_t y = y0 + r;
            const auto target = std::uint32_t(std::uint64_t(y) * outHeight / height);
            // The target row grows by at most 1 per input row, so each output row is flushed
            // exactly once.
            if (target != outRow) {
                flush();
                outRow = target;
            }
            const std::uint32_t* src = strip.data() + std::size_t(r) * width;
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t p = src[x];
                std::uint64_t* s = &sums[std::size_t(column[x]) * 4];
                s[0] += p & 0xFF, s[1] += (p >> 8) & 0xFF, s[2] += (p >> 16) & 0xFF, s[3] += p >> 24;
            }
            ++rowsIn;
        }
    }
    // The last output row is never followed by a change of target, so it is flushed here.
    flush();
    return true;
}

}  // namespace rt::d3dx
