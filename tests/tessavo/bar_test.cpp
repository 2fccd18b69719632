// The progress bar: pixels of its ramps and frame, the Value rules and
// their events, the drag, stored keys with both pictures.
#include <gtest/gtest.h>

#include "tests/support/picture_bytes.h"
#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// The bar's class and the event interface that Hosted records events from.
const CLSID kBar = {0xC3E31732, 0x321F, 0x4CB9, {0xA7, 0x19, 0x2B, 0xD8, 0xF7, 0xCE, 0xAB, 0x7F}};
const IID kBarEvents = {0x71F4E9B0, 0xF153, 0x47C4, {0xBD, 0x9D, 0x1D, 0xF5, 0x82, 0xFE, 0x4B, 0x71}};

// Dispatch ids of the bar members used below; the colour test lists its own ids inline.
enum : DISPID {
    kValue = 0x68030016, kInteractiveControl = 0x68030014, kDisplayLabel = 0x68030013, kDisplayBorder = 0x68030011,
    kBackPicture = 0x68030010, kFrontPicture = 0x6803000F, kDecimals = 0x6803000C, kMin = 0x68030006,
    kMax = 0x68030005, kGradientMode = 0x68030003,
};

// A pixel of a window as 0xRRGGBB, read from its device context.
DWORD WindowPixel(HWND hwnd, int x, int y) {
    // UpdateWindow finishes any pending paint before the read. GetPixel returns 0x00BBGGRR,
    // reordered here, so RGB(0, 0, 255) comes back as 0x0000FF.
    UpdateWindow(hwnd);
    HDC dc = GetDC(hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The bar draws on its first child window, not on the control's own window.
HWND DrawingWindow(const Hosted& h) { return GetWindow(h.hwnd(), GW_CHILD); }

TEST(Bar, NewInstanceDrawsItsRampBackgroundAndFrame) {
    Hosted h(kBar, kBarEvents, nullptr, {0, 0, 200, 30});
    ASSERT_TRUE(h.d());
    EXPECT_EQ(h.TakeEvents().front(), L"1(50,0)") << "the new instance's Value let";
    const HWND pct = DrawingWindow(h);
    ASSERT_TRUE(pct);
    RECT r{};
    GetClientRect(pct, &r);
    // The 200-pixel-wide control leaves its child 198 pixels, one pixel of frame on each side.
    EXPECT_EQ(r.right, 198) << "inside a one-pixel frame";
    EXPECT_EQ(WindowPixel(h.hwnd(), 0, 0), 0x8080FFu) << "BorderColor frame";
    EXPECT_EQ(WindowPixel(pct, 0, 1), 0x215AC8u) << "LeftColor at x = 0";
    EXPECT_EQ(WindowPixel(pct, 190, 0), 0xFBFBFBu) << "background: its top row in BackColorBottom";
    EXPECT_EQ(WindowPixel(pct, 190, 27), 0xDDDDDDu);
    // Smaller (its images keep their bitmaps, rows wider than the image):
    // the same ramps at the new size.
    Ptr<IOleInPlaceObject> ip = Ptr<IUnknown>(h.unk()).As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    const RECT smaller{0, 0, 150, 30};
    // SetObjectRects resizes the control in place; Pump runs before any pixels are read, so the
    // resized child has painted.
    ASSERT_EQ(ip->SetObjectRects(&smaller, &smaller), S_OK);
    Pump();
    GetClientRect(pct, &r);
    // 150 minus the two frame pixels gives 148.
    ASSERT_EQ(r.right, 148);
    EXPECT_EQ(WindowPixel(pct, 0, 1), 0x215AC8u) << "LeftColor at x = 0";
    EXPECT_EQ(WindowPixel(pct, 140, 0), 0xFBFBFBu);
    EXPECT_EQ(WindowPixel(pct, 140, 27), 0xDDDDDDu);
}

TEST(Bar, ValueRulesAndTheirEvents) {
    Hosted h(kBar, kBarEvents, nullptr, {0, 0, 200, 30});
    h.TakeEvents();
    struct Case {
        double set;
        std::vector<std::wstring> events;
        double after;
    } cases[] = {
        {-7, {L"1(1,50)", L"9(1)"}, 1},
        {1, {L"1(1,1)", L"9(1)"}, 1},
        {250, {L"1(100,1)", L"8(100)"}, 100},
        {42.5, {L"1(42.5,100)"}, 42.5},
    };
    // The cases run in order on one instance, so the second number of each "1(...)" event is the
    // Value before the put: 50 from creation, then 1, 1 and 100. For example, -7 clamps to 1, and
    // 250 clamps to 100.
    for (const Case& c : cases) {
        ASSERT_EQ(h.Put(kValue, Variant(c.set)), S_OK);
        EXPECT_EQ(h.TakeEvents(), c.events) << c.set;
        EXPECT_EQ(h.Get(kValue).ToDouble(), c.after);
    }
    ASSERT_EQ(h.Put(kMax, Variant(0.5)), S_OK);
    // Max stays 100 because 0.5 is not above Min, which is still 1 at this point.
    EXPECT_EQ(h.Get(kMax).ToDouble(), 100) << "a Max not above Min is ignored";
    ASSERT_EQ(h.Put(kMin, Variant(500.0)), S_OK);
    EXPECT_EQ(h.Get(kMin).ToDouble(), 500) << "Min is not checked";
    ASSERT_EQ(h.Put(kDecimals, Variant(30L)), S_OK);
    // A Decimals of 30 reads back as 22.
    EXPECT_EQ(h.Get(kDecimals).ToLong(), 22);
}

// The bar raises no errors of its own: a colour that is none is refused
// quietly and each colour keeps what it held.
TEST(Bar, ColoursRefuseWhatIsNoColourQuietly) {
    Hosted h(kBar, kBarEvents, nullptr, {0, 0, 200, 30});
    // Six colour properties by dispatch id. 0x81000000 is refused with S_OK, so each property
    // keeps the 0x123456 put before it.
    for (DISPID id : {0x68030017, 0x6803000E, 0x6803000B, 0x6803000A, 0x68030009, 0x68030004}) {
        ASSERT_EQ(h.Put(id, Variant(0x00123456L)), S_OK) << std::hex << id;
        EXPECT_EQ(h.Put(id, Variant(static_cast<long>(0x81000000))), S_OK) << std::hex << id;
        EXPECT_EQ(h.Get(id).ToLong(), 0x123456) << std::hex << id;
    }
}

TEST(Bar, EmptyOrHugeRangesDrawWithoutFailing) {
    Hosted h(kBar, kBarEvents, nullptr, {0, 0, 200, 30});
    // Min is raised to Max (100), so the range has no width.
    ASSERT_EQ(h.Put(kMin, Variant(100.0)), S_OK);   // Min = Max: nothing to fill
    ASSERT_EQ(h.Put(kValue, Variant(100.0)), S_OK);
    EXPECT_EQ(WindowPixel(DrawingWindow(h), 0, 0), 0xFBFBFBu) << "the background alone";
    ASSERT_EQ(h.Put(kMin, Variant(-9e18)), S_OK);
    ASSERT_EQ(h.Put(kValue, Variant(9e18)), S_OK);
    // Value 9e18 clamps to Max, 100; x = 197 is the child's last column, which must be filled.
    EXPECT_EQ(h.Get(kValue).ToDouble(), 100);
    EXPECT_NE(WindowPixel(DrawingWindow(h), 197, 1), 0xFBFBFBu) << "filled to the edge";
}

TEST(Bar, DragFollowsTheButtonMaskExactly) {
    // The bag is given at creation, so the bar starts interactive, with DisplayLabel 0.
    Bag bag{{L"InteractiveControl", Variant(true)}, {L"DisplayLabel", Variant(0L)}};
    Hosted h(kBar, kBarEvents, &bag, {0, 0, 200, 30});
    const HWND pct = DrawingWindow(h);
    h.TakeEvents();
    // x = 197, the last column of the 198-pixel child, maps to Max.
    SendMessageW(pct, WM_MOUSEMOVE, MK_LBUTTON, Point(197, 5));
    EXPECT_EQ(h.Get(kValue).ToDouble(), 100) << "x = W - 1 gives Max";
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"7(100,50)", L"1(100,50)", L"8(100)"}));
    SendMessageW(pct, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, Point(0, 5));
    EXPECT_TRUE(h.TakeEvents().empty()) << "left and right together do not drag";
    // x = -30 lies left of the child and clamps to the low end, Value 1.
    SendMessageW(pct, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-30, 5));
    EXPECT_EQ(h.TakeEvents(), (std::vector<std::wstring>{L"7(1,100)", L"1(1,100)", L"9(1)"}));
    EXPECT_EQ(WindowPixel(pct, 0, 1), 0x215AC8u);
    // At Value 1 only column 0 shows the LeftColor; column 1 already shows the background.
    EXPECT_EQ(WindowPixel(pct, 1, 0), 0xFBFBFBu) << "Value = Min: one column";
    SendMessageW(pct, WM_LBUTTONDOWN, MK_LBUTTON, Point(3, 3));
    SendMessageW(pct, WM_LBUTTONUP, 0, Point(3, 3));
    // A press and release on the child raise only the "5" event.
    EXPECT_EQ(h.TakeEvents(), std::vector<std::wstring>{L"5"}) << "Click from the drawing surface";
}

