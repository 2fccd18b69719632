// The check box and the option button: glyph and colour pixels of their
// states, input through real window messages with the events and their
// by-reference arguments, keyboard and focus moves, stored keys, option
// groups on forms, and repaints without GDI growth.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// These ids must match the classes the library serves. kCheck and kOption also appear in braces in
// the kForms definition below.
const CLSID kCheck = {0x37054797, 0xC686, 0x4B56, {0xBF, 0x0B, 0x80, 0x7C, 0xFF, 0x31, 0x29, 0xC0}};
const IID kCheckEvents = {0xC1EE1721, 0x77F1, 0x4C65, {0xAD, 0xB1, 0xBA, 0xCC, 0x23, 0x3B, 0xC4, 0x54}};
const CLSID kOption = {0xE7366F7F, 0x620B, 0x492C, {0xA9, 0x4E, 0xF0, 0xFC, 0xE2, 0x5E, 0xCC, 0xBC}};
const IID kOptionEvents = {0x13973EC0, 0x564D, 0x4739, {0xB2, 0x14, 0x2F, 0x6A, 0xCA, 0x12, 0x93, 0x02}};

// nxCheck members and events.
enum : DISPID {
    // Property and method DISPIDs of nxCheck, used with Hosted::Get, Put and Call.
    kChkHdc = 0x6803000B, kChkHwnd = 0x6803000A, kChkBackStyle = 0x68030009, kChkCaption = 0x68030008,
    kChkForeColor = 0x68030007, kChkBackColor = 0x68030006, kChkEnabled = 0x68030004, kChkValue = 0x68030003,
    kChkAlignment = 0x68030002, kChkUnRefresh = 0x68030001, kChkRefresh = 0x6003001E, kChkWindowProc = 0x6003000C,
};
// Recorded events read as "id(args)". For example "2(1)" is Change with value 1 and "1" is Click.
// Ids 4 and 5, raised for WM_CHAR and WM_KEYUP below, have no name here.
enum : DISPID { kEvClick = 1, kEvChkChange = 2, kEvChkKeyDown = 3, kEvChkHover = 6, kEvChkLeave = 7,
                kEvChkWheel = 8, kEvChkDown = 9, kEvChkUp = 10, kEvChkDbl = 11, kEvChkMove = 12 };
// nxOptionButton members and events.
enum : DISPID {
    kOptHdc = 0x6803000D, kOptEnabled = 0x68030006, kOptValue = 0x68030005, kOptGroup = 0x68030004,
    kOptContainerHwnd = 0x68030002, kOptBackColor = 0x68030008,
};
enum : DISPID { kEvOptChange = 1, kEvOptDown = 8 };

// A 200 x 30 pixel control: glyph rows 8..20 (CLng of 8.5 rounds to 8).
constexpr int kGlyphTop = 8;

// Colours of the glyph cells at a probe point (0xRRGGBB).
constexpr DWORD kTickGreen = 0x22A11E, kTickGrey = 0xCBC9BA, kBoxFill = 0xEEEEEA, kBoxFillDisabled = 0xFFFFFF;
// Probe colours compared with ImagePixel results. Which one is expected depends on Value, Enabled
// and hover.
constexpr DWORD kDotGreen = 0x37B036, kDotGrey = 0xC0BFB5, kRoundFill = 0xE9EAE9, kRoundFillFlat = 0xF1F1EF;

// The BackColor 0xF0F0F0 is what the glyph test expects at pixel (150, 2), well outside the glyph.
Bag CheckBag(long value, bool enabled = true) {
    return Bag{{L"Caption", Variant(L"Check")}, {L"Value", Variant(value)}, {L"Enabled", Variant(enabled)},
               {L"BackColor", Variant(0x00F0F0F0L)}};
}

// Value 2 and any disabled state draw the grey tick. Value 0 fills white when disabled and light
// grey when enabled. The border pixel at (0, 8) follows the same grey/non-grey split.
TEST(Check, GlyphShowsTheStateWhateverEnabledSays) {
    struct Case {
        long value;
        bool enabled;
        DWORD tick;   // pixel (6, 7) of the cell: on the tick
    } cases[] = {
        {0, true, kBoxFill}, {1, true, kTickGreen}, {2, true, kTickGrey},
        {0, false, kBoxFillDisabled}, {1, false, kTickGrey}, {2, false, kTickGrey},
    };
    for (const Case& c : cases) {
        Bag bag = CheckBag(c.value, c.enabled);
        Hosted h(kCheck, kCheckEvents, &bag);
        ASSERT_TRUE(h.d());
        EXPECT_EQ(ImagePixel(h, kChkHdc, 6, kGlyphTop + 7), c.tick) << c.value << " enabled " << c.enabled;
        // The border turns grey for a disabled box or for Value 2; only an enabled box at 0 or 1
        // keeps the coloured border.
        const bool greyCell = !c.enabled || c.value == 2;
        EXPECT_EQ(ImagePixel(h, kChkHdc, 0, kGlyphTop), greyCell ? 0xCAC8BBu : 0x1C5180u) << "border";
        EXPECT_EQ(ImagePixel(h, kChkHdc, 150, 2), 0xF0F0F0u) << "back colour";
    }
}

