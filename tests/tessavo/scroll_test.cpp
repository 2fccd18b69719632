// The private scroll bars (made through a test server of the same classes)
// and the settings snapshot: Lets and their events, stored keys, pixels,
// pointer, wheel and keys by real messages, the repeat timers, the capture;
// and that the library itself neither hands them out nor lists them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// Class and interface ids the tests create, connect to or look up; each vertical/horizontal pair
// below is used together in Bar's constructor, and kVPrivItf only in the type-library checks.
const CLSID kVPriv = {0x8B79BDAD, 0xA3B9, 0x4B66, {0xB0, 0x89, 0x10, 0x2E, 0x6C, 0xFF, 0x76, 0x18}};
const IID kVPrivEvents = {0x4D0C4230, 0xB914, 0x47D7, {0x95, 0xAE, 0xF3, 0x03, 0xC4, 0x07, 0xEF, 0xEB}};
const IID kVPrivItf = {0xBAB55D43, 0x5042, 0x445E, {0xB3, 0x50, 0xF5, 0x24, 0xF0, 0x23, 0xE8, 0x11}};
const CLSID kHPriv = {0x43EB416B, 0x23BE, 0x4C81, {0xA4, 0x12, 0x66, 0x76, 0x40, 0xE4, 0x56, 0x9A}};
const IID kHPrivEvents = {0x16289B22, 0x30F0, 0x4D06, {0x8D, 0x8C, 0x06, 0x17, 0x24, 0x34, 0x24, 0x24}};
const CLSID kSettings = {0xE85D1B21, 0xFFDD, 0x4937, {0xA7, 0xE9, 0xB6, 0x9F, 0xE7, 0x35, 0x1F, 0x34}};

// Dispatch ids of the private bars' members, invoked directly rather than looked up by name; the
// public bars have different ids for the same members, listed further down.
enum : DISPID {
    kLaunch = 0x60030017, kRefresh = 0x60030018, kHDc = 0x68030015, kBackColor = 0x68030013,
    kBorderColor = 0x68030012, kFrontColor = 0x68030010, kEnabled = 0x6803000F, kEnableWheel = 0x6803000E,
    kPercent = 0x6803000D, kMin = 0x6803000C, kMax = 0x6803000B, kValue = 0x6803000A, kSmall = 0x68030009,
    kLarge = 0x68030008, kWheelStep = 0x68030007, kDownColor = 0x68030006, kInterval = 0x68030004,
    kPageColor = 0x68030003, kUnRefresh = 0x68030002, kBlockVS = 0x68030001, kBlockValue = 0x68030000,
};
// Ids as the event sink records them; Take turns them into plain numbers, so an expected "11" is
// evMove and "1(50)" is evChange carrying 50.
enum : DISPID { evChange = 1, evKeyDown = 2, evWheel = 7, evDown = 8, evUp = 9, evMove = 11, evScroll = 12 };

// Created on first use and never deleted, so the test server stays loaded for every test in the
// process.
const svtest::ServerModule& Host() {
    static const auto* host = new svtest::ServerModule(L"TessavoScrollHost.dll");
    return *host;
}

// Goes through VarCyFromR8, which rounds to four decimal places; values near the edge of the
// currency range use CyUnits instead, since a double cannot carry every 64-bit integer exactly.
Variant Cy(double v) {
    Variant r;
    VARIANT* p = r.Put();
    p->vt = VT_CY;
    VarCyFromR8(v, &p->cyVal);
    return r;
}
// An amount in ten-thousandths, exactly, and back.
Variant CyUnits(long long units) {
    // Writing int64 directly keeps values such as kTopUnits exact, which a round trip through
    // double would not.
    Variant r;
    VARIANT* p = r.Put();
    p->vt = VT_CY;
    p->cyVal.int64 = units;
    return r;
}
// Coerces to currency first, so any numeric Variant works; -1 marks a failed conversion, which the
// tests never expect from a bar.
long long Units(const Variant& v) {
    Variant cy;
    return v.To(VT_CY, cy) ? cy.get()->cyVal.int64 : -1;
}
// The largest multiple of 10000 that fits in int64, so adding any further positive step overflows.
constexpr long long kTopUnits = 9223372036854770000LL;   // 922,337,203,685,477

