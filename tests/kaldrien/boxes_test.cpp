// The picture-strip boxes Qd_CheckBox and Qd_OptionButton through
// Kaldrien.ocx: frames shown for each state (read from the control's
// pixels), clicks, keys and mouse events of the parts, hover polling with the
// cursor, stored properties in their order, and option groups on a window.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/kaldrien_ids.h"

namespace ktest {
namespace {

// Border colours of the built-in check strip, the ring drawn around it while hovered, and the
// white that marks an unfilled tick or centre pixel.
constexpr COLORREF kCheckBorder = RGB(78, 160, 209), kPaleBorder = RGB(215, 217, 255);
constexpr COLORREF kHoverRing = RGB(133, 228, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The frame of the built-in check strip shown with its top left at (x, y).
int CheckFrameAt(const Picture& p, int x, int y) {
    // Reads the border one pixel inside the corner, a tick pixel and the centre. A coloured centre
    // means grayed (kind 2), else a coloured tick means checked (1), else unchecked (0).
    const COLORREF border = p.At(x + 1, y + 1);
    const COLORREF tick = p.At(x + 6, y + 9);
    const int kind = p.At(x + 7, y + 7) != kWhite ? 2 : tick != kWhite ? 1 : 0;
    // A pale border gives the disabled frames 6 to 8, and any border that is neither colour gives
    // -1 so a misplaced box never matches a frame.
    if (border == kPaleBorder) return 6 + kind;
    if (border != kCheckBorder) return -1;
    // The check border gives 0 to 2, or 3 to 5 when the corner shows the hover ring. Example:
    // hovered and checked, the corner is kHoverRing, the tick coloured and the centre white, so 3
    // + 1 = 4.
    return (p.At(x, y) == kHoverRing ? 3 : 0) + kind;
}

// The frame of the built-in option strip shown with its top left at (x, y).
int OptionFrameAt(const Picture& p, int x, int y) {
    // The ring is read at the left edge halfway down and the dot at the centre; gray gives the
    // disabled frames 0 and 1, blue the normal frames 2 and 3, bright blue the hover frames 4 and
    // 5, each plus one when selected.
    const COLORREF ring = p.At(x, y + 7), dot = p.At(x + 7, y + 7);
    const int selected = dot != kWhite ? 1 : 0;
    if (ring == RGB(160, 160, 160)) return selected;
    if (ring == RGB(78, 160, 209)) return 2 + selected;
    if (ring == RGB(60, 170, 255)) return 4 + selected;
    return -1;
}

// Each test gets its own Server; SetUp stops the test at once when the library did not load.
class Boxes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(lib_.module(), nullptr) << "Kaldrien.ocx beside the test"; }
    // The default position is 160 by 25 pixels (40 high for Option); EXPECT rather than ASSERT is
    // used because GoogleTest's ASSERT cannot appear in a function that returns a value.
    std::unique_ptr<Hosted> Check(RECT pos = {10, 10, 170, 35}) {
        auto h = std::make_unique<Hosted>(lib_, kCheck, pos, nullptr, Sink::Handler{}, L"Qd_CheckBox1");
        EXPECT_NE(h->hwnd, nullptr);
        return h;
    }
    std::unique_ptr<Hosted> Option(RECT pos = {10, 10, 170, 50}) {
        auto h = std::make_unique<Hosted>(lib_, kOption, pos, nullptr, Sink::Handler{}, L"Qd_OptionButton1");
        EXPECT_NE(h->hwnd, nullptr);
        return h;
    }
    Server lib_;
};

// ---- Qd_CheckBox -------------------------------------------------------------

TEST_F(Boxes, CheckBoxShowsTheFrameOfItsValueAndEnabledState) {
    auto h = Check();   // 25 pixels high: the box at (0, 5)
    struct Step {
        const char* what;
        std::function<void()> act;
        long value;
        int frame, clicks;
    } steps[] = {
        {"new", [] {}, 0, 0, 0},
        {"click", [&] { h->Click(60, 12); }, 1, 1, 1},
        {"click again", [&] { h->Click(5, 10); }, 0, 0, 2},
        {"value 2 in code", [&] { h->Put(check::kValue, Variant(2L)); }, 2, 2, 2},
        {"click on grayed", [&] { h->Click(60, 12); }, 0, 0, 3},
        {"value 7", [&] { h->Put(check::kValue, Variant(7L)); }, 7, 2, 3},
        {"disabled", [&] { h->Put(check::kEnabled, Variant(false)); }, 7, 8, 3},
        {"value 1 disabled", [&] { h->Put(check::kValue, Variant(1L)); }, 1, 7, 3},
        {"value 0 disabled", [&] { h->Put(check::kValue, Variant(0L)); }, 0, 6, 3},
        {"enabled, checked", [&] {
             // Enabled is restored first so that value 1 shows the normal checked frame 1 rather
             // than the disabled 7.
             h->Put(check::kEnabled, Variant(true));
             h->Put(check::kValue, Variant(1L));
         }, 1, 1, 3},
        // the second press of a double click is not a click
        {"double click", [&] {
             // This Click turns value 1 into 0 and counts the fourth click; the double-click press
             // and its release that follow change neither the value nor the count.
             h->Click(60, 12);
             h->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 12));
             h->Send(WM_LBUTTONUP, 0, MAKELPARAM(60, 12));
         }, 0, 0, 4},
    };
    // Every step acts, then checks the stored value, the frame read from the pixels and the
    // running click count, so a step's expectations depend on all the steps before it.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(h->Get(check::kValue).ToLong(), s.value) << s.what;
        EXPECT_EQ(CheckFrameAt(Picture(*h), 0, 5), s.frame) << s.what;
        EXPECT_EQ(h->Count(check::kClick), s.clicks) << s.what;
    }
}

