// Qd_Frame from Kaldrien.ocx: the etched lines, the caption that breaks the
// top edge, the transparent inside, stored properties.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "tests/kaldrien/input_client.h"
#include "tests/support/gdi_probe.h"
#include "tests/support/heap_walk.h"

namespace {

using namespace ktest;
using rt::control::MemoryPropertyBag;

enum : DISPID {
    kBackColor = 0x68030006, kForeColor = 0x68030005, kEnabled = 0x68030004, kFont = 0x68030003,
    kCaption = 0x68030002, kFillColor = 0x68030001, kBackStyle = 0x68030000,
};
constexpr DWORD kLight = Rgb(0xFFE485), kDark = Rgb(0xD1A04E);

// A frame of 2415 x 1095 twips (161 x 73 pixels) with a caption.
std::unique_ptr<Hosted> Frame(const Server& server, const std::wstring& caption) {
    MemoryPropertyBag* bag = MemoryPropertyBag::Create();
    bag->Append(L"Caption", *Variant(caption).get());
    bag->Append(L"BackColor", *Variant(0x0000FFL).get());
    auto h = std::make_unique<Hosted>(server, kFrame, RECT{0, 0, 161, 73}, bag);
    bag->Release();
    return h;
}

bool InRegion(HWND h, int x, int y) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    const bool has = GetWindowRgn(h, r) != ERROR;
    const bool in = has && PtInRegion(r, x, y);
    DeleteObject(r);
    return has ? in : true;
}

// The first light pixel of the top edge right of the caption.
int TopRightStart(IUnknown* frame) {
    Drawing px(frame, 161, 73);
    for (int x = 17; x < 161; ++x)
        if (px.At(x, 6) == kLight) return x;
    return -1;
}

TEST(FrameTest, EmptyCaptionGivesAClosedEtchedRectangle) {
    Server server;
    auto f = Frame(server, L"");
    ASSERT_TRUE(f->hwnd);
    Drawing px(f->d.get(), 161, 73);
    struct Case { int x, y; DWORD colour; const char* where; };
    const Case cases[] = {
        {5, 6, kLight, "top, left part"},   {100, 6, kLight, "top, unbroken"}, {100, 7, kDark, "top, dark"},
        {0, 40, kLight, "left"},            {1, 40, kDark, "left, dark"},
        {80, 72, kLight, "bottom at 1085"}, {80, 71, kDark, "bottom at 1065"},
        {160, 40, kLight, "right at 2405"}, {159, 40, kDark, "right at 2385"},
    };
    for (const Case& c : cases) EXPECT_EQ(px.At(c.x, c.y), c.colour) << c.where;
    // Only the lines belong to the window: the host shows inside the frame.
    EXPECT_TRUE(InRegion(f->hwnd, 100, 6));
    EXPECT_TRUE(InRegion(f->hwnd, 159, 40));
    EXPECT_FALSE(InRegion(f->hwnd, 80, 40));
    EXPECT_FALSE(InRegion(f->hwnd, 20, 2));
}

TEST(FrameTest, CaptionBreaksTheTopEdgeAndFollowsItsLength) {
    Server server;
    auto f = Frame(server, L"    ");   // spaces: the label without glyph pixels
    const int start = TopRightStart(f->d.get());
    ASSERT_GT(start, 18);
    Drawing px(f->d.get(), 161, 73);
    EXPECT_EQ(px.At(18, 6), Rgb(0x0000FF)) << "the caption's back colour over the edge";
    EXPECT_TRUE(InRegion(f->hwnd, 18, 6));

    ASSERT_EQ(f->Put(kCaption, Variant(L"            ")), S_OK);
    const int longer = TopRightStart(f->d.get());
    EXPECT_GT(longer, start + 5) << "the right-hand line moves at once";

    // Transparent caption: the edge's gap shows what lies under the frame.
    ASSERT_EQ(f->Put(kBackStyle, Variant(short(0))), S_OK);
    EXPECT_FALSE(InRegion(f->hwnd, 18, 6));
    // A style the label cannot take is refused and nothing changes.
    Call c;
    EXPECT_EQ(testctl::Put(f->d.get(), kBackStyle, Variant(short(2)), &c), DISP_E_EXCEPTION);
    EXPECT_EQ(c.excep.scode, CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(f->Long(kBackStyle), 0);

    ASSERT_EQ(f->Put(kCaption, Variant(L"")), S_OK);
    EXPECT_EQ(Drawing(f->d.get(), 161, 73).At(20, 6), kLight) << "closed again";
}

// Changed while its container is hidden, the frame draws and takes its
// shape when it shows (and a drawing meanwhile is up to date).
TEST(FrameTest, ChangesWhileHiddenShowWhenShown) {
    Server server;
    auto f = Frame(server, L"    ");
    const int start = TopRightStart(f->d.get());
    HWND container = GetParent(f->hwnd);
    ShowWindow(container, SW_HIDE);
    ASSERT_EQ(f->Put(kCaption, Variant(L"            ")), S_OK);
    EXPECT_GT(TopRightStart(f->d.get()), start + 5) << "a drawing while hidden";
    ASSERT_EQ(f->Put(kBackStyle, Variant(short(0))), S_OK);
    ShowWindow(container, SW_SHOWNA);
    Pump();
    EXPECT_FALSE(InRegion(f->hwnd, 18, 6)) << "the transparent caption's gap, once shown";
    EXPECT_TRUE(InRegion(f->hwnd, 100, 72)) << "the bottom line";
}

// Activated, the frame has its shape before its window first paints: a
// region set on a shown window costs the window system a pass over every
// sibling's region.
TEST(FrameTest, TakesItsShapeBeforeItsFirstPaint) {
    Server server;
    testctl::Container box;
    Ptr<IDispatch> d = server.Create(kFrame.clsid);
    ASSERT_TRUE(d);
    ASSERT_EQ(box.Site(d.get()), S_OK);
    ASSERT_EQ(box.Activate({0, 0, 161, 73}), S_OK);   // no message pumped: no paint yet
    const HWND hwnd = box.ControlWindow();
    ASSERT_TRUE(IsWindowVisible(hwnd));
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(hwnd, r), ERROR);
    EXPECT_TRUE(PtInRegion(r, 0, 40)) << "the left line";
    EXPECT_FALSE(PtInRegion(r, 80, 40)) << "inside: the host";
    DeleteObject(r);
    box.Close();
}

