// Picture files made byte by byte: PNGs whose header claims a size their
// data does not hold, icons around a PNG or a bitmap, and TIFFs that claim a
// size. Small on disk whatever size they claim.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace svtest {

namespace detail {
inline std::string Le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(char(v >> 8 * i));
    return s;
}
inline std::string Be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
}  // namespace detail

// A PNG whose header says width x height 8-bit grey pixels, with a few
// bytes of image data (no decoder gets a picture out of it).
inline std::string ClaimedPng(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0DIHDR", 16) + detail::Be32(width) + detail::Be32(height) +
           std::string("\x08\x00\x00\x00\x00\x00\x00\x00\x00", 9) + std::string("\0\0\0\x04IDAT\x78\x01\0\0\0\0\0\0", 16) +
           std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}

// An icon file of one image: `image` (a PNG, or a bitmap from IconBitmap).
inline std::string IconOf(const std::string& image, std::uint8_t side = 0) {
    return std::string("\0\0\x01\0\x01\0", 6) + char(side) + char(side) + std::string("\0\0\x01\0\x20\0", 6) +
           detail::Le(std::uint32_t(image.size()), 4) + detail::Le(22, 4) + image;
}

// An icon's bitmap: its header (height doubled for the mask), 32-bit
// pixels of `bgra`, then the mask rows (all shown).
inline std::string IconBitmap(std::uint32_t width, std::uint32_t height, std::uint32_t bgra) {
    std::string b = detail::Le(40, 4) + detail::Le(width, 4) + detail::Le(height * 2, 4) + detail::Le(1, 2) +
                    detail::Le(32, 2) + std::string(24, '\0');
    for (std::uint64_t i = 0; i < std::uint64_t(width) * height; ++i) b += detail::Le(bgra, 4);
    b.append(std::size_t((width + 31) / 32 * 4) * height, '\0');
    return b;
}

// A little-endian TIFF whose first directory says width x height 8-bit
// grey, with no image data.
inline std::string ClaimedTiff(std::uint32_t width, std::uint32_t height) {
    std::string b = "II" + detail::Le(42, 2) + detail::Le(8, 4) + detail::Le(3, 2);
    for (auto [tag, value] : {std::pair{256u, width}, std::pair{257u, height}, std::pair{258u, 8u}})
        b += detail::Le(tag, 2) + detail::Le(tag == 258 ? 3 : 4, 2) + detail::Le(1, 4) + detail::Le(value, 4);
    return b + detail::Le(0, 4);
}

}  // namespace svtest
