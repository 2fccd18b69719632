// VH_Scroll from Kaldrien.ocx: layout and pixels, the set rules of its
// properties, stored properties, and input through real window messages
// (arrows with their auto-repeat timer, the track, the thumb drag, keys).
#include <gtest/gtest.h>

#include "kaldrien/input/skin.h"
#include "tests/kaldrien/input_client.h"

namespace {

using namespace ktest;
using rt::control::MemoryPropertyBag;

// Member IDs of the control's properties, its Dwag method and its events, used with Put, Long,
// Invoke and Count below.
enum : DISPID {
    kDwag = 0x60030009, kOrientation = 0x68030008, kMax = 0x68030007, kMin = 0x68030006,
    kValue = 0x68030005, kLargeChange = 0x68030004, kSmallChange = 0x68030003, kEnabled = 0x68030002,
    kHwnd = 0x68030000,
    kChange = 1, kScrollEvent = 2, kKeyDown = 3, kKeyUp = 5, kMouseDown = 6, kMouseMove = 7, kMouseUp = 8,
};

constexpr DWORD kBorder = 0x86D5FD;         // RGB(134, 213, 253)
constexpr DWORD kBorderPressed = 0x55C1F7;  // RGB(85, 193, 247)
constexpr DWORD kTrackEdge = 0xF6F9FA;      // RGB(246, 249, 250)
// Colour of the arrow box, seen in the arrow's clear corner.
constexpr DWORD kArrowBack = 0xC0FFC0;

// Defaults of the stored properties: vertical, range 0 to 10 at value 0, both steps 1, enabled;
// tests override single fields with designated initializers.
struct Stored {
    long orientation = 1, max = 10, min = 0, value = 0, large = 1, small = 1;
    bool enabled = true;
};

// A bag with every stored property of the scroll bar (the caller releases it).
MemoryPropertyBag* BagOf(const Stored& s) {
    // The bag starts with the reference that the caller takes over and must release.
    MemoryPropertyBag* bag = MemoryPropertyBag::Create();
    const std::pair<const wchar_t*, long> longs[] = {{L"Orientation", s.orientation}, {L"Max", s.max},
                                                     {L"Min", s.min}, {L"Value", s.value},
                                                     {L"LargeChange", s.large}, {L"SmallChange", s.small}};
    // Each temporary Variant lives only until the end of its statement, while Append runs.
    for (const auto& [k, v] : longs) bag->Append(k, *Variant(v).get());
    // Enabled is appended last, matching the key order that Save writes.
    bag->Append(L"Enabled", *Variant(s.enabled).get());
    return bag;
}

// Sorvane's grid bar: 240 x 9360 twips, 16 x 624 pixels.
constexpr RECT kGridBar{0, 0, 16, 624};

class ScrollTest : public ::testing::Test {
protected:
    // Hosts a scroll bar loaded from a bag of the given stored values, by default at the grid
    // bar's size.
    std::unique_ptr<Hosted> Make(const Stored& s, RECT r = kGridBar) {
        MemoryPropertyBag* bag = BagOf(s);
        auto h = std::make_unique<Hosted>(server_, kScroll, r, bag);
        // This function's own reference to the bag is dropped once the Hosted object has been
        // built.
        bag->Release();
        return h;
    }
    // SendMessageW runs the control's handler before it returns, so each press has taken effect by
    // the next line; keys carries the MK_ button flags.
    static void Press(HWND h, UINT msg, int x, int y, WPARAM keys) { SendMessageW(h, msg, keys, Point(x, y)); }
    Server server_;
};

TEST_F(ScrollTest, PaintsArrowsTrackAndThumbAtTheValue) {
    auto bar = Make({.value = 3});
    ASSERT_TRUE(bar->d);
    ASSERT_EQ(bar->activated, S_OK);
    ASSERT_TRUE(bar->hwnd);
    EXPECT_EQ(bar->ClientSize().cx, 16);
    EXPECT_EQ(bar->ClientSize().cy, 624);
    // Renders the control into a 16 x 624 pixel image so single pixels can be checked.
    Drawing px(bar->d.get(), 16, 624);
    EXPECT_EQ(px.At(8, 0), kBorder) << "first arrow";
    EXPECT_EQ(px.At(0, 0), kArrowBack) << "its clear corner shows the arrow box";
    EXPECT_EQ(px.At(8, 623), kBorder) << "second arrow";
    EXPECT_EQ(px.At(0, 100), kTrackEdge) << "track above the thumb";
    // Value 3 of 10: the thumb's top at 240 + 2530.8 twips, 444 long.
    EXPECT_EQ(px.At(0, 184), kTrackEdge);
    EXPECT_EQ(px.At(0, 186), kBorder) << "thumb";
    EXPECT_EQ(px.At(0, 210), kBorder) << "thumb";
    // The thumb ends at 2770.8 + 444 = 3214.8 twips, about pixel 214.3.
    EXPECT_EQ(px.At(0, 213), kTrackEdge) << "the clear corner of its end cap";
    EXPECT_EQ(px.At(0, 216), kTrackEdge);

    // value = Max puts the thumb's end at the track's end.
    ASSERT_EQ(bar->Put(kValue, Variant(10L)), S_OK);
    // At value 10 the thumb starts at 240 + 8436 = 8676 twips (pixel 578.4) and ends at 9120 twips
    // (pixel 608), where the second arrow begins.
    Drawing end(bar->d.get(), 16, 624);
    EXPECT_EQ(end.At(0, 604), kBorder);
    EXPECT_EQ(end.At(8, 607), kBorder) << "its end cap";
    EXPECT_EQ(end.At(0, 576), kTrackEdge);
    // Only user input raises Change or Scroll; property puts raise no events.
    EXPECT_TRUE(bar->Events().empty()) << "setting value raises nothing";
}

TEST_F(ScrollTest, DegenerateStoredRangesDrawAFullThumb) {
    // Stored Min above Max, and a range whose double leaves 32 bits.
    const Stored cases[] = {{.max = 3, .min = 5}, {.max = 2147483647, .min = -2147483647 - 1, .value = -2147483647 - 1, .large = 0}};
    // Each case hosts a fresh bar, so neither depends on the other.
    for (const Stored& s : cases) {
        auto bar = Make(s);
        ASSERT_TRUE(bar->hwnd);
        // Unlike Put, loading applies none of the set rules.
        EXPECT_EQ(bar->Long(kMin), s.min) << "stored values are taken as they are";
        EXPECT_EQ(bar->Long(kMax), s.max);
        Drawing px(bar->d.get(), 16, 624);
        // Pixel 17 is just past the 16-pixel first arrow.
        EXPECT_EQ(px.At(0, 17), kBorder) << s.max << ": the thumb at the track's start";
        if (s.max < s.min) {
            EXPECT_EQ(px.At(0, 600), kBorder) << "and filling it";
        }
        // Input stays sane: a track click and a drag end at Min or Max.
        Press(bar->hwnd, WM_LBUTTONDOWN, 8, 600, MK_LBUTTON);
        Press(bar->hwnd, WM_LBUTTONUP, 8, 600, 0);
        // Whatever the range, the track click yields exactly one Change.
        EXPECT_EQ(bar->Count(kChange), 1);
    }
}

TEST_F(ScrollTest, SetRulesKeepMaxAboveMinAndStepsPositive) {
    // A horizontal bar, 133 x 16 pixels.
    auto bar = Make({.orientation = 0}, {0, 0, 133, 16});
    // id is the property put, put the value sent, and readId and want the property read back and
    // its expected value.
    struct Case { DISPID id; long put; DISPID readId; long want; };
    const Case cases[] = {
        {kMax, 0, kMax, 10},            // equal to Min: refused without error
        {kMax, -3, kMax, 10},
        {kMax, 1, kMax, 1},
        {kMax, 0, kMax, 1},             // Sorvane's Max = Max - 1 on a one-page result
        {kMin, 1, kMin, 0},             // equal to Max: refused
        {kMin, -4, kMin, -4},
        {kLargeChange, 0, kLargeChange, 1},
        {kLargeChange, -5, kLargeChange, 1},
        {kLargeChange, 7, kLargeChange, 7},
        {kSmallChange, 0, kSmallChange, 1},
        {kSmallChange, 3, kSmallChange, 3},
        {kValue, 50, kValue, 50},       // not confined to the range
    };
    // Notices records the member IDs the control announces as changed.
    Notices notices(bar->d.get());
    for (const Case& c : cases) {
        // Cleared per case so each Put must announce exactly its own ID.
        notices.ids.clear();
        // Every Put succeeds, even one the set rules refuse or alter.
        EXPECT_EQ(bar->Put(c.id, Variant(c.put)), S_OK) << std::hex << c.id << " " << std::dec << c.put;
        EXPECT_EQ(bar->Long(c.readId), c.want) << std::hex << c.id << " " << std::dec << c.put;
        EXPECT_EQ(notices.ids, std::vector<DISPID>{c.id}) << "notified also when refused or altered";
    }
    // The puts raise no events, only change notices.
    EXPECT_TRUE(bar->Events().empty());
}

TEST_F(ScrollTest, OrientationAndDwagFixTheThickness) {
    auto bar = Make({.orientation = 0}, {0, 0, 133, 16});
    EXPECT_EQ(bar->ClientSize().cx, 133);
    EXPECT_EQ(bar->ClientSize().cy, 16);
    // Turning upright swaps the sides: the width becomes 16 pixels, the bar's thickness.
    ASSERT_EQ(bar->Put(kOrientation, Variant(1L)), S_OK);
    EXPECT_EQ(bar->ClientSize().cx, 16);
    EXPECT_EQ(bar->ClientSize().cy, 32) << "the old height of 240 is raised to 480";

    ASSERT_EQ(bar->Put(kOrientation, Variant(0L)), S_OK);
    Call c;
    // Dwag called with one argument only.
    testctl::Invoke(bar->d.get(), kDwag, DISPATCH_METHOD, {*Variant(1L).get()}, c);
    EXPECT_EQ(c.hr, S_OK) << "without a page size: the control's own";
    EXPECT_EQ(bar->ClientSize().cx, 16) << "laid out upright";
    EXPECT_EQ(bar->Long(kOrientation), 0) << "while Orientation stays";

    // A page size below 1 is refused with an error and changes nothing.
    ASSERT_EQ(bar->Put(kOrientation, Variant(0L)), S_OK);
    // Both 0 and a negative page size are below 1.
    for (long page : {0L, -3L}) {
        Call bad;
        testctl::Invoke(bar->d.get(), kDwag, DISPATCH_METHOD, {*Variant(1L).get(), *Variant(page).get()}, bad);
        // The error comes back as an exception whose scode, in EXCEPINFO, is E_INVALIDARG.
        EXPECT_EQ(bad.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(bad.excep.scode, E_INVALIDARG);
        // A height of 16 shows the bar still lies horizontally.
        EXPECT_EQ(bar->ClientSize().cy, 16) << "still horizontal";
    }
}

TEST_F(ScrollTest, ArrowPressRepeatsUntilReleased) {
    auto bar = Make({.value = 3});
    // The same run for the left and the right button.
    for (UINT down : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
        const UINT up = down == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP;
        const WPARAM keys = down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON;
        bar->ClearEvents();
        const long before = bar->Long(kValue);
        // y = 615 lies in the second arrow, pixels 608 to 623.
        Press(bar->hwnd, down, 8, 615, keys);   // second arrow: towards Max
        ASSERT_EQ(bar->Events(), std::vector<DISPID>{kMouseDown}) << "nothing steps at the press";
        const auto& args = bar->sink->events[0].args;
        // The first event argument is the button: 1 for left, 2 for right.
        EXPECT_EQ(args[0].ToLong(), down == WM_LBUTTONDOWN ? 1 : 2);
        // Coordinates come in twips: x = 8 pixels x 15 = 120, y = (615 - 608) x 15 = 105.
        EXPECT_EQ(args[2].ToLong(), 120) << "X relative to the arrow";
        EXPECT_EQ(args[3].ToLong(), 105) << "Y relative to the arrow";
        EXPECT_EQ(Drawing(bar->d.get(), 16, 624).At(8, 623), kBorderPressed);
        // Pumping messages lets the auto-repeat timer fire; waiting for two steps shows it repeats
        // and did not just step once.
        ASSERT_TRUE(PumpUntil([&] { return bar->Count(kChange) >= 2; }));
        Press(bar->hwnd, up, 8, 615, 0);
        const long after = bar->Long(kValue);
        // The value grows with each timer step, and how many steps run depends on timing, so only
        // a lower bound is checked.
        EXPECT_GE(after, before + 2);
        EXPECT_EQ(after - before, bar->Count(kChange)) << "one Change per step";
        EXPECT_EQ(bar->Events().back(), kMouseUp);
        EXPECT_EQ(Drawing(bar->d.get(), 16, 624).At(8, 623), kBorder) << "idle again";
    }
}

TEST_F(ScrollTest, RepeatStopsAtTheLimits) {
    // From 9 a step of 5 would give 14, past Max 10.
    auto bar = Make({.value = 9, .small = 5});
    Press(bar->hwnd, WM_LBUTTONDOWN, 8, 615, MK_LBUTTON);
    ASSERT_TRUE(PumpUntil([&] { return bar->Count(kChange) >= 1; }));
    EXPECT_EQ(bar->Long(kValue), 10) << "Max, not 14";
    EXPECT_EQ(Drawing(bar->d.get(), 16, 624).At(8, 623), kBorderPressed) << "still held";
    Press(bar->hwnd, WM_LBUTTONUP, 8, 615, 0);
    // Once the value sits at the limit the repeat raises no more Change.
    EXPECT_EQ(bar->Count(kChange), 1) << "the limit stopped the repeat";

    bar->ClearEvents();
    ASSERT_EQ(bar->Put(kValue, Variant(0L)), S_OK);
    // y = 4 lies in the first arrow, which steps towards Min.
    Press(bar->hwnd, WM_LBUTTONDOWN, 8, 4, MK_LBUTTON);   // first arrow at Min
    ASSERT_TRUE(PumpUntil([&] { return bar->Count(kChange) >= 1; }));
    Press(bar->hwnd, WM_LBUTTONUP, 8, 4, 0);
    EXPECT_EQ(bar->Long(kValue), 0);
    EXPECT_EQ(bar->Count(kChange), 1);
}

TEST_F(ScrollTest, TrackClicksPageOnceWithinTheLimits) {
    // Range 100 gives 8436 / 100 = 84.36 twips per unit.
    auto bar = Make({.max = 100, .value = 95, .large = 10});
    // The thumb (444 long) sits at 95 x 84.36 twips: pixels 550 to 580.
    Press(bar->hwnd, WM_LBUTTONDOWN, 8, 600, MK_LBUTTON);
    // The track click pages at once, so Change comes before MouseDown.
    EXPECT_EQ(bar->Events(), (std::vector<DISPID>{kChange, kMouseDown}));
    // The track starts after the 16-pixel arrow: (600 - 16) x 15 = 8760 twips.
    EXPECT_EQ(bar->sink->events[1].args[3].ToLong(), (600 - 16) * 15) << "Y relative to the track";
    Press(bar->hwnd, WM_LBUTTONUP, 8, 600, 0);
    // 95 + 10 would be 105, held at Max 100.
    EXPECT_EQ(bar->Long(kValue), 100);
    EXPECT_EQ(Drawing(bar->d.get(), 16, 624).At(0, 606), kBorder) << "the thumb at the end";

    bar->ClearEvents();
    Press(bar->hwnd, WM_LBUTTONDOWN, 8, 100, MK_LBUTTON);
    Press(bar->hwnd, WM_LBUTTONUP, 8, 100, 0);
    // A click above the thumb pages towards Min: 100 - 10 = 90.
    EXPECT_EQ(bar->Long(kValue), 90);
    EXPECT_EQ(bar->Events(), (std::vector<DISPID>{kChange, kMouseDown, kMouseUp}));

    bar->ClearEvents();
    Press(bar->hwnd, WM_RBUTTONDOWN, 8, 100, MK_RBUTTON);
    Press(bar->hwnd, WM_RBUTTONUP, 8, 100, 0);
    // The right button raises mouse events only.
    EXPECT_EQ(bar->Long(kValue), 90) << "other buttons do not page";
    EXPECT_EQ(bar->Events(), (std::vector<DISPID>{kMouseDown, kMouseUp}));
}

TEST_F(ScrollTest, HiddenThumbStillCoversItsSpan) {
    // A page of 30 on a range of 10: the thumb is longer than the track.
    auto bar = Make({.value = 0, .large = 30});
    EXPECT_EQ(Drawing(bar->d.get(), 16, 624).At(0, 100), kTrackEdge) << "hidden";
    Press(bar->hwnd, WM_LBUTTONDOWN, 8, 100, MK_LBUTTON);
    Press(bar->hwnd, WM_LBUTTONUP, 8, 100, 0);
    // Change is raised even though the value stays.
    EXPECT_EQ(bar->Events(), (std::vector<DISPID>{kChange, kMouseDown, kMouseUp}));
    EXPECT_EQ(bar->Long(kValue), 0) << "within the span nothing moves";
}

TEST_F(ScrollTest, ThumbDragTakesTheValueAtRelease) {
    // Defaults: range 0 to 10, value 0.
    auto bar = Make({});
    // Max 10: the thumb is 444 twips (pixels 16 to 45).
    Press(bar->hwnd, WM_LBUTTONDOWN, 8, 20, MK_LBUTTON);
    // Y relative to the thumb: (20 - 16) x 15 = 60 twips.
    EXPECT_EQ(bar->sink->events.back().args[3].ToLong(), 60) << "Y relative to the thumb";
    // The drag moves the held thumb without setting Value or raising Change.
    Press(bar->hwnd, WM_MOUSEMOVE, 8, 70, MK_LBUTTON);
    EXPECT_EQ(bar->Long(kValue), 0) << "no value while dragging";
    EXPECT_EQ(Drawing(bar->d.get(), 16, 624).At(0, 80), kBorderPressed) << "held thumb moved";
    Press(bar->hwnd, WM_LBUTTONUP, 8, 70, 0);
    // The value, Change and Scroll come only at release, between MouseMove and MouseUp.
    EXPECT_EQ(bar->Events(), (std::vector<DISPID>{kMouseDown, kMouseMove, kChange, kScrollEvent, kMouseUp}));
    // The move of 50 pixels is 750 twips, 750 / 843.6 = 0.89 units, which rounds to 1.
    EXPECT_EQ(bar->Long(kValue), 1) << "750 twips / 843.6 per unit, rounded";
    EXPECT_EQ(Drawing(bar->d.get(), 16, 624).At(0, 80), kBorder) << "idle again";

    // Beyond the end: Max.
    Press(bar->hwnd, WM_LBUTTONDOWN, 8, 80, MK_LBUTTON);
    Press(bar->hwnd, WM_MOUSEMOVE, 8, 2000, MK_LBUTTON);
    Press(bar->hwnd, WM_LBUTTONUP, 8, 2000, 0);
    // A release far past the track's end is held at Max.
    EXPECT_EQ(bar->Long(kValue), 10);

    // A right-button drag moves nothing and raises no Change.
    bar->ClearEvents();
    // At value 10 the thumb spans pixels 578 to 608, so y = 595 is on it.
    Press(bar->hwnd, WM_RBUTTONDOWN, 8, 595, MK_RBUTTON);
    Press(bar->hwnd, WM_MOUSEMOVE, 8, 300, MK_RBUTTON);
    Press(bar->hwnd, WM_RBUTTONUP, 8, 300, 0);
    EXPECT_EQ(bar->Events(), (std::vector<DISPID>{kMouseDown, kMouseMove, kMouseUp}));
    EXPECT_EQ(bar->Long(kValue), 10);
}

TEST_F(ScrollTest, ArrowKeysOfTheOrientationRepeat) {
    auto bar = Make({.value = 3});
    // Down is the key of a vertical bar's orientation and steps towards Max.
    SendMessageW(bar->hwnd, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_TRUE(PumpUntil([&] { return bar->Count(kChange) >= 1; }));
    SendMessageW(bar->hwnd, WM_KEYUP, VK_SHIFT, 0);   // any key's release stops it
    const long stopped = bar->Long(kValue);
    // Each auto-repeat step adds SmallChange 1 and raises one Change.
    EXPECT_EQ(stopped, 3 + bar->Count(kChange));
    EXPECT_EQ(bar->Events().front(), kKeyDown);
    EXPECT_EQ(bar->Events().back(), kKeyUp);
    // The KeyDown event's first argument is the virtual key code.
    EXPECT_EQ(bar->sink->events.front().args[0].ToLong(), VK_DOWN);

    // Left and right belong to horizontal bars: nothing starts.
    bar->ClearEvents();
    SendMessageW(bar->hwnd, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageW(bar->hwnd, WM_KEYUP, VK_LEFT, 0);
    EXPECT_EQ(bar->Events(), (std::vector<DISPID>{kKeyDown, kKeyUp}));
    // DLGC_WANTARROWS keeps a dialog from taking the arrow keys for focus moves.
    EXPECT_EQ(SendMessageW(bar->hwnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(ScrollTest, DisabledHidesTheThumbUntilTheNextLayout) {
    auto bar = Make({.value = 3});
    // Disabling also disables the window itself.
    ASSERT_EQ(bar->Put(kEnabled, Variant(false)), S_OK);
    EXPECT_FALSE(IsWindowEnabled(bar->hwnd));
    EXPECT_EQ(Drawing(bar->d.get(), 16, 624).At(0, 200), kTrackEdge) << "thumb hidden";
    ASSERT_EQ(bar->Put(kMax, Variant(20L)), S_OK);   // lays out
    // Max 20 gives 421.8 twips per unit, so value 3 puts the thumb at 1505.4 twips, about pixels
    // 100 to 130.
    EXPECT_EQ(Drawing(bar->d.get(), 16, 624).At(0, 110), kBorder) << "shown again where it fits";
    // Enabled is read back as 0, false.
    EXPECT_EQ(bar->Get(kEnabled).ToLong(), 0);
}

TEST_F(ScrollTest, StoredPropertiesRoundTripInTheirOrder) {
    auto bar = Make({.orientation = 1, .max = 50, .min = -5, .value = 7, .large = 4, .small = 2, .enabled = false});
    // The caller owns the returned bag and releases it.
    MemoryPropertyBag* bag = bar->Save();
    // Keys lists the bag's names in the order they were written.
    EXPECT_EQ(Keys(bag), (std::vector<std::wstring>{L"Orientation", L"Max", L"Min", L"Value", L"LargeChange",
                                                     L"SmallChange", L"Enabled"}));
    // A second bar loaded from the saved bag must come back with the same values.
    auto again = std::make_unique<Hosted>(server_, kScroll, kGridBar, bag);
    bag->Release();
    for (auto [id, want] : {std::pair{kMax, 50L}, {kMin, -5L}, {kValue, 7L}, {kLargeChange, 4L},
                            {kSmallChange, 2L}, {kOrientation, 1L}})
        EXPECT_EQ(again->Long(id), want) << std::hex << id;
    EXPECT_FALSE(IsWindowEnabled(again->hwnd));

    // Defaults are left out.
    auto fresh = std::make_unique<Hosted>(server_, kScroll, RECT{0, 0, 133, 16});
    MemoryPropertyBag* empty = fresh->Save();
    // Save writes only values that differ from their defaults, so a default bar gives an empty
    // bag.
    EXPECT_TRUE(Keys(empty).empty());
    empty->Release();
}

}  // namespace
