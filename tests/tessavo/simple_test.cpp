// The label, the timer and the mouse and keyboard event source: pixels,
// input through real messages, ticks through the message loop, windows of
// the test and of another thread, stored keys.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// Class ids of the three controls, each paired with the id of its event interface. Hosted needs
// both: it creates the control from the first and connects its sink to the second.
const CLSID kLabel = {0x682BAF1A, 0xC5FB, 0x4F5E, {0x99, 0x49, 0x1F, 0x00, 0x1F, 0x66, 0x65, 0x02}};
const IID kLabelEvents = {0xE8961FE3, 0x3F12, 0x41A4, {0xAB, 0xEA, 0x10, 0x57, 0x7F, 0xDB, 0x32, 0x7E}};
const CLSID kTimer = {0xEE79BD0A, 0x44FF, 0x46D8, {0x9A, 0x9E, 0x96, 0xB6, 0xE7, 0x52, 0x00, 0x5E}};
const IID kTimerEvents = {0x0D5373BB, 0xBD00, 0x4124, {0x98, 0x03, 0xE4, 0x55, 0x63, 0xC9, 0xC3, 0x4C}};
const CLSID kMouseKey = {0x5AD3BFF9, 0x648E, 0x4381, {0xA3, 0x39, 0x78, 0x57, 0x09, 0xD2, 0x4F, 0xB7}};
const IID kMouseKeyEvents = {0x7FF03C88, 0x84BB, 0x49E2, {0xA4, 0xEB, 0xD0, 0x57, 0x1F, 0x09, 0xC7, 0x3D}};

// Dispatch ids for each control. One number can name different members of different controls:
// 0x68030001 is both the label's UnRefresh and the timer's Enabled. An id therefore means
// something only together with the control it is sent to.
enum : DISPID {
    kLblHdc = 0x6803000D, kLblCaption = 0x6803000A, kLblBackColor = 0x68030008, kLblEnabled = 0x68030006,
    kLblAlignment = 0x68030005, kLblBorderStyle = 0x68030004, kLblBorderColor = 0x68030003,
    kLblAutoSize = 0x68030002, kLblUnRefresh = 0x68030001, kLblRefresh = 0x6003001D,
    kTmrEnabled = 0x68030001, kTmrInterval = 0x68030000,
    kMkLaunch = 0x60030004, kMkControlHwnd = 0x68030000, kMkWindowProc = 0x60030001,
};

// Pumps messages until `done` or (as a safety net only) 10 seconds.
bool PumpUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned subtraction keeps the elapsed time right even when the tick count wraps
        // between start and now.
        if (GetTickCount() - start > 10000) return false;
        // Waits at most 20 ms, or until any message arrives, and Pump then dispatches it; this is
        // how timer ticks reach controls on this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
    }
    return true;
}

size_t Count(const Hosted& h, DISPID id) {
    size_t n = 0;
    // Counts the recorded events with this dispatch id; the timer tests treat id 1 as the tick.
    // Events stay recorded until TakeEvents clears them, so a count covers everything since the
    // last clear.
    for (const Sink::Event& e : h.sink().events) n += e.id == id;
    return n;
}

// ---- label ---------------------------------------------------------------

// Columns of the label's image that hold anything but the back colour.
struct Ink {
    // One flag per third of the image; with width 240, columns 2..79 mark left, 80..159 middle and
    // 160..237 right.
    bool left = false, middle = false, right = false;
};
Ink InkOf(const Hosted& h, DWORD back, int width, int height) {
    Ink ink;
    // Scans from 2 to size minus 2 so that a frame at the outer edge never counts as ink. The
    // break stops at the first differing pixel of a column, because one pixel is enough to mark
    // its third.
    for (int x = 2; x < width - 2; ++x)
        for (int y = 2; y < height - 2; ++y)
            if (ImagePixel(h, kLblHdc, x, y) != back) {
                (x < width / 3 ? ink.left : x < 2 * width / 3 ? ink.middle : ink.right) = true;
                break;
            }
    return ink;
}