TEST(Check, PressToggleEventsInOrder) {
    struct Case {
        const char* name;
        long value;
        bool enabled;
        std::vector<UINT> messages;
        std::vector<std::wstring> events;
        long after;
    };
    // The arguments are button 1, no shift keys, and the point (10, 5) in twips: 10 × 15 = 150 and
    // 5 × 15 = 75.
    const std::wstring down = L"9(1,0,0,150,75)", up = L"10(1,0,0,150,75)", dbl = L"11(1,0,0,150,75)";
    // The order is always Change, then Click, then the mouse event. Value 2 raises Change(2) but
    // stays 2. A double-click message toggles a second time and raises event 11 in place of
    // MouseDown. A disabled box still raises mouse events, but never Change or Click.
    const Case cases[] = {
        {"press", 0, true, {WM_LBUTTONDOWN}, {L"2(1)", L"1", down}, 1},
        {"press checked", 1, true, {WM_LBUTTONDOWN}, {L"2(0)", L"1", down}, 0},
        {"double-click toggles twice", 0, true, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
         {L"2(1)", L"1", down, up, L"2(0)", L"1", dbl, up}, 0},
        {"grayed stays grayed", 2, true, {WM_LBUTTONDOWN}, {L"2(2)", L"1", down}, 2},
        {"disabled: mouse events only", 0, false, {WM_LBUTTONDOWN, WM_LBUTTONUP}, {down, up}, 0},
    };
    for (const Case& c : cases) {
        Bag bag = CheckBag(c.value, c.enabled);
        Hosted h(kCheck, kCheckEvents, &bag);
        // Button-up messages carry no MK_LBUTTON, because the button is already released.
        for (UINT m : c.messages) SendMessageW(h.hwnd(), m, m == WM_LBUTTONUP ? 0 : MK_LBUTTON, Point(10, 5));
        EXPECT_EQ(h.TakeEvents(), c.events) << c.name;
        EXPECT_EQ(h.Get(kChkValue).ToLong(), c.after) << c.name;
    }
}

// Change passes the value by reference. A handler that writes 2 through it decides the stored
// Value, so a plain press from 0 ends at 2, not 1.
TEST(Check, ChangeArgumentIsTheStoredValue) {
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag);
    // Events recorded while loading are dropped so they are not counted with the press.
    h.sink().events.clear();
    // The type and argument count are checked before writing through plVal, so a by-value argument
    // is never treated as a pointer.
    Ptr<Sink> writer = Sink::Make([](DISPID id, DISPPARAMS& p) {
        if (id == kEvChkChange && p.cArgs == 1 && (p.rgvarg[0].vt & VT_BYREF)) *p.rgvarg[0].plVal = 2;
    });
    ASSERT_EQ(writer->Connect(h.unk(), kCheckEvents), S_OK);
    SendMessageW(h.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 5));
    EXPECT_EQ(h.Get(kChkValue).ToLong(), 2);
    // The second sink is unhooked before h goes out of scope, so the control holds no connection
    // to it.
    writer->Disconnect();
}

// Setting Value from code raises no Change or Click, yet the glyph is redrawn on each Put. Each
// pixel check therefore sees the new state at once, including the step from 2 back to 0.
TEST(Check, CodeSetsValueSilentlyAndRepaints) {
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag);
    h.TakeEvents();
    for (long v : {1L, 2L, 0L, 1L}) {
        ASSERT_EQ(h.Put(kChkValue, Variant(v)), S_OK);
        EXPECT_EQ(ImagePixel(h, kChkHdc, 6, kGlyphTop + 7), v == 0 ? kBoxFill : v == 1 ? kTickGreen : kTickGrey);
    }
    EXPECT_TRUE(h.TakeEvents().empty());
}

// The shared dispatcher: buttons, shift flags, signed twips, the wheel.
TEST(Check, MouseMessagesBecomeEventsWithTwips) {
    // The event arguments are button, shift, ctrl, x, y, with coordinates at 15 twips per pixel.
    // When several buttons are held only one is reported: L+R gives 2 and L+M gives 4. A negative
    // x of -3 comes out as -45, so the coordinate is read as signed. The wheel event carries only
    // the direction, so -120 and -240 both give 8(1).
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag);
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        std::wstring event;
    } cases[] = {
        {WM_MOUSEMOVE, 0, Point(2, 3), L"12(0,0,0,30,45)"},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, Point(2, 3), L"12(2,0,0,30,45)"},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_MBUTTON, Point(2, 3), L"12(4,0,0,30,45)"},
        {WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL, MAKELPARAM(-3, 10), L"12(0,1,1,-45,150)"},
        {WM_RBUTTONDOWN, MK_RBUTTON, Point(1, 1), L"9(2,0,0,15,15)"},
        {WM_RBUTTONUP, 0, Point(1, 1), L"10(2,0,0,15,15)"},
        {WM_MBUTTONDBLCLK, MK_SHIFT, Point(1, 1), L"11(4,1,0,15,15)"},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0, L"8(1)"},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, L"8(0)"},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0, L"8(1)"},
    };
    // The wheel events are compared one message at a time, so the queue is drained first.
    h.TakeEvents();
    for (const Case& c : cases) {
        SendMessageW(h.hwnd(), c.msg, c.wp, c.lp);
        EXPECT_EQ(h.TakeEvents(), std::vector<std::wstring>{c.event}) << c.event;
    }
}

