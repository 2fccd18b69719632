// ucHorizontal3DLine and ucVertical3DLine from Kaldrien.ocx: the two lines by
// pixels, the fixed thickness, the colours a new control gets and the
// stored colours.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "tests/kaldrien/containers_ids.h"

namespace {

using namespace ktest;
using rt::control::MemoryPropertyBag;

constexpr DWORD kA = 0x4EA0D1, kB = 0x85E4FF;   // RGB(78, 160, 209), RGB(133, 228, 255)

DWORD Face() { return Rgb(GetSysColor(COLOR_BTNFACE)); }

struct Orientation {
    const ClassIds* ids;
    RECT asked;       // pixels: 1845 x 180 and 210 x 1590 twips
    SIZE fixed;       // the size it keeps
    POINT a, b, rest; // a pixel of each line, and one beside them
};
const Orientation kBoth[] = {
    {&kHorizontal, {0, 0, 123, 12}, {123, 2}, {60, 0}, {60, 1}, {60, 2}},
    {&kVertical, {0, 0, 14, 106}, {6, 106}, {0, 50}, {1, 50}, {4, 50}},
};

TEST(EtchedLine, NewLineDrawsTwoColouredLinesAtItsOwnThickness) {
    Server server;
    for (const Orientation& o : kBoth) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(o.ids->progId)));
        Hosted h(server, *o.ids, o.asked);
        ASSERT_TRUE(h.hwnd);
        const SIZE s = h.ClientSize();
        EXPECT_EQ(s.cx, o.fixed.cx);
        EXPECT_EQ(s.cy, o.fixed.cy);
        Drawing px(h.d.get(), s.cx, s.cy);
        EXPECT_EQ(px.At(o.a.x, o.a.y), kA);
        EXPECT_EQ(px.At(o.b.x, o.b.y), kB);
        if (o.rest.y < s.cy && o.rest.x < s.cx) {
            EXPECT_EQ(px.At(o.rest.x, o.rest.y), Face());
        }
        // The last pixel along the length is still drawn.
        EXPECT_EQ(o.ids == &kHorizontal ? px.At(s.cx - 1, 0) : px.At(0, s.cy - 1), kA);

        // Any thickness the host gives snaps back; the length follows.
        Ptr<IOleInPlaceObject> ip = Ptr<IUnknown>(h.d.get()).As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        RECT bigger{0, 0, o.fixed.cx + 40, o.fixed.cy + 40};
        ASSERT_EQ(ip->SetObjectRects(&bigger, &bigger), S_OK);
        Pump();
        const SIZE after = h.ClientSize();
        if (o.ids == &kHorizontal) {
            EXPECT_EQ(after.cy, 2);
            EXPECT_EQ(after.cx, o.fixed.cx + 40);
            EXPECT_EQ(Drawing(h.d.get(), after.cx, after.cy).At(after.cx - 1, 1), kB);
        } else {
            EXPECT_EQ(after.cx, 6);
            EXPECT_EQ(after.cy, o.fixed.cy + 40);
            EXPECT_EQ(Drawing(h.d.get(), after.cx, after.cy).At(1, after.cy - 1), kB);
        }
    }
}

TEST(EtchedLine, ColoursAreSetRepaintedAndStored) {
    Server server;
    for (const Orientation& o : kBoth) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(o.ids->progId)));
        {
            // A new control writes both colours: they differ from the default.
            Hosted fresh(server, *o.ids, o.asked);
            MemoryPropertyBag* bag = fresh.Save();
            EXPECT_EQ(Keys(bag), (std::vector<std::wstring>{L"BorderColor_A", L"BorderColor_B"}));
            bag->Release();
        }
        {
            // Without the keys both lines take the button face.
            MemoryPropertyBag* empty = MemoryPropertyBag::Create();
            Hosted loaded(server, *o.ids, o.asked, empty);
            empty->Release();
            EXPECT_EQ(loaded.Long(line::kBorderColorA), static_cast<long>(0x8000000F));
            const SIZE s = loaded.ClientSize();
            EXPECT_EQ(Drawing(loaded.d.get(), s.cx, s.cy).At(o.a.x, o.a.y), Face());
        }
        Hosted h(server, *o.ids, o.asked);
        Notices notices(h.d.get());
        ASSERT_EQ(h.Put(line::kBorderColorA, Variant(0x0000FFL)), S_OK);
        ASSERT_EQ(h.Put(line::kBorderColorB, Variant(static_cast<long>(0x8000000F))), S_OK);
        EXPECT_EQ(notices.ids, (std::vector<DISPID>{line::kBorderColorA, line::kBorderColorB}));
        const SIZE s = h.ClientSize();
        Drawing px(h.d.get(), s.cx, s.cy);
        EXPECT_EQ(px.At(o.a.x, o.a.y), 0xFF0000u);
        EXPECT_EQ(px.At(o.b.x, o.b.y), Face());

        MemoryPropertyBag* bag = h.Save();
        EXPECT_EQ(Keys(bag), std::vector<std::wstring>{L"BorderColor_A"}) << "the default is left out";
        ASSERT_EQ(h.Put(line::kBorderColorB, Variant(static_cast<long>(0x80000012))), S_OK);
        bag->Release();
        bag = h.Save();
        Hosted again(server, *o.ids, o.asked, bag);
        bag->Release();
        EXPECT_EQ(again.Long(line::kBorderColorA), 0x0000FF);
        EXPECT_EQ(again.Long(line::kBorderColorB), static_cast<long>(0x80000012));
    }
}

}  // namespace
