// The sprite, font and picture textures on a real Direct3D 8 device, checked
// through the back buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/d3dx/font.h"
#include "runtime/d3dx/image.h"
#include "runtime/d3dx/sprite.h"
#include "runtime/d3dx/texture.h"
#include "tests/runtime/data/temp_folder.h"
#include "tests/support/d3d_device.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/picture_files.h"
#include "tests/support/text_columns.h"

namespace rt::d3dx {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00,
                        kWhite = 0xFFFFFF, kGrey = 0x404040;

// A 4x4 picture: red, green / blue, yellow quadrants.
DecodedImage Quadrants() {
    DecodedImage image;
    image.pictureWidth = image.width = 4;
    image.pictureHeight = image.height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.pixels.push_back(0xFF000000u | (y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kYellow)));
    return image;
}

class D3dx : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device_) << "no Direct3D 8 device"; }

    // Clears to grey, runs `draw` inside the scene and reads the frame back.
    template <class F>
    std::unique_ptr<svtest::BackBufferPixels> Frame(F&& draw, std::uint32_t clear = kGrey) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | clear, 1.0f, 0);
        device_->BeginScene();
        draw();
        device_->EndScene();
        auto pixels = std::make_unique<svtest::BackBufferPixels>(device_.get());
        device_->Present(nullptr, nullptr, nullptr, nullptr);
        return pixels;
    }

    svtest::TestDevice device_{200, 150};
    svtest::TempFolder folder_;
};

TEST_F(D3dx, SpriteDrawsTheSourceRectangleScaledAtItsPosition) {
    auto texture = CreateTexture(device_.get(), Quadrants());
    ASSERT_TRUE(texture);
    Sprite sprite(device_.get());
    auto frame = Frame([&] {
        ASSERT_EQ(sprite.Begin(), S_OK);
        // The whole picture, 10x: 40x40 at (20, 30).
        EXPECT_EQ(sprite.Draw(*texture, {0, 0, 4, 4}, {10, 10}, {20, 30}, 0xFFFFFFFF), S_OK);
        // Only the yellow quadrant, 5x wide and 10x tall: 10x20 at (100, 30).
        EXPECT_EQ(sprite.Draw(*texture, {2, 2, 4, 4}, {5, 10}, {100, 30}, 0xFFFFFFFF), S_OK);
        sprite.End();
    });
    struct Probe {
        int x, y;
        std::uint32_t colour;
    } probes[] = {
        {25, 35, kRed},   {55, 35, kGreen},  {25, 65, kBlue},   {55, 65, kYellow},
        {20, 30, kRed},   {59, 69, kYellow},  // corners are inside
        {19, 35, kGrey},  {60, 35, kGrey},   {25, 29, kGrey},   {25, 70, kGrey},  // just outside
        // Linear filtering blends the texels next to the source rectangle
        // into its outermost pixels: probe inside them.
        {105, 40, kYellow}, {106, 44, kYellow}, {111, 40, kGrey}, {105, 51, kGrey},
    };
    for (const Probe& p : probes) EXPECT_EQ(frame->At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(D3dx, TintMultipliesColourAndAlpha) {
    DecodedImage white;
    white.pictureWidth = white.width = white.pictureHeight = white.height = 2;
    white.pixels.assign(4, 0xFFFFFFFF);
    auto texture = CreateTexture(device_.get(), white);
    ASSERT_TRUE(texture);
    Sprite sprite(device_.get());
    auto frame = Frame([&] {
        sprite.Begin();
        sprite.Draw(*texture, {0, 0, 2, 2}, {10, 10}, {0, 0}, 0xFF00FF00);    // opaque green
        sprite.Draw(*texture, {0, 0, 2, 2}, {10, 10}, {40, 0}, 0x00FFFFFF);   // fully transparent
        sprite.Draw(*texture, {0, 0, 2, 2}, {10, 10}, {80, 0}, 0x80FFFFFF);   // half over grey
        sprite.End();
    });
    EXPECT_EQ(frame->At(10, 10), kGreen);
    EXPECT_EQ(frame->At(50, 10), kGrey);
    const std::uint32_t half = frame->At(90, 10) & 0xFF;
    EXPECT_GT(half, 0x90u);
    EXPECT_LT(half, 0xB8u);
}

TEST_F(D3dx, PictureFilesDecodeAtTheirOwnSize) {
    struct Case {
        const wchar_t* name;
        svtest::PictureKind kind;
        int w, h;
    } cases[] = {
        {L"a.bmp", svtest::PictureKind::Bmp, 440, 300},
        {L"b.png", svtest::PictureKind::Png, 37, 5},
        {L"c.jpg", svtest::PictureKind::Jpeg, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ASSERT_TRUE(svtest::WriteSolidPicture(folder_ / c.name, c.w, c.h, 0xFF0000FF, c.kind));
        auto texture = LoadTextureFromFile(device_.get(), folder_ / c.name);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->PictureWidth(), unsigned(c.w));
        EXPECT_EQ(texture->PictureHeight(), unsigned(c.h));
    }
    svtest::WriteBytes(folder_ / L"not.jpg", "this is no picture");
    EXPECT_FALSE(LoadTextureFromFile(device_.get(), folder_ / L"not.jpg"));
    EXPECT_FALSE(LoadTextureFromFile(device_.get(), folder_ / L"missing.png"));
}

TEST_F(D3dx, APictureOverTheLimitsIsScaledDownButKeepsItsSize) {
    // Left half red, right half blue, 400x200, decoded for a 64-texel limit.
    ASSERT_TRUE(svtest::WritePicture(folder_ / L"big.bmp", 400, 200, svtest::PictureKind::Bmp,
                                     [](int x, int) { return 0xFF000000u | (x < 200 ? kRed : kBlue); }));
    auto image = DecodePictureFile(folder_ / L"big.bmp", TextureLimits{64, 64, false, false});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pictureWidth, 400u);
    EXPECT_EQ(image->pictureHeight, 200u);
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(image->height, 32u);
    auto texture = CreateTexture(device_.get(), *image);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->PictureWidth(), 400u);
    // Drawn in picture pixels: the whole picture at scale 0.25 covers 100x50.
    Sprite sprite(device_.get());
    auto frame = Frame([&] {
        sprite.Begin();
        sprite.Draw(*texture, {0, 0, 400, 200}, {0.25f, 0.25f}, {10, 10}, 0xFFFFFFFF);
        sprite.End();
    });
    EXPECT_EQ(frame->At(20, 30), kRed);
    EXPECT_EQ(frame->At(100, 30), kBlue);
    EXPECT_EQ(frame->At(109, 59), kBlue);
    EXPECT_EQ(frame->At(111, 30), kGrey);
    EXPECT_EQ(frame->At(50, 61), kGrey);
}

