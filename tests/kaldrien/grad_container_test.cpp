// ucGradContainer from Kaldrien.ocx in the test container: its painting by
// pixels, collapsing and expanding by real double-clicks, dragging by the
// header, themes, stored properties (a container saved collapsed opens
// again after a reload) and the border's regions freed on every paint.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "tests/kaldrien/containers_ids.h"
#include "tests/support/gdi_probe.h"
#include "tests/support/picture_bytes.h"

namespace {

using namespace ktest;
using rt::control::MemoryPropertyBag;

// 3525 x 2700 twips: the design size.
constexpr int kW = 235, kH = 180;
// Colours as Drawing reads them (0xRRGGBB). The pairs are the header's and the body's two gradient
// ends, colour 1 and colour 2 as the paint test's comment names them, plus the border ring.
constexpr DWORD kHeader1 = 0xA7C5ED, kHeader2 = 0xD3E0F7, kBack1 = 0xDCE8FA, kBack2 = 0xEFF4FC, kBorder = 0xADC1DC;
// The colour the surface keeps wherever nothing paints over it, as with an unset caption font or
// when transparent without a container.
constexpr DWORD kDesignBack = 0xC0C0FF;

// Hosts a container at the design width. A bag loads stored properties, and the height lets a
// reload start at a collapsed size.
std::unique_ptr<Hosted> Grad(const Server& server, IPropertyBag* bag = nullptr, int height = kH) {
    return std::make_unique<Hosted>(server, kGrad, RECT{0, 0, kW, height}, bag);
}

// Renders the whole client area at its current size before reading, so a read after a resize or
// collapse sees the new size.
DWORD Pixel(const Hosted& h, int x, int y) {
    const SIZE s = h.ClientSize();
    return Drawing(h.d.get(), s.cx, s.cy).At(x, y);
}

// A window with no region (GetWindowRgn returns ERROR) counts as holding every point, as the whole
// rectangle shows. The scratch region is deleted on both paths.
bool InRegion(HWND h, int x, int y) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    const bool has = GetWindowRgn(h, r) != ERROR;
    const bool in = has && PtInRegion(r, x, y);
    DeleteObject(r);
    return has ? in : true;
}

// Invokes a member as a method with no arguments and returns the call's HRESULT rather than its
// result.
HRESULT Method(const Hosted& h, DISPID id) {
    Call c;
    testctl::Invoke(h.d.get(), id, DISPATCH_METHOD, {}, c);
    return c.hr;
}

// A double-click of `button` (1 left, 2 right, 4 middle) at y, after the
// pointer moved there, as the system sends it.
void DoubleClick(const Hosted& h, int button, int y) {
    // Each button's messages run DOWN, UP, DBLCLK in consecutive values, so down + 1 is the
    // release and down + 2 the double-click. The sequence is down, up, double-click, up, always at
    // x 50.
    const UINT down = button == 1 ? WM_LBUTTONDOWN : button == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    const WPARAM key = button == 1 ? MK_LBUTTON : button == 2 ? MK_RBUTTON : MK_MBUTTON;
    const LPARAM at = Point(50, y);
    h.Send(WM_MOUSEMOVE, 0, at);
    h.Send(down, key, at);
    h.Send(down + 1, 0, at);
    h.Send(down + 2, key, at);   // the double-click message
    h.Send(down + 1, 0, at);
}

int ClientHeight(const Hosted& h) { return h.ClientSize().cy; }

// A bitmap picture object of one colour (0xRRGGBB).
Ptr<IPictureDisp> SolidPicture(int w, int h, DWORD colour) {
    // Builds a top-down 32-bit DIB (negative height) and fills every pixel with the colour. The
    // picture object is created owning the bitmap (TRUE), so the bitmap is deleted here only when
    // that creation fails. Any failure returns an empty pointer.
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return {};
    std::fill_n(static_cast<DWORD*>(bits), w * h, colour);
    PICTDESC pd{sizeof pd, PICTYPE_BITMAP};
    pd.bmp.hbitmap = bmp;
    Ptr<IPictureDisp> p;
    if (FAILED(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, p.PutVoid()))) DeleteObject(bmp);
    return p;
}

