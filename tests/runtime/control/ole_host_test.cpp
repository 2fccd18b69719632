// The test control in a container: the ActiveX protocol of the control base
// (sites, in-place activation, lifecycle order, ambient and extender, input
// events, drawing on screen and through IViewObject2, persistence), in our
// minimal container. (The system's standard container: tests/runtime/com.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "runtime/control/ole_stream.h"
#include "runtime/control/propbag.h"
#include "runtime/control/properties.h"
#include "tests/runtime/control/testctl/test_container.h"
#include "tests/runtime/control/testctl/testctl_client.h"

namespace {

using namespace testctl;
using rt::control::MemoryPropertyBag;

// Colours the test control draws in fixed places. The checks below expect a filled red box at
// (2,2)-(9,9), a blue line at y 14 and a green box outline further right.
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

// The journal with repeated entries collapsed ("Resize,Resize" -> "Resize").
std::wstring Collapsed(const std::wstring& journal) {
    // last holds the previous item, even an empty one, so runs of one entry collapse:
    // "Resize,Resize,Show" gives "Resize,Show". Empty items from doubled commas are dropped, but
    // they reset last, so "A,,A" gives "A,A".
    std::wstring out, last;
    size_t start = 0;
    // Using <= means the text after the last comma, or the whole journal when it has no comma, is
    // read as the final item. An empty journal yields a single empty item and returns "".
    while (start <= journal.size()) {
        size_t end = journal.find(L',', start);
        if (end == std::wstring::npos) end = journal.size();
        const std::wstring item = journal.substr(start, end - start);
        if (!item.empty() && item != last) out += (out.empty() ? L"" : L",") + item;
        last = item;
        start = end + 1;
    }
    return out;
}

// A 32-bit top-down DIB section with its memory DC.
class Dib {
public:
    Dib(int w, int h) : w_(w), h_(h), dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO bi{};
        // A negative height makes rows run top down, so row y starts at bits_ + y*w. At 32 bits
        // per pixel each pixel is one DWORD.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
        bmp_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bmp_);
        RECT r{0, 0, w, h};
        // The bitmap starts black, so anything the code under test did not paint reads as RGB(0,
        // 0, 0).
        FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    ~Dib() {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    // A DIB pixel holds blue in the low byte and red in bits 16-23, the reverse of a COLORREF, so
    // the channels are swapped back. There is no bounds check: x and y must lie inside the bitmap.
    COLORREF At(int x, int y) const {
        const DWORD p = bits_[y * w_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Compares all w*h pixels, reading the same number of pixels from the other Dib.
    bool SameAs(const Dib& o) const { return std::equal(bits_, bits_ + w_ * h_, o.bits_); }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
};

// Writes into the first by-reference Long argument of an event.
Sink::Handler SetLongArg(std::function<long(long)> fn) {
    // Arguments sit in rgvarg in reverse order, so the first one is at cArgs - 1. An argument of
    // any other type is left unchanged.
    return [fn](DISPID, DISPPARAMS& p) {
        VARIANT& v = p.rgvarg[p.cArgs - 1];
        if (v.vt == (VT_BYREF | VT_I4)) *v.plVal = fn(*v.plVal);
    };
}

// Drains the queue with no cap, unlike the input test's Pump, and returns once nothing is waiting.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

class OleHostTest : public ::testing::Test {
protected:
    // Every test starts with a loaded server and one control that is not yet sited; tests that
    // need a window call SiteAndActivate.
    void SetUp() override {
        ASSERT_NE(server_.module(), nullptr);
        control_ = server_.Create();
        ASSERT_TRUE(control_);
    }
    void TearDown() override {
        // The container is closed before the last reference goes. The journal is read here only to
        // empty it for the next test.
        box_.Close();
        control_.Reset();
        server_.Journal();
    }
    // Sites the control, then activates it in place at pos, given in the container's client
    // coordinates. hwnd_ becomes the control's child window.
    void SiteAndActivate(RECT pos = {10, 10, 110, 60}) {
        ASSERT_EQ(box_.Site(control_.get()), S_OK);
        ASSERT_EQ(box_.Activate(pos), S_OK);
        hwnd_ = box_.ControlWindow();
        ASSERT_NE(hwnd_, nullptr);
    }

    Server server_;
    Ptr<IDispatch> control_;
    Container box_;
    HWND hwnd_ = nullptr;
};

TEST_F(OleHostTest, InPlaceActivationMakesAChildWindowWhereTheContainerSays) {
    Ptr<IOleObject> ole = control_.As<IOleObject>(IID_IOleObject);
    DWORD misc = 0;
    ASSERT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    EXPECT_EQ(misc, 0x20191u);
    SIZEL extent{};
    ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // 4800 / 1440 inches times 2540 HIMETRIC units per inch is 8466.7, which rounds to 8467.
    EXPECT_EQ(extent.cx, 8467) << "4800 twips in HIMETRIC";

    SiteAndActivate({10, 20, 110, 70});
    EXPECT_EQ(GetParent(hwnd_), box_.window());
    EXPECT_TRUE(IsWindowVisible(hwnd_));
    RECT r{};
    GetWindowRect(hwnd_, &r);
    MapWindowPoints(nullptr, box_.window(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 100);
    // Property -515 returns the control's window handle as a Long; here it is the same window the
    // container holds.
    EXPECT_EQ(Get(control_.get(), -515).ToLong(), static_cast<long>(reinterpret_cast<LONG_PTR>(hwnd_)));

    // The container moves it.
    Ptr<IOleInPlaceObject> ip = control_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    const RECT moved{30, 40, 90, 80};
    // The position and the clip are the same rectangle, so nothing is clipped and the client area
    // becomes 60 by 40.
    ASSERT_EQ(ip->SetObjectRects(&moved, &moved), S_OK);
    GetClientRect(hwnd_, &r);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 40);

    // Closing without saving also tears down the in-place window, as the next check confirms.
    ASSERT_EQ(ole->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_FALSE(IsWindow(hwnd_)) << "Close destroys the window";
}

TEST_F(OleHostTest, LifecycleNotificationsComeInOrder) {
    // The fixture's control is thrown away and the journal emptied, so this control's whole life,
    // from Initialize to Terminate, is recorded.
    control_.Reset();
    server_.Journal();
    control_ = server_.Create();
    SiteAndActivate();
    UpdateWindow(hwnd_);
    Ptr<IOleObject> ole = control_.As<IOleObject>(IID_IOleObject);
    // Hiding through DoVerb is what puts Hide into the journal after the first Paint.
    ASSERT_EQ(ole->DoVerb(OLEIVERB_HIDE, nullptr, &box_, 0, box_.window(), nullptr), S_OK);
    MemoryPropertyBag* bag = rt::control::MemoryPropertyBag::Create();
    Ptr<IPersistPropertyBag> persist = control_.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    // Saving into a bag records WriteProperties. The bag is released right after, since only the
    // journal matters here.
    ASSERT_EQ(persist->Save(bag, TRUE, TRUE), S_OK);
    bag->Release();
    box_.Close();
    persist.Reset();
    ole.Reset();
    control_.Reset();
    // Collapsed merges repeated Resize or Paint entries, whose number can vary, so only the order
    // of events is checked.
    EXPECT_EQ(Collapsed(server_.Journal()),
              L"Initialize,InitProperties,Resize,Show,Paint,Hide,WriteProperties,Terminate");

    // With stored properties, ReadProperties takes InitProperties' place.
    control_ = server_.Create();
    Ptr<IPersistPropertyBag> load = control_.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    // Sited without activation (false), so no Resize, Show or Paint enters the journal.
    ASSERT_EQ(box_.Site(control_.get(), false), S_OK);
    MemoryPropertyBag* empty = rt::control::MemoryPropertyBag::Create();
    // Loading from a bag, even an empty one, makes the control run ReadProperties in place of
    // InitProperties.
    ASSERT_EQ(load->Load(empty, nullptr), S_OK);
    empty->Release();
    EXPECT_EQ(Collapsed(server_.Journal()), L"Initialize,ReadProperties");
}

TEST_F(OleHostTest, ResizeMaySizeTheControlAgain) {
    // Asked for 5 by 5, the control sizes itself back to 300 twips, which is 20 pixels at 15 twips
    // per pixel. It tells its container, which records the request in posChanges.
    SiteAndActivate({0, 0, 5, 5});
    RECT r{};
    GetClientRect(hwnd_, &r);
    EXPECT_EQ(r.right, 20) << "the control keeps itself at 300 twips";
    EXPECT_EQ(r.bottom, 20);
    ASSERT_FALSE(box_.posChanges.empty()) << "asked its container";

    // Before activation: through the extent.
    Ptr<IDispatch> other = server_.Create();
    Ptr<IOleObject> ole = other.As<IOleObject>(IID_IOleObject);
    SIZEL tiny{10, 10};
    // A control with no window yet enforces the same minimum through SetExtent. 10 by 10 HIMETRIC
    // comes back as 300 twips: 300 / 1440 x 2540 = 529.2, so 529.
    ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, &tiny), S_OK);
    SIZEL now{};
    ole->GetExtent(DVASPECT_CONTENT, &now);
    EXPECT_EQ(now.cx, 529) << "300 twips in HIMETRIC";
    EXPECT_EQ(now.cy, 529);
}

TEST_F(OleHostTest, AmbientAndExtenderComeFromTheSite) {
    // The container reports design mode (UserMode false) and DisplayAsDefault true. Ambients the
    // container lacks, such as BackColor, come back as defaults.
    box_.ambient[DISPID_AMBIENT_USERMODE] = Variant(false);
    box_.ambient[DISPID_AMBIENT_DISPLAYASDEFAULT] = Variant(true);
    SiteAndActivate();
    auto ambient = [&](const wchar_t* name) {
        Call c;
        Variant n(name);
        // Calls the control's kAmbient method with the property's name; the call's result is what
        // the checks read.
        Invoke(control_.get(), kAmbient, DISPATCH_METHOD, {*n.get()}, c);
        return c.result;
    };
    EXPECT_EQ(ambient(L"UserMode").ToBool(true), false);
    EXPECT_EQ(ambient(L"DisplayName").ToString(), L"TestCtl1");
    EXPECT_EQ(ambient(L"DisplayAsDefault").ToBool(), true);
    EXPECT_EQ(static_cast<DWORD>(ambient(L"BackColor").ToLong()), 0x8000000Fu) << "default when absent";
    EXPECT_EQ(Get(control_.get(), kCaption).ToString(), L"TestCtl1") << "InitProperties took DisplayName";

    server_.Journal();
    Ptr<IOleControl> oc = control_.As<IOleControl>(IID_IOleControl);
    // The container announces one changed ambient, and the control records it by name in the
    // journal.
    ASSERT_EQ(oc->OnAmbientPropertyChange(DISPID_AMBIENT_DISPLAYASDEFAULT), S_OK);
    EXPECT_EQ(server_.Journal(), L"AmbientChanged:DisplayAsDefault");

    auto extender = [&](const wchar_t* name) {
        Call c;
        Variant n(name);
        Invoke(control_.get(), kExtender, DISPATCH_METHOD, {*n.get()}, c);
        return c.result;
    };
    EXPECT_EQ(extender(L"Name").ToString(), L"TestCtl1");
    EXPECT_EQ(extender(L"tag").ToString(), L"a tag");
    // An unknown name gives VT_EMPTY rather than a failed call.
    EXPECT_EQ(extender(L"NoSuch").vt(), VT_EMPTY);
}

TEST_F(OleHostTest, MouseAndKeyMessagesBecomeEventsWithMasksAndScale) {
    SiteAndActivate();
    Ptr<Sink> sink = Sink::Make();
    // The sink records each event's DISPID and arguments, in the order the control raises them.
    ASSERT_EQ(sink->Connect(control_.get()), S_OK);

    SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20));
    SendMessageW(hwnd_, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(10, 20));
    ASSERT_GE(sink->events.size(), 2u);
    const Sink::Event& down = sink->events[0];
    // -605 is raised for the press. Its arguments come in the order button, shift, x, y.
    EXPECT_EQ(down.id, -605);
    EXPECT_EQ(down.args[0].ToLong(), 1) << "left button";
    EXPECT_EQ(down.args[1].ToLong(), 1) << "shift";
    EXPECT_EQ(down.args[2].ToDouble(), 10.0) << "pixels: the control's scale";
    EXPECT_EQ(down.args[3].ToDouble(), 20.0);
    // The release follows as -607. Because it ends a press on the window, -600 comes after it.
    EXPECT_EQ(sink->ids(), (std::vector<DISPID>{-605, -607, -600}));