TEST_F(D3dx, PicturesAreDecodedAtTheShownSizeAndCancelledBetweenStrips) {
    // 600 x 300: red left third, blue middle third, green right third;
    // decoded at 3 x 2 each pixel is the mean of its 200 x 150 block.
    ASSERT_TRUE(svtest::WritePicture(folder_ / L"thirds.png", 600, 300, svtest::PictureKind::Png, [](int x, int) {
        return 0xFF000000u | (x < 200 ? kRed : x < 400 ? kBlue : kGreen);
    }));
    struct Case {
        unsigned maxW, maxH, w, h;
    } cases[] = {{3, 2, 3, 2}, {350, 250, 350, 250}, {1000, 100, 600, 100}, {600, 300, 600, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxW << "x" << c.maxH);
        const DecodeOutcome out = DecodePictureAtSize(folder_ / L"thirds.png", c.maxW, c.maxH);
        ASSERT_EQ(out.status, DecodeStatus::Decoded);
        ASSERT_TRUE(out.image);
        EXPECT_EQ(out.image->pictureWidth, 600u);
        EXPECT_EQ(out.image->width, c.w);
        EXPECT_EQ(out.image->height, c.h);
        const auto at = [&](unsigned x, unsigned y) { return out.image->pixels[y * out.image->width + x] & 0xFFFFFF; };
        EXPECT_EQ(at(0, 0), kRed);
        EXPECT_EQ(at(c.w / 2, c.h - 1), kBlue);
        EXPECT_EQ(at(c.w - 1, c.h / 2), kGreen);
    }
    // Across a border the colours mix: 600 -> 2 puts half of blue on each side.
    const DecodeOutcome two = DecodePictureAtSize(folder_ / L"thirds.png", 2, 1);
    ASSERT_TRUE(two.image);
    EXPECT_EQ(two.image->pixels[0] & 0xFFFFFF, 0xAA0055u);  // 2/3 red, 1/3 blue
    std::atomic<bool> cancel{true};
    EXPECT_EQ(DecodePictureAtSize(folder_ / L"thirds.png", 3, 2, &cancel).status, DecodeStatus::Cancelled);
    svtest::WriteBytes(folder_ / L"not.png", "no picture");
    EXPECT_EQ(DecodePictureAtSize(folder_ / L"not.png", 3, 2).status, DecodeStatus::NotAPicture);
    EXPECT_EQ(DecodePictureAtSize(folder_ / L"missing.png", 3, 2).status, DecodeStatus::NotAPicture);
}

