// Pop-ups of controls: where one opens against its anchor (below, above near
// the bottom of the work area, pulled inside the right edge), and a real
// pop-up window placed so on the anchor's monitor, top-most and never
// activated.
#include <gtest/gtest.h>
#include <windows.h>

#include "runtime/control/popup.h"
#include "runtime/control/popup_place.h"
#include "tests/support/test_window.h"

using namespace rt::control;

// PlacePopup is checked against an 800 x 600 work area at the origin: the pop-up opens at the
// anchor's bottom plus the gap, unless its height would pass the work area's bottom, and then it
// ends gap pixels above the anchor's top.
TEST(PlacePopup, OpensBelowAboveAndInsideTheWorkArea) {
    const PopupBox work{0, 0, 800, 600};
    struct Case {
        const char* what;
        PopupBox anchor;
        long width, height, gap;
        PopupSpot spot;
    };
    // Worked cases: 400 + 200 is exactly 600 and stays below, while 401 + 200 is 601 and opens
    // above at 375 - 200 = 175. With a gap of 1, the top is 500 - 200 - 1 = 299. 700 + 150 = 850
    // passes 800, so the left becomes 800 - 150 = 650, and a left of -40 is raised to 0. A height
    // of 590 fits neither below (76 + 590 > 600) nor above (50 - 590 < 0), so the top is 0 and it
    // counts as above.
    const Case cases[] = {
        {"below, left-aligned", {100, 100, 200, 126}, 150, 200, 0, {100, 126, false}},
        {"below with a gap", {100, 100, 200, 126}, 150, 200, 1, {100, 127, false}},
        {"ending exactly at the bottom stays below", {100, 374, 200, 400}, 150, 200, 0, {100, 400, false}},
        {"one pixel more opens above", {100, 375, 200, 401}, 150, 200, 0, {100, 175, true}},
        {"above with a gap ends gap pixels over the anchor", {100, 500, 200, 526}, 150, 200, 1, {100, 299, true}},
        {"pulled left to end at the right edge", {700, 100, 780, 126}, 150, 200, 0, {650, 126, false}},
        {"never left of the work area", {-40, 100, 20, 126}, 150, 200, 0, {0, 126, false}},
        {"too tall either way: at the top of the work area", {100, 50, 200, 76}, 150, 590, 0, {100, 0, true}},
    };
    // SCOPED_TRACE names the case in any failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PopupSpot s = PlacePopup(c.anchor, c.width, c.height, work, c.gap);
        EXPECT_EQ(s.left, c.spot.left);
        EXPECT_EQ(s.top, c.spot.top);
        EXPECT_EQ(s.above, c.spot.above);
    }
    // A work area that does not start at the origin (a second monitor).
    const PopupSpot s = PlacePopup({1700, 900, 1800, 930}, 200, 100, {1600, 0, 2880, 1000});
    // The anchor's bottom 930 plus 100 passes 1000, so it opens above at 900 - 100 = 800, and 1700
    // + 200 ends inside 2880 so the left stays. No gap is given, and the expected top shows none
    // is added.
    EXPECT_EQ(s.left, 1700);
    EXPECT_EQ(s.top, 800);
}

namespace {

// Panel counts left-button presses, then forwards every message to PopupWindow::Handle so the base
// behaviour checked below is kept.
class Panel final : public PopupWindow {
public:
    int clicks = 0;

protected:
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_LBUTTONDOWN) ++clicks;
        return PopupWindow::Handle(msg, wp, lp);
    }
};

}  // namespace

TEST(PopupWindow, ShowsAgainstItsAnchorOnTopWithoutTakingTheActivation) {
    // The host is visible and made active so each show can be checked to leave the activation with
    // it.
    HWND host = svtest::CreateTestWindow(L"PopupHost", DefWindowProcW, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                         200, 100);
    ASSERT_NE(host, nullptr);
    SetActiveWindow(host);
    // Whatever window is active now must still be active after every show.
    const HWND active = GetActiveWindow();
    Panel panel;
    // Create leaves the window hidden; it appears only when ShowBelow places it.
    ASSERT_TRUE(panel.Create());
    EXPECT_FALSE(panel.visible());
    panel.surface().FilledBox(0, 0, 100, 100, 0x0000FF);

    // The cases are built inside the work area of the monitor holding a small rect near the
    // origin, so they do not depend on the screen's size.
    const RECT work = WorkAreaOf(RECT{10, 10, 20, 20});
    const int w = 120, h = 80;
    struct Case {
        const char* what;
        RECT anchor;
        bool above;
    };
    // Room below: the anchor's bottom at work.top + 66 plus 80 fits. Near the bottom: work.bottom
    // - 4 plus 80 passes the bottom, so it opens above with its top at anchor.top - 80.
    const Case cases[] = {
        {"room below", {work.left + 20, work.top + 40, work.left + 100, work.top + 66}, false},
        {"near the bottom", {work.left + 20, work.bottom - 30, work.left + 100, work.bottom - 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PopupSpot spot = panel.ShowBelow(c.anchor, w, h);
        EXPECT_EQ(spot.above, c.above);
        RECT r{};
        GetWindowRect(panel.hwnd(), &r);
        // The window rect matches the spot with no gap: the anchor's left, a top at the anchor's
        // bottom or h above its top, and exactly w x h.
        EXPECT_EQ(r.left, c.anchor.left);
        EXPECT_EQ(r.top, c.above ? c.anchor.top - h : c.anchor.bottom);
        EXPECT_EQ(r.right - r.left, w);
        EXPECT_EQ(r.bottom - r.top, h);
        EXPECT_TRUE(panel.visible());
        EXPECT_EQ(GetActiveWindow(), active) << "the host keeps the activation";
        EXPECT_TRUE(GetWindowLongW(panel.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
        EXPECT_TRUE(GetWindowLongW(panel.hwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    }
    // A click must not activate the pop-up, so WM_MOUSEACTIVATE answers MA_NOACTIVATE.
    EXPECT_EQ(SendMessageW(panel.hwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(host), 0), MA_NOACTIVATE);
    SendMessageW(panel.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(panel.clicks, 1) << "its messages reach the owner's handler";
    EXPECT_EQ(panel.surface().widthPixels(), w) << "the surface follows the window";
    panel.Hide();
    EXPECT_FALSE(panel.visible());
    // The handle is taken before Destroy so the old window can be tested with IsWindow afterwards.
    HWND gone = panel.hwnd();
    panel.Destroy();
    EXPECT_FALSE(IsWindow(gone));
    DestroyWindow(host);
}