    // The second press of a double-click raises DblClick, not MouseDown.
    sink->events.clear();
    SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    SendMessageW(hwnd_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    // The double-click message raises -601 in place of a second -605. Its release gives -607 with
    // no second -600.
    EXPECT_EQ(sink->ids(), (std::vector<DISPID>{-605, -607, -600, -601, -607}));
    sink->Disconnect();
}

TEST_F(OleHostTest, AKeyPressHandlerChangesWhatTheControlTypes) {
    SiteAndActivate();
    // The first sink's handler writes into the key argument of event -603: 0 cancels the key and
    // any other value replaces it.
    short replace = -1;   // -1: leave the key alone
    Ptr<Sink> sink = Sink::Make([&](DISPID id, DISPPARAMS& p) {
        if (id == -603 && replace >= 0) *p.rgvarg[0].piVal = replace;
    });
    Ptr<Sink> second = Sink::Make();
    ASSERT_EQ(sink->Connect(control_.get()), S_OK);
    // Two sinks are connected, and the second sees the argument as the first one left it.
    ASSERT_EQ(second->Connect(control_.get()), S_OK);

    SendMessageW(hwnd_, WM_CHAR, L'a', 0);
    replace = 0;
    SendMessageW(hwnd_, WM_CHAR, L'b', 0);
    replace = L'Z';
    SendMessageW(hwnd_, WM_CHAR, L'c', 0);
    // 'a' passes, 'b' is cancelled by 0 and 'c' becomes 'Z', so the text is "aZ".
    EXPECT_EQ(Get(control_.get(), kText).ToString(), L"aZ");
    ASSERT_EQ(second->events.size(), 3u);
    EXPECT_EQ(second->events[2].args[0].ToLong(), L'Z') << "the next sink sees the change";
    sink->Disconnect();
    second->Disconnect();
}

TEST_F(OleHostTest, ViewObjectDrawGivesTheSamePixelsAsTheScreen) {
    SiteAndActivate({0, 0, 40, 30});
    // Property -501 is set to white, so the control's undrawn pixels differ from the drawing
    // colours and from a black Dib.
    ASSERT_EQ(Put(control_.get(), -501, Variant(static_cast<long>(RGB(255, 255, 255)))), S_OK);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    Dib screen(40, 30);
    HDC wdc = GetDC(hwnd_);
    BitBlt(screen.dc(), 0, 0, 40, 30, wdc, 0, 0, SRCCOPY);
    ReleaseDC(hwnd_, wdc);

    Dib drawn(40, 30);
    Ptr<IViewObject2> view = control_.As<IViewObject2>(IID_IViewObject2);
    ASSERT_TRUE(view);
    const RECTL bounds{0, 0, 40, 30};
    // The bounds cover the same 40 by 30 pixels, so Draw should reproduce the screen pixel for
    // pixel. An lindex of -1 asks for the whole object.
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, drawn.dc(), &bounds, nullptr,
                         nullptr, 0),
              S_OK);

    struct Probe {
        int x, y;
        COLORREF colour;
    };
    const Probe probes[] = {
        {5, 5, kRed},          // filled box (2,2)-(9,9), both corners in
        {2, 2, kRed}, {9, 9, kRed}, {10, 10, RGB(255, 255, 255)},
        {0, 14, kBlue}, {9, 14, kBlue}, {10, 14, RGB(255, 255, 255)},   // line end not painted
        {12, 2, kGreen}, {20, 10, kGreen}, {16, 6, RGB(255, 255, 255)},  // box outline only
    };
    // Each probe is checked in both bitmaps, so a failure names the pixel and tells whether the
    // screen or Draw got it wrong.
    for (const Probe& p : probes) {
        EXPECT_EQ(drawn.At(p.x, p.y), p.colour) << "drawn " << p.x << "," << p.y;
        EXPECT_EQ(screen.At(p.x, p.y), p.colour) << "screen " << p.x << "," << p.y;
    }
    EXPECT_TRUE(drawn.SameAs(screen));

    // A null bounds pointer is refused with E_INVALIDARG, and any aspect other than content is
    // refused with DV_E_DVASPECT.
    const RECTL* none = nullptr;
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, drawn.dc(), none, nullptr,
                         nullptr, 0),
              E_INVALIDARG);
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, drawn.dc(), &bounds, nullptr,
                         nullptr, 0),
              DV_E_DVASPECT);
}

