// The command button, the toggle button and the titled frame: pixels of
// their faces per state, input through real window messages with their
// events, keyboard and focus, pictures and their grey copies, the window's
// shape, stored keys, and the frame holding other controls on a form (Tab
// order, access keys and Enabled passing through it).
#include <gtest/gtest.h>

#include <memory>

#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// These are the class and event-interface ids of the three controls under test, plus the check box
// used only on the form. The form definition below names the same class ids in its Begin lines.
const CLSID kCommand = {0x2F3696C6, 0x1B48, 0x4D90, {0x9B, 0xE7, 0x9E, 0xCB, 0xBB, 0xB1, 0x09, 0xF9}};
const IID kCommandEvents = {0xA63AB656, 0xCC6B, 0x42BC, {0xB9, 0x63, 0x2F, 0x6D, 0x6C, 0x42, 0xD6, 0xFB}};
const CLSID kToggle = {0x060E8DC8, 0xB1F0, 0x4F4E, {0x9D, 0x72, 0x48, 0xD2, 0xBB, 0xBE, 0xEE, 0x47}};
const IID kToggleEvents = {0x63835DCA, 0xA8B4, 0x40F8, {0xAE, 0x5C, 0x37, 0x0D, 0xE5, 0xE6, 0x01, 0x81}};
const CLSID kFrame = {0x72FC0DC7, 0xD0E9, 0x42E9, {0xBF, 0x75, 0xC8, 0xB7, 0xA6, 0x8B, 0xC3, 0x7B}};
const IID kFrameEvents = {0x6989B26E, 0xEC37, 0x456A, {0xA8, 0xFE, 0xDF, 0x18, 0xFC, 0x08, 0x7F, 0xB7}};
const CLSID kCheck = {0x37054797, 0xC686, 0x4B56, {0xBF, 0x0B, 0x80, 0x7C, 0xFF, 0x31, 0x29, 0xC0}};

// The buttons' members: the toggle button's are one higher, but for
// UnRefreshControl (Value sits before it).
struct ButtonIds {
    // Holds one field per member id the tests touch. value is 0 in kCmd because only the toggle
    // button has a Value, and only toggle paths read it.
    DISPID hdc, caption, foreColor, back1, pushed1, gradient, enabled, breakCorner, picture, pictureAlignment,
        grayWhenDisabled, unRefresh, refresh, value;
};
constexpr ButtonIds kCmd{0x68030018, 0x68030015, 0x68030014, 0x68030013, 0x68030011, 0x6803000E, 0x6803000D,
                         0x6803000B, 0x6803000A, 0x68030009, 0x68030005, 0x68030001, 0x6003002D, 0};
constexpr ButtonIds kTog{0x68030019, 0x68030016, 0x68030015, 0x68030014, 0x68030012, 0x6803000F, 0x6803000E,
                         0x6803000C, 0x6803000B, 0x6803000A, 0x68030006, 0x68030001, 0x6003002E, 0x68030002};
// Events of both buttons.
enum : DISPID { kEvClick = 1, kEvKeyDown = 2, kEvKeyUp = 4, kEvHover = 5, kEvLeave = 6, kEvDown = 8, kEvUp = 9 };

// The frame's members.
enum : DISPID {
    kFrHdc = 0x6803001D, kFrBackStyle = 0x6803001B, kFrCaption = 0x68030019, kFrShowTitle = 0x68030018,
    kFrBackColor1 = 0x68030013, kFrShowBack = 0x68030010, kFrTitleGradient = 0x6803000F,
    kFrBackGradient = 0x6803000E, kFrEnabled = 0x6803000D, kFrBreakCorner = 0x6803000A, kFrPicture = 0x68030009,
    kFrPictureAlignment = 0x68030006, kFrGrayWhenDisabled = 0x68030002, kFrUnRefresh = 0x68030001,
    kFrRefresh = 0x60030031,
};

// A 1500 x 375 twips button: 100 x 25 pixels.
constexpr RECT kButtonPlace{10, 10, 110, 35};
// Faces at pixel (10, 12): row 12 of the 25-row ramps, column 10 of the
// 100-column ones.
constexpr DWORD kReleasedRamp = 0xECECEC;   // 251 - 31 x 12 / 25 = 236.12
constexpr DWORD kPushedRamp = 0xD9D9D9;     // 200 + 35 x 12 / 25 = 216.8
// The disabled face is one flat colour whatever the gradient or pushed state, as the face cases
// show.
constexpr DWORD kDisabledFace = 0xE7E7E7;
constexpr DWORD kBorder = 0x003C73;          // &H733C00
// These are the colours of the hover and focus frames on pixel column 1, just inside the border;
// the hover frame's column 2 has another colour (see HoverAndFocusFrames).
constexpr DWORD kHoverA = 0xFFB231, kFocusA = 0x8CAEE7;

// The window shows pixel (x, y) of its client area (no region, or one
// that holds the point).
bool Shows(HWND hwnd, int x, int y) {
    // The empty region serves only as the buffer GetWindowRgn copies into. GetWindowRgn returns
    // ERROR when the window has no region, which means the whole rectangle shows. The region is
    // deleted before returning, so each call gives its GDI handle back.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(hwnd, rgn);
    const bool in = kind == ERROR || PtInRegion(rgn, x, y);
    DeleteObject(rgn);
    return in;
}

// Describes one button kind, so the shared tests run over both; toggle selects the Value paths
// that only the toggle button has.
struct Button {
    const char* name;
    CLSID clsid;
    IID events;
    ButtonIds ids;
    bool toggle;
};
// Index 0 is the command button and 1 the toggle; the event tests pick them by these positions.
const Button kButtons[] = {{"command", kCommand, kCommandEvents, kCmd, false},
                           {"toggle", kToggle, kToggleEvents, kTog, true}};

// ---- faces -----------------------------------------------------------------