TEST(GradContainer, PaintsHeaderBodyAndBorder) {
    Server server;
    auto g = Grad(server);
    ASSERT_TRUE(g->hwnd);
    Drawing px(g->d.get(), kW, kH);
    // Header 25 high, middle out at 90: colour 1 at its bottom row, colour 2
    // in its middle. Body rows 25..178 (154 high): colour 1 at the bottom,
    // colour 2 77 rows up. The border ring is one pixel wide.
    struct Case {
        int x, y;
        DWORD colour;
        const char* where;
    };
    const Case cases[] = {
        {200, 24, kHeader1, "header bottom"}, {200, 12, kHeader2, "header middle"},
        {200, 178, kBack1, "body bottom"},    {200, 101, kBack2, "body middle"},
        {0, 100, kBorder, "left border"},     {234, 100, kBorder, "right border"},
        {100, 179, kBorder, "bottom border"}, {100, 0, kBorder, "top border"},
    };
    for (const Case& c : cases) EXPECT_EQ(px.At(c.x, c.y), c.colour) << c.where;
    // Row 24 is the header's last row and row 25 the body's first, so the two must differ.
    EXPECT_NE(px.At(200, 25), px.At(200, 24)) << "the body starts under the header";
    // The Hwnd property is the control's own window handle as a long, and the Hdc property is a
    // non-zero handle.
    EXPECT_EQ(g->Long(grad::kHwnd), HandleToLong(g->hwnd));
    EXPECT_NE(g->Long(grad::kHdc), 0);

    // Without the header the body fills the whole control; a header colour
    // or angle repaints at once.
    ASSERT_EQ(g->Put(grad::kHeaderVisible, Variant(false)), S_OK);
    EXPECT_EQ(Pixel(*g, 200, 178), kBack1);
    // Row 12 no longer carries the header's middle colour once the header is hidden.
    EXPECT_NE(Pixel(*g, 200, 12), kHeader2);
    ASSERT_EQ(g->Put(grad::kHeaderVisible, Variant(true)), S_OK);
    ASSERT_EQ(g->Put(grad::kHeaderAngle, Variant(0.0f)), S_OK);
    ASSERT_EQ(g->Put(grad::kHeaderMiddleOut, Variant(false)), S_OK);
    EXPECT_EQ(Pixel(*g, 1, 12), kHeader1) << "left column of the header";
    EXPECT_EQ(Pixel(*g, 233, 12), 0xD2DFF6u) << "entry 233 of 235 (234 lies under the border)";
    // A picture is the body's background in place of the gradient.
    Ptr<IPictureDisp> magenta = SolidPicture(300, 300, 0xFF00FF);
    // The picture is larger than the control and covers the body, yet column 0 still shows the
    // border drawn over it.
    ASSERT_EQ(g->PutRef(grad::kPicture, magenta.get()), S_OK);
    EXPECT_EQ(Pixel(*g, 200, 150), 0xFF00FFu);
    EXPECT_EQ(Pixel(*g, 0, 150), kBorder);
    ASSERT_EQ(g->PutRef(grad::kPicture, nullptr), S_OK);
    EXPECT_EQ(Pixel(*g, 200, 178), kBack1);
    // An unset caption font leaves the whole header unpainted.
    ASSERT_EQ(g->PutRef(grad::kCaptionFont, nullptr), S_OK);
    EXPECT_EQ(Pixel(*g, 200, 12), kDesignBack);
    // After setting a null font, the property still reads as a VT_DISPATCH, holding a null pointer
    // rather than an empty value.
    EXPECT_EQ(g->Get(grad::kCaptionFont).vt(), VT_DISPATCH);
    EXPECT_EQ(g->Get(grad::kCaptionFont).get()->pdispVal, nullptr);
}

