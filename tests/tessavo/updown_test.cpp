// The up-down control: pixels of each half's state in both layouts, input
// through real window messages (press, release, double-click, wheel, keys)
// with the auto-repeat driven by its real timer, the mouse held while a
// half is pressed, exact Currency steps at the type's limits, the bounds'
// guards, stored keys and the minimum size.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// Drives the up-down control through a test host: each test builds a Hosted instance from the
// control's class and event interface, optionally seeded with a property bag, sends it real window
// messages, then checks painted pixels, property values read back by dispatch id, and the events
// the host's sink collected. Cy and Units move raw Currency counts in and out of variants. Rest
// and Press place the pointer so the control knows which half it is over. Many tests run tables of
// cases, usually one fresh control per case so no state carries over. Event strings read as the
// event id followed by its arguments, with positions in twips.
const CLSID kUpDown = {0xD61D10CE, 0xE5B1, 0x4DF2, {0xBE, 0x8C, 0x74, 0xCE, 0x3A, 0x21, 0x31, 0xE3}};
const IID kUpDownEvents = {0x86889122, 0xE155, 0x4D39, {0x98, 0x88, 0x68, 0xDE, 0xF9, 0x99, 0x47, 0xA3}};

// Dispatch ids passed to the host's Put, Get and Call; kHdc is also the property ImagePixel reads
// pixels through.
enum : DISPID {
    kWindowProc = 0x60030010, kHdc = 0x6803000F, kHwnd = 0x6803000E, kBorderColor = 0x6803000D,
    kArrowColor = 0x6803000C, kFrontColor = 0x6803000B, kEnabled = 0x6803000A, kMin = 0x68030009,
    kMax = 0x68030008, kValue = 0x68030007, kSmallChange = 0x68030006, kDownColor = 0x68030005,
    kHoverColor = 0x68030004, kMouseInterval = 0x68030003, kDirection = 0x68030002, kUnRefresh = 0x68030001,
    kRefresh = 0x60030021,
};
// Event ids as they lead each captured event string, e.g. "1(49)" is Change carrying 49 and
// "8(...)" is the button-down event.
enum : DISPID { kEvChange = 1, kEvKeyDown = 2, kEvKeyPress = 3, kEvKeyUp = 4, kEvHover = 5, kEvLeave = 6,
                kEvWheel = 7, kEvDown = 8, kEvUp = 9, kEvDbl = 10, kEvMove = 11 };

// Currency is a 64-bit count of ten-thousandths, so 0.5 is 5000 and 7.25 is 72500.
constexpr std::int64_t kUnit = 10000;   // one whole Currency unit
constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kBottom = std::numeric_limits<std::int64_t>::min();

// The count is stored raw, not scaled: Cy(kUnit) is one whole unit and Cy(1) is one
// ten-thousandth.
Variant Cy(std::int64_t units) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_CY;
    v.cyVal.int64 = units;
    Variant r(v);
    return r;
}
// Returns the raw count after converting to Currency, or -1 when the conversion fails.
std::int64_t Units(const Variant& v) {
    Variant c;
    return v.To(VT_CY, c) ? c.get()->cyVal.int64 : -1;
}

// Default colours as pixels (0xRRGGBB); the tests' own arrow and hover colours.
constexpr DWORD kBorder = 0x8080FF, kFront = 0xBFD0F0, kDown = 0x8D9EBE, kGrey = 0xACA899;
// These are pixels in 0xRRGGBB order, while Colours stores the same colours as COLORREFs
// (0x00BBGGRR). ArrowColor 0x0000FF is therefore red and reads back as 0xFF0000.
constexpr DWORD kArrow = 0xFF0000, kHover = 0x00FF00;

// 21 x 41 pixels upright, 41 x 21 side by side: the halves' middle lies on
// whole pixels, the divider on pixel 20.
constexpr RECT kUpright = {10, 10, 31, 51}, kSideways = {10, 10, 51, 31};

// Direction 1 stacks the halves; other values lay them side by side.
Bag Colours(long direction, bool enabled = true) {
    return Bag{{L"Direction", Variant(direction)}, {L"Enabled", Variant(enabled)},
               {L"ArrowColor", Variant(0x0000FFL)}, {L"MouseHoverColor", Variant(0x00FF00L)}};
}

