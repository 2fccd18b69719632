// Stored pictures: small valid files of each kind the loader reads load,
// metafiles drawn by GDI with each kind of record draw what was drawn;
// damaged variants of them (cut short, fields changed, wrong signatures,
// huge dimensions, counts and offsets past their record) load as no picture
// through the real loader path, with nothing read past the bytes.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/control/ole_stream.h"
#include "runtime/control/picture_check.h"
#include "runtime/control/properties.h"
#include "tests/support/picture_files.h"

using namespace rt::control;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low 16 bits of v little-endian, low byte first: Put16(b, 0, 0x1234) leaves 0x34 then
// 0x12. Through at(), an offset whose second byte lies past the end throws std::out_of_range, so
// an edit aimed beyond a fixture stops the test instead of writing outside the vector.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b.at(at) = std::uint8_t(v), b.at(at + 1) = std::uint8_t(v >> 8);
}
// Two 16-bit halves, the low half at the lower offset, give the little-endian order that the BMP,
// icon, metafile and GIF fields below use.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
// High byte first, for the JPEG and PNG fields edited below: PutBe16(b, 4, 1) leaves 0x00 then
// 0x01.
void PutBe16(Bytes& b, std::size_t at, std::uint32_t v) {
    b.at(at) = std::uint8_t(v >> 8), b.at(at + 1) = std::uint8_t(v);
}
// Big-endian 32-bit value, high half first; used for PNG lengths, widths and heights.
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    PutBe16(b, at, v >> 16);
    PutBe16(b, at + 2, v & 0xFFFF);
}
// Reads a little-endian 32-bit field with the same bounds-checked access, so following a damaged
// size off the end throws instead of reading stray memory.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 | std::uint32_t(b.at(at + 2)) << 16 |
           std::uint32_t(b.at(at + 3)) << 24;
}
// Gives the offset of the first occurrence of `what`, or b.size() when there is none; callers
// compare against the size, and the `at` edits add their offset to it.
std::size_t Find(const Bytes& b, const Bytes& what) {
    const auto at = std::search(b.begin(), b.end(), what.begin(), what.end());
    return at == b.end() ? b.size() : std::size_t(at - b.begin());
}

// A bitmap info header of `size` bytes.
Bytes Info(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t compression = 0,
           std::uint32_t sizeImage = 0, std::uint32_t used = 0, std::uint32_t size = 40) {
    // Zero-filled to `size`, so the longer headers asked for (44, 64 or 124 bytes) carry only
    // these fields and zeros; the resolution fields at 24 and 28 and the important-colours count
    // at 36 stay zero as well.
    Bytes b(size, 0);
    // The header's own size at offset 0 is the `size` argument, so a 40-, 44-, 64- or 124-byte
    // header announces its length.
    Put32(b, 0, size);
    // Width and height are stored as their two's-complement bits, so a height of -2 becomes
    // 0xFFFFFFFE, which marks rows stored top to bottom.
    Put32(b, 4, std::uint32_t(w));
    Put32(b, 8, std::uint32_t(h));
    // One plane; the "planes 0" and "planes 2" cases change this word at file offset 26.
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    Put32(b, 16, compression);
    Put32(b, 20, sizeImage);
    // The colour count at 32; 0 leaves the table's length to the bit count, which the 24- and
    // 32-bit fixtures rely on.
    Put32(b, 32, used);
    return b;
}

// A BMP file: file header, info header, colour table (and masks), pixels.
Bytes BmpFile(const Bytes& info, const Bytes& palette, const Bytes& pixels) {
    // The 14-byte file header: signature at 0, file size at 2, two reserved words, pixel offset at
    // 10. The info header follows at 14, so each of its fields sits at 14 plus its own offset.
    Bytes b(14, 0);
    b[0] = 'B', b[1] = 'M';
    // The whole file's length; for Bmp24, 14 + 40 + 0 + 24 = 78.
    Put32(b, 2, std::uint32_t(14 + info.size() + palette.size() + pixels.size()));
    // Pixels follow the colour table directly: 14 + 40 = 54 for Bmp24, 14 + 40 + 8 = 62 for Bmp8,
    // 14 + 40 + 12 = 66 for Bmp16Fields.
    Put32(b, 10, std::uint32_t(14 + info.size() + palette.size()));
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// A row of 3 pixels at 3 bytes is 9 bytes padded to 12, so two rows need exactly the 24 bytes
// given; a pixel offset of 55 would leave 23.
Bytes Bmp24() { return BmpFile(Info(3, 2, 24), {}, Bytes(24, 0x40)); }  // rows of 12 bytes
// Two 4-byte colour entries and one index byte per pixel; rows of 4 bytes need no padding, so the
// 8 index bytes fill two rows.
Bytes Bmp8() {  // two colours, 4 x 2
    return BmpFile(Info(4, 2, 8, 0, 0, 2), {0, 0, 255, 0, 255, 0, 0, 0}, {0, 1, 0, 1, 1, 0, 1, 0});
}
// Compression 1 with an image size of 8, exactly the length of the run data; the "data size past
// the file" edit makes it 9, one byte more than follows.
Bytes BmpRle8() {  // 4 x 2: a run per row, end of line, end of bitmap
    return BmpFile(Info(4, 2, 8, 1, 8, 2), {0, 0, 255, 0, 255, 0, 0, 0}, {4, 1, 0, 0, 4, 0, 0, 1});
}
// Compression 2 on 4 bits: each run byte's two nibbles give the alternating indexes, 0 then 1 in
// the first run and 1 then 0 in the second.
Bytes BmpRle4() {
    return BmpFile(Info(4, 2, 4, 2, 8, 2), {0, 0, 255, 0, 255, 0, 0, 0}, {4, 0x01, 0, 0, 4, 0x10, 0, 1});
}
Bytes Bmp16Fields() {  // 2 x 2, 5-6-5 masks after the header
    // The three masks take the place BmpFile gives the colour table, so the pixel offset skips
    // them: 14 + 40 + 12 = 66. Two 2-byte pixels fill a 4-byte row, two rows give 8 bytes.
    Bytes masks(12, 0);
    Put32(masks, 0, 0xF800), Put32(masks, 4, 0x07E0), Put32(masks, 8, 0x001F);
    return BmpFile(Info(2, 2, 16, 3), masks, Bytes(8, 0x1F));
}
// A 124-byte header whose height of -2 marks top-down rows; 2 pixels of 4 bytes make 8-byte rows,
// 16 bytes in all.
Bytes Bmp32V5TopDown() { return BmpFile(Info(2, -2, 32, 0, 0, 0, 124), {}, Bytes(16, 0x80)); }
Bytes BmpCore1() {  // 12-byte header, 8 x 2, two 3-byte colours
    // The 12-byte header holds 16-bit width, height, planes and bit count at 4, 6, 8 and 10, so in
    // the file they sit at 18, 20, 22 and 24; its colours take 3 bytes each, and 8 pixels at 1 bit
    // fill one byte padded to a 4-byte row.
    Bytes core(12, 0);
    Put32(core, 0, 12), Put16(core, 4, 8), Put16(core, 6, 2), Put16(core, 8, 1), Put16(core, 10, 1);
    return BmpFile(core, {0, 0, 0, 255, 255, 255}, {0xA5, 0, 0, 0, 0x5A, 0, 0, 0});
}

// An icon or cursor file of 2 x 2 32-bit and 4 x 4 4-bit images.
Bytes IconFile(std::uint16_t type) {
    // The header's height of 4 counts the image's 2 colour rows and its 2 mask rows.
    Bytes image1 = Info(2, 4, 32);
    // After the 40-byte header: 2 colour rows of 8 bytes and 2 mask rows of 1 bit per pixel padded
    // to 4 bytes, 24 bytes all set to 0x7F, 64 bytes in all.
    image1.resize(40 + 8 * 2 + 4 * 2, 0x7F);  // colour rows, mask rows
    Bytes image2 = Info(4, 8, 4);
    // 40 header bytes, 16 colours of 4 bytes (the colour count is 0, so the bit count sets it), 4
    // colour rows of 2 bytes padded to 4, and 4 mask rows of 4: 136 bytes.
    image2.resize(40 + 16 * 4 + 4 * 4 + 4 * 4, 0x11);  // palette, colour rows, mask rows
    // A 6-byte directory header and one 16-byte entry per image, so the first image starts at 38,
    // the offset the edits below call image1.
    Bytes b(6 + 32, 0);
    // Offset 0 stays the zero reserved word; offset 2 takes the type argument (1 for the icon
    // fixture, 2 for the cursor) and offset 4 the image count.
    Put16(b, 2, type);
    Put16(b, 4, 2);
    const Bytes* images[] = {&image1, &image2};
    std::uint32_t offset = std::uint32_t(b.size());
    for (int i = 0; i < 2; ++i) {
        const std::size_t e = 6 + 16 * i;
        // The entry's width and height bytes give the image's real size, 2 or 4, not the doubled
        // header height.
        b[e] = std::uint8_t(i == 0 ? 2 : 4), b[e + 1] = b[e];
        Put16(b, e + 4, 1);  // planes, or the hot spot's x
        // For an icon, each image's bit count; for a cursor this word is the hot spot's y, set to
        // 1.
        Put16(b, e + 6, type == 1 ? (i == 0 ? 32 : 4) : 1);
        // Size and offset chain, so the first image spans bytes 38 to 102 and the second 102 to
        // 238, the file's end; "second image crosses the end" moves the second to 128, where its
        // 136 bytes would run to 264.
        Put32(b, e + 8, std::uint32_t(images[i]->size()));
        Put32(b, e + 12, offset);
        offset += std::uint32_t(images[i]->size());
    }
    // Images go in directory order, which the chained offsets above assume.
    for (const Bytes* image : images) b.insert(b.end(), image->begin(), image->end());
    return b;
}

Bytes MetafileBits() {
    // A null file name makes GDI record into memory; the rectangle gives the metafile a drawing
    // record besides its header and end record.
    HDC dc = CreateMetaFileW(nullptr);
    Rectangle(dc, 0, 0, 100, 50);
    HMETAFILE mf = CloseMetaFile(dc);
    // The first call with no buffer returns the size; the second copies that many bytes, and after
    // the handle is freed only the bytes remain.
    Bytes b(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, UINT(b.size()), b.data());
    DeleteMetaFile(mf);
    return b;
}

// A placeable metafile: its 22-byte header, then the standard metafile.
Bytes PlaceableWmf() {
    // All 22 header bytes start zero, leaving the handle, the box's left and top, and the reserved
    // field zero.
    Bytes b(22, 0);
    // The 32-bit key that opens the header, stored little-endian at offset 0.
    Put32(b, 0, 0x9AC6CDD7);
    // Box right 100 and bottom 50, then 1440 units an inch; "empty box" and "zero per inch" edit
    // offsets 10 and 14.
    Put16(b, 10, 100), Put16(b, 12, 50), Put16(b, 14, 1440);
    std::uint16_t sum = 0;
    // The checksum is the XOR of the first ten 16-bit words, bytes 0 to 19, which already hold
    // every field set above; it goes in the eleventh word, at 20.
    for (int i = 0; i < 10; ++i) sum ^= std::uint16_t(b[2 * i] | b[2 * i + 1] << 8);
    Put16(b, 20, sum);
    // The standard metafile starts at 22. Its 18-byte header holds the type at 22, header words at
    // 24, version at 26, size in words at 28, object count at 32 and largest record at 34; the
    // first record begins at 40.
    const Bytes wmf = MetafileBits();
    b.insert(b.end(), wmf.begin(), wmf.end());
    return b;
}

// A metafile record inserted before the end record, the sizes kept right.
Bytes WithWmfRecord(Bytes placeable, const Bytes& record) {
    // The last 6 bytes are the 3-word end record, and inserting before them keeps it last. The
    // record must be a whole number of 16-bit words, since sizes here count words.
    placeable.insert(placeable.end() - 6, record.begin(), record.end());
    // The standard header's size in words at 22 + 6 grows by the record's words, e.g. by 10 for a
    // 3-point polyline.
    Put32(placeable, 22 + 6, Get32(placeable, 22 + 6) + std::uint32_t(record.size() / 2));
    // The largest-record field at 22 + 12 is raised only when the new record is bigger than any
    // already counted.
    if (Get32(placeable, 22 + 12) < record.size() / 2) Put32(placeable, 22 + 12, std::uint32_t(record.size() / 2));
    return placeable;
}
Bytes WmfPolyline(std::uint16_t count, std::uint16_t points) {
    // A 4-byte size in words, the 16-bit function, the 16-bit count, then `points` pairs of 16-bit
    // x and y. `count` may differ from `points`, to build a record whose count disagrees with its
    // bytes.
    Bytes r(8 + 4 * points, 0);
    Put32(r, 0, std::uint32_t(r.size() / 2)), Put16(r, 4, 0x0325), Put16(r, 6, count);
    // Point i is (10 i, 5 i); three points make 8 + 12 = 20 bytes, 10 words, and the count lies 6
    // bytes into the record, 20 + 6 - 6 bytes before the file's end.
    for (std::uint16_t i = 0; i < points; ++i) Put16(r, 8 + 4 * i, 10 * i), Put16(r, 10 + 4 * i, 5 * i);
    return r;
}
Bytes WithEmfRecord(Bytes emf, const Bytes& record) {
    // The last 20 bytes are the end record, which must stay last; the "end record's palette" edit
    // reaches its third word at 12 bytes from the end.
    emf.insert(emf.end() - 20, record.begin(), record.end());
    // The header's total bytes at 48 and record count at 52 are kept in step; the handle count at
    // 56 is not, so callers that make objects set it themselves.
    Put32(emf, 48, Get32(emf, 48) + std::uint32_t(record.size()));
    Put32(emf, 52, Get32(emf, 52) + 1);
    return emf;
}
Bytes EmfPolyline16(std::uint32_t count, std::uint32_t points) {
    // A 28-byte fixed part (type, size, a 16-byte bounds rectangle at 8, the count at 24) and
    // 16-bit points; 3 points give 40 bytes.
    Bytes r(28 + 4 * points, 0);
    // Bounds from 0,0 to 40,20 cover the points (0,0), (10,5) and (20,10) written below.
    Put32(r, 0, 87), Put32(r, 4, std::uint32_t(r.size())), Put32(r, 16, 40), Put32(r, 20, 20), Put32(r, 24, count);
    for (std::uint32_t i = 0; i < points; ++i) Put16(r, 28 + 4 * i, 10 * i), Put16(r, 30 + 4 * i, 5 * i);
    return r;
}

Bytes Emf() {
    // The frame is in hundredths of a millimetre: 20 by 10 mm.
    const RECT frame{0, 0, 2000, 1000};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    Rectangle(dc, 0, 0, 50, 25);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    Bytes b(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, UINT(b.size()), b.data());
    DeleteEnhMetaFile(emf);
    return b;
}

// 1 x 1, two global colours, a graphic control extension, one image.
Bytes Gif() {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
            0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
}

// Records by their little-endian 32-bit words; the second word (the
// record's size) is filled in.
Bytes Record32(std::initializer_list<std::uint32_t> words, const Bytes& tail = {}) {
    // Words are laid out little-endian in order; the tail follows unpadded, so a 2-byte tail
    // yields a record whose size is not a multiple of 4.
    Bytes r;
    for (std::uint32_t w : words) r.insert(r.end(), {std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(w >> 16), std::uint8_t(w >> 24)});
    r.insert(r.end(), tail.begin(), tail.end());
    // The size at offset 4 replaces the second word and counts the tail; callers pass 0 there for
    // it.
    Put32(r, 4, std::uint32_t(r.size()));
    return r;
}
// A metafile record of a function and 16-bit parameters, its size filled in.
Bytes Record16(std::uint16_t function, std::initializer_list<std::uint16_t> params, const Bytes& tail = {}) {
    Bytes r(6, 0);
    // Parameters follow the 6-byte header as little-endian 16-bit words, then the tail.
    for (std::uint16_t w : params) r.insert(r.end(), {std::uint8_t(w), std::uint8_t(w >> 8)});
    r.insert(r.end(), tail.begin(), tail.end());
    // The size counts 16-bit words: 6 header bytes and 2 parameters make 5.
    Put32(r, 0, std::uint32_t(r.size() / 2)), Put16(r, 4, function);
    return r;
}

// The offset of the nth record of a kind in an enhanced metafile or a
// placeable metafile (the size when there is none).
std::size_t EmfRecordAt(const Bytes& b, std::uint32_t type, int nth = 0) {
    // Starts after the header record, whose size is its second word, and steps by each record's
    // size. It stops when fewer than 8 bytes remain or a size below 8 turns up, so a damaged size
    // cannot stall or reverse the walk. nth counts matches from 0.
    for (std::size_t at = Get32(b, 4); at + 8 <= b.size() && Get32(b, at + 4) >= 8; at += Get32(b, at + 4))
        if (Get32(b, at) == type && nth-- == 0) return at;
    // b.size() signals no such record; emfEdit asserts against it.
    return b.size();
}
std::size_t WmfRecordAt(const Bytes& b, std::uint32_t function, int nth = 0) {
    // Starts at 40, past the 22-byte placeable and 18-byte standard headers, and steps by twice
    // each size in words. A size below 3 words, less than a record's own header, ends the walk.
    for (std::size_t at = 22 + 18; at + 6 <= b.size() && Get32(b, at) >= 3; at += 2 * Get32(b, at))
        if ((b[at + 4] | b[at + 5] << 8) == function && nth-- == 0) return at;
    return b.size();
}

// A picture drawn by GDI over 100 x 100 units: an enhanced metafile on a
// white square, or a placeable metafile of 100 x 100 at 96 units an inch.
Bytes EmfDrawn(const std::function<void(HDC)>& draw) {
    // With no reference device and no frame, GDI derives the frame from what is drawn.
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    // With no pen the rectangle's fill stops one unit short of its right and bottom, so 101 paints
    // 0 to 100 with the context's default white brush.
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 101, 101);
    // The black pen goes back in so the drawing starts with a visible pen.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    draw(dc);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    Bytes b(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, UINT(b.size()), b.data());
    DeleteEnhMetaFile(emf);
    return b;
}
Bytes WmfDrawn(const std::function<void(HDC)>& draw) {
    HDC dc = CreateMetaFileW(nullptr);
    // The recorded 100 x 100 window extent matches the 100 x 100 box of the placeable header built
    // below.
    SetWindowExtEx(dc, 100, 100, nullptr);
    draw(dc);
    HMETAFILE mf = CloseMetaFile(dc);
    Bytes wmf(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, UINT(wmf.size()), wmf.data());
    DeleteMetaFile(mf);
    Bytes b(22, 0);
    Put32(b, 0, 0x9AC6CDD7);
    // Box right and bottom 100 at 96 units an inch; the checksum is formed as in PlaceableWmf.
    Put16(b, 10, 100), Put16(b, 12, 100), Put16(b, 14, 96);
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= std::uint16_t(b[2 * i] | b[2 * i + 1] << 8);
    Put16(b, 20, sum);
    b.insert(b.end(), wmf.begin(), wmf.end());
    return b;
}