TEST(GradContainer, CornersCutTheWindowAndBorderWidthSetsTheRing) {
    Server server;
    auto g = Grad(server);
    EXPECT_TRUE(InRegion(g->hwnd, 0, 0)) << "no curve: the whole rectangle";
    ASSERT_EQ(g->Put(grad::kCurveTopLeft, Variant(12L)), S_OK);
    ASSERT_EQ(g->Put(grad::kCurveBottomRight, Variant(12L)), S_OK);
    struct Case {
        int x, y;
        bool in;
    };
    // A curve of 12 cuts (0, 0) and (2, 2) off the top-left and (234, 179) off the bottom-right.
    // The other two corners, (234, 0) and (0, 179), stay inside, as do (12, 12) and (225, 172)
    // past the curves.
    for (const Case c : {Case{0, 0, false}, Case{2, 2, false}, Case{12, 12, true}, Case{234, 0, true},
                         Case{234, 179, false}, Case{0, 179, true}, Case{225, 172, true}})
        EXPECT_EQ(InRegion(g->hwnd, c.x, c.y), c.in) << c.x << "," << c.y;

    // With width 3 the ring covers columns 0..2 and 232..234, so column 3 is already body.
    ASSERT_EQ(g->Put(grad::kBorderWidth, Variant(short(3))), S_OK);
    EXPECT_EQ(Pixel(*g, 2, 100), kBorder);
    EXPECT_EQ(Pixel(*g, 232, 100), kBorder);
    EXPECT_NE(Pixel(*g, 3, 100), kBorder);
    ASSERT_EQ(g->Put(grad::kBorderWidth, Variant(short(0))), S_OK);
    EXPECT_NE(Pixel(*g, 0, 100), kBorder) << "no ring";
}

TEST(GradContainer, IconInTheHeaderAndCaptionBesideIt) {
    Server server;
    auto g = Grad(server);
    Ptr<IPictureDisp> icon = SolidPicture(16, 16, 0x00FF00);
    ASSERT_TRUE(icon);
    Notices notices(g->d.get());
    ASSERT_EQ(g->PutRef(grad::kIcon, icon.get()), S_OK);
    EXPECT_EQ(notices.ids, std::vector<DISPID>{DISPID_UNKNOWN}) << "notified as \"HeaderIcon\", no member's name";

    // A new control draws it in its own size at (5, 2).
    EXPECT_EQ(g->Long(grad::kIconSize), 0);
    // At its own 16 x 16 from (5, 2), the icon covers x 5..20 and y 2..17, so column 21 lies
    // beside it.
    EXPECT_EQ(Pixel(*g, 5, 2), 0x00FF00u);
    EXPECT_EQ(Pixel(*g, 20, 17), 0x00FF00u);
    EXPECT_NE(Pixel(*g, 21, 10), 0x00FF00u);
    // Sized to the header: 23 x 22 at (5, 2); at the right, from round(235 - 29).
    struct Case {
        long alignment;
        int first, last;
    };
    ASSERT_EQ(g->Put(grad::kIconSize, Variant(1L)), S_OK);
    // Left alignment gives 5 + 23 - 1 = 27. Right alignment starts at 206 and ends at 206 + 22 =
    // 228. Rows 2..23 are the icon's 22, so row 24 lies under it.
    for (const Case c : {Case{0, 5, 27}, Case{1, 206, 228}}) {
        ASSERT_EQ(g->Put(grad::kIconAlignment, Variant(c.alignment)), S_OK);
        EXPECT_NE(Pixel(*g, c.first - 1, 10), 0x00FF00u) << c.alignment;
        EXPECT_EQ(Pixel(*g, c.first, 10), 0x00FF00u) << c.alignment;
        EXPECT_EQ(Pixel(*g, c.last, 23), 0x00FF00u) << c.alignment;
        EXPECT_NE(Pixel(*g, c.last + 1, 10), 0x00FF00u) << c.alignment;
        EXPECT_NE(Pixel(*g, c.last, 24), 0x00FF00u) << c.alignment;
    }
}

