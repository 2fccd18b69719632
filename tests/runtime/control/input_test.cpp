// Input: real mouse and key messages sent to a real window, turned into
// events with masks, the control's scale, the double-click rule, changeable
// key codes, hover and leave, pointers and focus; the access-key rules.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/control/input.h"
#include "tests/support/test_window.h"

using namespace rt::control;

namespace {

// Logs each event as a short string in arrival order, so a test compares the whole sequence at
// once. Its fields let a test make handlers rewrite key codes, throw, or destroy the window in the
// middle of a message.
class Recorder : public InputEvents {
public:
    std::vector<std::string> log;
    MouseArgs last;
    int wheel = 0;
    // The default of -1 leaves codes alone. A value of 0 cancels the key, so it never reaches
    // default processing, as KeyHandlersMayChangeOrCancelTheCode shows with 'd' and VK_RIGHT.
    std::int16_t replaceKey = -1;   // KeyDown/KeyPress set the code to this
    bool throwOnDown = false;
    // Matched as a prefix of the logged string, so "keydown" also catches "keydown 65 0"; an empty
    // string turns the feature off.
    std::string destroyOn;          // the event whose handler destroys `window`
    HWND window = nullptr;

    void OnMouseDown(const MouseArgs& a) override {
        Add("down", a);
        // The throw comes after logging, so "down" is recorded before the router has to deal with
        // the failure.
        if (throwOnDown) throw std::runtime_error("handler failed");
    }
    void OnMouseUp(const MouseArgs& a) override { Add("up", a); }
    void OnMouseMove(const MouseArgs& a) override { Add("move", a); }
    void OnClick() override { Record("click"); }
    void OnDblClick() override { Record("dblclick"); }
    void OnMouseWheel(int delta, const MouseArgs& a) override {
        wheel = delta;
        Add("wheel", a);
    }
    void OnMouseHover() override { Record("hover"); }
    void OnMouseLeave() override { Record("leave"); }
    // The code is taken by reference: whatever value the handler leaves in it is what the router
    // passes on.
    void OnKeyDown(std::int16_t& code, int shift) override {
        Record("keydown " + std::to_string(code) + " " + std::to_string(shift));
        if (replaceKey >= 0) code = replaceKey;
    }
    void OnKeyPress(std::int16_t& ascii) override {
        Record("keypress " + std::to_string(ascii));
        if (replaceKey >= 0) ascii = replaceKey;
    }
    void OnKeyUp(std::int16_t& code, int shift) override {
        Record("keyup " + std::to_string(code) + " " + std::to_string(shift));
    }
    void OnGotFocus() override { Record("gotfocus"); }
    void OnLostFocus() override { Record("lostfocus"); }

private:
    void Record(const std::string& event) {
        log.push_back(event);
        // rfind at position 0 only finds a match that starts at the first character, which makes
        // this a prefix test; "down" therefore never matches "keydown".
        if (!destroyOn.empty() && event.rfind(destroyOn, 0) == 0) DestroyWindow(window);
    }
    void Add(const char* what, const MouseArgs& a) {
        last = a;
        Record(what);
    }
};

// Holds everything one test window needs; Proc finds it through GWLP_USERDATA. The router is
// declared after events and scale, so both exist when it is built.
struct Window {
    Recorder events;
    Scale scale;
    // The lambda reads scale on every call, so a test may change scale.mode between messages and
    // the next event uses the new mode.
    InputRouter router{events, [this] { return scale; }};
    std::vector<WPARAM> defaultChars;  // WM_CHAR codes that reached default processing
    std::vector<WPARAM> defaultKeys;
    HWND hwnd = nullptr;
};

// During creation the fixture has not yet stored the Window pointer, and TearDown clears it, so at
// those times messages go straight to DefWindowProcW. Otherwise the router gets the first look.
// When it returns true, r is the message result and default processing is skipped, which is how a
// cancelled key never shows in defaultChars or defaultKeys.
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* win = reinterpret_cast<Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (win) {
        LRESULT r = 0;
        if (win->router.Route(h, m, w, l, r)) return r;
        if (m == WM_CHAR) win->defaultChars.push_back(w);
        if (m == WM_KEYDOWN) win->defaultKeys.push_back(w);
    }
    return DefWindowProcW(h, m, w, l);
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window sits at (880, 640), 100 by 80 pixels. CS_DBLCLKS makes the system send
        // WM_LBUTTONDBLCLK for a quick second press.
        w_.hwnd = svtest::CreateTestWindow(L"InputTestWindow", Proc, WS_POPUP | WS_VISIBLE, 880, 640,
                                           100, 80, CS_DBLCLKS);
        ASSERT_NE(w_.hwnd, nullptr);
        SetWindowLongPtrW(w_.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w_));
        // Drains the messages sent during creation, then clears the log so each test starts from
        // an empty sequence.
        Pump();
        w_.events.log.clear();
    }
    void TearDown() override {
        // The pointer is cleared first so the destruction messages are not routed into a Window
        // the fixture is tearing down.
        SetWindowLongPtrW(w_.hwnd, GWLP_USERDATA, 0);
        DestroyWindow(w_.hwnd);
    }
    LRESULT Send(UINT m, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(w_.hwnd, m, wp, lp); }
    static void Pump() {
        MSG msg;
        // Capped at 50 messages so a steady supply of new messages cannot keep the test in this
        // loop.
        for (int i = 0; i < 50 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    std::vector<std::string>& Log() { return w_.events.log; }

    Window w_;
};

}  // namespace