// A bitmap file (known by its content, whatever its name) whose header does
// not match its data is no picture; the decoder never sees it.
TEST(PictureDecoder, BitmapsWhoseHeaderLiesAboutTheirDataAreNotPictures) {
    svtest::TempFolder folder;
    const auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
    };
    const std::vector<std::uint8_t> green = svtest::SolidBmp(6, 4, RGB(0, 255, 0));
    // 4 x 2, 8 bits, a full colour table whose entry 1 is blue.
    std::vector<std::uint8_t> indexed = green;
    indexed.resize(54 + 1024 + 8, 0);
    std::fill(indexed.begin() + 54, indexed.end(), 0);
    put32(indexed, 2, std::uint32_t(indexed.size())), put32(indexed, 10, 54 + 1024);
    put32(indexed, 18, 4), put32(indexed, 22, 2), indexed[28] = 8;
    indexed[54 + 4] = 0xFF;
    std::fill(indexed.end() - 8, indexed.end(), 1);
    auto lie = [&](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
        put32(b, at, v);
        return b;
    };
    struct Case {
        const wchar_t* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t colour;  // 0: not a picture
    } cases[] = {
        {L"green.bmp", green, kGreen},
        {L"indexed.bmp", indexed, kBlue},
        {L"colours.bmp", lie(indexed, 46, 0xFFFFFFFF), 0},
        {L"colours257.bmp", lie(indexed, 46, 257), 0},
        {L"rle.bmp", lie(green, 30, 1), 0},
        {L"offset.bmp", lie(green, 10, std::uint32_t(green.size() + 100)), 0},
        {L"rows.bmp", lie(green, 22, 400), 0},
        {L"named.png", lie(green, 30, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder / c.name;
        svtest::WriteBytes(path, std::string(c.bytes.begin(), c.bytes.end()));
        const DecodeOutcome out = DecodePictureAtSize(path, 64, 64);
        const auto file = DecodePictureFile(path, TextureLimits{});
        if (!c.colour) {
            EXPECT_EQ(out.status, DecodeStatus::NotAPicture);
            EXPECT_FALSE(out.image);
            EXPECT_FALSE(file);
            continue;
        }
        ASSERT_EQ(out.status, DecodeStatus::Decoded);
        ASSERT_TRUE(out.image && file);
        EXPECT_EQ(out.image->pixels.front() & 0xFFFFFF, c.colour);
        EXPECT_EQ(file->pixels.back() & 0xFFFFFF, c.colour);
    }
}

TEST_F(D3dx, ABlankTextureTakesSmallerPicturesOneAfterAnother) {
    auto texture = CreateBlankTexture(device_.get(), 64, 64);
    ASSERT_TRUE(texture);
    Sprite sprite(device_.get());
    DecodedImage red;
    red.pictureWidth = 400, red.pictureHeight = 300, red.width = 40, red.height = 30;
    red.pixels.assign(40 * 30, 0xFF000000u | kRed);
    DecodedImage quadrants = Quadrants();
    struct Case {
        const DecodedImage* image;
        std::uint32_t inside, corner;
    } cases[] = {{&red, kRed, kRed}, {&quadrants, kRed, kYellow}};
    for (const Case& c : cases) {
        ASSERT_TRUE(texture->Fill(*c.image));
        const LONG pw = LONG(c.image->pictureWidth), ph = LONG(c.image->pictureHeight);
        // The whole picture drawn 100 x 80: nothing from beyond its texels.
        auto frame = Frame([&] {
            sprite.Begin();
            sprite.Draw(*texture, {0, 0, pw, ph}, {100.0f / float(pw), 80.0f / float(ph)}, {10, 10}, 0xFFFFFFFF);
            sprite.End();
        });
        EXPECT_EQ(frame->At(12, 12), c.inside);
        EXPECT_EQ(frame->At(108, 88), c.corner);  // the last pixel row and column
        EXPECT_EQ(frame->At(111, 50), kGrey);
    }
    DecodedImage tooLarge;
    tooLarge.width = tooLarge.pictureWidth = 65, tooLarge.height = tooLarge.pictureHeight = 2;
    tooLarge.pixels.assign(130, 0xFFFFFFFF);
    EXPECT_FALSE(texture->Fill(tooLarge));
}

TEST_F(D3dx, FontDrawsInsideItsRectangleAndRendersEachTextOnce) {
    Font font(device_.get(), PointFont(L"宋体", 12, true));
    const RECT box{10, 10, 190, 40};
    auto draw = [&](const wchar_t* text) {
        return Frame([&] { EXPECT_EQ(font.DrawText(text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0xFF000000), S_OK); },
                     kWhite);
    };
    auto first = draw(L"名称 ABC");
    EXPECT_GT(first->CountDark(box.left, box.top, box.right, box.bottom), 10);
    EXPECT_EQ(first->CountDark(0, 0, 200, box.top), 0);
    EXPECT_EQ(first->CountDark(0, box.bottom, 200, 150), 0);
    // Centred: no ink at the rectangle's far left and right.
    EXPECT_EQ(first->CountDark(box.left, box.top, box.left + 30, box.bottom), 0);
    EXPECT_EQ(first->CountDark(box.right - 30, box.top, box.right, box.bottom), 0);

    for (int i = 0; i < 5; ++i) draw(L"名称 ABC");
    EXPECT_EQ(font.Renderings(), 1u);
    draw(L"other");
    EXPECT_EQ(font.Renderings(), 2u);
    // A white text over white leaves only white.
    auto white = Frame([&] { font.DrawText(L"名称 ABC", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0xFFFFFFFF); },
                       kWhite);
    EXPECT_EQ(white->Count(0, 0, 200, 150, kWhite), 200 * 150);
}

// The 9-point Song face's underscore lies below its cell, where the
// rasterizer clips it: each underscore of a one-line text shows as a stroke on
// the cell's last row, right under it, also when the texture is one cell high,
// and nothing is drawn below the cell.
TEST_F(D3dx, FontDrawsUnderscoresOnTheCellsLastRow) {
    const LOGFONTW face = PointFont(L"宋体", 9, false);
    const std::wstring text = L"m_bmpx_4.bmp";
    // The cell and the underscores' columns, as GDI measures them.
    svtest::TextColumns measured;
    ASSERT_TRUE(svtest::MeasureText(face, text, L'_', measured));
    const TEXTMETRICW& tm = measured.metrics;
    const auto& underscores = measured.of;
    ASSERT_EQ(underscores.size(), 2u);
    ASSERT_GT(tm.tmHeight, 4);
    ASSERT_LT(measured.width, 150);

    struct Case {
        const char* what;
        LONG height;   // of the rectangle, so of the texture
        UINT format;
        LONG cellTop;  // from the rectangle's top
    };
    const Case cases[] = {
        {"a texture one cell high", tm.tmHeight, DT_NOPREFIX, 0},
        {"a texture taller than the cell", tm.tmHeight + 5, DT_VCENTER | DT_NOPREFIX, 0},  // one line: on top
        {"a cell centred in a taller texture", tm.tmHeight + 5, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, 2},
    };
    Font font(device_.get(), face);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT box{10, 20, 170, 20 + c.height};
        auto frame = Frame([&] { EXPECT_EQ(font.DrawText(text, box, c.format, 0xFF000000), S_OK); }, kWhite);
        const LONG lastRow = box.top + c.cellTop + tm.tmHeight - 1;
        for (const auto& [from, to] : underscores) {
            SCOPED_TRACE(from);
            ASSERT_GT(to, from);
            // The stroke: every pixel under the underscore on the cell's last row.
            EXPECT_EQ(frame->Count(box.left + from, lastRow, box.left + to, lastRow + 1, 0x000000), to - from);
            // Nothing under it below the cell, nor a row above (the cell's
            // last row holds it alone).
            EXPECT_EQ(frame->CountDark(box.left + from, lastRow + 1, box.left + to, box.bottom + 5), 0);
            EXPECT_EQ(frame->CountDark(box.left + from, lastRow - 1, box.left + to, lastRow), 0);
        }
    }
}

}  // namespace
}  // namespace rt::d3dx