// Only the chosen button toggles: AutoResizeOn 1 means right, 0 means left, and other values mean
// none. The click must also land in a visible header with AutoResize on. DblClick fires once in
// every case, whether or not the control toggles.
TEST(GradContainer, DoubleClickOnTheHeaderCollapsesAndExpands) {
    Server server;
    struct Case {
        const char* what;
        int button, y;
        long autoResizeOn;
        bool autoResize, headerVisible, toggles;
    };
    const Case cases[] = {
        {"right, the default", 2, 10, 1, true, true, true},
        {"left, right chosen", 1, 10, 1, true, true, false},
        {"left chosen", 1, 10, 0, true, true, true},
        {"right, left chosen", 2, 10, 0, true, true, false},
        {"middle", 4, 10, 1, true, true, false},
        {"below the header", 2, 60, 1, true, true, false},
        {"AutoResize off", 2, 10, 1, false, true, false},
        {"header hidden", 2, 10, 1, true, false, false},
        {"no such button choice", 2, 10, 2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Grad(server);
        ASSERT_EQ(g->Put(grad::kAutoResizeOn, Variant(c.autoResizeOn)), S_OK);
        ASSERT_EQ(g->Put(grad::kAutoResize, Variant(c.autoResize)), S_OK);
        ASSERT_EQ(g->Put(grad::kHeaderVisible, Variant(c.headerVisible)), S_OK);
        g->ClearEvents();
        DoubleClick(*g, c.button, c.y);
        EXPECT_EQ(g->Count(grad::kDblClick), 1);
        // Collapsed, the client area is exactly the header's height, 25.
        EXPECT_EQ(ClientHeight(*g), c.toggles ? 25 : kH);
        EXPECT_EQ(g->Get(grad::kExpanded).ToBool(), !c.toggles);
        if (!c.toggles) continue;
        EXPECT_GE(g->Count(grad::kResize), 1);
        EXPECT_EQ(Pixel(*g, 200, 12), kHeader2) << "the header stays painted";
        EXPECT_EQ(Pixel(*g, 200, 24), kBorder) << "the border closes it";
        DoubleClick(*g, c.button, c.y);
        EXPECT_EQ(ClientHeight(*g), kH) << "expanded to the saved height";
        EXPECT_TRUE(g->Get(grad::kExpanded).ToBool());
        EXPECT_EQ(Pixel(*g, 200, 178), kBack1) << "the body is back";
    }
}

TEST(GradContainer, MethodsSizeAndTheOwnEnabledProperty) {
    Server server;
    auto g = Grad(server);
    // Its own Enabled changes nothing: the window stays enabled and collapsing works.
    ASSERT_EQ(g->Put(grad::kEnabled, Variant(false)), S_OK);
    EXPECT_TRUE(IsWindowEnabled(g->hwnd));
    // No message waiting in the queue runs inside a collapse or an expand.
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0);
    ASSERT_EQ(Method(*g, grad::kCollapseContainer), S_OK);
    EXPECT_EQ(ClientHeight(*g), 25);
    EXPECT_EQ(Method(*g, grad::kCollapseContainer), S_OK) << "again: nothing";
    MSG waiting{};
    EXPECT_TRUE(PeekMessageW(&waiting, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE)) << "still waiting";
    EXPECT_EQ(ClientHeight(*g), 25);
    ASSERT_EQ(Method(*g, grad::kExpandContainer), S_OK);
    EXPECT_EQ(ClientHeight(*g), kH);
    EXPECT_EQ(Method(*g, grad::kRefresh), S_OK);

    // A height below the header's rises to exactly the header; HeaderHeight
    // itself resizes nothing until the next resize.
    Ptr<IOleInPlaceObject> ip = Ptr<IUnknown>(g->d.get()).As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    RECT small{0, 0, kW, 10};
    ASSERT_EQ(ip->SetObjectRects(&small, &small), S_OK);
    Pump();
    // The host asked for 10, but the height rises to exactly the header's 25.
    EXPECT_EQ(ClientHeight(*g), 25);
    ASSERT_EQ(g->Put(grad::kHeaderHeight, Variant(40L)), S_OK);
    EXPECT_EQ(ClientHeight(*g), 25);
    ASSERT_EQ(ip->SetObjectRects(&small, &small), S_OK);
    Pump();
    // Only this later resize applies the new header height of 40.
    EXPECT_EQ(ClientHeight(*g), 40);

    // Angles are clamped to 0..360.
    struct Angle {
        float in, stored;
    };
    // 400 is clamped to 360 and -3 to 0, while 123.5 lies in range and is kept as given.
    for (const Angle a : {Angle{400, 360}, Angle{-3, 0}, Angle{123.5f, 123.5f}}) {
        ASSERT_EQ(g->Put(grad::kBackAngle, Variant(a.in)), S_OK);
        EXPECT_EQ(g->Get(grad::kBackAngle).ToDouble(), a.stored);
    }
}