constexpr std::uint32_t kNoRect = 0x100;  // small text without its clip rectangle
constexpr COLORREF kSource = RGB(0x30, 0x60, 0xA0);

// A 100 x 100 source of kSource selected into a memory device context.
struct Source {
    // A memory context; the bitmap selected in the constructor becomes its surface for the blits.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Source() {
        BITMAPINFO bi{};
        // A positive height stores rows bottom-up, 24 bits a pixel.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, 100, 1, 24};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // 100 pixels of 3 bytes make a 300-byte row, already a multiple of 4, so rows have no
        // padding; i / 100 picks the row and i % 100 the column.
        for (int i = 0; i < 100 * 100; ++i) {  // rows of 300 bytes, blue first
            std::uint8_t* px = static_cast<std::uint8_t*>(bits) + i / 100 * 300 + i % 100 * 3;
            // A DIB pixel holds blue, green, red in that order, the reverse of COLORREF's bytes.
            px[0] = GetBValue(kSource), px[1] = GetGValue(kSource), px[2] = GetRValue(kSource);
        }
        // The context's previous bitmap is kept so the destructor can put it back.
        old = SelectObject(dc, bitmap);
    }
    ~Source() {
        // The bitmap is deselected before it is deleted, since GDI will not delete a bitmap still
        // selected into a context.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};
// A 100 x 100 mask, set on its left half.
HBITMAP LeftHalfMask() {
    // A 100 x 100 one-bit bitmap, made without initial bits; the two pattern fills set every
    // pixel.
    HBITMAP mask = CreateBitmap(100, 100, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    // WHITENESS sets the left half's bits to 1, BLACKNESS clears the right half's. In MaskBlt a 1
    // selects the foreground operation, so in "emf mask blits" the left half copies the source and
    // the right half turns black.
    PatBlt(dc, 0, 0, 50, 100, WHITENESS);
    PatBlt(dc, 50, 0, 50, 100, BLACKNESS);
    SelectObject(dc, old);
    DeleteDC(dc);
    return mask;
}

// Regions filled red (top left), framed blue (top right), inverted (bottom
// left) and painted green (bottom right), then selected as the clip.
void DrawRegions(HDC dc, bool enhanced) {
    // One region per quadrant of the 100 x 100 picture.
    HRGN a = CreateRectRgn(0, 0, 50, 50), b = CreateRectRgn(50, 0, 100, 50), c = CreateRectRgn(0, 50, 50, 100),
         d = CreateRectRgn(50, 50, 100, 100);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255)),
           green = CreateSolidBrush(RGB(0, 160, 0));
    FillRgn(dc, a, red);
    // FrameRgn draws a border 4 units wide and high inside the top right quadrant, leaving its
    // middle white, as the check at 75,25 expects.
    FrameRgn(dc, b, blue, 4, 4);
    // Inverting the white square gives black, looked for at 25,75.
    InvertRgn(dc, c);
    // PaintRgn uses the selected brush, so green is selected first and the previous brush restored
    // after.
    HGDIOBJ old = SelectObject(dc, green);
    PaintRgn(dc, d);
    SelectObject(dc, old);
    if (enhanced) {
        // Two clip records in the enhanced path: one combining region a with the clip, one with no
        // region resetting it; "no clip region combined" edits the second.
        ExtSelectClipRgn(dc, a, RGN_AND);
        ExtSelectClipRgn(dc, nullptr, RGN_COPY);
    } else {
        SelectClipRgn(dc, a);
    }
    // Regions and brushes are freed after drawing; the metafile keeps its own records of them.
    for (HGDIOBJ o : {HGDIOBJ(a), HGDIOBJ(b), HGDIOBJ(c), HGDIOBJ(d), HGDIOBJ(red), HGDIOBJ(blue), HGDIOBJ(green)})
        DeleteObject(o);
}

// "WWW" at (10, y) as an EMRTEXT of 40 bytes at `at` in a poly-text record,
// the string and its spacing at `text`.
Bytes PolyText(std::uint32_t type) {
    // Type 97 gets 16-bit characters; any other type gets 8-bit ones.
    const bool wide = type == 97;
    // A string is 3 characters and a terminator, 8 bytes wide or 4 narrow. A 40-byte fixed part
    // and two 40-byte entries put the first string at 120.
    const std::uint32_t stringBytes = wide ? 8 : 4, strings = 2, text = 40 + 40 * strings;
    // Ten words: type, size, bounds 0,0 to 100,100, graphics mode, two scale factors of 1.0f, and
    // the string count at 36.
    Bytes r = Record32({type, 0, 0, 0, 100, 100, GM_COMPATIBLE, 0x3F800000, 0x3F800000, strings});
    for (std::uint32_t i = 0; i < strings; ++i) {
        // Three 4-byte spacing values follow each string, so strings start at 120 and 136 for
        // 8-bit text, at 120 and 140 for 16-bit text.
        const std::uint32_t at = text + i * (stringBytes + 12);
        // Ten words per entry: character count at 8, string offset at 12, options at 16, a zero
        // rectangle, spacing offset at 36; Record32 writes its own size over the second word. The
        // entries lie at 40 and 80 in the record, the offsets the poly-text edits use.
        const Bytes e = Record32({10, 10 + 40 * i, 3, at, 0, 0, 0, 0, 0, at + stringBytes});
        r.insert(r.end(), e.begin(), e.end());
    }
    for (std::uint32_t i = 0; i < strings; ++i) {
        // Each character is zero bytes with 'W' in the first, low byte; a zero terminator follows.
        for (int c = 0; c < 3; ++c) r.insert(r.end(), wide ? 2 : 1, 0), r[r.size() - (wide ? 2 : 1)] = 'W';
        r.insert(r.end(), wide ? 2 : 1, 0);
        // One spacing value of 16 per character.
        for (int c = 0; c < 3; ++c) r.insert(r.end(), {16, 0, 0, 0});
    }
    // The size is set again now the strings are appended: 160 bytes for 16-bit text, 152 for
    // 8-bit.
    Put32(r, 4, std::uint32_t(r.size()));
    return r;
}

// Only type and size are set and every other byte is zero, which the fixed-size test relies on to
// give each record a minimal, valid-looking body.
Bytes Zeros(std::uint32_t type, std::uint32_t size) {
    Bytes r(size, 0);
    Put32(r, 0, type), Put32(r, 4, size);
    return r;
}

Bytes EmfPoly32(std::uint32_t type, std::uint32_t points, std::size_t shortBy) {
    // Types 7 and 8 carry a polygon count and a total point count, then each polygon's count; here
    // one polygon holds all points. Other types carry only a point count after the bounds.
    const bool polys = type == 7 || type == 8;
    Bytes r = polys ? Record32({type, 0, 0, 0, 100, 100, 1, points, points}) : Record32({type, 0, 0, 0, 100, 100, points});
    // Each point is two 32-bit values, (10 i, 5 i).
    for (std::uint32_t i = 0; i < points; ++i) r.insert(r.end(), {std::uint8_t(10 * i), 0, 0, 0, std::uint8_t(5 * i), 0, 0, 0});
    // shortBy bytes come off the end and the size is rewritten, so the record agrees with its own
    // length yet falls short of its points; shortBy 4 drops half of the last point.
    r.resize(r.size() - shortBy);
    Put32(r, 4, std::uint32_t(r.size()));
    return r;
}

Bytes WmfPolyPolygon() {  // a triangle and a square
    // Parameters: 2 polygons, their point counts 3 and 4 at record offsets 8 and 10, then 7
    // points; 17 words and the 3-word header make 20 words.
    return Record16(0x0538, {2, 3, 4, 0, 0, 10, 0, 0, 10, 20, 20, 30, 20, 30, 30, 20, 30});
}

// A device-dependent bitmap of 16 x 2 at 1 bit, rows of 2 bytes.
Bytes Bitmap16() { return {0, 0, 16, 0, 2, 0, 2, 0, 1, 1, 0x0F, 0xF0, 0xF0, 0x0F}; }

Bytes FileBytes(const std::filesystem::path& path) {
    // Binary mode keeps bytes as they are; a file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Encoded(svtest::PictureKind kind, const wchar_t* name) {
    const auto path = std::filesystem::temp_directory_path() / name;
    // EXPECT_TRUE lets the test go on if writing fails, leaving whatever could be read, possibly
    // nothing.
    EXPECT_TRUE(svtest::WriteSolidPicture(path.wstring(), 8, 8, 0xFF2060A0, kind));
    Bytes b = FileBytes(path);
    // The temporary file goes as soon as its bytes are held.
    std::filesystem::remove(path);
    return b;
}