TEST(Label, NewLabelIsWhiteBorderlessAndLeftAligned) {
    Hosted h(kLabel, kLabelEvents, nullptr, {0, 0, 240, 30});
    ASSERT_TRUE(h.d());
    EXPECT_EQ(h.Get(kLblCaption).ToString(), L"Caption");
    // A label started by InitNew has a white back colour, while the bag-loaded labels below are
    // compared against 0xC0C0C0.
    EXPECT_EQ(ImagePixel(h, kLblHdc, 0, 0), 0xFFFFFFu);
    // The default caption at the default alignment inks the left third and never the right third;
    // the middle third is not checked.
    const Ink ink = InkOf(h, 0xFFFFFF, 240, 30);
    EXPECT_TRUE(ink.left);
    EXPECT_FALSE(ink.right);
}

TEST(Label, AlignmentPlacesTheCaption) {
    struct Case {
        long alignment;
        bool left, middle, right;
    } cases[] = {{0, true, false, false}, {1, false, false, true}, {2, false, true, false}, {7, false, false, true}};
    for (const Case& c : cases) {
        Bag bag{{L"Caption", Variant(L"Wi")}, {L"Alignment", Variant(c.alignment)}};
        Hosted h(kLabel, kLabelEvents, &bag, {0, 0, 240, 30});
        const Ink ink = InkOf(h, 0xC0C0C0, 240, 30);
        EXPECT_EQ(ink.left, c.left) << c.alignment;
        EXPECT_EQ(ink.middle, c.middle) << c.alignment;
        EXPECT_EQ(ink.right, c.right) << c.alignment;
    }
}

TEST(Label, BorderInItsColourAndColoursTurnRgb) {
    Bag bag{{L"BorderStyle", Variant(1L)}, {L"Caption", Variant(L"")}};
    Hosted h(kLabel, kLabelEvents, &bag, {0, 0, 100, 20});
    // The corners and the middles of the edges of the 100x20 image all carry the border colour, so
    // the frame runs along all four edges.
    for (auto [x, y] : {std::pair{0, 0}, {99, 19}, {50, 0}, {0, 10}})
        EXPECT_EQ(ImagePixel(h, kLblHdc, x, y), 0x316AC5u) << x << "," << y;
    EXPECT_EQ(ImagePixel(h, kLblHdc, 50, 10), 0xC0C0C0u) << "an empty caption: only the background";
    // The high bit marks a system colour index, and its low part 0x12 is COLOR_BTNTEXT. Reading
    // the property back returns that colour's RGB value, not the index.
    ASSERT_EQ(h.Put(kLblBorderColor, Variant(static_cast<long>(0x80000012))), S_OK);
    EXPECT_EQ(h.Get(kLblBorderColor).ToLong(), static_cast<long>(GetSysColor(COLOR_BTNTEXT)));
    // Style 0 removes the frame, and the corner shows the back colour again without an explicit
    // Refresh.
    ASSERT_EQ(h.Put(kLblBorderStyle, Variant(0L)), S_OK);
    EXPECT_EQ(ImagePixel(h, kLblHdc, 0, 0), 0xC0C0C0u);
}

TEST(Label, AutoSizeOnceAndStoredAsAutosize) {
    Bag bag{{L"Caption", Variant(L"Some caption")}};
    Hosted h(kLabel, kLabelEvents, &bag, {0, 0, 400, 100});
    // Setting AutoSize shrinks the 400x100 window to fit "Some caption" straight away.
    ASSERT_EQ(h.Put(kLblAutoSize, Variant(true)), S_OK);
    EXPECT_TRUE(h.Get(kLblAutoSize).ToBool(false));
    RECT r{};
    GetClientRect(h.hwnd(), &r);
    EXPECT_LT(r.right, 400) << "sized to the caption";
    EXPECT_LT(r.bottom, 100);
    Bag out;
    h.Save(out);
    // The save writes "Autosize" as its first key, spelled that way and not as the property name.
    ASSERT_FALSE(out.bag->entries().empty());
    EXPECT_EQ(out.bag->entries()[0].key, L"Autosize");
    // Sizing happens once: a longer caption set afterwards keeps the width found above.
    ASSERT_EQ(h.Put(kLblCaption, Variant(L"A much longer caption than before")), S_OK);
    RECT same{};
    GetClientRect(h.hwnd(), &same);
    EXPECT_EQ(same.right, r.right) << "a later caption keeps the size";
    Ptr<IOleInPlaceObject> ip = Ptr<IUnknown>(h.unk()).As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    RECT bigger{0, 0, 300, 60};
    // A resize from the container, given as in-place rectangles of 300x60, clears AutoSize.
    ip->SetObjectRects(&bigger, &bigger);
    EXPECT_FALSE(h.Get(kLblAutoSize).ToBool(true)) << "a resize turns it off";
}