// Of two hovers in a row only the first raises event 6. Three hovers and two leaves therefore give
// four events.
TEST(Check, HoverOncePerEntryAndTheFirstLeaveDoesNotRepaint) {
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag);
    const HWND w = h.hwnd();
    h.TakeEvents();
    // This fill must still be there after the first leave.
    const DWORD hoverFill = 0xE7E6E4;   // cell 1's flat fill
    SendMessageW(w, WM_MOUSEHOVER, 0, 0);
    SendMessageW(w, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(ImagePixel(h, kChkHdc, 6, kGlyphTop + 6), hoverFill);
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    // The first leave raises event 7 but leaves the hover fill drawn.
    EXPECT_EQ(ImagePixel(h, kChkHdc, 6, kGlyphTop + 6), hoverFill) << "first leave: no repaint";
    SendMessageW(w, WM_MOUSEHOVER, 0, 0);
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    // After a later hover, the leave draws the plain box fill again.
    EXPECT_EQ(ImagePixel(h, kChkHdc, 6, kGlyphTop + 6), kBoxFill) << "later leaves repaint";
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"6", L"7", L"6", L"7"}));
}

TEST(Check, StartedHiddenItReportsOneLeaveOnceTheLoopRuns) {
    // Tracking is armed as the window is made, before it shows: one leave
    // comes when the messages run, and no hover (the real pointer far away).
    // Mouse input queued before (the pointer over an earlier window) keeps
    // its screen point and would reach the new control lying there.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    // Mouse messages already queued are removed, so the new control cannot receive them at its
    // screen position.
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag);
    h.TakeEvents();
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    // Running the loop yields exactly one leave and no hover.
    EXPECT_EQ(h.TakeEvents(), std::vector<std::wstring>{L"7"});
}

TEST(Check, DesignModeRaisesNoMouseEvents) {
    // The container reports UserMode false before the control is hosted, so the control starts in
    // design mode.
    Container box;
    box.ambient[DISPID_AMBIENT_USERMODE] = Variant(false);
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag, {10, 10, 210, 40}, &box);
    SendMessageW(h.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 5));
    SendMessageW(h.hwnd(), WM_MOUSEMOVE, 0, Point(10, 5));
    EXPECT_TRUE(h.TakeEvents().empty());
    // The container is closed explicitly, since it is a local that outlives h in declaration
    // order.
    box.Close();
}

// A new instance in a running host answers the mouse as a loaded one does.
TEST(Check, NewInstanceAtRunTimeTakesClicks) {
    // Without a bag, this instance has its properties at their defaults. A press from Value 0
    // still raises Change(1), Click and MouseDown.
    Hosted h(kCheck, kCheckEvents);
    SendMessageW(h.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 5));
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"2(1)", L"1", L"9(1,0,0,150,75)"}));
}

