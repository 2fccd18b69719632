// Picture sizes from file headers, and the box filter, on bytes in memory.
#include "runtime/d3dx/picture_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/d3dx/average_down.h"

namespace rt::d3dx {
namespace {

// Runs ReadPictureHeader on bytes in memory. The reader it passes gets an offset, a buffer and a
// size, and returns how many bytes it copied: 0 at or past the end, and fewer than asked near the
// end. A cut vector therefore looks like a truncated file.
std::optional<PictureHeader> HeaderOf(const std::vector<std::uint8_t>& bytes) {
    return ReadPictureHeader([&](std::uint64_t offset, void* buffer, std::size_t size) -> std::size_t {
        if (offset >= bytes.size()) return 0;
        // Clamps the copy to what is left after `offset`, which is safe because the earlier check
        // keeps `offset` below the size.
        const std::size_t n = std::min<std::size_t>(size, bytes.size() - std::size_t(offset));
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
    });
}

// Builds the PNG signature, the IHDR length 13 and type, big-endian width and height, bit depth,
// colour type and three zero bytes, 29 bytes in all. No CRC or image data follows.
std::vector<std::uint8_t> Png(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Most significant byte first, width then height.
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
    b.insert(b.end(), {depth, type, 0, 0, 0});
    return b;
}

// SOI, an APP1 segment of `app` bytes, then a frame header.
std::vector<std::uint8_t> Jpeg(std::uint16_t w, std::uint16_t h, std::uint8_t components, std::size_t app,
                               std::uint8_t frameMarker = 0xC0) {
    // The APP1 length field counts its own two bytes, hence app + 2, big-endian. For app = 40000
    // it holds 40002, so the frame sits more than 40000 bytes in.
    std::vector<std::uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE1, std::uint8_t((app + 2) >> 8), std::uint8_t(app + 2)};
    b.resize(b.size() + app, 0x11);
    b.insert(b.end(), {0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00});  // a table first: not a frame
    // Frame header: length 17, precision 8, big-endian height then width, and the component count.
    // The component specifications that length promises are never written.
    b.insert(b.end(), {0xFF, frameMarker, 0x00, 0x11, 8, std::uint8_t(h >> 8), std::uint8_t(h), std::uint8_t(w >> 8),
                       std::uint8_t(w), components});
    return b;
}

// Builds 54 bytes, a 14-byte file header and a 40-byte info header. 'BM', info size 40 at 14,
// width at 18, height at 22 (negative for top-down rows) and bit count at 28. memcpy stores the
// host's byte order.
std::vector<std::uint8_t> Bmp(std::int32_t w, std::int32_t h, std::uint16_t bits) {
    std::vector<std::uint8_t> b(54, 0);
    b[0] = 'B', b[1] = 'M', b[14] = 40;
    std::memcpy(&b[18], &w, 4);
    std::memcpy(&b[22], &h, 4);
    std::memcpy(&b[28], &bits, 2);
    return b;
}

// An icon (type 1) or cursor (2) directory of one entry whose image, at
// `offset` (0: right after the directory), is `image`.
std::vector<std::uint8_t> Icon(const std::vector<std::uint8_t>& image, std::uint16_t type = 1,
                               std::uint32_t offset = 22, std::uint16_t count = 1) {
    // Six directory bytes (reserved, type, count), then one 16-byte entry: 16 x 16, no colour
    // count, one plane, 32 bits. Its size and offset go at 14 and 18 below. The default offset 22
    // is 6 + 16, right after this entry, even when `count` claims more entries.
    std::vector<std::uint8_t> b = {0, 0, std::uint8_t(type), 0, std::uint8_t(count), 0, 16, 16, 0, 0, 1, 0, 32, 0};
    const std::uint32_t size = std::uint32_t(image.size());
    // Pads the entry out to its 16 bytes before the size and offset are copied in.
    b.resize(22, 0);
    std::memcpy(&b[14], &size, 4);
    std::memcpy(&b[18], &offset, 4);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// An icon's bitmap header: the height counts the colour and the mask rows.
std::vector<std::uint8_t> IconBitmap(std::int32_t w, std::int32_t doubledHeight, std::uint16_t bits) {
    // A bare 40-byte info header without the file header: size at 0, width at 4, height at 8,
    // planes at 12, bit count at 14.
    std::vector<std::uint8_t> b(40, 0);
    b[0] = 40;
    std::memcpy(&b[4], &w, 4);
    std::memcpy(&b[8], &doubledHeight, 4);
    b[12] = 1;
    std::memcpy(&b[14], &bits, 2);
    return b;
}

// One 12-byte directory field: tag, type (3 SHORT, 4 LONG, 5 RATIONAL), value count and the value
// written in its slot.
struct TiffEntry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
};

// A TIFF in either byte order whose first directory holds `entries`, then
// `extra` bytes; values of SHORT type lie left-justified.
std::vector<std::uint8_t> Tiff(bool bigEndian, const std::vector<TiffEntry>& entries,
                               const std::vector<std::uint8_t>& extra = {}) {
    // The directory starts at offset 8 with a 2-byte count, so `extra` begins at 10 + 12n + 4.
    // With four fields that is 62, the offset the "bits per sample elsewhere" case points its four
    // 16s at.
    std::vector<std::uint8_t> b;
    const auto put = [&](std::uint32_t v, int bytes) {
        // Writes the low `bytes` bytes of v, from the low end for "II" and from the high end for
        // "MM".
        for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> 8 * (bigEndian ? bytes - 1 - i : i)));
    };
    b = bigEndian ? std::vector<std::uint8_t>{'M', 'M'} : std::vector<std::uint8_t>{'I', 'I'};
    put(42, 2);
    put(8, 4);
    put(std::uint32_t(entries.size()), 2);
    for (const TiffEntry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(e.count, 4);
        // A SHORT field with one or two values fits the 4-byte slot. Only the first is written,
        // and the second is always 0.
        if (e.type == 3 && e.count <= 2) {
            put(e.value, 2);
            put(0, 2);
        } else {
            put(e.value, 4);
        }
    }
    put(0, 4);  // no next directory
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