Bytes Persisted(const Bytes& file) {  // "lt\0\0", the length, the file
    // "lt" and two zero bytes, then a little-endian 32-bit length at 4, then the file, which
    // therefore starts at offset 8.
    Bytes b = {'l', 't', 0, 0, 0, 0, 0, 0};
    Put32(b, 4, std::uint32_t(file.size()));
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

bool Loads(const Bytes& b) {
    // Only whether a picture was made is reported; it is released at once.
    IPicture* pic = PictureFromBytes(b);
    if (!pic) return false;
    pic->Release();
    return true;
}

class PictureCheck : public ::testing::Test {
protected:
    // COM is started once for the suite, since the pictures are COM objects, and stopped after its
    // last test.
    static void SetUpTestSuite() { CoInitialize(nullptr); }
    static void TearDownTestSuite() { CoUninitialize(); }

    struct Fixture {
        const char* name;
        Bytes bytes;
        short type;                 // PICTYPE_ the loader makes
        // Cuts at or past this length may load or not; the cut test expects nothing of them.
        std::size_t soundFrom = 0;  // every shorter cut is refused (0: the whole length)
    };

    // Each call builds the pictures anew, drawing the metafiles with GDI and encoding the JPEG and
    // PNG through temporary files, so every test gets its own unedited copies.
    std::vector<Fixture> Fixtures() {
        std::vector<Fixture> f = {
            {"bmp 24", Bmp24(), PICTYPE_BITMAP},
            {"bmp 8 palette", Bmp8(), PICTYPE_BITMAP},
            {"bmp rle8", BmpRle8(), PICTYPE_BITMAP},
            {"bmp rle4", BmpRle4(), PICTYPE_BITMAP},
            {"bmp 16 bitfields", Bmp16Fields(), PICTYPE_BITMAP},
            {"bmp 32 v5 top-down", Bmp32V5TopDown(), PICTYPE_BITMAP},
            {"bmp core 1", BmpCore1(), PICTYPE_BITMAP},
            {"icon", IconFile(1), PICTYPE_ICON},
            {"cursor", IconFile(2), PICTYPE_ICON},
            {"placeable wmf", PlaceableWmf(), PICTYPE_METAFILE},
            {"emf", Emf(), PICTYPE_ENHMETAFILE},
            {"wmf with a polyline", WithWmfRecord(PlaceableWmf(), WmfPolyline(3, 3)), PICTYPE_METAFILE},
            {"emf with a polyline", WithEmfRecord(Emf(), EmfPolyline16(3, 3)), PICTYPE_ENHMETAFILE},
            {"emf selecting a stock pen", WithEmfRecord(Emf(), {37, 0, 0, 0, 12, 0, 0, 0, 7, 0, 0, 0x80}),
             PICTYPE_ENHMETAFILE},
            {"gif", Gif(), PICTYPE_BITMAP},
            {"jpeg", Encoded(svtest::PictureKind::Jpeg, L"picture_check.jpg"), PICTYPE_BITMAP},
            {"png", Encoded(svtest::PictureKind::Png, L"picture_check.png"), PICTYPE_BITMAP},
            {"persisted bmp", Persisted(Bmp24()), PICTYPE_BITMAP},
            {"gif without trailer", [] { Bytes b = Gif(); b.pop_back(); return b; }(), PICTYPE_BITMAP},
            {"gif with a local colour table", [] {
                 Bytes b = Gif();
                 // Flags 0x80 at 36 turn on a local table of two colours; its 6 bytes go right
                 // after the descriptor, moving the code size from 37 to 43, so the "gif" edits by
                 // offset do not apply to this fixture.
                 b[36] = 0x80;  // two colours of its own after the image's descriptor
                 b.insert(b.begin() + 37, {0, 0, 0, 255, 255, 255});
                 return b;
             }(), PICTYPE_BITMAP},
            {"jpeg with fill bytes", [] {
                 Bytes b = Encoded(svtest::PictureKind::Jpeg, L"picture_check_fill.jpg");
                 // Two 0xFF fill bytes are inserted before the first frame marker, ahead of the
                 // marker's own 0xFF.
                 b.insert(b.begin() + std::ptrdiff_t(Find(b, {0xFF, 0xC0})), {0xFF, 0xFF});
                 return b;
             }(), PICTYPE_BITMAP},
            {"bmp os/2 64", BmpFile(Info(3, 2, 24, 0, 0, 0, 64), {}, Bytes(24, 0x40)), PICTYPE_BITMAP},
            {"bmp os/2 44 rle8",
             BmpFile(Info(4, 2, 8, 1, 8, 2, 44), {0, 0, 255, 0, 255, 0, 0, 0}, {4, 1, 0, 0, 4, 0, 0, 1}),
             PICTYPE_BITMAP},
            {"emf gradients", EmfDrawn([](HDC dc) {
                 // Red at the left edge fading to blue at the right over 0..100 x 0..50; vertex
                 // colours are 16 bits a channel, 0xFF00 being 255 in 8 bits.
                 TRIVERTEX band[2] = {{0, 0, 0xFF00, 0, 0, 0}, {100, 50, 0, 0, 0xFF00, 0}};
                 GRADIENT_RECT rect{0, 1};
                 GradientFill(dc, band, 2, &rect, 1, GRADIENT_FILL_RECT_H);
                 // Three equally green vertices (0xA000 is 160) fill the triangle 0,50 / 100,50 /
                 // 0,100; 10,60 lies in it and 90,90 outside, left white.
                 TRIVERTEX corner[3] = {{0, 50, 0, 0xA000, 0, 0}, {100, 50, 0, 0xA000, 0, 0}, {0, 100, 0, 0xA000, 0, 0}};
                 GRADIENT_TRIANGLE triangle{0, 1, 2};
                 GradientFill(dc, corner, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE);
             }), PICTYPE_ENHMETAFILE},
            {"emf mask blits", EmfDrawn([](HDC dc) {
                 Source src;
                 HBITMAP mask = LeftHalfMask();
                 // Top band: where the mask is set (x below 50) the source is copied, elsewhere
                 // black, as the top-left box and the check at 75,25 expect.
                 MaskBlt(dc, 0, 0, 100, 50, src.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, BLACKNESS));
                 // Bottom band: no mask and SRCCOPY for both operations, so the source fills it.
                 MaskBlt(dc, 0, 50, 100, 50, src.dc, 0, 0, nullptr, 0, 0, MAKEROP4(SRCCOPY, SRCCOPY));
                 DeleteObject(mask);
             }), PICTYPE_ENHMETAFILE},
            {"emf parallelogram blits", EmfDrawn([](HDC dc) {
                 Source src;
                 HBITMAP mask = LeftHalfMask();
                 // Each three points give the destination's top left, top right and bottom left,
                 // squeezing the 100 x 100 source into a 100 x 50 band.
                 const POINT top[3] = {{0, 0}, {100, 0}, {0, 50}}, bottom[3] = {{0, 50}, {100, 50}, {0, 100}};
                 PlgBlt(dc, top, src.dc, 0, 0, 100, 100, nullptr, 0, 0);
                 PlgBlt(dc, bottom, src.dc, 0, 0, 100, 100, mask, 0, 0);
                 DeleteObject(mask);
             }), PICTYPE_ENHMETAFILE},
            {"emf poly-text", WithEmfRecord(WithEmfRecord(EmfDrawn([](HDC) {}), PolyText(97)), PolyText(96)),
             PICTYPE_ENHMETAFILE},
            {"emf small text",
             WithEmfRecord(WithEmfRecord(EmfDrawn([](HDC) {}),
                                         Record32({108, 0, 10, 10, 3, kNoRect | 0x200, GM_COMPATIBLE, 0x3F800000,
                                                   0x3F800000},
                                                  {'W', 'W', 'W', 0})),
                           Record32({108, 0, 10, 50, 3, 0, GM_COMPATIBLE, 0x3F800000, 0x3F800000, 0, 0, 100, 100},
                                    {'W', 0, 'W', 0, 'W', 0, 0, 0})),
             PICTYPE_ENHMETAFILE},
            {"emf regions", EmfDrawn([](HDC dc) { DrawRegions(dc, true); }), PICTYPE_ENHMETAFILE},
            {"emf brushes and pens", EmfDrawn([](HDC dc) {
                 // A black diagonal-cross hatch fills one rectangle, then no brush leaves an inner
                 // rectangle with only its black outline.
                 HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
                 HGDIOBJ old = SelectObject(dc, hatch);
                 Rectangle(dc, 10, 10, 90, 90);
                 SelectObject(dc, GetStockObject(NULL_BRUSH));
                 Rectangle(dc, 20, 20, 80, 80);
                 SelectObject(dc, old);
                 DeleteObject(hatch);
             }), PICTYPE_ENHMETAFILE},
            {"emf blits", EmfDrawn([](HDC dc) {
                 Source src;
                 // Left half a copy of the source; top right the source's 10 x 10 corner stretched
                 // to 50 x 50; bottom right black from a pattern blit.
                 BitBlt(dc, 0, 0, 50, 100, src.dc, 0, 0, SRCCOPY);
                 StretchBlt(dc, 50, 0, 50, 50, src.dc, 0, 0, 10, 10, SRCCOPY);
                 PatBlt(dc, 50, 50, 50, 50, BLACKNESS);
             }), PICTYPE_ENHMETAFILE},
            {"emf colour spaces and escapes", [] {
                 Bytes b = EmfDrawn([](HDC) {});
                 // Handle count 2 in the header, so the records below may make, select and delete
                 // handle 1.
                 Put16(b, 56, 2);  // one handle of its own
                 // A 328-byte colour space: signature, version 0x400, its size, and sRGB as its
                 // type; the rest zero.
                 Bytes space(328, 0);
                 Put32(space, 0, LCS_SIGNATURE), Put32(space, 4, 0x400), Put32(space, 8, 328), Put32(space, 12, LCS_sRGB);
                 // The 588-byte wide colour space plus two words: flags at 588 and a data length
                 // at 592.
                 Bytes spaceW(588 + 8, 0);
                 Put32(spaceW, 0, LCS_SIGNATURE), Put32(spaceW, 4, 0x400), Put32(spaceW, 8, 588), Put32(spaceW, 12, LCS_sRGB);
                 // Inside its record these bytes start at 12, so this length sits at 604, where
                 // "profile one byte more" adds to it.
                 Put32(spaceW, 592, 4);  // after the flags, 4 bytes of profile
                 // Growing to 600 bytes fills the 4 profile bytes with 0x11.
                 spaceW.resize(600, 0x11);
                 const Bytes name = {'s', 'r', 'g', 'b', '.', 'i', 'c', 'm'}, data = {1, 2, 3, 4, 5, 6, 7, 8};
                 // Handle 1 is made, selected, deleted, made again with a profile and deleted
                 // again, so it is free each time it is made; edits naming handle 2 reach past a
                 // table of 2.
                 for (const Bytes& r : {Record32({99, 0, 1}, space), Record32({100, 0, 1}), Record32({101, 0, 1}),
                                        Record32({122, 0, 1}, spaceW), Record32({101, 0, 1}),
                                        Record32({112, 0, 0, 8, 0}, name), Record32({113, 0, 0, 4, 4}, data),
                                        Record32({111, 0, 0x8000000F, 0, 0, 0}), Record32({121, 0, 0, 0, 8, 0}, name),
                                        Record32({105, 0, 0x1234, 8}, data), Record32({106, 0, 0x1234, 8}, data),
                                        Record32({110, 0, 0x1234, 8, 4}, Bytes{'d', 'r', 'v', 0, 0, 0, 0, 0, 1, 2, 3, 4}),
                                        Record32({102, 0, 8}, data), Record32({103, 0, 0, 0, 100, 100, 8}, data),
                                        Record32({104, 0}, Bytes(40, 0))})
                     b = WithEmfRecord(b, r);
                 return b;
             }(), PICTYPE_ENHMETAFILE},
            {"emf with 32-bit polys", WithEmfRecord(WithEmfRecord(Emf(), EmfPoly32(4, 3, 0)), EmfPoly32(7, 3, 0)),
             PICTYPE_ENHMETAFILE},
            {"wmf with a poly-polygon", WithWmfRecord(PlaceableWmf(), WmfPolyPolygon()), PICTYPE_METAFILE},
            {"emf with run-length bits", [] {  // stretched to 0,0 4 x 2: a run per row of an 8-bit bitmap
                 // Twenty words, 80 bytes of fixed part; among them the bitmap info's offset 80
                 // and size 48 (a 40-byte header and two colours), then the bits' offset 128 and
                 // size 8.
                 Bytes r = Record32({81, 0, 0, 0, 4, 2, 0, 0, 0, 0, 4, 2, 80, 48, 128, 8, DIB_RGB_COLORS, SRCCOPY, 4, 2});
                 // BmpRle8's header; its image size at 20 lies at 80 + 20 in the record, which
                 // "run-length data past its size" sets to 12, four more than the 8 bytes of runs.
                 const Bytes info = Info(4, 2, 8, 1, 8, 2);
                 r.insert(r.end(), info.begin(), info.end());
                 // The two colours and the 8 run bytes fill the record to 136 bytes.
                 r.insert(r.end(), {0, 0, 255, 0, 255, 0, 0, 0, 4, 1, 0, 0, 4, 0, 0, 1});
                 // The size is rewritten after the appends; the placeholder from Record32 counted
                 // only the fixed part.
                 Put32(r, 4, std::uint32_t(r.size()));
                 return WithEmfRecord(Emf(), r);
             }(), PICTYPE_ENHMETAFILE},
            {"wmf regions", WithWmfRecord(WmfDrawn([](HDC dc) { DrawRegions(dc, false); }), Record16(0x012C, {0})),
             PICTYPE_METAFILE},
            {"wmf blits", [] {
                 Bytes b = WmfDrawn([](HDC dc) {
                     Source src;
                     BitBlt(dc, 0, 0, 50, 100, src.dc, 0, 0, SRCCOPY);
                     StretchBlt(dc, 50, 0, 50, 50, src.dc, 0, 0, 10, 10, SRCCOPY);
                     BITMAPINFO bi{};
                     bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32};
                     bi.bmiHeader.biSizeImage = 16;  // GDI here records only the bytes this counts
                     // A 32-bit DIB pixel keeps red in bits 16 to 23 and blue in 0 to 7, the
                     // reverse of COLORREF, so red and blue trade places; all four pixels are
                     // alike.
                     const std::uint32_t pixels[4] = {kSource >> 16 | (kSource & 0xFF00) | (kSource & 0xFF) << 16,
                                                      pixels[0], pixels[0], pixels[0]};
                     // Both calls record the 2 x 2 bitmap with the 16 pixel bytes the header
                     // counts.
                     StretchDIBits(dc, 0, 0, 50, 50, 0, 0, 2, 2, pixels, &bi, DIB_RGB_COLORS, SRCCOPY);
                     SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, pixels, &bi, DIB_RGB_COLORS);
                     // The black brush is what the appended pattern blit paints with.
                     SelectObject(dc, GetStockObject(BLACK_BRUSH));
                 });
                 // Without a bitmap: a pattern blit of 12 words, a stretch of 14.
                 b = WithWmfRecord(b, Record16(0x0940, {0x0021, 0x00F0, 0, 0, 0, 50, 50, 50, 50}));
                 // The pattern blit's last four parameters, 50 each, place a 50 x 50 block at
                 // 50,50, which the check at 75,75 expects black. The 11 parameters of the stretch
                 // make 14 words.
                 return WithWmfRecord(b, Record16(0x0B41, {0x0021, 0x00F0, 10, 10, 0, 0, 0, 1, 1, 0, 0}));
             }(), PICTYPE_METAFILE},
            {"wmf with a pattern brush", WmfDrawn([](HDC dc) {
                 // The header followed directly by its rows, the packed layout
                 // CreateDIBPatternBrushPt reads.
                 struct {
                     BITMAPINFOHEADER h;
                     std::uint8_t rows[8][24];
                 } packed{{sizeof(BITMAPINFOHEADER), 8, 8, 1, 24}, {}};
                 // Eight 3-byte pixels fill a 24-byte row, a multiple of 4, so rows need no
                 // padding; every pixel is kSource.
                 for (auto& row : packed.rows)
                     for (int x = 0; x < 8; ++x)
                         row[3 * x] = GetBValue(kSource), row[3 * x + 1] = GetGValue(kSource), row[3 * x + 2] = GetRValue(kSource);
                 // The brush fills the rectangle over the whole 100 x 100 window and is deleted
                 // once recorded.
                 HBRUSH brush = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
                 HGDIOBJ old = SelectObject(dc, brush);
                 Rectangle(dc, 0, 0, 100, 100);
                 SelectObject(dc, old);
                 DeleteObject(brush);
             }), PICTYPE_METAFILE},
            {"wmf old blits", [] {
                 Bytes b = PlaceableWmf();
                 // With a 16 x 2 1-bit bitmap after 8 parameters: the bitmap starts 22 bytes into
                 // the record, so "old blits" edits at 22 + n reach its fields (width at 2, height
                 // at 4, row bytes at 6, planes and bits at 8).
                 b = WithWmfRecord(b, Record16(0x0922, {0x0020, 0x00CC, 0, 0, 2, 16, 0, 0}, Bitmap16()));
                 // The stretching form has 10 parameters, so its bitmap starts at 26.
                 b = WithWmfRecord(b, Record16(0x0B23, {0x0020, 0x00CC, 2, 16, 0, 0, 20, 40, 10, 10}, Bitmap16()));
                 // Without a bitmap: 9 parameters make 12 words for the plain form and 11 make 14
                 // for the stretching one; the "12-word stretch" and "14-word bit blit" cases swap
                 // their functions.
                 b = WithWmfRecord(b, Record16(0x0922, {0x0062, 0x00FF, 0, 0, 0, 5, 5, 60, 60}));
                 return WithWmfRecord(b, Record16(0x0B23, {0x0062, 0x00FF, 2, 2, 0, 0, 0, 5, 5, 70, 70}));
             }(), PICTYPE_METAFILE},
        };
        // A JPEG is checked up to its scan header; the entropy-coded data after it is the decoder's.
        for (Fixture& jpeg : f) {
            // Only fixtures whose names begin with "jpeg" are adjusted.
            if (std::strncmp(jpeg.name, "jpeg", 4) != 0) continue;
            const std::size_t sos = Find(jpeg.bytes, {0xFF, 0xDA});
            // The scan header's 2-byte big-endian length counts itself, so marker end plus length
            // is the first entropy-coded byte: a marker at 600 with length 12 gives 614.
            jpeg.soundFrom = sos + 2 + (jpeg.bytes.at(sos + 2) << 8 | jpeg.bytes.at(sos + 3));
        }
        // Extended pens (GDI records its pens as plain ones): a dashed solid
        // line along the bottom, a wide hatched one along the top.
        Fixture& pens = *std::find_if(f.begin(), f.end(), [](const Fixture& x) {
            return std::strcmp(x.name, "emf brushes and pens") == 0;
        });
        // Handle count 2, so the pens below can live in handle 1.
        Put16(pens.bytes, 56, 2);
        const auto pen = [](std::uint32_t style, std::uint32_t width, std::uint32_t brush, COLORREF colour,
                            std::uint32_t hatch, std::uint32_t y, const Bytes& entries) {
            // A pen made in handle 1 with zero bitmap fields, style, width, brush style, colour
            // and hatch at 28 to 44 and the entry count at 48; then selected, used from (0, y) to
            // (100, y), replaced by the stock object 0x80000007 and deleted, freeing handle 1 for
            // the next pen.
            return std::vector<Bytes>{
                Record32({95, 0, 1, 0, 0, 0, 0, style, width, brush, colour, hatch, std::uint32_t(entries.size() / 4)},
                         entries),
                Record32({37, 0, 1}), Record32({27, 0, 0, y}), Record32({54, 0, 100, y}),
                Record32({37, 0, 0x80000007}), Record32({40, 0, 1})};
        };
        // First pen: style entries 6 and 2, 3 wide, solid blue, at y 95; second: 8 wide, a red
        // cross hatch, at y 5. The checks want at least 50 non-white pixels in the bottom and top
        // bands.
        for (const auto& records : {pen(PS_GEOMETRIC | PS_USERSTYLE, 3, BS_SOLID, RGB(0, 0, 255), 0, 95,
                                        {6, 0, 0, 0, 2, 0, 0, 0}),
                                    pen(PS_GEOMETRIC | PS_SOLID, 8, BS_HATCHED, RGB(255, 0, 0), HS_CROSS, 5, {})})
            for (const Bytes& r : records) pens.bytes = WithEmfRecord(pens.bytes, r);
        // A GIF whose last image is whole may lack its trailer.
        for (Fixture& gif : f)
            if (std::strncmp(gif.name, "gif", 3) == 0 && gif.bytes.back() == 0x3B) gif.soundFrom = gif.bytes.size() - 1;
        return f;
    }
};