// The slot number a new GDI object gets: it climbs when objects leak
// (handles are reused from freed slots first).
unsigned NextGdiSlot() {
    // The brush is deleted right away, so the probe itself adds nothing to the count it measures.
    HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
    const unsigned slot = LOWORD(reinterpret_cast<UINT_PTR>(probe));
    DeleteObject(probe);
    return slot;
}

TEST_F(OleHostTest, RepaintingDoesNotGrowGdiObjects) {
    SiteAndActivate();
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // One repaint happens before counting, so objects made only on the first paint do not count as
    // growth.
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const unsigned slotBefore = NextGdiSlot();
    for (int i = 0; i < 1000; ++i) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const DWORD after = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // A slack of 2 objects is allowed. 1000 repaints that each leaked one object would exceed both
    // limits.
    EXPECT_LE(after, before + 2);
    EXPECT_LT(NextGdiSlot(), slotBefore + 50) << "GDI objects pile up";
}

TEST_F(OleHostTest, StoredPropertiesRoundTripThroughBagAndStream) {
    ASSERT_EQ(box_.Site(control_.get()), S_OK);
    ASSERT_EQ(Put(control_.get(), kValue, Variant(5L)), S_OK);
    ASSERT_EQ(Put(control_.get(), kCaption, Variant(L"saved")), S_OK);

    MemoryPropertyBag* bag = rt::control::MemoryPropertyBag::Create();
    Ptr<IPersistPropertyBag> pb = control_.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    ASSERT_EQ(pb->Save(bag, TRUE, TRUE), S_OK);
    // Value was changed from its default, so it is written once. Mode keeps its default and is not
    // written at all.
    EXPECT_EQ(bag->Count(L"Value"), 1u);
    EXPECT_EQ(bag->Count(L"Mode"), 0u) << "a default is not written";

    // Lower-case keys read the same.
    MemoryPropertyBag* lower = rt::control::MemoryPropertyBag::Create();
    // The keys are spelled in lower case, so loading must find properties whatever their case.
    lower->Append(L"value", *Variant(9L).get());
    lower->Append(L"caption", *Variant(L"low").get());
    Ptr<IDispatch> second = server_.Create();
    Ptr<IPersistPropertyBag> pb2 = second.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    ASSERT_EQ(pb2->Load(lower, nullptr), S_OK);
    EXPECT_EQ(Get(second.get(), kValue).ToLong(), 9);
    EXPECT_EQ(Get(second.get(), kCaption).ToString(), L"low");
    lower->Release();
    bag->Release();

    // The stream form keeps the same values, fonts included.
    Ptr<IStream> stream;
    // TRUE lets the stream free its memory when it is released.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    Ptr<IPersistStreamInit> ps = control_.As<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(ps->Save(stream.get(), TRUE), S_OK);
    LARGE_INTEGER zero{};
    // The save left the stream position at the end, so reading must start again from the
    // beginning.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    Ptr<IDispatch> third = server_.Create();
    Ptr<IPersistStreamInit> ps3 = third.As<IPersistStreamInit>(IID_IPersistStreamInit);
    ULARGE_INTEGER max{};
    // GetSizeMax must report the same number of bytes that Save wrote, which Stat gives as the
    // stream size.
    ASSERT_EQ(ps->GetSizeMax(&max), S_OK);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(max.QuadPart, stat.cbSize.QuadPart);
    ASSERT_EQ(ps3->Load(stream.get()), S_OK);
    EXPECT_EQ(Get(third.get(), kValue).ToLong(), 5);
    EXPECT_EQ(Get(third.get(), kCaption).ToString(), L"saved");

    Ptr<IStream> junk;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, junk.Put()), S_OK);
    // These bytes are text that no property stream starts with, so Load must fail rather than
    // succeed with defaults.
    const char garbage[] = "not a property stream";
    junk->Write(garbage, sizeof garbage, nullptr);
    junk->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_TRUE(FAILED(ps3->Load(junk.get())));
}

TEST_F(OleHostTest, TimerTicksAtItsIntervalAndNotAtZero) {
    SiteAndActivate();
    Ptr<Sink> sink = Sink::Make();
    ASSERT_EQ(sink->Connect(control_.get()), S_OK);
    // A 10 ms interval. The loop waits up to 3 s for the first tick, dispatching messages so the
    // timer's messages are handled.
    ASSERT_EQ(Put(control_.get(), kInterval, Variant(10L)), S_OK);
    const DWORD start = GetTickCount();
    while (sink->events.empty() && GetTickCount() - start < 3000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
    }
    ASSERT_FALSE(sink->events.empty());
    EXPECT_EQ(sink->events[0].id, kEvTimer);

    ASSERT_EQ(Put(control_.get(), kInterval, Variant(0L)), S_OK);
    // Any tick queued before the interval became 0 is handled here and then cleared from the sink,
    // so only ticks after the stop could count.
    Pump();
    sink->events.clear();
    const DWORD quiet = GetTickCount();
    // 100 ms, ten times the old 10 ms interval, must pass with no event.
    while (GetTickCount() - quiet < 100) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
    }
    EXPECT_TRUE(sink->events.empty());
    sink->Disconnect();
}

