// Picture files decoded to 32-bit BGRA pixels through WIC. Safe to call on
// any thread; the calling thread's COM apartment is joined (multithreaded)
// for the call when it has none.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/d3dx/average_down.h"
#include "runtime/d3dx/limits.h"
#include "runtime/d3dx/picture_header.h"

namespace rt::d3dx {

struct DecodedImage {
    std::uint32_t pictureWidth = 0, pictureHeight = 0;  // the file's own size
    std::uint32_t width = 0, height = 0;                // the pixels held (smaller when scaled down)
    std::vector<std::uint32_t> pixels;                  // top-down rows of 0xAARRGGBB
    std::size_t Bytes() const { return pixels.size() * sizeof(std::uint32_t); }
};

enum class DecodeStatus { Decoded, NotAPicture, Cancelled };

struct DecodeOutcome {
    DecodeStatus status = DecodeStatus::NotAPicture;
    std::optional<DecodedImage> image;  // when Decoded
};

// The picture scaled down to at most maxWidth x maxHeight, each side on its
// own (a picture smaller on a side keeps that side): every pixel is the mean
// of the picture's pixels it covers. The decoder's own scaling is used when
// it has one; otherwise the picture is read in strips of rows, and `cancel`
// (may be null) is looked at between strips.
DecodeOutcome DecodePictureAtSize(const std::wstring& path, std::uint32_t maxWidth, std::uint32_t maxHeight,
                                  const std::atomic<bool>* cancel = nullptr);

// The picture at its own size, or scaled down to fit `limits` when larger
// (proportions kept). Nothing when the file is missing or not a picture.
std::optional<DecodedImage> DecodePictureFile(const std::wstring& path, const TextureLimits& limits);

// The file's header (see picture_header.h); nothing when unreadable.
std::optional<PictureHeader> ReadPictureFileHeader(const std::wstring& path);

}  // namespace rt::d3dx