// Each fixture must pass the check, load as the expected picture type and render.
TEST_F(PictureCheck, ValidPicturesOfEachKindLoad) {
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        // More than the 8 bytes of the persisted header for every fixture.
        ASSERT_GT(f.bytes.size(), 8u);
        // The check on raw bytes and the loader are tested apart; each must accept.
        EXPECT_TRUE(StoredPictureSound(f.bytes.data(), f.bytes.size()));
        IPicture* pic = PictureFromBytes(f.bytes);
        ASSERT_NE(pic, nullptr);
        // Starting at PICTYPE_NONE keeps a failed call from leaving a matching value.
        SHORT type = PICTYPE_NONE;
        EXPECT_EQ(pic->get_Type(&type), S_OK);
        EXPECT_EQ(type, f.type);
        // Drawn into a bitmap: a metafile's records are played only now.
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateBitmap(40, 40, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        pic->get_Width(&w);
        pic->get_Height(&h);
        // The source starts at y = h with height -h: the picture's units grow upward, so this
        // draws it upright over the 40 x 40 bitmap.
        EXPECT_EQ(pic->Render(dc, 0, 0, 40, 40, 0, h, w, -h, nullptr), S_OK);
        // The bitmap is deselected before deletion, then the context freed.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        pic->Release();
    }
    // A bare standard metafile header is checked the same way.
    const Bytes wmf = MetafileBits();
    // Without the 22-byte placeable header the check still accepts it.
    EXPECT_TRUE(StoredPictureSound(wmf.data(), wmf.size()));
}

// Pictures drawn by GDI with each kind of record load and draw what was
// drawn: rendered over white into 100 x 100 pixels.
TEST_F(PictureCheck, PicturesOfEachRecordKindDrawWhatWasDrawn) {
    const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
                   kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0);
    struct Case {
        const char* fixture;
        RECT box;          // pixels looked at
        COLORREF colour;   // within 48 in each channel
        int atLeast;       // of the box's pixels; when negative, -atLeast of other colours
    } cases[] = {
        {"emf gradients", {1, 25, 2, 26}, kRed, 1},
        {"emf gradients", {98, 25, 99, 26}, kBlue, 1},
        {"emf gradients", {10, 60, 11, 61}, RGB(0, 160, 0), 1},
        {"emf gradients", {90, 90, 91, 91}, kWhite, 1},
        // Masked blits draw (GDI here writes a mask without its colour table).
        {"emf mask blits", {0, 0, 50, 50}, kWhite, -50 * 50},
        {"emf mask blits", {75, 25, 76, 26}, kBlack, 1},
        {"emf mask blits", {50, 75, 51, 76}, kSource, 1},
        {"emf parallelogram blits", {50, 25, 51, 26}, kSource, 1},
        {"emf parallelogram blits", {0, 50, 100, 100}, kWhite, -50 * 100},
        {"emf poly-text", {0, 0, 100, 100}, kBlack, 20},
        {"emf poly-text", {10, 50, 60, 80}, kBlack, 10},
        {"emf poly-text", {70, 10, 100, 100}, kWhite, 30 * 90},
        {"emf regions", {25, 25, 26, 26}, kRed, 1},
        {"emf regions", {51, 25, 52, 26}, kBlue, 1},
        {"emf regions", {75, 25, 76, 26}, kWhite, 1},
        {"emf regions", {25, 75, 26, 76}, kBlack, 1},
        {"emf regions", {75, 75, 76, 76}, kGreen, 1},
        {"emf brushes and pens", {20, 20, 80, 80}, kBlack, 100},
        {"emf brushes and pens", {0, 90, 100, 100}, kWhite, -50},
        {"emf brushes and pens", {0, 0, 100, 9}, kWhite, -50},
        {"emf blits", {25, 50, 26, 51}, kSource, 1},
        {"emf blits", {75, 25, 76, 26}, kSource, 1},
        {"emf blits", {75, 75, 76, 76}, kBlack, 1},
        {"wmf regions", {25, 25, 26, 26}, kRed, 1},
        {"wmf regions", {51, 25, 52, 26}, kBlue, 1},
        {"wmf regions", {75, 25, 76, 26}, kWhite, 1},
        {"wmf regions", {25, 75, 26, 76}, kBlack, 1},
        {"wmf regions", {75, 75, 76, 76}, kGreen, 1},
        {"wmf blits", {25, 50, 26, 51}, kSource, 1},
        {"wmf blits", {75, 25, 76, 26}, kSource, 1},
        {"wmf blits", {75, 75, 76, 76}, kBlack, 1},
        {"wmf with a pattern brush", {50, 50, 51, 51}, kSource, 1},
        {"bmp os/2 64", {50, 50, 51, 51}, RGB(0x40, 0x40, 0x40), 1},
    };
    // Built once; the cases only read the fixtures.
    const std::vector<Fixture> fixtures = Fixtures();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " at " + std::to_string(c.box.left) + "," + std::to_string(c.box.top));
        const auto f = std::find_if(fixtures.begin(), fixtures.end(),
                                    [&](const Fixture& x) { return std::strcmp(x.name, c.fixture) == 0; });
        // A misspelt fixture name stops the test here.
        ASSERT_NE(f, fixtures.end());
        IPicture* pic = PictureFromBytes(f->bytes);
        ASSERT_NE(pic, nullptr);
        BITMAPINFO bi{};
        // A negative height stores rows top-down, so px[y * 100 + x] is column x of row y counted
        // from the top.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -100, 1, 32};
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto* px = static_cast<std::uint32_t*>(bits);
        // 0xFFFFFF is white: blue in the low byte, red in bits 16 to 23.
        std::fill_n(px, 100 * 100, 0xFFFFFFu);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        pic->get_Width(&w);
        pic->get_Height(&h);
        EXPECT_EQ(pic->Render(dc, 0, 0, 100, 100, 0, h, w, -h, nullptr), S_OK);
        // GdiFlush makes drawing GDI has batched reach the bits before they are read.
        GdiFlush();
        int matching = 0;
        for (int y = c.box.top; y < c.box.bottom; ++y)
            for (int x = c.box.left; x < c.box.right; ++x) {
                const std::uint32_t v = px[y * 100 + x];
                const auto close = [](int a, int b) { return std::abs(a - b) <= 48; };
                // Each channel within 48: for kGreen, green 112 to 208 with red and blue no more
                // than 48.
                matching += close(v >> 16 & 0xFF, GetRValue(c.colour)) && close(v >> 8 & 0xFF, GetGValue(c.colour)) &&
                            close(v & 0xFF, GetBValue(c.colour));
            }
        // A negative count asks for pixels that do not match: the top-left 50 x 50 box of "emf
        // mask blits" has 2500 pixels, all of which must differ from white.
        if (c.atLeast < 0) matching = (c.box.right - c.box.left) * (c.box.bottom - c.box.top) - matching;
        // On failure the box's centre pixel is printed in hex.
        EXPECT_GE(matching, std::abs(c.atLeast)) << "centre of box " << std::hex << px[(c.box.top + c.box.bottom) / 2 * 100 +
                                                                            (c.box.left + c.box.right) / 2];
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        pic->Release();
    }
}

TEST_F(PictureCheck, EveryCutOfAPictureLoadsAsNone) {
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        // A soundFrom of 0 stands for the whole length.
        const std::size_t sound = f.soundFrom ? f.soundFrom : f.bytes.size();
        // n starts at 0, so an empty buffer is tried; the full length is not.
        for (std::size_t n = 0; n < f.bytes.size(); ++n) {
            // A copy of exactly n bytes, so reading past it is caught by the heap.
            const Bytes cut(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(n));
            const bool loaded = Loads(cut);
            // Cuts at or past `sound` are loaded but no outcome is expected.
            if (n < sound) {
                EXPECT_FALSE(loaded) << "cut at " << n;
                EXPECT_FALSE(StoredPictureSound(cut.data(), cut.size())) << "cut at " << n;
            }
        }
    }
}