// A handler that lets the last reference go during a timer tick, a key of a
// subclassed constituent or an access key the container hands over without a
// reference of its own: the control's code after the handlers ("Tick:",
// "EditKey:" with its caption, "AccessKeyPress:") still runs on a live
// control, and Terminate comes when the system's call returns.
TEST_F(OleHostTest, AHandlerMayReleaseTheControlInATimerTickOrAConstituentsKey) {
    struct Case {
        DISPID event;
        const wchar_t* after;   // the control's journal entry after the handlers
    };
    // -602 is raised by a key in the added edit. 71 is 'G', the Alt key taken from the caption
    // "&Go".
    const Case cases[] = {{kEvTimer, L"Tick:TestCtl1"}, {-602, L"EditKey:TestCtl1"}, {-600, L"AccessKeyPress:71"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Each case has its own container and control, so the handler can end both without
        // touching the fixture's.
        Container box;
        Ptr<IDispatch> control = server_.Create();
        ASSERT_EQ(box.Site(control.get()), S_OK);
        ASSERT_EQ(box.Activate({0, 0, 100, 50}), S_OK);
        bool released = false;
        Ptr<Sink> sink;
        // Assigned after construction so the lambda can refer to sink itself when it disconnects.
        sink = Sink::Make([&](DISPID id, DISPPARAMS&) {
            // released guards against a second tick or event arriving after the control has been
            // let go.
            if (id != c.event || released) return;
            released = true;
            box.Close();
            sink->Disconnect();
            // After this only the control's own references keep it alive. Terminate must wait
            // until the call that raised the event has returned.
            control.Reset();   // the last reference outside the control
        });
        ASSERT_EQ(sink->Connect(control.get()), S_OK);
        HWND edit = nullptr;
        if (c.event == -602) {
            Call add;
            Invoke(control.get(), kAddEdit, DISPATCH_METHOD, {}, add);
            ASSERT_EQ(add.hr, S_OK) << add.description();
            edit = reinterpret_cast<HWND>(static_cast<LONG_PTR>(add.result.ToLong()));
        } else {
            ASSERT_EQ(Put(control.get(), kInterval, Variant(10L)), S_OK);
        }
        // A raw pointer: oc, which holds the reference, goes out of scope at the end of the block
        // below. This mirrors a container that hands over the key without holding a reference of
        // its own.
        IOleControl* mnemonics = nullptr;   // no reference of its own
        if (c.event == -600) {
            ASSERT_EQ(Put(control.get(), kCaption, Variant(L"&Go")), S_OK);
            Ptr<IOleControl> oc = control.As<IOleControl>(IID_IOleControl);
            mnemonics = oc.get();
        }
        server_.Journal();
        if (edit) SendMessageW(edit, WM_KEYDOWN, 'A', 0);
        if (mnemonics) {
            // Bit 29 of lParam is the context code, set while Alt is held, as it would be for a
            // real Alt+G.
            MSG key{nullptr, WM_SYSKEYDOWN, 'G', 1 << 29};
            mnemonics->OnMnemonic(&key);
        }
        const DWORD start = GetTickCount();
        while (!released && GetTickCount() - start < 3000) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        ASSERT_TRUE(released);
        const std::wstring journal = server_.Journal();
        // If the entry written after the handlers is missing, find gives npos, which is not less
        // than end, so the check fails. Comparing with Terminate's position proves that Terminate
        // came last.
        const size_t after = journal.find(c.after), end = journal.find(L"Terminate");
        ASSERT_NE(end, std::wstring::npos) << "released";
        EXPECT_LT(after, end) << journal;
    }
}

// A handler that destroys the window or closes the control ends the message
// being handled: no Click after that MouseUp, and a press whose handler closed
// the control is no press on its next window.
TEST_F(OleHostTest, NoEventFollowsAHandlerThatDestroysTheWindowOrClosesTheControl) {
    struct Case {
        const char* name;
        DISPID on;      // the event whose handler does it
        bool close;     // close the control (else destroy its window)
    };
    // The cases destroy the window or close the control during MouseUp, or close the control
    // during MouseDown so that the release lands on a window made by activating again.
    const Case cases[] = {
        {"MouseUp destroys the window", -607, false},
        {"MouseUp closes the control", -607, true},
        {"MouseDown closes the control, which comes back", -605, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Container box;
        Ptr<IDispatch> control = server_.Create();
        ASSERT_EQ(box.Site(control.get()), S_OK);
        ASSERT_EQ(box.Activate({0, 0, 100, 50}), S_OK);
        HWND hwnd = box.ControlWindow();
        Ptr<Sink> sink = Sink::Make([&](DISPID id, DISPPARAMS&) {
            // IsWindow keeps the handler from acting twice, or acting on a window that is already
            // gone.
            if (id != c.on || !IsWindow(hwnd)) return;
            if (c.close) box.object()->Close(OLECLOSE_NOSAVE);
            else DestroyWindow(hwnd);
        });
        ASSERT_EQ(sink->Connect(control.get()), S_OK);
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        // When the press closed the control, its window is gone, so the control is activated again
        // and the release goes to the new window.
        if (IsWindow(hwnd)) {
            SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        } else {
            ASSERT_EQ(box.Activate({0, 0, 100, 50}), S_OK);
            SendMessageW(box.ControlWindow(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        }
        EXPECT_FALSE(IsWindow(hwnd));
        // Every case ends with only the press and the release, and no -600 after either; a press
        // made on a window that was destroyed is forgotten.
        EXPECT_EQ(sink->ids(), (std::vector<DISPID>{-605, -607}));
        sink->Disconnect();
    }
}

TEST_F(OleHostTest, ChangesToTheSharedFontObjectReachTheControl) {
    SiteAndActivate();
    // Property -512 returns a font object that the control hands out. Changing that object must
    // reach the control.
    Variant got = Get(control_.get(), -512);
    ASSERT_EQ(got.vt(), VT_DISPATCH);
    Ptr<IFont> font = Ptr<IDispatch>(got.get()->pdispVal).As<IFont>(IID_IFont);
    ASSERT_TRUE(font);
    server_.Journal();
    // Changing the object the control handed out notifies the control.
    ASSERT_EQ(font->put_Bold(TRUE), S_OK);
    EXPECT_EQ(Collapsed(server_.Journal()), L"FontChanged,Paint") << "the holder's change redraws";

    // A font the host assigns is kept and followed in the same way.
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"Tahoma"), {82500, 0}, FW_NORMAL, 134, FALSE, FALSE, FALSE};
    Ptr<IFontDisp> mine;
    // cySize {82500, 0} is a CY, which is 8.25 points at a scale of 10,000. This object belongs to
    // the test, and the control is given the object itself, as the check after the put confirms.
    ASSERT_EQ(OleCreateFontIndirect(&fd, IID_IFontDisp, mine.PutVoid()), S_OK);
    VARIANT arg;
    arg.vt = VT_DISPATCH;
    arg.pdispVal = mine.get();
    DISPID put = DISPID_PROPERTYPUT;
    // A put carries its value with the named argument DISPID_PROPERTYPUT, as IDispatch requires of
    // property puts.
    DISPPARAMS dp{&arg, &put, 1, 1};
    ASSERT_EQ(control_->Invoke(-512, IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &dp, nullptr, nullptr, nullptr), S_OK);
    Variant again = Get(control_.get(), -512);
    EXPECT_EQ(static_cast<IUnknown*>(again.get()->pdispVal), static_cast<IUnknown*>(mine.get()))
        << "the host's own object";
    server_.Journal();
    Ptr<IFont> f2 = mine.As<IFont>(IID_IFont);
    ASSERT_EQ(f2->put_Italic(TRUE), S_OK);
    // The control follows the object it was given: a change made through the test's own pointer
    // reaches it.
    EXPECT_NE(server_.Journal().find(L"FontChanged"), std::wstring::npos);

    // A plain put of an object reaches the put-by-reference.
    Variant object(static_cast<IDispatch*>(mine.get()));
    EXPECT_EQ(Put(control_.get(), -512, object), S_OK);
    Call bad;
    // A Long is not an object, so the put of the font is refused with DISP_E_TYPEMISMATCH.
    EXPECT_EQ(Put(control_.get(), -512, Variant(5L), &bad), DISP_E_TYPEMISMATCH);
}

TEST_F(OleHostTest, ControlsInvisibleAtRunTimeGetAHiddenWindow) {
    // The same class is sited in run mode and in design mode. It gets a window either way, but the
    // window is shown and Show is journalled only in design mode.
    for (bool userMode : {true, false}) {
        Container box;
        box.ambient[DISPID_AMBIENT_USERMODE] = Variant(userMode);
        Ptr<IDispatch> hidden = server_.Create(kHiddenClsid);
        ASSERT_TRUE(hidden);
        server_.Journal();
        ASSERT_EQ(box.Site(hidden.get()), S_OK);
        ASSERT_EQ(box.Activate({0, 0, 50, 50}), S_OK);
        HWND h = box.ControlWindow();
        ASSERT_NE(h, nullptr) << "it has a window all the same";
        EXPECT_EQ(IsWindowVisible(h) != FALSE, !userMode) << "user mode " << userMode;
        EXPECT_EQ(server_.Journal().find(L"Show") != std::wstring::npos, !userMode);
        box.Close();
    }
}

TEST_F(OleHostTest, AControlInsideAControlRaisesItsEventsToTheOuter) {
    SiteAndActivate();
    // The sink doubles the first by-reference Long of each event it hears.
    Ptr<Sink> sink = Sink::Make(SetLongArg([](long v) { return v * 2; }));
    ASSERT_EQ(sink->Connect(control_.get()), S_OK);
    Call add;
    Invoke(control_.get(), kAddInner, DISPATCH_METHOD, {}, add);
    ASSERT_EQ(add.hr, S_OK) << add.description();
    HWND inner = reinterpret_cast<HWND>(static_cast<LONG_PTR>(add.result.ToLong()));
    ASSERT_TRUE(IsWindow(inner));
    EXPECT_EQ(GetParent(inner), hwnd_);

    Call raise;
    // The inner control is asked to raise an event with 5. The outer control re-raises it, so the
    // outer sink sees 1005 and doubles it to 1010. That written value is what the inner call
    // returns.
    Invoke(control_.get(), kInnerRaise, DISPATCH_METHOD, {*Variant(5L).get()}, raise);
    ASSERT_EQ(raise.hr, S_OK);
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].args[0].ToLong(), 1005) << "the outer control re-raised it";
    EXPECT_EQ(raise.result.ToLong(), 1010) << "the outer handler's write reached the inner control";
    sink->Disconnect();
    box_.Close();
    // Closing the outer container also destroys the inner control's window.
    EXPECT_FALSE(IsWindow(inner));
}

TEST_F(OleHostTest, FocusGoesToTheControlOnlyWhenItCanGetIt) {
    SiteAndActivate();
    // A plain edit in the container holds the focus, so any move of the focus to the control can
    // be seen.
    HWND other = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 200, 10, 50, 20, box_.window(),
                                 nullptr, nullptr, nullptr);
    SetFocus(other);
    SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(GetFocus(), hwnd_) << "a click focuses the control";
    // focusChanges counts the site's notifications of focus moves.
    EXPECT_GT(box_.focusChanges, 0) << "the site heard of it";

    ASSERT_EQ(Put(control_.get(), kMode, Variant(2L)), S_OK);   // CanGetFocus false
    SetFocus(other);
    SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(GetFocus(), other);
    // A control that cannot get the focus hands it back to the window that had it.
    SetFocus(hwnd_);
    EXPECT_EQ(GetFocus(), other) << "the focus is handed back";

    // UI activation focuses a control that can take the focus.
    ASSERT_EQ(Put(control_.get(), kMode, Variant(1L)), S_OK);
    SetFocus(other);
    // With Mode back at 1, UI activation puts the focus in the control's window. UIDeactivate then
    // undoes the UI-active state.
    ASSERT_EQ(box_.Activate({10, 10, 110, 60}, OLEIVERB_UIACTIVATE), S_OK);
    EXPECT_EQ(GetFocus(), hwnd_);
    Ptr<IOleInPlaceObject> ip = control_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    EXPECT_EQ(ip->UIDeactivate(), S_OK);
    DestroyWindow(other);
}

