// The drawing surface: pixels of the persistent image and of the window,
// scale, colours, text placement, pictures, transparency regions and GDI
// handle use over many repaints.
#include <gtest/gtest.h>
#include <windows.h>
#include <olectl.h>

#include <cstdlib>
#include <string>

#include "runtime/control/properties.h"
#include "runtime/com/server.h"
#include "runtime/control/surface.h"
#include "runtime/control/uncovered.h"
#include "tests/support/test_window.h"

using namespace rt::control;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0);
constexpr OleColour kWhiteOle = 0xFFFFFF, kBlackOle = 0, kRedOle = 0x0000FF;

LRESULT CALLBACK TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        if (auto* s = reinterpret_cast<Surface*>(GetWindowLongPtrW(h, GWLP_USERDATA))) {
            s->HandlePaint();
            return 0;
        }
    }
    if (m == WM_ERASEBKGND) return 1;
    return DefWindowProcW(h, m, w, l);
}

// A 40 x 30 pixel top-level window with a surface attached, white on black.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd_ = svtest::CreateTestWindow(L"SurfaceTestWindow", TestProc, WS_POPUP | WS_VISIBLE, 0, 0,
                                         40, 30);
        ASSERT_NE(hwnd_, nullptr);
        surface_ = std::make_unique<Surface>();
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(surface_.get()));
        surface_->Attach(hwnd_);
        surface_->SetScaleMode(3);
        surface_->SetForeColour(kBlackOle);
        surface_->SetBackColour(kWhiteOle);
    }
    void TearDown() override {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        surface_.reset();
        DestroyWindow(hwnd_);
    }
    COLORREF At(int x, int y) { return surface_->PixelAt(x, y); }

    HWND hwnd_ = nullptr;
    std::unique_ptr<Surface> surface_;
};

// A w x h bitmap with the given pixel colours, row by row.
HBITMAP MakeBitmap(int w, int h, std::initializer_list<COLORREF> colours) {
    void* bits = nullptr;
    HBITMAP bmp = CreateDib32(w, h, &bits);
    auto* p = static_cast<std::uint32_t*>(bits);
    for (COLORREF c : colours) *p++ = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    return bmp;
}

// Live GDI objects of the process. Wine's GetGuiResources counts nothing;
// there a handle with a zero high word names any generation of its slot,
// so probing every slot counts the live objects.
DWORD GdiObjectCount() {
    if (const DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return n;
    DWORD n = 0;
    for (UINT_PTR h = 1; h < 0x10000; ++h) n += GetObjectType(reinterpret_cast<HGDIOBJ>(h)) != 0;
    return n;
}

}  // namespace

TEST_F(SurfaceTest, ImageFollowsTheClientAreaInTwipsOrPixels) {
    EXPECT_EQ(surface_->widthPixels(), 40);
    EXPECT_EQ(surface_->heightPixels(), 30);
    EXPECT_EQ(surface_->ScaleWidth(), 40);
    ASSERT_TRUE(surface_->SetScaleMode(1));
    EXPECT_EQ(surface_->scale().twipsPerPixelX, 15);  // 96 DPI
    EXPECT_EQ(surface_->ScaleWidth(), 600);
    EXPECT_EQ(surface_->ScaleHeight(), 450);
    EXPECT_FALSE(surface_->SetScaleMode(0));
    EXPECT_FALSE(surface_->SetScaleMode(2));
    EXPECT_EQ(surface_->scaleMode(), ScaleMode::Twips);
    // A twips line from (0, 150) to (150, 150) is pixels 0..9 of row 10.
    surface_->Line(0, 150, 150, 150);
    EXPECT_EQ(At(0, 10), kBlack);
    EXPECT_EQ(At(9, 10), kBlack);
    EXPECT_EQ(At(10, 10), kWhite);
    EXPECT_EQ(surface_->currentX(), 150);
}

