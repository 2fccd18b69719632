// Scaffold pieces that need GDI but no control: grey pictures.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "tessavo/base/gray.h"
#include "tessavo/base/scaffold.h"

namespace tessavo {
namespace {

// Each case is one pixel. The expected grey is the channel sum divided by three and rounded down.
// For 0x1F140A, 31+20+10 = 61 and 61/3 = 20.33, which gives 20 = 0x14. For 0x0000FF, 255/3 = 85 =
// 0x55. For 0x010000, 1/3 truncates to 0.
TEST(GrayBitmap, EachPixelBecomesTheMeanOfItsColours) {
    struct Case {
        std::uint32_t in, out;   // 0x00RRGGBB
    } cases[] = {
        {0x1F140A, 0x141414},    // R 31 G 20 B 10
        {0xFFFFFF, 0xFFFFFF}, {0x010000, 0x000000}, {0x0000FF, 0x555555}, {0x808080, 0x808080},
    };
    void* bits = nullptr;
    BITMAPINFO bi{};
    // Width is the number of cases and height is -1, so the bitmap is a single top-down row of
    // 32-bit BI_RGB pixels. px[i] is then case i with no stride arithmetic.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), static_cast<LONG>(std::size(cases)), -1, 1, 32, BI_RGB};
    // With no HDC and no section handle, GDI allocates the pixel memory itself and hands its
    // address back through bits, which the test fills directly.
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bmp);
    auto* px = static_cast<std::uint32_t*>(bits);
    for (size_t i = 0; i < std::size(cases); ++i) px[i] = cases[i].in;
    ASSERT_TRUE(GrayBitmap(bmp));
    // Batched GDI work must be finished before the pixel memory is read directly.
    GdiFlush();
    // The top byte is masked off, so the test places no rule on what GrayBitmap leaves there.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(px[i] & 0xFFFFFF, cases[i].out) << std::hex << cases[i].in;
    DeleteObject(bmp);
    // A null bitmap must be reported as a failure, not dereferenced.
    EXPECT_FALSE(GrayBitmap(nullptr));
}

// What a published WindowProc passes on: messages with plain parameters only.
TEST(PlainMessage, PassesInputAndRefusesWhatCarriesPointers) {
    struct Case {
        UINT msg;
        bool plain;
    } cases[] = {
        {WM_MOUSEMOVE, true}, {WM_LBUTTONDOWN, true}, {WM_LBUTTONDBLCLK, true}, {WM_MBUTTONUP, true},
        {WM_MOUSEWHEEL, true}, {WM_MOUSEHWHEEL, true}, {WM_MOUSEHOVER, true}, {WM_MOUSELEAVE, true},
        {WM_KEYDOWN, true}, {WM_KEYUP, true}, {WM_CHAR, true}, {WM_SYSKEYDOWN, true}, {WM_SYSKEYUP, true},
        {WM_NULL, true}, {WM_CANCELMODE, true},
        {WM_WINDOWPOSCHANGED, false}, {WM_WINDOWPOSCHANGING, false}, {WM_SETTEXT, false}, {WM_GETTEXT, false},
        {WM_NCCALCSIZE, false}, {WM_CREATE, false}, {WM_NCCREATE, false}, {WM_STYLECHANGED, false},
        {WM_GETMINMAXINFO, false}, {WM_DRAWITEM, false}, {WM_MEASUREITEM, false}, {WM_NOTIFY, false},
        {WM_COPYDATA, false}, {WM_GETDLGCODE, false}, {WM_TIMER, false}, {WM_NCMOUSEMOVE, false},
        {WM_CTLCOLORBTN, false}, {WM_ERASEBKGND, false}, {WM_MOUSEFIRST - 1, false}, {WM_MOUSELAST + 1, false},
        {WM_USER, false}, {0xC000, false},
    };
    // Only mouse and keyboard input plus WM_NULL and WM_CANCELMODE count as plain. Everything else
    // is refused: messages carrying structure pointers or handles, WM_TIMER, the non-client mouse
    // move, the codes just outside the WM_MOUSEFIRST..WM_MOUSELAST range, WM_USER and 0xC000.
    for (const Case& c : cases) EXPECT_EQ(PlainMessage(c.msg), c.plain) << std::hex << c.msg;
}

}  // namespace
}  // namespace tessavo