TEST(GradContainer, ThemeSetsSixColoursThroughTheirSetters) {
    Server server;
    auto g = Grad(server);
    Notices notices(g->d.get());
    ASSERT_EQ(g->Put(grad::kTheme, Variant(9L)), S_OK);   // XP Red
    // Theme 9 notifies Theme first, then each of the six colours in this order, because each goes
    // through its own setter.
    EXPECT_EQ(notices.ids, (std::vector<DISPID>{grad::kTheme, grad::kHeaderColor2, grad::kHeaderColor1,
                                                grad::kBackColor2, grad::kBackColor1, grad::kBorderColor,
                                                grad::kCaptionColor}));
    EXPECT_EQ(g->Long(grad::kHeaderColor1), 0xAEA6F8);   // RGB(248, 166, 174)
    EXPECT_EQ(g->Long(grad::kCaptionColor), 0x1D156A);
    EXPECT_EQ(Pixel(*g, 0, 100), 0xF79EA7u) << "the border repainted";
    // Themes outside the table, such as 12 and -1, are stored as given but change no colour, so
    // only Theme is notified.
    for (long outside : {12L, -1L}) {
        notices.ids.clear();
        ASSERT_EQ(g->Put(grad::kTheme, Variant(outside)), S_OK);
        EXPECT_EQ(notices.ids, std::vector<DISPID>{grad::kTheme});
        EXPECT_EQ(g->Long(grad::kHeaderColor1), 0xAEA6F8);
        EXPECT_EQ(g->Long(grad::kTheme), outside);
    }
}

// The system moves the window (SC_MOVE from the caption) only on a left drag
// inside a visible header of a movable container; the test swallows it.
TEST(GradContainer, DragsByTheHeaderOnlyWhenMovable) {
    Server server;
    struct Case {
        const char* what;
        bool movable, headerVisible;
        UINT press;   // 0: no press before the move
        WPARAM held;
        int y;
        bool moves;
    };
    const Case cases[] = {
        {"left drag in the header", true, true, WM_LBUTTONDOWN, MK_LBUTTON, 12, true},
        {"not movable", false, true, WM_LBUTTONDOWN, MK_LBUTTON, 12, false},
        {"header hidden", true, false, WM_LBUTTONDOWN, MK_LBUTTON, 12, false},
        {"below the header", true, true, WM_LBUTTONDOWN, MK_LBUTTON, 60, false},
        {"right button", true, true, WM_RBUTTONDOWN, MK_RBUTTON, 12, false},
        {"no press on the control", true, true, 0, MK_LBUTTON, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto g = Grad(server);
        ASSERT_EQ(g->Put(grad::kMovable, Variant(c.movable)), S_OK);
        ASSERT_EQ(g->Put(grad::kHeaderVisible, Variant(c.headerVisible)), S_OK);
        int moves = 0;
        // A captureless lambda, so it converts to SUBCLASSPROC. It masks off the low four bits the
        // system uses in wParam, counts SC_MOVE and swallows it by returning 0, and passes
        // everything else on.
        auto spy = [](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) -> LRESULT {
            if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_MOVE) {
                ++*reinterpret_cast<int*>(data);
                return 0;
            }
            return DefSubclassProc(h, m, w, l);
        };
        ASSERT_TRUE(SetWindowSubclass(g->hwnd, spy, 1, reinterpret_cast<DWORD_PTR>(&moves)));
        // The press lands at header row 10. Cases with no press send only the move.
        if (c.press) g->Send(c.press, c.held, Point(50, 10));
        g->ClearEvents();
        g->Send(WM_MOUSEMOVE, c.held, Point(55, c.y));
        EXPECT_EQ(moves, c.moves ? 1 : 0);
        // MouseMove is raised once in every case, including after a swallowed move.
        EXPECT_EQ(g->Count(grad::kMouseMove), 1) << "MouseMove after the drag";
        RemoveWindowSubclass(g->hwnd, spy, 1);
    }
}