TEST_F(PictureCheck, HeadersThatDisagreeWithTheBytesLoadAsNone) {
    using Edit = std::function<void(Bytes&)>;
    // Edits writing a fixed value at a fixed offset, e.g. u32(10, 0) for a BMP's pixel offset.
    const auto u32 = [](std::size_t at, std::uint32_t v) -> Edit { return [=](Bytes& b) { Put32(b, at, v); }; };
    const auto u16 = [](std::size_t at, std::uint32_t v) -> Edit { return [=](Bytes& b) { Put16(b, at, v); }; };
    const auto u8 = [](std::size_t at, std::uint8_t v) -> Edit { return [=](Bytes& b) { b.at(at) = v; }; };
    // An offset from a marker's first occurrence: for a JPEG frame marker at i, its length is at i
    // + 2, precision i + 4, height i + 5, width i + 7, component count i + 9.
    const auto at = [](Bytes marker, std::size_t plus, std::function<void(Bytes&, std::size_t)> put) -> Edit {
        return [=](Bytes& b) { put(b, Find(b, marker) + plus); };
    };
    // The first record after an enhanced metafile's header.
    const auto emfRecord = [](std::uint32_t length) -> Edit {
        // The header's size at 4 is the first record's offset, and that record's size lies 4 bytes
        // on.
        return [=](Bytes& b) { Put32(b, Get32(b, 4) + 4, length); };
    };
    // A field of the nth record of a kind in an enhanced or placeable metafile.
    using RecordEdit = std::function<void(Bytes&, std::size_t record, std::uint32_t size)>;
    // Finds the nth record of a type and passes its byte size on. The ASSERT returns only from
    // this lambda; the loop's HasFatalFailure check then ends the cases.
    const auto emfEdit = [](std::uint32_t type, int nth, RecordEdit edit) -> Edit {
        return [=](Bytes& b) {
            const std::size_t r = EmfRecordAt(b, type, nth);
            ASSERT_LT(r, b.size()) << "record " << type;
            edit(b, r, Get32(b, r + 4));
        };
    };
    // Offsets count from the record's start: emf32(118, 24, v) sets the first gradient record's
    // vertex count.
    const auto emf32 = [&](std::uint32_t type, std::size_t field, std::uint32_t v, int nth = 0) {
        return emfEdit(type, nth, [=](Bytes& b, std::size_t r, std::uint32_t) { Put32(b, r + field, v); });
    };
    // The delta is added as unsigned and wraps, so -4 lowers a byte count by 4.
    const auto emfAdd = [&](std::uint32_t type, std::size_t field, std::int32_t delta, int nth = 0) {
        return emfEdit(type, nth, [=](Bytes& b, std::size_t r, std::uint32_t) { Put32(b, r + field, Get32(b, r + field) + delta); });
    };
    // The record's size less 4 bytes, and the file's.
    const auto emfCut = [&](std::uint32_t type) {
        // Removes the record's last 4 bytes and lowers its size and the header's total bytes at
        // 48; the record count stays.
        return emfEdit(type, 0, [](Bytes& b, std::size_t r, std::uint32_t size) {
            b.erase(b.begin() + std::ptrdiff_t(r + size - 4), b.begin() + std::ptrdiff_t(r + size));
            Put32(b, r + 4, size - 4);
            Put32(b, 48, Get32(b, 48) - 4);
        });
    };
    // The same for standard metafile records; the size passed on is in bytes, twice the word
    // count.
    const auto wmfEdit = [](std::uint32_t function, int nth, RecordEdit edit) -> Edit {
        return [=](Bytes& b) {
            const std::size_t r = WmfRecordAt(b, function, nth);
            ASSERT_LT(r, b.size()) << "record " << function;
            edit(b, r, 2 * Get32(b, r));
        };
    };
    const auto wmf16 = [&](std::uint32_t function, std::size_t field, std::uint32_t v, int nth = 0) {
        return wmfEdit(function, nth, [=](Bytes& b, std::size_t r, std::uint32_t) { Put16(b, r + field, v); });
    };
    const auto wmfAdd = [&](std::uint32_t function, std::size_t field, std::int32_t delta, int nth = 0) {
        return wmfEdit(function, nth, [=](Bytes& b, std::size_t r, std::uint32_t) {
            // A 16-bit read, add and store: wmfAdd(0x0538, 6, 1) makes the poly-polygon's count 3.
            Put16(b, r + field, (b[r + field] | b[r + field + 1] << 8) + delta);
        });
    };
    // The record's size less `words`, and the file's.
    const auto wmfCut = [&](std::uint32_t function, std::uint32_t words) {
        return wmfEdit(function, 0, [=](Bytes& b, std::size_t r, std::uint32_t n) {
            b.erase(b.begin() + std::ptrdiff_t(r + n - 2 * words), b.begin() + std::ptrdiff_t(r + n));
            Put32(b, r, n / 2 - words);
            // The file size in words at 22 + 6 drops too; the largest-record field is left as it
            // was.
            Put32(b, 22 + 6, Get32(b, 22 + 6) - words);
        });
    };
    // Replaces the fixture with a fresh Emf() plus the record, so only that record is under test.
    const auto withEmf = [](Bytes record) -> Edit { return [=](Bytes& b) { b = WithEmfRecord(Emf(), record); }; };
    // 6 + 16 = 22.
    const std::size_t icon2 = 6 + 16;  // the second directory entry
    // 6 + 2 * 16 = 38.
    const std::size_t image1 = 38;     // the first icon image
    // In BMP fixtures the info fields sit at 14 plus their offset: size 14, width 18, height 22,
    // planes 26, bits 28, compression 30, image size 34, colours 46. In Emf() the frame's right is
    // at 32, the signature at 40, total bytes at 48, handles at 56, the description's length and
    // offset at 60 and 64, the device width at 72.
    struct Case {
        const char* fixture;
        const char* what;
        // Must change the bytes; an edit writing the value already there fails the ASSERT below.
        Edit edit;
    } cases[] = {
        {"bmp 24", "signature", u8(1, 'N')},
        {"bmp 24", "pixel offset 0", u32(10, 0)},
        {"bmp 24", "pixel offset inside the header", u32(10, 53)},
        {"bmp 24", "pixel offset leaves too few rows", u32(10, 55)},
        {"bmp 24", "pixel offset past the file", u32(10, 0xFFFFFFF0)},
        {"bmp 24", "header size 0", u32(14, 0)},
        {"bmp 24", "header size 39", u32(14, 39)},
        {"bmp 24", "header size 64", u32(14, 64)},
        {"bmp 24", "header size past the file", u32(14, 0xFFFFFFFF)},
        {"bmp 24", "width 0", u32(18, 0)},
        {"bmp 24", "width leaves too few rows", u32(18, 5)},
        {"bmp 24", "width negative", u32(18, 0xFFFFFFFF)},
        {"bmp 24", "width huge", u32(18, 0x7FFFFFFF)},
        {"bmp 24", "height 0", u32(22, 0)},
        {"bmp 24", "height one more", u32(22, 3)},
        {"bmp 24", "height -3", u32(22, std::uint32_t(-3))},
        {"bmp 24", "height most negative", u32(22, 0x80000000)},
        {"bmp 24", "height huge", u32(22, 0x7FFFFFFF)},
        {"bmp 24", "planes 0", u16(26, 0)},
        {"bmp 24", "planes 2", u16(26, 2)},
        {"bmp 24", "bit count 0", u16(28, 0)},
        {"bmp 24", "bit count 7", u16(28, 7)},
        {"bmp 24", "bit count 48", u16(28, 48)},
        {"bmp 24", "24 bits marked rle8", u32(30, 1)},
        {"bmp 24", "24 bits marked rle4", u32(30, 2)},
        {"bmp 24", "24 bits with masks", u32(30, 3)},
        {"bmp 24", "jpeg inside", u32(30, 4)},
        {"bmp 24", "compression unknown", u32(30, 0xFFFFFFFF)},
        {"bmp 24", "colour table past the file", u32(46, 0xFFFFFFFF)},
        {"bmp 8 palette", "colours past 256", u32(46, 257)},
        {"bmp 8 palette", "colours 0xFFFFFFFF", u32(46, 0xFFFFFFFF)},
        {"bmp 8 palette", "colours over the pixels", u32(46, 3)},
        {"bmp 8 palette", "8 bits marked rle4", u32(30, 2)},
        {"bmp 8 palette", "8 bits with masks", u32(30, 3)},
        {"bmp rle8", "data size 0", u32(34, 0)},
        {"bmp rle8", "data size past the file", u32(34, 9)},
        {"bmp rle8", "data size huge", u32(34, 0xFFFFFFFF)},
        {"bmp rle8", "top-down", u32(22, std::uint32_t(-2))},
        {"bmp rle8", "width past the side bound", u32(18, 40000)},
        {"bmp rle8", "pixels past the budget", [](Bytes& b) { Put32(b, 18, 30000), Put32(b, 22, 30000); }},
        {"bmp rle4", "4 bits marked rle8", u32(30, 1)},
        {"bmp rle4", "colours past 16", u32(46, 17)},
        {"bmp 16 bitfields", "masks on 24 bits", u16(28, 24)},
        {"bmp 16 bitfields", "masks on 8 bits", u16(28, 8)},
        {"bmp 32 v5 top-down", "header size 125", u32(14, 125)},
        {"bmp 32 v5 top-down", "header size 120", u32(14, 120)},
        {"bmp core 1", "header size 13", u32(14, 13)},
        {"bmp core 1", "16 bits", u16(24, 16)},
        {"bmp core 1", "width 0", u16(18, 0)},
        {"bmp core 1", "width leaves too few rows", u16(18, 33)},
        {"icon", "reserved word", u16(0, 1)},
        {"icon", "type 3", u16(2, 3)},
        {"icon", "no images", u16(4, 0)},
        {"icon", "directory past the file", u16(4, 0xFFFF)},
        {"icon", "image size 0", u32(6 + 8, 0)},
        {"icon", "image size past the file", u32(6 + 8, 0xFFFFFFFF)},
        {"icon", "image offset 0", u32(6 + 12, 0)},
        {"icon", "image offset past the file", u32(6 + 12, 0xFFFFFFF0)},
        {"icon", "second image crosses the end", u32(icon2 + 12, 0x80)},
        {"icon", "first image without its mask rows", [](Bytes& b) { Put32(b, 6 + 8, Get32(b, 6 + 8) - 8); }},
        {"icon", "second image size one more", [](Bytes& b) { Put32(b, icon2 + 8, Get32(b, icon2 + 8) + 1); }},
        {"icon", "image header size 0", u32(image1, 0)},
        {"icon", "image header size huge", u32(image1, 0xFFFFFFFF)},
        {"icon", "image width 0", u32(image1 + 4, 0)},
        {"icon", "image width leaves too few rows", u32(image1 + 4, 1000)},
        {"icon", "image height top-down", u32(image1 + 8, std::uint32_t(-4))},
        {"icon", "image height huge", u32(image1 + 8, 0x7FFFFFFF)},
        {"icon", "image bit count 7", u16(image1 + 14, 7)},
        {"icon", "image run-length", u32(image1 + 16, 1)},
        {"icon", "4-bit image run-length", [](Bytes& b) { Put32(b, Get32(b, icon2 + 12) + 16, 2); }},
        {"icon", "second image colours past 16", [](Bytes& b) { Put32(b, Get32(b, icon2 + 12) + 32, 17); }},
        {"cursor", "image offset past the file", u32(6 + 12, 0xFFFFFF00)},
        {"cursor", "image width 0", u32(image1 + 4, 0)},
        {"placeable wmf", "empty box", u16(10, 0)},
        {"placeable wmf", "zero per inch", u16(14, 0)},
        {"placeable wmf", "type 3", u16(22, 3)},
        {"placeable wmf", "header words 8", u16(24, 8)},
        {"placeable wmf", "version", u16(26, 0x200)},
        {"placeable wmf", "size past the file", u32(28, 0xFFFFFFFF)},
        {"placeable wmf", "size one word more", [](Bytes& b) { Put32(b, 28, Get32(b, 28) + 1); }},
        {"placeable wmf", "size below its header", u32(28, 5)},
        {"placeable wmf", "largest record 0", u32(34, 0)},
        {"placeable wmf", "largest record smaller than a record", u32(34, 3)},
        {"placeable wmf", "palette selected past the object table",
         [](Bytes& b) { b = WithWmfRecord(b, Record16(0x0234, {0x40})); }},
        {"placeable wmf", "extended text without its rectangle",
         [](Bytes& b) { b = WithWmfRecord(b, Record16(0x0A32, {10, 10, 2, ETO_OPAQUE}, {'a', 'b'})); }},
        {"placeable wmf", "font face unended",
         [](Bytes& b) { b = WithWmfRecord(b, Record16(0x02FB, {16, 0, 0, 0, 400, 0, 0, 0, 0}, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'})); }},
        {"placeable wmf", "escape data past the record",
         [](Bytes& b) { b = WithWmfRecord(b, Record16(0x0626, {0x0F, 4}, {1, 2})); }},
        {"placeable wmf", "record of 0 words", u32(40, 0)},
        {"placeable wmf", "record of 2 words", u32(40, 2)},
        {"placeable wmf", "record past the file", u32(40, 0xFFFFFFFF)},
        {"placeable wmf", "no end record", [](Bytes& b) { Put16(b, b.size() - 2, 0x0102); }},
        {"emf", "record type 2", u32(0, 2)},
        {"emf", "header size 0", u32(4, 0)},
        {"emf", "header size 87", u32(4, 87)},
        {"emf", "header size past the file", u32(4, 0xFFFFFFF0)},
        {"emf", "signature", u8(40, 'X')},
        {"emf", "bytes past the file", [](Bytes& b) { Put32(b, 48, std::uint32_t(b.size() + 4)); }},
        {"emf", "bytes huge", u32(48, 0xFFFFFFF0)},
        {"emf", "no handles", u16(56, 0)},
        {"emf", "description past the header", [](Bytes& b) { Put32(b, 60, 0x100000), Put32(b, 64, 88); }},
        {"emf", "description at a huge offset", [](Bytes& b) { Put32(b, 60, 1), Put32(b, 64, 0xFFFFFFF0); }},
        {"emf", "device width 0", u32(72, 0)},
        {"emf", "record of 0 bytes", emfRecord(0)},
        {"emf", "record of 6 bytes", emfRecord(6)},
        {"emf", "record past the file", emfRecord(0xFFFFFFF0)},
        {"emf", "no end record", [](Bytes& b) { Put32(b, b.size() - 20, 0x77); }},
        {"emf", "records of 14 bytes", [](Bytes& b) {
             // 12 bytes of words plus 2 of tail give 14, not a multiple of 4; two such records
             // throw every later record off 4-byte alignment.
             const Bytes odd = Record32({37, 0, 0x80000007}, {0, 0});
             b = WithEmfRecord(WithEmfRecord(b, odd), odd);
         }},
        {"emf", "frame's right before its left", u32(32, 0xFFFFFFFF)},
        {"emf with run-length bits", "run-length data past its size", emf32(81, 80 + 20, 12)},
        {"emf", "end record's palette past the record", [](Bytes& b) { Put32(b, b.size() - 12, 100); }},
        {"emf", "comment data past the record", withEmf(Record32({70, 0, 8}, {1, 2, 3, 4}))},
        {"emf", "poly-draw's point types past the record", withEmf(Record32({56, 0, 0, 0, 100, 100, 4}, Bytes(32, 0)))},
        {"emf", "stretch blit's fixed part cut", withEmf(Zeros(77, 104))},
        {"emf", "text out's fixed part cut", withEmf(Zeros(84, 72))},
        {"emf", "extended pen's fixed part cut", [](Bytes& b) {
             // 48 bytes, 4 short of the pen's 52-byte fixed part.
             Bytes pen = Zeros(95, 48);
             // Handle 1 and a handle count of 2, so only the short fixed part is at fault.
             Put32(pen, 8, 1);
             b = WithEmfRecord(Emf(), pen);
             Put16(b, 56, 2);
         }},
        {"emf", "palette entries set past the record", [](Bytes& b) {
             // Handle 1, start 0, 2 entries, but only 4 bytes, one entry, follow.
             b = WithEmfRecord(Emf(), Record32({50, 0, 1, 0, 2}, {0, 0, 0, 0}));
             Put16(b, 56, 2);
         }},
        {"emf", "palette entries past the record", [](Bytes& b) {
             // Handle 1, then a word holding 0x300 in its low half and 2 entries in its high half,
             // with room for one.
             b = WithEmfRecord(Emf(), Record32({49, 0, 1, 0x00020300}, {0, 0, 0, 0}));
             Put16(b, 56, 2);
         }},
        {"emf", "poly-polyline's counts past the record", withEmf(Record32({7, 0, 0, 0, 100, 100, 2, 20, 0}))},
        {"wmf with a polyline", "point count past the record", [](Bytes& b) { Put16(b, b.size() - 6 - 20 + 6, 0x7FFF); }},
        {"wmf with a polyline", "point count one more", [](Bytes& b) { Put16(b, b.size() - 6 - 20 + 6, 4); }},
        {"wmf with a polyline", "text out without its position",
         [](Bytes& b) { b = WithWmfRecord(b, Record16(0x0521, {2}, {'a', 'b'})); }},
        {"wmf with a polyline", "unknown record", [](Bytes& b) { Put16(b, b.size() - 6 - 20 + 4, 0x0999); }},
        {"emf with a polyline", "point count past the record",
         [](Bytes& b) { Put32(b, b.size() - 20 - 40 + 24, 0x00FFFFFF); }},
        {"emf with a polyline", "record shorter than its points",
         [](Bytes& b) { Put32(b, b.size() - 20 - 40 + 24, 4); }},
        {"emf with a polyline", "object selected past the handle table",
         [](Bytes& b) { b = WithEmfRecord(b, {37, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0x40}); }},
        {"emf with a polyline", "object made in the file's own handle", [](Bytes& b) {
             // A 28-byte record whose handle field stays 0.
             Bytes pen(28, 0);
             Put32(pen, 0, 38), Put32(pen, 4, 28);
             b = WithEmfRecord(b, pen);
         }},
        {"wmf with a polyline", "object selected past the object table",
         [](Bytes& b) { b = WithWmfRecord(b, {4, 0, 0, 0, 0x2D, 0x01, 0x00, 0x40}); }},
        {"emf with a polyline", "unknown record", [](Bytes& b) { Put32(b, b.size() - 20 - 40, 0x3FF); }},
        {"gif", "signature", u8(4, '8')},
        {"gif", "screen width 0", u16(6, 0)},
        {"gif", "screen height 0", u16(8, 0)},
        {"gif", "screen huge", [](Bytes& b) { Put16(b, 6, 0xFFFF), Put16(b, 8, 0xFFFF); }},
        {"gif", "colour table past the file", u8(10, 0x87)},
        {"gif", "extension past the file", u8(21, 0xFF)},
        {"gif", "image width 0", u16(32, 0)},
        {"gif", "image huge", [](Bytes& b) { Put16(b, 32, 0xFFFF), Put16(b, 34, 0xFFFF); }},
        {"gif", "local colour table past the file", u8(36, 0x87)},
        {"gif", "code size 0", u8(37, 0)},
        {"gif", "code size 12", u8(37, 12)},
        {"gif", "data block past the file", u8(38, 0xFF)},
        {"gif", "unknown block", u8(42, 0x00)},
        {"jpeg", "not a start of image", u8(1, 0xD9)},
        {"jpeg", "first segment past the file", u16(4, 0xFFFF)},
        {"jpeg", "first segment length 1", [](Bytes& b) { PutBe16(b, 4, 1); }},
        {"jpeg", "frame height 0", at({0xFF, 0xC0}, 5, [](Bytes& b, std::size_t i) { PutBe16(b, i, 0); })},
        {"jpeg", "frame width 0", at({0xFF, 0xC0}, 7, [](Bytes& b, std::size_t i) { PutBe16(b, i, 0); })},
        {"jpeg", "frame huge",
         at({0xFF, 0xC0}, 5, [](Bytes& b, std::size_t i) { PutBe16(b, i, 0xFFFF), PutBe16(b, i + 2, 0xFFFF); })},
        {"jpeg", "frame precision 9", at({0xFF, 0xC0}, 4, [](Bytes& b, std::size_t i) { b[i] = 9; })},
        {"jpeg", "no components", at({0xFF, 0xC0}, 9, [](Bytes& b, std::size_t i) { b[i] = 0; })},
        {"jpeg", "frame of no components, its length agreeing", at({0xFF, 0xC0}, 0, [](Bytes& b, std::size_t i) {
             // Frame length 8 counts its own 2 bytes, precision, height, width and the component
             // count; the 3-byte component specs after i + 10 are erased, so length and bytes
             // agree.
             const std::size_t components = b[i + 9];
             PutBe16(b, i + 2, 8), b[i + 9] = 0;
             b.erase(b.begin() + std::ptrdiff_t(i + 10), b.begin() + std::ptrdiff_t(i + 10 + 3 * components));
         })},
        {"jpeg", "five components", at({0xFF, 0xC0}, 9, [](Bytes& b, std::size_t i) { b[i] = 5; })},
        {"jpeg", "frame length past the file", at({0xFF, 0xC0}, 2, [](Bytes& b, std::size_t i) { PutBe16(b, i, 0xFFF0); })},
        {"jpeg", "no frame", at({0xFF, 0xC0}, 1, [](Bytes& b, std::size_t i) { b[i] = 0xE5; })},
        {"jpeg", "scan of no components", at({0xFF, 0xDA}, 4, [](Bytes& b, std::size_t i) { b[i] = 0; })},
        {"jpeg", "scan header longer than its components",
         at({0xFF, 0xDA}, 2, [](Bytes& b, std::size_t i) { PutBe16(b, i, (b[i] << 8 | b[i + 1]) + 2); })},
        {"png", "signature", u8(1, 'Q')},
        {"png", "header length", [](Bytes& b) { PutBe32(b, 8, 12); }},
        {"png", "width 0", [](Bytes& b) { PutBe32(b, 16, 0); }},
        {"png", "height huge", [](Bytes& b) { PutBe32(b, 20, 0x7FFFFFFF); }},
        {"png", "height one past the side bound", [](Bytes& b) { PutBe32(b, 20, 32768); }},
        {"png", "width one past the side bound", [](Bytes& b) { PutBe32(b, 16, 32768); }},
        {"png", "depth 3", u8(24, 3)},
        {"png", "colour type 5", u8(25, 5)},
        {"png", "palette of depth 16", [](Bytes& b) { b[24] = 16, b[25] = 3; }},
        {"png", "data chunk past the file",
         at({'I', 'D', 'A', 'T'}, 0, [](Bytes& b, std::size_t i) { PutBe32(b, i - 4, 0xFFFFFF00); })},
        {"png", "no end chunk", at({'I', 'E', 'N', 'D'}, 0, [](Bytes& b, std::size_t i) { b[i] = 'X'; })},
        {"png", "no data chunk", at({'I', 'D', 'A', 'T'}, 0, [](Bytes& b, std::size_t i) { b[i] = 'X'; })},
        {"persisted bmp", "length 0", u32(4, 0)},
        {"persisted bmp", "length one more", [](Bytes& b) { Put32(b, 4, std::uint32_t(b.size() - 7)); }},
        {"persisted bmp", "length huge", u32(4, 0xFFFFFFFF)},
        {"persisted bmp", "pixel offset past the file", u32(8 + 10, 0xFFFFFFF0)},
        {"persisted bmp", "persisted twice", [](Bytes& b) { b = Persisted(b); }},
        {"bmp 24", "header size 16", u32(14, 16)},
        {"bmp 24", "header size 36", u32(14, 36)},
        {"bmp os/2 64", "header size 62", u32(14, 62)},
        {"bmp os/2 64", "header size 68", [](Bytes& b) {
             // 78 = 14 + 64 is the end of the 64-byte header; 4 zero bytes there make it 68.
             b.insert(b.begin() + 78, 4, 0);
             // File size, pixel offset 82 = 14 + 68 and header size 68 all agree with the bytes.
             Put32(b, 2, std::uint32_t(b.size())), Put32(b, 10, 82), Put32(b, 14, 68);
         }},
        {"bmp 24", "1 bit with a third colour", [](Bytes& b) { b = BmpFile(Info(8, 2, 1, 0, 0, 3), Bytes(12, 0), Bytes(8, 0)); }},
        {"bmp os/2 64", "huffman coding", [](Bytes& b) { Put16(b, 28, 16), Put32(b, 30, 3); }},
        {"bmp os/2 64", "24-bit runs", u32(30, 4)},
        {"bmp os/2 64", "height one more", u32(22, 3)},
        {"bmp os/2 44 rle8", "data size past the file", u32(34, 9)},
        // Gradient fills: vertices, shapes and the vertex indexes of each shape.
        {"emf gradients", "vertex count one more", emfAdd(118, 24, 1)},
        {"emf gradients", "vertex count huge", emf32(118, 24, 0x10000000)},
        {"emf gradients", "rectangle count one more", emfAdd(118, 28, 1)},
        {"emf gradients", "triangle count one more", emfAdd(118, 28, 1, 1)},
        {"emf gradients", "mode 3", emf32(118, 32, 3)},
        {"emf gradients", "triangles read as rectangles", emf32(118, 32, 2)},
        {"emf gradients", "rectangle's corner past the vertices", emf32(118, 36 + 32 + 4, 2)},
        {"emf gradients", "triangle's corner past the vertices", emf32(118, 36 + 48 + 8, 3, 1)},
        {"emf gradients", "fixed part cut", withEmf(Zeros(118, 32))},
        {"emf gradients", "triangles past the record", [&](Bytes& b) {
             // 36 + 16 * 21 + 16 = 388 bytes: 21 vertices of 16 bytes take 336 after the fixed
             // part, leaving 16 for two triangles (mode 2) that need 24.
             Bytes r = Zeros(118, 36 + 16 * 21 + 16);
             Put32(r, 24, 21), Put32(r, 28, 2), Put32(r, 32, 2);
             withEmf(r)(b);
         }},
        {"emf gradients", "vertices 4 bytes past the record", [&](Bytes& b) {
             // 64 bytes with 2 vertices: 36 + 32 = 68, four past the record.
             Bytes r = Zeros(118, 64);
             Put32(r, 24, 2);
             withEmf(r)(b);
         }},
        // Blits: each bitmap's header, colours and rows within the record.
        {"emf blits", "source rows' size past the record",
         emfEdit(76, 0, [](Bytes& b, std::size_t r, std::uint32_t n) { Put32(b, r + 96, n - Get32(b, r + 92) + 4); })},
        {"emf blits", "source rows one short", emfAdd(76, 96, -4)},
        {"emf blits", "source rows' offset past the record",
         emfEdit(76, 0, [](Bytes& b, std::size_t r, std::uint32_t n) { Put32(b, r + 92, n); })},
        {"emf blits", "source header past the record", emf32(76, 84, 0xFFFFFFF0)},
        {"emf blits", "source colours past the header's size", emfEdit(76, 0, [](Bytes& b, std::size_t r, std::uint32_t) {
             // The source header's offset is at 84 and its colour count 32 bytes in; one colour
             // where the header's recorded size leaves none.
             Put32(b, r + Get32(b, r + 84) + 32, 1);
         })},
        {"emf blits", "stretch source one row taller", emfEdit(77, 0, [](Bytes& b, std::size_t r, std::uint32_t) {
             // The height field 8 bytes into the source header.
             const std::size_t height = r + Get32(b, r + 84) + 8;
             Put32(b, height, Get32(b, height) + 1);
         })},
        {"emf mask blits", "source rows one short", emfAdd(78, 96, -4)},
        {"emf mask blits", "source header size past the record", emf32(78, 88, 0xFFFFFF00)},
        {"emf mask blits", "mask rows one short", emfAdd(78, 124, -4)},
        {"emf mask blits", "mask rows past the record", emfAdd(78, 124, 4)},
        {"emf mask blits", "mask header past the record", emf32(78, 112, 0xFFFFFFF0)},
        {"emf mask blits", "mask one row taller", emfEdit(78, 0, [](Bytes& b, std::size_t r, std::uint32_t) {
             // The mask header's offset is at 112; its height is 8 bytes in.
             const std::size_t height = r + Get32(b, r + 112) + 8;
             Put32(b, height, Get32(b, height) + 1);
         })},
        {"emf mask blits", "fixed part cut", withEmf(Zeros(78, 124))},
        {"emf parallelogram blits", "fixed part cut", withEmf(Zeros(79, 136))},
        {"emf parallelogram blits", "source rows one short", emfAdd(79, 108, -4)},
        {"emf parallelogram blits", "source header past the record", emf32(79, 96, 0xFFFFFFF0)},
        {"emf parallelogram blits", "mask rows one short", emfAdd(79, 136, -4, 1)},
        {"emf parallelogram blits", "mask header past the record", emf32(79, 124, 0xFFFFFFF0, 1)},
        // Text: each string and its spacing within the record.
        {"emf poly-text", "string count past the record", emf32(97, 36, 4)},
        {"emf poly-text", "strings one more than the record holds", [&](Bytes& b) {
             // 40 + 144 bytes: three 40-byte entries fit in 144, a fourth would need 160.
             Bytes r = Zeros(97, 40 + 144);
             Put32(r, 36, 4);
             withEmf(r)(b);
         }},
        {"emf poly-text", "last string fitting only as 8-bit", [&](Bytes& b) {
             // The second 16-bit string starts at 140; 11 characters end at 151 as bytes but 162
             // as 16-bit characters, past the 160-byte record; a spacing offset of 0 leaves the
             // spacing out.
             emf32(97, 80 + 8, 11)(b), emf32(97, 80 + 36, 0)(b);
         }},
        {"emf poly-text", "string count huge", emf32(97, 36, 0x08000000)},
        {"emf poly-text", "last string's characters one more", emfAdd(97, 80 + 8, 1)},
        {"emf poly-text", "string past the record", emfAdd(97, 40 + 12, 0x100)},
        {"emf poly-text", "last spacing past the record", emfAdd(97, 80 + 36, 8)},
        {"emf poly-text", "8-bit last spacing past the record", emfAdd(96, 80 + 36, 8)},
        {"emf poly-text", "8-bit last string with 2 numbers a character", emfAdd(96, 80 + 16, 0x2000)},
        {"emf poly-text", "8-bit string with its spacing at 0", [&](Bytes& b) {
             // First 8-bit entry: 40 characters with both the string and spacing offsets at 0.
             emf32(96, 40 + 8, 40)(b), emf32(96, 40 + 12, 0)(b), emf32(96, 40 + 36, 0)(b);
         }},
        {"emf small text", "8-bit characters past the record", emf32(108, 16, 5)},
        {"emf small text", "8-bit characters read as 16-bit", emf32(108, 20, kNoRect)},
        {"emf small text", "8-bit text with a clip rectangle", emf32(108, 20, 0x200)},
        {"emf small text", "16-bit characters past the record", emf32(108, 16, 5, 1)},
        {"emf small text", "16-bit text without its clip rectangle", emfEdit(108, 1, [](Bytes& b, std::size_t r, std::uint32_t) {
             // The second small text is 52 + 8 = 60 bytes; with no clip rectangle its fixed part
             // is 36, and 13 16-bit characters end at 62.
             Put32(b, r + 20, kNoRect), Put32(b, r + 16, 13);
         })},
        {"emf small text", "fixed part cut", [](Bytes& b) { b = WithEmfRecord(Emf(), Record32({108, 0, 0, 0, 0, kNoRect, 1, 0})); }},
        // Regions: the header's rectangles within the data, the data within the record.
        {"emf regions", "filled region's rectangles one more", emfAdd(71, 32 + 8, 1)},
        {"emf regions", "filled region's data past the record", emfAdd(71, 24, 4)},
        {"emf regions", "fill brush past the handle table", emf32(71, 28, 0x40)},
        {"emf regions", "framed region's header size 0", emf32(72, 40, 0)},
        {"emf regions", "inverted region of type 2", emf32(73, 28 + 4, 2)},
        {"emf regions", "painted region's rectangles huge", emf32(74, 28 + 8, 0x10000000)},
        {"emf regions", "clip region's rectangles one more", emfAdd(75, 16 + 8, 1)},
        {"emf regions", "clip region's data past the record", emfAdd(75, 8, 4)},
        {"emf regions", "no clip region with a region in the record",
         [&](Bytes& b) { emf32(75, 8, 0)(b), emf32(75, 12, RGN_COPY)(b); }},
        {"emf regions", "no clip region combined", emf32(75, 12, RGN_AND, 1)},
        {"emf regions", "no clip region with room for a region header", withEmf(Record32({75, 0, 0, RGN_COPY}, Bytes(32, 0)))},
        {"emf regions", "clip region's data short of its header", [&](Bytes& b) {
             // A data size of 28 with no rectangles, less than a region's own 32-byte header.
             emf32(75, 8, 28)(b), emf32(75, 16 + 8, 0)(b);
         }},
        // Brushes and pens whose style makes the player read the hatch as a pointer or handle.
        {"emf regions", "brush of a pattern", emf32(39, 12, BS_PATTERN)},
        {"emf regions", "brush of an indexed colour", emf32(39, 12, BS_INDEXED)},
        {"emf regions", "brush of a packed bitmap", emf32(39, 12, BS_DIBPATTERN)},
        {"emf regions", "brush of a bitmap pointer", emf32(39, 12, BS_DIBPATTERNPT)},
        {"emf regions", "brush of a mono pattern", emf32(39, 12, BS_MONOPATTERN)},
        {"emf regions", "brush of style 100", emf32(39, 12, 100)},
        {"emf regions", "brush of hatch 6", [&](Bytes& b) { emf32(39, 12, BS_HATCHED)(b), emf32(39, 20, 6)(b); }},
        {"emf regions", "brush cut", emfCut(39)},
        {"emf brushes and pens", "pen brush of a pattern", emf32(95, 36, BS_PATTERN)},
        {"emf brushes and pens", "pen brush of a bitmap pointer", emf32(95, 36, BS_DIBPATTERNPT)},
        {"emf brushes and pens", "pen brush of a packed bitmap", emf32(95, 36, BS_DIBPATTERN)},
        {"emf brushes and pens", "pen brush of hatch 6", emf32(95, 44, 6, 1)},
        {"emf brushes and pens", "pen made past the handle table", emf32(95, 8, 2)},
        {"emf brushes and pens", "pen's bitmap header past the record", [&](Bytes& b) {
             emf32(95, 12, 52)(b), emf32(95, 16, 40)(b);
         }},
        {"emf brushes and pens", "pen style entries one more", emfAdd(95, 48, 1)},
        {"emf brushes and pens", "hatched brush of hatch 6", emf32(39, 20, 6)},
        // Colour spaces and escapes: handles in the table, data within the record.
        {"emf colour spaces and escapes", "colour space made in the file's own handle", emf32(99, 8, 0)},
        {"emf colour spaces and escapes", "colour space made past the handle table", emf32(99, 8, 2)},
        {"emf colour spaces and escapes", "colour space cut", emfCut(99)},
        {"emf colour spaces and escapes", "colour space selected past the table", emf32(100, 8, 2)},
        {"emf colour spaces and escapes", "colour space deleted past the table", emf32(101, 8, 2)},
        {"emf colour spaces and escapes", "profiled colour space past the table", emf32(122, 8, 2)},
        {"emf colour spaces and escapes", "colour space profile one byte more", emfAdd(122, 604, 1)},
        {"emf colour spaces and escapes", "profiled colour space cut", emfCut(122)},
        {"emf colour spaces and escapes", "profile name one byte more", emfAdd(112, 12, 1)},
        {"emf colour spaces and escapes", "profile data one byte more", emfAdd(113, 16, 1)},
        {"emf colour spaces and escapes", "profile name and data wrapping", [&](Bytes& b) {
             // 0xFFFFFFFC + 8 is 4 in 32-bit arithmetic; the sum of name and data must not wrap to
             // fit.
             emf32(113, 12, 0xFFFFFFFC)(b), emf32(113, 16, 8)(b);
         }},
        {"emf colour spaces and escapes", "palette corrected past the table", emf32(111, 8, 5)},
        {"emf colour spaces and escapes", "palette correction cut", emfCut(111)},
        {"emf colour spaces and escapes", "colour match name one byte more", emfAdd(121, 16, 1)},
        {"emf colour spaces and escapes", "colour match data past the record", emf32(121, 20, 4)},
        {"emf colour spaces and escapes", "draw escape data one byte more", emfAdd(105, 12, 1)},
        {"emf colour spaces and escapes", "escape data one byte more", emfAdd(106, 12, 1)},
        {"emf colour spaces and escapes", "escape data huge", emf32(106, 12, 0xFFFFFFF8)},
        {"emf colour spaces and escapes", "named escape's driver one byte more", emfAdd(110, 12, 1)},
        {"emf colour spaces and escapes", "named escape's data one byte more", emfAdd(110, 16, 1)},
        {"emf colour spaces and escapes", "GL data one byte more", emfAdd(102, 8, 1)},
        {"emf colour spaces and escapes", "bounded GL data one byte more", emfAdd(103, 24, 1)},
        {"emf colour spaces and escapes", "pixel format cut", emfCut(104)},
        // Poly records: the fixed part before the points (28 bytes, 32 with polygon counts).
        {"emf with 32-bit polys", "polyline 4 bytes short of its points", withEmf(EmfPoly32(4, 3, 4))},
        {"emf with 32-bit polys", "poly-polyline 4 bytes short of its points", withEmf(EmfPoly32(7, 3, 4))},
        {"emf with 32-bit polys", "polyline's points one more", emfAdd(4, 24, 1)},
        {"emf with 32-bit polys", "poly-polyline's points one more", emfAdd(7, 28, 1)},
        {"emf with 32-bit polys", "poly-polyline's polygons one more", emfAdd(7, 24, 1)},
        {"emf with 32-bit polys", "poly-polyline's count past its points", emfAdd(7, 32, 1)},
        {"wmf with a poly-polygon", "polygon count past the record", wmf16(0x0538, 6, 0x7FFF)},
        {"wmf with a poly-polygon", "polygon count one more", wmfAdd(0x0538, 6, 1)},
        {"wmf with a poly-polygon", "a polygon's points one more", wmfAdd(0x0538, 10, 1)},
        {"wmf with a poly-polygon", "a polygon's points huge", wmf16(0x0538, 8, 0xFFFF)},
        // Metafile regions: scans within the record, objects within the table.
        {"wmf regions", "scans one more", wmfAdd(0x06FF, 16, 1)},
        {"wmf regions", "scan's coordinates past the record", wmf16(0x06FF, 28, 4)},
        {"wmf regions", "scan's coordinates odd", [&](Bytes& b) { wmf16(0x06FF, 28, 1)(b), wmf16(0x06FF, 36, 1)(b); }},
        {"wmf regions", "scan's closing count differs", wmf16(0x06FF, 28 + 6 + 4, 3)},
        {"wmf regions", "region's scan cut", wmfCut(0x06FF, 1)},
        {"wmf regions", "region's header cut", [&](Bytes& b) {
             // Cuts 7 words from the region and zeroes its scan count at 16, so only the header is
             // short.
             wmfCut(0x06FF, 7)(b), wmf16(0x06FF, 16, 0)(b);
         }},
        {"wmf regions", "filled region past the object table", wmf16(0x0228, 6, 0x40)},
        {"wmf regions", "fill brush past the object table", wmf16(0x0228, 8, 0x40)},
        {"wmf regions", "framed region past the object table", wmf16(0x0429, 6, 0x40)},
        {"wmf regions", "frame brush past the object table", wmf16(0x0429, 8, 0x40)},
        {"wmf regions", "frame without its sizes", wmfCut(0x0429, 1)},
        {"wmf regions", "inverted region past the object table", wmf16(0x012A, 6, 0x40)},
        {"wmf regions", "painted region past the object table", wmf16(0x012B, 6, 0x40)},
        {"wmf regions", "clip region past the object table", wmf16(0x012C, 6, 0x40)},
        {"wmf regions", "clip region one past the object table",
         [&](Bytes& b) { wmf16(0x012C, 6, b[22 + 10] | b[22 + 11] << 8)(b); }},
        // Blits: without a bitmap exactly the words of that form; with one, the bitmap within the record.
        {"wmf blits", "bit blit's bitmap header past the record", wmf16(0x0940, 22, 0x7FFF)},
        {"wmf blits", "bit blit's bitmap one row taller", wmfAdd(0x0940, 22 + 8, 1)},
        {"wmf blits", "stretch blit's bitmap one row taller", wmfAdd(0x0B41, 26 + 8, 1)},
        {"wmf blits", "stretched bitmap one row taller", wmfAdd(0x0F43, 28 + 8, 1)},
        {"wmf blits", "stretch blit's bitmap read at the bit blit's place", wmf16(0x0B41, 4, 0x0940)},
        {"wmf blits", "12-word blit read as a stretch", wmf16(0x0940, 4, 0x0B41, 1)},
        {"wmf blits", "14-word stretch read as a bit blit", wmf16(0x0B41, 4, 0x0940, 1)},
        {"wmf blits", "13-word stretch", [](Bytes& b) {
             // 10 parameters: 3 + 10 = 13 words, neither 12 nor 14.
             b = WithWmfRecord(PlaceableWmf(), Record16(0x0B41, {0x0021, 0x00F0, 10, 10, 0, 0, 0, 1, 1, 0}));
         }},
        {"wmf old blits", "bitmap of 2 planes", wmf16(0x0922, 22 + 8, 0x0102)},
        {"wmf old blits", "bitmap of 7 bits", wmf16(0x0922, 22 + 8, 0x0701)},
        {"wmf old blits", "bitmap of 2 bits", [&](Bytes& b) { wmf16(0x0922, 22 + 8, 0x0201)(b), wmf16(0x0922, 22 + 2, 8)(b); }},
        {"wmf old blits", "bitmap rows narrower than its width", wmf16(0x0922, 22 + 6, 1)},
        {"wmf old blits", "bitmap one row taller", wmfAdd(0x0922, 22 + 4, 1)},
        {"wmf old blits", "bitmap wider than its rows", wmfAdd(0x0B23, 26 + 2, 1)},
        {"wmf old blits", "bitmap of no width", wmf16(0x0B23, 26 + 2, 0)},
        {"wmf old blits", "bitmap header cut", [](Bytes& b) {
             // An 8-byte tail, 2 short of the 10-byte bitmap header before the rows.
             b = WithWmfRecord(PlaceableWmf(), Record16(0x0922, {0x0020, 0x00CC, 0, 0, 2, 16, 0, 0}, {0, 0, 1, 0, 1, 0, 2, 0}));
         }},
        {"wmf old blits", "bitmap header cut before a record of 257 words", [](Bytes& b) {
             b = WithWmfRecord(PlaceableWmf(), Record16(0x0922, {0x0020, 0x00CC, 0, 0, 2, 16, 0, 0}, {0, 0, 1, 0, 1, 0, 2, 0}));
             // An escape of 504 data bytes: 3 + 2 + 252 = 257 words, larger than the previous
             // largest record.
             b = WithWmfRecord(b, Record16(0x0626, {0x0F, 504}, Bytes(504, 0)));
         }},
        {"wmf old blits", "12-word stretch", wmf16(0x0922, 4, 0x0B23, 1)},
        {"wmf old blits", "14-word bit blit", wmf16(0x0B23, 4, 0x0922, 1)},
        {"bmp 24", "text", [](Bytes& b) { b.assign({'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}); }},
        {"bmp 24", "a riff file", [](Bytes& b) { std::memcpy(b.data(), "RIFF", 4); }},
    };
    const std::vector<Fixture> fixtures = Fixtures();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + c.what);
        // An ASSERT in an edit lambda records a fatal failure without leaving the test; this ends
        // the cases there.
        if (HasFatalFailure()) break;
        const auto f = std::find_if(fixtures.begin(), fixtures.end(),
                                    [&](const Fixture& x) { return std::strcmp(x.name, c.fixture) == 0; });
        ASSERT_NE(f, fixtures.end());
        // Each case edits its own copy; the fixture stays whole for the next case.
        Bytes b = f->bytes;
        c.edit(b);
        ASSERT_NE(b, f->bytes);
        // Both the check and the loader must refuse the edited bytes.
        EXPECT_FALSE(StoredPictureSound(b.data(), b.size()));
        EXPECT_FALSE(Loads(b));
    }
}

// Records of a fixed size pass whole and are refused one 32-bit word (a
// metafile's: one 16-bit word) short: a player reads every field of them.
TEST_F(PictureCheck, RecordsOfAFixedSizePassWholeAndAreRefusedShort) {
    const struct {
        std::uint32_t size;
        std::vector<std::uint32_t> types;
    } emfs[] = {
        {8, {28, 33, 52, 59, 60, 61, 65, 66, 68}},
        {12, {16, 17, 18, 19, 20, 21, 22, 24, 25, 34, 37, 40, 48, 57, 58, 67, 98, 100, 101, 102, 115}},
        {16, {9, 10, 11, 12, 13, 26, 27, 49, 51, 54, 105, 106, 120}},
        {20, {15, 50, 110, 112, 113}},
        {24, {29, 30, 31, 32, 39, 42, 43, 53, 62, 63, 64, 111, 121}},
        {28, {2, 3, 4, 5, 6, 38, 41, 56, 85, 86, 87, 88, 89, 92, 103}},
        {32, {7, 8, 23, 35, 44, 90, 91}},
        {36, {36, 118}},
        {40, {45, 46, 47, 55, 96, 97}},
        {48, {104}},
        {52, {95}},
        {76, {83, 84}},
        {100, {76}},
        {104, {82}},
        {108, {77, 114, 116}},
        {128, {78}},
        {140, {79}},
        {340, {99}},
        {608, {122}},
    };
    // Records that make, select or change an object name handle 1 of 2.
    const std::vector<std::uint32_t> objects = {37, 38, 39, 40, 48, 49, 50, 51, 82, 95, 99, 100, 101, 111, 122};
    for (const auto& group : emfs)
        for (std::uint32_t type : group.types)
            for (std::uint32_t size : {group.size, group.size - 4}) {
                if (size < 8) continue;  // shorter than any record
                // All fields zero, at the group's size or 4 bytes less.
                Bytes r = Zeros(type, size);
                // Object records of at least 12 bytes name handle 1, inside the table of 2 set
                // below.
                if (size >= 12 && std::find(objects.begin(), objects.end(), type) != objects.end()) Put32(r, 8, 1);
                Bytes b = WithEmfRecord(Emf(), r);
                Put16(b, 56, 2);
                // Only the listed size passes: a type-95 record of 52 bytes passes, of 48 is
                // refused.
                EXPECT_EQ(StoredPictureSound(b.data(), b.size()), size == group.size) << "record " << type << " of " << size;
            }
    // A metafile record's parameters: as many words as its function's high
    // byte, or the words given.
    const struct {
        std::uint32_t function, words;
    } wmfs[] = {
        {0x001E, 0}, {0x0035, 0}, {0x0102, 0}, {0x0103, 0}, {0x0104, 0}, {0x0105, 0}, {0x0106, 0}, {0x0107, 0},
        {0x0108, 0}, {0x0127, 0}, {0x012A, 0}, {0x012B, 0}, {0x012C, 0}, {0x012D, 0}, {0x012E, 0}, {0x01F0, 0},
        {0x0139, 0}, {0x0149, 0}, {0x0201, 0}, {0x0209, 0}, {0x020A, 0}, {0x020B, 0}, {0x020C, 0}, {0x020D, 0},
        {0x020E, 0}, {0x020F, 0}, {0x0211, 0}, {0x0213, 0}, {0x0214, 0}, {0x0220, 0}, {0x0228, 0}, {0x0231, 0},
        {0x0234, 1}, {0x0410, 0}, {0x0412, 0}, {0x0415, 0}, {0x0416, 0}, {0x0418, 0}, {0x0419, 0}, {0x041B, 0},
        {0x041F, 0}, {0x0429, 0}, {0x0548, 0}, {0x061C, 0}, {0x061D, 0}, {0x0817, 0}, {0x081A, 0}, {0x0830, 0},
        {0x02FA, 5}, {0x02FC, 4},
    };
    for (const auto& c : wmfs) {
        // The function's high byte gives the parameter words: 0x0418 has 4, 0x0817 has 8; 0x0234
        // and 0x02FA list theirs, 1 and 5.
        const std::uint32_t params = c.words ? c.words : c.function >> 8;
        for (std::uint32_t words : {params, params - 1}) {
            Bytes r = Record16(std::uint16_t(c.function), {});
            // Parameters all zero; the size in words is rewritten below.
            r.resize(6 + 2 * words, 0);
            // 3 header words plus the parameters.
            Put32(r, 0, 3 + words);
            Bytes b = WithWmfRecord(PlaceableWmf(), r);
            // At 22 + 10, so object index 0 in the zeroed parameters lies in the table.
            Put16(b, 22 + 10, 2);  // two objects
            EXPECT_EQ(StoredPictureSound(b.data(), b.size()), words == params)
                << "function " << std::hex << c.function << " of " << std::dec << words << " parameters";
        }
    }
}

// A picture object in a saved stream is its class, "lt", the length and the
// file: the file reads back as its bytes, a damaged one makes no picture,
// and the stream reads on.
TEST_F(PictureCheck, APictureObjectInAStreamIsCheckedAndTheStreamReadsOn) {
    const Bytes file = Bmp24();
    IPicture* pic = PictureFromBytes(file);
    ASSERT_NE(pic, nullptr);
    // A bag holding the picture and then a plain integer, to see that reading goes on past the
    // picture.
    MemoryPropertyBag* bag = MemoryPropertyBag::Create();
    VARIANT v;
    v.vt = VT_UNKNOWN;
    v.punkVal = pic;
    bag->Append(L"Picture", v);
    pic->Release();
    VARIANT after;
    after.vt = VT_I4;
    after.lVal = 5;
    bag->Append(L"After", after);
    IStream* stream = nullptr;
    // TRUE lets the stream free its memory when released.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(SaveBagToStream(*bag, stream), S_OK);
    bag->Release();
    HGLOBAL mem = nullptr;
    STATSTG st{};
    GetHGlobalFromStream(stream, &mem);
    stream->Stat(&st, STATFLAG_NONAME);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
    // Copies the saved bytes before the memory is unlocked and the stream released.
    const Bytes saved(p, p + st.cbSize.QuadPart);
    GlobalUnlock(mem);
    stream->Release();
    // Where the BMP's own bytes begin inside the saved stream.
    const std::size_t at = Find(saved, file);
    ASSERT_LT(at, saved.size());
    // "lt" and two zero bytes read as one little-endian word, 8 bytes before the file; the length
    // lies between.
    ASSERT_EQ(Get32(saved, at - 8), 0x0000746Cu) << "\"lt\" before the file";

    struct Case {
        const char* what;
        std::size_t field;  // from the file's start; 0: as saved
        std::uint32_t value;
        bool picture;
    } cases[] = {
        {"as saved", 0, 0, true},
        {"pixel offset past the file", 10, 0xFFFFFFF0, false},
        {"header size", 14, 0x7FFFFFF0, false},
        {"width", 18, 0x100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = saved;
        // Offsets count from the BMP's start: 14 is its info header's size field.
        if (c.field) Put32(b, at + c.field, c.value);
        IStream* in = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &in), S_OK);
        in->Write(b.data(), ULONG(b.size()), nullptr);
        // Rewinds to the start before loading.
        in->Seek({}, STREAM_SEEK_SET, nullptr);
        MemoryPropertyBag* back = MemoryPropertyBag::Create();
        // Loading succeeds even when the picture inside is damaged.
        EXPECT_EQ(LoadBagFromStream(in, *back), S_OK);
        in->Release();
        // The file comes back as its bytes, kept whatever they hold; only
        // a sound one makes a picture.
        const VARIANT* got = back->Find(L"Picture");
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->vt, VT_ARRAY | VT_UI1);
        void* data = nullptr;
        ASSERT_EQ(SafeArrayAccessData(got->parray, &data), S_OK);
        const auto* first = static_cast<const std::uint8_t*>(data);
        // The array's element count gives the number of bytes kept.
        const Bytes kept(first, first + got->parray->rgsabound[0].cElements);
        SafeArrayUnaccessData(got->parray);
        // The kept bytes are exactly the file's bytes in the stream, edits included.
        EXPECT_EQ(kept, Bytes(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + file.size())));
        IPicture* loaded = PictureFromBytes(kept);
        EXPECT_EQ(loaded != nullptr, c.picture);
        if (loaded) loaded->Release();
        // The next property still reads back, so the reader skipped the picture by its stored
        // length.
        const VARIANT* next = back->Find(L"After");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->lVal, 5);
        back->Release();
    }
    // A length past the stream is a short stream.
    Bytes b = saved;
    // The 32-bit length sits 4 bytes before the file.
    Put32(b, at - 4, 0x10000000);
    IStream* in = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &in), S_OK);
    in->Write(b.data(), ULONG(b.size()), nullptr);
    in->Seek({}, STREAM_SEEK_SET, nullptr);
    MemoryPropertyBag* back = MemoryPropertyBag::Create();
    // A length past the stream's end fails the whole load.
    EXPECT_TRUE(FAILED(LoadBagFromStream(in, *back)));
    back->Release();
    in->Release();
}