TEST_F(InputTest, MouseEventsCarryMasksAndCoordinatesInTheControlsScale) {
    struct Case {
        UINT msg;
        WPARAM wp;
        int x, y;
        ScaleMode mode;
        const char* event;
        int button, shift;
        double ex, ey;
    };
    // In Twips mode each pixel is 15 twips here, so (-3, 10) becomes (-45, 150). The button value
    // adds 1 for left, 2 for right and 4 for middle; shift adds 1 for Shift and 2 for Ctrl. A
    // button-up names its own button even though its wParam is 0.
    const Case cases[] = {
        {WM_MOUSEMOVE, 0, -3, 10, ScaleMode::Twips, "move", 0, 0, -45, 150},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, 5, 6, ScaleMode::Pixels, "move", 3, 0, 5, 6},
        {WM_MOUSEMOVE, MK_MBUTTON | MK_SHIFT, 1, 1, ScaleMode::Pixels, "move", 4, 1, 1, 1},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 10, 20, ScaleMode::Twips, "down", 1, 2, 150, 300},
        {WM_LBUTTONUP, 0, 10, 20, ScaleMode::Pixels, "up", 1, 0, 10, 20},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT | MK_CONTROL, 7, 8, ScaleMode::Pixels, "down", 2, 3, 7, 8},
        {WM_RBUTTONUP, 0, 7, 8, ScaleMode::Pixels, "up", 2, 0, 7, 8},
        {WM_MBUTTONDOWN, MK_MBUTTON, 0, 0, ScaleMode::Pixels, "down", 4, 0, 0, 0},
        {WM_MBUTTONUP, 0, 0, 0, ScaleMode::Pixels, "up", 4, 0, 0, 0},
    };
    for (const auto& c : cases) {
        w_.scale.mode = c.mode;
        Log().clear();
        Send(c.msg, c.wp, MAKELPARAM(c.x, c.y));
        ASSERT_FALSE(Log().empty()) << c.msg;
        EXPECT_EQ(Log().front(), c.event) << c.msg;
        const MouseArgs& a = w_.events.last;
        EXPECT_EQ(a.button, c.button) << c.msg;
        EXPECT_EQ(a.shift, c.shift) << c.msg;
        EXPECT_EQ(a.x, c.ex) << c.msg;
        EXPECT_EQ(a.y, c.ey) << c.msg;
    }
}