TEST_F(SurfaceTest, LinesLeaveTheirEndPointAndBoxesIncludeBothCorners) {
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    surface_->Line(0, 2, 10, 2);           // row 2, columns 0..9
    surface_->Line(30, 10, 30, 0);         // column 30, rows 10..1 (upward)
    surface_->Box(2, 5, 8, 9);             // outline
    surface_->FilledBox(20, 25, 14, 20);   // corners in reverse order
    const Probe probes[] = {
        {0, 2, kBlack},  {9, 2, kBlack},  {10, 2, kWhite},               // line
        {30, 10, kBlack}, {30, 1, kBlack}, {30, 0, kWhite},              // upward line
        {2, 5, kBlack},  {8, 5, kBlack},  {2, 9, kBlack}, {8, 9, kBlack},  // box corners
        {5, 7, kWhite},  {9, 9, kWhite},  {8, 10, kWhite},               // inside, outside
        {14, 20, kBlack}, {20, 25, kBlack}, {17, 22, kBlack},            // filled box
        {21, 25, kWhite}, {14, 26, kWhite}, {13, 20, kWhite},
    };
    for (const auto& p : probes) EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// Corners far outside the image (beyond the range of pixel numbers) still
// cover the image up to its edges.
TEST_F(SurfaceTest, BoxesReachingPastThePixelRangeCoverTheImage) {
    surface_->FilledBox(5, 5, 1e12, 1e12);
    EXPECT_EQ(At(4, 4), kWhite);
    EXPECT_EQ(At(5, 5), kBlack);
    EXPECT_EQ(At(39, 29), kBlack);
    surface_->Cls();
    surface_->FilledBox(-1e12, -1e12, 2, 2);
    EXPECT_EQ(At(0, 0), kBlack);
    EXPECT_EQ(At(2, 2), kBlack);
    EXPECT_EQ(At(3, 3), kWhite);
}

TEST_F(SurfaceTest, ColoursTranslateSystemColoursAndRefuseNonColours) {
    surface_->FilledBox(0, 0, 3, 3, 0x80000012);  // button text
    EXPECT_EQ(At(1, 1), GetSysColor(COLOR_BTNTEXT));
    ASSERT_TRUE(surface_->SetBackColour(0x8000000F));  // clears to button face
    EXPECT_EQ(At(1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_FALSE(surface_->SetBackColour(0x8000FFFF));
    EXPECT_FALSE(surface_->SetForeColour(0x01000000));
    EXPECT_EQ(surface_->backColour(), 0x8000000Fu);
    EXPECT_EQ(surface_->foreColour(), kBlackOle);
}

TEST_F(SurfaceTest, PrintWritesAtTheCurrentPositionAndAdvances) {
    const double h = surface_->TextHeight(L"W");
    ASSERT_GT(h, 0);
    surface_->SetCurrentX(20);
    surface_->SetCurrentY(5);
    surface_->Print(L"WW", false);
    EXPECT_EQ(surface_->currentX(), 20 + surface_->TextWidth(L"WW"));
    EXPECT_EQ(surface_->currentY(), 5);
    // Ink lies right of x 20 in the text's rows; nothing left of it.
    bool inkRight = false, inkLeft = false;
    for (int y = 5; y < 5 + h; ++y) {
        for (int x = 0; x < 20; ++x) inkLeft |= At(x, y) != kWhite;
        for (int x = 20; x < 40; ++x) inkRight |= At(x, y) != kWhite;
    }
    EXPECT_TRUE(inkRight);
    EXPECT_FALSE(inkLeft);
    surface_->Print(L"", true);
    EXPECT_EQ(surface_->currentX(), 0);
    EXPECT_EQ(surface_->currentY(), 5 + h);
    surface_->Print(L"a\r\nb\nc");
    EXPECT_EQ(surface_->currentY(), 5 + 4 * h);
}

TEST_F(SurfaceTest, TextSizesCountLinesAndTheWidestLine) {
    const double one = surface_->TextHeight(L"x");
    struct Case {
        const wchar_t* text;
        int lines;
    };
    const Case cases[] = {{L"", 1}, {L"ab", 1}, {L"a\r\nb", 2}, {L"a\rb\nc", 3}, {L"a\r\n", 2}};
    for (const auto& c : cases) EXPECT_EQ(surface_->TextHeight(c.text), c.lines * one) << c.lines;
    EXPECT_EQ(surface_->TextWidth(L"ab\r\nabcd\nx"), surface_->TextWidth(L"abcd"));
    EXPECT_GT(surface_->TextWidth(L"abcd"), surface_->TextWidth(L"ab"));
    surface_->SetScaleMode(1);
    EXPECT_EQ(surface_->TextHeight(L"x"), one * 15);
}

TEST_F(SurfaceTest, OpaqueTextPaintsItsCellsInTheBackColour) {
    surface_->FilledBox(0, 0, 39, 29, kRedOle);
    surface_->SetCurrentX(0);
    surface_->SetCurrentY(0);
    surface_->Print(L"   ");  // transparent by default: red stays
    EXPECT_EQ(At(1, 2), kRed);
    surface_->SetFontTransparent(false);
    surface_->SetCurrentY(0);
    surface_->Print(L"   ");
    EXPECT_EQ(At(1, 2), kWhite);
}

TEST_F(SurfaceTest, PicturesStretchAndLeaveTheMaskColourUnpainted) {
    HBITMAP bmp = MakeBitmap(2, 2, {kRed, RGB(0, 255, 0), RGB(0, 0, 255), kBlack});
    PictureDraw d{.x = 10, .y = 10, .width = 20, .height = 10};
    ASSERT_TRUE(surface_->PaintPicture(bmp, d));
    EXPECT_EQ(At(12, 11), kRed);
    EXPECT_EQ(At(28, 11), RGB(0, 255, 0));
    EXPECT_EQ(At(12, 18), RGB(0, 0, 255));
    EXPECT_EQ(At(28, 18), kBlack);
    EXPECT_EQ(At(9, 10), kWhite);
    EXPECT_EQ(At(30, 20), kWhite);

    surface_->Cls();
    d.maskColour = 0x0000FF;  // red
    ASSERT_TRUE(surface_->PaintPicture(bmp, d));
    EXPECT_EQ(At(12, 11), kWhite);
    EXPECT_EQ(At(28, 18), kBlack);

    // Natural size with a source part: the bottom-right pixel only.
    surface_->Cls();
    PictureDraw part{.srcX = 1, .srcY = 1};
    ASSERT_TRUE(surface_->PaintPicture(bmp, part));
    EXPECT_EQ(At(0, 0), kBlack);
    EXPECT_EQ(At(1, 0), kWhite);
    DeleteObject(bmp);
}

TEST_F(SurfaceTest, PictureObjectsPaintLikeTheirBitmaps) {
    // A 2 x 1 BMP file (red, blue) loaded as a picture object.
    HBITMAP bmp = MakeBitmap(2, 1, {kRed, RGB(0, 0, 255)});
    IPicture* pic = nullptr;
    PICTDESC pd{};
    pd.cbSizeofstruct = sizeof(pd);
    pd.picType = PICTYPE_BITMAP;
    pd.bmp.hbitmap = bmp;
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPicture, TRUE, reinterpret_cast<void**>(&pic)), S_OK);
    const PictureBytes bytes = BytesOfPicture(pic);
    pic->Release();  // owns bmp
    IPicture* loaded = PictureFromBytes(bytes);
    ASSERT_NE(loaded, nullptr);
    PictureDraw d{.x = 4, .y = 4, .width = 8, .height = 4};
    ASSERT_TRUE(surface_->PaintPicture(loaded, d));
    EXPECT_EQ(At(5, 5), kRed);
    EXPECT_EQ(At(10, 6), RGB(0, 0, 255));
    EXPECT_EQ(At(12, 5), kWhite);
    d.maskColour = kRedOle;
    surface_->Cls();
    ASSERT_TRUE(surface_->PaintPicture(loaded, d));
    EXPECT_EQ(At(5, 5), kWhite);
    EXPECT_EQ(At(10, 6), RGB(0, 0, 255));
    loaded->Release();
    EXPECT_FALSE(surface_->PaintPicture(static_cast<IPicture*>(nullptr), d));
}

TEST_F(SurfaceTest, BackgroundPictureIsRestoredByCls) {
    HBITMAP bmp = MakeBitmap(2, 1, {kRed, kBlack});
    ASSERT_TRUE(surface_->SetPicture(bmp));
    DeleteObject(bmp);  // the surface keeps its own copy
    surface_->FilledBox(0, 0, 39, 29, 0x00FF00);
    surface_->Cls();
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(At(1, 0), kBlack);
    EXPECT_EQ(At(5, 5), kWhite);
    ASSERT_TRUE(surface_->SetPicture(nullptr));
    EXPECT_EQ(At(0, 0), kWhite);
}

TEST_F(SurfaceTest, ResizeKeepsTheDrawingAndFillsNewAreaWithTheBackColour) {
    surface_->FilledBox(0, 0, 39, 29, kBlackOle);
    const HDC dc = surface_->hDC();
    surface_->Resize(60, 50);
    EXPECT_EQ(surface_->hDC(), dc);  // callers may keep the hDC
    SetPixel(dc, 50, 40, kRed);      // plain GDI on hDC draws into the image
    EXPECT_EQ(At(50, 40), kRed);
    EXPECT_EQ(At(39, 29), kBlack);
    EXPECT_EQ(At(40, 29), kWhite);
    EXPECT_EQ(At(59, 49), kWhite);
    surface_->Resize(10, 10);
    EXPECT_EQ(At(9, 9), kBlack);
    EXPECT_EQ(At(10, 9), CLR_INVALID);
}

TEST_F(SurfaceTest, TheImageHoldsNoMoreThanTheVirtualScreen) {
    const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    surface_->FilledBox(0, 0, 9, 9, kRedOle);
    surface_->Resize(32767, 32767);
    EXPECT_EQ(surface_->widthPixels(), 32767) << "the control keeps its size";
    EXPECT_EQ(surface_->heightPixels(), 32767);
    EXPECT_DOUBLE_EQ(surface_->ScaleWidth(), 32767);
    EXPECT_EQ(surface_->imageWidth(), vw);
    EXPECT_EQ(surface_->imageHeight(), vh);
    EXPECT_EQ(At(5, 5), kRed) << "the drawing stays at the top left";
    EXPECT_EQ(At(vw - 1, vh - 1), kWhite);
    EXPECT_EQ(At(vw, 0), CLR_INVALID);
    EXPECT_EQ(At(0, vh), CLR_INVALID);
    surface_->FilledBox(0, 0, 32766, 32766, kBlackOle);   // clipped, not kept
    surface_->SetMaskPictureFromImage();
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(surface_->maskPicture(), sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, vw);
    EXPECT_EQ(std::abs(bm.bmHeight), vh);
    // Drawn elsewhere at its size: the image, then the back colour beyond it.
    surface_->Resize(2 * vw, 10);
    surface_->FilledBox(0, 0, 2 * vw, 9, kRedOle);
    void* bits = nullptr;
    HBITMAP target = CreateDib32(2 * vw, 10, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    surface_->DrawTo(dc, RECT{0, 0, 2 * vw, 10});
    GdiFlush();
    const auto* px = static_cast<const std::uint32_t*>(bits);
    EXPECT_EQ(px[5 * 2 * vw + vw - 1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(px[5 * 2 * vw + vw] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[9 * 2 * vw + 2 * vw - 1] & 0xFFFFFF, 0xFFFFFFu);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
    // Smaller than the screen the image is the control's size again.
    surface_->Resize(50, 40);
    EXPECT_EQ(surface_->imageWidth(), 50);
    EXPECT_EQ(surface_->imageHeight(), 40);
    EXPECT_EQ(At(49, 9), kRed);
    EXPECT_EQ(At(49, 39), kWhite) << "new area in the back colour";
    EXPECT_EQ(At(50, 39), CLR_INVALID);
}

// The bitmap behind the image is kept over resizes within it: what the
// image gives up and takes back comes back in the back colour, rows of
// pixels() lie imageStride() apart, and a size taken back before anything
// draws (a control that sizes itself) makes no bitmap.
TEST_F(SurfaceTest, ResizesWithinTheBitmapKeepItAndFillWhatTheImageGains) {
    surface_->Resize(60, 50);
    surface_->FilledBox(0, 0, 59, 49, kBlackOle);
    const HBITMAP kept = surface_->image();
    surface_->Resize(50, 40);
    EXPECT_EQ(surface_->image(), kept);
    EXPECT_EQ(At(49, 39), kBlack);
    EXPECT_EQ(At(50, 39), CLR_INVALID);
    ASSERT_EQ(surface_->imageStride(), 60);
    GdiFlush();
    surface_->pixels()[10 * surface_->imageStride() + 45] = 0xFF0000;   // red, 0x00RRGGBB
    EXPECT_EQ(At(45, 10), kRed);
    surface_->Resize(60, 50);
    EXPECT_EQ(surface_->image(), kept);
    EXPECT_EQ(At(49, 39), kBlack) << "kept";
    EXPECT_EQ(At(55, 20), kWhite) << "gained to the right";
    EXPECT_EQ(At(20, 45), kWhite) << "gained below";
    EXPECT_EQ(At(59, 49), kWhite);
    // Far smaller: a bitmap of its own size.
    surface_->Resize(10, 10);
    EXPECT_NE(surface_->image(), kept);
    EXPECT_EQ(surface_->imageStride(), 10);
    EXPECT_EQ(At(9, 9), kBlack);
    // A size taken back before anything draws makes no bitmap.
    const HBITMAP small = surface_->image();
    surface_->ResizeLater(400, 300);
    surface_->ResizeLater(10, 10);
    EXPECT_EQ(surface_->image(), small);
    surface_->ResizeLater(12, 11);
    EXPECT_EQ(surface_->widthPixels(), 12);
    EXPECT_EQ(surface_->imageWidth(), 12);
    EXPECT_EQ(At(11, 10), kWhite) << "drawing brings the image to the size";
    EXPECT_EQ(At(9, 9), kBlack);
}

// A control wider or taller than the virtual screen, or both: Refresh and
// WM_PAINT show the image and fill what lies beyond it in the back colour.
// The window is placed so that the image's far edges are on the screen.
TEST_F(SurfaceTest, RefreshAndPaintFillBeyondTheImageOnEachSideThatReachesPastIt) {
    const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    constexpr COLORREF kGreen = RGB(0, 255, 0);
    struct Case {
        const char* name;
        bool wider, taller;
    };
    const Case cases[] = {{"wider only", true, false}, {"taller only", false, true}, {"wider and taller", true, true}};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = c.wider ? vw + 40 : 40, h = c.taller ? vh + 30 : 30;
        SetWindowPos(hwnd_, nullptr, c.wider ? 20 - vw : 0, c.taller ? 20 - vh : 0, w, h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        surface_->ResizeToClient();
        ASSERT_EQ(surface_->widthPixels(), w);
        ASSERT_EQ(surface_->heightPixels(), h);
        surface_->SetBackColour(0x00FF00);
        surface_->FilledBox(0, 0, w, h, kRedOle);   // the image only
        const int inX = c.wider ? vw - 10 : 10, inY = c.taller ? vh - 10 : 10;
        const int outX = c.wider ? vw + 10 : inX, outY = c.taller ? vh + 10 : inY;
        for (const bool paint : {false, true}) {
            SCOPED_TRACE(paint ? "WM_PAINT" : "Refresh");
            HDC dc = GetDC(hwnd_);
            const RECT all{0, 0, w, h};
            FillRect(dc, &all, blue);
            ValidateRect(hwnd_, nullptr);
            if (paint) {
                InvalidateRect(hwnd_, nullptr, FALSE);
                UpdateWindow(hwnd_);
            } else {
                surface_->Refresh();
            }
            EXPECT_EQ(GetPixel(dc, inX, inY), kRed);
            if (c.wider) EXPECT_EQ(GetPixel(dc, outX, inY), kGreen) << "right of the image";
            if (c.taller) EXPECT_EQ(GetPixel(dc, inX, outY), kGreen) << "below the image";
            EXPECT_EQ(GetPixel(dc, outX, outY), c.wider || c.taller ? kGreen : kRed);
            ReleaseDC(hwnd_, dc);
        }
    }
    DeleteObject(blue);
}

// Text drawn with DrawTextW in a 32-bit white image of the given size, in
// 12-pixel Tahoma: the whole text, or only what ShownText keeps of it.
struct TextImage {
    TextImage(int w, int h, std::wstring_view text, RECT r, UINT format, bool whole = false) : w(w), h(h) {
        bmp = CreateDib32(w, h, &bits);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
        font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        oldFont = SelectObject(dc, font);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        shown = whole ? text : ShownText(dc, text, r, format, {w, h}, store);
        DrawTextW(dc, shown.data(), static_cast<int>(shown.size()), &r, format);
        GdiFlush();
    }
    ~TextImage() {
        SelectObject(dc, oldFont);
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    std::uint32_t At(int x, int y) const { return static_cast<const std::uint32_t*>(bits)[y * w + x] & 0xFFFFFF; }
    int w, h;
    void* bits = nullptr;
    HBITMAP bmp;
    HDC dc;
    HGDIOBJ old, oldFont;
    HFONT font;
    std::wstring store;
    std::wstring_view shown;
};

std::wstring Repeated(std::wstring_view pattern, size_t n) {
    std::wstring s;
    while (s.size() < n) s += pattern;
    s.resize(n);
    return s;
}

std::wstring Xs(size_t n) { return std::wstring(n, L'x'); }

TEST(ShownText, DrawsTheSamePixelsAsTheWholeTextAndCutsWhatCannotShow) {
    constexpr int kW = 120, kH = 60;
    const std::wstring words = Repeated(L"Wide iii WWWW ll mM, wrap ", 6000);
    const std::wstring lines = Repeated(L"Line Wi\r\nl\nWWW iii\r\n", 6000);
    const struct {
        const char* name;
        std::wstring text;
        RECT r;
        UINT format;
        bool cut;   // the text reaches well beyond the area
    } cases[] = {
        {"words wrapped", words, {2, 3, 80, 40}, DT_WORDBREAK, true},
        {"words wrapped, spilling below", words, {2, 3, 80, 20}, DT_WORDBREAK | DT_NOCLIP, true},
        {"centred words", Repeated(L"ab iiii WWW ", 6000), {0, 0, kW, kH}, DT_WORDBREAK | DT_CENTER, true},
        {"narrow letters", Repeated(L"iiiiiii l ", 6000), {0, 0, kW, kH}, DT_WORDBREAK, true},
        {"narrow letters from left of the image", Repeated(L"iiiiiii l ", 6000), {-60, 0, kW, kH}, DT_WORDBREAK,
         true},
        // A control far taller than the screen: only the rows the image shows count.
        {"a rectangle far taller than the image", words, {0, 0, kW, 100000}, DT_WORDBREAK, true},
        // A word wider than its row stays whole on it, clipped; the platform
        // may split a very long one into rows of its own.
        {"one long word", Xs(60000), {0, 0, kW, kH}, DT_WORDBREAK | DT_NOCLIP, true},
        {"a long word, then words", Xs(100) + L" tail " + words, {0, 0, kW, kH}, DT_WORDBREAK, true},
        {"a very long word, then words", Xs(2500) + L" tail " + words + words + words + words, {0, 0, kW, kH}, DT_WORDBREAK | DT_NOCLIP,
         true},
        {"long words between short ones", Repeated(Xs(150) + L" tail and ", 20000), {0, 0, kW, kH},
         DT_WORDBREAK, true},
        {"long words, right-aligned", Repeated(Xs(150) + L" tail and ", 20000), {0, 0, kW, kH},
         DT_WORDBREAK | DT_RIGHT, true},
        // Rows wider than the image: each holds what fits its own width.
        {"rows wider than the image", words, {0, 0, 5 * kW, kH}, DT_WORDBREAK, true},
        {"centred rows wider than the image", words, {-2 * kW, 0, 3 * kW, kH}, DT_WORDBREAK | DT_CENTER, true},
        {"lines wider than the image", Repeated(L"Wide iii WWWW ll mM, wrap iii ll WWW\r\n", 20000),
         {-kW, 0, 5 * kW, kH}, 0, true},
        {"lines starting far left", Repeated(Repeated(L"Wide iii WWWW ll mM, wrap ", 400) + L"\r\n", 20000),
         {-1000, 0, kW, kH}, 0, true},
        {"lines", lines, {0, 0, kW, kH}, 0, true},
        {"narrow accented letters after a wide one", Repeated(L"m" + std::wstring(2000, L'\xED') + L"\r\n", 20000),
         {0, 0, kW, kH}, 0, true},
        {"lines from far above", lines, {0, -5000, kW, kH}, DT_NOCLIP, true},
        {"LF-CR lines", Repeated(L"Line Wi\n\rl\n\rWWW iii\n\r", 6000), {0, 0, kW, kH}, 0, true},
        {"LF-CR lines from far above", Repeated(L"Line Wi\n\rl\n\rWWW iii\n\r", 6000), {0, -5000, kW, kH},
         DT_NOCLIP, true},
        {"empty lines", Repeated(L"\r\n\n\rWi\r\r\n\nl\n\r\r", 6000), {0, -2000, kW, kH}, DT_NOCLIP, true},
        {"CR-LF words wrapped", Repeated(L"Wide iii\r\nWWWW ll mM, wrap wrap iii\r\n\r\n", 6000), {0, 0, kW, kH},
         DT_WORDBREAK, true},
        {"one long line", words, {0, 0, kW, kH}, 0, true},
        {"one long centred line", Repeated(L"Wi ", 3000), {0, 0, kW, kH}, DT_CENTER, false},
        {"right-aligned lines", Repeated(L"Wide iii WWWW ll mM, wrap iii ll WWW Wide iii WWWW\r\n", 20000),
         {0, 0, kW, kH}, DT_RIGHT, true},
        {"tabs", Repeated(L"Wi\tiii\tWWW\t\tl ", 6000), {0, 0, kW, kH}, 0, true},
        {"tabs wrapped", Repeated(L"Wi\tiii\tWWW\t\tl ", 6000), {0, 0, kW, kH}, DT_WORDBREAK, true},
        {"tabs expanded", Repeated(L"Wi\tiii\tWWW\t\tl ", 6000), {0, 0, kW, kH}, DT_EXPANDTABS, true},
        {"tabs expanded and wrapped", Repeated(L"Wi\tiii\tWWW\t\tl ", 6000), {0, 0, kW, kH},
         DT_EXPANDTABS | DT_WORDBREAK, true},
        // A prefix '&' draws nothing of its own: "&i" is one narrow letter.
        {"prefixes", Repeated(L"&i&l", 6000), {0, 0, kW, kH}, DT_SINGLELINE, true},
        {"prefixed lines", Repeated(L"&i&l&&i&l&i&l&i&l&i&l&i&l&i&l&i&l&i&l&i&l&i&l&i&l\r\n", 6000),
         {0, 0, kW, kH}, 0, true},
        {"prefixes wrapped", Repeated(L"&i&i&i&i &l&l ", 6000), {0, 0, kW, kH}, DT_WORDBREAK, true},
        {"one left line", Repeated(L"Wi ", 6000), {0, 0, kW, kH}, DT_SINGLELINE, true},
        {"one line holding line breaks, centred from above", Repeated(L"Wi\r\nl\n\r", 6000), {0, -20, kW, kH},
         DT_SINGLELINE | DT_VCENTER, true},
        {"one line holding line breaks", Repeated(L"Wi\r\nl\n\r", 6000), {0, 0, kW, kH}, DT_SINGLELINE, true},
        {"one line, vertically centred", Repeated(L"Wi ", 6000), {0, 0, kW, kH}, DT_SINGLELINE | DT_VCENTER, true},
        {"one centred line", Repeated(L"Wi ", 3000), {0, 0, kW, kH}, DT_SINGLELINE | DT_CENTER, false},
        {"right-to-left letters", Repeated(L"Wi \x05D0\x05D1\x05D2 iii ", 6000), {0, 0, kW, kH}, DT_SINGLELINE,
         false},
        {"ellipsis", Repeated(L"Wi iii ", 6000), {0, 0, kW, kH}, DT_SINGLELINE | DT_PATH_ELLIPSIS, false},
        {"short", L"Wide iii", {0, 0, kW, kH}, DT_WORDBREAK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextImage cut(kW, kH, c.text, c.r, c.format);
        if (c.cut) EXPECT_LT(cut.shown.size(), c.text.size() / 4);
        else EXPECT_EQ(cut.shown.size(), c.text.size());
        const TextImage whole(kW, kH, c.text, c.r, c.format, true);
        int differ = 0, inked = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                differ += cut.At(x, y) != whole.At(x, y);
                inked += whole.At(x, y) != 0xFFFFFF;
            }
        EXPECT_EQ(differ, 0) << "cut to " << cut.shown.size();
        EXPECT_GT(inked, 0);
    }
}

// What a control's image shows of a caption far longer than it can show:
// the same as the whole text drawn at the control's size, whichever of its
// sides is the longer.
TEST(ShownText, TheSurfaceDrawsWhatTheWholeTextShowsAcrossItsImage) {
    const std::wstring lines = Repeated(L"Wide iii WWWW ll mM, wrap iii ll WWW Wide iii WWWW ll mM\r\n", 20000);
    const std::wstring words = Repeated(L"Wide iii WWWW ll mM, wrap ", 20000);
    const struct {
        const char* name;
        int w, h;
        const std::wstring& text;
        UINT format;
        int bottom = 0;   // of the text's rectangle, when not the control's
    } cases[] = {
        {"wider than tall, lines", 400, 40, lines, 0},
        {"taller than wide, lines", 40, 400, lines, 0},
        {"wider than tall, words", 400, 40, words, DT_WORDBREAK},
        {"taller than wide, words", 40, 400, words, DT_WORDBREAK},
        {"taller than wide, words spilling below", 40, 400, words, DT_WORDBREAK | DT_NOCLIP, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s;
        s.Resize(c.w, c.h);
        s.SetScaleMode(3);
        s.SetBackColour(kWhiteOle);
        s.SetForeColour(kBlackOle);
        FontDesc f;
        f.name = L"Tahoma";
        f.size = 9;
        ASSERT_TRUE(s.SetFont(f));
        SetBkMode(s.hDC(), TRANSPARENT);
        SetTextColor(s.hDC(), kBlack);
        const RECT rect{0, 0, c.w, c.bottom ? c.bottom : c.h};
        RECT r = rect;
        s.DrawShownText(c.text, r, c.format);
        GdiFlush();
        // The whole text in the same font on a DIB of the same size.
        void* bits = nullptr;
        HBITMAP bmp = CreateDib32(c.w, c.h, &bits);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp), oldFont = SelectObject(dc, s.hfont());
        RECT all{0, 0, c.w, c.h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kBlack);
        r = rect;
        DrawTextW(dc, c.text.data(), static_cast<int>(c.text.size()), &r, c.format);
        GdiFlush();
        const auto* px = static_cast<const std::uint32_t*>(bits);
        int differ = 0, inked = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const std::uint32_t p = px[y * c.w + x];
                differ += RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) != s.PixelAt(x, y);
                inked += (p & 0xFFFFFF) != 0xFFFFFF;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(inked, 0);
        SelectObject(dc, oldFont);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
}

TEST_F(SurfaceTest, RefreshAndPaintShowTheImageInTheWindow) {
    surface_->FilledBox(0, 0, 9, 9, kRedOle);
    surface_->Refresh();
    HDC dc = GetDC(hwnd_);
    EXPECT_EQ(GetPixel(dc, 5, 5), kRed);
    EXPECT_EQ(GetPixel(dc, 15, 5), kWhite);
    surface_->FilledBox(0, 0, 9, 9, kBlackOle);
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
    EXPECT_EQ(GetPixel(dc, 5, 5), kBlack);
    ReleaseDC(hwnd_, dc);
}

TEST_F(SurfaceTest, DrawToGivesTheSamePixelsInAnotherDC) {
    surface_->FilledBox(3, 4, 12, 20, kRedOle);
    surface_->Line(0, 25, 39, 25);
    void* bits = nullptr;
    HBITMAP target = CreateDib32(40, 30, &bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    surface_->DrawTo(dc, RECT{0, 0, 40, 30});
    GdiFlush();
    const auto* px = static_cast<const std::uint32_t*>(bits);
    int differ = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint32_t p = px[y * 40 + x];
            differ += RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) != At(x, y);
        }
    EXPECT_EQ(differ, 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
}

TEST_F(SurfaceTest, TransparentBackStyleCutsTheWindowToTheMaskPicture) {
    surface_->FilledBox(5, 5, 14, 14, kBlackOle);
    ASSERT_TRUE(surface_->SetMaskColour(kWhiteOle));
    ASSERT_TRUE(surface_->SetMaskPictureFromImage());
    ASSERT_TRUE(surface_->SetBackStyle(0));
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(hwnd_, rgn) == ERROR, false);
    struct Probe {
        int x, y;
        bool inside;
    };
    const Probe probes[] = {{5, 5, true}, {14, 14, true}, {9, 9, true},
                            {4, 5, false}, {15, 14, false}, {30, 20, false}};
    for (const auto& p : probes) EXPECT_EQ(PtInRegion(rgn, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;

    // Another mask colour: the black square is the see-through part now.
    ASSERT_TRUE(surface_->SetMaskColour(kBlackOle));
    GetWindowRgn(hwnd_, rgn);
    EXPECT_FALSE(PtInRegion(rgn, 9, 9));
    EXPECT_TRUE(PtInRegion(rgn, 30, 20));

    ASSERT_TRUE(surface_->SetBackStyle(1));
    EXPECT_EQ(GetWindowRgn(hwnd_, rgn), ERROR);  // no region: the whole window
    EXPECT_FALSE(surface_->SetBackStyle(2));
    DeleteObject(rgn);
}

// A mask made again from the same face keeps the window's region (a new
// one repaints the window); a changed face gives a new one. A smaller image
// reuses the mask's bitmap: only its top-left mask size counts.
TEST_F(SurfaceTest, AMaskMadeAgainFromTheSameFaceSetsNoNewRegion) {
    surface_->FilledBox(5, 5, 14, 14, kBlackOle);
    surface_->FilledBox(32, 2, 35, 5, kBlackOle);
    ASSERT_TRUE(surface_->SetMaskColour(kWhiteOle));
    ASSERT_TRUE(surface_->SetMaskPictureFromImage());
    ASSERT_TRUE(surface_->SetBackStyle(0));
    UpdateWindow(hwnd_);
    ASSERT_FALSE(GetUpdateRect(hwnd_, nullptr, FALSE));
    ASSERT_TRUE(surface_->SetMaskPictureFromImage());
    EXPECT_FALSE(GetUpdateRect(hwnd_, nullptr, FALSE)) << "the same face: no new region";
    surface_->FilledBox(20, 20, 24, 24, kBlackOle);
    ASSERT_TRUE(surface_->SetMaskPictureFromImage());
    EXPECT_TRUE(GetUpdateRect(hwnd_, nullptr, FALSE)) << "a new face: a new region";
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hwnd_, rgn), ERROR);
    EXPECT_TRUE(PtInRegion(rgn, 22, 22));
    EXPECT_TRUE(PtInRegion(rgn, 33, 3));
    // Smaller: the mask's bitmap is kept, the square beyond 30 pixels is not
    // part of the mask any more.
    const HBITMAP mask = surface_->maskPicture();
    surface_->Resize(30, 25);
    ASSERT_TRUE(surface_->SetMaskPictureFromImage());
    EXPECT_EQ(surface_->maskPicture(), mask);
    EXPECT_EQ(surface_->maskSize().cx, 30);
    EXPECT_EQ(surface_->maskSize().cy, 25);
    ASSERT_NE(GetWindowRgn(hwnd_, rgn), ERROR);
    struct Probe {
        int x, y;
        bool inside;
    };
    const Probe probes[] = {{5, 5, true}, {14, 14, true}, {15, 14, false}, {22, 22, true},
                            {24, 24, true}, {25, 24, false}, {33, 3, false}, {29, 2, false}};
    for (const auto& p : probes) EXPECT_EQ(PtInRegion(rgn, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
    DeleteObject(rgn);
}

namespace {

// What a window of the shaped-child tests erased and painted (client
// coordinates), kept at GWLP_USERDATA; its erase paints nothing.
struct Seen {
    RECT erased{}, painted{};
    int erases = 0, paints = 0;
};

LRESULT CALLBACK SeeingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (seen && m == WM_ERASEBKGND) {
        RECT box{};
        GetClipBox(reinterpret_cast<HDC>(w), &box);
        UnionRect(&seen->erased, &seen->erased, &box);
        ++seen->erases;
        return 1;
    }
    if (seen && m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        UnionRect(&seen->painted, &seen->painted, &ps.rcPaint);
        ++seen->paints;
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// Runs the thread's messages until no repaint of what shaped windows
// uncovered is pending, then those that follow.
bool PumpUncovered() {
    MSG msg;
    for (int i = 0; i < 200 && UncoveredPending(); ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return !UncoveredPending();
}

}  // namespace

// A host (away from the screen's origin, clipping its children) with a
// sibling beneath on its left and shaped children: A beside the sibling, B
// over both, each a surface with an elliptic shape.
class ShapedChildren : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SurfaceTestWindow";
        RegisterClassW(&wc);   // may exist already
        parent_ = svtest::CreateTestWindow(L"SurfaceTestSeeing", SeeingProc,
                                           WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 50, 100, 80);
        ASSERT_TRUE(parent_);
        beneath_ = CreateWindowW(L"SurfaceTestSeeing", L"", WS_CHILD | WS_VISIBLE, 0, 0, 30, 80, parent_, nullptr,
                                 nullptr, nullptr);
        a_ = Child({40, 10, 70, 40});
        b_ = Child({10, 45, 50, 70});
        ASSERT_TRUE(beneath_ && a_ && b_);
        UpdateWindow(parent_);
        PumpUncovered();
        ASSERT_FALSE(GetUpdateRect(parent_, nullptr, FALSE));
        ASSERT_FALSE(GetUpdateRect(beneath_, nullptr, FALSE));
        SetWindowLongPtrW(parent_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&parentSeen_));
        SetWindowLongPtrW(beneath_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&beneathSeen_));
    }
    void TearDown() override {
        for (Surface& s : surfaces_) s.Detach();
        if (parent_ && IsWindow(parent_)) DestroyWindow(parent_);
        PumpUncovered();
    }
    HWND Child(RECT r) {
        HWND c = CreateWindowW(L"SurfaceTestWindow", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, parent_, nullptr, nullptr, nullptr);
        if (!c) return nullptr;
        SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Surface& s = surfaces_[r.left == 10];
        SetWindowLongPtrW(c, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&s));
        s.Attach(c);
        UpdateWindow(c);
        s.SetShape(CreateEllipticRgn(0, 0, r.right - r.left, r.bottom - r.top));
        UpdateWindow(c);
        return c;
    }
    Surface& SurfaceOf(HWND c) { return surfaces_[c == b_]; }

    HWND parent_ = nullptr, beneath_ = nullptr, a_ = nullptr, b_ = nullptr;
    Surface surfaces_[2];   // A's, B's
    Seen parentSeen_, beneathSeen_;
};

// Hidden before they go, without the window system's pass over the
// siblings' regions; what they covered, in the host and in the sibling
// beneath, is repainted once when the burst ends. A window without a region
// is left to the system.
TEST_F(ShapedChildren, WhatTheyUncoverIsRepaintedOnceAfterTheBurst) {
    Surface plain;
    HWND unshaped = CreateWindowW(L"SurfaceTestWindow", L"", WS_CHILD | WS_VISIBLE, 80, 60, 10, 10, parent_,
                                  nullptr, nullptr, nullptr);
    plain.Attach(unshaped);
    EXPECT_FALSE(plain.HideShaped()) << "no region";
    EXPECT_TRUE(IsWindowVisible(unshaped));
    EXPECT_FALSE(UncoveredPending());
    plain.Detach();
    DestroyWindow(unshaped);
    UpdateWindow(parent_);
    parentSeen_ = beneathSeen_ = {};

    const long locks = rt::com::ServerLocks();
    ASSERT_TRUE(SurfaceOf(a_).HideShaped());
    ASSERT_TRUE(SurfaceOf(b_).HideShaped());
    EXPECT_FALSE(IsWindowVisible(a_));
    EXPECT_FALSE(IsWindowVisible(b_));
    EXPECT_FALSE(GetUpdateRect(parent_, nullptr, FALSE)) << "not before the burst ends";
    EXPECT_FALSE(GetUpdateRect(beneath_, nullptr, FALSE));
    EXPECT_TRUE(UncoveredPending());
    EXPECT_EQ(rt::com::ServerLocks(), locks + 1) << "the module is held meanwhile";

    ASSERT_TRUE(PumpUncovered());
    EXPECT_EQ(rt::com::ServerLocks(), locks);
    EXPECT_EQ(parentSeen_.erases, 1);
    EXPECT_EQ(parentSeen_.paints, 1);
    const RECT hostArea{30, 10, 70, 70};   // A and the part of B beside the sibling
    EXPECT_TRUE(EqualRect(&parentSeen_.erased, &hostArea))
        << parentSeen_.erased.left << "," << parentSeen_.erased.top << "," << parentSeen_.erased.right << ","
        << parentSeen_.erased.bottom;
    EXPECT_EQ(beneathSeen_.paints, 1);
    const RECT beneathArea{10, 45, 30, 70};   // B's part over the sibling
    EXPECT_TRUE(EqualRect(&beneathSeen_.painted, &beneathArea))
        << beneathSeen_.painted.left << "," << beneathSeen_.painted.top << "," << beneathSeen_.painted.right
        << "," << beneathSeen_.painted.bottom;
}

// A host that goes before the burst ends is left alone, and what was
// pending for it is freed; the next burst starts afresh.
TEST_F(ShapedChildren, AHostGoneBeforeTheBurstEndsIsSkipped) {
    for (int round = 0; round < 3; ++round) {   // caches settle
        HWND other = svtest::CreateTestWindow(L"SurfaceTestSeeing", SeeingProc, WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
        RepaintUncovered(other, {0, 0, 10, 10});
        DestroyWindow(other);
        ASSERT_TRUE(PumpUncovered());
    }
    const DWORD gdi = GdiObjectCount();
    const long locks = rt::com::ServerLocks();
    ASSERT_TRUE(SurfaceOf(a_).HideShaped());
    DestroyWindow(parent_);
    ASSERT_TRUE(PumpUncovered());
    EXPECT_EQ(rt::com::ServerLocks(), locks);
    EXPECT_LE(GdiObjectCount(), gdi);

    HWND host = svtest::CreateTestWindow(L"SurfaceTestSeeing", SeeingProc, WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    UpdateWindow(host);
    Seen seen;
    SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
    RepaintUncovered(host, {2, 3, 12, 13});
    EXPECT_TRUE(UncoveredPending());
    ASSERT_TRUE(PumpUncovered());
    const RECT expect{2, 3, 12, 13};
    EXPECT_TRUE(EqualRect(&seen.erased, &expect));
    DestroyWindow(host);
}

TEST_F(SurfaceTest, ThousandRepaintsLeaveTheGdiHandleCountUnchanged) {
    HBITMAP bmp = MakeBitmap(2, 2, {kRed, kBlack, kBlack, kRed});
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
    auto pass = [&](int i) {
        FontDesc f;
        f.size = 8 + i % 3;
        surface_->SetFont(f);
        surface_->Cls();
        surface_->Line(0, 0, 39, 29, 0x80000012);
        surface_->Box(1, 1, 30, 20);
        surface_->FilledBox(2, 2, 10, 10, kRedOle);
        surface_->Print(L"Text\r\n文本");
        PictureDraw d;
        d.width = 8;
        d.height = 8;
        d.maskColour = kRedOle;
        surface_->PaintPicture(bmp, d);
        surface_->PaintPicture(icon, PictureDraw{});
        surface_->SetMaskPictureFromImage();
        surface_->SetBackStyle(i % 2);
        surface_->Refresh();
        InvalidateRect(hwnd_, nullptr, FALSE);
        UpdateWindow(hwnd_);
    };
    for (int i = 0; i < 10; ++i) pass(i);  // caches settle
    const DWORD before = GdiObjectCount();
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 1000; ++i) pass(i);
    const DWORD after = GdiObjectCount();
    EXPECT_LE(after, before);
    DeleteObject(bmp);
}