// The published WindowProc passes on only messages with plain parameters, and
// only to the control's own window: a caller's number is never a pointer.
TEST(Check, PublishedWindowProcPassesOnlyPlainMessagesToItsOwnWindow) {
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag);
    h.TakeEvents();
    // The four arguments go in as longs, detached into the argument list. The result starts at -1,
    // so a reading of 0 shows that the call wrote it.
    auto call = [&](long target, UINT msg, long wp, long lp, long* result = nullptr) {
        Variant r(-1L);
        const HRESULT hr = h.Call(kChkWindowProc,
                                  {Variant(target).Detach(), Variant(static_cast<long>(msg)).Detach(),
                                   Variant(wp).Detach(), Variant(lp).Detach()},
                                  std::addressof(r));
        if (result) *result = r.ToLong();
        return hr;
    };
    // The window handle is cut to a long, as a script would pass it.
    const long own = static_cast<long>(reinterpret_cast<LONG_PTR>(h.hwnd()));
    // A small number passed where these messages expect a pointer. Passing it on would make the
    // receiver read or write that address.
    constexpr long kBogus = 0x10;   // no pointer of a script's making
    const UINT pointerMessages[] = {
        WM_WINDOWPOSCHANGED, WM_WINDOWPOSCHANGING, WM_SETTEXT, WM_GETTEXT, WM_NCCALCSIZE, WM_CREATE,
        WM_NCCREATE, WM_STYLECHANGED, WM_STYLECHANGING, WM_GETMINMAXINFO, WM_DRAWITEM, WM_MEASUREITEM,
        WM_NOTIFY, WM_COPYDATA, WM_GETDLGCODE, WM_HELP, WM_DEVICECHANGE, WM_SETTINGCHANGE,
        // no pointer, but not an input message either: still nothing
        WM_CLOSE, WM_SHOWWINDOW, WM_ENABLE, WM_DESTROY,
    };
    // Each refused message still succeeds, returns 0, and leaves the window existing, visible and
    // enabled. That catches WM_DESTROY, WM_SHOWWINDOW or WM_ENABLE being passed through.
    for (UINT msg : pointerMessages) {
        long result = -1;
        EXPECT_EQ(call(own, msg, kBogus, kBogus, &result), S_OK) << std::hex << msg;
        EXPECT_EQ(result, 0) << std::hex << msg;
        EXPECT_TRUE(IsWindow(h.hwnd()) && IsWindowVisible(h.hwnd()) && IsWindowEnabled(h.hwnd())) << std::hex << msg;
    }
    EXPECT_TRUE(h.TakeEvents().empty());

    // A child of the container that the control does not own, subclassed below to see whether
    // anything reaches it.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_CHILD, 0, 0, 10, 10, h.box().window(), nullptr,
                                 nullptr, nullptr);
    // What the foreign window receives of the calls below.
    static std::vector<UINT> received;
    // The procedure is a captureless lambda turned into a function pointer with unary plus. It can
    // reach the old procedure and the log only through static storage.
    static WNDPROC staticProc = nullptr;
    received.clear();
    // SetWindowLongPtrW returns the previous procedure, which the new one chains to.
    staticProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        other, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            // Only the four messages this test sends are recorded; the window's own traffic is
            // ignored.
            if (m == WM_LBUTTONDOWN || m == WM_KEYDOWN || m == WM_SETTEXT || m == WM_GETTEXT) received.push_back(m);
            return CallWindowProcW(staticProc, w, m, wp, lp);
        })));
    // This window is destroyed at once, so its handle names no live window.
    HWND gone = CreateWindowExW(0, L"STATIC", L"gone", WS_CHILD, 0, 0, 10, 10, h.box().window(), nullptr,
                                nullptr, nullptr);
    DestroyWindow(gone);
    // The targets are a foreign child, the container itself, a stale handle, 0, an arbitrary
    // number and -1. All of them must be refused.
    const long foreign[] = {static_cast<long>(reinterpret_cast<LONG_PTR>(other)),
                            static_cast<long>(reinterpret_cast<LONG_PTR>(h.box().window())),
                            static_cast<long>(reinterpret_cast<LONG_PTR>(gone)), 0, 0x12345, -1};
    // Every call must still return S_OK; a foreign target is dropped quietly and never reported as
    // an error.
    for (long target : foreign) {
        long result = -1;
        EXPECT_EQ(call(target, WM_LBUTTONDOWN, MK_LBUTTON, Point(1, 1), &result), S_OK) << target;
        EXPECT_EQ(call(target, WM_KEYDOWN, 'A', 0), S_OK) << target;
        EXPECT_EQ(call(target, WM_SETTEXT, 0, kBogus), S_OK) << target;
        EXPECT_EQ(call(target, WM_GETTEXT, 100, kBogus, &result), S_OK) << target;
        EXPECT_EQ(result, 0) << target;
    }
    // A foreign target must neither raise events on the control nor change its Value.
    EXPECT_TRUE(h.TakeEvents().empty()) << "a foreign window raises nothing";
    EXPECT_TRUE(received.empty()) << "the foreign window receives nothing, first " << std::hex
                                  << (received.empty() ? 0u : received.front());
    EXPECT_EQ(h.Get(kChkValue).ToLong(), 0);
    DestroyWindow(other);

    // Input messages still reach the control and raise its events.
    EXPECT_EQ(call(own, WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 5)), S_OK);
    // The press through WindowProc toggled the box exactly as a real message would.
    EXPECT_EQ(h.Get(kChkValue).ToLong(), 1);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"2(1)", L"1", L"9(1,0,0,150,75)"}));
    EXPECT_EQ(call(own, WM_MOUSEMOVE, 0, Point(10, 5)), S_OK);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"12(0,0,0,150,75)"}));
    EXPECT_EQ(call(own, WM_KEYDOWN, 'A', 0), S_OK);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"3(65,0)"}));
    // Every other plain message that raises an event.
    const struct {
        // Only the first event is checked, since a message may raise more than one.
        UINT msg;
        long wp, lp;
        const wchar_t* first;   // the first event it raises
    } plain[] = {
        {WM_LBUTTONUP, 0, Point(10, 5), L"10(1,0,0,150,75)"}, {WM_KEYUP, 'A', 0, L"5(65,0)"},
        {WM_CHAR, 'a', 0, L"4(97)"}, {WM_MOUSEWHEEL, static_cast<long>(MAKEWPARAM(0, 120)), 0, L"8(0)"},
        {WM_MOUSEHOVER, 0, 0, L"6"}, {WM_MOUSELEAVE, 0, 0, L"7"},
    };
    // Each case drains all events, so the next case starts empty.
    for (const auto& p : plain) {
        EXPECT_EQ(call(own, p.msg, p.wp, p.lp), S_OK) << std::hex << p.msg;
        const std::vector<std::wstring> events = h.TakeEvents();
        EXPECT_EQ(events.empty() ? L"" : events.front(), p.first) << std::hex << p.msg;
    }
}