TEST(Buttons, NewButtonShowsItsRampBorderAndRoundShape) {
    // Expected colours are in 0xRRGGBB order as ImagePixel reports them, while colour properties
    // and pictures take COLORREF values, so 0x0000FF set as a colour shows as 0xFF0000.
    for (const Button& b : kButtons) {
        SCOPED_TRACE(b.name);
        Hosted h(b.clsid, b.events, nullptr, kButtonPlace);
        ASSERT_TRUE(h.d());
        EXPECT_EQ(ImagePixel(h, b.ids.hdc, 10, 1), 0xFAFAFAu) << "the top row inside the border";
        EXPECT_EQ(ImagePixel(h, b.ids.hdc, 10, 12), kReleasedRamp);
        EXPECT_EQ(ImagePixel(h, b.ids.hdc, 10, 22), 0xE0E0E0u) << "223.72: the row above the bottom border";
        // The outline region leaves out its right and bottom edges: the
        // border lies on the second column and row from the far edges.
        EXPECT_EQ(ImagePixel(h, b.ids.hdc, 0, 12), kBorder);
        EXPECT_EQ(ImagePixel(h, b.ids.hdc, 98, 12), kBorder);
        EXPECT_EQ(ImagePixel(h, b.ids.hdc, 50, 23), kBorder);
        EXPECT_EQ(ImagePixel(h, b.ids.hdc, 50, 0), kBorder);
        // Shows reads the window region, so these checks test the window's shape rather than its
        // paint: the corner pixel is cut away and a central one remains.
        EXPECT_FALSE(Shows(h.hwnd(), 0, 0)) << "the corner is cut off the window";
        EXPECT_FALSE(Shows(h.hwnd(), 99, 12));
        EXPECT_TRUE(Shows(h.hwnd(), 50, 12));
        // With no bag the caption keeps its default text.
        EXPECT_EQ(h.Get(b.ids.caption).ToString(), L"Caption");
    }
}

// Each case loads BackGradient and Enabled from a bag at creation and reads pixel (10, 12).
// Gradient 2 ramps row by row and 1 column by column, with 7 behaving as 1. Gradient 0 paints
// flat, in BackColor1 released and BackColor2 pushed. Disabled always gives kDisabledFace.
TEST(Buttons, FaceOfEachStateAndGradient) {
    struct Case {
        const char* name;
        long gradient;
        bool enabled, pushed;
        DWORD face;   // pixel (10, 12)
    } cases[] = {
        {"ramp released", 2, true, false, kReleasedRamp},
        {"ramp pushed", 2, true, true, kPushedRamp},
        {"left to right released", 1, true, false, 0xF8F8F8},   // 251 - 3.1
        {"left to right pushed", 1, true, true, 0xCCCCCC},      // 203.5 to even
        {"any other value is left to right", 7, true, false, 0xF8F8F8},
        {"flat released: BackColor1", 0, true, false, 0xFBFBFB},
        {"flat pushed: BackColor2", 0, true, true, 0xDCDCDC},
        {"disabled", 2, false, false, kDisabledFace},
        {"disabled, pushed", 2, false, true, kDisabledFace},
    };
    for (const Button& b : kButtons) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.name);
            Bag bag{{L"BackGradient", Variant(c.gradient)}, {L"Enabled", Variant(c.enabled)}};
            Hosted h(b.clsid, b.events, &bag, kButtonPlace);
            // The toggle button is pushed through Value; the command button is pushed by a press
            // with no release, which leaves it held down.
            if (c.pushed) {
                if (b.toggle) ASSERT_EQ(h.Put(b.ids.value, Variant(true)), S_OK);
                else ASSERT_EQ(SendMessageW(h.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(50, 12)), 0);
                if (!b.toggle && !c.enabled) continue;   // a disabled command button is never pushed
            }
            EXPECT_EQ(ImagePixel(h, b.ids.hdc, 10, 12), c.face);
        }
    }
}

// A system-colour value put into ForeColor reads back and saves as the plain RGB of COLOR_BTNTEXT,
// so the reference to the system colour is not kept.
TEST(Buttons, SystemColoursTurnIntoRgbOnceShown) {
    Hosted h(kCommand, kCommandEvents, nullptr, kButtonPlace);
    ASSERT_EQ(h.Put(kCmd.foreColor, Variant(static_cast<long>(0x80000012))), S_OK);
    EXPECT_EQ(static_cast<DWORD>(h.Get(kCmd.foreColor).ToLong()), static_cast<DWORD>(GetSysColor(COLOR_BTNTEXT)));
    Bag saved;
    h.Save(saved);
    ASSERT_TRUE(saved.Find(L"ForeColor"));
    EXPECT_EQ(static_cast<DWORD>(saved.Find(L"ForeColor")->lVal), static_cast<DWORD>(GetSysColor(COLOR_BTNTEXT)));
}

// With UnRefreshControl on, property changes are stored and Refresh paints nothing. Turning it off
// does not repaint either; only the later Refresh call shows the flat red face.
TEST(Buttons, UnRefreshControlHoldsEveryPaint) {
    Hosted h(kCommand, kCommandEvents, nullptr, kButtonPlace);
    ASSERT_EQ(h.Put(kCmd.unRefresh, Variant(true)), S_OK);
    ASSERT_EQ(h.Put(kCmd.back1, Variant(0x0000FFL)), S_OK);
    ASSERT_EQ(h.Put(kCmd.gradient, Variant(0L)), S_OK);
    EXPECT_EQ(h.Call(kCmd.refresh), S_OK);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 10, 12), kReleasedRamp) << "stored, not drawn";
    EXPECT_EQ(h.Get(kCmd.back1).ToLong(), 0xFF);
    ASSERT_EQ(h.Put(kCmd.unRefresh, Variant(false)), S_OK);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 10, 12), kReleasedRamp) << "clearing it draws nothing by itself";
    EXPECT_EQ(h.Call(kCmd.refresh, {Variant(false).Detach()}), S_OK);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 10, 12), 0xFF0000u);
}

// Turning the round corners off gives the window its whole rectangle back.
TEST(Buttons, SquareCornersResetTheWindowShape) {
    Hosted h(kCommand, kCommandEvents, nullptr, kButtonPlace);
    ASSERT_FALSE(Shows(h.hwnd(), 0, 0));
    ASSERT_EQ(h.Put(kCmd.breakCorner, Variant(false)), S_OK);
    EXPECT_TRUE(Shows(h.hwnd(), 0, 0));
    // Without the region the border runs round the full rectangle, so even the corner pixel takes
    // the border colour.
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 0, 0), kBorder) << "a square border";
    ASSERT_EQ(h.Put(kCmd.breakCorner, Variant(true)), S_OK);
    EXPECT_FALSE(Shows(h.hwnd(), 0, 0));
}

// ---- pictures --------------------------------------------------------------