// A GIF of a logical screen and images (each a descriptor and a little
// data); `extras` adds colour tables and two extensions, one of two
// sub-blocks.
std::vector<std::uint8_t> Gif(std::uint16_t sw, std::uint16_t sh,
                              const std::vector<std::pair<std::uint16_t, std::uint16_t>>& images, bool extras = false,
                              bool trailer = true) {
    // Writes the GIF89a header, then screen width and height little-endian, packed flags,
    // background index and aspect byte.
    const auto le = [](std::vector<std::uint8_t>& b, std::uint16_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    le(b, sw);
    le(b, sh);
    // 0x81 sets the global table flag with size field 1, which means 2^(1+1) = 4 entries, the 12
    // bytes written next.
    b.insert(b.end(), {std::uint8_t(extras ? 0x81 : 0), 0, 0});
    if (extras) {
        b.insert(b.end(), 12, 0x33);  // 4 colours
        // Graphic control extension of 8 bytes. Then a comment extension with a 255-byte and a
        // 45-byte sub-block and a terminator: 3 + 255 + 1 + 45 + 1 = 305 bytes.
        b.insert(b.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0});
        b.insert(b.end(), {0x21, 0xFE, 255});
        b.insert(b.end(), 255, 'c');
        b.push_back(45);
        b.insert(b.end(), 45, 'c');
        b.push_back(0);
    }
    for (auto [w, h] : images) {
        // Image descriptor: separator, left and top of 0, width, height, then flags. 0x80 asks for
        // a 2-entry local table of 6 bytes.
        b.insert(b.end(), {0x2C, 0, 0, 0, 0});
        le(b, w);
        le(b, h);
        b.push_back(extras ? 0x80 : 0);
        if (extras) b.insert(b.end(), 6, 0x44);  // 2 colours of its own
        // LZW code size 2, one 3-byte sub-block, terminator: 6 bytes, so with `extras` each image
        // takes 10 + 6 + 6 = 22 bytes.
        b.insert(b.end(), {2, 3, 0x44, 0x01, 0x05, 0});
    }
    // Without the 0x3B trailer the stream just stops after the last image.
    if (trailer) b.push_back(0x3B);
    return b;
}