// Space toggles the box (Change, Click) and still raises KeyDown 32. The right arrow moves the
// focus to the next tab stop through the container and raises KeyDown 39.
TEST(Check, KeysToggleAndMoveTheFocusThroughTheContainer) {
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag);
    // A tab-stop sibling in the same container, there to receive the focus.
    HWND next = CreateWindowExW(0, L"BUTTON", L"next", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 100, 50, 20,
                                h.box().window(), nullptr, nullptr, nullptr);
    SetFocus(h.hwnd());
    h.TakeEvents();
    SendMessageW(h.hwnd(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"2(1)", L"1", L"3(32,0)"}));
    SendMessageW(h.hwnd(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(GetFocus(), next);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"3(39,0)"}));
    // A disabled box passes a focus it receives on.
    ASSERT_EQ(h.Put(kChkEnabled, Variant(false)), S_OK);
    // Once Enabled is false, focus given to the box ends on the next control.
    SetFocus(h.hwnd());
    EXPECT_EQ(GetFocus(), next);
    DestroyWindow(next);
}

// A system colour code is stored as the current RGB of that colour, so Get returns
// GetSysColor(COLOR_WINDOW) and not 0x80000005.
TEST(Check, ColoursTurnIntoRgbWhenPainted) {
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag);
    ASSERT_EQ(h.Put(kChkBackColor, Variant(static_cast<long>(0x80000005))), S_OK);
    const long window = static_cast<long>(GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(h.Get(kChkBackColor).ToLong(), window);
    // An out-of-range code returns S_OK but keeps the earlier colour.
    EXPECT_EQ(h.Put(kChkBackColor, Variant(static_cast<long>(0x81000000))), S_OK) << "not a colour: refused quietly";
    EXPECT_EQ(h.Get(kChkBackColor).ToLong(), window);
}

// Values a control cannot take keep its state. The check box and the option
// button raise no errors of their own, so they refuse quietly; the label
// reports the refusal.
TEST(CaptionedControls, RefuseWhatTheyCannotTake) {
    // Only the label, among the three controls, reports the refusal as an error.
    const CLSID kLabel = {0x682BAF1A, 0xC5FB, 0x4F5E, {0x99, 0x49, 0x1F, 0x00, 0x1F, 0x66, 0x65, 0x02}};
    const IID kLabelEvents = {0xE8961FE3, 0x3F12, 0x41A4, {0xAB, 0xEA, 0x10, 0x57, 0x7F, 0xDB, 0x32, 0x7E}};
    // The option button and the label share literal DISPIDs for BackStyle and ForeColor. refusal
    // is the HRESULT expected for a rejected value.
    const struct Control {
        const wchar_t* name;
        const CLSID* clsid;
        const IID* events;
        DISPID backStyle, foreColor, backColor;
        HRESULT refusal;
    } controls[] = {
        {L"nxCheck", &kCheck, &kCheckEvents, kChkBackStyle, kChkForeColor, kChkBackColor, S_OK},
        {L"nxOptionButton", &kOption, &kOptionEvents, 0x6803000B, 0x68030009, kOptBackColor, S_OK},
        {L"nxLabel", &kLabel, &kLabelEvents, 0x6803000B, 0x68030009, 0x68030008, DISP_E_EXCEPTION},
    };
    for (const Control& c : controls) {
        // Every control starts with BackStyle 0, ForeColor 0x80 and BackColor 0xF0F0F0. The
        // refused values are checked against these.
        Bag bag{{L"Caption", Variant(L"x")}, {L"BackStyle", Variant(0L)}, {L"ForeColor", Variant(0x000080L)},
                {L"BackColor", Variant(0x00F0F0F0L)}};
        Hosted h(*c.clsid, *c.events, &bag);
        ASSERT_TRUE(h.d()) << c.name;
        // BackStyle 2 and -1 are outside the accepted range. ForeColor 0x81000000 and BackColor
        // 0x01000000 are not colours. Each must leave the loaded value in place.
        const struct Refused {
            DISPID id;
            long value, kept;
        } refused[] = {{c.backStyle, 2, 0}, {c.backStyle, -1, 0}, {c.foreColor, static_cast<long>(0x81000000), 0x80},
                       {c.backColor, 0x01000000, 0xF0F0F0}};
        for (const Refused& r : refused) {
            EXPECT_EQ(h.Put(r.id, Variant(r.value)), c.refusal) << c.name << " " << std::hex << r.id;
            EXPECT_EQ(h.Get(r.id).ToLong(), r.kept) << c.name << " " << std::hex << r.id;
        }
        // A value it can take still goes in.
        ASSERT_EQ(h.Put(c.backStyle, Variant(1L)), S_OK);
        // BackStyle 1 is accepted, so the refusals above came from the values and not from a
        // locked property.
        EXPECT_EQ(h.Get(c.backStyle).ToLong(), 1) << c.name;
    }
}