// The pointer resting at a client pixel: the real pointer put there (the
// system reports it to a window that holds the mouse), the move, and the
// system's own hover and leave tracking cancelled.
void Rest(HWND w, int x, int y, WPARAM buttons = 0) {
    // The real cursor must match the posted point, because a control that holds the mouse may ask
    // the system where the pointer is.
    POINT p{x, y};
    ClientToScreen(w, &p);
    SetCursorPos(p.x, p.y);
    SendMessageW(w, WM_MOUSEMOVE, buttons, Point(x, y));
    // Cancels the hover and leave tracking the move may have started, so no system hover or leave
    // arrives during a later pump and changes the half state behind the test's back.
    TRACKMOUSEEVENT t{sizeof t, TME_CANCEL | TME_HOVER | TME_LEAVE, w, 0};
    TrackMouseEvent(&t);
    MSG m;
    // Drains hover and leave messages already queued for the window, for the same reason.
    while (PeekMessageW(&m, w, WM_MOUSEHOVER, WM_MOUSELEAVE, PM_REMOVE)) {
    }
}
// The move comes first: a press the control has not seen a move for steps nothing.
void Press(HWND w, int x, int y) {
    Rest(w, x, y);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
}

TEST(UpDown, PixelsOfEachHalfStateInBothLayouts) {
    // Client pixel probes. In the upright layout, edge pixels lie one in from the frame and take
    // the hover outline, and inner pixels take the pressed fill.
    struct Probe {
        int x, y;
    };
    struct Layout {
        long direction;
        RECT pos;
        Probe frame, divider, firstEdge, firstIn, secondEdge, secondIn, firstArrow, secondArrow;
        Probe inFirst, inSecond;   // where the pointer goes
    };
    // Upright: first half on top, divider on row 20, arrow tips on rows 9 and 31 of column 10.
    const Layout upright{1, kUpright, {0, 5}, {5, 20}, {1, 5}, {3, 5}, {1, 35}, {3, 35}, {10, 9}, {10, 31},
                         {5, 5}, {5, 35}};
    // Sideways: the same probes with x and y swapped, the first half on the left.
    const Layout sideways{0, kSideways, {5, 0}, {30, 20}, {5, 1}, {5, 5}, {35, 1}, {35, 5}, {9, 10}, {31, 10},
                          {5, 5}, {35, 5}};
    enum Action { Idle, HoverFirst, HoverSecond, PressFirst, PressSecond };
    struct Case {
        const char* name;
        Action action;
        bool enabled;
        DWORD firstEdge, firstIn, secondEdge, secondIn, arrows;
    } cases[] = {
        {"idle", Idle, true, kFront, kFront, kFront, kFront, kArrow},
        {"first hovered: outline", HoverFirst, true, kHover, kFront, kFront, kFront, kArrow},
        {"second hovered", HoverSecond, true, kFront, kFront, kHover, kFront, kArrow},
        {"first pressed: filled", PressFirst, true, kDown, kDown, kFront, kFront, kArrow},
        {"second pressed", PressSecond, true, kFront, kFront, kDown, kDown, kArrow},
        {"disabled: no outline, grey arrows", HoverFirst, false, kFront, kFront, kFront, kFront, kGrey},
        {"disabled: pressed half not drawn", PressSecond, false, kFront, kFront, kFront, kFront, kGrey},
    };
    // Every case gets a fresh control, so hover and press state from one case cannot show up in
    // the next.
    for (const Layout& l : {upright, sideways}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (l.direction ? " upright" : " sideways"));
            Bag bag = Colours(l.direction, c.enabled);
            Hosted h(kUpDown, kUpDownEvents, &bag, l.pos);
            ASSERT_TRUE(h.d());
            // Disabled cases still hover and press, to show that neither changes what is drawn.
            switch (c.action) {
            case Idle: break;
            case HoverFirst: Rest(h.hwnd(), l.inFirst.x, l.inFirst.y); break;
            case HoverSecond: Rest(h.hwnd(), l.inSecond.x, l.inSecond.y); break;
            case PressFirst: Press(h.hwnd(), l.inFirst.x, l.inFirst.y); break;
            case PressSecond: Press(h.hwnd(), l.inSecond.x, l.inSecond.y); break;
            }
            auto px = [&](Probe p) { return ImagePixel(h, kHdc, p.x, p.y); };
            EXPECT_EQ(px(l.frame), kBorder);
            EXPECT_EQ(px(l.divider), kBorder);
            EXPECT_EQ(px(l.firstEdge), c.firstEdge);
            EXPECT_EQ(px(l.firstIn), c.firstIn);
            EXPECT_EQ(px(l.secondEdge), c.secondEdge);
            EXPECT_EQ(px(l.secondIn), c.secondIn);
            EXPECT_EQ(px(l.firstArrow), c.arrows);
            EXPECT_EQ(px(l.secondArrow), c.arrows);
            // Ends any press and the mouse hold it brings before the control is destroyed.
            SendMessageW(h.hwnd(), WM_LBUTTONUP, 0, Point(l.inFirst.x, l.inFirst.y));
        }
    }
}

