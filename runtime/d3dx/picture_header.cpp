#include "runtime/d3dx/picture_header.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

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

// Reads a file forward through a block of it, for formats walked byte by
// byte.
class Cursor {
public:
    Cursor(const ReadAt& read, std::uint64_t at) : read_(read), at_(at) {}
    bool Byte(std::uint8_t& out) {
        if (at_ < base_ || at_ >= base_ + size_) {
            base_ = at_;
            size_ = read_(at_, block_.data(), block_.size());
            if (size_ == 0) return false;
        }
        out = block_[std::size_t(at_++ - base_)];
        return true;
    }
    bool Bytes(std::uint8_t* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            if (!Byte(out[i])) return false;
        return true;
    }
    void Skip(std::uint64_t n) { at_ += n; }

private:
    const ReadAt& read_;
    std::uint64_t at_, base_ = 0;
    std::size_t size_ = 0;
    std::array<std::uint8_t, 65536> block_{};
};

// GIF: the decoder reads every image of the file at once, each at a byte a
// pixel; the picture is the logical screen and the first image, whichever
// is larger on each side.
std::optional<PictureHeader> Gif(const ReadAt& read, const std::uint8_t* b) {
    std::uint32_t w = Le16(b + 6), h = Le16(b + 8);
    const std::uint8_t flags = b[10];
    auto cursor = std::make_unique<Cursor>(read, 13 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u));
    std::uint64_t images = 0, pixels = 0;
    // Skips data sub-blocks up to the empty one.
    const auto skipBlocks = [&cursor]() {
        for (;;) {
            std::uint8_t length;
            if (!cursor->Byte(length)) return false;
            if (length == 0) return true;
            cursor->Skip(length);
        }
    };
    for (;;) {
        std::uint8_t kind;
        if (!cursor->Byte(kind) || kind == 0x3B) break;  // the end, with or without the trailer
        // What is cut short ends the file: the images before it count.
        if (kind == 0x21) {
            std::uint8_t label;
            if (!cursor->Byte(label) || !skipBlocks()) break;
            continue;
        }
        if (kind != 0x2C) return std::nullopt;
        std::uint8_t d[9];
        if (!cursor->Bytes(d, sizeof(d))) break;
        const std::uint32_t iw = Le16(d + 4), ih = Le16(d + 6);
        if (images++ == 0) {
            w = std::max(w, iw);
            h = std::max(h, ih);
        } else {
            pixels += std::uint64_t(iw) * ih;
        }
        if (d[8] & 0x80) cursor->Skip(3u << ((d[8] & 7) + 1));
        std::uint8_t codeSize;
        if (!cursor->Byte(codeSize) || !skipBlocks()) break;
    }
    if (images == 0) return std::nullopt;
    auto header = Valid(w, h, 8);
    if (header) header->laterImageBytes = pixels;
    return header;
}

// An icon or cursor: the decoder shows the directory's first image, a PNG or
// a bitmap whose header counts the colour rows and the mask rows. It is held
// decoded at 32 bits beside the inner decoder's own pixels.
std::optional<PictureHeader> Icon(const ReadAt& read, std::uint32_t count) {
    if (count == 0) return std::nullopt;
    std::uint8_t entry[16];
    if (read(6, entry, sizeof(entry)) != sizeof(entry)) return std::nullopt;
    const std::uint64_t at = Le32(entry + 12);
    std::array<std::uint8_t, 26> b{};
    if (read(at, b.data(), b.size()) != b.size()) return std::nullopt;
    std::optional<PictureHeader> inner;
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        inner = Png(b.data());
    } else {
        if (Le32(b.data()) < 40) return std::nullopt;
        const std::int32_t h = std::int32_t(Le32(b.data() + 8));
        inner = Valid(Le32(b.data() + 4), std::uint32_t(h < 0 ? -std::int64_t(h) : h) / 2, Le16(b.data() + 14));
    }
    if (!inner) return std::nullopt;
    inner->bitsPerPixel += 32;
    return inner;
}

// TIFF: the first image's width and length (SHORT or LONG), its bits per
// sample and samples per pixel, in either byte order.
std::optional<PictureHeader> Tiff(const ReadAt& read, bool big) {
    const auto u16 = [big](const std::uint8_t* p) { return big ? Be16(p) : Le16(p); };
    const auto u32 = [big](const std::uint8_t* p) { return big ? Be32(p) : Le32(p); };
    std::uint8_t head[8];
    if (read(0, head, sizeof(head)) != sizeof(head)) return std::nullopt;
    const std::uint64_t ifd = u32(head + 4);
    std::uint8_t n[2];
    if (read(ifd, n, 2) != 2) return std::nullopt;
    const std::uint32_t count = u16(n);
    if (count == 0) return std::nullopt;
    std::vector<std::uint8_t> entries(std::size_t(count) * 12);
    if (read(ifd + 2, entries.data(), entries.size()) != entries.size()) return std::nullopt;
    std::uint32_t width = 0, height = 0, bits = 1, samples = 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = entries.data() + std::size_t(i) * 12;
        const std::uint32_t tag = u16(e), type = u16(e + 2), values = u32(e + 4);
        if (tag != 256 && tag != 257 && tag != 258 && tag != 277) continue;
        // SHORT values lie left-justified in the entry when they fit; more
        // bits-per-sample values than fit lie elsewhere: their first one.
        std::uint32_t value;
        if (values == 0 || (tag != 258 && values != 1)) return std::nullopt;
        if (type == 3 && values <= 2) {
            value = u16(e + 8);
        } else if (type == 3 && tag == 258) {
            std::uint8_t v[2];
            if (read(u32(e + 8), v, 2) != 2) return std::nullopt;
            value = u16(v);
        } else if (type == 4 && values == 1) {
            value = u32(e + 8);
        } else {
            return std::nullopt;
        }
        std::uint32_t& field = tag == 256 ? width : tag == 257 ? height : tag == 258 ? bits : samples;
        // A field given twice with two values leaves the size in doubt.
        const bool seen = tag == 256 ? width != 0 : tag == 257 ? height != 0 : false;
        if (seen && field != value) return std::nullopt;
        field = value;
    }
    if (bits == 0 || bits > 64 || samples == 0 || samples > 16) return std::nullopt;
    return Valid(width, height, bits * samples);
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const ReadAt& read) {
    std::array<std::uint8_t, 32> b{};
    const std::size_t n = read(0, b.data(), b.size());
    if (n >= 26 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return Png(b.data());
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) return Jpeg(read);
    if (n >= 30 && b[0] == 'B' && b[1] == 'M') return Bmp(b.data());
    if (n >= 13 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return Gif(read, b.data());
    if (n >= 6 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0) return Icon(read, Le16(b.data() + 4));
    if (n >= 8 && b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) return Tiff(read, false);
    if (n >= 8 && b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42) return Tiff(read, true);
    return std::nullopt;
}

}  // namespace rt::d3dx