TEST(Bar, StoredKeysRoundTripWithPictures) {
    Hosted h(kBar, kBarEvents, nullptr, {0, 0, 200, 30});
    ASSERT_EQ(PutRef(h, kBackPicture, PictureOf(RGB(0, 0, 255), 150, 10)), S_OK);
    ASSERT_EQ(PutRef(h, kFrontPicture, PictureOf(RGB(0, 255, 0), 8, 8)), S_OK);
    // Putting the pictures does not repaint, so the pixel still shows the LeftColor fill.
    EXPECT_EQ(WindowPixel(DrawingWindow(h), 0, 1), 0x215AC8u) << "pictures wait for the next repaint";
    EXPECT_TRUE(h.Get(kDisplayBorder).ToBool(false));   // reading it repaints
    EXPECT_EQ(WindowPixel(DrawingWindow(h), 5, 5), 0x00FF00u) << "front picture over the fill";
    EXPECT_EQ(WindowPixel(DrawingWindow(h), 120, 5), 0x0000FFu) << "back picture";
    // &H000040 as a COLORREF is red 0x40, green 0 and blue 0, which WindowPixel reports as
    // 0x400000; row 20 lies below the 10-pixel-tall back picture.
    EXPECT_EQ(WindowPixel(DrawingWindow(h), 120, 20), 0x400000u) << "beyond the back picture: &H000040";
    ASSERT_EQ(h.Put(kGradientMode, Variant(1L)), S_OK);
    Bag out;
    h.Save(out);
    // The saved bag must hold both picture keys and GradientMode, and a new instance created from
    // it must show them again.
    for (const wchar_t* key : {L"BackPicture", L"FrontPicture", L"GradientMode"}) EXPECT_TRUE(out.Find(key)) << key;
    Hosted again(kBar, kBarEvents, &out, {0, 0, 200, 30});
    EXPECT_EQ(again.Get(kGradientMode).ToLong(), 1);
    EXPECT_EQ(again.Get(kBackPicture).get()->vt, VT_DISPATCH);
    EXPECT_NE(again.Get(kBackPicture).get()->pdispVal, nullptr);
    EXPECT_EQ(WindowPixel(DrawingWindow(again), 120, 5), 0x0000FFu);
}