TEST_F(OleHostTest, ControlInfoPagesAndAccessKeys) {
    Ptr<ISpecifyPropertyPages> pages = control_.As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
    ASSERT_TRUE(pages);
    CAUUID list{};
    ASSERT_EQ(pages->GetPages(&list), S_OK);
    // The control names three property pages, with the font page first. The list is allocated with
    // CoTaskMemAlloc, so the caller frees it.
    ASSERT_EQ(list.cElems, 3u);
    EXPECT_EQ(list.pElems[0], CLSID_CFontPropPage);
    CoTaskMemFree(list.pElems);

    Ptr<IOleControl> oc = control_.As<IOleControl>(IID_IOleControl);
    CONTROLINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(oc->GetControlInfo(&info), S_OK);
    // With no caption there is no access key, so there are no accelerators.
    EXPECT_EQ(info.cAccel, 0);

    // An access key: the container hears of it and hands the mnemonic back.
    ASSERT_EQ(Put(control_.get(), kCaption, Variant(L"&Go")), S_OK);
    ASSERT_EQ(oc->GetControlInfo(&info), S_OK);
    EXPECT_EQ(info.cAccel, 1);
    ACCEL accel{};
    // The single accelerator is Alt+G, taken from "&Go".
    ASSERT_EQ(CopyAcceleratorTableW(info.hAccel, &accel, 1), 1);
    EXPECT_EQ(accel.key, 'G');
    EXPECT_TRUE(accel.fVirt & FALT);
    Ptr<Sink> sink = Sink::Make();
    ASSERT_EQ(sink->Connect(control_.get()), S_OK);
    MSG msg{nullptr, WM_SYSKEYDOWN, 'G', 0};
    EXPECT_EQ(oc->OnMnemonic(&msg), S_OK);
    msg.wParam = 'X';
    // 'X' is not the control's key, so OnMnemonic declines it with S_FALSE and raises nothing.
    EXPECT_EQ(oc->OnMnemonic(&msg), S_FALSE);
    EXPECT_EQ(sink->ids(), (std::vector<DISPID>{-600}));
    sink->Disconnect();
}

// The access key of a caption, stored or set: the character after the first
// single "&", offered to the container as Alt+key.
TEST_F(OleHostTest, AccessKeysComeFromTheCaptionStoredOrSet) {
    struct Case {
        const wchar_t* caption;
        WORD key;   // 0: none
    };
    const Case cases[] = {
        {L"&Go", 'G'}, {L"Sa&ve", 'V'}, {L"a&&b", 0}, {L"a&&b&c", 'C'}, {L"&&&x", 'X'},
        {L"end&", 0},  {L"", 0},        {L"&7", '7'},
    };
    // Returns 0 for no key and the key otherwise. 0xFFFF (more than one accelerator or a failed
    // copy) and 0xFFFE (no Alt flag) match no expected key, so either makes the case fail.
    auto keyOf = [](IDispatch* d) -> WORD {
        Ptr<IOleControl> oc = Ptr<IDispatch>(d).As<IOleControl>(IID_IOleControl);
        CONTROLINFO info{};
        info.cb = sizeof info;
        if (FAILED(oc->GetControlInfo(&info)) || info.cAccel == 0) return 0;
        ACCEL accel{};
        if (info.cAccel != 1 || CopyAcceleratorTableW(info.hAccel, &accel, 1) != 1) return 0xFFFF;
        return (accel.fVirt & FALT) ? accel.key : 0xFFFE;
    };
    ASSERT_EQ(box_.Site(control_.get()), S_OK);
    // Each caption is checked twice: set on the sited control, and loaded from a bag into a fresh
    // control. For example, "&&&x" is a literal "&" followed by "&x", so 'X'; "a&&b" has only a
    // literal ampersand, so 0.
    for (const Case& c : cases) {
        ASSERT_EQ(Put(control_.get(), kCaption, Variant(c.caption)), S_OK);
        EXPECT_EQ(keyOf(control_.get()), c.key) << "set: " << testing::PrintToString(std::wstring(c.caption));

        Ptr<IDispatch> stored = server_.Create();
        MemoryPropertyBag* bag = MemoryPropertyBag::Create();
        bag->Append(L"Caption", *Variant(c.caption).get());
        Ptr<IPersistPropertyBag> persist = stored.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
        ASSERT_EQ(persist->Load(bag, nullptr), S_OK);
        bag->Release();
        EXPECT_EQ(keyOf(stored.get()), c.key) << "stored: " << testing::PrintToString(std::wstring(c.caption));
    }
}

// OnMnemonic: the access key focuses a control that may take the focus and
// raises AccessKeyPress; Enter and Escape (the container's default and cancel
// control) raise it with 13 and 27 and leave the focus alone.
TEST_F(OleHostTest, MnemonicsFocusTheControlAndRaiseAccessKeyPress) {
    SiteAndActivate();
    ASSERT_EQ(Put(control_.get(), kCaption, Variant(L"&Go")), S_OK);
    HWND other = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 200, 10, 50, 20, box_.window(),
                                 nullptr, nullptr, nullptr);
    Ptr<IOleControl> oc = control_.As<IOleControl>(IID_IOleControl);
    Ptr<Sink> sink = Sink::Make();
    ASSERT_EQ(sink->Connect(control_.get()), S_OK);
    struct Case {
        long mode;          // 2: the control never takes the focus
        UINT message;
        WPARAM key;
        HRESULT hr;
        const wchar_t* journal;
        bool focused;       // the control has the focus afterwards
    };
    const Case cases[] = {
        {1, WM_SYSKEYDOWN, 'G', S_OK, L"AccessKeyPress:71", true},
        {1, WM_SYSKEYDOWN, 'H', S_FALSE, L"", false},
        {1, WM_KEYDOWN, VK_RETURN, S_OK, L"AccessKeyPress:13", false},
        {1, WM_KEYDOWN, VK_ESCAPE, S_OK, L"AccessKeyPress:27", false},
        {1, WM_KEYUP, VK_RETURN, S_FALSE, L"", false},
        {2, WM_SYSKEYDOWN, 'G', S_OK, L"AccessKeyPress:71", false},
    };
    // Each case starts with the focus on the other edit and with the journal and the sink both
    // empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " message " << c.message << " key " << c.key);
        ASSERT_EQ(Put(control_.get(), kMode, Variant(c.mode)), S_OK);
        SetFocus(other);
        server_.Journal();
        sink->events.clear();
        // The message is addressed to the window that has the focus, as a container would pass it
        // on.
        MSG m{GetFocus(), c.message, c.key, 0};
        EXPECT_EQ(oc->OnMnemonic(&m), c.hr);
        EXPECT_EQ(server_.Journal(), c.journal);
        EXPECT_EQ(sink->ids(), c.hr == S_OK ? std::vector<DISPID>{-600} : std::vector<DISPID>{});
        EXPECT_EQ(GetFocus() == hwnd_, c.focused);
        Ptr<IOleInPlaceObject> ip = control_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        // Leaves UI activation so the next case starts with the control not active.
        ip->UIDeactivate();
    }
    // A null message is refused with E_POINTER.
    EXPECT_EQ(oc->OnMnemonic(nullptr), E_POINTER);
    sink->Disconnect();
    DestroyWindow(other);
}