// While UnRefreshControl is true, neither a Value change nor Refresh draws. Clearing the flag
// draws nothing by itself, and only the next Refresh shows the tick.
TEST(Check, UnRefreshControlHoldsDrawingBack) {
    Bag bag = CheckBag(0);
    Hosted h(kCheck, kCheckEvents, &bag);
    ASSERT_EQ(h.Put(kChkUnRefresh, Variant(true)), S_OK);
    ASSERT_EQ(h.Put(kChkValue, Variant(1L)), S_OK);
    EXPECT_EQ(ImagePixel(h, kChkHdc, 6, kGlyphTop + 7), kBoxFill);
    ASSERT_EQ(h.Call(kChkRefresh), S_OK);
    EXPECT_EQ(ImagePixel(h, kChkHdc, 6, kGlyphTop + 7), kBoxFill);
    ASSERT_EQ(h.Put(kChkUnRefresh, Variant(false)), S_OK);
    EXPECT_EQ(ImagePixel(h, kChkHdc, 6, kGlyphTop + 7), kBoxFill) << "clearing it draws nothing by itself";
    ASSERT_EQ(h.Call(kChkRefresh), S_OK);
    EXPECT_EQ(ImagePixel(h, kChkHdc, 6, kGlyphTop + 7), kTickGreen);
}

TEST(Check, StoredKeysRoundTrip) {
    // Every key is set away from its default, including a non-ASCII caption, so each one must be
    // written back.
    Bag in{{L"Caption", Variant(L"\x6307\x5B9A")}, {L"Value", Variant(1L)}, {L"Enabled", Variant(false)},
           {L"BackColor", Variant(0x00F0F0F0L)}, {L"ForeColor", Variant(0x00FF0000L)},
           {L"Alignment", Variant(2L)}, {L"BackStyle", Variant(0L)}, {L"UnRefreshControl", Variant(true)}};
    Hosted h(kCheck, kCheckEvents, &in);
    Bag out;
    h.Save(out);
    for (const wchar_t* key : {L"Caption", L"Value", L"Enabled", L"BackColor", L"ForeColor", L"Alignment",
                               L"BackStyle", L"UnRefreshControl"}) {
        ASSERT_TRUE(out.Find(key)) << key;
        // Saved values are compared with PropertyValuesEqual rather than by their raw variant
        // contents.
        EXPECT_TRUE(rt::control::PropertyValuesEqual(*out.Find(key), *in.Find(key))) << key;
    }
    // A new instance stores its white BackColor and nothing at its default.
    Hosted fresh(kCheck, kCheckEvents);
    Bag saved;
    fresh.Save(saved);
    ASSERT_TRUE(saved.Find(L"BackColor"));
    EXPECT_EQ(Variant(*saved.Find(L"BackColor")).ToLong(), 0xFFFFFF);
    for (const wchar_t* key : {L"Caption", L"Value", L"Enabled", L"ForeColor", L"Alignment", L"BackStyle"})
        EXPECT_FALSE(saved.Find(key)) << key;
}

TEST(Check, ThousandRepaintsKeepGdiObjects) {
    Bag bag = CheckBag(1);
    Hosted h(kCheck, kCheckEvents, &bag);
    // Twenty warm-up repaints run before the baseline, so objects made on the first draws are not
    // counted as growth.
    for (int i = 0; i < 20; ++i) h.Call(kChkRefresh);
    const int before = GdiHighWater();
    // Each pass cycles Value through 0, 1, 2 and adds a hover and a leave. That covers every glyph
    // and both fills, for 3000 repaint triggers in all.
    for (int i = 0; i < 1000; ++i) {
        h.Put(kChkValue, Variant(static_cast<long>(i % 3)));
        SendMessageW(h.hwnd(), WM_MOUSEHOVER, 0, 0);
        SendMessageW(h.hwnd(), WM_MOUSELEAVE, 0, 0);
    }
    // The allowed rise in GdiHighWater is fixed at 100, far below one object per repaint.
    EXPECT_LT(GdiHighWater() - before, 100) << "GDI objects left behind";
}

// ---- option button -------------------------------------------------------

TEST(OptionButton, GlyphCells) {
    // Value 2 draws a grey dot even when enabled. Disabled, 0 gets the flat fill and 1 the grey
    // dot. The corner pixel at (0, 8) stays white in every case.
    struct Case {
        long value;
        bool enabled;
        DWORD centre;
    } cases[] = {
        {0, true, kRoundFill}, {1, true, kDotGreen}, {2, true, kDotGrey},
        {0, false, kRoundFillFlat}, {1, false, kDotGrey},
    };
    for (const Case& c : cases) {
        Bag bag{{L"Value", Variant(c.value)}, {L"Enabled", Variant(c.enabled)}};
        Hosted h(kOption, kOptionEvents, &bag);
        EXPECT_EQ(ImagePixel(h, kOptHdc, 6, kGlyphTop + 6), c.centre) << c.value << " " << c.enabled;
        EXPECT_EQ(ImagePixel(h, kOptHdc, 0, kGlyphTop), 0xFFFFFFu) << "white corner";
    }
}

