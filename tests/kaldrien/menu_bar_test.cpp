// QQ2009Menu through Kaldrien.ocx: the bar held at one height, its items and
// highlight by pixels, clicks that open and close the drop-down, the cascade
// of levels beside their parents, the bar's poll, the definitions' limits
// and the stored properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/menu_ids.h"

namespace ktest {
namespace {

using namespace bar;

// A plain struct copy of the wrapped VARIANT, so any string or interface in it still belongs to v.
// At the calls in Add the temporary Variants live until the Invoke call's full expression ends,
// which is long enough.
VARIANT V(const Variant& v) { return *v.get(); }

// Injects one key transition through SendInput, so the control's own key-state poll sees it the
// same way it would see a real press.
void Key(WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
}

// The shown pop-up menus of this thread (top-most tool windows), left to right.
std::vector<HWND> ShownMenus() {
    std::vector<HWND> found;
    // A captureless lambda converts to WNDENUMPROC, and the vector travels through the LPARAM.
    // Only visible windows that are both tool windows and top-most are counted as shown menu
    // levels.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
            if (IsWindowVisible(w) && (ex & WS_EX_TOOLWINDOW) && (ex & WS_EX_TOPMOST))
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    // Each level opens to the right of its parent, so after sorting by left edge, index 0 is level
    // 0 and index 1 is the level it opened.
    std::sort(found.begin(), found.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    return found;
}

RECT Rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

class Bar : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib_.module(), nullptr);
        // Codes 1 to 4 are VK_LBUTTON, VK_RBUTTON, VK_CANCEL and VK_MBUTTON. Reading each one
        // clears its pressed-since-last-call bit, so a press left over from an earlier test cannot
        // reach the bar's poll.
        for (int k = 1; k <= 4; ++k) GetAsyncKeyState(k);
    }
    std::unique_ptr<Hosted> Make(IPropertyBag* bag = nullptr) {
        // The 30-pixel-high rectangle is deliberate: the bar holds itself at 22 pixels whatever it
        // is given. The events test checks this.
        auto h = std::make_unique<Hosted>(lib_, kBar, RECT{40, 30, 440, 60}, bag, Sink::Handler{}, L"QQ2009Menu1");
        EXPECT_NE(h->hwnd, nullptr);
        long token = 0;
        VARIANT ref;
        // kInitGdi takes a long by reference, so the token is passed as VT_BYREF | VT_I4 pointing
        // at a local, and the call must report true.
        ref.vt = VT_BYREF | VT_I4;
        ref.plVal = &token;
        Call c;
        testctl::Invoke(h->d.get(), kInitGdi, DISPATCH_METHOD, {ref}, c);
        EXPECT_TRUE(c.result.ToBool());
        return h;
    }
    static HRESULT Add(const Hosted& h, long id, long type, long grade, const wchar_t* frontKey,
                       const wchar_t* caption, Call* out = nullptr) {
        Call local;
        Call& c = out ? *out : local;
        Variant key = frontKey ? Variant(frontKey) : Variant();
        // A VT_ERROR holding DISP_E_PARAMNOTFOUND is the standard way to mark an omitted optional
        // argument. Top-level items are added without a front key.
        VARIANT missing;
        missing.vt = VT_ERROR;
        missing.scode = DISP_E_PARAMNOTFOUND;
        testctl::Invoke(h.d.get(), kAddMenu, DISPATCH_METHOD,
                        {V(Variant(id)), V(Variant(type)), V(Variant(grade)), frontKey ? V(key) : missing,
                         V(Variant(caption))},
                        c);
        return c.hr;
    }
    // File (submenu) with Open, Recent (submenu: a.txt, b.txt), Quit; Edit (command).
    static void Define(const Hosted& h) {
        // Type 2 makes a submenu item and type 0 a command. Grade -1 places an item on the bar, 0
        // on the first drop-down level and 1 on the next. Items find their parent through the
        // front key, which must equal the parent's caption. So id 13, keyed "File" rather than
        // "&File", matches no parent and never shows. a.txt is added between two File items and
        // still appears only under Recent.
        ASSERT_EQ(Add(h, 1, 2, -1, nullptr, L"&File"), S_OK);
        ASSERT_EQ(Add(h, 2, 0, -1, nullptr, L"Edit"), S_OK);
        ASSERT_EQ(Add(h, 10, 0, 0, L"&File", L"Open"), S_OK);
        ASSERT_EQ(Add(h, 11, 2, 0, L"&File", L"Recent"), S_OK);
        ASSERT_EQ(Add(h, 20, 0, 1, L"Recent", L"a.txt"), S_OK);
        ASSERT_EQ(Add(h, 12, 0, 0, L"&File", L"Quit"), S_OK);
        ASSERT_EQ(Add(h, 21, 0, 1, L"Recent", L"b.txt"), S_OK);
        ASSERT_EQ(Add(h, 13, 0, 0, L"File", L"Not listed"), S_OK);
        Call show;
        // kShowMenu comes after all definitions; the bar's items and drop-downs are checked only
        // after this call.
        testctl::Invoke(h.d.get(), kShowMenu, DISPATCH_METHOD, {}, show);
        ASSERT_EQ(show.hr, S_OK);
    }
    // A press and release over the bar at client x, after the pointer moved there.
    static void Click(const Hosted& h, int x, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP,
                      WPARAM mask = MK_LBUTTON) {
        const RECT r = h.ScreenRect();
        // The real cursor and a WM_MOUSEMOVE both go to x first, so the hovered item is settled
        // before the press. y = 11 is the middle of the 22-pixel bar.
        SetCursorPos(r.left + x, r.top + 11);
        h.Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, 11));
        h.Send(down, mask, MAKELPARAM(x, 11));
        h.Send(up, 0, MAKELPARAM(x, 11));
    }
    // Drops events whose count depends on timing, such as hides and redraws, so the remaining
    // order can be compared exactly.
    static std::vector<DISPID> Without(const std::vector<DISPID>& ids, std::initializer_list<DISPID> drop) {
        std::vector<DISPID> r;
        for (DISPID id : ids)
            if (std::find(drop.begin(), drop.end(), id) == drop.end()) r.push_back(id);
        return r;
    }
    Server lib_;
};