TEST(GradContainer, StoredPropertiesAndACollapsedContainerReloaded) {
    Server server;
    {
        auto fresh = Grad(server);
        MemoryPropertyBag* bag = fresh->Save();
        // A new control has IconSize 0, while a bag without the key reads 1. That is why the new
        // control's save writes IconSize while leaving out every property still at its default.
        EXPECT_EQ(Keys(bag), std::vector<std::wstring>{L"IconSize"}) << "a new control's icon is full size";
        bag->Release();
        EXPECT_EQ(fresh->Get(grad::kCaption).ToString(), L"Vendrasil");
        EXPECT_EQ(fresh->Long(grad::kHeaderHeight), 25);
        EXPECT_FALSE(fresh->Get(grad::kEnabled).ToBool(true));
        EXPECT_EQ(fresh->Long(grad::kAutoResizeOn), 1);
    }
    auto g = Grad(server);
    ASSERT_EQ(g->Put(grad::kHeaderAngle, Variant(45.0f)), S_OK);
    ASSERT_EQ(g->Put(grad::kTheme, Variant(3L)), S_OK);
    ASSERT_EQ(g->Put(grad::kCaption, Variant(L"\x6A21\x578B")), S_OK);
    ASSERT_EQ(g->Put(grad::kHeaderHeight, Variant(30L)), S_OK);
    ASSERT_EQ(g->Put(grad::kBorderWidth, Variant(short(2))), S_OK);
    ASSERT_EQ(g->Put(grad::kCurveBottomRight, Variant(8L)), S_OK);
    ASSERT_EQ(g->Put(grad::kMovable, Variant(true)), S_OK);
    // The container is collapsed before saving, so Expanded and SavedHeight are stored with the
    // rest.
    ASSERT_EQ(Method(*g, grad::kCollapseContainer), S_OK);
    ASSERT_EQ(ClientHeight(*g), 30);
    MemoryPropertyBag* bag = g->Save();
    EXPECT_EQ(Keys(bag), (std::vector<std::wstring>{L"HeaderAngle", L"IconSize", L"HeaderColor2", L"HeaderColor1",
                                                     L"BackColor2", L"BackColor1", L"BorderColor", L"CaptionColor",
                                                     L"Caption", L"HeaderHeight", L"BorderWidth",
                                                     L"CurveBottomRight", L"Theme", L"Expanded", L"Movable",
                                                     L"SavedHeight"}));
    // The first control is destroyed before its bag is loaded into a new one.
    g.reset();

    // Reloaded at its collapsed height, it opens to the height it had.
    auto again = Grad(server, bag, 30);
    bag->Release();
    EXPECT_FALSE(again->Get(grad::kExpanded).ToBool(true));
    EXPECT_EQ(again->Get(grad::kCaption).ToString(), L"\x6A21\x578B");
    EXPECT_EQ(again->Long(grad::kHeaderColor1), 0xC2D6D1);   // RGB(209, 214, 194)
    EXPECT_EQ(again->Get(grad::kHeaderAngle).ToDouble(), 45);
    EXPECT_TRUE(again->Get(grad::kMovable).ToBool());
    EXPECT_EQ(ClientHeight(*again), 30);
    // Expanding goes back to the stored SavedHeight, kH, not to the height the reload was created
    // at.
    ASSERT_EQ(Method(*again, grad::kExpandContainer), S_OK);
    EXPECT_EQ(ClientHeight(*again), kH);
    // With border width 2, rows 178 and 179 are border, so row 177 is the body's last row.
    EXPECT_EQ(Pixel(*again, 200, 177), 0xEDEFE7u) << "theme 3's body colour 1 at the bottom";

    // A bag without IconSize reads 1; the stored theme never overrides the
    // stored (here default) colours.
    MemoryPropertyBag* themed = MemoryPropertyBag::Create();
    themed->Append(L"Theme", *Variant(5L).get());
    auto loaded = Grad(server, themed);
    themed->Release();
    EXPECT_EQ(loaded->Long(grad::kIconSize), 1);
    EXPECT_EQ(loaded->Long(grad::kTheme), 5);
    // Theme 5 is stored, but the header colour is the default one. Loading a theme applies none of
    // its colours.
    EXPECT_EQ(loaded->Long(grad::kHeaderColor1), 0xEDC5A7);   // theme 0's
}