// The arrows' tips and bases: 1 and 7 pixels, pointing at the edges.
TEST(UpDown, ArrowsPointTowardsTheEdges) {
    Bag bag = Colours(1);
    Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
    // Column 10 is the middle of the 21-pixel width: the tip is that single pixel, and the base
    // spans columns 7 to 13, seven pixels. The up arrow's tip is on row 9 above its base on row
    // 12, and the down arrow's tip is on row 31 below its base on row 28.
    for (int x = 6; x <= 14; ++x) {
        const bool tip = x == 10, base = x >= 7 && x <= 13;
        EXPECT_EQ(ImagePixel(h, kHdc, x, 9), tip ? kArrow : kFront) << "up tip at " << x;
        EXPECT_EQ(ImagePixel(h, kHdc, x, 12), base ? kArrow : kFront) << "up base at " << x;
        EXPECT_EQ(ImagePixel(h, kHdc, x, 31), tip ? kArrow : kFront) << "down tip at " << x;
        EXPECT_EQ(ImagePixel(h, kHdc, x, 28), base ? kArrow : kFront) << "down base at " << x;
    }
}

TEST(UpDown, SystemColoursReadBackAsRgbOncePaintedAndUnRefreshDrawsNothing) {
    Bag bag = Colours(1);
    Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
    // 0x80000005 names the system window colour; Get hands back its RGB value, as the comparison
    // with GetSysColor shows.
    ASSERT_EQ(h.Put(kFrontColor, Variant(static_cast<long>(0x80000005))), S_OK);
    EXPECT_EQ(h.Get(kFrontColor).ToLong(), static_cast<long>(GetSysColor(COLOR_WINDOW)));
    // With UnRefresh set, the colour change and the hover from Rest both happen without painting,
    // so the fill and the edge keep the window colour painted earlier.
    ASSERT_EQ(h.Put(kUnRefresh, Variant(true)), S_OK);
    ASSERT_EQ(h.Put(kFrontColor, Variant(0x00FF00FFL)), S_OK);
    Rest(h.hwnd(), 5, 5);
    const DWORD window = GetSysColor(COLOR_WINDOW);
    // GetSysColor returns a COLORREF (0x00BBGGRR); the shifts reorder it to the 0xRRGGBB form
    // ImagePixel reports.
    const DWORD windowPixel = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
    EXPECT_EQ(ImagePixel(h, kHdc, 3, 5), windowPixel) << "nothing drawn";
    EXPECT_EQ(ImagePixel(h, kHdc, 1, 5), windowPixel) << "no outline";
    ASSERT_EQ(h.Put(kUnRefresh, Variant(false)), S_OK);
    // Refresh paints the stored state: 0x00FF00FF is the same magenta in either byte order, and
    // the edge shows the hover outline recorded while painting was off.
    EXPECT_EQ(h.Call(kRefresh), S_OK);
    EXPECT_EQ(ImagePixel(h, kHdc, 3, 5), 0xFF00FFu);
    EXPECT_EQ(ImagePixel(h, kHdc, 1, 5), kHover) << "the half state went on meanwhile";
}

// Mouse messages: the steps, the half states behind them and the events.
TEST(UpDown, MouseMessagesStepAndRaiseEvents) {
    enum Kind { Move, Down, Up, Dbl, RDown, Wheel, Leave };
    struct Msg {
        Kind kind;
        int x, y;
    };
    struct Case {
        const char* name;
        bool enabled;
        long value;
        std::vector<Msg> messages;
        std::vector<std::wstring> events;
        long after;
    };
    // Coordinates are twips at 15 per pixel: pixel (5,5) reports 75,75 and pixel (5,35) reports
    // 75,525. The first field is the button, 1 for left.
    const std::wstring down1 = L"8(1,0,0,75,75)", up1 = L"9(1,0,0,75,75)", dbl1 = L"10(1,0,0,75,75)";
    const std::wstring down2 = L"8(1,0,0,75,525)";
    // Change is raised before the button event, and it is raised even when the value stays put, as
    // the bound and no-half cases show.
    const Case cases[] = {
        {"first half steps down", true, 50, {{Move, 5, 5}, {Down, 5, 5}}, {L"1(49)", down1}, 49},
        {"second half steps up", true, 50, {{Move, 5, 35}, {Down, 5, 35}}, {L"1(51)", down2}, 51},
        {"a press before any move steps nothing", true, 50, {{Down, 5, 5}}, {down1}, 50},
        {"double-click steps twice", true, 50, {{Move, 5, 5}, {Down, 5, 5}, {Up, 5, 5}, {Dbl, 5, 5}, {Up, 5, 5}},
         {L"1(49)", down1, up1, L"1(48)", dbl1, up1}, 48},
        {"double-click on no half still raises Change", true, 50, {{Dbl, 5, 5}}, {L"1(50)", dbl1}, 50},
        {"a step at a bound still raises Change", true, 0, {{Move, 5, 5}, {Down, 5, 5}}, {L"1(0)", down1}, 0},
        {"disabled: the mouse still steps", false, 50, {{Move, 5, 35}, {Down, 5, 35}}, {L"1(51)", down2}, 51},
        {"right button: no step", true, 50, {{Move, 5, 5}, {RDown, 5, 5}}, {L"8(2,0,0,75,75)"}, 50},
        {"wheel: event only", true, 50, {{Move, 5, 5}, {Wheel, 0, 0}}, {L"7(1)"}, 50},
        {"a leave ends the hover", true, 50, {{Move, 5, 5}, {Leave, 0, 0}, {Down, 5, 5}}, {L"6", down1}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bag bag{{L"Value", Cy(c.value * kUnit)}, {L"Enabled", Variant(c.enabled)}};
        Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
        const HWND w = h.hwnd();
        h.TakeEvents();
        for (const Msg& m : c.messages) {
            switch (m.kind) {
            case Move: Rest(w, m.x, m.y); break;
            case Down: SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Point(m.x, m.y)); break;
            case Up: SendMessageW(w, WM_LBUTTONUP, 0, Point(m.x, m.y)); break;
            case Dbl: SendMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(m.x, m.y)); break;
            case RDown: SendMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, Point(m.x, m.y)); break;
            // The wheel delta sits in the high word of wParam; -120 is one notch toward the user.
            case Wheel: SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0); break;
            case Leave: SendMessageW(w, WM_MOUSELEAVE, 0, 0); break;
            }
        }
        std::vector<std::wstring> events;
        for (const std::wstring& e : h.TakeEvents())
            if (e.rfind(L"11(", 0) != 0) events.push_back(e);   // MouseMove left out
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(Units(h.Get(kValue)), c.after * kUnit);
        // Releases any half left pressed so the next case starts with the mouse free.
        SendMessageW(w, WM_LBUTTONUP, 0, Point(5, 5));
    }
}