// Each enabled press raises Change with the resulting value, even when already selected, before
// MouseDown, which is event 8 here. Value 2 stays 2. A disabled button raises only the mouse
// event. A double-click message selects and raises event 10.
TEST(OptionButton, UserSelectionEvents) {
    struct Case {
        const char* name;
        long value;
        bool enabled;
        UINT msg;
        std::vector<std::wstring> events;
        long after;
    } cases[] = {
        {"select", 0, true, WM_LBUTTONDOWN, {L"1(1)", L"8(1,0,0,150,75)"}, 1},
        {"selected again", 1, true, WM_LBUTTONDOWN, {L"1(1)", L"8(1,0,0,150,75)"}, 1},
        {"grayed", 2, true, WM_LBUTTONDOWN, {L"1(2)", L"8(1,0,0,150,75)"}, 2},
        {"disabled", 0, false, WM_LBUTTONDOWN, {L"8(1,0,0,150,75)"}, 0},
        {"double-click message", 0, true, WM_LBUTTONDBLCLK, {L"1(1)", L"10(1,0,0,150,75)"}, 1},
    };
    for (const Case& c : cases) {
        Bag bag{{L"Value", Variant(c.value)}, {L"Enabled", Variant(c.enabled)}};
        Hosted h(kOption, kOptionEvents, &bag);
        h.TakeEvents();
        SendMessageW(h.hwnd(), c.msg, MK_LBUTTON, Point(10, 5));
        EXPECT_EQ(h.TakeEvents(), c.events) << c.name;
        EXPECT_EQ(h.Get(kOptValue).ToLong(), c.after) << c.name;
    }
}

// The new button's own Group, still 0, counts as taken, so the first free group is 1.
TEST(OptionButton, NewButtonsTakeTheLowestFreeGroupOfTheirForm) {
    Hosted first(kOption, kOptionEvents);
    EXPECT_EQ(first.Get(kOptGroup).ToLong(), 1) << "its own 0 counts";
    // A second container window inside the first one's form.
    Container inner;
    // The style is changed to WS_CHILD before reparenting, so inner becomes a real child inside
    // the first container's form.
    SetWindowLongPtrW(inner.window(), GWL_STYLE, WS_CHILD | WS_VISIBLE);
    SetParent(inner.window(), first.box().window());
    Hosted second(kOption, kOptionEvents, nullptr, {10, 10, 210, 40}, &inner);
    // Group 1 is taken in the same form, so the second button takes 2.
    EXPECT_EQ(second.Get(kOptGroup).ToLong(), 2);
    EXPECT_EQ(second.Get(kOptContainerHwnd).ToLong(),
              static_cast<long>(reinterpret_cast<LONG_PTR>(inner.window())));
    // inner is closed here while first's container still exists.
    inner.Close();
}

// ---- option groups on forms (window definitions) -----------------------

const char kForms[] =
    "Begin Form Host\n"
    "    ScaleMode = 3\n"
    "    Width = 9000\n"
    "    Height = 6000\n"
    "    Begin Frame Frame1\n"
    "        Left = 150\n"
    "        Top = 150\n"
    "        Width = 4000\n"
    "        Height = 3000\n"
    "        Begin Tessavo.nxOptionButton Option1 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}\n"
    "            Left = 150\n"
    "            Top = 300\n"
    "            Width = 2400\n"
    "            Height = 300\n"
    "            Group = 1\n"
    "            Value = 1\n"
    "        End\n"
    "        Begin Tessavo.nxOptionButton Option2 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}\n"
    "            Left = 150\n"
    "            Top = 900\n"
    "            Width = 2400\n"
    "            Height = 300\n"
    "            Group = 1\n"
    "        End\n"
    "    End\n"
    "    Begin Frame Frame2\n"
    "        Left = 4500\n"
    "        Top = 150\n"
    "        Width = 4000\n"
    "        Height = 3000\n"
    "        Begin Tessavo.nxOptionButton Option3 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}\n"
    "            Left = 150\n"
    "            Top = 300\n"
    "            Width = 2400\n"
    "            Height = 300\n"
    "            Group = 1\n"
    "        End\n"
    "        Begin Tessavo.nxOptionButton Option4 {E7366F7F-620B-492C-A94E-F0FCE25ECCBC}\n"
    "            Left = 150\n"
    "            Top = 900\n"
    "            Width = 2400\n"
    "            Height = 300\n"
    "            Group = 2\n"
    "            Value = 1\n"
    "        End\n"
    "        Begin Tessavo.nxCheck Check1 {37054797-C686-4B56-BF0B-807CFF3129C0}\n"
    "            Left = 150\n"
    "            Top = 1500\n"
    "            Width = 2400\n"
    "            Height = 300\n"
    "            Caption = \"\xE6\x8C\x87\xE5\xAE\x9A\"\n"
    "            Value = 1\n"
    "        End\n"
    "    End\n"
    "End\n";