// A 16 x 16 red picture (240 twips) beside an empty caption on a 1500 x 375
// twips button: the colour image left-justified at 506 twips (pixel 34),
// right-justified at 994 (66); the grey copy at 510 (34) and 990 (66); top
// 67.5 twips (pixel 5).
TEST(Buttons, PictureAndItsGreyCopyStandBesideTheCaption) {
    struct Case {
        const char* name;
        long alignment;
        bool enabled, grayWhenDisabled;
        int left;
        DWORD colour;
    } cases[] = {
        {"colour, left", 0, true, true, 34, 0xFF0000},
        {"colour, right", 1, true, true, 66, 0xFF0000},
        {"grey, left", 0, false, true, 34, 0x555555},
        {"grey, right", 1, false, true, 66, 0x555555},
        {"disabled in colour", 0, false, false, 34, 0xFF0000},
    };
    for (const Button& b : kButtons) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.name) + ": " + c.name);
            // The caption is emptied so the picture alone decides the placement; alignment 0 is
            // left-justified and 1 right-justified.
            Bag bag{{L"Caption", Variant(L"")}, {L"PictureAlignment", Variant(c.alignment)},
                    {L"Enabled", Variant(c.enabled)}, {L"GrayPictureWhenDisabled", Variant(c.grayWhenDisabled)}};
            Hosted h(b.clsid, b.events, &bag, kButtonPlace);
            ASSERT_EQ(PutRef(h, b.ids.picture, PictureOf(RGB(255, 0, 0), 16, 16)), S_OK);
            EXPECT_EQ(ImagePixel(h, b.ids.hdc, c.left, 5), c.colour);
            // The picture covers rows 5 to 20 and columns left to left + 15, 16 x 16 pixels; the
            // three checks after this one land one pixel past its right, left and bottom edges.
            EXPECT_EQ(ImagePixel(h, b.ids.hdc, c.left + 15, 20), c.colour) << "16 pixels, not 16 x 15";
            EXPECT_NE(ImagePixel(h, b.ids.hdc, c.left + 16, 12), c.colour);
            EXPECT_NE(ImagePixel(h, b.ids.hdc, c.left - 1, 12), c.colour);
            EXPECT_NE(ImagePixel(h, b.ids.hdc, c.left, 21), c.colour);
        }
    }
}

// Save writes the picture under the Picture key, and a control loaded from that bag paints it
// again. Putting a null dispatch removes the picture, after which the plain ramp shows and a new
// save has no Picture key.
TEST(Buttons, PictureIsStoredAndRemoved) {
    Hosted h(kToggle, kToggleEvents, nullptr, kButtonPlace);
    ASSERT_EQ(h.Put(kTog.caption, Variant(L"")), S_OK);
    ASSERT_EQ(PutRef(h, kTog.picture, PictureOf(RGB(0, 0, 255), 16, 16)), S_OK);
    Bag saved;
    h.Save(saved);
    ASSERT_TRUE(saved.Find(L"Picture"));
    Hosted loaded(kToggle, kToggleEvents, &saved, kButtonPlace);
    // With an empty caption the 16-pixel picture covers column 40, so that pixel is blue only if
    // the picture came back.
    EXPECT_EQ(ImagePixel(loaded, kTog.hdc, 40, 12), 0x0000FFu) << "read back with its picture";
    EXPECT_EQ(loaded.Get(kTog.picture).vt(), VT_DISPATCH);
    VARIANT none;
    none.vt = VT_DISPATCH;
    none.pdispVal = nullptr;
    ASSERT_EQ(PutRef(loaded, kTog.picture, Variant(none)), S_OK);
    EXPECT_EQ(ImagePixel(loaded, kTog.hdc, 40, 12), kReleasedRamp) << "no picture, no image";
    Bag resaved;
    loaded.Save(resaved);
    EXPECT_FALSE(resaved.Find(L"Picture"));
}

// ---- mouse -----------------------------------------------------------------

TEST(Buttons, LeftButtonEventsInOrder) {
    // Events are recorded as id(arguments). 8 and 9 are kEvDown and kEvUp, with arguments 1, 0, 0
    // and then the point in twips at 15 per pixel, so Point(10, 5) reads 150, 75. Click, id 1,
    // comes on the press, before the down event. A double-click raises Click and event 10, and a
    // toggle flips on each click, so two clicks end false.
    const std::wstring down = L"8(1,0,0,150,75)", up = L"9(1,0,0,150,75)", dbl = L"10(1,0,0,150,75)";
    struct Case {
        const char* name;
        const Button& button;
        bool enabled;
        std::vector<UINT> messages;
        std::vector<std::wstring> events;
        bool value;   // the toggle button's Value afterwards
    } cases[] = {
        {"command click", kButtons[0], true, {WM_LBUTTONDOWN, WM_LBUTTONUP}, {L"1", down, up}, false},
        {"command double-click clicks twice", kButtons[0], true,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, {L"1", down, up, L"1", dbl, up}, false},
        {"command disabled: mouse events only", kButtons[0], false, {WM_LBUTTONDOWN, WM_LBUTTONUP}, {down, up},
         false},
        {"toggle click latches", kButtons[1], true, {WM_LBUTTONDOWN, WM_LBUTTONUP}, {L"1", down, up}, true},
        {"toggle double-click flips twice", kButtons[1], true,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, {L"1", down, up, L"1", dbl, up}, false},
        {"toggle disabled", kButtons[1], false, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
         {down, up, dbl}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bag bag{{L"Enabled", Variant(c.enabled)}};
        Hosted h(c.button.clsid, c.button.events, &bag, kButtonPlace);
        // Drops whatever creation raised, so only the events of the messages below are compared.
        h.TakeEvents();
        // The release carries no MK_LBUTTON because no button is down once it happens; every other
        // message carries it.
        for (UINT m : c.messages) SendMessageW(h.hwnd(), m, m == WM_LBUTTONUP ? 0 : MK_LBUTTON, Point(10, 5));
        EXPECT_EQ(h.TakeEvents(), c.events);
        if (c.button.toggle) {
            EXPECT_EQ(h.Get(kTog.value).ToBool(), c.value);
        }
    }
}

// The probe sink checks the face at the moment Click is raised, which proves the pushed face is
// painted before the event.
TEST(Buttons, CommandShowsPushedWhileHeldAndTheHoverFrameAfter) {
    Hosted h(kCommand, kCommandEvents, nullptr, kButtonPlace);
    Ptr<Sink> probe = Sink::Make([&](DISPID id, DISPPARAMS&) {
        if (id == kEvClick) {
            EXPECT_EQ(ImagePixel(h, kCmd.hdc, 10, 12), kPushedRamp) << "pushed before Click";
        }
    });
    ASSERT_EQ(probe->Connect(h.unk(), kCommandEvents), S_OK);
    SendMessageW(h.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 5));
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 10, 12), kPushedRamp);
    SendMessageW(h.hwnd(), WM_LBUTTONUP, 0, Point(10, 5));
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 10, 12), kReleasedRamp);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 1, 12), kHoverA) << "the hover frame after the release";
    probe->Disconnect();
}

