// Constituent child windows: notifications of an edit and a combo box reach
// the owner, the owner sees and changes their keys, a picture box shows its
// surface, and windows destroyed by their parent first leave nothing behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "runtime/control/constituent.h"
#include "runtime/control/input.h"
#include "tests/support/test_window.h"

using namespace rt::control;

namespace {

// Global because OwnerProc is a free function. It is null outside a test, so stray messages go to
// DefWindowProcW.
ConstituentSet* g_set = nullptr;

// Offers each message to the set first; if Route claims it, its result is returned.
LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    if (g_set && g_set->Route(m, w, l, r)) return r;
    return DefWindowProcW(h, m, w, l);
}

class ConstituentTest : public ::testing::Test {
protected:
    // g_set is set only after the owner exists, so creation messages take the default path.
    void SetUp() override {
        owner_ = svtest::CreateTestWindow(L"ConstituentOwner", OwnerProc, WS_POPUP | WS_VISIBLE, 0, 0,
                                          200, 150);
        ASSERT_NE(owner_, nullptr);
        g_set = &set_;
    }
    // The owner may already be gone (the destroy test kills it), hence the IsWindow check.
    // Clearing g_set keeps later messages away from set_.
    void TearDown() override {
        if (IsWindow(owner_)) DestroyWindow(owner_);
        g_set = nullptr;
    }
    HWND owner_ = nullptr;
    ConstituentSet set_;
};

// The zeroed buffer keeps the text terminated; up to 63 characters are read.
std::wstring TextOf(HWND h) {
    wchar_t buf[64] = {};
    GetWindowTextW(h, buf, 64);
    return buf;
}

}  // namespace

TEST_F(ConstituentTest, EditNotificationsAndKeysReachTheOwner) {
    Constituent edit;
    ASSERT_TRUE(edit.Create(owner_, ConstituentKind::Edit, ES_AUTOHSCROLL, {5, 5, 150, 25}, 7));
    std::vector<UINT> codes;
    edit.OnCommand([&](UINT code) { codes.push_back(code); });
    set_.Add(&edit);
    EXPECT_EQ(GetDlgCtrlID(edit.hwnd()), 7);

    // The edit's EN_CHANGE travels to the owner as WM_COMMAND, and set_ routes it to OnCommand.
    SetWindowTextW(edit.hwnd(), L"abc");
    EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<UINT>(EN_CHANGE)), codes.end());

    // The owner watches the edit's characters and may change them.
    ASSERT_TRUE(edit.subclass().Attach(edit.hwnd(), [](SubclassCall& c) {
        // In the Before phase the handler runs ahead of the edit's own procedure, so the edited
        // wParam is what gets typed: 'x' becomes 'y' and 'z' passes unchanged.
        if (c.wParam == 'x') c.wParam = 'y';
    }));
    edit.subclass().Watch(WM_CHAR, Phase::Before);
    // Clearing first makes the expected text exactly "yz".
    SetWindowTextW(edit.hwnd(), L"");
    SendMessageW(edit.hwnd(), WM_CHAR, 'x', 1);
    SendMessageW(edit.hwnd(), WM_CHAR, 'z', 1);
    EXPECT_EQ(TextOf(edit.hwnd()), L"yz");

    // Colour requests go to the constituent's handler.
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    int asked = 0;
    edit.OnColour([&](HDC) {
        ++asked;
        return brush;
    });
    HDC dc = GetDC(edit.hwnd());
    // The owner receives the edit's colour request with the edit's window in lParam. The set hands
    // it to OnColour, and the returned brush becomes the message result.
    EXPECT_EQ(SendMessageW(owner_, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(edit.hwnd())),
              reinterpret_cast<LRESULT>(brush));
    ReleaseDC(edit.hwnd(), dc);
    EXPECT_EQ(asked, 1);
    // Leaves the set before being destroyed; the brush is deleted last because the handler returns
    // it.
    set_.Remove(&edit);
    edit.Destroy();
    DeleteObject(brush);
}

TEST_F(ConstituentTest, ComboSelectionChangesReachTheOwner) {
    Constituent combo;
    ASSERT_TRUE(combo.Create(owner_, ConstituentKind::ComboBox, CBS_DROPDOWNLIST | WS_VSCROLL,
                             {5, 5, 150, 120}, 8));
    std::vector<UINT> codes;
    combo.OnCommand([&](UINT code) { codes.push_back(code); });
    set_.Add(&combo);
    SendMessageW(combo.hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    SendMessageW(combo.hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
    SendMessageW(combo.hwnd(), CB_SETCURSEL, 0, 0);
    // From selection 0, VK_DOWN moves the list to 1 and sends CBN_SELCHANGE.
    SendMessageW(combo.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessageW(combo.hwnd(), CB_GETCURSEL, 0, 0), 1);
    EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<UINT>(CBN_SELCHANGE)), codes.end());
}

