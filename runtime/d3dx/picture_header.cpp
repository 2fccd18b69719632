#include "runtime/d3dx/picture_header.h"

#include <array>

namespace rt::d3dx {

namespace {

std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t(p[1]) << 8 | p[0]; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p + 2) << 16 | Le16(p); }

std::optional<PictureHeader> Valid(std::uint32_t w, std::uint32_t h, std::uint32_t bits) {
    if (w == 0 || h == 0 || bits == 0) return std::nullopt;
    return PictureHeader{w, h, bits};
}

std::optional<PictureHeader> Png(const std::uint8_t* b) {
    // Signature, then the IHDR chunk: length, type, width, height, depth, colour type.
    if (Be32(b + 8) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
    static constexpr std::uint32_t kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint32_t type = b[25], depth = b[24];
    if (type >= 7 || kChannels[type] == 0 || depth == 0 || depth > 16) return std::nullopt;
    return Valid(Be32(b + 16), Be32(b + 20), kChannels[type] * depth);
}

std::optional<PictureHeader> Jpeg(const ReadAt& read) {
    // Segments after SOI until a start-of-frame marker (C0..CF but C4, C8, CC).
    std::uint64_t at = 2;
    for (int segments = 0; segments < 4096; ++segments) {
        std::uint8_t m[10];
        if (read(at, m, 4) != 4 || m[0] != 0xFF) return std::nullopt;
        const std::uint8_t marker = m[1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const std::uint32_t length = Be16(m + 2);
        if (length < 2) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (read(at + 4, m, 6) != 6) return std::nullopt;
            return Valid(Be16(m + 3), Be16(m + 1), 8 * std::uint32_t(m[5]));
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<PictureHeader> Bmp(const std::uint8_t* b) {
    const std::uint32_t info = Le32(b + 14);
    if (info == 12) return Valid(Le16(b + 18), Le16(b + 20), Le16(b + 24));
    if (info < 40) return std::nullopt;
    const std::int32_t h = std::int32_t(Le32(b + 22));
    return Valid(Le32(b + 18), std::uint32_t(h < 0 ? -std::int64_t(h) : h), Le16(b + 28));
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const ReadAt& read) {
    std::array<std::uint8_t, 32> b{};
    const std::size_t n = read(0, b.data(), b.size());
    if (n >= 26 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return Png(b.data());
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) return Jpeg(read);
    if (n >= 30 && b[0] == 'B' && b[1] == 'M') return Bmp(b.data());
    if (n >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return Valid(Le16(b.data() + 6), Le16(b.data() + 8), 8);
    return std::nullopt;
}

}  // namespace rt::d3dx