TEST(Buttons, ToggleStaysPushedThroughLeavesAndCodeSetsItSilently) {
    Hosted h(kToggle, kToggleEvents, nullptr, kButtonPlace);
    SendMessageW(h.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 5));
    SendMessageW(h.hwnd(), WM_LBUTTONUP, 0, Point(10, 5));
    // Two leaves are sent because the first leave after creation repaints nothing (see
    // HoverAndFocusFrames); even the second must not release a latched toggle.
    for (int i = 0; i < 2; ++i) SendMessageW(h.hwnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ImagePixel(h, kTog.hdc, 10, 12), kPushedRamp);
    EXPECT_TRUE(h.Get(kTog.value).ToBool());
    h.TakeEvents();
    ASSERT_EQ(h.Put(kTog.value, Variant(false)), S_OK);
    EXPECT_EQ(ImagePixel(h, kTog.hdc, 10, 12), kReleasedRamp);
    EXPECT_TRUE(h.TakeEvents().empty()) << "setting Value raises nothing";
    // While UnRefreshControl holds, clicks flip Value without a repaint.
    ASSERT_EQ(h.Put(kTog.unRefresh, Variant(true)), S_OK);
    SendMessageW(h.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 5));
    EXPECT_TRUE(h.Get(kTog.value).ToBool());
    // The press alone flips Value and raises Click first, yet the face stays as it was last
    // painted.
    EXPECT_EQ(h.TakeEvents().front(), L"1");
    EXPECT_EQ(ImagePixel(h, kTog.hdc, 10, 12), kReleasedRamp);
}

TEST(Buttons, HoverAndFocusFrames) {
    Hosted h(kCommand, kCommandEvents, nullptr, kButtonPlace);
    const HWND w = h.hwnd();
    h.TakeEvents();
    // Hover and leave are sent as messages, so the test does not depend on the real pointer. Each
    // one raises its event, 5 for hover and 6 for leave, even the leave that repaints nothing.
    SendMessageW(w, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 1, 12), kHoverA);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 2, 12), 0xFFCB6Bu) << "colour C on the second column";
    SendMessageW(w, WM_MOUSEHOVER, 0, 0);
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 1, 12), kHoverA) << "the first leave repaints nothing";
    SendMessageW(w, WM_MOUSEHOVER, 0, 0);
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 1, 12), kReleasedRamp) << "later leaves repaint";
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"5", L"6", L"5", L"6"}));

    // SetFocus gives the window real keyboard focus, which draws the focus frame; a hover draws
    // over it and a leave restores it.
    SetFocus(w);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 1, 12), kFocusA) << "the focus frame";
    SendMessageW(w, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 1, 12), kHoverA) << "the hover frame covers it";
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 1, 12), kFocusA) << "and leaves it again";
    EXPECT_EQ(h.Call(kCmd.refresh), S_OK);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 1, 12), kReleasedRamp) << "no focus frame after Refresh";
    // Hands the focus back to the container's window before h is destroyed.
    SetFocus(h.box().window());
}

// A press, then the pointer leaves: the face is released and the release
// that follows raises no Click.
TEST(Buttons, LeaveWhilePushedReleasesTheFace) {
    Hosted h(kCommand, kCommandEvents, nullptr, kButtonPlace);
    const HWND w = h.hwnd();
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);   // the first leave after the start
    h.TakeEvents();
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 5));
    // A leave while the button is held releases the face at once. The release that follows at
    // Point(-5, 5), outside the button, raises only the up event, with x = -5 x 15 = -75 twips;
    // Click had already come on the press.
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ImagePixel(h, kCmd.hdc, 10, 12), kReleasedRamp);
    SendMessageW(w, WM_LBUTTONUP, 0, Point(-5, 5));
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"1", L"8(1,0,0,150,75)", L"6", L"9(1,0,0,-75,75)"}));
}

// ---- keyboard and focus ----------------------------------------------------

TEST(Buttons, SpaceClicksOnceWhileHeldEnterAtEveryRepeat) {
    struct Case {
        const char* name;
        const Button& button;
        bool enabled;
        std::vector<std::pair<UINT, WPARAM>> keys;
        std::vector<std::wstring> events;
    } cases[] = {
        {"command space", kButtons[0], true, {{WM_KEYDOWN, VK_SPACE}, {WM_KEYDOWN, VK_SPACE}, {WM_KEYUP, VK_SPACE}},
         {L"1", L"2(32,0)", L"2(32,0)", L"4(32,0)"}},
        {"command enter", kButtons[0], true, {{WM_KEYDOWN, VK_RETURN}, {WM_KEYDOWN, VK_RETURN}},
         {L"1", L"2(13,0)", L"1", L"2(13,0)"}},
        {"command disabled: no KeyDown, no Click", kButtons[0], false,
         {{WM_KEYDOWN, VK_SPACE}, {WM_CHAR, L' '}, {WM_KEYUP, VK_SPACE}}, {L"3(32)", L"4(32,0)"}},
        {"toggle space", kButtons[1], true, {{WM_KEYDOWN, VK_SPACE}, {WM_KEYDOWN, VK_SPACE}, {WM_KEYUP, VK_SPACE}},
         {L"1", L"2(32,0)", L"2(32,0)", L"4(32,0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bag bag{{L"Enabled", Variant(c.enabled)}};
        Hosted h(c.button.clsid, c.button.events, &bag, kButtonPlace);
        h.TakeEvents();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            const auto [msg, key] = c.keys[i];
            SendMessageW(h.hwnd(), msg, key, 0);
            // Pushed while the Space key is down.
            if (c.enabled && key == VK_SPACE && msg == WM_KEYDOWN) {
                EXPECT_EQ(ImagePixel(h, c.button.ids.hdc, 10, 12), kPushedRamp);
            }
        }
        // Once the keys are done the face is released again, or shows the disabled face if Enabled
        // was false.
        EXPECT_EQ(ImagePixel(h, c.button.ids.hdc, 10, 12), c.enabled ? kReleasedRamp : kDisabledFace);
        EXPECT_EQ(h.TakeEvents(), c.events);
    }
}

// On a toggle latched by code, Space-down keeps Value true and Space-up clears it. No Click is
// raised, only KeyDown and KeyUp.
TEST(Buttons, SpaceOnALatchedToggleOnlyReleasesIt) {
    Hosted h(kToggle, kToggleEvents, nullptr, kButtonPlace);
    ASSERT_EQ(h.Put(kTog.value, Variant(true)), S_OK);
    h.TakeEvents();
    SendMessageW(h.hwnd(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(h.Get(kTog.value).ToBool());
    SendMessageW(h.hwnd(), WM_KEYUP, VK_SPACE, 0);
    EXPECT_FALSE(h.Get(kTog.value).ToBool());
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"2(32,0)", L"4(32,0)"}));
}

