// Stored pictures: small valid files of each kind the loader reads load;
// damaged variants of them (cut short, fields changed, wrong signatures,
// huge dimensions) load as no picture through the real loader path, with
// nothing read past the bytes.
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

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b.at(at) = std::uint8_t(v), b.at(at + 1) = std::uint8_t(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
void PutBe16(Bytes& b, std::size_t at, std::uint32_t v) {
    b.at(at) = std::uint8_t(v >> 8), b.at(at + 1) = std::uint8_t(v);
}
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    PutBe16(b, at, v >> 16);
    PutBe16(b, at + 2, v & 0xFFFF);
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 | std::uint32_t(b.at(at + 2)) << 16 |
           std::uint32_t(b.at(at + 3)) << 24;
}
std::size_t Find(const Bytes& b, const Bytes& what) {
    const auto at = std::search(b.begin(), b.end(), what.begin(), what.end());
    return at == b.end() ? b.size() : std::size_t(at - b.begin());
}

// A bitmap info header of `size` bytes.
Bytes Info(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t compression = 0,
           std::uint32_t sizeImage = 0, std::uint32_t used = 0, std::uint32_t size = 40) {
    Bytes b(size, 0);
    Put32(b, 0, size);
    Put32(b, 4, std::uint32_t(w));
    Put32(b, 8, std::uint32_t(h));
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    Put32(b, 16, compression);
    Put32(b, 20, sizeImage);
    Put32(b, 32, used);
    return b;
}

