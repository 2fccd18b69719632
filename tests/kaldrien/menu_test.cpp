// cMenu through Kaldrien.ocx: the drawing by pixels, the window it lifts onto
// the desktop and where, hover and button polling with the real cursor and
// key states, by-reference event arguments, pictures as records, and the
// faults it must not have (a hover poll after hiding, a click repeated while
// held, a hot index past the end, a second bottom margin).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/menu_ids.h"

namespace ktest {
namespace {

using namespace menu;

struct Item {
    long id, type;
    std::wstring caption;
    long icon = 0, iconW = 0, iconH = 0;
};

VARIANT V(const Variant& v) { return *v.get(); }

bool Near(COLORREF c, int r, int g, int b, int tolerance = 12) {
    return std::abs(GetRValue(c) - r) <= tolerance && std::abs(GetGValue(c) - g) <= tolerance &&
           std::abs(GetBValue(c) - b) <= tolerance;
}
// The highlight bar's blue (00B9ED at the top to 009CD7 at the bottom).
bool HotBlue(COLORREF c) { return GetRValue(c) < 0x20 && GetGValue(c) > 0x90 && GetBValue(c) > 0xC8; }

// A key press as the asynchronous key state sees it.
void Key(WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
}
void Tap(WORD vk) {
    Key(vk, true);
    Key(vk, false);
}

class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib_.module(), nullptr);
        for (int k = 1; k <= 4; ++k) GetAsyncKeyState(k);   // forget earlier presses
    }
    std::unique_ptr<Hosted> Make() {
        auto h = std::make_unique<Hosted>(lib_, kMenu, RECT{10, 10, 50, 50}, nullptr, Sink::Handler{}, L"cMenu1");
        EXPECT_NE(h->hwnd, nullptr);
        long token = 0;
        Call c;
        VARIANT ref;
        ref.vt = VT_BYREF | VT_I4;
        ref.plVal = &token;
        testctl::Invoke(h->d.get(), kInitGdi, DISPATCH_METHOD, {ref}, c);
        EXPECT_EQ(c.hr, S_OK);
        EXPECT_TRUE(c.result.ToBool());
        EXPECT_NE(token, 0);
        return h;
    }
    static HRESULT Run(const Hosted& h, DISPID id, std::vector<VARIANT> args = {}, Call* out = nullptr) {
        Call local;
        Call& c = out ? *out : local;
        testctl::Invoke(h.d.get(), id, DISPATCH_METHOD, std::move(args), c);
        return c.hr;
    }
    static void Fill(const Hosted& h, std::vector<Item> items, long width = -1) {
        if (width < 0) {
            ASSERT_EQ(Run(h, kBeginMenu), S_OK);   // the default width, 109
        } else {
            ASSERT_EQ(Run(h, kBeginMenu, {V(Variant(width))}), S_OK);
        }
        for (const Item& i : items) {
            Variant caption(i.caption);
            ASSERT_EQ(Run(h, kAddMenu,
                          {V(Variant(i.id)), V(Variant(i.type)), V(caption), V(Variant(i.icon)),
                           V(Variant(i.iconW)), V(Variant(i.iconH))}),
                      S_OK);
        }
        ASSERT_EQ(Run(h, kEndMenu), S_OK);
    }
    static void Show(const Hosted& h, long x, long y, HWND parent = nullptr, bool submenu = false) {
        ASSERT_EQ(Run(h, kShowMenu,
                      {V(Variant(static_cast<long>(reinterpret_cast<LONG_PTR>(parent)))), V(Variant(x)), V(Variant(y)),
                       V(Variant(submenu))}),
                  S_OK);
    }
    // Points the cursor at client (x, y) of the shown menu, as a mouse move over it does.
    static void Point(const Hosted& h, int x, int y) {
        const RECT r = h.ScreenRect();
        SetCursorPos(r.left + x, r.top + y);
        h.Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }
    Server lib_;
};

const std::vector<Item> kThree = {{1, 0, L"Open"}, {-1, 1, L""}, {3, 2, L"More"}};