// One private bar in the test container, painted, its pointer input on.
class Bar {
public:
    // Construction order matters: the sink is connected before the bag is loaded, so events raised
    // while loading are caught, and the list is cleared at the end so each test starts empty. If
    // creation fails, the constructor returns early and ok() is false.
    Bar(const CLSID& clsid, const IID& events, RECT pos, const Bag* bag = nullptr, bool launch = true) {
        unk_ = Host().Create(clsid);
        if (!unk_) return;
        d_ = unk_.As<IDispatch>(IID_IDispatch);
        sink_ = Sink::Make();
        sink_->Connect(unk_.get(), events);
        box_.Site(unk_.get(), bag == nullptr);
        if (bag) {
            // The bag is rewound so the load reads its entries from the start.
            bag->bag->Rewind();
            unk_.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag->bag, nullptr);
        }
        box_.Activate(pos);
        // Launch is optional so the stored-keys test can skip it; UnRefresh false followed by
        // Refresh makes sure the bar is painted before any Pixel check.
        if (launch) Call(kLaunch);
        Put(kUnRefresh, Variant(false));
        Call(kRefresh);
        sink_->events.clear();
    }
    // The sink is disconnected before the container closes, so no event reaches a sink whose
    // connection is going away.
    ~Bar() {
        if (sink_) sink_->Disconnect();
        box_.Close();
    }
    // False when the server could not create the class; tests assert it before any Get or Put.
    bool ok() const { return static_cast<bool>(d_); }
    IUnknown* unk() const { return unk_.get(); }
    HWND hwnd() const { return box_.ControlWindow(); }
    Variant Get(DISPID id) const { return testctl::Get(d_.get(), id); }
    HRESULT Put(DISPID id, const Variant& v) const { return testctl::Put(d_.get(), id, v); }
    // Invokes a method with no arguments and returns the HRESULT recorded in the call.
    HRESULT Call(DISPID id) const {
        testctl::Call c;
        testctl::Invoke(d_.get(), id, DISPATCH_METHOD, {}, c);
        return c.hr;
    }
    double Value() const { return Get(kValue).ToDouble(); }
    Sink& sink() const { return *sink_.get(); }
    // Events so far as "id" or "id(arg,...)", then forgotten.
    std::vector<std::wstring> Take() const {
        // Only Change carries its first argument into the text; all other events appear as the
        // bare id.
        std::vector<std::wstring> r;
        for (const Sink::Event& e : sink_->events) {
            std::wstring s = std::to_wstring(e.id);
            if (e.id == evChange) s += L"(" + e.args[0].ToString() + L")";
            r.push_back(s);
        }
        sink_->events.clear();
        return r;
    }
    DWORD Pixel(int x, int y) const {
        // The bar exposes its drawing DC as a number, which is cast back to a handle.
        const HDC dc = reinterpret_cast<HDC>(static_cast<LONG_PTR>(Get(kHDc).ToLong()));
        const COLORREF c = GetPixel(dc, x, y);
        // Rebuilt from the COLORREF components so expected values read with blue in the high byte,
        // e.g. 0xFF8080 has blue 0xFF.
        return (GetBValue(c) << 16) | (GetGValue(c) << 8) | GetRValue(c);   // as an OLE colour
    }
    // A pointer message at pixel (x, y) of the bar.
    void Send(UINT msg, int x, int y, WPARAM keys = 0) const { SendMessageW(hwnd(), msg, keys, MAKELPARAM(x, y)); }
    // The pointer itself over pixel (x, y): hover tracking then keeps the
    // arrow states a press depends on.
    void Point(int x, int y) const {
        // SetCursorPos takes screen coordinates, so the client point is converted first.
        POINT p{x, y};
        ClientToScreen(hwnd(), &p);
        SetCursorPos(p.x, p.y);
    }
    void Press(int x, int y) const {
        // The move comes first so the bar's hover state marks the part under the pointer before
        // the button goes down.
        Send(WM_MOUSEMOVE, x, y);
        Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    }

private:
    // Declared first, so it is destroyed after the object, dispatch and sink references it hosts.
    Container box_;
    Ptr<IUnknown> unk_;
    Ptr<IDispatch> d_;
    // Records each event with its id and arguments; Take reads and clears the list.
    Ptr<Sink> sink_;
};

using Events = std::vector<std::wstring>;

// A vertical bar 17 x 200 pixels: 255 x 3000 twips.
constexpr RECT kTall{10, 10, 27, 210};
// A horizontal bar 200 x 17 pixels.
constexpr RECT kWide{10, 10, 210, 27};

bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000) {
    // Waits at most 10 ms per turn for any input, then pumps, so timers keep firing; returns false
    // once ms passes without done() becoming true. Unsigned subtraction of tick counts stays
    // correct across a wraparound.
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    return true;
}
// Pumps for the full time so any repeat timer still alive has several chances to fire.
void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
}

// ---- the library itself ----------------------------------------------------

TEST(PrivateBars, TheLibraryHandsThemToNoHost) {
    // The library's own server must refuse both private classes with CLASS_E_CLASSNOTAVAILABLE and
    // leave the factory null.
    for (const CLSID* c : {&kVPriv, &kHPriv}) {
        Ptr<IClassFactory> f;
        EXPECT_EQ(Server().ClassObject(*c, f.Put()), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_FALSE(f);
    }
    // The library's own type library does not list them.
    Ptr<ITypeLib> lib;
    // REGKIND_NONE loads the type library without registering it.
    ASSERT_HRESULT_SUCCEEDED(LoadTypeLibEx(Server().path().c_str(), REGKIND_NONE, lib.Put()));
    Ptr<ITypeInfo> info;
    // Neither the vertical class nor its interface is in the main type library.
    EXPECT_TRUE(FAILED(lib->GetTypeInfoOfGuid(kVPriv, info.Put())));
    EXPECT_TRUE(FAILED(lib->GetTypeInfoOfGuid(kVPrivItf, info.Put())));
    // Their interfaces come from the second, private one.
    ASSERT_HRESULT_SUCCEEDED(LoadTypeLibEx((Server().path() + L"\\2").c_str(), REGKIND_NONE, lib.Put()));
    // A "\\2" suffix makes LoadTypeLibEx load the second type-library resource of the same file,
    // and that one does describe the interface.
    EXPECT_HRESULT_SUCCEEDED(lib->GetTypeInfoOfGuid(kVPrivItf, info.Put()));
}

// ---- Lets ------------------------------------------------------------------

TEST(PrivateBars, ValueLetsAndTheirBlocks) {
    // One Let: Value is sent as currency, BlockVS and BlockValue as booleans (nonzero is True).
    struct Step {
        DISPID id;
        double v;
    };
    // A bar starts at Value 50 in a 0 to 100 range, which is why the Change events below carry 50
    // and a Let of 500 ends at 100.
    struct Case {
        const char* what;
        bool vertical;
        std::vector<Step> steps;
        Events want;
        double value;
    } cases[] = {
        {"Change with the old value, before the store", true, {{kValue, 60}}, {L"1(50)"}, 60},
        {"the same value raises nothing", true, {{kValue, 50}}, {}, 50},
        {"BlockVS swallows one Change and clears", true, {{kBlockVS, 1}, {kValue, 60}, {kValue, 70}}, {L"1(60)"}, 70},
        {"BlockVS cleared by an equal value", true, {{kBlockVS, 1}, {kValue, 50}, {kValue, 70}}, {L"1(50)"}, 70},
        {"BlockValue ignores every Value", true, {{kBlockValue, 1}, {kValue, 60}, {kValue, 70}}, {}, 50},
        {"above Max: Change, then pinned at Max", true, {{kValue, 500}}, {L"1(50)"}, 100},
        {"horizontal BlockVS holds until cleared", false, {{kBlockVS, 1}, {kValue, 60}, {kValue, 70}, {kBlockVS, 0}, {kValue, 80}},
         {L"1(70)"}, 80},
        {"horizontal BlockValue has no effect", false, {{kBlockValue, 1}, {kValue, 60}}, {L"1(50)"}, 60},
    };
    // Each case gets a fresh bar, so no block flag carries over. For example, "BlockVS swallows
    // one Change": BlockVS, then Value 60 raises nothing and clears the flag, then Value 70 raises
    // Change(60).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Orientation picks the class, its event interface and a rectangle of the right shape.
        Bar bar(c.vertical ? kVPriv : kHPriv, c.vertical ? kVPrivEvents : kHPrivEvents, c.vertical ? kTall : kWide);
        ASSERT_TRUE(bar.ok());
        for (const Step& s : c.steps)
            ASSERT_HRESULT_SUCCEEDED(
                bar.Put(s.id, s.id == kValue ? Cy(s.v) : Variant(s.v != 0)));
        EXPECT_EQ(bar.Take(), c.want);
        EXPECT_EQ(bar.Value(), c.value);
    }
}