TEST(Label, UnRefreshKeepsTheLastImageAndDisabledStillRaisesMouseEvents) {
    Bag bag{{L"BackColor", Variant(0x00FFFFFFL)}};
    Hosted h(kLabel, kLabelEvents, &bag, {0, 0, 100, 20});
    // While UnRefresh is true, Refresh leaves the image as it was, so the frame set next does not
    // appear at (90,0).
    ASSERT_EQ(h.Put(kLblUnRefresh, Variant(true)), S_OK);
    ASSERT_EQ(h.Put(kLblBorderStyle, Variant(1L)), S_OK);
    ASSERT_EQ(h.Call(kLblRefresh), S_OK);
    EXPECT_EQ(ImagePixel(h, kLblHdc, 90, 0), 0xFFFFFFu);
    ASSERT_EQ(h.Put(kLblUnRefresh, Variant(false)), S_OK);
    EXPECT_EQ(ImagePixel(h, kLblHdc, 90, 0), 0xFFFFFFu) << "clearing it draws nothing by itself";
    // Only this explicit Refresh draws the frame that was set while UnRefresh was on.
    ASSERT_EQ(h.Call(kLblRefresh), S_OK);
    EXPECT_EQ(ImagePixel(h, kLblHdc, 90, 0), 0x316AC5u);

    // Events raised by the property changes are cleared first, so only the two mouse events below
    // remain.
    ASSERT_EQ(h.Put(kLblEnabled, Variant(false)), S_OK);
    h.TakeEvents();
    // A left-button down at pixel (2,1) becomes event 7 with button 1, two zeros and the point
    // scaled by 15 to 30,15. WM_MOUSELEAVE becomes event 5 with no arguments.
    SendMessageW(h.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Point(2, 1));
    SendMessageW(h.hwnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"7(1,0,0,30,15)", L"5"}));
}

TEST(Label, ThousandRepaintsKeepGdiObjects) {
    Bag bag{{L"BorderStyle", Variant(1L)}};
    Hosted h(kLabel, kLabelEvents, &bag, {0, 0, 100, 20});
    // Warm-up refreshes let objects created only on the first draws exist before the count, so
    // they are not counted as left behind.
    for (int i = 0; i < 20; ++i) h.Call(kLblRefresh);
    const int before = GdiHighWater();
    // Alternating the caption makes every put a change of value; across 1000 of them the
    // high-water count must grow by fewer than 100.
    for (int i = 0; i < 1000; ++i) h.Put(kLblCaption, Variant(i % 2 ? L"one" : L"two"));
    EXPECT_LT(GdiHighWater() - before, 100) << "GDI objects left behind";
}

// ---- timer ---------------------------------------------------------------

