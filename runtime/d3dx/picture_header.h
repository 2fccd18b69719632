// A picture file's pixel size read from its header, without decoding it:
// how much memory a decoder that holds the whole picture will need. No
// Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace rt::d3dx {

struct PictureHeader {
    std::uint32_t width = 0, height = 0;
    std::uint32_t bitsPerPixel = 32;  // as the file stores a decoded pixel
    std::uint64_t laterImageBytes = 0;  // what the decoder holds of the file's other images
    // Bytes of the whole picture decoded at its own depth, with the rest of
    // what the decoder holds.
    std::uint64_t DecodedBytes() const {
        return (std::uint64_t(width) * bitsPerPixel + 7) / 8 * height + laterImageBytes;
    }
};

// Reads up to `size` bytes at `offset` into `buffer`; returns the count read.
using ReadAt = std::function<std::size_t(std::uint64_t offset, void* buffer, std::size_t size)>;

// PNG, JPEG, BMP, GIF, ICO/CUR and TIFF headers; nothing for other or broken
// files (a file whose size is not known is not to be decoded).
std::optional<PictureHeader> ReadPictureHeader(const ReadAt& read);

}  // namespace rt::d3dx