// The box is 15 pixels wide: in a 160-pixel control aligned right it starts at 160 - 15 = 145, and
// in 25 pixels it is centred at (25 - 15) / 2 = 5.
TEST_F(Boxes, CheckBoxPlacesBoxAndCaptionForTheAlignment) {
    auto h = Check({10, 10, 170, 35});
    EXPECT_EQ(CheckFrameAt(Picture(*h), 0, 5), 0);
    ASSERT_EQ(h->Put(check::kCheckAlignment, Variant(1L)), S_OK);
    EXPECT_EQ(h->Get(check::kCheckAlignment).ToLong(), 1);
    Picture right(*h);
    // The pixel just inside the left side must match plain surface taken from the top row, where
    // neither box nor caption reaches.
    EXPECT_EQ(CheckFrameAt(right, 145, 5), 0) << "box at the right edge";
    EXPECT_EQ(right.At(1, 6), right.At(100, 1)) << "no box on the left";
    // A new size keeps it there and centres it down again (40 pixels: top 12).
    RECT bigger{10, 10, 210, 50};
    // SetObjectRects resizes in place to 200 by 40: the box moves to 200 - 15 = 185 and down to
    // (40 - 15) / 2, rounded down to 12.
    Ptr<IOleInPlaceObject> ip = h->d.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    ip->SetObjectRects(&bigger, &bigger);
    EXPECT_EQ(CheckFrameAt(Picture(*h), 185, 12), 0);
}