TEST_F(Bar, HeldAtOneHeightAndSavedWithoutDefaults) {
    auto h = Make();
    EXPECT_EQ(h->ClientSize().cy, 22);
    rt::control::MemoryPropertyBag* bag = h->Save();
    VARIANT v;
    VariantInit(&v);
    // A fresh bar saves no BackColor or Picture: values still at their defaults are left out of
    // the bag.
    EXPECT_TRUE(FAILED(bag->Read(L"BackColor", &v, nullptr)));
    EXPECT_TRUE(FAILED(bag->Read(L"Picture", &v, nullptr)));
    bag->Release();
    ASSERT_EQ(h->Put(kBackColor, Variant(static_cast<long>(0x00FF00))), S_OK);
    bag = h->Save();
    ASSERT_EQ(bag->Read(L"BackColor", &v, nullptr), S_OK);
    EXPECT_EQ(Variant(v).ToLong(), 0x00FF00);
    VariantClear(&v);
    // The bag is read while the new bar is built, so it can be released straight after Make.
    auto again = Make(bag);
    bag->Release();
    EXPECT_EQ(again->Long(kBackColor), 0x00FF00);
    // x = 200 lies past both item captions, so this pixel shows only the restored back colour.
    EXPECT_EQ(Picture(*again).At(200, 11), RGB(0, 255, 0));
    EXPECT_NE(h->Long(kHdc), 0);
    EXPECT_EQ(h->Long(kHwnd), static_cast<long>(reinterpret_cast<LONG_PTR>(h->hwnd)));
}

