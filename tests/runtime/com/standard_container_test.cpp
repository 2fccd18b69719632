// The test control in the system's standard ActiveX container (ATL's host
// window), which creates it by ProgID from the registry.
#include <gtest/gtest.h>

#include <functional>

#include "tests/runtime/control/testctl/atl_box.h"
#include "tests/runtime/control/testctl/testctl_client.h"

namespace {

using namespace testctl;

constexpr COLORREF kRed = RGB(255, 0, 0);

// The colour of one pixel of a window, read through a memory bitmap.
COLORREF WindowPixel(HWND hwnd, int x, int y) {
    HDC wdc = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(wdc);
    HBITMAP bmp = CreateCompatibleBitmap(wdc, 1, 1);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, 1, 1, wdc, x, y, SRCCOPY);
    const COLORREF c = GetPixel(mem, 0, 0);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(hwnd, wdc);
    return c;
}

// The same control in the system's standard container (ATL's host window),
// created there by its ProgID from the registry.
TEST(StandardContainer, AtlHostWindowActivatesAndPaintsTheControl) {
    AtlBox host(kProgId, 60, 40, 300, 200);
    ASSERT_TRUE(host.control);
    Ptr<IOleInPlaceObject> ip = host.control.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    ASSERT_TRUE(ip);
    HWND child = nullptr;
    ASSERT_EQ(ip->GetWindow(&child), S_OK) << "activated in place";
    EXPECT_EQ(GetParent(child), host.ax);
    EXPECT_TRUE(IsWindowVisible(child));

    Ptr<IDispatch> d = host.control.As<IDispatch>(IID_IDispatch);
    ASSERT_EQ(Put(d.get(), -501, Variant(static_cast<long>(RGB(255, 255, 255)))), S_OK);
    RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(WindowPixel(child, 5, 5), kRed);
    EXPECT_EQ(WindowPixel(child, 16, 6), RGB(255, 255, 255));
}

// Through a hide, show and focus cycle in the standard container: the
// control follows its verbs and the host's own ShowWindow, runs Show and Hide
// for each, and takes the focus back on every UI activation.
TEST(StandardContainer, AtlHostWindowHidesShowsAndFocusesTheControl) {
    AtlBox host(kProgId, 60, 40, 300, 200);
    ASSERT_TRUE(host.control);
    HWND other = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 100, 0, 60, 20, host.top, nullptr,
                                 nullptr, nullptr);
    Ptr<IOleObject> ole = host.control.As<IOleObject>(IID_IOleObject);
    Ptr<IOleInPlaceObject> ip = host.control.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    ASSERT_TRUE(ole && ip);
    HWND child = nullptr;
    ASSERT_EQ(ip->GetWindow(&child), S_OK);
    Ptr<IOleClientSite> site;
    ASSERT_EQ(ole->GetClientSite(site.Put()), S_OK);
    RECT pos{0, 0, 60, 40};
    auto verb = [&](LONG v) { return ole->DoVerb(v, nullptr, site.get(), 0, host.ax, &pos); };
    host.server.Journal();

    struct Step {
        const char* what;
        std::function<void()> act;
        bool visible;
        bool focused;
        const wchar_t* journal;
    };
    const Step steps[] = {
        {"HIDE", [&] { EXPECT_EQ(verb(OLEIVERB_HIDE), S_OK); }, false, false, L"Hide"},
        {"SHOW", [&] { EXPECT_EQ(verb(OLEIVERB_SHOW), S_OK); }, true, false, L"Show"},
        {"the host hides it", [&] { ShowWindow(child, SW_HIDE); }, false, false, L"Hide"},
        {"UIACTIVATE", [&] { EXPECT_EQ(verb(OLEIVERB_UIACTIVATE), S_OK); }, true, true, L"Show"},
        {"focus elsewhere", [&] { SetFocus(other); }, true, false, L""},
        {"UIACTIVATE again", [&] { EXPECT_EQ(verb(OLEIVERB_UIACTIVATE), S_OK); }, true, true, L""},
        {"a click after focus elsewhere",
         [&] {
             SetFocus(other);
             SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
             SendMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
         },
         true, true, L""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(IsWindowVisible(child) != FALSE, s.visible);
        EXPECT_EQ(GetFocus() == child, s.focused);
        EXPECT_EQ(host.server.Journal(), s.journal);
    }
    site.Reset();
    ip.Reset();
    ole.Reset();
}

}  // namespace