// Coordinates arrive as twips at 15 per pixel, measured from the part under the pointer: (3, 9) on
// the strip, whose box starts at y 5, gives (45, 60); (20, 8) on the caption at (16, 6) gives (60,
// 30).
TEST_F(Boxes, CheckBoxMouseEventsCarryTheCoordinatesOfThePartUnderThePointer) {
    auto h = Check();
    struct Case {
        int x, y;
        float ex, ey;
    } cases[] = {
        {100, 2, 100 * 15, 2 * 15},      // the surface: twips
        {3, 9, 3 * 15, 4 * 15},          // the strip: twips from its origin (frame 0)
        {20, 8, 4 * 15, (8 - 6) * 15},   // the caption at (16, 6): twips from its corner
    };
    // ClearEvents before each case, so the exact three-event sequence is checked per point;
    // args[0] is the button, args[2] and args[3] the x and y.
    for (const Case& c : cases) {
        h->ClearEvents();
        h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
        h->Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.x, c.y));
        h->Send(WM_RBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        ASSERT_EQ(h->Events(), (std::vector<DISPID>{check::kMouseMove, check::kMouseDown, check::kMouseUp}));
        const auto* down = h->Last(check::kMouseDown);
        EXPECT_EQ(down->args[0].ToLong(), 2) << "right button";
        EXPECT_FLOAT_EQ(static_cast<float>(down->args[2].ToDouble()), c.ex) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(static_cast<float>(down->args[3].ToDouble()), c.ey) << c.x << "," << c.y;
    }
    // With frame 1 shown the strip's origin lies 15 pixels further left.
    h->Put(check::kValue, Variant(1L));
    // With value 1 the reported x of the same pixel becomes (3 + 15) * 15 = 270 twips; the button
    // is released afterwards so no press is left held.
    h->ClearEvents();
    h->Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 9));
    EXPECT_FLOAT_EQ(static_cast<float>(h->Last(check::kMouseDown)->args[2].ToDouble()), (3 + 15) * 15);
    h->Send(WM_RBUTTONUP, 0, MAKELPARAM(3, 9));
}

// Keys reach the control only with focus; each raises its key event with the virtual key in
// args[0], and neither space nor Enter changes the value.
TEST_F(Boxes, CheckBoxKeysRaiseKeyEventsAndChangeNothing) {
    auto h = Check();
    SetFocus(h->hwnd);
    h->ClearEvents();
    h->Send(WM_KEYDOWN, VK_SPACE, 0);
    h->Send(WM_CHAR, L' ', 0);
    h->Send(WM_KEYUP, VK_SPACE, 0);
    h->Send(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(h->Events(), (std::vector<DISPID>{check::kKeyDown, check::kKeyPress, check::kKeyUp, check::kKeyDown}));
    EXPECT_EQ(h->sink->events[0].args[0].ToLong(), VK_SPACE);
    EXPECT_EQ(h->sink->events[3].args[0].ToLong(), VK_RETURN);
    EXPECT_EQ(h->Get(check::kValue).ToLong(), 0);
}

TEST_F(Boxes, CheckBoxHoverFrameFollowsTheCursorAndLeaveComesOnce) {
    CursorLock lock;
    auto h = Check();
    const RECT r = h->ScreenRect();
    SetCursorPos(r.left + 60, r.top + 12);
    // MouseMove comes straight from the message; the hover frame 3 appears only later, from
    // polling the cursor, hence PumpUntil.
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(60, 12));
    EXPECT_EQ(h->Events(), std::vector<DISPID>{check::kMouseMove}) << "at once";
    EXPECT_TRUE(PumpUntil([&] { return CheckFrameAt(Picture(*h), 0, 5) == 3; })) << "hover frame";
    // The click paints the plain checked frame 1 at once, and the next poll, finding the cursor
    // still inside, brings back the hover look as 3 + 1 = 4.
    h->Click(60, 12);
    EXPECT_EQ(CheckFrameAt(Picture(*h), 0, 5), 1);
    EXPECT_TRUE(PumpUntil([&] { return CheckFrameAt(Picture(*h), 0, 5) == 4; }));
    // Leaving raises MouseLeave once, with the cursor's screen coordinates in args[0] and args[1],
    // and the frame drops back to 1.
    SetCursorPos(r.right + 30, r.bottom + 20);
    EXPECT_TRUE(PumpUntil([&] { return h->Count(check::kMouseLeave) == 1; }));
    EXPECT_EQ(CheckFrameAt(Picture(*h), 0, 5), 1);
    const auto* leave = h->Last(check::kMouseLeave);
    EXPECT_EQ(leave->args[0].ToLong(), r.right + 30);
    EXPECT_EQ(leave->args[1].ToLong(), r.bottom + 20);
    // On the edge of the window counts as outside.
    SetCursorPos(r.left, r.top + 12);
    // The cursor sits exactly on the left edge, which counts as outside, so polling raises a
    // second MouseLeave.
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(0, 12));
    EXPECT_TRUE(PumpUntil([&] { return h->Count(check::kMouseLeave) == 2; }));
}