TEST_F(ConstituentTest, PictureBoxShowsItsSurfaceAndFollowsItsSize) {
    Constituent pic;
    ASSERT_TRUE(pic.Create(owner_, ConstituentKind::PictureBox, 0, {10, 10, 50, 40}, 9));
    ASSERT_NE(pic.surface(), nullptr);
    Surface& s = *pic.surface();
    // The rectangle is left, top, right, bottom: 50 minus 10 gives a width of 40.
    EXPECT_EQ(s.widthPixels(), 40);
    s.SetScaleMode(3);
    s.SetBackColour(0xFFFFFF);
    // Under scale mode 3 the box from 0 to 9 covers pixel (5,5) but not (20,5). 0x0000FF reads
    // back as RGB(255,0,0) because red sits in the low byte.
    s.FilledBox(0, 0, 9, 9, 0x0000FF);
    InvalidateRect(pic.hwnd(), nullptr, TRUE);
    UpdateWindow(pic.hwnd());
    HDC dc = GetDC(pic.hwnd());
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 20, 5), RGB(255, 255, 255));
    ReleaseDC(pic.hwnd(), dc);
    // The surface follows the window's new 80 by 60 size.
    MoveWindow(pic.hwnd(), 10, 10, 80, 60, TRUE);
    EXPECT_EQ(s.widthPixels(), 80);
    EXPECT_EQ(s.heightPixels(), 60);
}

TEST_F(ConstituentTest, MouseEventsOfAPictureBoxReachTheOwnerInThePictureBoxsScale) {
    struct Events : InputEvents {
        MouseArgs down;
        int keys = 0;
        void OnMouseDown(const MouseArgs& a) override { down = a; }
        void OnKeyDown(std::int16_t& code, int) override { ++keys; }
    } events;
    Constituent pic;
    ASSERT_TRUE(pic.Create(owner_, ConstituentKind::PictureBox, 0, {10, 10, 50, 40}, 9));
    // The scale is read on each routed event, so it follows the surface.
    InputRouter router(events, [&] { return pic.surface()->scale(); });  // twips
    pic.subclass().Attach(pic.hwnd(), [&](SubclassCall& c) {
        // The router converts pixels through that scale: (2,3) comes out as (30,45), 15 per pixel.
        if (router.Route(c.hwnd, c.msg, c.wParam, c.lParam, c.result)) c.handled = true;
    });
    pic.subclass().Watch(kAllMessages, Phase::Before);
    SendMessageW(pic.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(2, 3));
    SendMessageW(pic.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 3));
    SendMessageW(pic.hwnd(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(events.down.button, kLeftButton);
    EXPECT_EQ(events.down.shift, kShiftMask);
    EXPECT_EQ(events.down.x, 30);
    EXPECT_EQ(events.down.y, 45);
    // Only the one WM_KEYDOWN reaches OnKeyDown.
    EXPECT_EQ(events.keys, 1);
}

// DestroyWindow on the owner destroys its children too. Each constituent must notice, clear its
// hwnd and detach its subclass, so that the later Remove and reset touch no dead window.
TEST_F(ConstituentTest, ChildrenDestroyedWithTheirParentFirstLeaveNothingBehind) {
    auto edit = std::make_unique<Constituent>();
    auto pic = std::make_unique<Constituent>();
    ASSERT_TRUE(edit->Create(owner_, ConstituentKind::Edit, 0, {0, 0, 50, 20}, 1));
    ASSERT_TRUE(pic->Create(owner_, ConstituentKind::PictureBox, 0, {0, 30, 50, 60}, 2));
    edit->subclass().Attach(edit->hwnd(), [](SubclassCall&) {});
    edit->subclass().Watch(kAllMessages, Phase::Both);
    set_.Add(edit.get());
    DestroyWindow(owner_);
    EXPECT_EQ(edit->hwnd(), nullptr);
    EXPECT_EQ(pic->hwnd(), nullptr);
    EXPECT_FALSE(edit->subclass().attached());
    set_.Remove(edit.get());
    edit.reset();
    pic.reset();
    // The owner is gone, so creating under it fails.
    EXPECT_FALSE(Constituent().Create(owner_, ConstituentKind::Edit, 0, {0, 0, 1, 1}, 3));
}

// A control that recreates a constituent: the one destroyed leaves the set,
// so a notification never reaches it, nor whatever lives at its address next.
TEST_F(ConstituentTest, ADestroyedConstituentLeavesItsSet) {
    // Raw storage lets a second constituent occupy the first one's address. The first is destroyed
    // while still in set_, so its destructor must take it out; otherwise the set's pointer would
    // reach the second.
    alignas(Constituent) unsigned char storage[sizeof(Constituent)];
    std::vector<std::wstring> heard;
    auto* first = new (storage) Constituent;
    ASSERT_TRUE(first->Create(owner_, ConstituentKind::Edit, 0, {5, 5, 150, 25}, 1));
    first->OnCommand([&](UINT) { heard.push_back(L"first"); });
    set_.Add(first);
    first->~Constituent();

    // A new one at the same address, never added to the set.
    auto* second = new (storage) Constituent;
    ASSERT_TRUE(second->Create(owner_, ConstituentKind::Edit, 0, {5, 5, 150, 25}, 2));
    second->OnCommand([&](UINT) { heard.push_back(L"second"); });
    LRESULT r = 0;
    // No member of set_ owns the second edit's window, so Route declines and no handler runs.
    EXPECT_FALSE(set_.Route(WM_COMMAND, MAKEWPARAM(2, EN_CHANGE), reinterpret_cast<LPARAM>(second->hwnd()), r));
    EXPECT_TRUE(heard.empty());

    // Added, it is heard; the set going first leaves it intact.
    {
        // This set ends before the second constituent, which must survive it intact.
        ConstituentSet other;
        other.Add(second);
        EXPECT_TRUE(other.Route(WM_COMMAND, MAKEWPARAM(2, EN_CHANGE), reinterpret_cast<LPARAM>(second->hwnd()), r));
    }
    // Exactly one notification was heard, by the second constituent through the other set.
    EXPECT_EQ(heard, std::vector<std::wstring>{L"second"});
    second->~Constituent();
}