// The bytes of a control's saved stream.
std::vector<std::uint8_t> SavedStream(const Hosted& h) {
    // Save with TRUE clears the dirty flag.
    Ptr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    Ptr<IPersistStreamInit> persist = Ptr<IUnknown>(h.unk()).As<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_EQ(persist->Save(stream.get(), TRUE), S_OK);
    HGLOBAL mem = nullptr;
    STATSTG st{};
    GetHGlobalFromStream(stream.get(), &mem);
    stream->Stat(&st, STATFLAG_NONAME);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(mem));
    // The length comes from Stat, not from the HGLOBAL, whose block can be larger than the bytes
    // written.
    std::vector<std::uint8_t> bytes(p, p + st.cbSize.QuadPart);
    GlobalUnlock(mem);
    return bytes;
}

// A saved stream whose front picture's header lies about its bytes loads
// with no front picture; the rest of the stream loads and the bar draws.
TEST(Bar, ASavedStreamWithALyingFrontPictureLoadsTheRest) {
    const std::vector<std::uint8_t> front = svtest::SolidBmp(8, 8, RGB(0, 255, 0));
    Bag stored{{L"GradientMode", Variant(1L)},
               {L"BackPicture", svtest::ByteArray(svtest::SolidBmp(150, 10, RGB(0, 0, 255)))},
               {L"FrontPicture", svtest::ByteArray(front)}};
    Hosted saved(kBar, kBarEvents, &stored, {0, 0, 200, 30});
    const std::vector<std::uint8_t> stream = SavedStream(saved);
    // The front bitmap's bytes are found verbatim in the saved stream; each lie below overwrites
    // them at the same offset.
    const auto at = std::search(stream.begin(), stream.end(), front.begin(), front.end());
    ASSERT_NE(at, stream.end()) << "the front picture's file in the stream";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool front;
    };
    // Only the unaltered stream is expected to load a front picture.
    std::vector<Case> cases = {{"as saved", stream, true}};
    for (const svtest::BmpLie& lie : svtest::kBmpLies) {
        std::vector<std::uint8_t> damaged = stream;
        const auto lying = svtest::Lying(front, lie);
        std::copy(lying.begin(), lying.end(), damaged.begin() + (at - stream.begin()));
        cases.push_back({lie.field, damaged, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hosted h(kBar, kBarEvents, nullptr, {0, 0, 200, 30});
        Ptr<IStream> in;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, in.Put()), S_OK);
        in->Write(c.bytes.data(), ULONG(c.bytes.size()), nullptr);
        in->Seek({}, STREAM_SEEK_SET, nullptr);
        // Each case loads into a fresh instance that Hosted has already created.
        EXPECT_EQ(Ptr<IUnknown>(h.unk()).As<IPersistStreamInit>(IID_IPersistStreamInit)->Load(in.get()), S_OK);
        EXPECT_EQ(h.Get(kGradientMode).ToLong(), 1);
        const Variant back = h.Get(kBackPicture), shown = h.Get(kFrontPicture);
        EXPECT_NE(back.get()->pdispVal, nullptr);
        // The front picture counts as present only when it is a VT_DISPATCH with a non-null
        // pointer.
        EXPECT_EQ(shown.get()->vt == VT_DISPATCH && shown.get()->pdispVal, c.front);
        EXPECT_TRUE(h.Get(kDisplayBorder).ToBool(false));   // reading it repaints
        EXPECT_EQ(WindowPixel(DrawingWindow(h), 120, 5), 0x0000FFu) << "back picture";
        EXPECT_EQ(WindowPixel(DrawingWindow(h), 5, 5) == 0x00FF00u, c.front) << "front picture";
    }
}

TEST(Bar, ThousandRepaintsKeepGdiObjects) {
    Hosted h(kBar, kBarEvents, nullptr, {0, 0, 200, 30});
    ASSERT_EQ(PutRef(h, kFrontPicture, PictureOf(RGB(0, 255, 0), 8, 8)), S_OK);
    // Twenty puts run before the baseline is taken, so objects made by the first paints are
    // already counted in it.
    for (int i = 0; i < 20; ++i) h.Put(kValue, Variant(static_cast<double>(i)));
    const int before = GdiHighWater();
    for (int i = 0; i < 1000; ++i) {
        h.Put(kValue, Variant(static_cast<double>(i % 100)));
        // Halfway through the repaints, the front picture is cleared with an empty variant.
        if (i == 500) PutRef(h, kFrontPicture, Variant());
    }
    // The high-water mark may grow by fewer than 100 objects over the 1000 repaints.
    EXPECT_LT(GdiHighWater() - before, 100) << "GDI objects left behind";
}

}  // namespace
}  // namespace tvtest