// A stored picture whose header lies about its bytes loads as no picture:
// the other keys load and the body draws its gradient.
TEST(GradContainer, AStoredPictureWithALyingHeaderLoadsAsNone) {
    Server server;
    const std::vector<std::uint8_t> magenta = svtest::SolidBmp(240, 180, RGB(255, 0, 255));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool shown;
    };
    // The sound bitmap is shown. Each entry of kBmpLies produces a copy with that field lying,
    // named by the field for the trace.
    std::vector<Case> cases = {{"sound", magenta, true}};
    for (const svtest::BmpLie& lie : svtest::kBmpLies) cases.push_back({lie.field, svtest::Lying(magenta, lie), false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPropertyBag* bag = MemoryPropertyBag::Create();
        bag->Append(L"Caption", *Variant(L"\x6A21\x578B").get());
        bag->Append(L"Picture", *svtest::ByteArray(c.bytes).get());
        // The header icon always lies, so in every case it must load as none without stopping the
        // other keys.
        bag->Append(L"HeaderIcon", *svtest::ByteArray(svtest::Lying(svtest::SolidBmp(16, 16, 0), svtest::kBmpLies[0])).get());
        bag->Append(L"HeaderHeight", *Variant(30L).get());
        auto g = Grad(server, bag);
        bag->Release();
        ASSERT_TRUE(g->hwnd);
        EXPECT_EQ(g->Get(grad::kCaption).ToString(), L"\x6A21\x578B");
        EXPECT_EQ(g->Long(grad::kHeaderHeight), 30);
        EXPECT_EQ(g->Get(grad::kPicture).get()->pdispVal != nullptr, c.shown);
        EXPECT_EQ(g->Get(grad::kIcon).get()->pdispVal, nullptr);
        // Magenta appears in the body only for the sound picture. Otherwise the body shows the
        // gradient's colour 1 at its bottom row.
        EXPECT_EQ(Pixel(*g, 200, 150) == 0xFF00FFu, c.shown);
        if (!c.shown) EXPECT_EQ(Pixel(*g, 200, 178), kBack1);
    }
}

// Transparent in a host that names no container: nothing to copy, so the
// cleared surface shows, with the border and caption but no header gradient.
TEST(GradContainer, TransparentWithoutAContainerKeepsTheClearedSurface) {
    Server server;
    auto g = Grad(server);
    ASSERT_EQ(g->Put(grad::kTransparent, Variant(true)), S_OK);
    // Both body and header keep the cleared surface colour, while column 0 still gets the border.
    EXPECT_EQ(Pixel(*g, 200, 100), kDesignBack);
    EXPECT_EQ(Pixel(*g, 200, 12), kDesignBack);
    EXPECT_EQ(Pixel(*g, 0, 100), kBorder);
}

// Every paint makes its border regions; none may stay behind.
TEST(GradContainer, RepaintsLeaveNoGdiObjectsBehind) {
    Server server;
    auto g = Grad(server);
    ASSERT_EQ(g->Put(grad::kCurveTopLeft, Variant(10L)), S_OK);
    const int before = svtest::GdiHighWater();
    // Each put changes the curve (consecutive values of i % 20 always differ) and repaints. Over
    // 300 repaints, a region leaked per paint would push the high-water mark past 100.
    for (long i = 0; i < 300; ++i) ASSERT_EQ(g->Put(grad::kCurveBottomRight, Variant(i % 20)), S_OK);
    EXPECT_LT(svtest::GdiHighWater() - before, 100) << "GDI objects left behind";
}

}  // namespace
