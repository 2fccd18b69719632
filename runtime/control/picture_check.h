// Whether a picture's own headers agree with its bytes, before any system
// decoder reads them. Headers are read here with bounds checks, never
// trusted. No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt::control {

// Sides and pixel counts a picture that a decoder expands may have.
inline constexpr std::uint32_t kMaxPictureSide = 32767;
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 26;

// Stored picture bytes (a picture file, or the persisted form "lt\0\0",
// a 32-bit length, then the file) that the system picture loader may read:
// a BMP, icon, cursor, placeable or standard metafile, enhanced metafile,
// GIF, JPEG or PNG whose headers, directories and records lie within the
// bytes and whose sizes, counts and dimensions fit them. A metafile's records
// are played when it is drawn: each record's counts and offsets (points,
// strings, palettes, regions, bitmaps) must lie within the record, a brush
// or pen must not be of a style whose hatch field a player takes for a
// pointer or handle, and a record kind not checked here makes the file no
// picture. False for anything else.
bool StoredPictureSound(const std::uint8_t* data, std::size_t size);

// The first bytes of a BMP file needed by BmpFileSound (file and largest
// info header).
inline constexpr std::size_t kBmpHeadBytes = 14 + 124;

// True when the file starts with a BMP signature.
bool IsBmpFile(const std::uint8_t* head, std::size_t headSize);

// A BMP file of `fileSize` bytes whose first bytes are `head` (at least
// min(fileSize, kBmpHeadBytes) of them): whether its headers agree with the
// file (header sizes, bit count, compression, colour count, pixel offset and
// rows within the file).
bool BmpFileSound(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize);

}  // namespace rt::control