// Left with right reports 2, not the sum 3, and left with middle reports 4, so only one button
// value is reported. MK_SHIFT appears as 1 in the second field.
TEST(UpDown, MoveReportsTheLastButtonHeld) {
    Hosted h(kUpDown, kUpDownEvents, nullptr, kUpright);
    h.TakeEvents();
    struct Case {
        WPARAM buttons;
        std::wstring event;
    } cases[] = {{0, L"11(0,0,0,75,75)"},
                 {MK_LBUTTON | MK_RBUTTON, L"11(2,0,0,75,75)"},
                 {MK_LBUTTON | MK_MBUTTON | MK_SHIFT, L"11(4,1,0,75,75)"}};
    for (const Case& c : cases) {
        Rest(h.hwnd(), 5, 5, c.buttons);
        EXPECT_EQ(h.TakeEvents(), std::vector<std::wstring>{c.event});
    }
}

// Exactly on the middle both halves are hovered: a press steps down, then
// up, both are drawn pressed, and the repeat steps down only.
TEST(UpDown, PressOnTheMiddle) {
    Bag bag{{L"MouseInterval", Variant(10L)}};
    // 40 pixels at 15 twips each is 600 twips, so the midpoint, 300 twips, falls on pixel 20,
    // which counts as inside both halves.
    Hosted h(kUpDown, kUpDownEvents, &bag, {10, 10, 31, 50});   // 600 twips high: the middle is pixel 20
    h.TakeEvents();
    Press(h.hwnd(), 5, 20);
    std::vector<std::wstring> events = h.TakeEvents();
    // Down steps 50 to 49, then up steps back to 50; both Change events come before the button
    // event.
    EXPECT_EQ(events, (std::vector<std::wstring>{L"11(0,0,0,75,300)", L"1(49)", L"1(50)", L"8(1,0,0,75,300)"}));
    EXPECT_EQ(ImagePixel(h, kHdc, 3, 5), kDown);
    EXPECT_EQ(ImagePixel(h, kHdc, 3, 35), kDown);
    // Waiting for 47 needs at least two timer ticks below 49, which shows that the repeat only
    // steps down.
    ASSERT_TRUE(svtest::PumpUntil([&] { return Units(h.Get(kValue)) <= 47 * kUnit; }));
    SendMessageW(h.hwnd(), WM_LBUTTONUP, 0, Point(5, 20));
}