TEST(Timer, TicksOnlyWhileEnabledWithAnInterval) {
    // a starts by InitNew with Interval 0. clock ticks every 10 ms and serves only as the measure
    // of elapsed time, so no tick from a across five of clock's ticks counts as no timer.
    Hosted a(kTimer, kTimerEvents), clock(kTimer, kTimerEvents);
    ASSERT_TRUE(a.d() && clock.d());
    ASSERT_EQ(clock.Put(kTmrInterval, Variant(10L)), S_OK);
    ASSERT_EQ(clock.Put(kTmrEnabled, Variant(true)), S_OK);
    ASSERT_EQ(a.Put(kTmrEnabled, Variant(true)), S_OK);
    // Five ticks of clock prove the loop ran long enough for a running 10 ms timer to have fired.
    ASSERT_TRUE(PumpUntil([&] { return Count(clock, 1) >= 5; }));
    EXPECT_EQ(Count(a, 1), 0u) << "Interval 0: no timer";

    ASSERT_EQ(a.Put(kTmrInterval, Variant(10L)), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return Count(a, 1) >= 3; }));

    // A negative interval is stored as 0 and Enabled stays true, yet no timer runs, the same as
    // with Interval 0.
    ASSERT_EQ(a.Put(kTmrInterval, Variant(-5L)), S_OK);
    EXPECT_EQ(a.Get(kTmrInterval).ToLong(), 0);
    EXPECT_TRUE(a.Get(kTmrEnabled).ToBool(false));
    // Both sinks are cleared so that the counts below start from the interval change.
    a.TakeEvents();
    clock.TakeEvents();
    ASSERT_TRUE(PumpUntil([&] { return Count(clock, 1) >= 5; }));
    EXPECT_EQ(Count(a, 1), 0u) << "a negative interval stops it";

    // The interval is made valid again before disabling, to show that Enabled false alone stops
    // the timer.
    ASSERT_EQ(a.Put(kTmrInterval, Variant(10L)), S_OK);
    ASSERT_EQ(a.Put(kTmrEnabled, Variant(false)), S_OK);
    clock.TakeEvents();
    ASSERT_TRUE(PumpUntil([&] { return Count(clock, 1) >= 5; }));
    EXPECT_EQ(Count(a, 1), 0u) << "disabled";
}

TEST(Timer, DesignTimeAndDestroyedInstancesNeverTick) {
    Container design;
    design.ambient[DISPID_AMBIENT_USERMODE] = Variant(false);
    Bag bag{{L"Enabled", Variant(true)}, {L"Interval", Variant(10L)}};
    // The design container reports UserMode false, so this instance loads the same Enabled and
    // Interval but must not tick.
    Hosted idle(kTimer, kTimerEvents, &bag, {0, 0, 50, 50}, &design);
    auto gone = std::make_unique<Hosted>(kTimer, kTimerEvents, &bag);
    Hosted clock(kTimer, kTimerEvents, &bag);
    // gone loads from the same bag inside its own container, which runs in user mode, so it ticks.
    ASSERT_TRUE(PumpUntil([&] { return Count(*gone, 1) >= 2; })) << "stored Enabled and Interval start it";
    gone.reset();   // closes and releases the control while its timer runs: no tick may reach it
    clock.TakeEvents();
    ASSERT_TRUE(PumpUntil([&] { return Count(clock, 1) >= 5; }));
    EXPECT_EQ(Count(idle, 1), 0u);
    // Hosted closes only a container it created itself, so the borrowed design container is closed
    // here.
    design.Close();
}

TEST(Timer, FixedSizeAndStoredKeys) {
    Bag in{{L"Interval", Variant(250L)}, {L"Enabled", Variant(true)}};
    Hosted h(kTimer, kTimerEvents, &in, {0, 0, 200, 200});
    Ptr<IOleObject> ole = Ptr<IUnknown>(h.unk()).As<IOleObject>(IID_IOleObject);
    Ptr<IOleInPlaceObject> ip = Ptr<IUnknown>(h.unk()).As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    RECT big{0, 0, 300, 250};
    // Asks for 300x250 pixels, but the timer keeps its fixed size.
    ip->SetObjectRects(&big, &big);
    SIZEL ext{};
    ole->GetExtent(DVASPECT_CONTENT, &ext);
    // GetExtent reports HIMETRIC; the tolerance of 1 allows for rounding in the conversion.
    EXPECT_NEAR(ext.cx, 926, 1) << "525 twips";
    EXPECT_NEAR(ext.cy, 926, 1);
    Bag out;
    h.Save(out);
    // Exactly two keys, Interval then Enabled, with the loaded 250 written back.
    ASSERT_EQ(out.bag->entries().size(), 2u);
    EXPECT_EQ(out.bag->entries()[0].key, L"Interval");
    EXPECT_EQ(Variant(out.bag->entries()[0].value).ToLong(), 250);
    EXPECT_EQ(out.bag->entries()[1].key, L"Enabled");
}