TEST_F(Bar, AClickOnASubmenuItemOpensItsDropDownAndASecondClosesIt) {
    CursorLock lock;
    auto h = Make();
    Define(*h);
    const RECT r = h->ScreenRect();
    h->ClearEvents();
    Click(*h, 10);
    EXPECT_EQ(Without(h->Events(), {kMenuHide}),
              (std::vector<DISPID>{kMenuMouseDown, kMenuClicked, kMenuRedraw, kMenuMouseUp}));
    const auto* clicked = h->Last(kMenuClicked);
    EXPECT_EQ(clicked->args[0].ToLong(), 1);
    // args[3] carries the item's id, 1 for File here and 20 for a.txt in the cascade test.
    EXPECT_EQ(clicked->args[3].ToLong(), 1);
    EXPECT_EQ(clicked->args[4].ToLong(), 0);
    EXPECT_EQ(clicked->args[5].ToLong(), 2);
    EXPECT_EQ(clicked->args[6].ToString(), L"&File");
    auto shown = ShownMenus();
    ASSERT_EQ(shown.size(), 1u);
    const RECT d = Rect(shown[0]);
    // The drop-down starts 2 pixels right of the bar and 1 pixel below it. Its height is 3 pixels
    // of border on each side plus 22 per item: 3 + 66 + 3 = 72.
    EXPECT_EQ(d.left, r.left + 2);
    EXPECT_EQ(d.top, r.bottom + 1);
    EXPECT_EQ(d.bottom - d.top, 3 + 3 * 22 + 3) << "the three items whose key is '&File'";
    // The highlight of the pressed look under the item.
    EXPECT_TRUE(GetBValue(Picture(*h).At(6, 11)) > 0xB0 && GetRValue(Picture(*h).At(6, 11)) < 0x60);

    h->ClearEvents();
    // A click on the already open item closes its drop-down without raising another MenuClicked.
    Click(*h, 10);
    EXPECT_EQ(h->Count(kMenuClicked), 0);
    EXPECT_TRUE(ShownMenus().empty());
    // Moving the cursor away keeps the hover from reaching the next test.
    SetCursorPos(0, 0);
}

TEST_F(Bar, OtherPressesOnTheBarOpenNothing) {
    CursorLock lock;
    auto h = Make();
    Define(*h);
    // Id 3 is a submenu item with no children, added after ShowMenu. It sits at x = 80 on the bar.
    ASSERT_EQ(Add(*h, 3, 2, -1, nullptr, L"Empty"), S_OK);
    struct Case {
        const char* name;
        int x;
        UINT down, up;
        WPARAM mask;
        std::vector<DISPID> events;
    } cases[] = {
        {"right button on a submenu item", 10, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, {kMenuMouseDown, kMenuMouseUp}},
        {"a command item", 50, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, {kMenuMouseDown, kMenuMouseUp}},
        {"left of the first item", 1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, {kMenuMouseDown, kMenuMouseUp}},
        {"a submenu item without children", 80, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON,
         {kMenuMouseDown, kMenuClicked, kMenuHide, kMenuMouseUp}},
    };
    // Each case raises its own events, and none of them leaves a level shown.
    for (const Case& c : cases) {
        h->ClearEvents();
        Click(*h, c.x, c.down, c.up, c.mask);
        EXPECT_EQ(h->Events(), c.events) << c.name;
        EXPECT_TRUE(ShownMenus().empty()) << c.name;
    }
    SetCursorPos(0, 0);
}