TEST_F(Boxes, ADisabledCheckBoxShowsNoHoverLookAndRaisesNoLeave) {
    CursorLock lock;
    auto h = Check();
    const RECT r = h->ScreenRect();
    SetCursorPos(r.left + 60, r.top + 12);
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(60, 12));
    ASSERT_TRUE(PumpUntil([&] { return CheckFrameAt(Picture(*h), 0, 5) == 3; }));
    // Disabling replaces the hover frame 3 with the pale unchecked frame 6 at once; afterwards
    // leaving raises no MouseLeave within 400 ms.
    h->Put(check::kEnabled, Variant(false));
    EXPECT_EQ(CheckFrameAt(Picture(*h), 0, 5), 6);
    SetCursorPos(r.right + 30, r.bottom + 20);
    EXPECT_FALSE(HappensWithin([&] { return h->Count(check::kMouseLeave) > 0; }, 400));
    EXPECT_EQ(CheckFrameAt(Picture(*h), 0, 5), 6);
}

// Save returns a bag the caller owns, taken over by Adopt; Keys lists the stored names in write
// order, repeats included.
TEST_F(Boxes, CheckBoxStoredPropertiesKeepTheirOrderAndRoundTrip) {
    auto h = Check();
    {   // a new instance: the white surface, the strip's button-face background, its caption, the size
        Ptr<rt::control::MemoryPropertyBag> bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
        EXPECT_EQ(Keys(bag.get()), (std::vector<std::wstring>{L"BackColor", L"BackColor", L"Caption", L"FontSize"}));
        EXPECT_EQ(Variant(*bag->Find(L"Caption")).ToString(), L"QdCheck1");
    }
    h->Put(check::kEnabled, Variant(false));
    h->Put(check::kValue, Variant(2L));
    h->Put(check::kBackColor, Variant(0x123456L));
    h->Put(check::kCheckAlignment, Variant(1L));
    h->Put(check::kCaption, Variant(L"同意"));
    h->Put(check::kFontSize, Variant(12.0f));
    h->Put(check::kForeColor, Variant(0x654321L));
    Ptr<rt::control::MemoryPropertyBag> bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
    // With every property changed, BackColor is written three times and Font follows FontSize; the
    // order must match exactly.
    EXPECT_EQ(Keys(bag.get()), (std::vector<std::wstring>{L"Enabled", L"Value", L"BackColor", L"BackColor",
                                                     L"BackColor", L"CheckAlignment", L"Caption", L"FontSize",
                                                     L"Font", L"ForeColor"}));
    Hosted loaded(lib_, kCheck, {10, 10, 170, 35}, bag.get());
    EXPECT_FALSE(loaded.Get(check::kEnabled).ToBool(true));
    EXPECT_EQ(loaded.Get(check::kValue).ToLong(), 2);
    EXPECT_EQ(loaded.Get(check::kBackColor).ToLong(), 0x123456);
    EXPECT_EQ(loaded.Get(check::kCheckAlignment).ToLong(), 1);
    EXPECT_EQ(loaded.Get(check::kCaption).ToString(), L"同意");
    EXPECT_FLOAT_EQ(static_cast<float>(loaded.Get(check::kFontSize).ToDouble()), 12.0f);
    EXPECT_EQ(loaded.Get(check::kForeColor).ToLong(), 0x654321);
    // Loaded from the bag, value 2 while disabled shows frame 6 + 2 = 8, and the box sits at x 145
    // because the alignment came back as 1.
    EXPECT_EQ(CheckFrameAt(Picture(loaded), 145, 5), 8) << "disabled grayed, box on the right";

    // An empty bag: the read defaults.
    Ptr<rt::control::MemoryPropertyBag> empty = Ptr<rt::control::MemoryPropertyBag>::Adopt(
        rt::control::MemoryPropertyBag::Create());
    // An empty bag gives the read defaults, which differ from a new instance: the caption is
    // Check1 here but QdCheck1 when saved new.
    Hosted plain(lib_, kCheck, {10, 10, 170, 35}, empty.get());
    EXPECT_EQ(plain.Get(check::kCaption).ToString(), L"Check1");
    EXPECT_FLOAT_EQ(static_cast<float>(plain.Get(check::kFontSize).ToDouble()), 9.0f);
    EXPECT_EQ(plain.Get(check::kBackColor).ToLong(), static_cast<long>(0x80000005));
}