// Sorvane's picture files: a BMP whose header lies about its data fails
// the file check; every other file passes to its decoder.
TEST_F(PictureCheck, BmpFilesAreCheckedByTheirHeaderAgainstTheirSize) {
    const auto folder = std::filesystem::temp_directory_path() / L"picture_check_files";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, before the path is checked.
    const auto write = [&](const wchar_t* name, const Bytes& b) {
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                                std::streamsize(b.size()));
        return (folder / name).wstring();
    };
    Bytes lyingColours = Bmp8();
    // A colour count of 0xFFFFFFFF on an 8-bit bitmap.
    Put32(lyingColours, 46, 0xFFFFFFFF);
    Bytes lyingRle = Bmp24();
    // Run-length compression claimed for 24-bit pixels.
    Put32(lyingRle, 30, 1);
    Bytes offsetPast = Bmp24();
    // Pixel offset 0x1000 in a 78-byte file.
    Put32(offsetPast, 10, 0x1000);
    Bytes sizePast = Bmp24();
    // Height 200 needs 200 rows of 12 bytes, 2400 bytes, where 24 follow.
    Put32(sizePast, 22, 200);
    Bytes renamed = Bmp24();
    // The same damaged BMP is written under a .jpg name below, so the file's content, not its
    // name, decides.
    Put32(renamed, 30, 1);
    // A valid BMP far larger than the header read: its rows are not read to check it.
    Bytes large = BmpFile(Info(1000, 1000, 24), {}, Bytes(3000000, 0x22));
    struct Case {
        const wchar_t* name;
        Bytes bytes;
        bool sound;
    } cases[] = {
        {L"good.bmp", Bmp24(), true},
        {L"large.bmp", large, true},
        {L"colours.bmp", lyingColours, false},
        {L"rle.bmp", lyingRle, false},
        {L"offset.bmp", offsetPast, false},
        {L"size.bmp", sizePast, false},
        {L"named.jpg", renamed, false},
        {L"short.bmp", Bytes{'B', 'M', 0}, false},
        {L"other.png", Encoded(svtest::PictureKind::Png, L"picture_check2.png"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is written then checked by path.
        EXPECT_EQ(PictureFileSound(write(c.name, c.bytes)), c.sound);
    }
    EXPECT_TRUE(PictureFileSound((folder / L"missing.bmp").wstring()));  // its decoder reports it
    // Removes the folder and every file written.
    std::filesystem::remove_all(folder);
}

}  // namespace