// Enter as the container hands it over (the UI-active object's
// TranslateAccelerator): the button takes it and clicks.
TEST(Buttons, EnterReachesTheButtonThroughTheContainer) {
    Hosted h(kCommand, kCommandEvents, nullptr, kButtonPlace);
    SetFocus(h.hwnd());
    h.TakeEvents();
    Ptr<IOleInPlaceActiveObject> active = Ptr<IUnknown>(h.unk()).As<IOleInPlaceActiveObject>(
        IID_IOleInPlaceActiveObject);
    ASSERT_TRUE(active);
    MSG enter{h.hwnd(), WM_KEYDOWN, VK_RETURN, 0};
    // S_OK tells the container the key was used, and the events show Click followed by KeyDown
    // with 13.
    EXPECT_EQ(active->TranslateAccelerator(&enter), S_OK);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"1", L"2(13,0)"}));
    SetFocus(h.box().window());
}

// Arrows move the focus through the container; a disabled button passes a
// focus it receives on.
TEST(Buttons, ArrowsAndDisabledFocusMoveThroughTheContainer) {
    // Two plain BUTTON windows with WS_TABSTOP are created before and after the hosted toggle in
    // the same container, so the child order puts the toggle between them.
    Container box;
    HWND before = CreateWindowExW(0, L"BUTTON", L"before", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 100, 50, 20,
                                  box.window(), nullptr, nullptr, nullptr);
    Hosted b(kToggle, kToggleEvents, nullptr, kButtonPlace, &box);
    HWND after = CreateWindowExW(0, L"BUTTON", L"after", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 130, 50, 20,
                                 box.window(), nullptr, nullptr, nullptr);
    SetFocus(b.hwnd());
    b.TakeEvents();
    // Down moves the focus to the next control and Left to the previous one; each arrow still
    // raises KeyDown, with 40 for VK_DOWN and 37 for VK_LEFT.
    SendMessageW(b.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(GetFocus(), after);
    SetFocus(b.hwnd());
    SendMessageW(b.hwnd(), WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(GetFocus(), before);
    EXPECT_EQ(b.TakeEvents(), (std::vector<std::wstring>{L"2(40,0)", L"2(37,0)"}));
    // A disabled toggle that is given the focus passes it straight on to the next control.
    ASSERT_EQ(b.Put(kTog.enabled, Variant(false)), S_OK);
    SetFocus(b.hwnd());
    EXPECT_EQ(GetFocus(), after);
    // Disabled while it holds the focus: the paint passes it on.
    ASSERT_EQ(b.Put(kTog.enabled, Variant(true)), S_OK);
    SetFocus(b.hwnd());
    ASSERT_EQ(GetFocus(), b.hwnd());
    ASSERT_EQ(b.Put(kTog.enabled, Variant(false)), S_OK);
    // The hand-over happens during painting, so messages are pumped until the focus leaves the
    // button, with 5 as PumpUntil's limit.
    EXPECT_TRUE(svtest::PumpUntil([&] { return GetFocus() != b.hwnd(); }, 5));
    DestroyWindow(before);
    DestroyWindow(after);
    box.Close();
}

// ---- stored keys -----------------------------------------------------------

// The keys of a saved bag in their order; Font left out (what the test
// container's missing ambient font makes of it is not the buttons' matter).
std::vector<std::wstring> Keys(const Bag& bag) {
    // Keeps the bag's own order, because the key tests compare order as well as content.
    std::vector<std::wstring> keys;
    for (const auto& e : bag.bag->entries())
        if (e.key != L"Font") keys.push_back(e.key);
    return keys;
}

// A fresh command button saves neither pushed colour. After three changes the bag holds just those
// keys, in the control's own order rather than the order of the Puts: UnRefreshControl was set
// after BackColorPushed1 but is saved first.
TEST(Buttons, StoredKeysAndTheirOrder) {
    {
        Hosted h(kCommand, kCommandEvents, nullptr, kButtonPlace);
        Bag defaults;
        h.Save(defaults);
        EXPECT_FALSE(defaults.Find(L"BackColorPushed1"));
        EXPECT_FALSE(defaults.Find(L"BackColorPushed2"));
        ASSERT_EQ(h.Put(kCmd.pushed1, Variant(0xFFL)), S_OK);
        ASSERT_EQ(h.Put(kCmd.unRefresh, Variant(true)), S_OK);
        ASSERT_EQ(h.Put(kCmd.enabled, Variant(false)), S_OK);
        Bag saved;
        h.Save(saved);
        EXPECT_EQ(Keys(saved), (std::vector<std::wstring>{L"UnRefreshControl", L"BackColorPushed1", L"Enabled"}));
        Hosted loaded(kCommand, kCommandEvents, &saved, kButtonPlace);
        EXPECT_EQ(loaded.Get(kCmd.pushed1).ToLong(), 0xFF);
        EXPECT_FALSE(loaded.Get(kCmd.enabled).ToBool());
    }
    {
        Bag latched{{L"Value", Variant(true)}, {L"Caption", Variant(L"Go")}};
        Hosted h(kToggle, kToggleEvents, &latched, kButtonPlace);
        EXPECT_EQ(ImagePixel(h, kTog.hdc, 10, 12), kPushedRamp) << "loads latched and paints pushed";
        ASSERT_EQ(h.Put(kTog.unRefresh, Variant(true)), S_OK);
        ASSERT_EQ(h.Put(kTog.enabled, Variant(false)), S_OK);
        Bag saved;
        h.Save(saved);
        // The toggle stores its changed keys as Caption, Enabled, Value and then UnRefreshControl,
        // so UnRefreshControl comes last here, unlike on the command button. Value is stored
        // because it was loaded as true.
        EXPECT_EQ(Keys(saved), (std::vector<std::wstring>{L"Caption", L"Enabled", L"Value", L"UnRefreshControl"}));
    }
}

// ---- the frame -------------------------------------------------------------

// A 4500 x 3000 twips frame: 300 x 200 pixels; the title band rows 0 to 16.
constexpr RECT kFramePlace{10, 10, 310, 210};
constexpr DWORD kTitleAt20 = 0x2B61CA;    // column 20 of the left-to-right title ramp
constexpr DWORD kBackAtRow100 = 0xECECEC;  // 235.5 rounds to 236
// The frame border shows on column 0 and on column 298 and row 198, the second column and row from
// the far edges, as on the buttons.
constexpr DWORD kFrameBorder = 0x8080FF;

DWORD FramePixel(const Hosted& h, int x, int y) { return ImagePixel(h, kFrHdc, x, y); }

TEST(Frame, NewFrameShowsTitleBackgroundBorderAndRoundShape) {
    Hosted h(kFrame, kFrameEvents, nullptr, kFramePlace);
    ASSERT_TRUE(h.d());
    EXPECT_EQ(FramePixel(h, 20, 8), kTitleAt20);
    EXPECT_EQ(FramePixel(h, 150, 100), kBackAtRow100);
    EXPECT_EQ(FramePixel(h, 150, 17), 0xF8F8F8u) << "the background starts below the band, part-way along";
    EXPECT_EQ(FramePixel(h, 0, 100), kFrameBorder);
    EXPECT_EQ(FramePixel(h, 298, 100), kFrameBorder);
    EXPECT_EQ(FramePixel(h, 150, 198), kFrameBorder);
    EXPECT_FALSE(Shows(h.hwnd(), 0, 0));
    EXPECT_TRUE(Shows(h.hwnd(), 150, 100));
}

TEST(Frame, TitleAndBackgroundKinds) {
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    // GetSysColor returns 0x00BBGGRR; repacking it as 0xRRGGBB matches ImagePixel's order.
    const DWORD buttonFace = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    struct Case {
        const char* name;
        long titleGradient, backGradient;
        bool showTitle;
        DWORD at20x8, at30x100;
    } cases[] = {
        {"flat title in TitleColor1", 0, 2, true, 0x215AC8, kBackAtRow100},
        {"title row by row", 2, 2, true, 0x678DD5, kBackAtRow100},
        {"title column by column for any other value", 5, 2, true, kTitleAt20, kBackAtRow100},
        {"no title: the ramp starts at row 0", 1, 2, false, 0xFAFAFA, kBackAtRow100},
        {"no title, flat background below the title height", 1, 0, false, buttonFace, 0xFBFBFB},
        {"background column by column", 1, 1, true, kTitleAt20, 0xF8F8F8},   // 251 - 31 x 30 / 300
    };
    // Each case loads the title and background kinds from a bag: title gradient 0 is flat, 2 is
    // row by row and any other value tested is column by column. Without a title the background
    // ramp starts at row 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bag bag{{L"TitleGradient", Variant(c.titleGradient)}, {L"BackGradient", Variant(c.backGradient)},
                {L"ShowTitle", Variant(c.showTitle)}};
        Hosted h(kFrame, kFrameEvents, &bag, kFramePlace);
        EXPECT_EQ(FramePixel(h, 20, 8), c.at20x8);
        EXPECT_EQ(FramePixel(h, 30, 100), c.at30x100);
    }
}