// Each refused value returns a failure and leaves the stored one untouched: a colour with the high
// byte 0x7F, a negative font size, and a reference that is the control's own dispatch instead of a
// picture.
TEST_F(Boxes, CheckBoxRefusesWhatItCannotTakeAndKeepsItsState) {
    auto h = Check();
    h->Put(check::kBackColor, Variant(0x00FF0000L));
    EXPECT_NE(h->Put(check::kBackColor, Variant(static_cast<long>(0x7F000000))), S_OK);
    EXPECT_EQ(h->Get(check::kBackColor).ToLong(), 0x00FF0000);
    EXPECT_NE(h->Put(check::kFontSize, Variant(-3.0f)), S_OK);
    EXPECT_GT(h->Get(check::kFontSize).ToDouble(), 0);
    EXPECT_NE(h->PutRef(check::kCheckPicture, h->d.get()), S_OK) << "not a picture";
    EXPECT_EQ(CheckFrameAt(Picture(*h), 0, 5), 0) << "the strip stays";
}

// ---- Qd_OptionButton -------------------------------------------------------------

TEST_F(Boxes, OptionButtonShowsTheFrameOfItsSelectionAndEnabledState) {
    // The box is centred at (40 - 15) / 2 = 12. A new button is enabled and unselected, frame 2;
    // clicking one already selected keeps it selected but still counts a click.
    auto h = Option();   // 40 pixels high: the box at (0, 12)
    struct Step {
        const char* what;
        std::function<void()> act;
        bool value;
        int frame, clicks;
    } steps[] = {
        {"new", [] {}, false, 2, 0},
        {"value in code", [&] { h->Put(option::kValue, Variant(true)); }, true, 3, 0},
        {"disabled", [&] { h->Put(option::kEnabled, Variant(false)); }, true, 1, 0},
        {"unselected disabled", [&] { h->Put(option::kValue, Variant(false)); }, false, 0, 0},
        {"enabled", [&] { h->Put(option::kEnabled, Variant(true)); }, false, 2, 0},
        {"click on the box", [&] { h->Click(5, 18); }, true, 3, 1},
        {"click again", [&] { h->Click(60, 20); }, true, 3, 2},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(h->Get(option::kValue).ToBool(), s.value) << s.what;
        EXPECT_EQ(OptionFrameAt(Picture(*h), 0, 12), s.frame) << s.what;
        EXPECT_EQ(h->Count(option::kClick), s.clicks) << s.what;
    }
    // Alignment 1 moves the box to the right edge, 160 - 15 = 145, keeping the selected frame 3.
    ASSERT_EQ(h->Put(option::kAlignment, Variant(1L)), S_OK);
    EXPECT_EQ(OptionFrameAt(Picture(*h), 145, 12), 3) << "box at the right edge";
}