// ---- mouse and keyboard event source ---------------------------------------

class Watched : public ::testing::Test {
protected:
    // Each test gets a fresh event-source control and an edit child of the container's window, so
    // the target lives on this thread.
    void SetUp() override {
        h_ = std::make_unique<Hosted>(kMouseKey, kMouseKeyEvents);
        ASSERT_TRUE(h_->d());
        target_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 100, 100, 30, h_->box().window(),
                                  nullptr, nullptr, nullptr);
        ASSERT_TRUE(target_);
    }
    void TearDown() override {
        // The control goes first so it can undo its watch while the target still exists. A test
        // may already have destroyed the target, hence the IsWindow check.
        h_.reset();
        if (IsWindow(target_)) DestroyWindow(target_);
    }
    HRESULT Watch(HWND w) {
        // The handle travels as a 32-bit long. Put's result is ignored and only Launch's result is
        // returned.
        h_->Put(kMkControlHwnd, Variant(static_cast<long>(reinterpret_cast<LONG_PTR>(w))));
        return h_->Call(kMkLaunch);
    }
    std::unique_ptr<Hosted> h_;
    HWND target_ = nullptr;
};

TEST_F(Watched, KeysWithShiftStateAndNoKeyPress) {
    ASSERT_EQ(Watch(target_), S_OK);
    struct Case {
        std::vector<BYTE> held;
        short shift;
    } cases[] = {{{}, 0}, {{VK_SHIFT}, 1}, {{VK_CONTROL}, 2}, {{VK_SHIFT, VK_CONTROL}, 3}};
    for (const Case& c : cases) {
        BYTE keys[256] = {};
        // The high bit marks a key as down in this thread's keyboard state, which SetKeyboardState
        // replaces as a whole.
        for (BYTE k : c.held) keys[k] = 0x80;
        SetKeyboardState(keys);
        // SendMessage calls the window procedure directly, so each message passes the watch at
        // once. Key down and key up each raise one event with key code 65 and the shift value, and
        // the WM_CHAR between them raises none.
        SendMessageW(target_, WM_KEYDOWN, 'A', 0);
        SendMessageW(target_, WM_CHAR, 'a', 0);
        SendMessageW(target_, WM_KEYUP, 'A', 0);
        const std::wstring s = std::to_wstring(c.shift);
        EXPECT_EQ(h_->TakeEvents(), (std::vector<std::wstring>{L"1(65," + s + L")", L"3(65," + s + L")"}));
    }
    BYTE none[256] = {};
    SetKeyboardState(none);
    wchar_t text[8] = {};
    // One character per case reached the edit through the subclass, four in all.
    GetWindowTextW(target_, text, 8);
    EXPECT_STREQ(text, L"aaaa") << "the window still gets its characters";
}