// BackStyle 0 leaves the window region holding only the title band, the border and the picture, so
// the background area is not shown and BackColor1 paints nothing there. BackStyle 1 restores it.
TEST(Frame, TransparentShowsOnlyTitleBorderAndPicture) {
    Bag bag{{L"BackStyle", Variant(0L)}, {L"BackColor1", Variant(0xFFL)}};
    Hosted h(kFrame, kFrameEvents, &bag, kFramePlace);
    ASSERT_EQ(PutRef(h, kFrPicture, PictureOf(RGB(255, 0, 0), 16, 16)), S_OK);
    EXPECT_TRUE(Shows(h.hwnd(), 20, 8)) << "the title band";
    EXPECT_TRUE(Shows(h.hwnd(), 0, 100)) << "the border";
    EXPECT_TRUE(Shows(h.hwnd(), 10, 8)) << "the picture";
    EXPECT_FALSE(Shows(h.hwnd(), 150, 100)) << "no background";
    EXPECT_NE(FramePixel(h, 150, 100), 0xFF0000u) << "BackColor1 has no effect";
    ASSERT_EQ(h.Put(kFrBackStyle, Variant(1L)), S_OK);
    EXPECT_TRUE(Shows(h.hwnd(), 150, 100)) << "opaque again";
}

// With the defaults a 16 x 16 picture stands at Left 44, Top 5 twips
// (pixel 3, 0); right-justified at 4216 twips (pixel 281).
TEST(Frame, PictureColourGreyOrKeptByState) {
    struct Case {
        const char* name;
        long alignment;
        bool grayWhenDisabled;
        std::vector<std::pair<DISPID, Variant>> lets;   // after the picture is shown
        int x;
        DWORD colour;
    } cases[] = {
        {"left", 0, true, {}, 10, 0xFF0000},
        {"right", 1, true, {}, 288, 0xFF0000},
        {"disabled: grey", 0, true, {{kFrEnabled, Variant(false)}}, 10, 0x555555},
        {"disabled in colour", 0, false, {{kFrEnabled, Variant(false)}}, 10, 0xFF0000},
        {"no title: kept as it was", 0, true, {{kFrShowTitle, Variant(false)}, {kFrEnabled, Variant(false)}}, 10,
         0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bag bag{{L"PictureAlignment", Variant(c.alignment)}, {L"GrayPictureWhenDisabled", Variant(c.grayWhenDisabled)},
                {L"Caption", Variant(L"")}};
        Hosted h(kFrame, kFrameEvents, &bag, kFramePlace);
        ASSERT_EQ(PutRef(h, kFrPicture, PictureOf(RGB(255, 0, 0), 16, 16)), S_OK);
        // The lets run after the picture is put, so they change a picture already shown. Pixel (10
        // or 288, 8) lies inside the picture, which spans columns 3 to 18 on the left and 281 to
        // 296 on the right. Hiding the title before disabling leaves the picture in colour.
        for (const auto& [id, v] : c.lets) ASSERT_EQ(h.Put(id, v), S_OK);
        EXPECT_EQ(FramePixel(h, c.x, 8), c.colour);
    }
    // With no bag the picture spans columns 3 to 18 and rows 0 to 15; the last two checks sit one
    // pixel outside it.
    Hosted h(kFrame, kFrameEvents, nullptr, kFramePlace);
    ASSERT_EQ(PutRef(h, kFrPicture, PictureOf(RGB(255, 0, 0), 16, 16)), S_OK);
    EXPECT_EQ(FramePixel(h, 3, 0), 0xFF0000u);
    EXPECT_EQ(FramePixel(h, 18, 15), 0xFF0000u);
    EXPECT_NE(FramePixel(h, 19, 8), 0xFF0000u);
    EXPECT_NE(FramePixel(h, 2, 8), 0xFF0000u);
}

// While UnRefreshControl is on, Refresh leaves the old background; once it is off again, Refresh
// paints red.
TEST(Frame, SquareCornersResetTheShapeAndUnRefreshHoldsPaints) {
    Hosted h(kFrame, kFrameEvents, nullptr, kFramePlace);
    ASSERT_EQ(h.Put(kFrBreakCorner, Variant(false)), S_OK);
    EXPECT_TRUE(Shows(h.hwnd(), 0, 0));
    EXPECT_EQ(FramePixel(h, 0, 0), kFrameBorder);
    ASSERT_EQ(h.Put(kFrUnRefresh, Variant(true)), S_OK);
    ASSERT_EQ(h.Put(kFrBackGradient, Variant(0L)), S_OK);
    ASSERT_EQ(h.Put(kFrBackColor1, Variant(0xFFL)), S_OK);
    EXPECT_EQ(h.Call(kFrRefresh), S_OK);
    EXPECT_EQ(FramePixel(h, 150, 100), kBackAtRow100);
    ASSERT_EQ(h.Put(kFrUnRefresh, Variant(false)), S_OK);
    EXPECT_EQ(h.Call(kFrRefresh), S_OK);
    EXPECT_EQ(FramePixel(h, 150, 100), 0xFF0000u);
    Bag saved;
    h.Save(saved);
    // UnRefreshControl, back at false, is not among the saved keys, while BreakCorner, turned off,
    // is.
    EXPECT_EQ(Keys(saved), (std::vector<std::wstring>{L"BackColor1", L"BackGradient", L"BreakCorner"}));
}

// The picture's placement keys load and are stored back in their order, by
// the frame and by both buttons.
TEST(FrameAndButtons, PicturePlacementLoadsAndIsStoredInOrder) {
    struct Case {
        const char* name;
        const CLSID& clsid;
        const IID& events;
        RECT place;
    } cases[] = {
        {"frame", kFrame, kFrameEvents, kFramePlace},
        {"command", kCommand, kCommandEvents, kButtonPlace},
        {"toggle", kToggle, kToggleEvents, kButtonPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bag bag{{L"PictureAlignment", Variant(1L)},
                {L"DisplayPicture", Variant(false)},
                {L"PictureOffsetX", Variant(3L)},
                {L"PictureOffsetY", Variant(4L)},
                {L"GrayPictureWhenDisabled", Variant(false)}};
        // Each control is loaded from the bag and saved at once, and must write the five keys back
        // in the same order with the same values.
        Hosted h(c.clsid, c.events, &bag, c.place);
        Bag saved;
        h.Save(saved);
        EXPECT_EQ(Keys(saved), (std::vector<std::wstring>{L"PictureAlignment", L"DisplayPicture", L"PictureOffsetX",
                                                          L"PictureOffsetY", L"GrayPictureWhenDisabled"}));
        ASSERT_TRUE(saved.Find(L"PictureOffsetX") && saved.Find(L"PictureOffsetY") &&
                    saved.Find(L"PictureAlignment"));
        EXPECT_EQ(saved.Find(L"PictureAlignment")->lVal, 1);
        EXPECT_EQ(saved.Find(L"PictureOffsetX")->lVal, 3);
        EXPECT_EQ(saved.Find(L"PictureOffsetY")->lVal, 4);
    }
}

// A disabled frame still raises every event. The press gives id 7 with Point(2, 3) as 30, 45
// twips, then 5 and 6 for the leave and the wheel, and 1, 2 and 3 for key-down, char and key-up,
// with 65 for 'A' and 97 for 'a'. The frame numbers its events differently from the buttons.
TEST(Frame, MouseAndKeyEventsWhateverEnabledSays) {
    Bag bag{{L"Enabled", Variant(false)}};
    Hosted h(kFrame, kFrameEvents, &bag, kFramePlace);
    h.TakeEvents();
    SendMessageW(h.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(2, 3));
    SendMessageW(h.hwnd(), WM_MOUSELEAVE, 0, 0);
    SendMessageW(h.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    SendMessageW(h.hwnd(), WM_KEYDOWN, 'A', 0);
    SendMessageW(h.hwnd(), WM_CHAR, 'a', 0);
    SendMessageW(h.hwnd(), WM_KEYUP, 'A', 0);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"7(1,0,0,30,45)", L"5", L"6(1)", L"1(65,0)", L"2(97)",
                                                         L"3(65,0)"}));
    EXPECT_TRUE(IsWindowEnabled(h.hwnd())) << "the frame's own window stays enabled";
}