TEST_F(Menu, BuildsItsSizeAndDrawsFrameBandsSeparatorAndArrow) {
    auto h = Make();
    Fill(*h, kThree);
    const SIZE size = h->ClientSize();
    EXPECT_EQ(size.cx, 109);
    EXPECT_EQ(size.cy, 54);
    Picture p(*h);
    // Left edge at y = 45: body outline, outer and inner rounded lines, the icon column.
    EXPECT_EQ(p.At(0, 45), RGB(0x19, 0x55, 0x5F));
    EXPECT_EQ(p.At(1, 45), RGB(0x89, 0xD6, 0xFF));
    EXPECT_EQ(p.At(2, 45), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_TRUE(Near(p.At(15, 45), 0xB9, 0xDF, 0xF9)) << std::hex << p.At(15, 45);   // near its bottom end
    EXPECT_TRUE(Near(p.At(100, 14), 0xE6, 0xF3, 0xFD)) << std::hex << p.At(100, 14);   // caption area
    EXPECT_TRUE(Near(p.At(29 + 38, 26), 0xB2, 0xDE, 0xF6, 6)) << std::hex << p.At(67, 26);   // separator middle
    EXPECT_TRUE(Near(p.At(29 + 38, 27), 0xFE, 0xFF, 0xFF, 6)) << std::hex << p.At(67, 27);
    EXPECT_EQ(p.At(109 - 18 + 6, 29 + 3 + 7), RGB(49, 107, 157));   // the arrow's left column
    EXPECT_EQ(p.At(109 - 18 + 9, 29 + 3 + 7), RGB(41, 101, 153));   // its tip
    EXPECT_NE(p.At(109 - 18 + 9, 29 + 3 + 4), RGB(41, 101, 153));   // one pixel wide at its top
    // The design face covers the top-left corner until the first showing.
    EXPECT_EQ(p.At(16, 15), RGB(0x00, 0xB9, 0xED));
    // The window is cut to the chamfered outline.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(h->hwnd, rgn), ERROR);
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    EXPECT_TRUE(PtInRegion(rgn, 3, 0));
    EXPECT_TRUE(PtInRegion(rgn, 50, 27));
    EXPECT_FALSE(PtInRegion(rgn, 108, 53));
    DeleteObject(rgn);

    // A second EndMenu adds no second margin.
    ASSERT_EQ(Run(*h, kEndMenu), S_OK);
    EXPECT_EQ(h->ClientSize().cy, 54);
    // A wider caption widens the menu by its width + 70.
    Fill(*h, {{1, 0, std::wstring(40, L'W')}});
    EXPECT_GT(h->ClientSize().cx, 109 + 100);
}

TEST_F(Menu, RedrawRaisesMenuRedrawOnlyWithItems) {
    auto h = Make();
    ASSERT_EQ(Run(*h, kRedraw), S_OK);
    EXPECT_EQ(h->Count(kMenuRedraw), 0);
    Fill(*h, kThree);
    EXPECT_EQ(h->Count(kMenuRedraw), 1);   // EndMenu paints
    Call cleared;
    ASSERT_EQ(Run(*h, kClear, {}, &cleared), S_OK);
    EXPECT_EQ(cleared.result.vt(), VT_EMPTY);
    EXPECT_EQ(Picture(*h).At(100, 14), RGB(255, 255, 255)) << "cleared to white";
    ASSERT_EQ(Run(*h, kRedraw), S_OK);
    EXPECT_EQ(h->Count(kMenuRedraw), 1);
}

TEST_F(Menu, ShowsOnTheDesktopAtAPointAndHidesBackIntoItsContainer) {
    auto h = Make();
    Fill(*h, kThree);
    HWND home = GetParent(h->hwnd);
    Show(*h, 200, 150);
    RECT r = h->ScreenRect();
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right - r.left, 109);
    EXPECT_EQ(r.bottom - r.top, 54);
    EXPECT_TRUE(IsWindowVisible(h->hwnd));
    EXPECT_TRUE(GetParent(h->hwnd) == nullptr || GetParent(h->hwnd) == GetDesktopWindow());
    const LONG_PTR ex = GetWindowLongPtrW(h->hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_NE(Picture(*h).At(16, 15), RGB(0x00, 0xB9, 0xED)) << "the design face went";

    ASSERT_EQ(Run(*h, kHideMenu, {V(Variant(static_cast<long>(0)))}), S_OK);
    EXPECT_FALSE(IsWindowVisible(h->hwnd));
    EXPECT_EQ(GetParent(h->hwnd), home);
    EXPECT_EQ(h->Count(kMenuHide), 1);
    ASSERT_EQ(Run(*h, kHideMenu, {V(Variant(static_cast<long>(0)))}), S_OK);
    EXPECT_EQ(h->Count(kMenuHide), 2) << "every hiding raises MenuHide, shown or not";
}

TEST_F(Menu, OpensAboveOrBesideItsAnchorNearTheWorkAreasEdges) {
    CursorLock lock;
    auto h = Make();
    Fill(*h, kThree);
    RECT work{};
    const POINT origin{0, 0};
    MONITORINFO mi{sizeof mi};
    GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &mi);
    work = mi.rcWork;
    // A point near the bottom-right corner: pulled in, opened above it.
    Show(*h, work.right - 10, work.bottom - 10);
    RECT r = h->ScreenRect();
    EXPECT_EQ(r.left, work.right - 109);
    EXPECT_EQ(r.top, work.bottom - 10 - 54 - 2);
    // Under the cursor, and above it near the bottom.
    SetCursorPos(300, 100);
    Show(*h, -1, -1);
    r = h->ScreenRect();
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 101);
    SetCursorPos(300, work.bottom - 5);
    Show(*h, -1, -1);
    EXPECT_EQ(h->ScreenRect().top, work.bottom - 5 - 54 - 1);
    // Under a parent window, above it near the bottom, beside it as a submenu.
    HWND parent = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 400, 300, 80, 20, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    Show(*h, -1, -1, parent);
    r = h->ScreenRect();
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 321);
    SetWindowPos(parent, nullptr, 400, work.bottom - 30, 80, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    Show(*h, -1, -1, parent);
    EXPECT_EQ(h->ScreenRect().top, work.bottom - 30 - 54 - 1);
    SetWindowPos(parent, nullptr, work.right - 60, 300, 60, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    Show(*h, work.right - 3, 297, parent, true);
    r = h->ScreenRect();
    EXPECT_EQ(r.left, work.right - 60 - 109 + 2);
    EXPECT_EQ(r.top, 297);
    // Never above or left of the work area.
    Show(*h, work.left - 500, work.top - 500);
    r = h->ScreenRect();
    EXPECT_EQ(r.left, work.left);
    EXPECT_EQ(r.top, work.top);
    DestroyWindow(parent);
}

TEST_F(Menu, HoverHighlightsTheItemUnderThePointerAndReportsItsScreenBand) {
    CursorLock lock;
    auto h = Make();
    Fill(*h, kThree);
    Show(*h, 200, 200);
    const RECT r = h->ScreenRect();
    Point(*h, 50, 14);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuOver) == 1; }));
    const auto* over = h->Last(kMenuOver);
    EXPECT_EQ(over->args[0].ToLong(), 50);
    EXPECT_EQ(over->args[1].ToLong(), 14);
    EXPECT_EQ(over->args[2].ToLong(), 1);
    EXPECT_EQ(over->args[3].ToLong(), 0);
    EXPECT_EQ(over->args[4].ToString(), L"Open");
    const auto* move = h->Last(kMenuMoveItem);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->args[0].ToLong(), r.left);
    EXPECT_EQ(move->args[1].ToLong(), r.top + 3);
    EXPECT_EQ(move->args[2].ToLong(), r.right);
    EXPECT_EQ(move->args[3].ToLong(), r.top + 3 + 22);
    EXPECT_EQ(move->args[6].ToString(), L"Open");
    EXPECT_EQ(move->args[7].ToLong(), 0);
    EXPECT_TRUE(HotBlue(Picture(*h).At(10, 14)));
    EXPECT_TRUE(Near(Picture(*h).At(10, 40), 0xE6, 0xF3, 0xFD, 30) || !HotBlue(Picture(*h).At(10, 40)));

    // On the separator the hot item stays; MenuMouseMove keeps coming.
    Point(*h, 50, 27);
    const int moves = h->Count(kMenuMouseMove);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuMouseMove) >= moves + 3; }));
    EXPECT_EQ(h->Count(kMenuOver), 1);
    EXPECT_EQ(h->Last(kMenuMouseMove)->args[2].ToLong(), 1);

    // The submenu item: the second text item's band from screen top + 29.
    Point(*h, 50, 40);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuOver) == 2; }));
    move = h->Last(kMenuMoveItem);
    EXPECT_EQ(move->args[1].ToLong(), r.top + 29);
    EXPECT_EQ(move->args[3].ToLong(), r.top + 51);
    EXPECT_EQ(move->args[7].ToLong(), 2);
    EXPECT_TRUE(HotBlue(Picture(*h).At(10, 40)));
    EXPECT_FALSE(HotBlue(Picture(*h).At(10, 14)));

    // Leaving: MouseLeave once; a hot submenu item stays lit.
    SetCursorPos(r.right + 40, r.top + 14);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseLeave) == 1; }));
    EXPECT_TRUE(HotBlue(Picture(*h).At(10, 40)));
    EXPECT_FALSE(HappensWithin([&] { return h->Count(kMouseLeave) > 1; }, 200)) << "the hover poll stopped";

    // A hot command item is cleared when the pointer leaves.
    Point(*h, 50, 14);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuOver) == 3; }));
    SetCursorPos(r.right + 40, r.top + 14);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseLeave) == 2; }));
    EXPECT_FALSE(HotBlue(Picture(*h).At(10, 14)));
}