// A BMP file: file header, info header, colour table (and masks), pixels.
Bytes BmpFile(const Bytes& info, const Bytes& palette, const Bytes& pixels) {
    Bytes b(14, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, std::uint32_t(14 + info.size() + palette.size() + pixels.size()));
    Put32(b, 10, std::uint32_t(14 + info.size() + palette.size()));
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes Bmp24() { return BmpFile(Info(3, 2, 24), {}, Bytes(24, 0x40)); }  // rows of 12 bytes
Bytes Bmp8() {  // two colours, 4 x 2
    return BmpFile(Info(4, 2, 8, 0, 0, 2), {0, 0, 255, 0, 255, 0, 0, 0}, {0, 1, 0, 1, 1, 0, 1, 0});
}
Bytes BmpRle8() {  // 4 x 2: a run per row, end of line, end of bitmap
    return BmpFile(Info(4, 2, 8, 1, 8, 2), {0, 0, 255, 0, 255, 0, 0, 0}, {4, 1, 0, 0, 4, 0, 0, 1});
}
Bytes BmpRle4() {
    return BmpFile(Info(4, 2, 4, 2, 8, 2), {0, 0, 255, 0, 255, 0, 0, 0}, {4, 0x01, 0, 0, 4, 0x10, 0, 1});
}
Bytes Bmp16Fields() {  // 2 x 2, 5-6-5 masks after the header
    Bytes masks(12, 0);
    Put32(masks, 0, 0xF800), Put32(masks, 4, 0x07E0), Put32(masks, 8, 0x001F);
    return BmpFile(Info(2, 2, 16, 3), masks, Bytes(8, 0x1F));
}
Bytes Bmp32V5TopDown() { return BmpFile(Info(2, -2, 32, 0, 0, 0, 124), {}, Bytes(16, 0x80)); }
Bytes BmpCore1() {  // 12-byte header, 8 x 2, two 3-byte colours
    Bytes core(12, 0);
    Put32(core, 0, 12), Put16(core, 4, 8), Put16(core, 6, 2), Put16(core, 8, 1), Put16(core, 10, 1);
    return BmpFile(core, {0, 0, 0, 255, 255, 255}, {0xA5, 0, 0, 0, 0x5A, 0, 0, 0});
}

// An icon or cursor file of 2 x 2 32-bit and 4 x 4 4-bit images.
Bytes IconFile(std::uint16_t type) {
    Bytes image1 = Info(2, 4, 32);
    image1.resize(40 + 8 * 2 + 4 * 2, 0x7F);  // colour rows, mask rows
    Bytes image2 = Info(4, 8, 4);
    image2.resize(40 + 16 * 4 + 4 * 4 + 4 * 4, 0x11);  // palette, colour rows, mask rows
    Bytes b(6 + 32, 0);
    Put16(b, 2, type);
    Put16(b, 4, 2);
    const Bytes* images[] = {&image1, &image2};
    std::uint32_t offset = std::uint32_t(b.size());
    for (int i = 0; i < 2; ++i) {
        const std::size_t e = 6 + 16 * i;
        b[e] = std::uint8_t(i == 0 ? 2 : 4), b[e + 1] = b[e];
        Put16(b, e + 4, 1);  // planes, or the hot spot's x
        Put16(b, e + 6, type == 1 ? (i == 0 ? 32 : 4) : 1);
        Put32(b, e + 8, std::uint32_t(images[i]->size()));
        Put32(b, e + 12, offset);
        offset += std::uint32_t(images[i]->size());
    }
    for (const Bytes* image : images) b.insert(b.end(), image->begin(), image->end());
    return b;
}

Bytes MetafileBits() {
    HDC dc = CreateMetaFileW(nullptr);
    Rectangle(dc, 0, 0, 100, 50);
    HMETAFILE mf = CloseMetaFile(dc);
    Bytes b(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, UINT(b.size()), b.data());
    DeleteMetaFile(mf);
    return b;
}

// A placeable metafile: its 22-byte header, then the standard metafile.
Bytes PlaceableWmf() {
    Bytes b(22, 0);
    Put32(b, 0, 0x9AC6CDD7);
    Put16(b, 10, 100), Put16(b, 12, 50), Put16(b, 14, 1440);
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= std::uint16_t(b[2 * i] | b[2 * i + 1] << 8);
    Put16(b, 20, sum);
    const Bytes wmf = MetafileBits();
    b.insert(b.end(), wmf.begin(), wmf.end());
    return b;
}

// A metafile record inserted before the end record, the sizes kept right.
Bytes WithWmfRecord(Bytes placeable, const Bytes& record) {
    placeable.insert(placeable.end() - 6, record.begin(), record.end());
    Put32(placeable, 22 + 6, Get32(placeable, 22 + 6) + std::uint32_t(record.size() / 2));
    if (Get32(placeable, 22 + 12) < record.size() / 2) Put32(placeable, 22 + 12, std::uint32_t(record.size() / 2));
    return placeable;
}
Bytes WmfPolyline(std::uint16_t count, std::uint16_t points) {
    Bytes r(8 + 4 * points, 0);
    Put32(r, 0, std::uint32_t(r.size() / 2)), Put16(r, 4, 0x0325), Put16(r, 6, count);
    for (std::uint16_t i = 0; i < points; ++i) Put16(r, 8 + 4 * i, 10 * i), Put16(r, 10 + 4 * i, 5 * i);
    return r;
}
Bytes WithEmfRecord(Bytes emf, const Bytes& record) {
    emf.insert(emf.end() - 20, record.begin(), record.end());
    Put32(emf, 48, Get32(emf, 48) + std::uint32_t(record.size()));
    Put32(emf, 52, Get32(emf, 52) + 1);
    return emf;
}
Bytes EmfPolyline16(std::uint32_t count, std::uint32_t points) {
    Bytes r(28 + 4 * points, 0);
    Put32(r, 0, 87), Put32(r, 4, std::uint32_t(r.size())), Put32(r, 16, 40), Put32(r, 20, 20), Put32(r, 24, count);
    for (std::uint32_t i = 0; i < points; ++i) Put16(r, 28 + 4 * i, 10 * i), Put16(r, 30 + 4 * i, 5 * i);
    return r;
}

Bytes Emf() {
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

Bytes FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Encoded(svtest::PictureKind kind, const wchar_t* name) {
    const auto path = std::filesystem::temp_directory_path() / name;
    EXPECT_TRUE(svtest::WriteSolidPicture(path.wstring(), 8, 8, 0xFF2060A0, kind));
    Bytes b = FileBytes(path);
    std::filesystem::remove(path);
    return b;
}

Bytes Persisted(const Bytes& file) {  // "lt\0\0", the length, the file
    Bytes b = {'l', 't', 0, 0, 0, 0, 0, 0};
    Put32(b, 4, std::uint32_t(file.size()));
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

bool Loads(const Bytes& b) {
    IPicture* pic = PictureFromBytes(b);
    if (!pic) return false;
    pic->Release();
    return true;
}

class PictureCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CoInitialize(nullptr); }
    static void TearDownTestSuite() { CoUninitialize(); }

    struct Fixture {
        const char* name;
        Bytes bytes;
        short type;                 // PICTYPE_ the loader makes
        std::size_t soundFrom = 0;  // every shorter cut is refused (0: the whole length)
    };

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
        };
        // A JPEG is checked up to its scan header; the entropy-coded data after it is the decoder's.
        Fixture& jpeg = f[15];
        const std::size_t sos = Find(jpeg.bytes, {0xFF, 0xDA});
        jpeg.soundFrom = sos + 2 + (jpeg.bytes.at(sos + 2) << 8 | jpeg.bytes.at(sos + 3));
        return f;
    }
};