// Only the plain surface raises mouse events; the box raises none and starts no hover, while the
// caption starts hover without an event.
TEST_F(Boxes, OptionButtonMouseEventsComeFromTheSurfaceOnlyAndHoverStartsFromTheCaption) {
    CursorLock lock;
    auto h = Option();
    const RECT r = h->ScreenRect();
    SetCursorPos(r.left + 5, r.top + 18);
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 18));   // the box: nothing
    h->Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 18));
    h->Send(WM_RBUTTONUP, 0, MAKELPARAM(5, 18));
    EXPECT_TRUE(h->Events().empty());
    // Waits 300 ms to show the hover frame 4 never appears while the pointer is over the box.
    EXPECT_FALSE(HappensWithin([&] { return OptionFrameAt(Picture(*h), 0, 12) == 4; }, 300)) << "no hover from the box";
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(60, 20));   // the caption: hover without an event
    EXPECT_TRUE(h->Events().empty());
    EXPECT_TRUE(PumpUntil([&] { return OptionFrameAt(Picture(*h), 0, 12) == 4; }));
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 1));   // the surface above the caption
    h->Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 1));
    h->Send(WM_RBUTTONUP, 0, MAKELPARAM(100, 1));
    EXPECT_EQ(h->Events(), (std::vector<DISPID>{option::kMouseMove, option::kMouseDown, option::kMouseUp}));
    // The surface point (100, 1) reports x as 100 * 15 = 1500 twips.
    EXPECT_FLOAT_EQ(static_cast<float>(h->Last(option::kMouseDown)->args[2].ToDouble()), 1500.0f);
    SetCursorPos(r.right + 30, r.bottom + 20);
    EXPECT_TRUE(PumpUntil([&] { return h->Count(option::kMouseLeave) == 1; }));
    EXPECT_EQ(OptionFrameAt(Picture(*h), 0, 12), 2);
}

// The option button stores Value before Enabled and its alignment under QdOptionAlignment, an
// order unlike the check box's.
TEST_F(Boxes, OptionButtonStoredPropertiesKeepTheirOrder) {
    auto h = Option();
    h->Put(option::kValue, Variant(true));
    h->Put(option::kEnabled, Variant(false));
    h->Put(option::kCaption, Variant(L"A"));
    h->Put(option::kBackColor, Variant(0x123456L));
    h->Put(option::kForeColor, Variant(0x654321L));
    h->Put(option::kAlignment, Variant(1L));
    Ptr<rt::control::MemoryPropertyBag> bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
    EXPECT_EQ(Keys(bag.get()), (std::vector<std::wstring>{L"Value", L"Enabled", L"Caption", L"BackColor", L"BackColor",
                                                     L"BackColor", L"ForeColor", L"QdOptionAlignment"}));
    Hosted loaded(lib_, kOption, {10, 10, 170, 50}, bag.get());
    EXPECT_TRUE(loaded.Get(option::kValue).ToBool());
    EXPECT_FALSE(loaded.Get(option::kEnabled).ToBool(true));
    EXPECT_EQ(loaded.Get(option::kCaption).ToString(), L"A");
    EXPECT_EQ(loaded.Get(option::kBackColor).ToLong(), 0x123456);
    EXPECT_EQ(loaded.Get(option::kAlignment).ToLong(), 1);
    // The loaded copy shows the disabled selected frame 1 at the right-edge position 145.
    EXPECT_EQ(OptionFrameAt(Picture(loaded), 145, 12), 1);

    Ptr<rt::control::MemoryPropertyBag> empty = Ptr<rt::control::MemoryPropertyBag>::Adopt(
        rt::control::MemoryPropertyBag::Create());
    Hosted plain(lib_, kOption, {10, 10, 170, 50}, empty.get());
    // An empty bag reads these caption and back colour defaults.
    EXPECT_EQ(plain.Get(option::kCaption).ToString(), L"opbb");
    EXPECT_EQ(plain.Get(option::kBackColor).ToLong(), static_cast<long>(0x80000009));
}