TEST_F(InputTest, DoubleClickReplacesTheSecondMouseDownAndClicksOnlyOnce) {
    const LPARAM at = MAKELPARAM(10, 10);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The press captures the mouse and the release lets it go.
    EXPECT_EQ(GetCapture(), w_.hwnd);
    Send(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(GetCapture(), nullptr);
    // The second press arrives as WM_LBUTTONDBLCLK and is logged as "dblclick" in place of a
    // second "down"; its release gives no second Click.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    Send(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(Log(), (std::vector<std::string>{"down", "up", "click", "dblclick", "up"}));

    // Released outside the window: no Click. A right press gives none either.
    Log().clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
    // (500, 10) lies outside the 100-pixel-wide client area, so this release ends the press
    // without a Click.
    Send(WM_LBUTTONUP, 0, MAKELPARAM(500, 10));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, at);
    Send(WM_RBUTTONUP, 0, at);
    // For the right button a double-click message is just another "down". Only the left button
    // raises DblClick, and no right press yields Click.
    Send(WM_RBUTTONDBLCLK, MK_RBUTTON, at);
    EXPECT_EQ(Log(), (std::vector<std::string>{"down", "up", "down", "up", "down"}));
}

TEST_F(InputTest, KeyHandlersMayChangeOrCancelTheCode) {
    // Trace: 'a' passes unchanged. With 'B' set, 'c' and VK_LEFT both reach default processing as
    // 'B'. With 0 set, 'd' and VK_RIGHT are cancelled. That gives defaultChars {'a', 'B'} and
    // defaultKeys {'B'}.
    Send(WM_CHAR, 'a');
    w_.events.replaceKey = 'B';
    Send(WM_CHAR, 'c');
    Send(WM_KEYDOWN, VK_LEFT);
    w_.events.replaceKey = 0;
    Send(WM_CHAR, 'd');
    Send(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(w_.defaultChars, (std::vector<WPARAM>{'a', 'B'}));
    EXPECT_EQ(w_.defaultKeys, (std::vector<WPARAM>{'B'}));

    // Shift mask of key events from the keyboard state.
    w_.events.replaceKey = -1;
    BYTE state[256] = {};
    GetKeyboardState(state);
    // 0x80 is the high bit that marks a key as down in the keyboard state array. Shift and Ctrl
    // together make shift mask 3, and 'X' appears in the log as code 88.
    state[VK_SHIFT] = state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    Log().clear();
    Send(WM_KEYDOWN, 'X');
    Send(WM_KEYUP, 'X');
    // The keyboard state belongs to the thread, so Shift and Ctrl are released again and later
    // tests don't see them held down.
    state[VK_SHIFT] = state[VK_CONTROL] = 0;
    SetKeyboardState(state);
    EXPECT_EQ(Log(), (std::vector<std::string>{"keydown 88 3", "keyup 88 3"}));
}

TEST_F(InputTest, HoverIsRaisedOncePerEntryAndLeaveEndsIt) {
    Send(WM_MOUSEHOVER);
    // A second hover while already hovering raises nothing; only WM_MOUSELEAVE clears the state so
    // that the next hover counts again.
    Send(WM_MOUSEHOVER);
    EXPECT_TRUE(w_.router.hovering());
    Send(WM_MOUSELEAVE);
    Send(WM_MOUSEHOVER);
    EXPECT_EQ(Log(), (std::vector<std::string>{"hover", "leave", "hover"}));

    // A move arms tracking; the system reports the pointer leaving.
    Send(WM_MOUSELEAVE);
    // This point lies inside the window, which spans 880..980 by 640..720, so the move below
    // happens with the real pointer over the window.
    SetCursorPos(890, 650);  // a corner other tests leave alone
    Log().clear();
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    // Moving the real pointer outside the window makes the system post WM_MOUSELEAVE to the
    // tracked window; the loop below waits for that message.
    SetCursorPos(1020, 760);
    // Log() cannot be empty here because the move above was logged, so back() is valid. 200 waits
    // of up to 10 ms each bound the loop.
    for (int i = 0; i < 200 && Log().back() != "leave"; ++i) {  // at most about 2 s
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    EXPECT_EQ(Log().front(), "move");
    EXPECT_EQ(Log().back(), "leave");  // moves from the pointer may come between
}

TEST_F(InputTest, WheelGivesTheDeltaAndClientCoordinates) {
    w_.scale.mode = ScaleMode::Pixels;
    POINT screen{20, 30};
    ClientToScreen(w_.hwnd, &screen);
    // WM_MOUSEWHEEL carries screen coordinates in lParam and the delta in the high word of wParam.
    // -240 is two steps of the standard 120, cast through WORD so it fits.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-240)), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(w_.events.wheel, -240);
    EXPECT_EQ(w_.events.last.x, 20);
    EXPECT_EQ(w_.events.last.y, 30);
    // The router turns the screen coordinates back into client ones, (20, 30) here, and turns
    // MK_SHIFT into the shift mask.
    EXPECT_EQ(w_.events.last.shift, kShiftMask);
}

TEST_F(InputTest, MousePointerAndCustomIconShowOverTheClientArea) {
    const WPARAM self = reinterpret_cast<WPARAM>(w_.hwnd);
    // Pointer 3 shows the I-beam. The router handles the client-area WM_SETCURSOR, sets the cursor
    // itself and returns TRUE.
    ASSERT_TRUE(w_.router.SetMousePointer(3));
    EXPECT_EQ(Send(WM_SETCURSOR, self, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(32513)));  // I-beam

    ASSERT_TRUE(w_.router.SetMouseIcon(LoadCursorW(nullptr, MAKEINTRESOURCEW(32515))));
    // Once a custom icon is loaded, kPointerCustom makes WM_SETCURSOR show that icon.
    ASSERT_TRUE(w_.router.SetMousePointer(kPointerCustom));
    Send(WM_SETCURSOR, self, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), w_.router.mouseIcon());
    EXPECT_NE(w_.router.mouseIcon(), nullptr);

    // Each rejected value returns false and leaves the current pointer as it was, which the next
    // check confirms.
    for (int bad : {-1, 16, 98, 100}) EXPECT_FALSE(w_.router.SetMousePointer(bad)) << bad;
    EXPECT_EQ(w_.router.mousePointer(), kPointerCustom);
}

TEST_F(InputTest, FocusChangesRaiseGotAndLostFocus) {
    // This window has the same class, and so the same Proc, but no Window pointer is stored for
    // it. It gets default processing only and gives the focus somewhere else to be.
    HWND other = CreateWindowW(L"InputTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetFocus(other);
    Log().clear();
    ASSERT_TRUE(InputRouter::TakeFocus(w_.hwnd));
    EXPECT_TRUE(InputRouter::HasFocus(w_.hwnd));
    SetFocus(other);
    // Taking the focus and then losing it raises GotFocus and then LostFocus, in that order.
    EXPECT_EQ(Log(), (std::vector<std::string>{"gotfocus", "lostfocus"}));
    DestroyWindow(other);
    // A disabled window cannot take the focus, so TakeFocus reports false.
    EnableWindow(w_.hwnd, FALSE);
    EXPECT_FALSE(InputRouter::TakeFocus(w_.hwnd));
}

TEST_F(InputTest, AFailingHandlerLeavesTheMessageToDefaultProcessing) {
    w_.events.throwOnDown = true;
    // The handler throws. The test carries on and the later WM_CHAR still reaches default
    // processing, which shows the router stopped the exception and kept routing.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    w_.events.throwOnDown = false;
    Send(WM_CHAR, 'z');
    EXPECT_EQ(w_.defaultChars, (std::vector<WPARAM>{'z'}));
    // Ends the press begun above so that no press is left over when TearDown runs.
    Send(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

// A handler that destroys the window ends its message: no later event of it,
// no default processing, and a press on the old window is not a Click later.
TEST_F(InputTest, AHandlerThatDestroysTheWindowEndsTheMessage) {
    // destroyOn names the event whose handler destroys the window. events lists everything logged
    // for that case, with nothing after the destroying event.
    struct Case {
        const char* destroyOn;
        std::vector<UINT> messages;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"up", {WM_LBUTTONDOWN, WM_LBUTTONUP}, {"down", "up"}},
        {"keydown", {WM_KEYDOWN}, {"keydown 65 0"}},
        {"keypress", {WM_CHAR}, {"keypress 65"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destroyOn);
        // A fresh window of the fixture's class that points at w_, so the same router and recorder
        // serve it.
        HWND h = CreateWindowW(L"InputTestWindow", L"", WS_POPUP, 880, 640, 100, 80, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(h, nullptr);
        ShowWindow(h, SW_SHOWNA);   // not active: its end moves no focus
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w_));
        w_.events.window = h;
        w_.events.destroyOn = c.destroyOn;
        Log().clear();
        w_.defaultKeys.clear();
        w_.defaultChars.clear();
        for (UINT m : c.messages) {
            const bool mouse = m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
            // Button-up messages carry no buttons, other mouse messages carry MK_LBUTTON, and key
            // messages carry the key 'A', which is logged as 65.
            SendMessageW(h, m, m == WM_LBUTTONUP ? 0 : mouse ? MK_LBUTTON : 'A', MAKELPARAM(5, 5));
        }
        // Each case ends with its window gone, nothing logged after the destroying event, and no
        // default processing recorded.
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(Log(), c.events);
        EXPECT_TRUE(w_.defaultKeys.empty()) << "default processing of a destroyed window";
        EXPECT_TRUE(w_.defaultChars.empty());
    }
    w_.events.destroyOn.clear();

    // A press whose handler destroyed its window leaves no press behind for
    // the next window (the fixture's) the router serves.
    w_.events.destroyOn = "down";
    HWND gone = CreateWindowW(L"InputTestWindow", L"", WS_POPUP, 880, 640, 100, 80, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ShowWindow(gone, SW_SHOWNA);
    SetWindowLongPtrW(gone, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w_));
    w_.events.window = gone;
    SendMessageW(gone, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    w_.events.destroyOn.clear();
    Log().clear();
    // The release arrives on the fixture's window, where no press happened, so it logs "up" and no
    // Click.
    Send(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Log(), (std::vector<std::string>{"up"})) << "no Click without a press on this window";
}

TEST(AccessKeyTest, MnemonicsFollowTheAmpersandRules) {
    struct Case {
        const wchar_t* caption;
        wchar_t key;
        const wchar_t* shown;
    };
    // The key is the character after the first single "&", upper-cased ("Save &as" gives 'A').
    // "&&" is a literal ampersand and a trailing "&" gives no key. Only the first marker counts
    // ("&1 &2" gives '1'). The shown caption drops the markers and turns "&&" into "&".
    const Case cases[] = {
        {L"&Open", L'O', L"Open"},        {L"Save &as", L'A', L"Save as"},
        {L"a&&b", 0, L"a&b"},             {L"&&x&y", L'Y', L"&xy"},
        {L"end&", 0, L"end"},             {L"", 0, L""},
        {L"&文件", L'文', L"文件"},        {L"&1 &2", L'1', L"1 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccessKeyOf(c.caption), c.key) << static_cast<const void*>(c.caption);
        EXPECT_EQ(CaptionWithoutMnemonics(c.caption), c.shown);
    }
    // The comparison ignores case: the caption's key 'A' matches 'a'.
    EXPECT_TRUE(IsAccessKey(L"OA", L'a'));
    EXPECT_FALSE(IsAccessKey(L"OA", L'b'));
    // An empty caption has no key, so even character 0 does not match it.
    EXPECT_FALSE(IsAccessKey(L"", 0));
}

namespace {

// Which key messages a control's dialog codes claim from a dialog-style
// container.
TEST(InputRules, DialogCodesClaimTheirKeys) {
    struct Case {
        unsigned codes;
        UINT message;
        std::uintptr_t key;
        bool wanted;
    };
    using namespace rt::control;
    // Rules read from the cases: kWantArrows claims the four arrows, pressed or released, but not
    // Home, Select or Tab. kWantTab claims Tab both as a key and as a character. kWantChars claims
    // typed characters, even '%', but not '\r'. Only kWantAllKeys claims Enter and Escape. Nothing
    // claims Alt keys or mouse messages.
    const Case cases[] = {
        {0, WM_KEYDOWN, VK_DOWN, false},
        {kWantArrows, WM_KEYDOWN, VK_LEFT, true},
        {kWantArrows, WM_KEYDOWN, VK_UP, true},
        {kWantArrows, WM_KEYUP, VK_RIGHT, true},
        {kWantArrows, WM_KEYDOWN, VK_DOWN, true},
        {kWantArrows, WM_KEYDOWN, VK_HOME, false},       // just past the arrows
        {kWantArrows, WM_KEYDOWN, VK_SELECT, false},
        {kWantArrows, WM_KEYDOWN, VK_TAB, false},
        {kWantTab, WM_KEYDOWN, VK_TAB, true},
        {kWantTab, WM_CHAR, L'\t', true},
        {kWantTab, WM_KEYDOWN, VK_DOWN, false},
        {kWantArrows | kWantTab | kWantChars, WM_KEYDOWN, VK_RETURN, false},
        {kWantAllKeys, WM_KEYDOWN, VK_RETURN, true},
        {kWantAllKeys, WM_KEYDOWN, VK_ESCAPE, true},
        {kWantAllKeys, WM_SYSKEYDOWN, 'G', false},       // Alt keys stay with the container
        {kWantChars, WM_CHAR, L'a', true},
        {kWantChars, WM_CHAR, L'%', true},               // the code of the left arrow, as a character
        {kWantArrows, WM_CHAR, L'%', false},
        {kWantChars, WM_CHAR, L'\r', false},
        {kWantArrows, WM_MOUSEMOVE, VK_LEFT, false},
    };
    // The failure message prints all three inputs, since the cases have no names.
    for (const Case& c : cases)
        EXPECT_EQ(WantsDialogKey(c.codes, c.message, c.key), c.wanted)
            << "codes " << c.codes << " message " << c.message << " key " << c.key;
}

// An access key is pressed by the key that types it, never by a key whose
// code happens to equal the character.
TEST(InputRules, AccessKeysArePressedByTheKeyThatTypesThem) {
    struct Case {
        wchar_t key;
        WPARAM vk;
        bool pressed;
    };
    // The rows show that the key is found from the character rather than by equal codes. 's' and
    // 'S' are both pressed by 'S'. '1' is pressed by the top-row '1' but not by VK_NUMPAD1, whose
    // code is the character 'a'. '-' is pressed by VK_OEM_MINUS but not by VK_SUBTRACT. '文' with
    // no key code, Tab and 0 all give false.
    const Case cases[] = {
        {L'S', 'S', true},           {L's', 'S', true},          {L'S', VK_F4, false},
        {L'A', VK_NUMPAD1, false},   {L'1', VK_NUMPAD1, false},  {L'1', '1', true},
        {L'-', VK_OEM_MINUS, true},  {L'-', VK_SUBTRACT, false}, {L'M', VK_SUBTRACT, false},
        {L'文', 0, false},           {L'\t', VK_TAB, false},     {0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::control::PressesAccessKey(c.key, c.vk), c.pressed) << static_cast<int>(c.key) << " " << c.vk;

    // An accelerator: by its virtual key, or by its character's key.
    EXPECT_TRUE(rt::control::PressesAccessKey(ACCEL{FALT | FVIRTKEY, VK_OEM_MINUS, 0}, VK_OEM_MINUS));
    EXPECT_FALSE(rt::control::PressesAccessKey(ACCEL{FALT | FVIRTKEY, 'S', 0}, VK_F4));
    EXPECT_TRUE(rt::control::PressesAccessKey(ACCEL{FALT, L's', 0}, 'S'));
    EXPECT_FALSE(rt::control::PressesAccessKey(ACCEL{FALT, L's', 0}, VK_F4));
}

}  // namespace