TEST_F(Menu, ItemIdsBelowZeroRaiseNoOverOrGetNoBar) {
    CursorLock lock;
    auto h = Make();
    Fill(*h, {{-1, 0, L"None"}, {-5, 0, L"Minus"}});
    Show(*h, 200, 200);
    Point(*h, 50, 14);   // ItemID -1: the hot id does not change
    const int moves = h->Count(kMenuMouseMove);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuMouseMove) >= moves + 2; }));
    EXPECT_EQ(h->Count(kMenuOver), 0);
    EXPECT_EQ(h->Count(kMenuMoveItem), 0);
    Point(*h, 50, 36);   // ItemID -5: reported, but no bar
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuOver) == 1; }));
    EXPECT_EQ(h->Last(kMenuOver)->args[2].ToLong(), -5);
    EXPECT_FALSE(HotBlue(Picture(*h).At(10, 36)));
    SetCursorPos(0, 0);
}

TEST_F(Menu, APressOnACommandHidesTheMenuThenReportsTheClickOnce) {
    CursorLock lock;
    auto h = Make();
    Fill(*h, kThree);
    HWND home = GetParent(h->hwnd);
    Show(*h, 200, 200);
    Point(*h, 50, 14);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuOver) == 1; }));
    h->ClearEvents();
    Tap(VK_CANCEL);   // key code 3 counts as a press as the mouse buttons do
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuClicked) == 1; }));
    std::vector<DISPID> seen;
    for (DISPID id : h->Events())
        if (id != kMenuMouseMove && id != kMenuRedraw) seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<DISPID>{kMenuMouseDown, kMenuMouseUp, kMenuHide, kMenuClicked, kMouseLeave}));
    const auto* click = h->Last(kMenuClicked);
    EXPECT_EQ(click->args[0].ToLong(), 3);
    EXPECT_EQ(click->args[3].ToLong(), 1);
    EXPECT_EQ(click->args[4].ToLong(), 0);
    EXPECT_EQ(click->args[5].ToLong(), 0);
    EXPECT_EQ(click->args[6].ToString(), L"Open");
    EXPECT_FALSE(IsWindowVisible(h->hwnd));
    EXPECT_EQ(GetParent(h->hwnd), home);
    // Hidden with the cursor still where the menu was: no hover poll goes on.
    const int moves = h->Count(kMenuMouseMove);
    EXPECT_FALSE(HappensWithin([&] { return h->Count(kMenuMouseMove) > moves; }, 250));
    SetCursorPos(0, 0);
}