// Truncates a copy to `size` bytes to stand for a file cut short.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> b, std::size_t size) {
    b.resize(size);
    return b;
}

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The GIF cut is 13 header + 12 table + 8 + 305 extensions + 22 for the first image + 10 + 6 for
// the second's descriptor and table + 3 data bytes. The second image's size is still read, so its
// 100 bytes count.
TEST(PictureHeader, SizeAndDepthOfEachFormat) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool known;
        std::uint32_t w, h;
        // Worked examples: PNG RGB 8 at 20000 x 15000 is 3 bytes a pixel, 900000000. A 4-bit icon
        // bitmap is 4 + 0.5 bytes a pixel over 30000 x 40000 / 2 rows, 2700000000. A TIFF with no
        // bits-per-sample field is expected as 70000 / 8 = 8750 bytes a row.
        std::uint64_t decodedBytes;
    } cases[] = {
        {"PNG RGB 8", Png(20000, 15000, 8, 2), true, 20000, 15000, 900000000ull},
        {"PNG RGBA 16", Png(100, 10, 16, 6), true, 100, 10, 8000},
        {"PNG palette 4", Png(3, 2, 4, 3), true, 3, 2, 4},  // 12 bits a row: 2 bytes
        {"PNG bad colour type", Png(3, 2, 8, 5), false, 0, 0, 0},
        {"PNG zero width", Png(0, 2, 8, 2), false, 0, 0, 0},
        {"JPEG after a long APP1", Jpeg(2000, 1500, 3, 40000), true, 2000, 1500, 9000000ull},
        {"JPEG progressive grey", Jpeg(640, 480, 1, 10, 0xC2), true, 640, 480, 307200ull},
        {"JPEG without a frame", std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, false, 0, 0, 0},
        {"JPEG cut short", std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE1, 0x10, 0x00}, false, 0, 0, 0},
        {"BMP 24, bottom-up", Bmp(41, 30, 24), true, 41, 30, 3690},
        {"BMP top-down", Bmp(4, -3, 32), true, 4, 3, 48},
        {"PNG depth 32", Png(3, 2, 32, 0), false, 0, 0, 0},
        // GIF: the decoder holds every image at a byte a pixel; the first
        // one may be larger than the logical screen.
        {"GIF", Gif(272, 32, {{272, 32}}), true, 272, 32, 8704},
        {"GIF image past its screen", Gif(10, 10, {{3000, 2000}}), true, 3000, 2000, 6000000},
        {"GIF of three images", Gif(100, 100, {{100, 100}, {50, 40}, {20, 10}}), true, 100, 100, 12200},
        {"GIF with tables and extensions", Gif(64, 48, {{64, 48}, {30000, 1}}, true), true, 64, 48, 3072 + 30000},
        {"GIF without its trailer", Gif(64, 48, {{64, 48}, {10, 10}}, true, false), true, 64, 48, 3072 + 100},
        {"GIF cut in its second image", Cut(Gif(64, 48, {{64, 48}, {10, 10}}, true), 13 + 12 + 8 + 305 + 22 + 10 + 6 + 3), true,
         64, 48, 3072 + 100},
        {"GIF of no image", Gif(64, 48, {}), false, 0, 0, 0},
        {"GIF cut in its first descriptor", Cut(Gif(64, 48, {{64, 48}}), 13 + 6), false, 0, 0, 0},
        {"GIF header alone", Cut(Gif(64, 48, {{64, 48}}), 13), false, 0, 0, 0},
        {"GIF of a stray block after its image", Joined(Gif(64, 48, {{64, 48}}, false, false), {0x99}), false, 0, 0, 0},
        // Icons and cursors: the first entry's own header, decoded at 32 bits
        // beside the inner pixels; the directory's 16 x 16 counts for nothing.
        {"ICO of a 20000 x 20000 PNG", Icon(Png(20000, 20000, 8, 0)), true, 20000, 20000, 2000000000ull},
        {"CUR of a PNG", Icon(Png(48, 40, 8, 6), 2), true, 48, 40, 48 * 40 * 8},
        {"ICO of a bitmap", Icon(IconBitmap(32, 64, 32)), true, 32, 32, 32 * 32 * 8},
        {"ICO of a 4-bit bitmap", Icon(IconBitmap(30000, 40000, 4)), true, 30000, 20000, 2700000000ull},
        {"ICO of two: the first counts", Joined(Icon(IconBitmap(16, 32, 8), 1, 22, 2), Png(9000, 9000, 8, 6)), true,
         16, 16, 16 * 16 * 5},
        {"ICO image past the file", Icon(Png(20000, 20000, 8, 0), 1, 4000), false, 0, 0, 0},
        {"ICO PNG cut in its header", Cut(Icon(Png(20000, 20000, 8, 0)), 22 + 20), false, 0, 0, 0},
        {"ICO bitmap header cut", Cut(Icon(IconBitmap(32, 64, 32)), 22 + 20), false, 0, 0, 0},
        {"ICO directory cut", Cut(Icon(IconBitmap(32, 64, 32)), 12), false, 0, 0, 0},
        {"ICO of no entries", Icon(IconBitmap(32, 64, 32), 1, 22, 0), false, 0, 0, 0},
        {"ICO of a bitmap one row high", Icon(IconBitmap(32, 1, 32)), false, 0, 0, 0},
        {"ICO of an OS/2 core header", Icon(Joined({12, 0, 0, 0, 32, 0, 64, 0, 1, 0, 24, 0}, std::vector<std::uint8_t>(14, 0x40))),
         false, 0, 0, 0},
        {"type 3 is no icon", Icon(IconBitmap(32, 64, 32), 3), false, 0, 0, 0},
        // TIFF: the first directory's width and length, SHORT or LONG, in
        // either byte order, at the bits of all its samples.
        {"TIFF little-endian LONG", Tiff(false, {{256, 4, 1, 20000}, {257, 4, 1, 20000}, {258, 3, 1, 8}}), true, 20000,
         20000, 400000000ull},
        {"TIFF big-endian SHORT, RGB", Tiff(true, {{256, 3, 1, 640}, {257, 3, 1, 480}, {258, 3, 2, 8}, {277, 3, 1, 3}}),
         true, 640, 480, 640 * 480 * 3},
        {"TIFF big-endian LONG", Tiff(true, {{256, 4, 1, 70000}, {257, 4, 1, 3}}), true, 70000, 3, 8750 * 3},
        {"TIFF bits per sample elsewhere",
         Tiff(true, {{256, 3, 1, 10}, {257, 3, 1, 10}, {258, 3, 4, 62}, {277, 3, 1, 4}}, {0, 16, 0, 16, 0, 16, 0, 16}),
         true, 10, 10, 10 * 10 * 8},
        {"TIFF without a length", Tiff(false, {{256, 4, 1, 100}, {258, 3, 1, 8}}), false, 0, 0, 0},
        {"TIFF width as RATIONAL", Tiff(false, {{256, 5, 1, 8}, {257, 4, 1, 100}}), false, 0, 0, 0},
        {"TIFF width given twice", Tiff(false, {{256, 4, 1, 10}, {256, 4, 1, 20000}, {257, 4, 1, 20000}}), false, 0, 0, 0},
        {"TIFF width of two values", Tiff(false, {{256, 3, 2, 10}, {257, 4, 1, 20000}}), false, 0, 0, 0},
        {"TIFF of 1000 bits a sample", Tiff(false, {{256, 4, 1, 10}, {257, 4, 1, 10}, {258, 3, 1, 1000}}), false, 0, 0, 0},
        {"TIFF directory cut", Cut(Tiff(false, {{256, 4, 1, 10}, {257, 4, 1, 10}}), 10 + 12 + 10), false, 0, 0, 0},
        {"TIFF directory past the file", Cut(Tiff(false, {}), 8), false, 0, 0, 0},
        {"TIFF of no fields", Tiff(true, {}), false, 0, 0, 0},
        {"BigTIFF", std::vector<std::uint8_t>{'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0}, false, 0, 0, 0},
        {"text", std::vector<std::uint8_t>{'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}, false, 0, 0, 0},
        {"empty", {}, false, 0, 0, 0},
    };
    // Known cases must match width, height and DecodedBytes. For unknown ones only the missing
    // header is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = HeaderOf(c.bytes);
        ASSERT_EQ(header.has_value(), c.known);
        if (!header) continue;
        EXPECT_EQ(header->width, c.w);
        EXPECT_EQ(header->height, c.h);
        EXPECT_EQ(header->DecodedBytes(), c.decodedBytes);
    }
}

// The source is never stored. AverageDown pulls rows through the callback into its own buffer and
// writes ow x oh pixels to `out`. It returns false when asked to enlarge, when cancelled, or when
// the callback fails.
TEST(AverageDown, EachOutputPixelIsTheMeanOfTheSourcePixelsItCovers) {
    // 5 x 3 source, value = 10 x column + row in the lowest channel.
    const std::uint32_t w = 5, h = 3;
    // The callback gets the first row, a row count and a buffer of count * w pixels to fill, and
    // returns true on success.
    auto rows = [&](std::uint32_t y, std::uint32_t count, std::uint32_t* out) {
        for (std::uint32_t r = 0; r < count; ++r)
            for (std::uint32_t x = 0; x < w; ++x) out[r * w + x] = 0xFF000000u | (10 * x + y + r);
        return true;
    };
    struct Case {
        std::uint32_t ow, oh;
        std::vector<std::uint32_t> low;  // lowest channel of the output, row by row
    } cases[] = {
        {5, 3, {0, 10, 20, 30, 40, 1, 11, 21, 31, 41, 2, 12, 22, 32, 42}},
        {1, 1, {21}},         // mean of all: 20 + 1
        {2, 1, {11, 36}},     // columns 0..2 and 3..4
        {5, 2, {1, 11, 21, 31, 41, 2, 12, 22, 32, 42}},  // rows 0..1 (x.5 rounds up) and 2
    };
    // Case 2 x 1 worked: columns 0..2 average (0 + 10 + 20) / 3 = 10 and columns 3..4 average 35,
    // and the rows add their mean of 1, giving 11 and 36.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ow << "x" << c.oh);
        std::vector<std::uint32_t> out(c.ow * c.oh, 0);
        ASSERT_TRUE(AverageDown(w, h, c.ow, c.oh, out.data(), rows, nullptr));
        std::vector<std::uint32_t> low;
        for (std::uint32_t p : out) {
            low.push_back(p & 0xFF);
            // Every source pixel is opaque, so the averaged alpha must stay 0xFF.
            EXPECT_EQ(p >> 24, 0xFFu);
        }
        EXPECT_EQ(low, c.low);
    }
    // The three failures write at most 2 pixels, so 4 is room enough. The first asks for 6 columns
    // from 5, the second is cancelled before it starts, and the third has a row source that always
    // fails.
    std::vector<std::uint32_t> out(4);
    EXPECT_FALSE(AverageDown(w, h, 6, 1, out.data(), rows, nullptr));  // never larger
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(AverageDown(w, h, 2, 1, out.data(), rows, &cancel));
    EXPECT_FALSE(AverageDown(w, h, 2, 1, out.data(), [](std::uint32_t, std::uint32_t, std::uint32_t*) { return false; },
                             nullptr));
}

}  // namespace
}  // namespace rt::d3dx