TEST_F(Watched, MouseHoverLeaveAndTheFirstWindowRestored) {
    ASSERT_EQ(Watch(target_), S_OK);
    h_->TakeEvents();
    // The right button at (4,5) raises event 7 with button 2 and the point scaled by 15 to 60,75.
    SendMessageW(target_, WM_RBUTTONDOWN, MK_RBUTTON, Point(4, 5));
    SendMessageW(target_, WM_MOUSEHOVER, 0, 0);
    // A second hover before a leave raises nothing; after the leave, a hover raises event 4 again.
    SendMessageW(target_, WM_MOUSEHOVER, 0, 0);
    SendMessageW(target_, WM_MOUSELEAVE, 0, 0);
    SendMessageW(target_, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(h_->TakeEvents(), (std::vector<std::wstring>{L"7(2,0,0,60,75)", L"4", L"5", L"4"}));
    // Launching again on the same window must not hook it twice, so one button-up yields exactly
    // one event.
    EXPECT_EQ(Watch(target_), S_OK) << "a second launch on the same window";
    SendMessageW(target_, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(h_->TakeEvents().size(), 1u) << "subclassed once";

    HWND second = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, h_->box().window(), nullptr,
                                  nullptr, nullptr);
    // Setting ControlHwnd unhooks the first window at once, before any Launch for the second.
    ASSERT_EQ(h_->Put(kMkControlHwnd, Variant(static_cast<long>(reinterpret_cast<LONG_PTR>(second)))), S_OK);
    SendMessageW(target_, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(h_->TakeEvents().empty()) << "the first window is no longer watched";
    ASSERT_EQ(h_->Call(kMkLaunch), S_OK);
    SendMessageW(second, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(h_->TakeEvents().size(), 1u);
    DestroyWindow(second);
    // Once the second window is destroyed, Launch fails with DISP_E_EXCEPTION.
    EXPECT_EQ(h_->Call(kMkLaunch), DISP_E_EXCEPTION)
        << "a dead window is refused";
}

TEST_F(Watched, AnotherThreadsWindowIsRefused) {
    std::atomic<HWND> foreign{nullptr};
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The window must be created on the other thread so that it belongs to it. The loop dispatches
    // that thread's messages until stop is set, which also lets the cross-thread SendMessage below
    // return.
    std::thread t([&] {
        HWND w = CreateWindowExW(0, L"STATIC", L"foreign", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        foreign = w;
        while (MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        }
        // DestroyWindow works only on the owning thread, so the window is destroyed there before
        // the thread ends.
        DestroyWindow(w);
    });
    while (!foreign) Sleep(1);
    // Launch refuses a window owned by another thread.
    EXPECT_EQ(Watch(foreign), DISP_E_EXCEPTION);
    // Sent across threads, the message runs on the foreign thread; no event may come of it.
    SendMessageW(foreign, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(h_->TakeEvents().empty());
    SetEvent(stop);
    // The thread is joined before the event handle is closed, since the thread still waits on that
    // handle.
    t.join();
    CloseHandle(stop);
}

TEST_F(Watched, DestroyedWindowOrEndedControlLeavesNoSubclass) {
    ASSERT_EQ(Watch(target_), S_OK);
    DestroyWindow(target_);
    h_->TakeEvents();
    h_.reset();   // terminates after its window went: nothing to undo

    // A fresh control is created because the first one has ended; TearDown later removes target_
    // if it still exists.
    h_ = std::make_unique<Hosted>(kMouseKey, kMouseKeyEvents);
    target_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, h_->box().window(), nullptr, nullptr,
                              nullptr);
    ASSERT_EQ(Watch(target_), S_OK);
    // A separate sink stays connected to the control's events after h_ releases its own sink.
    Ptr<Sink> watcher = Sink::Make();
    ASSERT_EQ(watcher->Connect(h_->unk(), kMouseKeyEvents), S_OK);
    h_.reset();   // terminates while watching: the window keeps working, raising nothing
    SendMessageW(target_, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(watcher->events.empty());
}

TEST_F(Watched, DesignTimeOrNoWindowWatchesNothing) {
    // With ControlHwnd 0, Launch succeeds and watches nothing.
    EXPECT_EQ(h_->Call(kMkLaunch), S_OK) << "ControlHwnd 0";
    Container design;
    design.ambient[DISPID_AMBIENT_USERMODE] = Variant(false);
    // In a design container with UserMode false, Launch succeeds but must not watch target_.
    Hosted d(kMouseKey, kMouseKeyEvents, nullptr, {0, 0, 50, 50}, &design);
    d.Put(kMkControlHwnd, Variant(static_cast<long>(reinterpret_cast<LONG_PTR>(target_))));
    EXPECT_EQ(d.Call(kMkLaunch), S_OK);
    SendMessageW(target_, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(d.TakeEvents().empty());
    // Hosted closes only a container it created itself, so the borrowed one is closed here.
    design.Close();
}

}  // namespace
}  // namespace tvtest