TEST_F(PictureCheck, ValidPicturesOfEachKindLoad) {
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(f.bytes.size(), 8u);
        EXPECT_TRUE(StoredPictureSound(f.bytes.data(), f.bytes.size()));
        IPicture* pic = PictureFromBytes(f.bytes);
        ASSERT_NE(pic, nullptr);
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
        EXPECT_EQ(pic->Render(dc, 0, 0, 40, 40, 0, h, w, -h, nullptr), S_OK);
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        pic->Release();
    }
    // A bare standard metafile header is checked the same way.
    const Bytes wmf = MetafileBits();
    EXPECT_TRUE(StoredPictureSound(wmf.data(), wmf.size()));
}

TEST_F(PictureCheck, EveryCutOfAPictureLoadsAsNone) {
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.name);
        const std::size_t sound = f.soundFrom ? f.soundFrom : f.bytes.size();
        for (std::size_t n = 0; n < f.bytes.size(); ++n) {
            // A copy of exactly n bytes, so reading past it is caught by the heap.
            const Bytes cut(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(n));
            const bool loaded = Loads(cut);
            if (n < sound) {
                EXPECT_FALSE(loaded) << "cut at " << n;
                EXPECT_FALSE(StoredPictureSound(cut.data(), cut.size())) << "cut at " << n;
            }
        }
    }
}