// Option buttons of one container form a group; another container's do not.
const char kGroups[] =
    "Begin Form Groups\n"
    "    ScaleMode = 3\n"
    "    Width = 9000\n"
    "    Height = 6000\n"
    "    Begin Frame Frame1\n"
    "        Left = 150\n"
    "        Top = 150\n"
    "        Width = 4500\n"
    "        Height = 3000\n"
    "        Begin Kaldrien.Qd_OptionButton Opt1 {623E994C-8866-469D-9144-D10843863114}\n"
    "            Left = 150\n"
    "            Top = 300\n"
    "            Width = 2400\n"
    "            Height = 375\n"
    "        End\n"
    "        Begin Kaldrien.Qd_OptionButton Opt2 {623E994C-8866-469D-9144-D10843863114}\n"
    "            Left = 150\n"
    "            Top = 900\n"
    "            Width = 2400\n"
    "            Height = 375\n"
    "        End\n"
    "        Begin Kaldrien.Qd_OptionButton Opt3 {623E994C-8866-469D-9144-D10843863114}\n"
    "            Left = 150\n"
    "            Top = 1500\n"
    "            Width = 2400\n"
    "            Height = 375\n"
    "            Value = True\n"
    "        End\n"
    "    End\n"
    "    Begin Kaldrien.Qd_OptionButton Opt4 {623E994C-8866-469D-9144-D10843863114}\n"
    "        Left = 5000\n"
    "        Top = 300\n"
    "        Width = 2400\n"
    "        Height = 375\n"
    "        Value = True\n"
    "    End\n"
    "End\n";

// The class object is registered so the form can create the option buttons by class ID;
// SetQuitWhenNoFormLeft is turned off for the test and back on at the end.
TEST_F(Boxes, ClickingAnOptionButtonClearsOnlyThoseOfItsContainer) {
    const DWORD cookie = RegisterClassObject(lib_, kOption.clsid);
    ASSERT_NE(cookie, 0u);
    rt::forms::SetQuitWhenNoFormLeft(false);
    {
        // The form lives in its own scope so it is destroyed before DoEvents runs and the class
        // object is revoked.
        rt::forms::Form f(rt::forms::ParseDefinition(kGroups, L"groups.frm"));
        int clicks = 0;
        f.On(L"Opt2", L"Click", [&](rt::forms::EventArgs&) { ++clicks; });
        ASSERT_TRUE(f.Load());
        f.Show();
        // Reads the value property of the named control through its COM object, by name rather
        // than by dispatch ID.
        auto value = [&](const wchar_t* name) {
            return *dynamic_cast<rt::forms::ComControl*>(f.Find(name))->Object().Get(L"value")->ToBool();
        };
        HWND opt2 = dynamic_cast<rt::forms::ComControl*>(f.Find(L"Opt2"))->hWnd();
        ASSERT_NE(opt2, nullptr);
        // A press and release on Opt2's caption area select it, raising its Click once.
        SendMessageW(opt2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 10));
        SendMessageW(opt2, WM_LBUTTONUP, 0, MAKELPARAM(60, 10));
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(value(L"Opt1"));
        EXPECT_TRUE(value(L"Opt2"));
        // Opt1 and Opt3 share Frame1 with Opt2 and are cleared; Opt4 sits on the form itself and
        // keeps True.
        EXPECT_FALSE(value(L"Opt3")) << "cleared in the same frame";
        EXPECT_TRUE(value(L"Opt4")) << "another container";
        // value in code clears nobody.
        dynamic_cast<rt::forms::ComControl*>(f.Find(L"Opt1"))->Object().Put(L"value", rt::com::Variant(true));
        EXPECT_TRUE(value(L"Opt1"));
        EXPECT_TRUE(value(L"Opt2"));
        f.Unload();
    }
    // Messages left after the unload are run before the class object is revoked.
    rt::forms::DoEvents();
    CoRevokeClassObject(cookie);
    rt::forms::SetQuitWhenNoFormLeft(true);
}

}  // namespace
}  // namespace ktest