// A control writes its extender's properties through the site.
TEST_F(OleHostTest, TheControlWritesItsExtenderThroughTheSite) {
    auto putExtender = [](IDispatch* d, const wchar_t* name, const Variant& value, Call& c) {
        Variant n(name);
        // kPutExtender takes the property's name and then its value, in that order.
        Invoke(d, kPutExtender, DISPATCH_METHOD, {*n.get(), *value.get()}, c);
    };
    {
        // Not sited: there is no extender to write.
        Call c;
        putExtender(control_.get(), L"Tag", Variant(L"x"), c);
        // Without a site the write fails as an exception whose scode is E_NOINTERFACE.
        EXPECT_EQ(c.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(c.excep.scode, E_NOINTERFACE);
    }
    SiteAndActivate();
    NamedObject object;
    struct Case {
        const wchar_t* name;
        Variant value;
        HRESULT scode;          // S_OK: written
        const wchar_t* key;     // where the container keeps it
    };
    const Case cases[] = {
        {L"Tag", Variant(L"new tag"), S_OK, L"tag"},
        {L"TOOLTIPTEXT", Variant(L"tip"), S_OK, L"tooltiptext"},
        {L"Tag", Variant(42L), S_OK, L"tag"},
        {L"Tag", Variant(static_cast<IDispatch*>(&object)), S_OK, L"tag"},   // an object: by reference
        {L"NoSuch", Variant(1L), DISP_E_UNKNOWNNAME, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        Call call;
        putExtender(control_.get(), c.name, c.value, call);
        if (c.scode == S_OK) {
            ASSERT_EQ(call.hr, S_OK) << call.description();
            // The container keeps extender values under lower-case keys, so "TOOLTIPTEXT" lands
            // under "tooltiptext".
            const Variant& stored = box_.extender.values[c.key];
            ASSERT_EQ(stored.vt(), c.value.vt());
            // An object is stored by reference, so the same interface pointer comes back; other
            // values are compared as text.
            if (c.value.vt() == VT_DISPATCH) EXPECT_EQ(stored.get()->pdispVal, c.value.get()->pdispVal);
            else EXPECT_EQ(stored.ToString(), c.value.ToString());
            // The control reads back what it wrote.
            Call read;
            Variant n(c.name);
            Invoke(control_.get(), kExtender, DISPATCH_METHOD, {*n.get()}, read);
            EXPECT_EQ(read.result.vt(), c.value.vt());
        } else {
            EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(call.excep.scode, c.scode);
        }
    }
    // The container still holds the stack object, so it is dropped here before that object goes
    // out of scope.
    box_.extender.values[L"tag"] = Variant();   // let go of the stack object
}

}  // namespace

namespace {
// A property bag whose every write fails (a full disk, a read-only store).
class RefusingBag final : public IPropertyBag {
public:
    // Answers only for IUnknown and IPropertyBag.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = riid == IID_IUnknown || riid == IID_IPropertyBag ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // The bag lives on the stack, so its counts are constant and Release never frees it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Read(LPCOLESTR, VARIANT*, IErrorLog*) override { return E_INVALIDARG; }
    STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return STG_E_MEDIUMFULL; }
};
}  // namespace

TEST_F(OleHostTest, SaveIntoABagThatRefusesReportsTheFailureAndStaysDirty) {
    ASSERT_EQ(box_.Site(control_.get()), S_OK);
    ASSERT_EQ(Put(control_.get(), kValue, Variant(5L)), S_OK);
    Ptr<IPersistPropertyBag> pb = control_.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    Ptr<IPersistStreamInit> ps = control_.As<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(ps->IsDirty(), S_OK);
    RefusingBag bag;
    // Save passes out the bag's own failure code.
    EXPECT_EQ(pb->Save(&bag, TRUE, TRUE), STG_E_MEDIUMFULL);
    // A failed save leaves IsDirty at S_OK, so a later save is still attempted.
    EXPECT_EQ(ps->IsDirty(), S_OK) << "nothing was stored";
}

namespace {

// The pixels (0xRRGGBB) a target shows after `draw` painted into it, in a
// black bitmap of w x h pixels.
std::vector<COLORREF> Pixels(const Dib& dib, int w, int h) {
    // Reads row by row, so index y*w + x matches the layout of the shown vector in the test below.
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(dib.At(x, y));
    return out;
}

}  // namespace

// IViewObject::Draw paints what the window shows on screen: a transparent
// control only the pixels its window region lets through, offset and scaled
// to the bounds, into a bitmap, an enhanced metafile and a y-up mapping.
TEST_F(OleHostTest, DrawPaintsWhatTheScreenShowsInEveryTarget) {
    constexpr int W = 40, H = 30;
    // The window is W by H pixels at the origin, so window pixels and bitmap pixels coincide.
    SiteAndActivate({0, 0, W, H});
    ASSERT_EQ(Put(control_.get(), -501, Variant(static_cast<long>(RGB(255, 255, 255)))), S_OK);
    Ptr<IViewObject2> view = control_.As<IViewObject2>(IID_IViewObject2);
    enum Target { Bitmap, Metafile, YUp };
    struct Case {
        const char* name;
        long backStyle;
        Target target;
    };
    const Case cases[] = {
        {"opaque, bitmap", 1, Bitmap},       {"transparent, bitmap", 0, Bitmap},
        {"opaque, metafile", 1, Metafile},   {"transparent, metafile", 0, Metafile},
        {"opaque, y-up mapping", 1, YUp},    {"transparent, y-up mapping", 0, YUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BackStyle 1 is opaque. BackStyle 0 makes the control transparent, which gives its window
        // a region, as checked below.
        ASSERT_EQ(Put(control_.get(), kBackStyle, Variant(c.backStyle)), S_OK);
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

        // The screen: the window's pixels where its region lets them through.
        Dib screen(W, H);
        HDC wdc = GetDC(hwnd_);
        BitBlt(screen.dc(), 0, 0, W, H, wdc, 0, 0, SRCCOPY);
        ReleaseDC(hwnd_, wdc);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // GetWindowRgn returns ERROR when the window has no region, meaning the whole window
        // shows.
        const bool shaped = GetWindowRgn(hwnd_, region) != ERROR;
        EXPECT_EQ(shaped, c.backStyle == 0);
        std::vector<COLORREF> shown(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                shown[y * W + x] = !shaped || PtInRegion(region, x, y) ? screen.At(x, y) : RGB(0, 0, 0);
        DeleteObject(region);

        // Drawn, and mapped back to the control's pixels.
        std::vector<COLORREF> drawn(W * H);
        if (c.target == Bitmap) {
            // Offset by (5, 5) and twice the size.
            Dib dib(2 * W + 10, 2 * H + 10);
            const RECTL bounds{5, 5, 5 + 2 * W, 5 + 2 * H};
            ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dib.dc(), &bounds, nullptr,
                                 nullptr, 0),
                      S_OK);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const COLORREF p = dib.At(5 + 2 * x, 5 + 2 * y);
                    // The block's two diagonal corners must agree. If they differ, RGB(1, 2, 3), a
                    // colour no case expects, makes the pixel fail.
                    const bool same = p == dib.At(6 + 2 * x, 6 + 2 * y);
                    drawn[y * W + x] = same ? p : RGB(1, 2, 3);
                }
            // (3, 3) lies left of and above bounds that start at (5, 5), so it must stay black.
            EXPECT_EQ(dib.At(3, 3), RGB(0, 0, 0)) << "nothing outside the bounds";
        } else if (c.target == Metafile) {
            HDC ref = GetDC(nullptr);
            // The frame is in units of 0.01 mm: W pixels times 2540 divided by the dots per inch,
            // which gives 1058 for 40 pixels at 96 dpi.
            const RECT frame{0, 0, MulDiv(W, 2540, GetDeviceCaps(ref, LOGPIXELSX)),
                             MulDiv(H, 2540, GetDeviceCaps(ref, LOGPIXELSY))};
            HDC meta = CreateEnhMetaFileW(ref, nullptr, &frame, nullptr);
            ReleaseDC(nullptr, ref);
            ASSERT_NE(meta, nullptr);
            const RECTL bounds{0, 0, W, H};
            ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, meta, &bounds, nullptr,
                                 nullptr, 0),
                      S_OK);
            HENHMETAFILE emf = CloseEnhMetaFile(meta);
            Dib dib(W, H);
            const RECT to{0, 0, W, H};
            // Played back into a W by H bitmap so its pixels compare one to one with the screen.
            ASSERT_TRUE(PlayEnhMetaFile(dib.dc(), emf, &to));
            DeleteEnhMetaFile(emf);
            drawn = Pixels(dib, W, H);
        } else {
            // Logical y grows upwards; the container passes top above bottom.
            Dib dib(W, H);
            SetMapMode(dib.dc(), MM_ANISOTROPIC);
            SetWindowExtEx(dib.dc(), W, H, nullptr);
            SetViewportExtEx(dib.dc(), W, -H, nullptr);
            SetViewportOrgEx(dib.dc(), 0, H, nullptr);
            // Window extents W by H and viewport extents W by -H, with the origin at H, flip the y
            // axis. Logical (0, H) is then the top left pixel, so the bounds' top is H.
            const RECTL bounds{0, H, W, 0};
            ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dib.dc(), &bounds, nullptr,
                                 nullptr, 0),
                      S_OK);
            drawn = Pixels(dib, W, H);
        }
        // Only the first three wrong pixels are reported in detail, but wrong still counts them
        // all.
        int wrong = 0;
        for (int i = 0; i < W * H; ++i)
            if (drawn[i] != shown[i] && wrong++ < 3)
                ADD_FAILURE() << "pixel " << i % W << "," << i / W << ": drawn " << std::hex << drawn[i]
                              << ", on screen " << shown[i];
        EXPECT_EQ(wrong, 0);
        // (5, 5) is inside the red box, so even a transparent control shows it.
        EXPECT_EQ(shown[5 * W + 5], kRed) << "the red box shows either way";
    }
}