// Range Lets move Value into range without raising Change; in "Min back below Max", Min 150 pins
// Value at 150, and after Value 10 and Min 20 the case expects Value at Max, 100.
TEST(PrivateBars, RangeLetsPullValueInSilently) {
    struct Case {
        const char* what;
        std::vector<std::pair<DISPID, double>> lets;
        double min, max, value;
    } cases[] = {
        {"Max below Value", {{kMax, 30}}, 0, 30, 30},
        {"Min above Value", {{kMin, 70}}, 70, 100, 70},
        {"Min above Max pins Value at Min", {{kMin, 150}}, 150, 100, 150},
        {"Min back below Max after an inverted range", {{kMin, 150}, {kValue, 10}, {kMin, 20}}, 20, 100, 100},
        {"the private Max has no guard", {{kMin, 150}, {kMax, 300}}, 150, 300, 150},
        {"Max = Min", {{kMax, 0}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bar bar(kVPriv, kVPrivEvents, kTall);
        // Return codes are ignored here; only the resulting Min, Max and Value are checked.
        for (auto [id, v] : c.lets) bar.Put(id, Cy(v));
        EXPECT_EQ(bar.Get(kMin).ToDouble(), c.min);
        EXPECT_EQ(bar.Get(kMax).ToDouble(), c.max);
        EXPECT_EQ(bar.Value(), c.value);
        // Only single-Let cases are checked for Change, since the multi-Let cases may include a
        // Value Let that raises one.
        if (c.lets.size() == 1) {
            // A "1(" prefix matches only Change entries; other events are allowed.
            for (const std::wstring& e : bar.Take()) EXPECT_NE(e.substr(0, 2), L"1(") << "no Change";
        }
    }
    // The type's limits as a range.
    Bar bar(kVPriv, kVPrivEvents, kTall);
    // The widest range currency can hold; both ends must read back to the exact unit.
    bar.Put(kMin, CyUnits(-kTopUnits));
    bar.Put(kMax, CyUnits(kTopUnits));
    bar.Put(kValue, CyUnits(kTopUnits));
    EXPECT_EQ(Units(bar.Get(kValue)), kTopUnits);
    bar.Put(kValue, CyUnits(-kTopUnits));
    EXPECT_EQ(Units(bar.Get(kValue)), -kTopUnits);
}

// ---- stored keys -----------------------------------------------------------

TEST(PrivateBars, StoredKeysInWriteOrderAndReadBack) {
    // Every key with a non-default value; ScrollHeight 30 surfaces as Percent and MouseInterval 40
    // as Interval below.
    Bag stored{{L"ArrowColor", Variant(1L)}, {L"BackColor", Variant(2L)}, {L"BorderColor", Variant(3L)},
               {L"Enabled", Variant(false)}, {L"EnableWheel", Variant(false)}, {L"FrontColor", Variant(4L)},
               {L"LargeChange", Variant(7L)}, {L"Max", Variant(400L)}, {L"Min", Variant(-5L)},
               {L"WheelChange", Variant(9L)}, {L"ScrollHeight", Variant(30L)}, {L"SmallChange", Variant(2L)},
               {L"Value", Variant(350L)}, {L"MouseHoverColor", Variant(5L)}, {L"DownColor", Variant(6L)},
               {L"MouseInterval", Variant(40L)}, {L"LargeChangeColor", Variant(8L)},
               {L"UnRefreshControl", Variant(false)}};
    // No Launch call, so the values checked are the ones loaded from the bag.
    Bar bar(kVPriv, kVPrivEvents, kTall, &stored, false);
    // If Value were read before Max, the default Max of 100 would pin 350 at 100.
    EXPECT_EQ(bar.Value(), 350) << "Max and Min are read before Value";
    EXPECT_EQ(bar.Get(kMin).ToDouble(), -5);
    // ScrollHeight is read back through the Percent member.
    EXPECT_EQ(bar.Get(kPercent).ToLong(), 30);
    EXPECT_EQ(bar.Get(kInterval).ToLong(), 40);
    Bag saved;
    Ptr<IPersistPropertyBag> p = Ptr<IUnknown>(bar.unk()).As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    // Clear the dirty flag and do not save all properties, so keys still at their defaults are
    // left out.
    ASSERT_HRESULT_SUCCEEDED(p->Save(saved.bag, TRUE, FALSE));
    std::vector<std::wstring> keys;
    // The bag keeps entries in the order Save wrote them.
    for (const auto& e : saved.bag->entries()) keys.push_back(e.key);
    const std::vector<std::wstring> order{L"ArrowColor", L"BackColor", L"BorderColor", L"Enabled", L"EnableWheel",
                                          L"FrontColor", L"LargeChange", L"Max", L"Min", L"WheelChange",
                                          L"ScrollHeight", L"SmallChange", L"Value", L"MouseHoverColor",
                                          L"DownColor", L"MouseInterval", L"LargeChangeColor", L"UnRefreshControl"};
    EXPECT_EQ(keys, order);

    // A horizontal bar with no bag and no Launch.
    Bar fresh(kHPriv, kHPrivEvents, kWide, nullptr, false);
    Bag defaults;
    p = Ptr<IUnknown>(fresh.unk()).As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    // The Bar constructor set UnRefresh to False; setting it back to True leaves every property at
    // its default.
    fresh.Put(kUnRefresh, Variant(true));
    ASSERT_HRESULT_SUCCEEDED(p->Save(defaults.bag, TRUE, FALSE));
    EXPECT_TRUE(defaults.bag->entries().empty()) << "defaults are left out; UnRefreshControl defaults to True";
}

// ---- pixels ----------------------------------------------------------------

TEST(PrivateBars, PixelsOfTheBarAndItsStates) {
    // At 15 twips per pixel (3000 / 200), the separator at 270 twips is row 18 and the thumb's
    // start at 1380 is row 92.
    Bar bar(kVPriv, kVPrivEvents, kTall);
    // Frame, arrow face, track; the thumb: H 3000, 10% -> 249 long at 1380.
    EXPECT_EQ(bar.Pixel(0, 100), 0xFF8080u);
    EXPECT_EQ(bar.Pixel(3, 8), 0xF0D0BFu) << "top arrow face";
    EXPECT_EQ(bar.Pixel(3, 18), 0xFF8080u) << "separator at 270";
    EXPECT_EQ(bar.Pixel(3, 40), 0xFFFFFFu) << "track";
    EXPECT_EQ(bar.Pixel(3, 92), 0xFF8080u) << "thumb's first line at 1380";
    EXPECT_EQ(bar.Pixel(3, 100), 0xF0D0BFu) << "thumb face";
    EXPECT_EQ(bar.Pixel(3, 108), 0xF0D0BFu);
    EXPECT_EQ(bar.Pixel(3, 109), 0xFF8080u) << "thumb's last line at 1629";
    EXPECT_EQ(bar.Pixel(3, 110), 0xFFFFFFu);
    EXPECT_EQ(bar.Pixel(8, 6), 0xFFFFFFu) << "the up arrow's tip";

    // Hovered arrow outline, pressed arrow fill.
    bar.Send(WM_MOUSEMOVE, 5, 5);
    // The hovered arrow gets a white outline at column 1.
    EXPECT_EQ(bar.Pixel(1, 5), 0xFFFFFFu) << "hover outline";
    bar.Send(WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    // While held, the arrow is filled with the pressed colour, the same value as the settings'
    // DownColor default.
    EXPECT_EQ(bar.Pixel(3, 3), 0xBE9E8Du) << "pressed";
    // Released so the paging check below starts with nothing held.
    bar.Send(WM_LBUTTONUP, 5, 5);

    // Paging: the page area in LargeChangeColor until the release.
    bar.Put(kPageColor, Variant(0x00FF00L));
    // Row 150 is below the thumb, which ends at row 109, so the press lands on the page area.
    bar.Send(WM_MOUSEMOVE, 5, 150);
    bar.Send(WM_LBUTTONDOWN, 5, 150, MK_LBUTTON);
    // The page area shows LargeChangeColor only while the button is held; after the release it is
    // back to the white track.
    EXPECT_EQ(bar.Pixel(3, 150), 0x00FF00u);
    bar.Send(WM_LBUTTONUP, 5, 150);
    EXPECT_EQ(bar.Pixel(3, 150), 0xFFFFFFu);

    // Disabled: grey arrows, no thumb.
    bar.Put(kEnabled, Variant(false));
    // Disabled arrows are drawn grey.
    EXPECT_EQ(bar.Pixel(8, 6), 0x99A8ACu);
    // With no thumb drawn, row 100 shows the track.
    EXPECT_EQ(bar.Pixel(3, 100), 0xFFFFFFu) << "no thumb";
}

TEST(PrivateBars, UnRefreshControlHoldsTheDrawing) {
    // The constructor already painted a white track, so any blue seen later must come from a new
    // drawing.
    Bar bar(kVPriv, kVPrivEvents, kTall);
    bar.Put(kUnRefresh, Variant(true));
    bar.Put(kBackColor, Variant(0x0000FFL));
    // While UnRefreshControl is True, even an explicit Refresh leaves the track white.
    bar.Call(kRefresh);
    EXPECT_EQ(bar.Pixel(3, 40), 0xFFFFFFu) << "nothing drawn while held";
    bar.Put(kUnRefresh, Variant(false));
    EXPECT_EQ(bar.Pixel(3, 40), 0xFFFFFFu) << "releasing draws nothing either";
    // Only a Refresh after the release paints the new BackColor.
    bar.Call(kRefresh);
    EXPECT_EQ(bar.Pixel(3, 40), 0x0000FFu);
}

TEST(PrivateBars, BarsShorterThanTheirArrowsStaySane) {
    // Heights of 30, 34 and 1 pixels, all too short for both arrows and a thumb.
    for (RECT pos : {RECT{10, 10, 27, 40}, RECT{10, 10, 27, 44}, RECT{10, 10, 27, 11}}) {
        SCOPED_TRACE(pos.bottom - pos.top);
        Bar bar(kVPriv, kVPrivEvents, pos);
        // Percent is sent as a 16-bit integer; at 100 the thumb would fill the bar.
        bar.Put(kPercent, Variant(static_cast<short>(100)));
        bar.Put(kValue, Cy(20));
        // A drag over where a thumb would be, and a press anywhere.
        for (int y = 0; y < pos.bottom - pos.top; ++y) bar.Send(WM_MOUSEMOVE, 5, y, MK_LBUTTON);
        // Row 14 lies beyond the 1-pixel bar, so the press is outside it; the only demand is that
        // Value stays within 0 to 100.
        bar.Send(WM_LBUTTONDOWN, 5, 14, MK_LBUTTON);
        bar.Send(WM_LBUTTONUP, 5, 14);
        const double v = bar.Value();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 100);
    }
    // At 100% of a 3000-twip bar the thumb has no travel: dragging keeps Value.
    Bar full(kVPriv, kVPrivEvents, kTall);
    // Same 3000-twip height as kTall, but a full-length thumb; moves at rows 30 and 60 with the
    // button held must leave 40 alone.
    full.Put(kPercent, Variant(static_cast<short>(100)));
    full.Put(kMax, Cy(200));
    full.Put(kMin, Cy(0));
    full.Put(kValue, Cy(40));
    full.Send(WM_MOUSEMOVE, 5, 30, MK_LBUTTON);
    full.Send(WM_MOUSEMOVE, 5, 60, MK_LBUTTON);
    EXPECT_EQ(full.Value(), 40);
}

// ---- input -----------------------------------------------------------------

TEST(PrivateBars, ThumbDragStepsAndEvents) {
    // The private bars differ in events: the vertical one raises no Change during a drag, the
    // horizontal one raises Change on both moves.
    struct Case {
        const CLSID* clsid;
        const IID* events;
        RECT pos;
        bool vertical;
        Events want;
    } cases[] = {
        // From 1400 to 1550 twips: Value = Int(1275 * 100 / 2241) = 56.
        {&kVPriv, &kVPrivEvents, kTall, true, {L"11", L"12", L"11"}},
        {&kHPriv, &kHPrivEvents, kWide, false, {L"1(50)", L"11", L"12", L"1(56)", L"11"}},
    };
    for (const auto& c : cases) {
        Bar bar(*c.clsid, *c.events, c.pos);
        // Maps a position along the bar to x for the horizontal bar or y for the vertical one,
        // with 5 pixels across.
        auto at = [&](int along) { return c.vertical ? MAKELPARAM(5, along) : MAKELPARAM(along, 5); };
        // Integer division gives pixels 93 and 103, which the comment below turns back into twips.
        SendMessageW(bar.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, at(1400 / 15));
        SendMessageW(bar.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, at(1550 / 15));
        // 1400 / 15 = 93 px = 1395 twips; 1550 / 15 = 103 px = 1545 twips.
        EXPECT_EQ(bar.Value(), 56);
        EXPECT_EQ(bar.Take(), c.want);
        // Past the end: exactly Max; back past the start: exactly Min.
        SendMessageW(bar.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, at(195));
        EXPECT_EQ(bar.Value(), 100);
        // Two moves, 170 and then 0, cross the track back past its start; Value must land exactly
        // on Min.
        SendMessageW(bar.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, at(170));
        SendMessageW(bar.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, at(0));
        EXPECT_EQ(bar.Value(), 0);
    }
}

TEST(PrivateBars, ArrowRepeatRunsOnTheTimerAndEndsAtTheRelease) {
    // A 20 ms interval keeps the repeat quick enough for PumpUntil.
    Bar bar(kVPriv, kVPrivEvents, kTall);
    bar.Put(kInterval, Variant(20L));
    // The real cursor is placed over the arrow so hover tracking keeps the arrow marked while the
    // timer repeats.
    bar.Point(5, 195);
    bar.Press(5, 195);   // the bottom arrow
    // The press steps once at once: 50 plus SmallChange 1.
    EXPECT_EQ(bar.Value(), 51);
    EXPECT_EQ(GetCapture(), bar.hwnd()) << "the press holds the mouse";
    // Reaching 54 needs at least three steps from the timer beyond the first.
    ASSERT_TRUE(PumpUntil([&] { return bar.Value() >= 54; })) << "repeats on its timer";
    bar.Send(WM_LBUTTONUP, 5, 195);
    EXPECT_NE(GetCapture(), bar.hwnd());
    const double after = bar.Value();
    // 120 ms is six intervals; a timer still running would have moved Value.
    PumpFor(120);
    EXPECT_EQ(bar.Value(), after) << "no repeat after the release";
}

TEST(PrivateBars, AReleaseOutsideOrALostCaptureEndsTheRepeat) {
    // The repeat must end either way: a release far outside the bar, or another window taking the
    // capture.
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "capture taken" : "released outside");
        Bar bar(kVPriv, kVPrivEvents, kTall);
        // 50 ms interval, starting from 0 so pages of 10 can be counted.
        bar.Put(kInterval, Variant(50L));
        bar.Put(kValue, Cy(0));
        bar.Press(5, 150);   // the track after the thumb: pages towards Max
        // Row 150 is after the thumb, so the press pages once at once, 0 to 10.
        EXPECT_EQ(bar.Value(), 10);
        ASSERT_TRUE(PumpUntil([&] { return bar.Value() >= 30; }));
        if (lost) {
            // SetCapture on another window takes the capture from the bar, which is then told that
            // it lost it.
            HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            SetCapture(other);
            ReleaseCapture();
            DestroyWindow(other);
        } else {
            // With the capture the release comes here, far below the bar.
            bar.Send(WM_LBUTTONUP, 5, 2000);
            EXPECT_NE(GetCapture(), bar.hwnd());
        }
        const double after = bar.Value();
        PumpFor(120);
        EXPECT_EQ(bar.Value(), after);
        // Below 100 shows the repeat stopped before running to Max.
        EXPECT_LT(after, 100);
    }
}