TEST_F(Menu, AHeldPressOnASubmenuItemClicksOnceAndKeepsTheMenu) {
    CursorLock lock;
    auto h = Make();
    Fill(*h, kThree);
    Show(*h, 200, 200);
    Point(*h, 50, 40);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuOver) == 1; }));
    Key(VK_CANCEL, true);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuClicked) == 1; }));
    EXPECT_FALSE(HappensWithin([&] { return h->Count(kMenuClicked) > 1; }, 300)) << "held, not pressed again";
    Key(VK_CANCEL, false);
    EXPECT_EQ(h->Count(kMenuMouseDown), 1);
    EXPECT_EQ(h->Last(kMenuClicked)->args[5].ToLong(), 2);
    EXPECT_TRUE(IsWindowVisible(h->hwnd));
    EXPECT_EQ(h->Count(kMenuHide), 0);
    Tap(VK_CANCEL);   // a new press clicks again
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuClicked) == 2; }));
    SetCursorPos(0, 0);
}

TEST_F(Menu, PressesWithoutAHotItemOrOutsideFollowTheirRules) {
    CursorLock lock;
    auto h = Make();
    Fill(*h, kThree);
    Show(*h, 200, 200);
    Point(*h, 50, 1);   // the top margin: inside, no item
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuMouseMove) >= 1; }));
    Tap(VK_CANCEL);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuMouseUp) == 1; }));
    EXPECT_EQ(h->Last(kMenuMouseDown)->args[3].ToLong(), -1);
    EXPECT_FALSE(HappensWithin([&] { return h->Count(kMenuClicked) > 0; }, 150));
    EXPECT_TRUE(IsWindowVisible(h->hwnd));

    // Outside with NO_Off set: it stays; without: it hides.
    ASSERT_EQ(h->Put(kNoOff, Variant(true)), S_OK);
    EXPECT_TRUE(h->Get(kNoOff).ToBool());
    const RECT r = h->ScreenRect();
    SetCursorPos(r.right + 50, r.bottom + 50);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseLeave) == 1; }));
    Tap(VK_CANCEL);
    EXPECT_FALSE(HappensWithin([&] { return !IsWindowVisible(h->hwnd); }, 250));
    EXPECT_EQ(h->Count(kMenuMouseDown), 1);
    ASSERT_EQ(h->Put(kNoOff, Variant(false)), S_OK);
    Tap(VK_CANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(h->hwnd); }));
    EXPECT_EQ(h->Count(kMenuHide), 1);
    EXPECT_EQ(h->Count(kMenuMouseDown), 1) << "a press outside raises no press event";
    SetCursorPos(0, 0);
}