// ---- the frame on a form ---------------------------------------------------

const char kFrameForm[] =
    "Begin Form Host\n"
    "    ScaleMode = 3\n"
    "    Width = 9000\n"
    "    Height = 7000\n"
    "    Begin CommandButton Before\n"
    "        Left = 150\n        Top = 150\n        Width = 1200\n        Height = 375\n        TabIndex = 0\n"
    "    End\n"
    "    Begin Tessavo.nxFrame Frame1 {72FC0DC7-D0E9-42E9-BF75-C8B7A68BC37B}\n"
    "        Left = 150\n        Top = 600\n        Width = 4500\n        Height = 3000\n        TabIndex = 1\n"
    "        Begin Tessavo.nxCheck Check1 {37054797-C686-4B56-BF0B-807CFF3129C0}\n"
    "            Left = 150\n            Top = 450\n            Width = 2400\n            Height = 300\n"
    "            TabIndex = 2\n"
    "        End\n"
    "        Begin CommandButton Go\n"
    "            Caption = \"&Go\"\n"
    "            Left = 150\n            Top = 900\n            Width = 1200\n            Height = 375\n"
    "            TabIndex = 3\n"
    "        End\n"
    "        Begin Tessavo.nxFrame Inner {72FC0DC7-D0E9-42E9-BF75-C8B7A68BC37B}\n"
    "            Left = 150\n            Top = 1500\n            Width = 3000\n            Height = 1200\n"
    "            TabIndex = 4\n"
    "            Begin Tessavo.nxCommand Deep {2F3696C6-1B48-4D90-9BE7-9ECBBBB109F9}\n"
    "                Left = 150\n                Top = 450\n                Width = 1200\n"
    "                Height = 375\n                TabIndex = 5\n"
    "            End\n"
    "        End\n"
    "    End\n"
    "    Begin CommandButton After\n"
    "        Left = 150\n        Top = 3900\n        Width = 1200\n        Height = 375\n        TabIndex = 6\n"
    "    End\n"
    // Two frames of one name (a control array): each passes Enabled to its own.
    "    Begin Tessavo.nxFrame Twin(0) {72FC0DC7-D0E9-42E9-BF75-C8B7A68BC37B}\n"
    "                Left = 4800\n        Top = 150\n        Width = 3000\n        Height = 1500\n"
    "        TabIndex = 7\n"
    "        Begin Tessavo.nxCheck TwinCheck(0) {37054797-C686-4B56-BF0B-807CFF3129C0}\n"
    "                        Left = 150\n            Top = 450\n            Width = 2400\n"
    "            Height = 300\n            TabIndex = 8\n"
    "        End\n"
    "    End\n"
    "    Begin Tessavo.nxFrame Twin(1) {72FC0DC7-D0E9-42E9-BF75-C8B7A68BC37B}\n"
    "                Left = 4800\n        Top = 1800\n        Width = 3000\n        Height = 1500\n"
    "        TabIndex = 9\n"
    "        Begin Tessavo.nxCheck TwinCheck(1) {37054797-C686-4B56-BF0B-807CFF3129C0}\n"
    "                        Left = 150\n            Top = 450\n            Width = 2400\n"
    "            Height = 300\n            TabIndex = 10\n"
    "        End\n"
    "    End\n"
    "End\n";