TEST(PrivateBars, PagesRepeatToTheEndPastThePointer) {
    Bar bar(kVPriv, kVPrivEvents, kTall);
    // A 10 ms interval lets the pages run to the end quickly.
    bar.Put(kInterval, Variant(10L));
    // Row 40 is above the thumb, which starts at row 92, so each page subtracts LargeChange 10.
    bar.Press(5, 40);   // above the thumb
    EXPECT_EQ(bar.Value(), 40);
    // Order expected: Move, Change, then the down event.
    EXPECT_EQ(bar.Take(), (Events{L"11", L"1(40)", L"8"}));
    // Paging goes on to 0 even once the thumb has passed the pointer at row 40.
    ASSERT_TRUE(PumpUntil([&] { return bar.Value() == 0; }));
    // Further repeats must not push Value below Min.
    PumpFor(60);
    EXPECT_EQ(bar.Value(), 0);
    bar.Send(WM_LBUTTONUP, 5, 40);
}

TEST(PrivateBars, WheelKeysAndDisabled) {
    Bar bar(kVPriv, kVPrivEvents, kTall);
    // One notch down (-WHEEL_DELTA) adds WheelChange 3: 50 to 53, raising Wheel and then two
    // Changes.
    SendMessageW(bar.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(5, 5));
    EXPECT_EQ(bar.Take(), (Events{L"7", L"1(50)", L"1(53)"}));
    // With the wheel off, Wheel and a Change still come, but Value stays at 53.
    bar.Put(kEnableWheel, Variant(false));
    SendMessageW(bar.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(5, 5));
    EXPECT_EQ(bar.Take(), (Events{L"7", L"1(53)"}));

    // Focus goes to the bar before the keys are sent.
    SetFocus(bar.hwnd());
    struct Key {
        WPARAM vk;
        double value;
    } keys[] = {{VK_NEXT, 63}, {VK_UP, 62}, {VK_END, 100}, {VK_HOME, 0}, {VK_DOWN, 1}, {VK_PRIOR, 0}};
    for (const Key& k : keys) {
        SendMessageW(bar.hwnd(), WM_KEYDOWN, k.vk, 0);
        EXPECT_EQ(bar.Value(), k.value) << k.vk;
    }
    // Clears the key events so the disabled check below sees only new ones.
    bar.Take();
    bar.Put(kEnabled, Variant(false));
    SendMessageW(bar.hwnd(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(bar.Value(), 0) << "keys do nothing while disabled";
    bar.Press(5, 195);
    // While disabled the arrows still step: 0 to 1.
    EXPECT_EQ(bar.Value(), 1) << "but an arrow still steps";
    bar.Send(WM_LBUTTONUP, 5, 195);
    // Any "2" would be a KeyDown raised while disabled.
    for (const std::wstring& e : bar.Take()) EXPECT_NE(e, L"2") << "no KeyDown while disabled";
}

TEST(PrivateBars, DoubleClicksStepWithoutRepeating) {
    // A press and release followed by a double click and release: arrows and track step twice, and
    // the thumb raises Change with its value unchanged.
    struct Case {
        const char* what;
        int y;   // pixel along the bar
        double value;
        Events want;
    } cases[] = {
        {"an arrow steps twice", 195, 52, {L"11", L"1(51)", L"8", L"9", L"1(52)", L"10", L"9"}},
        {"the thumb: Change with the value unchanged", 100, 50, {L"11", L"8", L"9", L"1(50)", L"10", L"9"}},
        {"the track pages twice", 150, 70, {L"11", L"1(60)", L"8", L"9", L"1(70)", L"10", L"9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bar bar(kVPriv, kVPrivEvents, kTall);
        // The first click.
        bar.Press(5, c.y);
        bar.Send(WM_LBUTTONUP, 5, c.y);
        // The double click steps again but must start no repeat timer.
        bar.Send(WM_LBUTTONDBLCLK, 5, c.y, MK_LBUTTON);
        bar.Send(WM_LBUTTONUP, 5, c.y);
        EXPECT_EQ(bar.Value(), c.value);
        EXPECT_EQ(bar.Take(), c.want);
        const double now = bar.Value();
        // 150 ms gives any leftover timer time to show itself.
        PumpFor(150);
        EXPECT_EQ(bar.Value(), now) << "no repeat after the release";
    }
}

TEST(PrivateBars, StepsThatWouldOverflowKeepTheValue) {
    Bar bar(kVPriv, kVPrivEvents, kTall);
    // Max, Value, SmallChange and LargeChange all at the top, so any step would overflow int64.
    bar.Put(kMax, CyUnits(kTopUnits));
    bar.Put(kValue, CyUnits(kTopUnits));
    bar.Put(kSmall, CyUnits(kTopUnits));
    bar.Put(kLarge, CyUnits(kTopUnits));
    // The bottom arrow adds a SmallChange; the result is refused and Value stays exact.
    bar.Press(5, 195);
    EXPECT_EQ(Units(bar.Get(kValue)), kTopUnits) << "a step past the top is refused";
    bar.Send(WM_LBUTTONUP, 5, 195);
    // The same at the other end: the top arrow and PgUp would each subtract past the lowest value.
    bar.Put(kMin, CyUnits(-kTopUnits));
    bar.Put(kValue, CyUnits(-kTopUnits));
    bar.Press(5, 5);
    EXPECT_EQ(Units(bar.Get(kValue)), -kTopUnits) << "and one past the bottom";
    bar.Send(WM_LBUTTONUP, 5, 5);
    SendMessageW(bar.hwnd(), WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(Units(bar.Get(kValue)), -kTopUnits);
    // A drag over the whole range stays exact at its ends.
    bar.Send(WM_MOUSEMOVE, 5, 19, MK_LBUTTON);
    bar.Send(WM_MOUSEMOVE, 5, 199, MK_LBUTTON);
    EXPECT_EQ(Units(bar.Get(kValue)), kTopUnits);
}

// ---- the public bars -------------------------------------------------------

const CLSID kVScroll = {0x340E898B, 0xFC2D, 0x4148, {0x95, 0x96, 0x1F, 0x46, 0xFE, 0xC5, 0xE2, 0x9D}};
// The public classes and their event interfaces, hosted through Hosted instead of the test server.
const IID kVScrollEvents = {0xD28FA7A4, 0xC7EA, 0x4BC6, {0xA7, 0xD9, 0x9E, 0xD0, 0xBE, 0x86, 0x5F, 0x4D}};
const CLSID kHScroll = {0xB48F29B8, 0xD0DA, 0x4633, {0x8E, 0x08, 0x3C, 0x08, 0xD2, 0xF6, 0xBD, 0x30}};
const IID kHScrollEvents = {0x1BC38F7B, 0xFDB8, 0x490B, {0xA4, 0x9B, 0x92, 0x64, 0x1B, 0x45, 0xB6, 0x02}};
// The public members have their own ids; for example Value is 0x68030009 here but 0x6803000A on
// the private bars.
enum : DISPID {
    kPubHDc = 0x68030014, kPubEnabled = 0x6803000E, kPubPercent = 0x6803000C, kPubMin = 0x6803000B,
    kPubMax = 0x6803000A, kPubValue = 0x68030009, kPubSmall = 0x68030008, kPubLarge = 0x68030007,
    kPubWheel = 0x68030006, kPubInterval = 0x68030003, kPubUnRefresh = 0x68030001,
};

// Events as "id", Change as "1(value)".
Events Take(const Hosted& h) {
    Events r;
    for (const Sink::Event& e : h.sink().events)
        r.push_back(std::to_wstring(e.id) + (e.id == evChange ? L"(" + e.args[0].ToString() + L")" : L""));
    h.sink().events.clear();
    return r;
}
DWORD OlePixel(const Hosted& h, int x, int y) {
    // ImagePixel's value has red in the high byte; swapping the first and third bytes gives the
    // same layout as Bar::Pixel, e.g. 0x8080FF becomes 0xFF8080.
    const DWORD rgb = ImagePixel(h, kPubHDc, x, y);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}

TEST(PublicBars, NewInstanceDefaultsAndItsOneChange) {
    // Each public class paired with its event interface.
    for (auto [clsid, events] : {std::pair{&kVScroll, &kVScrollEvents}, {&kHScroll, &kHScrollEvents}}) {
        Hosted bar(*clsid, *events, nullptr, kTall);
        ASSERT_TRUE(bar.d());
        // InitProperties lets Value once, so a new bar raises a single Change carrying 0.
        EXPECT_EQ(Take(bar), Events{L"1(0)"}) << "the Value Let of InitProperties";
        struct Default {
            DISPID id;
            double value;
        } defaults[] = {{kPubMin, 0}, {kPubMax, 100}, {kPubValue, 50}, {kPubSmall, 1}, {kPubLarge, 10},
                        {kPubWheel, 3}, {kPubPercent, 10}, {kPubInterval, 100}, {kPubUnRefresh, 0}};
        for (const Default& d : defaults) EXPECT_EQ(bar.Get(d.id).ToDouble(), d.value) << std::hex << d.id;
        // Column 0 is the frame, so a frame-coloured pixel shows the bar drew itself without a
        // Refresh call.
        EXPECT_EQ(OlePixel(bar, 0, 5), 0xFF8080u) << "drawn at once: UnRefreshControl is False";
    }
}

TEST(PublicBars, KeepTheirMinimumSize) {
    struct Case {
        const CLSID* clsid;
        const IID* events;
        RECT pos;
        LONG width, height;   // pixels after the resize
    } cases[] = {
        {&kVScroll, &kVScrollEvents, {10, 10, 17, 43}, 17, 53},   // 105 x 495 twips -> 255 x 800
        {&kHScroll, &kHScrollEvents, {10, 10, 43, 17}, 53, 17},
        {&kVScroll, &kVScrollEvents, {10, 10, 30, 100}, 20, 90},  // big enough: kept
    };
    for (const Case& c : cases) {
        // The container is declared before the bar so it outlives it.
        Container box;
        Hosted bar(*c.clsid, *c.events, nullptr, c.pos, &box);
        RECT r{};
        // The client rectangle shows the size after any resize the bar made.
        GetClientRect(bar.hwnd(), &r);
        EXPECT_EQ(r.right, c.width);
        EXPECT_EQ(r.bottom, c.height);
    }
}

TEST(PublicBars, MaxIsGuardedAndMinComesFirst) {
    struct Case {
        const char* what;
        std::vector<std::pair<DISPID, double>> lets;
        double min, max, value;
    } cases[] = {
        {"Max below Value pulls it down", {{kPubMax, 30}}, 0, 30, 30},
        {"Min above Max: Max refused", {{kPubMin, 150}, {kPubMax, 300}}, 150, 100, 150},
        {"until Min comes back", {{kPubMin, 150}, {kPubMin, 50}, {kPubMax, 300}}, 50, 300, 100},
        {"Max before Min takes both", {{kPubMax, 1000}, {kPubMin, 500}}, 500, 1000, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Hosted bar(kVScroll, kVScrollEvents, nullptr, kTall);
        for (auto [id, v] : c.lets) bar.Put(id, Cy(v));
        EXPECT_EQ(bar.Get(kPubMin).ToDouble(), c.min);
        EXPECT_EQ(bar.Get(kPubMax).ToDouble(), c.max);
        EXPECT_EQ(bar.Get(kPubValue).ToDouble(), c.value);
    }
}

TEST(PublicBars, EveryLeftMoveRaisesChangeAndDragsTheThumb) {
    for (bool vertical : {true, false}) {
        Hosted bar(vertical ? kVScroll : kHScroll, vertical ? kVScrollEvents : kHScrollEvents, nullptr,
                   vertical ? kTall : kWide);
        // Drops the InitProperties Change before counting.
        Take(bar);
        auto at = [&](int along) { return vertical ? MAKELPARAM(5, along) : MAKELPARAM(along, 5); };
        // Both orientations expect the event order of the horizontal private bar, Change included.
        SendMessageW(bar.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, at(93));
        SendMessageW(bar.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, at(103));
        EXPECT_EQ(Take(bar), (Events{L"1(50)", L"11", L"12", L"1(56)", L"11"}));
        // With the right button also down the move only raises Move, and Value stays at 56.
        SendMessageW(bar.hwnd(), WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, at(120));
        EXPECT_EQ(Take(bar), Events{L"11"}) << "two buttons: no drag, no Change";
        EXPECT_EQ(bar.Get(kPubValue).ToDouble(), 56);
        // The thumb follows: drawn from 1530 twips (pixel 102).
        const int x = vertical ? 5 : 102, y = vertical ? 102 : 5;
        EXPECT_EQ(OlePixel(bar, x, y), 0xFF8080u);
        EXPECT_EQ(OlePixel(bar, vertical ? 5 : 110, vertical ? 110 : 5), 0xF0D0BFu);
    }
}

TEST(PublicBars, HorizontalPixels) {
    // 200 pixels is 3000 twips wide, so "W - 285" is 2715 twips, pixel 181.
    Hosted bar(kHScroll, kHScrollEvents, nullptr, kWide);
    EXPECT_EQ(OlePixel(bar, 100, 0), 0xFF8080u) << "frame";
    EXPECT_EQ(OlePixel(bar, 8, 3), 0xF0D0BFu) << "left arrow face";
    EXPECT_EQ(OlePixel(bar, 18, 3), 0xFF8080u) << "separator at 270";
    EXPECT_EQ(OlePixel(bar, 40, 3), 0xFFFFFFu) << "track";
    EXPECT_EQ(OlePixel(bar, 92, 3), 0xFF8080u) << "thumb from 1380";
    EXPECT_EQ(OlePixel(bar, 100, 3), 0xF0D0BFu);
    EXPECT_EQ(OlePixel(bar, 181, 3), 0xFF8080u) << "separator at W - 285";
    EXPECT_EQ(OlePixel(bar, 182, 3), 0xF0D0BFu) << "right arrow face";
    EXPECT_EQ(OlePixel(bar, 6, 8), 0xFFFFFFu) << "left arrow's tip";
    EXPECT_EQ(OlePixel(bar, 193, 8), 0xFFFFFFu) << "right arrow's tip";
    // Disabling greys the arrow tips and removes the thumb.
    bar.Put(kPubEnabled, Variant(false));
    EXPECT_EQ(OlePixel(bar, 6, 8), 0x99A8ACu);
    EXPECT_EQ(OlePixel(bar, 100, 3), 0xFFFFFFu) << "no thumb while disabled";
}

TEST(PublicBars, MouseIntervalStoresWhatTheTimerRefuses) {
    Hosted bar(kVScroll, kVScrollEvents, nullptr, kTall);
    // 70000 is refused yet read back, so the value is stored even though the Let fails.
    EXPECT_TRUE(FAILED(bar.Put(kPubInterval, Variant(70000L))));
    EXPECT_EQ(bar.Get(kPubInterval).ToLong(), 70000);
    // -1 fails and 0 succeeds.
    EXPECT_TRUE(FAILED(bar.Put(kPubInterval, Variant(-1L))));
    EXPECT_HRESULT_SUCCEEDED(bar.Put(kPubInterval, Variant(0L)));
}

// ---- the settings snapshot -------------------------------------------------

TEST(PrivateScrollSettings, DefaultsLetsAndReadOnlyMembers) {
    // Created through the library itself, which hands the snapshot to any host.
    Ptr<IUnknown> unk = Create(kSettings);
    ASSERT_TRUE(unk) << "a host creates it";
    Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
    // Members are found by name, since no dispatch ids are listed for the snapshot.
    auto get = [&](const wchar_t* name) { return testctl::Get(d.get(), testctl::IdOf(d.get(), name)); };
    struct Default {
        const wchar_t* name;
        double value;
    } defaults[] = {{L"LargeChange", 5}, {L"ScrollHeight", 25}, {L"MouseInterval", 50}, {L"UnRefreshControl", -1},
                    {L"SmallChange", 1}, {L"WheelChange", 3}, {L"Enabled", -1}, {L"EnableWheel", -1},
                    {L"Min", 0}, {L"Max", 0}, {L"Value", 0}, {L"Width", 0}, {L"Height", 0}, {L"hDc", 0},
                    {L"hwnd", 0}, {L"BorderColor", 0xFF8080}, {L"FrontColor", 0xF0D0BF}, {L"DownColor", 0xBE9E8D}};
    for (const Default& c : defaults) EXPECT_EQ(get(c.name).ToDouble(), c.value) << c.name;

    const DISPID value = testctl::IdOf(d.get(), L"Value");
    // -12.5 is exact in currency, so the read-back compares equal.
    EXPECT_HRESULT_SUCCEEDED(testctl::Put(d.get(), value, Cy(-12.5)));
    EXPECT_EQ(get(L"Value").ToDouble(), -12.5);
    const DISPID height = testctl::IdOf(d.get(), L"ScrollHeight");
    // 300 does not fit in a Byte, so the Let fails and 25 is kept.
    EXPECT_TRUE(FAILED(testctl::Put(d.get(), height, Variant(300L)))) << "a Byte cannot hold it";
    EXPECT_EQ(get(L"ScrollHeight").ToLong(), 25);
    // Writes to each read-only member fail.
    for (const wchar_t* readOnly : {L"hDc", L"hwnd", L"Min", L"Max", L"Height"})
        EXPECT_TRUE(FAILED(testctl::Put(d.get(), testctl::IdOf(d.get(), readOnly), Variant(1L)))) << readOnly;
}

}  // namespace
}  // namespace tvtest