TEST_F(Menu, AHotIndexPastTheEndAfterClearIsNeverRead) {
    CursorLock lock;
    auto h = Make();
    Fill(*h, kThree);
    Show(*h, 200, 200);
    Point(*h, 50, 40);   // the third item becomes hot
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuOver) == 1; }));
    ASSERT_EQ(Run(*h, kClear), S_OK);
    // Refilled without BeginMenu's reset: the hot index 2 is past the one item.
    ASSERT_EQ(Run(*h, kAddMenu, {V(Variant(7L)), V(Variant(0L)), V(Variant(L"Only"))}), S_OK);
    ASSERT_EQ(Run(*h, kRedraw), S_OK);
    Tap(VK_CANCEL);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuMouseUp) == 1; }));
    EXPECT_FALSE(HappensWithin([&] { return h->Count(kMenuClicked) > 0; }, 150));
    SetCursorPos(h->ScreenRect().right + 50, 0);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseLeave) == 1; }));
    SetCursorPos(0, 0);
}

TEST_F(Menu, HandlersWriteThroughByReferenceArguments) {
    CursorLock lock;
    // MenuOver's handler renames the item; the next paint and events carry it.
    auto h = std::make_unique<Hosted>(lib_, kMenu, RECT{10, 10, 50, 50}, nullptr,
                                      [](DISPID id, DISPPARAMS& p) {
                                          if (id != kMenuOver) return;
                                          VARIANT& caption = p.rgvarg[0];   // last argument first
                                          SysFreeString(*caption.pbstrVal);
                                          *caption.pbstrVal = SysAllocString(L"Renamed");
                                      },
                                      L"cMenu1");
    long token = 0;
    VARIANT ref;
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &token;
    ASSERT_EQ(Run(*h, kInitGdi, {ref}), S_OK);
    Fill(*h, kThree);
    Show(*h, 200, 200);
    Point(*h, 50, 14);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuMoveItem) == 1; }));
    EXPECT_EQ(h->Last(kMenuMoveItem)->args[6].ToString(), L"Renamed");
    ASSERT_EQ(Run(*h, kUnloadGDIPlus, {ref}), S_OK);
    SetCursorPos(0, 0);
}