// Builds the form from kFrameForm and logs Go's Click and Frame1's MouseDown, so the tests can see
// which handlers ran.
class FrameForm : public rt::forms::Form {
public:
    FrameForm() : Form(rt::forms::ParseDefinition(kFrameForm, L"frame.frm")) {
        On(L"Go", L"Click", [this](rt::forms::EventArgs&) { log.push_back(L"Go.Click"); });
        On(L"Frame1", L"MouseDown", [this](rt::forms::EventArgs&) { log.push_back(L"Frame1.MouseDown"); });
    }
    std::vector<std::wstring> log;
};

class FrameOnAForm : public ::testing::Test {
protected:
    // Registers the frame, check and command class objects in this process, so the form's Begin
    // lines that name those class ids can create them. The cookies are kept for revoking in
    // TearDown.
    void SetUp() override {
        for (const CLSID* clsid : {&kFrame, &kCheck, &kCommand}) {
            rt::com::Ptr<IClassFactory> factory;
            ASSERT_EQ(Server().ClassObject(*clsid, factory.Put()), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(*clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                      S_OK);
            cookies_.push_back(cookie);
        }
        // Keeps the run going when this form is destroyed; TearDown turns the setting back on.
        rt::forms::SetQuitWhenNoFormLeft(false);
        rt::forms::SetLogFilePath(svtest::ExeDir() + L"\\tessavo_frame_test.log");
        form_ = std::make_unique<FrameForm>();
        ASSERT_TRUE(form_->Load());
        form_->Show();
    }
    // The form goes first and DoEvents pumps what its destruction posted; only then are the class
    // objects revoked.
    void TearDown() override {
        form_.reset();
        rt::forms::DoEvents();
        for (DWORD c : cookies_) CoRevokeClassObject(c);
        rt::forms::SetQuitWhenNoFormLeft(true);
    }
    FrameForm& f() { return *form_; }
    // The index goes to Ctl: the array tests pass 0 or 1 for Twin and TwinCheck, and every other
    // call keeps -1.
    rt::forms::ComControl& Com(const wchar_t* name, int index = -1) {
        return f().Ctl<rt::forms::ComControl>(name, index);
    }
    // Reads Enabled through the control's object; when no boolean comes back, the control counts
    // as enabled.
    bool Enabled(const wchar_t* name, int index = -1) { return Com(name, index).Object().Get(L"Enabled")->ToBool().value_or(true); }
    // Imitates the message loop: the form's PreTranslate sees the key first, and if it takes the
    // key the message is neither translated nor dispatched; otherwise it goes to the focused
    // window.
    void Key(UINT message, WPARAM key, LPARAM lParam = 0) {
        MSG m{GetFocus(), message, key, lParam};
        if (f().PreTranslate(m)) return;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    std::wstring Focused() {
        rt::forms::Control* c = f().FocusedControl();
        return c ? c->Name() : L"<none>";
    }

    std::vector<DWORD> cookies_;
    std::unique_ptr<FrameForm> form_;
};

TEST_F(FrameOnAForm, EnabledPassesToEveryControlInsideNestedFramesToo) {
    ASSERT_EQ(GetParent(f()(L"Check1").hWnd()), Com(L"Frame1").hWnd());
    // Disabling Frame1 reaches the nxCheck's Enabled, the window of the intrinsic Go button, the
    // inner frame and, through it, Deep. The frame's own window stays enabled, so it still raises
    // MouseDown.
    ASSERT_TRUE(Com(L"Frame1").Object().Put(L"Enabled", Variant(false)));
    EXPECT_FALSE(Enabled(L"Check1"));
    EXPECT_FALSE(IsWindowEnabled(f()(L"Check1").hWnd()));
    EXPECT_FALSE(IsWindowEnabled(f()(L"Go").hWnd()));
    EXPECT_FALSE(Enabled(L"Inner"));
    EXPECT_FALSE(Enabled(L"Deep")) << "the inner frame passes it on";
    EXPECT_TRUE(IsWindowEnabled(Com(L"Frame1").hWnd())) << "the frame's own window stays enabled";
    EXPECT_TRUE(Enabled(L"TwinCheck", 0)) << "controls outside the frame are left alone";
    SendMessageW(Com(L"Frame1").hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    EXPECT_EQ(f().log, std::vector<std::wstring>{L"Frame1.MouseDown"}) << "the frame still raises its events";
    // Enabling Frame1 again restores every control it had disabled.
    ASSERT_TRUE(Com(L"Frame1").Object().Put(L"Enabled", Variant(true)));
    EXPECT_TRUE(Enabled(L"Check1"));
    EXPECT_TRUE(Enabled(L"Deep"));
    EXPECT_TRUE(IsWindowEnabled(f()(L"Go").hWnd()));
}

// Frames of one name are told apart by what they are, not by their name.
TEST_F(FrameOnAForm, EachFrameOfAnArrayPassesEnabledToItsOwn) {
    // Disabling Twin(0) changes only TwinCheck(0), even though both checks share a name and both
    // frames share one too.
    ASSERT_TRUE(Com(L"Twin", 0).Object().Put(L"Enabled", Variant(false)));
    EXPECT_FALSE(Enabled(L"TwinCheck", 0));
    EXPECT_TRUE(Enabled(L"TwinCheck", 1));
    EXPECT_TRUE(Enabled(L"Check1"));
}

TEST_F(FrameOnAForm, TabAndAccessKeysPassThroughTheFrame) {
    f()(L"Before").SetFocus();
    std::vector<std::wstring> visited;
    // Seven Tabs from Before follow TabIndex. The frames themselves take the focus, then the
    // controls inside them, nested ones included, and Twin(0) comes after After.
    for (int i = 0; i < 7; ++i) {
        Key(WM_KEYDOWN, VK_TAB);
        visited.push_back(Focused());
    }
    EXPECT_EQ(visited, (std::vector<std::wstring>{L"Frame1", L"Check1", L"Go", L"Inner", L"Deep", L"After",
                                                  L"Twin"}));
    f()(L"After").SetFocus();
    // Bit 29 of lParam marks Alt as held, so 'G' matches the & in Go's caption. The access key
    // both clicks Go and moves the focus onto it, though Go sits inside the frame.
    Key(WM_SYSKEYDOWN, 'G', 1 << 29);
    EXPECT_EQ(f().log, std::vector<std::wstring>{L"Go.Click"}) << "Alt+G presses the button inside the frame";
    EXPECT_EQ(Focused(), L"Go");
}

}  // namespace
}  // namespace tvtest