// The repeat runs on the control's own timer while a half is pressed and
// stops at the release; disabled, the repeat does not step.
TEST(UpDown, AutoRepeatByTheRealTimer) {
    struct Case {
        const char* name;
        bool enabled;
        int y;
        std::int64_t direction;
    } cases[] = {{"second half repeats up", true, 35, 1}, {"first half repeats down", true, 5, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bag bag{{L"MouseInterval", Variant(10L)}};
        Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
        Press(h.hwnd(), 5, c.y);
        ASSERT_TRUE(
            svtest::PumpUntil([&] { return (Units(h.Get(kValue)) - 50 * kUnit) * c.direction >= 5 * kUnit; }));
        SendMessageW(h.hwnd(), WM_LBUTTONUP, 0, Point(5, c.y));
        // Read after the release, so any tick already handled counts toward the baseline.
        const std::int64_t released = Units(h.Get(kValue));
        h.TakeEvents();
        // The sleep and pump give a still-running timer the chance to fire before the value is
        // compared.
        Sleep(80);
        svtest::Pump();
        EXPECT_EQ(Units(h.Get(kValue)), released) << "no step after the release";
        // No Change (event 1) either; the pointer's hover and leave may come.
        for (const std::wstring& e : h.TakeEvents()) EXPECT_NE(e.rfind(L"1(", 0), 0u) << "after the release: " << e;
    }
}

TEST(UpDown, DisabledRepeatDoesNotStepAndNeitherDoesAHalfLeftWhilePressed) {
    {
        Bag bag{{L"MouseInterval", Variant(10L)}, {L"Enabled", Variant(false)}};
        Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
        // Disabled, the press steps once from 50 to 51, but the timer adds nothing more.
        Press(h.hwnd(), 5, 35);
        EXPECT_EQ(Units(h.Get(kValue)), 51 * kUnit) << "the press itself steps";
        Sleep(80);
        svtest::Pump();
        EXPECT_EQ(Units(h.Get(kValue)), 51 * kUnit);
        SendMessageW(h.hwnd(), WM_LBUTTONUP, 0, Point(5, 35));
    }
    {
        // Carried into the other half: the press ends there, the other half
        // is only hovered, and nothing repeats.
        Bag bag{{L"MouseInterval", Variant(10L)}, {L"ArrowColor", Variant(0x0000FFL)},
                {L"MouseHoverColor", Variant(0x00FF00L)}};
        Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
        // The press on the first half steps 50 to 49; dragging with the button held into the
        // second half ends the press instead of moving it.
        Press(h.hwnd(), 5, 5);
        Rest(h.hwnd(), 5, 35, MK_LBUTTON);
        // The first half is no longer drawn pressed, and the second shows only the hover outline.
        EXPECT_EQ(ImagePixel(h, kHdc, 3, 5), kFront);
        EXPECT_EQ(ImagePixel(h, kHdc, 1, 35), kHover);
        Sleep(80);
        svtest::Pump();
        EXPECT_EQ(Units(h.Get(kValue)), 49 * kUnit);
        SendMessageW(h.hwnd(), WM_LBUTTONUP, 0, Point(5, 35));
        EXPECT_EQ(GetCapture(), nullptr) << "the release lets the mouse go";
    }
}

// While a half is pressed the control holds the mouse: a release outside
// reaches it and ends the repeat; so does the mouse being taken away.
TEST(UpDown, PressHoldsTheMouseUntilReleasedAnywhere) {
    enum Ending { ReleaseOutside, CaptureTaken };
    for (Ending ending : {ReleaseOutside, CaptureTaken}) {
        SCOPED_TRACE(ending == ReleaseOutside ? "release outside" : "capture taken");
        Bag bag{{L"MouseInterval", Variant(10L)}, {L"ArrowColor", Variant(0x0000FFL)},
                {L"MouseHoverColor", Variant(0x00FF00L)}};
        Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
        const HWND w = h.hwnd();
        Press(w, 5, 35);
        // The press takes the mouse, which is what lets a release outside the client area still
        // reach the control.
        EXPECT_EQ(GetCapture(), w);
        // Reaching 53 from 51 proves the repeat is running before it is ended.
        ASSERT_TRUE(svtest::PumpUntil([&] { return Units(h.Get(kValue)) >= 53 * kUnit; }));
        HWND other = nullptr;
        if (ending == ReleaseOutside) {
            POINT outside{-40, 200};   // the real pointer too: the control may ask where it is
            ClientToScreen(w, &outside);
            SetCursorPos(outside.x, outside.y);
            SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(-40, 200));
            EXPECT_EQ(GetCapture(), nullptr);
        } else {
            // A child of the host window takes the mouse, so the control loses its hold without
            // any button message.
            other = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, h.box().window(), nullptr, nullptr,
                                    nullptr);
            SetCapture(other);
        }
        svtest::Pump();
        const std::int64_t stopped = Units(h.Get(kValue));
        Sleep(80);
        svtest::Pump();
        EXPECT_EQ(Units(h.Get(kValue)), stopped) << "the repeat ended";
        EXPECT_EQ(ImagePixel(h, kHdc, 3, 35), kFront) << "not drawn pressed";
        EXPECT_EQ(ImagePixel(h, kHdc, 1, 35), kFront) << "nor hovered: the pointer is elsewhere";
        // Gives the mouse back and removes the helper window before the next case.
        if (other) {
            ReleaseCapture();
            DestroyWindow(other);
        }
    }
    // The half a double-click presses is held the same way.
    Bag bag{{L"ArrowColor", Variant(0x0000FFL)}, {L"MouseHoverColor", Variant(0x00FF00L)}};
    Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
    const HWND w = h.hwnd();
    // The press steps 50 to 51; the double-click on the same half steps again to 52 and holds the
    // mouse as a press does.
    Press(w, 5, 35);
    SendMessageW(w, WM_LBUTTONUP, 0, Point(5, 35));
    SendMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(5, 35));
    EXPECT_EQ(GetCapture(), w);
    EXPECT_EQ(ImagePixel(h, kHdc, 3, 35), kDown);
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(-40, 200));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ImagePixel(h, kHdc, 3, 35), kFront);
    // The release outside ends the hold without another step.
    EXPECT_EQ(Units(h.Get(kValue)), 52 * kUnit);
}