TEST_F(PictureCheck, HeadersThatDisagreeWithTheBytesLoadAsNone) {
    using Edit = std::function<void(Bytes&)>;
    const auto u32 = [](std::size_t at, std::uint32_t v) -> Edit { return [=](Bytes& b) { Put32(b, at, v); }; };
    const auto u16 = [](std::size_t at, std::uint32_t v) -> Edit { return [=](Bytes& b) { Put16(b, at, v); }; };
    const auto u8 = [](std::size_t at, std::uint8_t v) -> Edit { return [=](Bytes& b) { b.at(at) = v; }; };
    const auto at = [](Bytes marker, std::size_t plus, std::function<void(Bytes&, std::size_t)> put) -> Edit {
        return [=](Bytes& b) { put(b, Find(b, marker) + plus); };
    };
    // The first record after an enhanced metafile's header.
    const auto emfRecord = [](std::uint32_t length) -> Edit {
        return [=](Bytes& b) { Put32(b, Get32(b, 4) + 4, length); };
    };
    const std::size_t icon2 = 6 + 16;  // the second directory entry
    const std::size_t image1 = 38;     // the first icon image
    struct Case {
        const char* fixture;
        const char* what;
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
        {"icon", "second image size one more", [](Bytes& b) { Put32(b, icon2 + 8, Get32(b, icon2 + 8) + 1); }},
        {"icon", "image header size 0", u32(image1, 0)},
        {"icon", "image header size huge", u32(image1, 0xFFFFFFFF)},
        {"icon", "image width 0", u32(image1 + 4, 0)},
        {"icon", "image width leaves too few rows", u32(image1 + 4, 1000)},
        {"icon", "image height top-down", u32(image1 + 8, std::uint32_t(-4))},
        {"icon", "image height huge", u32(image1 + 8, 0x7FFFFFFF)},
        {"icon", "image bit count 7", u16(image1 + 14, 7)},
        {"icon", "image run-length", u32(image1 + 16, 1)},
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
        {"wmf with a polyline", "point count past the record", [](Bytes& b) { Put16(b, b.size() - 6 - 20 + 6, 0x7FFF); }},
        {"wmf with a polyline", "unknown record", [](Bytes& b) { Put16(b, b.size() - 6 - 20 + 4, 0x0999); }},
        {"emf with a polyline", "point count past the record",
         [](Bytes& b) { Put32(b, b.size() - 20 - 40 + 24, 0x00FFFFFF); }},
        {"emf with a polyline", "record shorter than its points",
         [](Bytes& b) { Put32(b, b.size() - 20 - 40 + 24, 4); }},
        {"emf with a polyline", "object selected past the handle table",
         [](Bytes& b) { b = WithEmfRecord(b, {37, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0x40}); }},
        {"emf with a polyline", "object made in the file's own handle", [](Bytes& b) {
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
        {"jpeg", "five components", at({0xFF, 0xC0}, 9, [](Bytes& b, std::size_t i) { b[i] = 5; })},
        {"jpeg", "frame length past the file", at({0xFF, 0xC0}, 2, [](Bytes& b, std::size_t i) { PutBe16(b, i, 0xFFF0); })},
        {"jpeg", "no frame", at({0xFF, 0xC0}, 1, [](Bytes& b, std::size_t i) { b[i] = 0xE5; })},
        {"jpeg", "scan of no components", at({0xFF, 0xDA}, 4, [](Bytes& b, std::size_t i) { b[i] = 0; })},
        {"png", "signature", u8(1, 'Q')},
        {"png", "header length", [](Bytes& b) { PutBe32(b, 8, 12); }},
        {"png", "width 0", [](Bytes& b) { PutBe32(b, 16, 0); }},
        {"png", "height huge", [](Bytes& b) { PutBe32(b, 20, 0x7FFFFFFF); }},
        {"png", "depth 3", u8(24, 3)},
        {"png", "colour type 5", u8(25, 5)},
        {"png", "data chunk past the file",
         at({'I', 'D', 'A', 'T'}, 0, [](Bytes& b, std::size_t i) { PutBe32(b, i - 4, 0xFFFFFF00); })},
        {"png", "no end chunk", at({'I', 'E', 'N', 'D'}, 0, [](Bytes& b, std::size_t i) { b[i] = 'X'; })},
        {"persisted bmp", "length 0", u32(4, 0)},
        {"persisted bmp", "length one more", [](Bytes& b) { Put32(b, 4, std::uint32_t(b.size() - 7)); }},
        {"persisted bmp", "length huge", u32(4, 0xFFFFFFFF)},
        {"persisted bmp", "pixel offset past the file", u32(8 + 10, 0xFFFFFFF0)},
        {"persisted bmp", "persisted twice", [](Bytes& b) { b = Persisted(b); }},
        {"bmp 24", "text", [](Bytes& b) { b.assign({'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}); }},
        {"bmp 24", "a riff file", [](Bytes& b) { std::memcpy(b.data(), "RIFF", 4); }},
    };
    const std::vector<Fixture> fixtures = Fixtures();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ": " + c.what);
        const auto f = std::find_if(fixtures.begin(), fixtures.end(),
                                    [&](const Fixture& x) { return std::strcmp(x.name, c.fixture) == 0; });
        ASSERT_NE(f, fixtures.end());
        Bytes b = f->bytes;
        c.edit(b);
        ASSERT_NE(b, f->bytes);
        EXPECT_FALSE(StoredPictureSound(b.data(), b.size()));
        EXPECT_FALSE(Loads(b));
    }
}

// A picture object in a saved stream is its class, "lt", the length and the
// file: a damaged file reads as no picture and the stream reads on.
TEST_F(PictureCheck, APictureObjectInAStreamIsCheckedAndTheStreamReadsOn) {
    const Bytes file = Bmp24();
    IPicture* pic = PictureFromBytes(file);
    ASSERT_NE(pic, nullptr);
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
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(SaveBagToStream(*bag, stream), S_OK);
    bag->Release();
    HGLOBAL mem = nullptr;
    STATSTG st{};
    GetHGlobalFromStream(stream, &mem);
    stream->Stat(&st, STATFLAG_NONAME);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
    const Bytes saved(p, p + st.cbSize.QuadPart);
    GlobalUnlock(mem);
    stream->Release();
    const std::size_t at = Find(saved, file);
    ASSERT_LT(at, saved.size());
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
        if (c.field) Put32(b, at + c.field, c.value);
        IStream* in = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &in), S_OK);
        in->Write(b.data(), ULONG(b.size()), nullptr);
        in->Seek({}, STREAM_SEEK_SET, nullptr);
        MemoryPropertyBag* back = MemoryPropertyBag::Create();
        EXPECT_EQ(LoadBagFromStream(in, *back), S_OK);
        in->Release();
        const VARIANT* got = back->Find(L"Picture");
        const bool object = got && (got->vt == VT_UNKNOWN || got->vt == VT_DISPATCH) && got->punkVal;
        EXPECT_EQ(object, c.picture);
        const VARIANT* next = back->Find(L"After");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->lVal, 5);
        back->Release();
    }
    // A length past the stream is a short stream.
    Bytes b = saved;
    Put32(b, at - 4, 0x10000000);
    IStream* in = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &in), S_OK);
    in->Write(b.data(), ULONG(b.size()), nullptr);
    in->Seek({}, STREAM_SEEK_SET, nullptr);
    MemoryPropertyBag* back = MemoryPropertyBag::Create();
    EXPECT_TRUE(FAILED(LoadBagFromStream(in, *back)));
    back->Release();
    in->Release();
}

// Sorvane's picture files: a BMP whose header lies about its data fails
// the file check; every other file passes to its decoder.
TEST_F(PictureCheck, BmpFilesAreCheckedByTheirHeaderAgainstTheirSize) {
    const auto folder = std::filesystem::temp_directory_path() / L"picture_check_files";
    std::filesystem::create_directories(folder);
    const auto write = [&](const wchar_t* name, const Bytes& b) {
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                                std::streamsize(b.size()));
        return (folder / name).wstring();
    };
    Bytes lyingColours = Bmp8();
    Put32(lyingColours, 46, 0xFFFFFFFF);
    Bytes lyingRle = Bmp24();
    Put32(lyingRle, 30, 1);
    Bytes offsetPast = Bmp24();
    Put32(offsetPast, 10, 0x1000);
    Bytes sizePast = Bmp24();
    Put32(sizePast, 22, 200);
    Bytes renamed = Bmp24();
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
        EXPECT_EQ(PictureFileSound(write(c.name, c.bytes)), c.sound);
    }
    EXPECT_TRUE(PictureFileSound((folder / L"missing.bmp").wstring()));  // its decoder reports it
    std::filesystem::remove_all(folder);
}

}  // namespace