// The extent follows the rectangle the control was activated with, and the
// container's clip rectangle shapes the window (with the back style's
// region); the extent stays the full size.
TEST_F(OleHostTest, ExtentFromActivationAndClipFromTheContainer) {
    // Activated at 100 by 50 pixels, so the extent becomes that size in HIMETRIC rather than the
    // class's 4800 twips.
    SiteAndActivate({10, 10, 110, 60});
    Ptr<IOleObject> ole = control_.As<IOleObject>(IID_IOleObject);
    HDC screen = GetDC(nullptr);
    // At 96 dpi this gives 2646 by 1323.
    const SIZEL full{MulDiv(100, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                     MulDiv(50, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(nullptr, screen);
    auto extent = [&] {
        SIZEL e{};
        ole->GetExtent(DVASPECT_CONTENT, &e);
        return std::make_pair(e.cx, e.cy);
    };
    EXPECT_EQ(extent(), std::make_pair(full.cx, full.cy)) << "not the class default";

    auto regionBox = [&]() -> RECT {
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        // -1 in every field marks "no region", since GetRgnBox is called only when a region
        // exists.
        RECT box{-1, -1, -1, -1};
        if (GetWindowRgn(hwnd_, rgn) != ERROR) GetRgnBox(rgn, &box);
        DeleteObject(rgn);
        return box;
    };
    Ptr<IOleInPlaceObject> ip = control_.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    const RECT pos{10, 10, 110, 60};
    struct Case {
        const char* name;
        long backStyle;
        RECT clip;
        RECT region;   // {-1,...}: none
    };
    // The region is the clip moved into window coordinates, less pos's (10, 10), then cut to the
    // window. For example, clip (0,0)-(60,40) becomes (-10,-10)-(50,30) and is cut to
    // (0,0)-(50,30). A clip that holds the whole window leaves no region; one that misses it
    // entirely gives an empty region whose box is all 0.
    const Case cases[] = {
        {"clipped right and below", 1, {0, 0, 60, 40}, {0, 0, 50, 30}},
        {"clipped left", 1, {30, 0, 400, 300}, {20, 0, 100, 50}},
        {"not clipped", 1, {0, 0, 400, 300}, {-1, -1, -1, -1}},
        {"scrolled out of view", 1, {200, 200, 300, 300}, {0, 0, 0, 0}},
        // Transparent: the drawn shapes within the clip (the red box from
        // (2,2) and the green one's left edge; the blue line at y 14 is out).
        {"transparent and clipped", 0, {0, 0, 25, 18}, {2, 2, 15, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Put(control_.get(), kBackStyle, Variant(c.backStyle)), S_OK);
        // The position stays the same and only the clip changes; the extent must stay the full
        // size throughout.
        ASSERT_EQ(ip->SetObjectRects(&pos, &c.clip), S_OK);
        const RECT box = regionBox();
        EXPECT_EQ(box.left, c.region.left);
        EXPECT_EQ(box.top, c.region.top);
        EXPECT_EQ(box.right, c.region.right);
        EXPECT_EQ(box.bottom, c.region.bottom);
        EXPECT_EQ(extent(), std::make_pair(full.cx, full.cy));
    }
}

namespace {

// A readable account of a value: its type and contents, arrays element by
// element (bounds included).
std::wstring Describe(const VARIANT& v) {
    // An array is described by its element type, each dimension's bounds and then each element in
    // turn, so two arrays match only if both their shape and their contents do.
    if (v.vt & VT_ARRAY) {
        SAFEARRAY* a = v.parray;
        const VARTYPE element = v.vt & VT_TYPEMASK;
        std::wstring out = L"array" + std::to_wstring(element) + L"[";
        const UINT dims = SafeArrayGetDim(a);
        ULONG total = 1;
        for (UINT d = 1; d <= dims; ++d) {
            LONG lo = 0, hi = -1;
            SafeArrayGetLBound(a, d, &lo);
            SafeArrayGetUBound(a, d, &hi);
            out += std::to_wstring(lo) + L".." + std::to_wstring(hi) + L";";
            // Elements of all dimensions are counted together. A 2 by 3 array from 1 gives
            // "1..2;1..3;" and a total of 6.
            total *= static_cast<ULONG>(hi - lo + 1);
        }
        void* data = nullptr;
        SafeArrayAccessData(a, &data);
        const ULONG size = SafeArrayGetElemsize(a);
        for (ULONG i = 0; i < total; ++i) {
            VARIANT e;
            VariantInit(&e);
            const void* p = static_cast<const char*>(data) + i * size;
            // Each element is copied into a temporary VARIANT, described recursively, and then
            // cleared.
            if (element == VT_VARIANT) {
                VariantCopy(&e, static_cast<VARIANT*>(const_cast<void*>(p)));
            } else if (element == VT_BSTR) {
                e.vt = VT_BSTR;
                e.bstrVal = SysAllocString(*static_cast<const BSTR*>(p));
            } else {
                e.vt = element;
                std::memcpy(&e.llVal, p, size);
            }
            out += Describe(e) + L",";
            VariantClear(&e);
        }
        SafeArrayUnaccessData(a);
        return out + L"]";
    }
    // Fonts are described by name and other objects by the test control's Value property, so a
    // reloaded object matches the saved one by content rather than by identity.
    if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) {
        Ptr<IFont> font;
        if (v.punkVal) v.punkVal->QueryInterface(IID_IFont, font.PutVoid());
        BSTR name = nullptr;
        if (font) font->get_Name(&name);
        std::wstring out = L"object:" + std::wstring(name ? name : L"");
        SysFreeString(name);
        if (!font && v.punkVal) {
            Ptr<IDispatch> d;
            v.punkVal->QueryInterface(IID_IDispatch, d.PutVoid());
            out += L"value=" + (d ? Get(d.get(), kValue).ToString() : L"?");
        }
        return out;
    }
    VARIANT text;
    VariantInit(&text);
    std::wstring out = L"vt" + std::to_wstring(v.vt) + L":";
    // VARIANT_ALPHABOOL writes booleans as words rather than numbers, and a fixed locale id keeps
    // the text the same on every machine. A value that cannot be converted leaves only the type
    // prefix.
    if (SUCCEEDED(VariantChangeTypeEx(&text, const_cast<VARIANT*>(&v), 0x0409, VARIANT_ALPHABOOL, VT_BSTR))) out += text.bstrVal;
    VariantClear(&text);
    return out;
}

template <typename T>
Variant ArrayOf(VARTYPE vt, std::vector<SAFEARRAYBOUND> bounds, std::vector<T> items) {
    SAFEARRAY* a = SafeArrayCreate(vt, static_cast<UINT>(bounds.size()), bounds.data());
    void* data = nullptr;
    SafeArrayAccessData(a, &data);
    for (size_t i = 0; i < items.size(); ++i) {
        // Strings are copied into new BSTRs and Variants are copied in, so the array owns its own
        // elements.
        if constexpr (std::is_same_v<T, const wchar_t*>) static_cast<BSTR*>(data)[i] = SysAllocString(items[i]);
        else if constexpr (std::is_same_v<T, Variant>) VariantCopy(&static_cast<VARIANT*>(data)[i], items[i].get());
        else static_cast<T*>(data)[i] = items[i];
    }
    SafeArrayUnaccessData(a);
    VARIANT v;
    v.vt = VT_ARRAY | vt;
    v.parray = a;
    Variant out(v);
    VariantClear(&v);
    return out;
}

// VarDecFromR8 writes the whole DECIMAL, whose first field overlaps vt, so vt must be set after
// the conversion.
Variant DecimalOf(double d) {
    VARIANT v;
    VariantInit(&v);
    VarDecFromR8(d, &v.decVal);
    v.vt = VT_DECIMAL;
    return Variant(v);
}

}  // namespace

// The stream form keeps every kind of value a bag may hold, or the save
// fails; nothing comes back empty. An empty value reads as missing (the
// reader's default).
TEST_F(OleHostTest, TheStreamFormKeepsEveryValueOrFailsTheSave) {
    // Objects that persist only through IPersistStreamInit (our controls)
    // are created again by class: make the test control's class known.
    auto getObject = server_.Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
    Ptr<IUnknown> factory;
    // The factory comes straight from the server's exported DllGetClassObject. Registering it lets
    // loading create the test control by class without a registry entry.
    ASSERT_EQ(getObject(kClsid, IID_IClassFactory, factory.PutVoid()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kClsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);

    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"Tahoma"), {82500, 0}, FW_BOLD, 134, FALSE, FALSE, FALSE};
    Ptr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&fd, IID_IFontDisp, font.PutVoid()), S_OK);
    Ptr<IDispatch> control = server_.Create();
    ASSERT_EQ(Put(control.get(), kValue, Variant(42L)), S_OK);
    // This object does not persist in any way, so saving it must fail.
    NamedObject plain;   // persists in no way

    VARIANT money;
    VariantInit(&money);
    money.vt = VT_CY;
    money.cyVal.int64 = 123456;   // 12.3456
    struct Case {
        const char* name;
        Variant value;
        bool stored;   // else the save fails
    };
    const Case cases[] = {
        {"Long", Variant(5L), true},
        {"Double", Variant(12.5), true},
        {"Decimal", DecimalOf(12.5), true},
        {"Currency", Variant(money), true},
        {"Boolean", Variant(true), true},
        {"String", Variant(L"文字 text"), true},
        {"bytes", ArrayOf<BYTE>(VT_UI1, {{3, 0}}, {1, 2, 3}), true},
        {"Long 2 x 3 from 1", ArrayOf<LONG>(VT_I4, {{2, 1}, {3, 1}}, {1, 2, 3, 4, 5, 6}), true},
        {"Strings", ArrayOf<const wchar_t*>(VT_BSTR, {{2, 0}}, {L"a", L"字"}), true},
        {"Variants", ArrayOf<Variant>(VT_VARIANT, {{3, 0}}, {Variant(1L), Variant(L"x"), DecimalOf(0.25)}), true},
        {"Decimals", ArrayOf<DECIMAL>(VT_DECIMAL, {{1, 0}}, {DecimalOf(7.5).get()->decVal}), true},
        {"font (IPersistStream)", Variant(static_cast<IDispatch*>(font.get())), true},
        {"control (IPersistStreamInit only)", Variant(control.get()), true},
        {"object that does not persist", Variant(static_cast<IDispatch*>(&plain)), false},
        {"array of objects", ArrayOf<IDispatch*>(VT_DISPATCH, {{1, 0}}, {font.get()}), false},
    };
    // Each value is saved alone into a stream and loaded back. Describe compares type and content,
    // since objects reload as new objects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPropertyBag* bag = MemoryPropertyBag::Create();
        bag->Append(L"Key", *c.value.get());
        Ptr<IStream> stream;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
        const HRESULT saved = rt::control::SaveBagToStream(*bag, stream.get());
        bag->Release();
        if (!c.stored) {
            // A value the stream cannot hold fails the whole save with STG_E_CANTSAVE rather than
            // dropping the entry.
            EXPECT_EQ(saved, STG_E_CANTSAVE);
            continue;
        }
        ASSERT_EQ(saved, S_OK);
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        MemoryPropertyBag* back = MemoryPropertyBag::Create();
        ASSERT_EQ(rt::control::LoadBagFromStream(stream.get(), *back), S_OK);
        const VARIANT* got = back->Find(L"Key");
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(Describe(*got), Describe(*c.value.get()));
        back->Release();
    }
    // Revoked so the class is not left registered for later tests.
    CoRevokeClassObject(cookie);

    // Empty reads as missing: the default, not 0 or "".
    MemoryPropertyBag* empty = MemoryPropertyBag::Create();
    empty->Append(L"Size", *Variant().get());
    empty->Append(L"Name", *Variant().get());
    rt::control::PropertyReader in(empty);
    // An empty VARIANT reads as missing, so the given default comes back.
    EXPECT_EQ(in.ReadDouble(L"Size", 7), 7);
    EXPECT_EQ(in.ReadString(L"Name", L"default"), L"default");
    empty->Release();
}

