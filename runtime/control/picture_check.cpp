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
    } else if ((d.headerSize >= 40 && d.headerSize <= 64 && d.headerSize % 4 == 0) || d.headerSize == 108 ||
               d.headerSize == 124) {
        // 40, 52, 56, 108 and 124 are the platform's headers; 44 to 64 the
        // OS/2 2.x header, whole or cut after its first 40 bytes (shorter
        // ones the system loader refuses).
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
        // In an OS/2 header 3 is Huffman coding, which no platform loader decodes.
        const bool os2 = d.headerSize != 40 && d.headerSize != 52 && d.headerSize != 56 && d.headerSize <= 64;
        if (os2 && d.compression == kBitfields) return false;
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

// A device-independent bitmap inside a metafile record: its info header and
// colour table in [bmi, bmi + bmiBytes), its rows in [bits, bits + bitsBytes),
// both within the record's `size` bytes.
bool RecordDib(const std::uint8_t* r, std::uint64_t size, std::uint64_t bmi, std::uint64_t bmiBytes,
               std::uint64_t bits, std::uint64_t bitsBytes) {
    if (bmi > size || bmiBytes > size - bmi || bits > size || bitsBytes > size - bits) return false;
    Dib d;
    if (!ReadDib(r + bmi, bmiBytes, d) || std::uint64_t(d.headerSize) + d.paletteBytes > bmiBytes) return false;
    if (d.compression == kRle8 || d.compression == kRle4)
        return d.sizeImage <= bitsBytes && SidesFit(d.width, d.height);
    std::uint64_t rows = 0;
    return RowsFit(d.width, d.bits, d.height, bitsBytes, rows);
}

// Region data of `bytes` at `at`: a 32-byte header of rectangles, then as
// many rectangles as it counts.
bool RecordRegion(const std::uint8_t* r, std::uint64_t size, std::uint64_t at, std::uint64_t bytes) {
    if (at > size || bytes > size - at || bytes < 32) return false;
    const std::uint8_t* h = r + at;
    return Le32(h) == 32 && Le32(h + 4) == 1 && 32 + 16ull * Le32(h + 8) <= bytes;
}

// A brush a player makes from its style and hatch alone: solid, null, or one
// of the six hatches. The other styles make it read the hatch field as a
// pointer to a bitmap or a bitmap handle.
bool PlainBrush(std::uint64_t style, std::uint64_t hatch) {
    constexpr std::uint64_t kSolid = 0, kNull = 1, kHatched = 2, kLastHatch = 5;
    return style == kSolid || style == kNull || (style == kHatched && hatch <= kLastHatch);
}

// Point counts of a poly-polygon: `polys` counts at `at`, their sum within `points`.
bool PolyCounts(const std::uint8_t* r, std::uint64_t at, std::uint64_t polys, std::uint64_t points, int countBytes) {
    std::uint64_t sum = 0;
    for (std::uint64_t i = 0; i < polys; ++i) sum += countBytes == 4 ? Le32(r + at + 4 * i) : Le16(r + at + 2 * i);
    return sum <= points;
}

// One enhanced metafile record of `n` bytes (n >= 8): its fixed part and every
// count and offset of its data within it. Records whose data is not checked
// here make the file no picture.
bool EmfRecord(const std::uint8_t* r, std::uint64_t n, std::uint32_t type, std::uint32_t handles) {
    const auto u32 = [&](std::uint64_t at) -> std::uint64_t { return Le32(r + at); };
    const auto within = [&](std::uint64_t off, std::uint64_t len) { return off <= n && len <= n - off; };
    // An object's index into the handle table (entry 0 is the file's own); a
    // selected or deleted one may be a stock object instead.
    const auto slot = [&](std::uint64_t at, bool stock) {
        if (n < at + 4) return false;
        const std::uint64_t index = u32(at);
        return (stock && (index & 0x80000000u)) || (index >= 1 && index < handles);
    };
    switch (type) {
    case 37: case 40: case 48: case 100: case 101: case 111:  // select, delete; palette and colour space in use
        if (!slot(8, true)) return false;
        break;
    case 38: case 39: case 49: case 50: case 51: case 82: case 93: case 94: case 95: case 99: case 122:
        if (!slot(8, false)) return false;  // objects made or changed
        break;
    case 71: case 72: if (!slot(28, false)) return false; break;   // the brush of a filled or framed region
    default: break;
    }
    // A bitmap whose header offset and size lie at `at`, its rows' offset and
    // size after them; none when its header size is 0. A blit's mask is
    // written with its 40-byte header counted and its colour table after it,
    // within the record.
    const auto bitmap = [&](std::uint64_t at, bool mask = false) {
        if (u32(at + 4) == 0) return true;
        const std::uint64_t bmi = u32(at);
        return RecordDib(r, n, bmi, mask && bmi <= n ? n - bmi : u32(at + 4), u32(at + 8), u32(at + 12));
    };
    // A string of an EMRTEXT at `at` and its spacing; players of poly-text
    // read the spacing even at offset 0.
    const auto text = [&](std::uint64_t at, bool wide, bool spacingOptional) {
        const std::uint64_t chars = u32(at + 8), dx = u32(at + 36);
        return within(u32(at + 12), chars * (wide ? 2 : 1)) &&
               ((spacingOptional && dx == 0) || within(dx, chars * ((u32(at + 16) & 0x2000) ? 8 : 4)));
    };
    switch (type) {
    case 2: case 3: case 4: case 5: case 6:  // poly-lines and Béziers, 32-bit points
        return n >= 28 && 8 * u32(24) <= n - 28;
    case 85: case 86: case 87: case 88: case 89:  // the same, 16-bit points
        return n >= 28 && 4 * u32(24) <= n - 28;
    case 7: case 8: case 90: case 91: {  // poly-polylines and poly-polygons
        if (n < 32) return false;
        const std::uint64_t polys = u32(24), points = u32(28), point = type < 90 ? 8 : 4;
        return polys <= (n - 32) / 4 && point * points <= n - 32 - 4 * polys && PolyCounts(r, 32, polys, points, 4);
    }
    case 56: return n >= 28 && 9 * u32(24) <= n - 28;   // poly-draw: points, then a type byte each
    case 92: return n >= 28 && 5 * u32(24) <= n - 28;
    case 14: return n >= 20 && (u32(8) == 0 || within(u32(12), 4 * u32(8)));   // end, with its palette
    case 49: return n >= 16 && 4ull * Le16(r + 14) <= n - 16;                  // create palette
    case 50: return n >= 20 && 4 * u32(16) <= n - 20;                          // palette entries
    case 70: return n >= 12 && u32(8) <= n - 12;                               // comment
    case 71: return n >= 32 && RecordRegion(r, n, 32, u32(24));                // fill region
    case 72: return n >= 40 && RecordRegion(r, n, 40, u32(24));                // frame region
    case 73: case 74: return n >= 28 && RecordRegion(r, n, 28, u32(24));      // invert, paint region
    case 75:  // select clip region; no region only as a copy of none, with no room for one a player might read
        if (n < 16) return false;
        if (u32(8) == 0) return u32(12) == 5 && n - 16 < 32;
        return RecordRegion(r, n, 16, u32(8));
    case 76: case 77: case 114: case 116:  // bit, stretch, alpha and transparent blits
        return n >= (type == 76 ? 100u : 108u) && bitmap(84);
    case 78: return n >= 128 && bitmap(84) && bitmap(112, true);   // mask blit: the source, the mask
    case 79: return n >= 140 && bitmap(96) && bitmap(124, true);   // parallelogram blit
    case 118: {  // gradient fill: vertices, then rectangles or triangles of vertex indexes
        if (n < 36 || u32(32) > 2) return false;
        const std::uint64_t vertices = u32(24), shapes = u32(28), corners = u32(32) == 2 ? 3 : 2;
        if (vertices > (n - 36) / 16 || shapes > (n - 36 - 16 * vertices) / (4 * corners)) return false;
        for (std::uint64_t i = 0, at = 36 + 16 * vertices; i < shapes * corners; ++i)
            if (u32(at + 4 * i) >= vertices) return false;
        return true;
    }
    case 80: case 81:  // bits to device, stretched bits
        return n >= (type == 80 ? 76u : 80u) && RecordDib(r, n, u32(48), u32(52), u32(56), u32(60));
    case 93: case 94:  // mono and pattern brushes
        return n >= 32 && RecordDib(r, n, u32(16), u32(20), u32(24), u32(28));
    case 39: return n >= 24 && PlainBrush(u32(12), u32(20));   // brush
    case 95:  // extended pen: style entries, a plain brush, and a bitmap when it has one
        return n >= 52 && 4 * u32(48) <= n - 52 && PlainBrush(u32(36), u32(44)) && bitmap(12);
    case 82: return n >= 12 + 92;  // font: at least a LOGFONTW
    case 83: case 84: return n >= 76 && text(36, type == 84, true);   // text out: the string and its spacing
    case 96: case 97: {  // poly-text out: strings of 40 bytes each
        if (n < 40 || u32(36) > (n - 40) / 40) return false;
        for (std::uint64_t i = 0; i < u32(36); ++i)
            if (!text(40 + 40 * i, type == 97, false)) return false;
        return true;
    }
    case 108: {  // small text out: a clip rectangle unless left out, then 8- or 16-bit characters
        if (n < 36) return false;
        const std::uint64_t options = u32(20), at = (options & 0x100) ? 36 : 52;
        return at <= n && u32(16) * ((options & 0x200) ? 1 : 2) <= n - at;
    }
    case 99: return n >= 12 + 328;                                          // colour space
    case 122: return n >= 608 && u32(604) <= n - 608;                       // colour space with its profile
    case 112: case 113: return n >= 20 && u32(12) + u32(16) <= n - 20;      // colour profile: name, data
    case 121: return n >= 24 && u32(16) + u32(20) <= n - 24;                // colour match to a target
    case 102: return n >= 12 && u32(8) <= n - 12;                           // GL records, escapes: their data
    case 103: return n >= 28 && u32(24) <= n - 28;
    case 105: case 106: return n >= 16 && u32(12) <= n - 16;
    case 110: return n >= 20 && u32(12) + u32(16) <= n - 20;                // named escape: driver name, data
    case 104: return n >= 8 + 40;                                           // pixel format
    case 100: case 101: return n >= 12;
    case 111: return n >= 24;
    case 9: case 10: case 11: case 12: case 13: case 26: case 27: case 51: case 54: case 120: return n >= 16;
    case 15: return n >= 20;
    case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 24: case 25: case 34: case 37: case 40:
    case 48: case 57: case 58: case 67: case 98: case 115:
        return n >= 12;
    case 23: case 35: case 44: return n >= 32;
    case 28: case 33: case 52: case 59: case 60: case 61: case 65: case 66: case 68: return n >= 8;
    case 29: case 30: case 31: case 32: case 42: case 43: case 53: case 62: case 63: case 64: return n >= 24;
    case 36: return n >= 36;
    case 38: case 41: return n >= 28;
    case 45: case 46: case 47: case 55: return n >= 40;
    default: return false;
    }
}

// One metafile record of `words` 16-bit words (>= 3) with its function: its
// parameters and every count of its data within it. Records whose data is
// not checked here make the file no picture.
bool WmfRecord(const std::uint8_t* r, std::uint64_t words, std::uint32_t function, std::uint32_t objects) {
    const std::uint64_t n = 2 * words;  // bytes, the 6-byte head included
    const auto u16 = [&](std::uint64_t at) -> std::uint64_t { return Le16(r + at); };
    // Objects selected, deleted or drawn with are indexes into the object
    // table: the first parameter, and for a filled or framed region the second.
    std::uint64_t indexes = 0;
    switch (function) {
    case 0x012D: case 0x01F0: case 0x0234: case 0x012C: case 0x012A: case 0x012B: indexes = 1; break;
    case 0x0228: case 0x0429: indexes = 2; break;
    default: break;
    }
    if (n < 6 + 2 * indexes) return false;
    for (std::uint64_t i = 0; i < indexes; ++i)
        if (u16(6 + 2 * i) >= objects) return false;
    // A bitmap from `at` to the record's end: info header, colour table, rows.
    const auto DibAt = [&](std::uint64_t at) {
        Dib d;
        if (at > n || !ReadDib(r + at, n - at, d)) return false;
        const std::uint64_t head = d.headerSize + d.paletteBytes;
        return head <= n - at && RecordDib(r, n, at, head, at + head, n - at - head);
    };
    // A device-dependent bitmap from `at` to the record's end: its 10-byte
    // header, then rows of whole words.
    const auto Bitmap16At = [&](std::uint64_t at) {
        if (at > n || n - at < 10) return false;
        const std::uint64_t width = u16(at + 2), height = u16(at + 4), rowBytes = u16(at + 6), bits = r[at + 9];
        if (r[at + 8] != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return false;
        return SidesFit(width, height) && rowBytes >= (width * bits + 15) / 16 * 2 && rowBytes * height <= n - at - 10;
    };
    switch (function) {
    case 0x06FF: {  // create region: its header, then scans of coordinate pairs, each counted at both ends
        if (n < 28) return false;
        std::uint64_t at = 28;
        for (std::uint64_t i = 0, scans = u16(16); i < scans; ++i) {
            if (n - at < 8) return false;
            const std::uint64_t count = u16(at);
            if (count % 2 != 0 || 8 + 2 * count > n - at || u16(at + 6 + 2 * count) != count) return false;
            at += 8 + 2 * count;
        }
        return true;
    }
    case 0x0324: case 0x0325:  // polygon, polyline
        return n >= 8 && 4 * u16(6) <= n - 8;
    case 0x0538: {  // poly-polygon
        if (n < 8) return false;
        const std::uint64_t polys = u16(6);
        if (2 * polys > n - 8) return false;
        std::uint64_t points = 0;
        for (std::uint64_t i = 0; i < polys; ++i) points += u16(8 + 2 * i);
        return 4 * points <= n - 8 - 2 * polys;
    }
    case 0x0521: return n >= 8 && ((u16(6) + 1) & ~std::uint64_t{1}) + 4 <= n - 8;  // text out: string, y, x
    case 0x0A32: {  // extended text out
        if (n < 14) return false;
        const std::uint64_t chars = u16(10), rect = (u16(12) & 0x0006) ? 8 : 0;
        return rect + ((chars + 1) & ~std::uint64_t{1}) <= n - 14;
    }
    case 0x0922: case 0x0B23: case 0x0940: case 0x0B41: {  // bit and stretch blits, old and DIB
        // Without a bitmap as many parameter words as the function's high
        // byte, the last one reserved; with one, one fewer, then the bitmap.
        const std::uint64_t params = function >> 8;
        if (words == 3 + params) return true;
        return (function & 0x40) ? DibAt(6 + 2 * (params - 1)) : Bitmap16At(6 + 2 * (params - 1));
    }
    case 0x0F43: return DibAt(6 + 22);   // stretch DIB
    case 0x0D33: return DibAt(6 + 18);   // DIB to device
    case 0x0142: return DibAt(6 + 4);    // DIB pattern brush: style, usage, then the bitmap
    case 0x00F7: return n >= 10 && 4 * u16(8) <= n - 10;   // create palette
    case 0x0037: case 0x0436: return n >= 10 && 4 * u16(8) <= n - 10;   // palette entries, animate
    case 0x0626: return n >= 10 && u16(8) <= n - 10;   // escape: its data
    case 0x02FB: {  // font: the fixed part of a LOGFONT, its face name ended within the record
        if (n < 6 + 18) return false;
        for (std::uint64_t i = 24; i < n && i < 24 + 32; ++i)
            if (r[i] == 0) return true;
        return n >= 24 + 32;
    }
    case 0x02FA: return n >= 6 + 10;                   // pen
    case 0x02FC: return n >= 6 + 8;                    // brush
    case 0x0000: return true;                          // end
    // Records of fixed parameters, as many words as the function's high byte.
    case 0x001E: case 0x0035: case 0x0102: case 0x0103: case 0x0104: case 0x0105: case 0x0106: case 0x0107:
    case 0x0108: case 0x0127: case 0x012A: case 0x012B: case 0x012C: case 0x012D: case 0x012E: case 0x01F0:
    case 0x0139: case 0x0149: case 0x0201: case 0x0228: case 0x0429:
    case 0x0209: case 0x020A: case 0x020B: case 0x020C: case 0x020D: case 0x020E: case 0x020F: case 0x0211:
    case 0x0213: case 0x0214: case 0x0220: case 0x0231: case 0x0410: case 0x0412: case 0x0415:
    case 0x0416: case 0x0418: case 0x0419: case 0x041B: case 0x041F: case 0x0548: case 0x061C: case 0x061D:
    case 0x0817: case 0x081A: case 0x0830:
        return words >= 3 + (function >> 8);
    case 0x0234: return words >= 4;   // select palette: one parameter
    default:
        return false;
    }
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
        if (!WmfRecord(p + r, recordWords, function, Le16(h + 10))) return false;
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
        if (!EmfRecord(p + r, length, std::uint32_t(type), Le16(p + 56))) return false;
        if (type == kEmrEof) return true;
        r += length;
    }
    return false;
}

// A GIF: the screen, its colour table, then blocks up to the trailer or the
// end of the bytes, with at least one image.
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
    return images > 0;  // ended after a whole block, without the trailer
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