// A frame that goes holds its library until the host has repainted where
// it was; a library freed before then (a host that does not ask
// DllCanUnloadNow) leaves no timer of its code to fire.
TEST(FrameTest, HoldsItsLibraryUntilWhatItUncoveredIsRepainted) {
    const auto pumpFor = [](DWORD ms) {
        const ULONGLONG end = GetTickCount64() + ms;
        PumpUntil([&] { return GetTickCount64() > end; });
    };
    {
        Server server;
        Frame(server, L"Frame1").reset();
        EXPECT_EQ(server.Call("DllCanUnloadNow"), S_FALSE) << "the repaint is pending";
        EXPECT_TRUE(PumpUntil([&] { return server.Call("DllCanUnloadNow") == S_OK; }, 5));
        auto f = Frame(server, L"Frame2");
        ASSERT_TRUE(f->hwnd);
        f.reset();
    }
    pumpFor(200);
}

// A thread that ends as soon as it has released its frames runs no message
// loop for their repaint: what they uncovered is settled as the thread ends,
// so the library can unload and neither a region nor the repaint's state is
// left per thread.
TEST(FrameTest, AThreadThatEndsAtOnceLeavesNoRepaintPending) {
    Server server;
    const auto placeReleaseAndEnd = [&] {
        std::thread([&] {
            OleInitialize(nullptr);
            std::vector<std::unique_ptr<Hosted>> frames;
            for (int i = 0; i < 10; ++i) frames.push_back(Frame(server, L"Frame"));
            frames.clear();
            OleUninitialize();
        }).join();
    };
    placeReleaseAndEnd();   // caches settle
    const int gdi = svtest::GdiHighWater();
    const long long heap = static_cast<long long>(svtest::HeapBytesInUse());
    constexpr int kThreads = 4;
    for (int i = 0; i < kThreads; ++i) placeReleaseAndEnd();
    EXPECT_EQ(server.Call("DllCanUnloadNow"), S_OK);
    EXPECT_LE(svtest::GdiHighWater(), gdi) << "GDI objects left behind";
    const long long grown = static_cast<long long>(svtest::HeapBytesInUse()) - heap;
    EXPECT_LT(grown, kThreads * 64) << grown / kThreads << " bytes a thread";
}

TEST(FrameTest, StoredPropertiesInTheirOrder) {
    Server server;
    {
        auto fresh = std::make_unique<Hosted>(server, kFrame, RECT{0, 0, 161, 73});
        EXPECT_EQ(fresh->Get(kCaption).ToString(), L"TestCtl1") << "a new instance shows its name";
    }
    MemoryPropertyBag* empty = MemoryPropertyBag::Create();
    auto loaded = std::make_unique<Hosted>(server, kFrame, RECT{0, 0, 161, 73}, empty);
    empty->Release();
    EXPECT_EQ(loaded->Get(kCaption).ToString(), L"rgfwds");
    EXPECT_EQ(loaded->Long(kBackStyle), 1);

    ASSERT_EQ(loaded->Put(kBackColor, Variant(0x112233L)), S_OK);
    ASSERT_EQ(loaded->Put(kForeColor, Variant(0x445566L)), S_OK);
    ASSERT_EQ(loaded->Put(kEnabled, Variant(false)), S_OK);
    ASSERT_EQ(loaded->Put(kCaption, Variant(L"信息")), S_OK);
    ASSERT_EQ(loaded->Put(kFillColor, Variant(0x778899L)), S_OK);
    ASSERT_EQ(loaded->Put(kBackStyle, Variant(short(0))), S_OK);
    MemoryPropertyBag* bag = loaded->Save();
    EXPECT_EQ(Keys(bag), (std::vector<std::wstring>{L"BackColor", L"ForeColor", L"Enabled", L"Font", L"Caption",
                                                     L"FillColor", L"BackStyle"}));
    auto again = std::make_unique<Hosted>(server, kFrame, RECT{0, 0, 161, 73}, bag);
    bag->Release();
    EXPECT_EQ(again->Long(kBackColor), 0x112233);
    EXPECT_EQ(again->Long(kForeColor), 0x445566);
    EXPECT_EQ(again->Get(kCaption).ToString(), L"信息");
    EXPECT_EQ(again->Long(kFillColor), 0x778899);
    EXPECT_EQ(again->Long(kBackStyle), 0);
    EXPECT_FALSE(IsWindowEnabled(again->hwnd));
}

}  // namespace