TEST_F(Bar, PointingAtASubmenuItemOfALevelOpensTheNextBesideIt) {
    CursorLock lock;
    auto h = Make();
    Define(*h);
    Click(*h, 10);
    auto shown = ShownMenus();
    ASSERT_EQ(shown.size(), 1u);
    const RECT level0 = Rect(shown[0]);
    // "Recent", the second item of level 0 (top 25).
    SetCursorPos(level0.left + 50, level0.top + 36);
    SendMessageW(shown[0], WM_MOUSEMOVE, 0, MAKELPARAM(50, 36));
    ASSERT_TRUE(PumpUntil([&] { return ShownMenus().size() == 2; }));
    shown = ShownMenus();
    const RECT level1 = Rect(shown[1]);
    // The child overlaps its parent by 3 pixels, and its top is 3 above Recent's top. Its first
    // item therefore lines up with Recent: 25 - 3 border = 22 below level 0's top.
    EXPECT_EQ(level1.left, level0.right - 3);
    EXPECT_EQ(level1.top, level0.top + 25 - 3);
    EXPECT_EQ(level1.bottom - level1.top, 3 + 2 * 22 + 3) << "a.txt and b.txt";
    const auto* move = h->Last(kMenuMoveItem);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->args[6].ToString(), L"Recent");

    // A press on a command of level 1 hides every level, then reports the click.
    SetCursorPos(level1.left + 50, level1.top + 14);
    SendMessageW(shown[1], WM_MOUSEMOVE, 0, MAKELPARAM(50, 14));
    ASSERT_TRUE(PumpUntil([&] { return h->Last(kMenuOver) && h->Last(kMenuOver)->args[4].ToString() == L"a.txt"; }));
    h->ClearEvents();
    // Held across a tick: every shown level polls the same key.
    Key(VK_CANCEL, true);
    const bool clickedOnce = PumpUntil([&] { return h->Count(kMenuClicked) == 1; });
    Key(VK_CANCEL, false);
    ASSERT_TRUE(clickedOnce);
    const auto seen = Without(h->Events(), {kMenuMouseMove, kMenuRedraw, kMouseLeave});
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.front(), kMenuHide);
    // The hide of every level comes before MenuClicked, so a handler of the click sees no
    // drop-down shown.
    EXPECT_EQ(std::vector<DISPID>(seen.end() - 4, seen.end()),
              (std::vector<DISPID>{kMenuMouseDown, kMenuMouseUp, kMenuHide, kMenuClicked}));
    EXPECT_EQ(h->Last(kMenuClicked)->args[3].ToLong(), 20);
    EXPECT_TRUE(ShownMenus().empty());
    SetCursorPos(0, 0);
}

TEST_F(Bar, ThePollOverACommandItemReportsItAndHidesEveryLevel) {
    CursorLock lock;
    auto h = Make();
    Define(*h);
    const RECT r = h->ScreenRect();
    SetCursorPos(r.left + 50, r.top + 11);
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(50, 11));   // over "Edit"
    h->ClearEvents();
    // Two MenuOver events mean at least one full poll tick has been recorded from its start.
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMenuOver) >= 2; }));
    const std::vector<DISPID> all = h->Events();
    ASSERT_GE(all.size(), 5u);
    std::vector<DISPID> tick(all.begin(), all.begin() + 5);
    EXPECT_EQ(tick, (std::vector<DISPID>{kMenuMouseMove, kMenuMoveItem, kMenuOver, kMenuHide, kMenuHide}))
        << "two levels, each hidden on every tick";
    const auto* move = h->Last(kMenuMoveItem);
    // MoveItem reports the hovered item's screen top, equal to the bar's top, and its height as a
    // double, 22.
    EXPECT_EQ(move->args[1].ToLong(), r.top);
    EXPECT_EQ(move->args[3].ToDouble(), 22.0);
    EXPECT_EQ(move->args[4].ToLong(), 2);
    EXPECT_EQ(move->args[6].ToString(), L"Edit");
    EXPECT_EQ(h->Last(kMenuOver)->args[0].ToLong(), r.left + 50);
    // Leaving past the bar's right edge raises MouseLeave exactly once.
    SetCursorPos(r.right + 30, r.top + 11);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseLeave) == 1; }));
    SetCursorPos(0, 0);
}