TEST(UpDown, KeysStepOrJumpWhileEnabled) {
    struct Case {
        const char* name;
        bool enabled;
        WPARAM key;
        long before, after;
        std::vector<std::wstring> events;
    } cases[] = {
        {"End", true, VK_END, 50, 100, {L"1(100)", L"2(35,0)"}},
        {"Home", true, VK_HOME, 50, 0, {L"1(0)", L"2(36,0)"}},
        {"Home at Min", true, VK_HOME, 0, 0, {L"1(0)", L"2(36,0)"}},
        {"End at Max", true, VK_END, 100, 100, {L"1(100)", L"2(35,0)"}},
        {"Left", true, VK_LEFT, 50, 49, {L"1(49)", L"2(37,0)"}},
        {"Up", true, VK_UP, 50, 49, {L"1(49)", L"2(38,0)"}},
        {"Right", true, VK_RIGHT, 50, 51, {L"1(51)", L"2(39,0)"}},
        {"Down", true, VK_DOWN, 50, 51, {L"1(51)", L"2(40,0)"}},
        {"Down at Max", true, VK_DOWN, 100, 100, {L"1(100)", L"2(40,0)"}},
        {"another key", true, 'A', 50, 50, {L"2(65,0)"}},
        {"disabled: nothing", false, VK_DOWN, 50, 50, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sideways layout, Direction 0, with Min 0 and Max 100 by default. The KeyDown event
        // carries the virtual key code and a shift state, e.g. "2(35,0)" for End.
        Bag bag{{L"Value", Cy(c.before * kUnit)}, {L"Enabled", Variant(c.enabled)}, {L"Direction", Variant(0L)}};
        Hosted h(kUpDown, kUpDownEvents, &bag, kSideways);
        SetFocus(h.hwnd());
        h.TakeEvents();
        // End jumps to Max and Home to Min; Left and Up step down, Right and Down step up. A jump
        // or step that lands where the value already is still raises Change.
        SendMessageW(h.hwnd(), WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(h.TakeEvents(), c.events);
        EXPECT_EQ(Units(h.Get(kValue)), c.after * kUnit);
    }
    // KeyPress and KeyUp whatever Enabled says.
    Bag bag{{L"Enabled", Variant(false)}};
    Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
    SetFocus(h.hwnd());
    h.TakeEvents();
    // WM_CHAR 'a' is reported as KeyPress 97, and WM_KEYUP as KeyUp with its key code, even though
    // the control is disabled.
    SendMessageW(h.hwnd(), WM_CHAR, 'a', 0);
    SendMessageW(h.hwnd(), WM_KEYUP, VK_DOWN, 0);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"3(97)", L"4(40,0)"}));
}