TEST_F(Menu, KeyPressReachesTheHost) {
    auto h = Make();
    h->Send(WM_CHAR, 'x', 0);
    ASSERT_EQ(h->Count(kKeyPress), 1);
    EXPECT_EQ(h->Last(kKeyPress)->args[0].ToLong(), 'x');
}

// A 16 x 16 bitmap file of one colour.
std::wstring WriteBitmap(const wchar_t* name, COLORREF colour) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + name;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + 16 * 16 * 3;
    ih.biSize = sizeof ih;
    ih.biWidth = 16;
    ih.biHeight = 16;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    std::vector<BYTE> pixels;
    for (int i = 0; i < 256; ++i) {
        pixels.push_back(GetBValue(colour));
        pixels.push_back(GetGValue(colour));
        pixels.push_back(GetRValue(colour));
    }
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return path;
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    fwrite(pixels.data(), 1, pixels.size(), f);
    fclose(f);
    return path;
}

TEST_F(Menu, PicturesTravelAsRecordsAndDrawAsIcons) {
    auto h = Make();
    Ptr<ITypeLib> lib;
    ASSERT_EQ(LoadTypeLibEx(Server::path().c_str(), REGKIND_NONE, lib.Put()), S_OK);
    Ptr<ITypeInfo> info;
    const GUID record{0x5270C7DE, 0xF22E, 0x4085, {0x92, 0xE9, 0x00, 0x14, 0xDC, 0x76, 0x54, 0x84}};
    ASSERT_EQ(lib->GetTypeInfoOfGuid(record, info.Put()), S_OK);
    Ptr<IRecordInfo> recordInfo;
    ASSERT_EQ(GetRecordInfoFromTypeInfo(info.get(), recordInfo.Put()), S_OK);
    ULONG size = 0;
    recordInfo->GetSize(&size);
    EXPECT_EQ(size, 12u);

    const std::wstring file = WriteBitmap(L"kaldrien_menu_icon.bmp", RGB(255, 0, 0));
    ImgRecord img;
    VARIANT ref;
    ref.vt = VT_RECORD | VT_BYREF;
    ref.pvRecord = &img;
    ref.pRecInfo = recordInfo.get();
    Call load;
    ASSERT_EQ(Run(*h, kLoadImg, {V(Variant(file)), ref}, &load), S_OK) << load.description();
    EXPECT_TRUE(load.result.ToBool());
    EXPECT_NE(img.Img, 0);
    EXPECT_EQ(img.Width, 16);
    EXPECT_EQ(img.Height, 16);

    Fill(*h, {{1, 0, L"Red", img.Img, 16, 16}, {2, 0, L"Made up", 0x7FFF1234, 16, 16}});
    Show(*h, 200, 200);   // the design face goes
    Picture p(*h);
    EXPECT_EQ(p.At(16, 3 + 11), RGB(255, 0, 0));    // the icon, centred in the column
    EXPECT_NE(p.At(16, 25 + 11), RGB(255, 0, 0));   // a handle that names no picture draws nothing

    ImgRecord missing{5, 7, 9};
    ref.pvRecord = &missing;
    Call fail;
    ASSERT_EQ(Run(*h, kLoadImg, {V(Variant(L"C:\\no\\such.png")), ref}, &fail), S_OK);
    EXPECT_FALSE(fail.result.ToBool());
    EXPECT_EQ(missing.Img, 0);
    EXPECT_EQ(missing.Width, 7);

    ref.pvRecord = &img;
    ASSERT_EQ(Run(*h, kDisposeImg, {ref}), S_OK);
    EXPECT_EQ(img.Img, 0);
    EXPECT_EQ(img.Width, 0);
    ASSERT_EQ(Run(*h, kDisposeImg, {ref}), S_OK);   // twice: no harm
    ASSERT_EQ(Run(*h, kRedraw), S_OK);              // the disposed icon draws nothing
    EXPECT_NE(Picture(*h).At(16, 14), RGB(255, 0, 0));
    _wremove(file.c_str());
}

}  // namespace
}  // namespace ktest
