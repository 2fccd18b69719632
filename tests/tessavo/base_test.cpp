// Scaffold pieces that need GDI but no control: grey pictures.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "tessavo/base/gray.h"

namespace tessavo {
namespace {

TEST(GrayBitmap, EachPixelBecomesTheMeanOfItsColours) {
    struct Case {
        std::uint32_t in, out;   // 0x00RRGGBB
    } cases[] = {
        {0x1F140A, 0x141414},    // R 31 G 20 B 10
        {0xFFFFFF, 0xFFFFFF}, {0x010000, 0x000000}, {0x0000FF, 0x555555}, {0x808080, 0x808080},
    };
    void* bits = nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), static_cast<LONG>(std::size(cases)), -1, 1, 32, BI_RGB};
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bmp);
    auto* px = static_cast<std::uint32_t*>(bits);
    for (size_t i = 0; i < std::size(cases); ++i) px[i] = cases[i].in;
    ASSERT_TRUE(GrayBitmap(bmp));
    GdiFlush();
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(px[i] & 0xFFFFFF, cases[i].out) << std::hex << cases[i].in;
    DeleteObject(bmp);
    EXPECT_FALSE(GrayBitmap(nullptr));
}

}  // namespace
}  // namespace tessavo
