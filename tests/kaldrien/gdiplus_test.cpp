// The library's GDI+ start-up (counted, tokens of its own, a failed start
// reported once per call) and the outline paths.
#include <gtest/gtest.h>

#include "kaldrien/gdiplus/gdip.h"

#include <string>
#include <vector>

namespace kaldrien::gdip {
namespace {

// Shared record of every hooked call, zeroed by each GdiplusStart test's SetUp. The three start-up
// flags default to true, so a start that leaves callback, background thread and codecs at their
// defaults shows up as all false.
struct Calls {
    int startups = 0, shutdowns = 0, boxes = 0;
    Gdiplus::Status result = Gdiplus::Ok;
    std::wstring text, title;
    unsigned type = 0;
    UINT32 version = 0;
    bool callback = true, noThread = true, noCodecs = true;
} calls;

// Replaces GdiplusStartup. It records the input it was given, always writes token 0x1234 and
// returns whatever calls.result holds, so a test can make a start fail by setting that field
// first. The token is written even on a failing status. The caller's variable still reading 5
// later therefore shows that the library does not hand this token out.
Gdiplus::Status FakeStartup(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput* in) {
    ++calls.startups;
    calls.version = in->GdiplusVersion;
    calls.callback = in->DebugEventCallback != nullptr;
    calls.noThread = in->SuppressBackgroundThread != FALSE;
    calls.noCodecs = in->SuppressExternalCodecs != FALSE;
    *token = 0x1234;
    return calls.result;
}
// Every shutdown must get back the token FakeStartup gave. Callers meanwhile hold different tokens
// (a != b), so the library keeps the real token apart from the ones it issues.
void FakeShutdown(ULONG_PTR token) {
    EXPECT_EQ(token, 0x1234u);
    ++calls.shutdowns;
}
// Records the box instead of showing it, and answers IDOK so the call returns at once.
int FakeBox(const wchar_t* text, const wchar_t* title, unsigned type) {
    ++calls.boxes;
    calls.text = text;
    calls.title = title;
    calls.type = type;
    return IDOK;
}

// Each test starts with a zeroed record and the three fakes installed. TearDown hands SetHooks
// nulls again before the next fixture.
class GdiplusStart : public ::testing::Test {
protected:
    void SetUp() override {
        calls = {};
        SetHooks(FakeStartup, FakeShutdown, FakeBox);
    }
    void TearDown() override { SetHooks(nullptr, nullptr, nullptr); }
};

// Two callers share one real start-up but get distinct non-zero tokens. Stops with a repeated or
// never-issued token are ignored, and only the stop of the last live token shuts GDI+ down.
TEST_F(GdiplusStart, OneRealStartServesEveryCallerUntilTheLastStops) {
    std::int32_t a = 0, b = 0;
    ASSERT_TRUE(StartGdiPlus(a));
    ASSERT_TRUE(StartGdiPlus(b));
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(calls.startups, 1);
    EXPECT_EQ(calls.version, 1u);
    // The library asks for version 1 and leaves the debug callback null and both suppress flags
    // FALSE.
    EXPECT_FALSE(calls.callback || calls.noThread || calls.noCodecs);

    const std::int32_t kept = a;
    StopGdiPlus(a);
    EXPECT_EQ(a, kept);                     // the token variable stays
    StopGdiPlus(a);                         // a second stop of the same token
    std::int32_t stranger = 777777;
    StopGdiPlus(stranger);                  // a token never handed out
    // Neither the repeated stop nor the unknown token counted, so b alone still keeps GDI+
    // running.
    EXPECT_EQ(calls.shutdowns, 0);
    EXPECT_TRUE(Running());

    StopGdiPlus(b);
    EXPECT_EQ(calls.shutdowns, 1);
    EXPECT_FALSE(Running());
    // With every issued token stopped, no open start remains.
    EXPECT_EQ(OpenStarts(), 0);

    ASSERT_TRUE(StartGdiPlus(a));           // starts again after the last stop
    EXPECT_EQ(calls.startups, 2);
    StopGdiPlus(a);
    EXPECT_EQ(calls.shutdowns, 2);
}

// A Hold taken while nothing runs holds nothing. One taken while GDI+ runs keeps it up past the
// host's last stop, and the real shutdown happens when the Hold goes out of scope.
TEST_F(GdiplusStart, AHoldKeepsGdiplusUpAfterTheHostStops) {
    std::int32_t t = 0;
    {
        Hold idle;                          // nothing running: holds nothing
        EXPECT_FALSE(idle.held());
    }
    ASSERT_TRUE(StartGdiPlus(t));
    {
        Hold h;
        EXPECT_TRUE(h.held());
        StopGdiPlus(t);
        EXPECT_EQ(calls.shutdowns, 0);
        EXPECT_TRUE(Running());
    }
    EXPECT_EQ(calls.shutdowns, 1);
    EXPECT_FALSE(Running());
}

// A failing start returns false, shows one box per call, leaves the caller's token variable
// untouched and leaves nothing running. A later successful start shows no box.
TEST_F(GdiplusStart, AFailedStartShowsOneBoxPerCallAndReturnsFalse) {
    calls.result = Gdiplus::GdiplusNotInitialized;
    std::int32_t t = 5;
    EXPECT_FALSE(StartGdiPlus(t));
    EXPECT_EQ(calls.boxes, 1);
    EXPECT_EQ(calls.text, L"GDI+ 初始化错误。程序即将关闭。");
    EXPECT_EQ(calls.title, L"InitError");
    EXPECT_EQ(calls.type, static_cast<unsigned>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(t, 5);
    EXPECT_FALSE(Running());

    EXPECT_FALSE(StartGdiPlus(t));          // tries again, reports again
    EXPECT_EQ(calls.startups, 2);
    EXPECT_EQ(calls.boxes, 2);

    calls.result = Gdiplus::Ok;
    EXPECT_TRUE(StartGdiPlus(t));
    EXPECT_EQ(calls.boxes, 2);
    StopGdiPlus(t);
    EXPECT_EQ(calls.shutdowns, 1);
}

// Path points with their types, after a real start.
struct PathPoints {
    std::vector<Gdiplus::PointF> points;
    std::vector<BYTE> types;
};
// Sizes both arrays from the point count. It reads points and types only when the count is
// non-zero, so an empty path never passes an empty vector's buffer.
PathPoints Read(const Path& p) {
    PathPoints r;
    INT n = 0;
    flat::GdipGetPointCount(p.get(), &n);
    r.points.resize(n);
    r.types.resize(n);
    if (n) {
        flat::GdipGetPathPoints(p.get(), r.points.data(), n);
        flat::GdipGetPathTypes(p.get(), r.types.data(), n);
    }
    return r;
}

// No hooks are installed here, so SetUp goes through the library's own start-up. Each test holds
// its token for its whole run.
class GdiplusPaths : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(StartGdiPlus(token_)); }
    void TearDown() override { StopGdiPlus(token_); }
    std::int32_t token_ = 0;
};

// A cut of 3 on (0, 0, 100, 50) replaces each corner by two points 3 in along its edges. For
// example, (100, 0) becomes (97, 0) and (100, 3). The result is eight points going clockwise from
// the left edge.
TEST_F(GdiplusPaths, ChamferIsTheClosedOctagonFromTheTopLeftCut) {
    Path p;
    MakeChamferRectPath(0, 0, 100, 50, 3, p);
    ASSERT_TRUE(p);
    const PathPoints r = Read(p);
    const std::vector<std::pair<float, float>> want = {{0, 3},   {3, 0},   {97, 0},  {100, 3},
                                                       {100, 47}, {97, 50}, {3, 50}, {0, 47}};
    ASSERT_EQ(r.points.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(r.points[i].X, want[i].first) << i;
        EXPECT_FLOAT_EQ(r.points[i].Y, want[i].second) << i;
    }
    EXPECT_TRUE(r.types.back() & Gdiplus::PathPointTypeCloseSubpath);
    Gdiplus::FillMode mode{};
    flat::GdipGetPathFillMode(p.get(), &mode);
    EXPECT_EQ(mode, Gdiplus::FillModeAlternate);

    MakeChamferRectPath(10, 20, 30, 40, 5, p);   // a second path replaces the first
    // The first point is x 10 and y 20 + 5. Only the new rectangle's points are there, so nothing
    // was appended to the old path.
    EXPECT_FLOAT_EQ(Read(p).points[0].X, 10);
    EXPECT_FLOAT_EQ(Read(p).points[0].Y, 25);
}

// With 8 passed, each corner arc meets the edges 4 in. For example, the top edge runs from (4, 0)
// to (96, 0).
TEST_F(GdiplusPaths, RoundRectJoinsFourQuarterArcsWithStraightEdges) {
    Path p;
    MakeRoundRectPath(0, 0, 100, 50, 8, p);
    ASSERT_TRUE(p);
    const PathPoints r = Read(p);
    ASSERT_FALSE(r.points.empty());
    EXPECT_TRUE(r.types.back() & Gdiplus::PathPointTypeCloseSubpath);
    // Each arc starts and ends where an edge meets it: the arcs' end points
    // are the straight edges' ends, in order around the rectangle.
    auto has = [&](float x, float y) {
        for (const auto& pt : r.points)
            if (std::abs(pt.X - x) < 0.01f && std::abs(pt.Y - y) < 0.01f) return true;
        return false;
    };
    for (auto [x, y] : std::vector<std::pair<float, float>>{
             {0, 4}, {4, 0}, {96, 0}, {100, 4}, {100, 46}, {96, 50}, {4, 50}, {0, 46}})
        EXPECT_TRUE(has(x, y)) << x << "," << y;
    EXPECT_FLOAT_EQ(r.points.front().X, 0);        // starts at the top-left arc
    EXPECT_FLOAT_EQ(r.points.front().Y, 4);
    // The bounds are the rectangle: no arc bulges out.
    Gdiplus::GpRectF b{};
    flat::GdipGetPathWorldBounds(p.get(), &b, nullptr, nullptr);
    EXPECT_NEAR(b.X, 0, 0.01);
    EXPECT_NEAR(b.Y, 0, 0.01);
    EXPECT_NEAR(b.Width, 100, 0.01);
    EXPECT_NEAR(b.Height, 50, 0.01);
}

}  // namespace
}  // namespace kaldrien::gdip