// A MenuIndex a handler assigns outside the bar (one past the last item,
// negative, huge) names no item: from there on the press, the release and
// the poll report no item and open nothing.
TEST_F(Bar, AnIndexAHandlerSetsOutsideTheBarReportsNoItem) {
    CursorLock lock;
    const struct {
        DISPID at;        // the event whose handler assigns
        // DISPPARAMS holds its arguments in reverse order, hence the rgvarg[cArgs - 1 - index]
        // lookup below. The index is counted from the first declared argument.
        UINT index;       // MenuIndex's place among its arguments
        bool click;       // a click on File, or the poll over Edit
    } cases[] = {
        {kMenuMouseDown, 4, true}, {kMenuClicked, 4, true}, {kMenuMouseMove, 3, false},
        {kMenuMoveItem, 5, false}, {kMenuOver, 3, false},
    };
    const std::vector<DISPID> reporting = {kMenuMouseUp, kMenuClicked, kMenuMouseMove, kMenuMoveItem, kMenuOver,
                                           kMenuHide};
    for (const auto& c : cases)
        for (const long value : {2L, -1L, 0x7FFFFFFFL}) {
            SCOPED_TRACE(::testing::Message() << "event " << c.at << ", MenuIndex " << value);
            bool set = false;
            std::vector<DISPID> after;
            auto h = std::make_unique<Hosted>(lib_, kBar, RECT{40, 30, 440, 60}, nullptr,
                                              [&](DISPID id, DISPPARAMS& p) {
                                                  if (set) {
                                                      after.push_back(id);
                                                  } else if (id == c.at && c.index < p.cArgs) {
                                                      VARIANT& index = p.rgvarg[p.cArgs - 1 - c.index];
                                                      // This ASSERT can only end the handler lambda; it
                                                      // does not stop the test.
                                                      ASSERT_EQ(index.vt, VT_BYREF | VT_I4);
                                                      *index.plVal = value;
                                                      set = true;
                                                  }
                                              },
                                              L"QQ2009Menu1");
            Define(*h);
            if (c.click) {
                Click(*h, 12);   // File
            } else {
                const RECT r = h->ScreenRect();
                SetCursorPos(r.left + 50, r.top + 11);
                h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(50, 11));   // Edit
                ASSERT_TRUE(PumpUntil([&] { return set; }));
                // After the assignment, the loop keeps pumping for 350 ms, which the test takes to
                // cover three more polls. Any event from that stretch is checked for naming an
                // item.
                const DWORD until = GetTickCount() + 350;   // three more polls
                while (GetTickCount() < until) Pump();
            }
            ASSERT_TRUE(set);
            for (DISPID id : after)
                EXPECT_EQ(std::find(reporting.begin(), reporting.end(), id), reporting.end()) << "event " << id;
            // The bar is destroyed before the cursor moves, so the move cannot raise events in a
            // handler whose captures are going out of scope.
            h.reset();
            SetCursorPos(0, 0);
        }
}

TEST_F(Bar, DefinitionsOutsideTheTableAreRefused) {
    auto h = Make();
    Call c;
    // A grade above 500 is refused through an exception whose scode is checked exactly.
    EXPECT_EQ(Add(*h, 1, 0, 501, L"x", L"y", &c), DISP_E_EXCEPTION);
    EXPECT_EQ(c.excep.scode, static_cast<SCODE>(0x800A0009));
    Call below;
    EXPECT_EQ(Add(*h, 1, 0, -2, L"x", L"y", &below), DISP_E_EXCEPTION);
    // With an empty table, 1025 definitions are accepted and the 1026th is refused with the same
    // scode as an out-of-range grade.
    for (int i = 0; i < 1025; ++i) ASSERT_EQ(Add(*h, i, 0, 0, L"x", L"y"), S_OK);
    Call full;
    EXPECT_EQ(Add(*h, 1, 0, 0, L"x", L"y", &full), DISP_E_EXCEPTION);
    EXPECT_EQ(full.excep.scode, static_cast<SCODE>(0x800A0009));
}

}  // namespace
}  // namespace ktest