namespace {

// A stored stream by hand: "RTPB", version 1, the entry count, then each
// entry's key and its value's bytes (VARTYPE first).
class StreamBytes {
public:
    // The header: the magic value, version 1 and the number of entries that follow.
    explicit StreamBytes(std::uint32_t entries) { U32(0x42505452), U32(1), U32(entries); }
    // Writes the length in characters, then the UTF-16 text at 2 bytes per character. After
    // VT_BSTR the same layout serves as a string value.
    StreamBytes& Key(const std::wstring& k) { return U32(std::uint32_t(k.size())).Raw(k.data(), k.size() * 2); }
    // Written in the machine's byte order, which is little-endian on Windows.
    StreamBytes& U32(std::uint32_t v) { return Raw(&v, 4); }
    StreamBytes& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return *this;
    }
    StreamBytes& Fill(size_t n, std::uint8_t v) {
        bytes.insert(bytes.end(), n, v);
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace

// A stored value longer than the stream's bound (a byte array, a stored
// picture object, a text) loads as missing and the values after it load;
// one whose bytes the stream does not hold fails the load.
TEST_F(OleHostTest, AValueOverTheBoundLoadsAsMissingAndTheRestLoads) {
    // One more than the largest length the reader accepts.
    constexpr std::uint32_t over = rt::control::kMaxStoredLength + 1;
    struct Case {
        const char* what;
        std::function<void(StreamBytes&)> value;
        bool loads;
    };
    const Case cases[] = {
        {"byte array", [](StreamBytes& s) { s.U32(VT_ARRAY | VT_UI1).U32(over).Fill(over, 7); }, true},
        {"picture object", [](StreamBytes& s) {
             s.U32(VT_UNKNOWN).Raw(&CLSID_StdPicture, 16).U32(0x0000746C).U32(over).Fill(over, 'B');
         }, true},
        {"text", [](StreamBytes& s) { s.U32(VT_BSTR).U32(over).Fill(size_t(over) * 2, 'x'); }, true},
        {"byte array the stream does not hold", [](StreamBytes& s) {
             s.U32(VT_ARRAY | VT_UI1).U32(over).Fill(1000, 7);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three entries: a Caption, the oversize Picture and, where the load should succeed, a
        // Value.
        StreamBytes s(3);
        // Caption's value is written with Key, reused here for a string's length and characters.
        s.Key(L"Caption").U32(VT_BSTR).Key(L"keep me");
        s.Key(L"Picture");
        c.value(s);
        // Written only when the load should succeed; the failing case ends at the oversize value.
        if (c.loads) s.Key(L"Value").U32(VT_I4).U32(42).U32(0);
        Ptr<IStream> stream;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
        ASSERT_EQ(stream->Write(s.bytes.data(), ULONG(s.bytes.size()), nullptr), S_OK);
        // Frees the buffer now that the stream holds the bytes.
        s.bytes = {};
        stream->Seek({}, STREAM_SEEK_SET, nullptr);
        Ptr<IDispatch> control = server_.Create();
        const HRESULT hr = control.As<IPersistStreamInit>(IID_IPersistStreamInit)->Load(stream.get());
        if (!c.loads) {
            // Here the declared length is more than the 1000 bytes present, so reading runs past
            // the end and the load fails.
            EXPECT_TRUE(FAILED(hr));
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        // Both neighbours of the oversize value load, the Caption before it and the Value after
        // it, so the reader skipped exactly that value's bytes.
        EXPECT_EQ(Get(control.get(), kCaption).ToString(), L"keep me");
        EXPECT_EQ(Get(control.get(), kValue).ToLong(), 42);
    }
}
