#include "runtime/control/picture_check.h"

#include <cstring>

namespace rt::control {

namespace {

// Little- and big-endian fields; callers check the bounds first.
std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
std::int32_t LeI32(const std::uint8_t* p) { return std::int32_t(Le32(p)); }
std::int32_t LeI16(const std::uint8_t* p) { return std::int16_t(std::uint16_t(Le16(p))); }
std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

bool Starts(const std::uint8_t* p, std::size_t size, const char* sig, std::size_t n) {
    return size >= n && std::memcmp(p, sig, n) == 0;
}

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

bool SidesFit(std::uint64_t w, std::uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

// Bytes of `rows` rows of `width` pixels at `bits`, each row a multiple of
// 4 bytes; false when that passes `limit`.
bool RowsFit(std::uint64_t width, std::uint32_t bits, std::uint64_t rows, std::uint64_t limit, std::uint64_t& bytes) {
    const std::uint64_t stride = (width * bits + 31) / 32 * 4;  // width < 2^32, bits <= 32
    if (rows != 0 && stride > limit / rows) return false;
    bytes = stride * rows;
    return bytes <= limit;
}

// A device-independent bitmap's info header (any of its five sizes).
struct Dib {
    std::uint32_t headerSize = 0;
    std::uint64_t width = 0, height = 0;
    bool topDown = false;
    std::uint32_t bits = 0, compression = 0, sizeImage = 0;
    std::uint64_t paletteBytes = 0;  // colour table, with the masks that follow a 40-byte header
};

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

bool ReadDib(const std::uint8_t* p, std::uint64_t avail, Dib& d) {
    if (avail < 4) return false;
    d.headerSize = Le32(p);
    std::uint64_t colours = 0;
    std::uint32_t entry = 4;
    if (d.headerSize == 12) {
        if (avail < 12) return false;
        d.width = Le16(p + 4);
        d.height = Le16(p + 6);
        d.bits = Le16(p + 10);
        if (Le16(p + 8) != 1) return false;
        if (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24) return false;
        colours = d.bits <= 8 ? std::uint64_t{1} << d.bits : 0;
        entry = 3;
    } else if (d.headerSize == 40 || d.headerSize == 52 || d.headerSize == 56 || d.headerSize == 108 ||
               d.headerSize == 124) {
        if (avail < d.headerSize) return false;
        const std::int32_t w = LeI32(p + 4), h = LeI32(p + 8);
        if (w <= 0 || h == 0 || h == INT32_MIN) return false;
        d.width = std::uint64_t(w);
        d.topDown = h < 0;
        d.height = std::uint64_t(h < 0 ? -std::int64_t(h) : h);
        if (Le16(p + 12) != 1) return false;
        d.bits = Le16(p + 14);
        d.compression = Le32(p + 16);
        d.sizeImage = Le32(p + 20);
        const std::uint32_t used = Le32(p + 32);
        switch (d.bits) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return false;
        }
        switch (d.compression) {
        case kRgb: break;
        case kRle8: if (d.bits != 8 || d.topDown) return false; break;
        case kRle4: if (d.bits != 4 || d.topDown) return false; break;
        case kBitfields: if (d.bits != 16 && d.bits != 32) return false; break;
        default: return false;
        }
        if (d.bits <= 8) {
            if (used > (1u << d.bits)) return false;
            colours = used ? used : 1u << d.bits;
        } else {
            colours = used;
        }
        if (d.compression == kBitfields && d.headerSize == 40) d.paletteBytes += 12;
    } else {
        return false;
    }
    if (d.width == 0 || d.height == 0) return false;
    d.paletteBytes += colours * entry;
    return true;
}

// A BMP file of `total` bytes, of which `head` holds the first `headSize`.
bool Bmp(const std::uint8_t* head, std::size_t headSize, std::uint64_t total) {
    if (headSize > total) headSize = std::size_t(total);
    if (headSize < 18 || head[0] != 'B' || head[1] != 'M') return false;
    const std::uint64_t offBits = Le32(head + 10);
    Dib d;
    if (!ReadDib(head + 14, headSize - 14, d)) return false;
    const std::uint64_t paletteEnd = 14 + std::uint64_t(d.headerSize) + d.paletteBytes;
    if (paletteEnd > total || offBits < paletteEnd || offBits > total) return false;
    if (d.compression == kRle8 || d.compression == kRle4)
        return d.sizeImage != 0 && d.sizeImage <= total - offBits && SidesFit(d.width, d.height);
    std::uint64_t bytes = 0;
    return RowsFit(d.width, d.bits, d.height, total - offBits, bytes);
}

// A PNG: its header, then chunks within the bytes up to IEND, with data.
bool Png(const std::uint8_t* p, std::uint64_t size) {
    if (!Starts(p, std::size_t(size < 64 ? size : 64), kPngSignature, 8) || size < 33) return false;
    if (Be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    const std::uint32_t w = Be32(p + 16), h = Be32(p + 20), depth = p[24], type = p[25];
    if (!SidesFit(w, h) || p[26] != 0 || p[27] != 0 || p[28] > 1) return false;
    bool depthOk = false;
    switch (type) {
    case 0: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
    case 3: depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
    case 2: case 4: case 6: depthOk = depth == 8 || depth == 16; break;
    default: break;
    }
    if (!depthOk) return false;
    bool data = false;
    for (std::uint64_t at = 8; at + 12 <= size;) {
        const std::uint64_t length = Be32(p + at);
        if (length > 0x7FFFFFFF || length > size - at - 12) return false;
        const std::uint8_t* type4 = p + at + 4;
        if (std::memcmp(type4, "IDAT", 4) == 0) data = true;
        if (std::memcmp(type4, "IEND", 4) == 0) return data;
        at += 12 + length;
    }
    return false;
}

// One image of an icon or cursor file: a PNG, or an info header, its colour
// table, the colour rows and the mask rows, within `size` bytes.
bool IconImage(const std::uint8_t* p, std::uint64_t size) {
    if (Starts(p, std::size_t(size < 8 ? size : 8), kPngSignature, 8)) return Png(p, size);
    Dib d;
    if (!ReadDib(p, size, d) || d.topDown) return false;
    if (d.compression != kRgb && d.compression != kBitfields) return false;
    const std::uint64_t rows = (d.height + 1) / 2;  // colour image above its mask
    if (!SidesFit(d.width, rows)) return false;
    std::uint64_t colour = 0, mask = 0;
    if (!RowsFit(d.width, d.bits, rows, size, colour) || !RowsFit(d.width, 1, rows, size, mask)) return false;
    return std::uint64_t(d.headerSize) + d.paletteBytes + colour + mask <= size;
}

// An icon or cursor file: the directory and every image it lists.
bool Icon(const std::uint8_t* p, std::uint64_t size) {
    if (size < 6 || Le16(p) != 0) return false;
    const std::uint32_t type = Le16(p + 2), count = Le16(p + 4);
    if ((type != 1 && type != 2) || count == 0) return false;
    const std::uint64_t directoryEnd = 6 + 16ull * count;
    if (directoryEnd > size) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = p + 6 + 16ull * i;
        const std::uint64_t bytes = Le32(e + 8), offset = Le32(e + 12);
        if (bytes == 0 || offset < directoryEnd || offset > size || bytes > size - offset) return false;
        if (!IconImage(p + offset, bytes)) return false;
    }
    return true;
}

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

// A metafile: an optional placeable header, the standard header, then
// records within the file's size up to the end record.
bool Wmf(const std::uint8_t* p, std::uint64_t size) {
    std::uint64_t at = 0;
    if (size >= 4 && Le32(p) == kPlaceableKey) {
        if (size < 22) return false;
        const std::int32_t left = LeI16(p + 6), top = LeI16(p + 8), right = LeI16(p + 10), bottom = LeI16(p + 12);
        if (right <= left || bottom <= top || Le16(p + 14) == 0) return false;
        at = 22;
    }
    if (size - at < 18) return false;
    const std::uint8_t* h = p + at;
    const std::uint32_t type = Le16(h), version = Le16(h + 4);
    if ((type != 1 && type != 2) || Le16(h + 2) != 9 || (version != 0x100 && version != 0x300)) return false;
    const std::uint64_t words = Le32(h + 6), maxRecord = Le32(h + 12);
    if (words < 9 + 3 || words > (size - at) / 2 || maxRecord < 3 || maxRecord > words) return false;
    const std::uint64_t end = at + 2 * words;
    for (std::uint64_t r = at + 18; r + 6 <= end;) {
        const std::uint64_t recordWords = Le32(p + r);
        const std::uint32_t function = Le16(p + r + 4);
        if (recordWords < 3 || recordWords > maxRecord || recordWords > (end - r) / 2) return false;
        if (function == 0) return true;
        r += 2 * recordWords;
    }
    return false;
}

constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kEmfHeaderBytes = 88;
constexpr std::uint32_t kEmrEof = 14;

bool IsEmf(const std::uint8_t* p, std::uint64_t size) {
    return size >= kEmfHeaderBytes && Le32(p) == 1 && Le32(p + 40) == kEmfSignature;
}

// An enhanced metafile: its header record, then records within its byte
// count up to the end-of-file record.
bool Emf(const std::uint8_t* p, std::uint64_t size) {
    if (!IsEmf(p, size)) return false;
    const std::uint64_t headerSize = Le32(p + 4), bytes = Le32(p + 48);
    if (headerSize < kEmfHeaderBytes || headerSize % 4 != 0 || bytes > size || headerSize > bytes ||
        bytes % 4 != 0)
        return false;
    if (Le16(p + 56) == 0) return false;  // handle table (entry 0 is the file's own)
    const std::uint64_t description = Le32(p + 60), descriptionAt = Le32(p + 64);
    if (description != 0 &&
        (descriptionAt < kEmfHeaderBytes || descriptionAt > headerSize || description > (headerSize - descriptionAt) / 2))
        return false;
    if (LeI32(p + 32) < LeI32(p + 24) || LeI32(p + 36) < LeI32(p + 28)) return false;  // the frame
    if (LeI32(p + 72) <= 0 || LeI32(p + 76) <= 0 || LeI32(p + 80) <= 0 || LeI32(p + 84) <= 0) return false;
    for (std::uint64_t r = headerSize; r + 8 <= bytes;) {
        const std::uint64_t type = Le32(p + r), length = Le32(p + r + 4);
        if (length < 8 || length % 4 != 0 || length > bytes - r) return false;
        if (type == kEmrEof) return true;
        r += length;
    }
    return false;
}

// A GIF: the screen, its colour table, then blocks up to the trailer, with
// at least one image.
bool Gif(const std::uint8_t* p, std::uint64_t size) {
    if (size < 13 || (!Starts(p, 6, "GIF87a", 6) && !Starts(p, 6, "GIF89a", 6))) return false;
    if (!SidesFit(Le16(p + 6), Le16(p + 8))) return false;
    std::uint64_t at = 13;
    if (p[10] & 0x80) at += 3ull << ((p[10] & 7) + 1);
    const auto skipSubBlocks = [&]() {
        for (;;) {
            if (at >= size) return false;
            const std::uint32_t n = p[at++];
            if (n == 0) return true;
            at += n;
        }
    };
    int images = 0;
    while (at < size) {
        const std::uint8_t block = p[at];
        if (block == 0x3B) return images > 0;
        if (block == 0x21) {
            at += 2;
            if (!skipSubBlocks()) return false;
        } else if (block == 0x2C) {
            if (size - at < 10) return false;
            if (!SidesFit(Le16(p + at + 5), Le16(p + at + 7))) return false;
            const std::uint8_t packed = p[at + 9];
            at += 10;
            if (packed & 0x80) at += 3ull << ((packed & 7) + 1);
            if (at >= size || p[at] < 1 || p[at] > 8) return false;  // LZW code size
            ++at;
            if (!skipSubBlocks()) return false;
            ++images;
        } else {
            return false;
        }
    }
    return false;
}

// A JPEG: SOI, segments within the bytes, one frame header with its
// dimensions and components, then a scan header.
bool Jpeg(const std::uint8_t* p, std::uint64_t size) {
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    bool frame = false;
    for (std::uint64_t at = 2;;) {
        if (size - at < 2 || p[at] != 0xFF) return false;
        const std::uint8_t marker = p[at + 1];
        if (marker == 0xFF) {  // fill
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x00) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (size - at < 4) return false;
        const std::uint64_t length = Be16(p + at + 2);
        if (length < 2 || length > size - at - 2) return false;
        const std::uint8_t* s = p + at + 4;  // the segment's contents
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (frame || length < 8) return false;
            const std::uint32_t components = s[5];
            if ((s[0] != 8 && s[0] != 12) || !SidesFit(Be16(s + 3), Be16(s + 1)) || components < 1 ||
                components > 4 || length != 8 + 3ull * components)
                return false;
            frame = true;
        } else if (marker == 0xDA) {
            if (!frame || length < 3) return false;
            const std::uint32_t components = s[0];
            return components >= 1 && components <= 4 && length == 6 + 2ull * components;
        }
        at += 2 + length;
    }
}

bool Picture(const std::uint8_t* p, std::uint64_t size) {
    if (size < 4) return false;
    if (p[0] == 'B' && p[1] == 'M') return Bmp(p, std::size_t(size), size);
    if (Le16(p) == 0 && (Le16(p + 2) == 1 || Le16(p + 2) == 2)) return Icon(p, size);
    if (Le32(p) == kPlaceableKey) return Wmf(p, size);
    if (IsEmf(p, size)) return Emf(p, size);
    if ((Le16(p) == 1 || Le16(p) == 2) && Le16(p + 2) == 9) return Wmf(p, size);
    if (p[0] == 'G' && p[1] == 'I' && p[2] == 'F') return Gif(p, size);
    if (p[0] == 0xFF && p[1] == 0xD8) return Jpeg(p, size);
    if (p[0] == 0x89 && p[1] == 'P') return Png(p, size);
    return false;
}

}  // namespace

bool StoredPictureSound(const std::uint8_t* data, std::size_t size) {
    if (!data) return false;
    if (size >= 8 && data[0] == 'l' && data[1] == 't' && data[2] == 0 && data[3] == 0) {
        const std::uint64_t length = Le32(data + 4);
        return length != 0 && length <= size - 8 && Picture(data + 8, length);
    }
    return Picture(data, size);
}

bool IsBmpFile(const std::uint8_t* head, std::size_t headSize) {
    return head && headSize >= 2 && head[0] == 'B' && head[1] == 'M';
}

bool BmpFileSound(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize) {
    return head && Bmp(head, headSize, fileSize);
}

}  // namespace rt::control