// Steps are exact on the Currency count; a step whose sum leaves the type
// is refused (Value keeps its state), a step past a bound is clamped.
TEST(UpDown, CurrencyStepsAtTheTypesLimits) {
    // Values are raw counts. Down adds SmallChange and Up subtracts it. For example, kTop - 1 plus
    // 2 overflows and is refused, and kBottom plus kTop is exactly -1.
    struct Case {
        const char* name;
        std::int64_t min, max, value, step;
        WPARAM key;
        std::int64_t after;
    } cases[] = {
        {"tenths add exactly", 0, 100 * kUnit, 1000, 2000, VK_DOWN, 3000},
        {"overshoot clamps to Max", 0, 100 * kUnit, 995000, kUnit, VK_DOWN, 100 * kUnit},
        {"overshoot clamps to Min", 0, 100 * kUnit, 5000, kUnit, VK_UP, 0},
        {"negative step reverses", 0, 100 * kUnit, 50 * kUnit, -kUnit, VK_DOWN, 49 * kUnit},
        {"top of the type: sum refused", 0, kTop, kTop - 1, 2, VK_DOWN, kTop - 1},
        {"top of the type reached exactly", 0, kTop, kTop - 2, 2, VK_DOWN, kTop},
        {"bottom of the type: difference refused", kBottom, 0, kBottom + 1, 2, VK_UP, kBottom + 1},
        {"bottom reached exactly", kBottom, 0, kBottom + 2, 2, VK_UP, kBottom},
        {"step of the type's minimum: down refused", kBottom, kTop, 0, kBottom, VK_UP, 0},
        {"step of the type's minimum: up lands on it", kBottom, kTop, 0, kBottom, VK_DOWN, kBottom},
        {"step of the type's maximum from the bottom", kBottom, kTop, kBottom, kTop, VK_DOWN, -1},
        {"step of the type's maximum past the top refused", kBottom, kTop, 1, kTop, VK_DOWN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hosted h(kUpDown, kUpDownEvents, nullptr, kUpright);
        // Widen first so that neither guard refuses.
        ASSERT_EQ(h.Put(kMin, Cy(kBottom)), S_OK);
        ASSERT_EQ(h.Put(kMax, Cy(kTop)), S_OK);
        ASSERT_EQ(h.Put(kValue, Cy(c.value)), S_OK);
        ASSERT_EQ(h.Put(kMin, Cy(c.min)), S_OK);
        ASSERT_EQ(h.Put(kMax, Cy(c.max)), S_OK);
        ASSERT_EQ(h.Put(kSmallChange, Cy(c.step)), S_OK);
        // Confirms the starting value survived the narrowing of the bounds that followed it.
        ASSERT_EQ(Units(h.Get(kValue)), c.value);
        SetFocus(h.hwnd());
        h.TakeEvents();
        SendMessageW(h.hwnd(), WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(Units(h.Get(kValue)), c.after);
        // Reads the sink's raw events rather than strings, to compare the Change argument as an
        // exact Currency count.
        const std::vector<Sink::Event> events = h.sink().events;
        ASSERT_FALSE(events.empty());
        // Change is always the first event, carrying the value that stands after the key, refused
        // or not.
        EXPECT_EQ(events[0].id, kEvChange) << "a refused step still reports";
        EXPECT_EQ(Units(events[0].args[0]), c.after);
    }
}

// The guards compare the current bound with Value; Min wins over Max.
TEST(UpDown, BoundsAndValueLets) {
    struct Let {
        DISPID id;
        long value;
    };
    struct Case {
        const char* name;
        std::vector<Let> lets;
        long min, max, value;
        std::vector<std::wstring> events;
    } cases[] = {
        {"Value above Max: Change with the old value, then Max", {{kValue, 150}}, 0, 100, 100, {L"1(50)"}},
        {"Value unchanged: nothing", {{kValue, 50}}, 0, 100, 50, {}},
        {"Value below Min", {{kValue, -5}}, 0, 100, 0, {L"1(50)"}},
        {"Max below Value clamps", {{kMax, 20}}, 0, 20, 20, {}},
        {"Min above Max: Value ends at Min", {{kMax, 10}, {kMin, 20}}, 20, 10, 20, {}},
        {"then Max is refused", {{kMax, 10}, {kMin, 20}, {kMax, 30}}, 20, 10, 20, {}},
        {"until Min comes down", {{kMax, 10}, {kMin, 20}, {kMin, 5}, {kMax, 30}}, 5, 30, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hosted h(kUpDown, kUpDownEvents, nullptr, kUpright);
        h.TakeEvents();
        // Every Put reports S_OK, even one the control refuses.
        for (const Let& l : c.lets) EXPECT_EQ(h.Put(l.id, Cy(l.value * kUnit)), S_OK) << "refused quietly";
        EXPECT_EQ(Units(h.Get(kMin)), c.min * kUnit);
        EXPECT_EQ(Units(h.Get(kMax)), c.max * kUnit);
        EXPECT_EQ(Units(h.Get(kValue)), c.value * kUnit);
        EXPECT_EQ(h.TakeEvents(), c.events);
    }
}

TEST(UpDown, ChangeHandlerWritesValueDirectly) {
    Bag bag{{L"Value", Cy(50 * kUnit)}};
    Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
    // Change passes its value by reference; the handler overwrites it with 700 whole units.
    Ptr<Sink> writer = Sink::Make([](DISPID id, DISPPARAMS& p) {
        if (id == kEvChange && p.cArgs == 1 && p.rgvarg[0].vt == (VT_BYREF | VT_CY))
            p.rgvarg[0].pcyVal->int64 = 700 * kUnit;
    });
    ASSERT_EQ(writer->Connect(h.unk(), kUpDownEvents), S_OK);
    SetFocus(h.hwnd());
    SendMessageW(h.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
    // The handler's 700 lies past the default Max of 100 and stays as written.
    EXPECT_EQ(Units(h.Get(kValue)), 700 * kUnit) << "not clamped";
    // The writer is still connected, so this Let raises Change too; the stored 20 shows the Let
    // writes its own value after the handler has run.
    ASSERT_EQ(h.Put(kValue, Cy(20 * kUnit)), S_OK);
    EXPECT_EQ(Units(h.Get(kValue)), 20 * kUnit) << "the Let stores its value after the event";
    writer->Disconnect();
}

TEST(UpDown, NewInstanceDefaultsAndStoredKeys) {
    {
        Hosted h(kUpDown, kUpDownEvents, nullptr, kUpright);
        // Initialisation sets Value through its Let, which raises Change with the previous value
        // 0.
        EXPECT_EQ(h.TakeEvents(), std::vector<std::wstring>{L"1(0)"}) << "Value 0 to 50 while initialising";
        EXPECT_EQ(Units(h.Get(kValue)), 50 * kUnit);
        EXPECT_EQ(h.Get(kMouseInterval).ToLong(), 100);
        EXPECT_EQ(h.Get(kDirection).ToLong(), 1);
        Bag saved;
        h.Save(saved);
        // A fresh instance saves no keys at all.
        EXPECT_TRUE(saved.bag->entries().empty()) << "defaults are not written";
    }
    // Stored keys come in other variant types (short, string, double) and are converted on load:
    // "7.25" becomes 72500 and 0.5 becomes 5000.
    Bag bag{{L"Max", Variant(short{10})}, {L"Value", Variant(L"7.25")}, {L"SmallChange", Variant(0.5)},
            {L"Direction", Variant(5L)}, {L"BorderColor", Variant(0x112233L)}};
    Hosted h(kUpDown, kUpDownEvents, &bag, kSideways);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"1(0)"})) << "the stored Value through its Let";
    EXPECT_EQ(Units(h.Get(kMax)), 10 * kUnit);
    EXPECT_EQ(Units(h.Get(kValue)), 72500);
    EXPECT_EQ(Units(h.Get(kSmallChange)), 5000);
    // BorderColor 0x112233 is a COLORREF, so it reads back as pixel 0x332211. Pixel (20,5) is on
    // the divider only when the halves lie side by side.
    EXPECT_EQ(ImagePixel(h, kHdc, 20, 5), 0x332211u) << "any Direction but Up_Down lies side by side";
    Bag saved;
    h.Save(saved);
    // Only the keys differing from the defaults are written, and in this order, not the order they
    // were loaded in.
    const wchar_t* keys[] = {L"BorderColor", L"Max", L"SmallChange", L"Value", L"Direction"};
    ASSERT_EQ(saved.bag->entries().size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(saved.bag->entries()[i].key, keys[i]) << "in the stored order";
    EXPECT_EQ(Units(Variant(*saved.Find(L"Value"))), 72500);
}

TEST(UpDown, MouseIntervalRefusedByTheTimer) {
    Hosted h(kUpDown, kUpDownEvents, nullptr, kUpright);
    // The Put reports a dispatch exception, yet Get returns the new interval.
    EXPECT_EQ(h.Put(kMouseInterval, Variant(70000L)), DISP_E_EXCEPTION);
    EXPECT_EQ(h.Get(kMouseInterval).ToLong(), 70000) << "the value is kept all the same";
}

TEST(UpDown, MinimumSizeIs255Twips) {
    struct Case {
        RECT pos;
        int w, h;
    } cases[] = {{{0, 0, 10, 40}, 17, 40}, {{0, 0, 40, 5}, 40, 17}, {{0, 0, 3, 3}, 17, 17}};
    for (const Case& c : cases) {
        Hosted h(kUpDown, kUpDownEvents, nullptr, c.pos);
        RECT r{};
        GetClientRect(h.hwnd(), &r);
        EXPECT_EQ(r.right, c.w);
        EXPECT_EQ(r.bottom, c.h);
    }
}

TEST(UpDown, HoverOncePerEntryAndTheFirstLeaveKeepsTheOutline) {
    Bag bag = Colours(1);
    Hosted h(kUpDown, kUpDownEvents, &bag, kUpright);
    const HWND w = h.hwnd();
    Rest(w, 5, 5);
    h.TakeEvents();
    // Two hover messages in one entry raise a single Hover event.
    SendMessageW(w, WM_MOUSEHOVER, 0, 0);
    SendMessageW(w, WM_MOUSEHOVER, 0, 0);
    // The first leave raises Leave but keeps the outline; after the pointer comes back, the next
    // leave clears it.
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ImagePixel(h, kHdc, 1, 5), kHover) << "first leave: no repaint";
    Rest(w, 5, 5);
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ImagePixel(h, kHdc, 1, 5), kFront) << "later leaves repaint";
    std::vector<std::wstring> events;
    for (const std::wstring& e : h.TakeEvents())
        if (e.rfind(L"11(", 0) != 0) events.push_back(e);
    // One Hover and two Leave events; the second entry, made by a move alone, raises no Hover.
    EXPECT_EQ(events, (std::vector<std::wstring>{L"5", L"6", L"6"}));
}

}  // namespace
}  // namespace tvtest