// The form is built from kForms. Frame1 holds Option1 (group 1, selected) and Option2 (group 1).
// Frame2 holds Option3 (group 1), Option4 (group 2, selected) and a checked Check1. Each option's
// Change handler logs the name, its first argument and all four values at that moment.
class GroupForm : public rt::forms::Form {
public:
    GroupForm() : Form(rt::forms::ParseDefinition(kForms, L"groups.frm")) {
        for (const wchar_t* name : {L"Option1", L"Option2", L"Option3", L"Option4"}) {
            std::wstring n = name;
            On(name, L"Change", [this, n](rt::forms::EventArgs& e) {
                log.push_back(n + L".Change " + e.Text(0) + L" " + Values());
            });
        }
    }
    // -1 marks a Value that could not be read, distinct from 0, 1 and 2.
    long Value(const wchar_t* name) {
        auto v = Ctl<rt::forms::ComControl>(name).Object().Get(L"Value");
        return v ? v->ToLong() : -1;
    }
    // One digit per option in order, so "1001" means Option1 and Option4 are selected.
    std::wstring Values() {
        std::wstring s;
        for (const wchar_t* n : {L"Option1", L"Option2", L"Option3", L"Option4"}) s += std::to_wstring(Value(n));
        return s;
    }
    HWND Window(const wchar_t* name) { return Ctl<rt::forms::ComControl>(name).hWnd(); }
    std::vector<std::wstring> log;
};

// SetUp registers the library's option and check factories with COM, so the form can create both
// controls by CLSID.
class OptionGroups : public ::testing::Test {
protected:
    void SetUp() override {
        // GetProcAddress yields a FARPROC, so it is cast through void* to the DllGetClassObject
        // signature.
        auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
            reinterpret_cast<void*>(GetProcAddress(Library(), "DllGetClassObject")));
        ASSERT_TRUE(get);
        int i = 0;
        for (const CLSID* c : {&kOption, &kCheck}) {
            IUnknown* factory = nullptr;
            ASSERT_EQ(get(*c, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
            ASSERT_EQ(CoRegisterClassObject(*c, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookies_[i++]),
                      S_OK);
            // Only the registration keeps the factory from here on, until CoRevokeClassObject in
            // TearDown.
            factory->Release();
        }
        // Forms do not end the run when the last one closes, and their log goes next to the
        // executable.
        rt::forms::SetQuitWhenNoFormLeft(false);
        rt::forms::SetLogFilePath(svtest::ExeDir() + L"\\tessavo_buttons_test.log");
    }
    // Forms are destroyed and pending messages run before the factories are revoked and quitting
    // is enabled again.
    void TearDown() override {
        forms_.clear();
        rt::forms::DoEvents();
        for (DWORD c : cookies_) CoRevokeClassObject(c);
        rt::forms::SetQuitWhenNoFormLeft(true);
    }
    // The form is stored before Load and Show, so TearDown destroys it even if a check fails.
    GroupForm& Make() {
        forms_.push_back(std::make_unique<GroupForm>());
        EXPECT_TRUE(forms_.back()->Load());
        forms_.back()->Show();
        return *forms_.back();
    }
    std::vector<std::unique_ptr<GroupForm>> forms_;
    // Filled in SetUp order: option first, then check.
    DWORD cookies_[2] = {};
};

// Option3 shares group 1 with Option1 across frames, so selecting it clears Option1 while Option4
// in group 2 stays selected. Neither code change raises Change, and setting Option2 to 0 selects
// no other button. A click on Option2 clears Option3 before Change runs, so the log shows 0101.
// Check1 keeps its Value throughout.
TEST_F(OptionGroups, OneGroupAcrossContainersOfOneFormOnly) {
    GroupForm& a = Make();
    GroupForm& b = Make();
    EXPECT_EQ(a.Values(), L"1001");
    EXPECT_EQ(b.Values(), L"1001") << "loading the second form leaves the first alone";
    ASSERT_TRUE(a.Ctl<rt::forms::ComControl>(L"Option3").Object().Put(L"Value", Variant(1L)));
    EXPECT_EQ(a.Values(), L"0011") << "the same group in the other frame is cleared";
    EXPECT_EQ(b.Values(), L"1001") << "other forms are never touched";
    EXPECT_TRUE(a.log.empty()) << "code raises no Change";
    ASSERT_TRUE(a.Ctl<rt::forms::ComControl>(L"Option2").Object().Put(L"Value", Variant(0L)));
    EXPECT_EQ(a.Values(), L"0011") << "0 selects nothing else";

    // The point (5, 5) lies inside Option2's window, so this press reaches only Option2.
    SendMessageW(a.Window(L"Option2"), WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    EXPECT_EQ(a.log, std::vector<std::wstring>{L"Option2.Change 1 0101"}) << "Change sees the new selection";
    EXPECT_EQ(a.Ctl<rt::forms::ComControl>(L"Check1").Object().Get(L"Value")->ToLong(), 1);
}

}  // namespace
}  // namespace tvtest
