// The RadeVuvadi button: colour arithmetic, layout and the picture blender
// as tables; the capsule artwork and its painter by pixels; the control on a
// form from a window definition (faces by pixels, input by real window
// messages, events in order); its stored keys through a property bag and a
// window definition; and the control in the system's ATL host window.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/com/server.h"
#include "runtime/control/propbag.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "sorvane/controls/radevuvadi/capsule.h"
#include "sorvane/controls/radevuvadi/look.h"
#include "sorvane/controls/radevuvadi/radevuvadi.h"
#include "tests/support/control_host.h"
#include "tests/support/stored_picture_check.h"

#include "RadeVuvadi_h.h"

namespace sorvane::radevuvadi {
namespace {

// Exercises the RadeVuvadi button at four levels. The pure helpers are checked against tables of
// worked values: colour shifts and mixes, the brighten and darken tables, access keys, caption,
// picture and drop-down placement, and the picture blender. The capsule painter is checked pixel
// by pixel through Painted, against the corner blocks, band and side lines that Capsule returns
// for each face. The live control is built on a HostForm parsed from kWindow once
// ClassRegistration has made its class known in this process; it is driven with SendMessageW, read
// back through ViewPixels and the event log, and finally stored through bags, a window definition
// and an ATL host.
constexpr Rgb C(int r, int g, int b) { return static_cast<Rgb>(r | (g << 8) | (b << 16)); }
// Fill colours at the centre of the normal, hot and pressed faces; the control tests tell the
// faces apart by sampling these.
constexpr Rgb kNormalFill = C(232, 231, 234), kHotFill = C(106, 166, 226), kPressedFill = C(106, 155, 204);

// ---- colour arithmetic ------------------------------------------------------------

TEST(RadeVuvadiColour, ShiftColorStepsAndLimits) {
    // Each row fits a shift of amount × 255, rounded, added to every channel and held to 0..255.
    // So 0.1 gives 25.5 → 26, 0.14 gives 35.7 → 36, -0.02 gives -5.1 → -5 and -0.15 gives -38.25 →
    // -38.
    const struct { Rgb in; float amount; Rgb out; } cases[] = {
        {C(100, 101, 0), 0.1f, C(126, 127, 26)},      // +26 on every channel, odd or even
        {C(100, 101, 0), -0.1f, C(74, 75, 0)},        // -26, floored at 0
        {C(240, 229, 10), 0.1f, C(255, 255, 36)},     // capped at 255
        {C(10, 20, 30), 0.14f, C(46, 56, 66)},        // +36
        {C(10, 20, 30), -0.02f, C(5, 15, 25)},        // -5
        {C(40, 38, 255), -0.15f, C(2, 0, 217)},       // -38
    };
    for (const auto& c : cases) EXPECT_EQ(ShiftColor(c.in, c.amount), c.out) << std::hex << c.in << " " << c.amount;
}

TEST(RadeVuvadiColour, MixColorsRoundsHalvesToEven) {
    EXPECT_EQ(MixColors(C(1, 3, 2), C(2, 4, 3)), C(2, 4, 2));   // 1.5 -> 2, 3.5 -> 4, 2.5 -> 2
    // Each channel is the halved sum: 192 + 106 = 298 → 149, 192 + 166 = 358 → 179 and 192 + 226 =
    // 418 → 209. Equal colours come back unchanged.
    EXPECT_EQ(MixColors(C(192, 192, 192), C(106, 166, 226)), C(149, 179, 209));
    EXPECT_EQ(MixColors(C(0, 255, 10), C(0, 255, 10)), C(0, 255, 10));
}

TEST(RadeVuvadiColour, BrightenAndDarkenTables) {
    // The rows fit brighten = v × 1.15 and darken = v × 0.85, rounded half to even, with brighten
    // held at 255. So 10 gives 11.5 → 12 and 8.5 → 8, 30 gives 34.5 → 34 and 25.5 → 26, 222 gives
    // 255.3 → 255, and 255 darkens to 216.75 → 217.
    const struct { int v, bright, dark; } cases[] = {
        {0, 0, 0}, {10, 12, 8}, {30, 34, 26}, {130, 150, 110}, {221, 254, 188}, {222, 255, 189}, {255, 255, 217},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tables().brighten[c.v], c.bright) << c.v;
        EXPECT_EQ(Tables().darken[c.v], c.dark) << c.v;
    }
}

TEST(RadeVuvadiCaption, AccessKeyOfCaption) {
    // A single ampersand marks the next character as the key, returned in lower case. A doubled
    // ampersand is a literal one and marks nothing, so in A&&B&c only the last & counts and &&x&&y
    // has no key. An ampersand with nothing after it, as in Go& or x&&&, gives no key, and a
    // character such as 文 can be the key.
    const struct { const wchar_t* caption; const wchar_t* key; } cases[] = {
        {L"&Go", L"g"},     {L"Go", L""},         {L"Go&", L""},    {L"&", L""},
        {L"a&Bc", L"b"},    {L"&&Go", L""},       {L"A&&B&c", L"c"}, {L"&&x&&y", L""},
        {L"x&&&", L""},     {L"中&文", L"文"},
    };
    for (const auto& c : cases) EXPECT_EQ(AccessKeyOf(c.caption), c.key) << c.caption;
}

// ---- layout ------------------------------------------------------------------------------

LayoutInput Layout(int w, int h, int pw, int ph, int captionAlign, int pictureAlign, bool dropDown = false,
                   bool blank = false) {
    LayoutInput in;
    in.width = w;
    in.height = h;
    in.pictureWidth = pw;
    in.pictureHeight = ph;
    // A zero picture width means no picture, so the cases describe a picture-less button with pw
    // 0.
    in.hasPicture = pw > 0;
    in.dropDown = dropDown;
    in.captionAlign = captionAlign;
    in.pictureAlign = pictureAlign;
    in.captionBlank = blank;
    return in;
}

TEST(RadeVuvadiLayout, MeasureRectLeavesRoomForTheDropDownPart) {
    // The width of 89 is cut by 8, by 16 with a drop-down part, and by 24 when the picture
    // alignment is also 3: giving 81, 73 and 65.
    EXPECT_EQ(MeasureRect(Layout(89, 25, 0, 0, 1, 1)), (Rect{0, 0, 81, 25}));
    EXPECT_EQ(MeasureRect(Layout(89, 25, 0, 0, 1, 1, true)), (Rect{0, 0, 73, 25}));
    EXPECT_EQ(MeasureRect(Layout(89, 25, 0, 0, 1, 3, true)), (Rect{0, 0, 65, 25}));
}

TEST(RadeVuvadiLayout, CaptionRectAlignsAndStaysInsideTheMargins) {
    // Centred is (89 - 30) / 2 = 29.5 → 29. Left starts at 2, but its left edge is pulled to the
    // margin 4 while the right edge stays at 32. Right is 89 - 30 - 4 = 55. A drop-down part moves
    // the right-aligned box 16 to the left (39) and the centred box 8 (21). A caption larger than
    // the button is held to the 4-pixel margins on every side.
    const struct { LayoutInput in; int tw, th; Rect out; } cases[] = {
        {Layout(89, 25, 0, 0, 1, 1), 30, 13, {29, 5, 59, 18}},     // centred
        {Layout(89, 25, 0, 0, 0, 1), 30, 13, {4, 5, 32, 18}},      // left: 2, then the margin
        {Layout(89, 25, 0, 0, 2, 1), 30, 13, {55, 5, 85, 18}},     // right: w - tw - 4
        {Layout(89, 25, 0, 0, 2, 1, true), 30, 13, {39, 5, 69, 18}},
        {Layout(89, 25, 0, 0, 1, 1, true), 30, 13, {21, 5, 51, 18}},
        {Layout(89, 25, 16, 16, 0, 0), 30, 13, {20, 5, 52, 18}},   // pushed right of the picture
        {Layout(89, 25, 16, 16, 1, 0), 30, 13, {37, 5, 67, 18}},   // centre: not pushed
        {Layout(89, 25, 16, 16, 1, 2), 30, 13, {25, 5, 55, 18}},
        {Layout(89, 40, 16, 16, 1, 5), 30, 13, {29, 20, 59, 33}},  // below a top picture
        {Layout(89, 25, 0, 0, 1, 1), 200, 60, {4, 4, 85, 21}},     // long caption clamped
        {Layout(89, 25, 0, 0, 7, 1), 30, 13, {4, 4, 30, 12}},      // unknown alignment
    };
    for (const auto& c : cases) {
        const Rect r = CaptionRect(c.in, c.tw, c.th);
        EXPECT_EQ(r, c.out) << c.in.captionAlign << "/" << c.in.pictureAlign << " -> " << r.left << ","
                            << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(RadeVuvadiLayout, PicturePlaceFollowsTheAlignment) {
    const Rect cap{20, 5, 50, 18};
    // Centred gives x = (89 - 16) / 2 = 36.5 → 36 and y = (25 - 16) / 2 = 4.5 → 4, moved 8 left by
    // a drop-down part. Right alignment gives 89 - 16 - 3 = 70, moved 16 left by a drop-down part.
    // A 40-wide picture would start at 46 but stops at the caption's right edge 50 plus 2.
    // Alignments 7 and 8 give y = 40 - 16 - 4 = 20. An unknown alignment 9 reuses the last place,
    // raised to at least (1, 1).
    const struct { LayoutInput in; Point last; Point out; } cases[] = {
        {Layout(89, 25, 16, 16, 1, 1, false, true), {}, {36, 4}},        // empty caption: centred
        {Layout(89, 25, 16, 16, 1, 1, true, true), {}, {28, 4}},
        {Layout(89, 25, 16, 16, 0, 4), {}, {36, 4}},
        {Layout(89, 25, 16, 16, 0, 0), {}, {3, 4}},
        {Layout(89, 25, 16, 16, 0, 1), {}, {1, 4}},                      // never left of 1
        {Layout(89, 25, 16, 16, 0, 2), {}, {70, 4}},
        {Layout(89, 25, 16, 16, 0, 2, true), {}, {54, 4}},
        {Layout(89, 25, 16, 16, 0, 3), {}, {54, 4}},
        {Layout(89, 25, 40, 16, 0, 2), {}, {52, 4}},                     // not over the caption
        {Layout(89, 40, 16, 16, 0, 5), {}, {36, 4}},
        {Layout(89, 40, 16, 16, 0, 6, true), {}, {28, 1}},
        {Layout(89, 40, 16, 16, 0, 7), {}, {36, 20}},
        {Layout(89, 40, 16, 16, 0, 8), {}, {36, 20}},
        {Layout(89, 25, 16, 16, 0, 9), {0, 0}, {1, 1}},                  // no rule: last place
        {Layout(89, 25, 16, 16, 0, 9), {7, 9}, {7, 9}},
    };
    for (const auto& c : cases) {
        const Point p = PicturePlace(c.in, cap, c.last);
        EXPECT_EQ(p, c.out) << c.in.pictureAlign << " -> " << p.x << "," << p.y;
    }
    // Without a picture the last place comes back untouched, with no raise to (1, 1).
    EXPECT_EQ(PicturePlace(Layout(89, 25, 0, 0, 0, 0), cap, {5, 6}), (Point{5, 6})) << "no picture";
}

TEST(RadeVuvadiLayout, DropDownRect) {
    // The part spans the last 15 columns. Its top is h / 2 - 7 and its bottom h / 2 + 8, each
    // rounded half to even: for 25 these are 5.5 → 6 and 20.5 → 20.
    EXPECT_EQ(DropDownRect(89, 25), (Rect{74, 6, 89, 20}));
    EXPECT_EQ(DropDownRect(120, 40), (Rect{105, 13, 120, 28}));
    EXPECT_EQ(DropDownRect(120, 41), (Rect{105, 14, 120, 28}));   // 13.5 -> 14, 28.5 -> 28
}

// ---- picture blending ---------------------------------------------------------------------

TEST(RadeVuvadiPicture, LookPerState) {
    // After the mode come the picture opacity 200, the hot opacity 100, and the effects for hot
    // (1) and pressed (2). Enabled faces take their own opacity and effect. Disabled mode 0 keeps
    // the face's effect at opacity 52. Mode 1 draws grey at three quarters of the opacity, 200 ×
    // 0.75 = 150, with no effect. Mode 2 hides the picture except in the hot face.
    const struct { int face; bool enabled; int mode; PictureLook out; } cases[] = {
        {0, true, 0, {200, 0, false}},
        {1, true, 0, {100, 1, false}},
        {2, true, 0, {200, 2, false}},
        {0, false, 0, {52, 0, false}},
        {2, false, 0, {52, 2, false}},
        {0, false, 1, {150, 0, true}},
        {2, false, 1, {150, 0, true}},
        {0, false, 2, {0, 0, false}},
        {1, false, 2, {100, 1, false}},   // hot takes its own opacity
    };
    for (const auto& c : cases) {
        const PictureLook l = LookFor(c.face, c.enabled, c.mode, 200, 100, 1, 2);
        EXPECT_EQ(l.opacity, c.out.opacity) << c.face << c.enabled << c.mode;
        EXPECT_EQ(l.effect, c.out.effect) << c.face << c.enabled << c.mode;
        EXPECT_EQ(l.greyscale, c.out.greyscale) << c.face << c.enabled << c.mode;
    }
    EXPECT_EQ(LookFor(0, false, 1, 255, 255, 1, 2).opacity, 191) << "255 x 0.75 = 191.25";
    EXPECT_EQ(LookFor(0, false, 1, 2, 255, 1, 2).opacity, 2) << "1.5 rounds to even";
}

TEST(RadeVuvadiPicture, BlendMasksMixesAndClips) {
    // Grey 100 lies under every pixel, so each blend result can be worked out from the two
    // colours.
    const std::uint32_t under = ToDib(C(100, 100, 100));
    const std::uint32_t pic[4] = {ToDib(C(200, 0, 0)), ToDib(C(224, 224, 224)), ToDib(C(10, 30, 130)),
                                  ToDib(C(0, 0, 200))};
    // Opacity a mixes as (picture × a + under × (255 - a)) / 256, truncated, so half gives (200 ×
    // 128 + 100 × 127) / 256 = 149.6 → 149. Brighten and darken follow the tables (200 → 230 or
    // 170). Grey weighs red, green and blue by 0.3, 0.59 and 0.11, so (10, 30, 130) → 3 + 17.7 +
    // 14.3 = 35. Pixels equal to the mask colour leave the target alone, and a silhouette colour
    // replaces every drawn pixel.
    const struct { const char* name; BlendOptions o; std::uint32_t p0, p1, p2; } cases[] = {
        {"opaque, masked", {{255, 0, false}, C(224, 224, 224)}, ToDib(C(200, 0, 0)), under, ToDib(C(10, 30, 130))},
        {"no mask", {{255, 0, false}}, ToDib(C(200, 0, 0)), ToDib(C(224, 224, 224)), ToDib(C(10, 30, 130))},
        {"half", {{128, 0, false}, C(224, 224, 224)}, ToDib(C(149, 49, 49)), under, ToDib(C(54, 64, 114))},
        {"brighten", {{255, 1, false}, C(224, 224, 224)}, ToDib(C(230, 0, 0)), under, ToDib(C(12, 34, 150))},
        {"darken", {{255, 2, false}, C(224, 224, 224)}, ToDib(C(170, 0, 0)), under, ToDib(C(8, 26, 110))},
        {"grey", {{255, 0, true}, C(224, 224, 224)}, ToDib(C(60, 60, 60)), under, ToDib(C(35, 35, 35))},
        {"silhouette", {{255, 1, false}, C(224, 224, 224), C(1, 2, 3)}, ToDib(C(1, 2, 3)), under,
         ToDib(C(1, 2, 3))},
        {"invisible", {{0, 0, false}}, under, under, under},
    };
    for (const auto& c : cases) {
        std::uint32_t target[3 * 3];
        // Each case starts from a fresh grey target, so no blend feeds into the next.
        std::fill(std::begin(target), std::end(target), under);
        // A 2 x 2 picture at (1, 1): its right column and bottom row fall outside but one.
        BlendPicture({target, 3, 3}, 1, 1, {pic, 2, 2}, c.o);
        EXPECT_EQ(target[1 * 3 + 1], c.p0) << c.name;
        EXPECT_EQ(target[1 * 3 + 2], c.p1) << c.name;
        EXPECT_EQ(target[2 * 3 + 1], c.p2) << c.name;
        // The pixel above and to the left of the placement must stay untouched.
        EXPECT_EQ(target[0], under) << c.name;
    }
}

TEST(RadeVuvadiPicture, AlphaWeightsEachPixel) {
    const std::uint32_t under = ToDib(C(0, 0, 0));
    // Alpha sits in the top byte: full, half (0x80 = 128) and none.
    const std::uint32_t pic[3] = {0xFF000000u | ToDib(C(200, 100, 50)), 0x80000000u | ToDib(C(200, 200, 200)),
                                  0x00000000u | ToDib(C(255, 255, 255))};
    std::uint32_t target[3] = {under, under, under};
    BlendOptions o{{255, 0, false}, C(200, 100, 50)};   // the mask does not apply to alpha pictures
    o.useAlpha = true;
    BlendPicture({target, 3, 1}, 0, 0, {pic, 3, 1}, o);
    EXPECT_EQ(target[0], ToDib(C(200, 100, 50)));
    EXPECT_EQ(target[1], ToDib(C(100, 100, 100)));  // 200 x 128 \ 256
    // Zero alpha leaves the target as it was, whatever the pixel's colour.
    EXPECT_EQ(target[2], under);
}

// ---- the capsule ------------------------------------------------------------------------------

// A w x h image filled with a marker, the capsule painted over it.
struct Painted {
    // A value kept wherever the painter writes nothing, so Marked can count the pixels outside the
    // outline.
    static constexpr std::uint32_t kMark = 0x00FF00FF;
    std::vector<std::uint32_t> bits;
    int w, h;
    // The buffer is filled with the marker before painting, so untouched pixels keep it.
    Painted(int width, int height, Face face) : bits(static_cast<size_t>(width) * height, kMark), w(width), h(height) {
        PaintCapsule({bits.data(), w, h}, face);
    }
    // Rows are laid out with a stride equal to the width, and FromDib converts the DIB pixel
    // layout to Rgb.
    Rgb At(int x, int y) const { return FromDib(bits[y * w + x]); }
    bool Marked(int x, int y) const { return bits[y * w + x] == kMark; }
};

// Used as indexes 0, 1 and 2 into the per-face tables row0 and fills, so those tables follow this
// order.
constexpr Face kFaces[] = {Face::Normal, Face::Hot, Face::Pressed};

TEST(RadeVuvadiCapsule, CornerBlocksHoldTheirRunsAndCounts) {
    // Pixel counts of the four corner blocks; hot and pressed share their counts, and normal
    // differs.
    const struct { Face face; size_t counts[4]; } cases[] = {
        {Face::Normal, {212, 161, 197, 145}},
        {Face::Hot, {176, 202, 163, 187}},
        {Face::Pressed, {176, 202, 163, 187}},
    };
    for (const auto& c : cases) {
        const CapsuleArt& art = Capsule(c.face);
        for (int b = 0; b < 4; ++b) EXPECT_EQ(art.blocks[b].size(), c.counts[b]) << int(c.face) << " block " << b;
        std::set<std::pair<int, int>> seen;
        // Only the top-left block is checked for repeated positions.
        for (const CornerPixel& p : art.blocks[0]) EXPECT_TRUE(seen.insert({p.x, p.y}).second) << "each pixel once";
        // Row after row, left to right.
        for (int b = 0; b < 4; ++b)
            for (size_t i = 1; i < art.blocks[b].size(); ++i) {
                const CornerPixel &p = art.blocks[b][i - 1], &q = art.blocks[b][i];
                // Blocks 1 and 3 lie at the bottom and blocks 2 and 3 at the right. Their y counts
                // up from the bottom edge and their x from the right edge, so negating them turns
                // corner order into screen order.
                const bool bottom = b == 1 || b == 3, right = b >= 2;
                const int rowP = bottom ? -p.y : p.y, rowQ = bottom ? -q.y : q.y;
                const int colP = right ? -p.x : p.x, colQ = right ? -q.x : q.x;
                EXPECT_TRUE(rowP < rowQ || (rowP == rowQ && colP < colQ)) << "block " << b << " at " << i;
            }
    }
}

TEST(RadeVuvadiCapsule, ArtworkKeepsTheFixedRowsAndItsRelations) {
    // The colours at (6, 0), (9, 0) and (17, 0) of each face, in the order of kFaces.
    const Rgb row0[3][3] = {{C(254, 254, 254), C(122, 122, 122), C(106, 105, 103)},
                            {C(254, 254, 254), C(94, 94, 108), C(8, 6, 69)},
                            {C(254, 254, 254), C(92, 92, 103), C(10, 9, 60)}};
    for (Face face : kFaces) {
        const int f = static_cast<int>(face);
        const int w = 120, h = 40;
        const Painted p(w, h, face);
        const CapsuleArt& art = Capsule(face);
        EXPECT_EQ(p.At(6, 0), row0[f][0]);
        EXPECT_EQ(p.At(9, 0), row0[f][1]);
        EXPECT_EQ(art.blocks[0][11].colour, row0[f][2]) << "top-left (17, 0)";
        // The shadow row is the same in every face.
        EXPECT_EQ(p.At(5, h - 1), C(252, 252, 252));
        EXPECT_EQ(p.At(12, h - 1), C(199, 199, 199));
        EXPECT_EQ(p.At(60, h - 1), C(197, 197, 197));
        EXPECT_EQ(p.At(w - 6, h - 1), C(253, 253, 253));
        EXPECT_EQ(p.At(w - 10, h - 1), C(215, 215, 215));
        // Row 10 of the top blocks continues the side lines; column 17 and
        // w - 17 of the blocks continue the band lines.
        for (const CornerPixel& q : art.blocks[0]) {
            if (q.y == 10) {
                EXPECT_EQ(q.colour, art.side[q.x]) << "TL x " << q.x;
            }
            if (q.x == 17 && q.y <= 11) {
                EXPECT_EQ(q.colour, art.band[q.y]) << "TL y " << q.y;
            }
        }
        for (const CornerPixel& q : art.blocks[2]) {
            if (q.y == 10) {
                // Right blocks count x from the right edge, column w - k having x = k, so side[35
                // - x] is the side colour of that column: at w - 3 it is side[32].
                EXPECT_EQ(q.colour, art.side[35 - q.x]) << "TR x w-" << q.x;
            }
            if (q.x == 17 && q.y <= 11) {
                EXPECT_EQ(q.colour, art.band[q.y]) << "TR y " << q.y;
            }
        }
        for (int b : {1, 3})
            for (const CornerPixel& q : art.blocks[b])
                if (q.x == 17 && q.y <= 11) {
                    // Bottom blocks count y up from the bottom edge, row h - k having y = k, so
                    // the band continues as band[23 - y]: row h - 2 takes band[21].
                    EXPECT_EQ(q.colour, art.band[23 - q.y]) << "bottom h-" << q.y;
                }
        // The fill is the middle entry of the side line, and the two middle band rows share one
        // colour.
        EXPECT_EQ(art.fill, art.side[17]);
        EXPECT_EQ(art.band[11], art.band[12]);
        // The right end mirrors the left without copying it.
        std::map<std::pair<int, int>, Rgb> left, right;
        for (int b : {0, 1})
            for (const CornerPixel& q : art.blocks[b]) left[{q.x, b == 0 ? q.y : -q.y}] = q.colour;
        for (int b : {2, 3})
            for (const CornerPixel& q : art.blocks[b]) right[{q.x - 1, b == 2 ? q.y : -q.y}] = q.colour;
        int pairs = 0, close = 0;
        for (const auto& [pos, colour] : left) {
            auto it = right.find(pos);
            if (it == right.end()) continue;
            ++pairs;
            bool similar = true;
            // Shifts of 0, 8 and 16 pick the red, green and blue bytes; similar means every
            // channel lies within 8.
            for (int s : {0, 8, 16})
                similar = similar && std::abs(int((colour >> s) & 0xFF) - int((it->second >> s) & 0xFF)) <= 8;
            close += similar;
        }
        // More than nine in ten mirrored pairs must be similar; exact equality is not required.
        EXPECT_GT(close * 10, pairs * 9) << "face " << f << ": " << close << " of " << pairs;
    }
}

TEST(RadeVuvadiCapsule, HotAndPressedShareTheirOutlineButNotTheirColours) {
    int same = 0, total = 0;
    for (int b = 0; b < 4; ++b) {
        const auto& hot = Capsule(Face::Hot).blocks[b];
        const auto& pressed = Capsule(Face::Pressed).blocks[b];
        // Hot and pressed blocks must list the same positions in the same order, so index i names
        // one pixel in both.
        ASSERT_EQ(hot.size(), pressed.size());
        for (size_t i = 0; i < hot.size(); ++i) {
            ASSERT_EQ(hot[i].x, pressed[i].x);
            ASSERT_EQ(hot[i].y, pressed[i].y);
            // A y of 1 in a bottom block is row h - 1, the shadow row that every face shares.
            const bool shadow = (b == 1 || b == 3) && hot[i].y == 1;
            if (shadow) {
                EXPECT_EQ(hot[i].colour, pressed[i].colour) << "the shadow row";
            } else {
                same += hot[i].colour == pressed[i].colour;
            }
            total += !shadow;
        }
    }
    // Fewer than one in five of the remaining pixels may share their colour.
    EXPECT_LT(same * 5, total) << same << " of " << total << " alike";
}

TEST(RadeVuvadiCapsule, LayoutOfTheFacesAtUsualSizes) {
    const Rgb fills[3] = {kNormalFill, kHotFill, kPressedFill};
    for (Face face : kFaces) {
        const int f = static_cast<int>(face);
        const CapsuleArt& art = Capsule(face);
        // Sizes run from wide down to the minimum height of 23, each painted fresh.
        for (auto [w, h] : {std::pair{200, 40}, std::pair{89, 25}, std::pair{35, 23}}) {
            const Painted p(w, h, face);
            // Band lines over columns 17 .. w - 18, the fill in rows 12 .. h - 12.
            EXPECT_EQ(p.At(17, 0), art.band[0]);
            EXPECT_EQ(p.At(w - 18, 0), art.band[0]);
            EXPECT_EQ(p.At(w - 18, h - 2), art.band[21]);
            EXPECT_EQ(p.At(17, 11), art.band[11]);
            // The fill rows 12 .. h - 12 exist only from height 24; at 23 that range is empty.
            if (h >= 24) {
                EXPECT_EQ(p.At(w / 2, 12), fills[f]);
                EXPECT_EQ(p.At(w / 2, h - 12), fills[f]);
            }
            EXPECT_EQ(p.At(w / 2, h - 11), art.band[12]);
            // Side lines over rows 11 .. h - 11.
            EXPECT_EQ(p.At(2, 11), art.side[2]);
            EXPECT_EQ(p.At(2, h - 11), art.side[2]);
            EXPECT_EQ(p.At(w - 3, h - 11), art.side[32]);
            // The untouched corners outside the outline: 77, and in the
            // normal face (w - 13, h - 4) besides.
            int marked = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) marked += p.Marked(x, y);
            // Every marked pixel is counted, so a corner pixel painted over, or a pixel left
            // unpainted anywhere, changes the total.
            EXPECT_EQ(marked, face == Face::Normal ? 78 : 77) << w << "x" << h << " face " << f;
            EXPECT_TRUE(p.Marked(0, 0) && p.Marked(w - 1, 0) && p.Marked(0, h - 1) && p.Marked(w - 1, h - 1));
            EXPECT_EQ(p.Marked(w - 13, h - 4), face == Face::Normal);
            if (face == Face::Normal) {
                EXPECT_EQ(p.At(17, h - 6), art.band[17]) << "gap under band line h - 6";
                EXPECT_EQ(p.At(11, h - 6), fills[f]) << "gap shows the fill";
                EXPECT_EQ(p.At(w - 10, h - 5), fills[f]);
            }
        }
    }
}

TEST(RadeVuvadiCapsule, SmallSizesOverlapWithoutWritingOutside) {
    for (Face face : kFaces)
        for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{8, 8}, std::pair{16, 40}, std::pair{40, 10}}) {
            // Everything stays inside the buffer (the vector's guard words stay).
            std::vector<std::uint32_t> bits(static_cast<size_t>(w) * h + 2, 0xDEADBEEF);
            PaintCapsule({bits.data() + 1, w, h}, face);
            EXPECT_EQ(bits.front(), 0xDEADBEEF);
            EXPECT_EQ(bits.back(), 0xDEADBEEF);
        }
    // At 8 x 8 the centre rectangle is empty: only blocks and lines write.
    const Painted eight(8, 8, Face::Pressed);
    // At width 8 the centre would run from 17 to w - 18 = -10, so no fill is painted.
    EXPECT_NE(eight.At(4, 4), kPressedFill);
    // A band line whose end lies left of its start runs leftwards from 17.
    const Painted thin(30, 40, Face::Normal);
    // Width 30 puts the band line's end at w - 18 = 12, and the right block's first column at w -
    // 17 = 13.
    EXPECT_EQ(thin.At(14, 0), Capsule(Face::Normal).band[0]);
    EXPECT_EQ(thin.At(17, 0), Capsule(Face::Normal).band[0]);
    EXPECT_EQ(thin.At(13, 0), Capsule(Face::Normal).band[0]) << "the right block's first column";
    EXPECT_EQ(thin.At(12, 0), C(111, 111, 111)) << "the left block's row 0";
}

// A view whose rows lie further apart than its width (an image within a
// larger bitmap) gets the same pixels, and nothing between its rows.
TEST(RadeVuvadiCapsule, RowsFurtherApartThanTheWidthGetTheSamePixels) {
    // A stride of 56 leaves 16 guard pixels after each 40-pixel row.
    constexpr int w = 40, h = 30, stride = 56;
    for (Face face : kFaces) {
        std::vector<std::uint32_t> exact(static_cast<size_t>(w) * h, 0), padded(static_cast<size_t>(stride) * h, 0xDEADBEEF);
        // Only the image part of each padded row is cleared, so both buffers start out equal there
        // while the gaps keep the guard.
        for (int y = 0; y < h; ++y) std::fill_n(padded.begin() + y * stride, w, 0u);
        PaintCapsule({exact.data(), w, h}, face);
        // The fourth field gives the row stride in pixels; the three-field form uses the width as
        // the stride.
        PaintCapsule({padded.data(), w, h, stride}, face);
        int differ = 0, spilled = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) differ += exact[y * w + x] != padded[y * stride + x];
            for (int x = w; x < stride; ++x) spilled += padded[y * stride + x] != 0xDEADBEEF;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(spilled, 0);
    }
}

TEST(RadeVuvadiCapsule, LineLeavesItsEndPoint) {
    std::uint32_t bits[5 * 5] = {};
    // The arguments are start x, start y, end x, end y and colour; this vertical line covers rows
    // 1 to 3 but not 4.
    DrawLine({bits, 5, 5}, 1, 1, 1, 4, C(1, 2, 3));
    // A horizontal line drawn leftwards covers x from 4 down to 1 and leaves x 0 unpainted.
    DrawLine({bits, 5, 5}, 4, 0, 0, 0, C(4, 5, 6));
    DrawLine({bits, 5, 5}, 2, 2, 3, 3, C(7, 8, 9));   // not straight: nothing
    DrawLine({bits, 5, 5}, 3, 2, 3, 2, C(7, 8, 9));   // no length: nothing
    EXPECT_EQ(FromDib(bits[1 * 5 + 1]), C(1, 2, 3));
    EXPECT_EQ(FromDib(bits[3 * 5 + 1]), C(1, 2, 3));
    EXPECT_EQ(bits[4 * 5 + 1], 0u);
    EXPECT_EQ(FromDib(bits[4]), C(4, 5, 6));
    EXPECT_EQ(FromDib(bits[1]), C(4, 5, 6));
    EXPECT_EQ(bits[0], 0u);
    EXPECT_EQ(bits[2 * 5 + 2], 0u);
    EXPECT_EQ(bits[2 * 5 + 3], 0u);
}

// ---- the control -------------------------------------------------------------------------------

using rt::forms::ComControl;
using rt::forms::EventArgs;
using rt::forms::Form;
using rt::forms::Variant;

// The one class this server table offers, built through Create.
const rt::com::ClassEntry kEntries[] = {
    rt::control::ClassRow(kClass, &Create),
};
const rt::com::ServerInfo kServer{&LIBID_SorvaneRadeVuvadi, 1, 0, L"Sorvane", L"Sorvane", kEntries};

// The class known to COM in this process (no registry).
class ClassRegistration {
public:
    ClassRegistration() {
        IUnknown* factory = nullptr;
        // The factory comes from the server table, not from the registry.
        if (SUCCEEDED(rt::com::GetClassObject(kServer, kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
            // Registering the factory lets the form host create the class id named in kWindow
            // inside this process.
            CoRegisterClassObject(kClsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
            // The registration keeps its own reference, so this one can be released.
            factory->Release();
        }
    }
    ~ClassRegistration() {
        // Only a registration that succeeded has a cookie to revoke.
        if (cookie_) CoRevokeClassObject(cookie_);
    }
    bool ok() const { return cookie_ != 0; }

private:
    DWORD cookie_ = 0;
};

// Extents are in twips, so 1800 × 600 becomes the 120 × 40 client area the pixel checks assume, at
// 15 twips to a pixel. BackColor is an OLE colour, so 0x336699 shows as red 0x99, green 0x66 and
// blue 0x33 outside the capsule. Opt(0) and Opt(1) share a name, which makes them one option group
// with A selected.
const char kWindow[] =
    "Begin Form Host\n"
    "    ScaleMode = 3\n"
    "    Width = 7000\n"
    "    Height = 4000\n"
    "    BackColor = &H00336699&\n"
    "    Begin Sorvane.RadeVuvadi Rv1 {6D97FDE5-A378-4C8A-9FD2-969F9908AC54}\n"
    "        Left = 150\n"
    "        Top = 150\n"
    "        Width = 1800\n"
    "        Height = 600\n"
    "        TabIndex = 0\n"
    "        Caption = \"&Go\"\n"
    "    End\n"
    "    Begin Sorvane.RadeVuvadi Toggle {6D97FDE5-A378-4C8A-9FD2-969F9908AC54}\n"
    "        Left = 2100\n"
    "        Top = 150\n"
    "        Width = 1800\n"
    "        Height = 600\n"
    "        TabIndex = 1\n"
    "        Caption = \"Toggle\"\n"
    "        Mode = 1\n"
    "    End\n"
    "    Begin Sorvane.RadeVuvadi Opt(0) {6D97FDE5-A378-4C8A-9FD2-969F9908AC54}\n"
    "        Left = 150\n"
    "        Top = 900\n"
    "        Width = 1800\n"
    "        Height = 600\n"
    "        TabIndex = 2\n"
    "        Caption = \"A\"\n"
    "        Mode = 2\n"
    "        Value = True\n"
    "    End\n"
    "    Begin Sorvane.RadeVuvadi Opt(1) {6D97FDE5-A378-4C8A-9FD2-969F9908AC54}\n"
    "        Left = 2100\n"
    "        Top = 900\n"
    "        Width = 1800\n"
    "        Height = 600\n"
    "        TabIndex = 3\n"
    "        Caption = \"B\"\n"
    "        Mode = 2\n"
    "    End\n"
    "    Begin Sorvane.RadeVuvadi Small {6D97FDE5-A378-4C8A-9FD2-969F9908AC54}\n"
    "        Left = 150\n"
    "        Top = 1800\n"
    "        Width = 500\n"
    "        Height = 300\n"
    "        TabIndex = 4\n"
    "    End\n"
    "End\n";

class HostForm : public Form {
public:
    explicit HostForm(const rt::forms::Block& definition) : Form(definition) {
        // Every event of every button is logged as Name(index).Event followed by its arguments,
        // with the index only for the Opt array.
        for (const wchar_t* name : {L"Rv1", L"Toggle", L"Opt", L"Small"})
            for (const wchar_t* event : {L"Click", L"DblClick", L"MouseEnter", L"MouseLeave", L"MouseMove", L"MouseDown",
                                         L"MouseUp", L"KeyDown", L"KeyUp", L"KeyPress"}) {
                const std::wstring n = name, e = event;
                On(name, event, [this, n, e](EventArgs& a) {
                    // Moves can be left out, where a loop of hovers would otherwise fill the log.
                    if (e == L"MouseMove" && !logMoves) return;
                    std::wstring entry = n + (a.index >= 0 ? L"(" + std::to_wstring(a.index) + L")" : L"") + L"." + e;
                    for (size_t i = 0; i < a.args.size(); ++i) entry += (i ? L"," : L" ") + a.Text(i);
                    log.push_back(entry);
                });
            }
    }
    std::vector<std::wstring> log;
    bool logMoves = true;
};

// The control's image drawn through IViewObject into a 32-bit bitmap.
class ViewPixels {
public:
    ViewPixels(IUnknown* control, int w, int h) : w_(w), h_(h) {
        BITMAPINFO bi{};
        // A negative height makes the DIB top-down, so row y starts at y × w in the bits.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
        dc_ = CreateCompatibleDC(nullptr);
        dib_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, dib_);
        rt::com::Ptr<IViewObject> view;
        if (control) control->QueryInterface(IID_IViewObject, view.PutVoid());
        RECTL bounds{0, 0, w, h};
        // Draws the control's content into the whole bitmap; without IViewObject the bitmap is
        // left as it was created.
        if (view) view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc_, &bounds, nullptr, nullptr, 0);
        // Flushes batched GDI work, so the bits show the drawing before At reads them.
        GdiFlush();
    }
    ~ViewPixels() {
        // The original object is put back first, because a bitmap still selected into a DC cannot
        // be deleted.
        SelectObject(dc_, old_);
        DeleteObject(dib_);
        DeleteDC(dc_);
    }
    // The top byte is masked off, so only the colour bytes are compared.
    Rgb At(int x, int y) const { return FromDib(static_cast<const std::uint32_t*>(bits_)[y * w_ + x] & 0xFFFFFF); }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP dib_;
    HGDIOBJ old_;
    void* bits_ = nullptr;
};

// Packs client x and y the way mouse messages carry them in lParam.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// An OLE colour property's value (OLE_COLOR is unsigned).
std::uint32_t ColourOf(const Variant& v) { return static_cast<std::uint32_t>(static_cast<long long>(v.ToDouble().value_or(-1))); }

class RadeVuvadiControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(classes_.ok());
        // Keeps the runtime from quitting when a test's form is destroyed; TearDown restores the
        // setting.
        rt::forms::SetQuitWhenNoFormLeft(false);
        rt::forms::SetLogFilePath(L"radevuvadi_test.log");
    }
    void TearDown() override {
        // The form is destroyed before pending messages are pumped, so its destruction finishes
        // before the next test.
        form_.reset();
        rt::forms::DoEvents();
        rt::forms::SetQuitWhenNoFormLeft(true);
    }
    // Each call replaces any current form; the definition text defaults to kWindow.
    HostForm& Make(const char* definition = kWindow) {
        form_ = std::make_unique<HostForm>(rt::forms::ParseDefinition(definition, L"host.frm"));
        EXPECT_TRUE(form_->Load());
        form_->Show();
        return *form_;
    }
    ComControl& Ctl(const wchar_t* name, int index = -1) { return form_->Ctl<ComControl>(name, index); }
    IUnknown* Object(ComControl& c) { return c.OleObject(); }
    Rgb Centre(ComControl& c) {
        RECT r;
        GetClientRect(c.hWnd(), &r);
        // The sample is taken 8 pixels below the centre, on the face fill rather than on a centred
        // caption.
        return ViewPixels(Object(c), r.right, r.bottom).At(r.right / 2, r.bottom / 2 + 8);
    }
    // A missing or non-Boolean Value reads as false.
    bool Value(ComControl& c) { return c.Object().Get(L"Value")->ToBool().value_or(false); }
    // Returns the log so far and leaves it empty, so each check sees only its own events.
    std::vector<std::wstring> Take() { return std::exchange(form_->log, {}); }

    ClassRegistration classes_;
    std::unique_ptr<HostForm> form_;
};

TEST_F(RadeVuvadiControl, CreatedFromTheDefinitionWithItsMinimumExtentAndRoundedWindow) {
    Make();
    ComControl& rv = Ctl(L"Rv1");
    ASSERT_NE(rv.hWnd(), nullptr);
    RECT r;
    GetClientRect(rv.hWnd(), &r);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_EQ(rv.Object().Get(L"Caption")->ToString(), L"&Go");

    // 500 x 300 twips grow to 615 x 345.
    GetClientRect(Ctl(L"Small").hWnd(), &r);
    EXPECT_EQ(r.right, 41);
    EXPECT_EQ(r.bottom, 23);

    // The window is cut to a rounded rectangle of corner ellipse 18.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(rv.hWnd(), rgn), ERROR);
    // The corners fall outside the rounded window, while the middles of the top and right edges
    // lie inside it.
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    EXPECT_FALSE(PtInRegion(rgn, 119, 39));
    EXPECT_TRUE(PtInRegion(rgn, 9, 2));
    EXPECT_TRUE(PtInRegion(rgn, 60, 0));
    EXPECT_TRUE(PtInRegion(rgn, 119, 20));
    DeleteObject(rgn);
}

TEST_F(RadeVuvadiControl, FacesFollowHoverPressAndFocus) {
    Make();
    ComControl& rv = Ctl(L"Rv1");
    HWND h = rv.hWnd();
    ViewPixels normal(Object(rv), 120, 40);
    EXPECT_EQ(normal.At(60, 14), kNormalFill);
    EXPECT_EQ(normal.At(0, 0), C(0x99, 0x66, 0x33)) << "outside the outline: the container's colour";
    EXPECT_EQ(normal.At(107, 36), C(0x99, 0x66, 0x33)) << "(w - 13, h - 4) of the normal face";
    EXPECT_EQ(normal.At(60, 0), Capsule(Face::Normal).band[0]);

    // A move with no button held makes the button hot.
    SendMessageW(h, WM_MOUSEMOVE, 0, At(60, 20));
    ViewPixels hot(Object(rv), 120, 40);
    EXPECT_EQ(hot.At(60, 14), kHotFill);
    EXPECT_EQ(hot.At(0, 20), Capsule(Face::Hot).side[0]);
    EXPECT_NE(hot.At(107, 36), C(0x99, 0x66, 0x33)) << "written in the hot face";

    // While the form is inactive a press shows pressed, outside normal.
    SendMessageW(form_->hWnd(), WM_NCACTIVATE, FALSE, 0);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 20));
    EXPECT_EQ(Centre(rv), kPressedFill);
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, At(200, 20));
    EXPECT_EQ(Centre(rv), kNormalFill) << "pressed and outside: normal";
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, At(60, 20));
    EXPECT_EQ(Centre(rv), kPressedFill);
    SendMessageW(h, WM_LBUTTONUP, 0, At(60, 20));
    SendMessageW(h, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Centre(rv), kNormalFill) << "a click ends in the normal face";

    // The focused button of the active form shows the hot face, and keeps
    // it when the pointer leaves; a press still shows pressed.
    SendMessageW(form_->hWnd(), WM_NCACTIVATE, TRUE, 0);
    SetFocus(h);
    EXPECT_EQ(Centre(rv), kHotFill);
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 20));
    EXPECT_EQ(Centre(rv), kPressedFill);
    SendMessageW(h, WM_LBUTTONUP, 0, At(60, 20));
    SendMessageW(h, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Centre(rv), kHotFill);
    // Deactivating the form drops the focused button back to the normal face.
    SendMessageW(form_->hWnd(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(Centre(rv), kNormalFill);
}

TEST_F(RadeVuvadiControl, MouseEventsAndClickInOrder) {
    Make();
    HWND h = Ctl(L"Rv1").hWnd();
    SendMessageW(h, WM_MOUSEMOVE, 0, At(5, 6));
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 6));
    SendMessageW(h, WM_LBUTTONUP, 0, At(5, 6));
    // The arguments are button, shift, x and y. The first move also raises MouseEnter, and Click
    // comes before MouseUp.
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.MouseEnter", L"Rv1.MouseMove 0,0,5,6", L"Rv1.MouseDown 1,0,5,6",
                                                 L"Rv1.Click", L"Rv1.MouseUp 1,0,5,6"}));
    // Released on the edge or outside: MouseUp without Click.
    for (LPARAM where : {At(0, 6), At(120, 6), At(5, 40), At(300, 300)}) {
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 6));
        SendMessageW(h, WM_LBUTTONUP, 0, where);
        const std::vector<std::wstring> log = Take();
        ASSERT_EQ(log.size(), 2u);
        // Only the MouseUp prefix is compared, since the release coordinates differ from point to
        // point.
        EXPECT_EQ(log[1].rfind(L"Rv1.MouseUp 1,0,", 0), 0u) << log[1];
    }
    // The right button: no MouseDown, no Click; MouseUp with button 2.
    SendMessageW(h, WM_RBUTTONDOWN, MK_RBUTTON, At(5, 6));
    SendMessageW(h, WM_RBUTTONUP, 0, At(5, 6));
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.MouseUp 2,0,5,6"}));
    // The pointer leaving.
    SendMessageW(h, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.MouseLeave"}));
}

TEST_F(RadeVuvadiControl, DoubleClickReplaysThePress) {
    Make();
    HWND h = Ctl(L"Rv1").hWnd();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(7, 8));
    SendMessageW(h, WM_LBUTTONUP, 0, At(7, 8));
    // The double-click message stands in for the second press.
    SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, At(7, 8));
    SendMessageW(h, WM_LBUTTONUP, 0, At(7, 8));
    // The second press logs MouseDown, then DblClick followed by its own Click.
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.MouseDown 1,0,7,8", L"Rv1.Click", L"Rv1.MouseUp 1,0,7,8",
                                                 L"Rv1.MouseDown 1,0,7,8", L"Rv1.DblClick", L"Rv1.Click",
                                                 L"Rv1.MouseUp 1,0,7,8"}));
}

TEST_F(RadeVuvadiControl, KeysSpaceEnterAndAltSpace) {
    Make();
    ComControl& rv = Ctl(L"Rv1");
    HWND h = rv.hWnd();
    SetFocus(h);
    // Discards whatever the change of focus logged.
    Take();
    SendMessageW(h, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(Centre(rv), kPressedFill) << "space down presses";
    SendMessageW(h, WM_KEYUP, VK_SPACE, 0);
    // Space clicks on release, between its KeyDown and KeyUp.
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.KeyDown 32,0", L"Rv1.Click", L"Rv1.KeyUp 32,0"}));

    // While the space bar holds the button, a move raises MouseEnter only.
    SendMessageW(h, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(h, WM_MOUSEMOVE, 0, At(9, 9));
    SendMessageW(h, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.KeyDown 32,0", L"Rv1.MouseEnter", L"Rv1.Click", L"Rv1.KeyUp 32,0"}));

    SendMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(h, WM_KEYDOWN, 'X', 0);
    SendMessageW(h, WM_KEYUP, 'X', 0);
    // Enter clicks on key down, before its KeyDown is logged.
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.Click", L"Rv1.KeyDown 13,0", L"Rv1.KeyDown 88,0"}))
        << "Enter clicks; other keys have no KeyUp";

    // Alt+Space: nothing at all.
    BYTE keys[256];
    GetKeyboardState(keys);
    // The thread's key state reads Alt as held while the message is handled, and is cleared right
    // after.
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    // Bit 29 of lParam is the context code, set when Alt is down.
    SendMessageW(h, WM_SYSKEYDOWN, VK_SPACE, 1u << 29);
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
    EXPECT_NE(Centre(rv), kPressedFill);
    const std::vector<std::wstring> alt = Take();
    EXPECT_TRUE(std::none_of(alt.begin(), alt.end(), [](const std::wstring& e) { return e.find(L"KeyDown") != e.npos; }));

    // Space while the mouse button is held leaves the face alone, and its
    // release then raises no Click.
    SendMessageW(h, WM_MOUSEMOVE, 0, At(200, 5));
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    // The press starts inside, and then the pointer drags out with the button held.
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, At(200, 5));
    Take();
    SendMessageW(h, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_NE(Centre(rv), kPressedFill);
    SendMessageW(h, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.KeyDown 32,0", L"Rv1.KeyUp 32,0"}));
    EXPECT_FALSE(Value(rv)) << "push buttons have no value";
}

TEST_F(RadeVuvadiControl, ToggleAndOptionModes) {
    Make();
    ComControl& toggle = Ctl(L"Toggle");
    HWND t = toggle.hWnd();
    // Each click flips Value: first on, then off.
    for (bool expected : {true, false}) {
        SendMessageW(t, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
        SendMessageW(t, WM_LBUTTONUP, 0, At(5, 5));
        EXPECT_EQ(Value(toggle), expected);
    }
    SendMessageW(t, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(t, WM_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(Value(toggle)) << "space toggles";
    SendMessageW(t, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(Value(toggle)) << "Enter clicks without toggling";

    ComControl& a = Ctl(L"Opt", 0);
    ComControl& b = Ctl(L"Opt", 1);
    ASSERT_TRUE(Value(a));
    SendMessageW(b.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    SendMessageW(b.hWnd(), WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_TRUE(Value(b));
    EXPECT_FALSE(Value(a)) << "one option of the group";
    EXPECT_TRUE(Value(toggle)) << "not an option button";
    // Key down alone selects an option, without waiting for the key up.
    SendMessageW(a.hWnd(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(Value(a));
    EXPECT_FALSE(Value(b));

    // Setting Value in push mode leaves it False.
    ComControl& push = Ctl(L"Rv1");
    // The put is accepted but has no effect in push mode.
    EXPECT_TRUE(push.Object().Put(L"Value", Variant(true)));
    EXPECT_FALSE(Value(push));
}

TEST_F(RadeVuvadiControl, AnAttachedMenuTakesThePress) {
    Make();
    ComControl& rv = Ctl(L"Rv1");
    HWND h = rv.hWnd();
    // Any object serves as the menu here; the host shows it.
    ComControl& other = Ctl(L"Toggle");
    // Once a menu is attached, the press goes to it, and the button raises none of its mouse
    // events.
    ASSERT_TRUE(rv.Object().Call(L"SetPopupMenu", {Variant(other.Object().get()), Variant(0)}));
    Take();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 6));
    SendMessageW(h, WM_LBUTTONUP, 0, At(5, 6));
    EXPECT_TRUE(Take().empty()) << "no MouseDown, Click or MouseUp";
    // Removing the menu brings back the usual events.
    ASSERT_TRUE(rv.Object().Call(L"UnsetPopupMenu"));
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 6));
    SendMessageW(h, WM_LBUTTONUP, 0, At(5, 6));
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.MouseDown 1,0,5,6", L"Rv1.Click", L"Rv1.MouseUp 1,0,5,6"}));
}

TEST_F(RadeVuvadiControl, AccessKeyClicksAndTogglesButNotWithEnterOrEscape) {
    Make();
    ComControl& rv = Ctl(L"Rv1");
    // The key comes from the caption &Go.
    EXPECT_TRUE(rv.HandlesAccessKey(L'G'));
    Take();
    // Bit 29 set marks the key as pressed with Alt.
    EXPECT_TRUE(rv.Mnemonic(MSG{rv.hWnd(), WM_SYSKEYDOWN, 'G', 1 << 29}));
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.Click"}));

    ComControl& toggle = Ctl(L"Toggle");
    // A new caption gives the toggle its access key O, which toggles as well as clicks.
    ASSERT_TRUE(toggle.Object().Put(L"Caption", Variant(L"T&oggle")));
    EXPECT_TRUE(toggle.HandlesAccessKey(L'O'));
    EXPECT_TRUE(toggle.Mnemonic(MSG{toggle.hWnd(), WM_SYSKEYDOWN, 'O', 1 << 29}));
    EXPECT_TRUE(Value(toggle));
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Toggle.Click"}));

    // Enter as the default control: nothing in toggle mode.
    rt::com::Ptr<IOleControl> oc = rt::com::Ptr<IUnknown>(Object(toggle)).As<IOleControl>(IID_IOleControl);
    ASSERT_TRUE(oc);
    MSG enter{toggle.hWnd(), WM_KEYDOWN, VK_RETURN, 0};
    // Enter arrives through IOleControl, the way a container passes it to its default button.
    oc->OnMnemonic(&enter);
    EXPECT_TRUE(Value(toggle));
    EXPECT_TRUE(Take().empty());
    // ... and a click in push mode.
    rt::com::Ptr<IOleControl> pc = rt::com::Ptr<IUnknown>(Object(rv)).As<IOleControl>(IID_IOleControl);
    enter.hwnd = rv.hWnd();
    pc->OnMnemonic(&enter);
    EXPECT_EQ(Take(), (std::vector<std::wstring>{L"Rv1.Click"}));
}

TEST_F(RadeVuvadiControl, DisabledCaptionAndDropDownParts) {
    Make();
    ComControl& rv = Ctl(L"Rv1");
    ASSERT_TRUE(rv.Object().Put(L"Caption", Variant(L"")));
    ASSERT_TRUE(rv.Object().Put(L"DropDownSeparator", Variant(true)));
    ViewPixels p(Object(rv), 120, 40);
    // Dark and light lines at w - 16 and w - 15 over rows 3 .. h - 4, from the face at (7, 7).
    const Rgb face = p.At(7, 7);
    EXPECT_EQ(p.At(104, 3), ShiftColor(face, -0.1f));
    EXPECT_EQ(p.At(105, 36), ShiftColor(face, 0.1f));
    // Row 37, that is h - 3, lies below the line.
    EXPECT_NE(p.At(104, 37), ShiftColor(face, -0.1f));
    EXPECT_EQ(p.At(104, 20), ShiftColor(face, -0.1f));

    // A caption that reaches the right edge: no separator.
    ASSERT_TRUE(rv.Object().Put(L"Caption", Variant(L"WWWWWWWWWWWWWWWWWWWWWWWW")));
    ViewPixels q(Object(rv), 120, 40);
    EXPECT_NE(q.At(104, 3), ShiftColor(q.At(7, 7), -0.1f));

    // Disabled: grey caption; the capsule stays.
    ASSERT_TRUE(rv.Object().Put(L"Caption", Variant(L"WWWWWWWW")));
    ASSERT_TRUE(rv.Object().Put(L"Enabled", Variant(false)));
    // As a COLORREF 0x0000FF is red; the disabled caption is drawn in the system's grey text
    // colour instead.
    ASSERT_TRUE(rv.Object().Put(L"ForeColor", Variant(static_cast<long>(0x0000FF))));
    ViewPixels d(Object(rv), 120, 40);
    bool grey = false, red = false;
    // Searches the caption area for any pixel of either colour.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 100; ++x) {
            grey = grey || d.At(x, y) == GetSysColor(COLOR_GRAYTEXT);
            red = red || d.At(x, y) == 0x0000FF;
        }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(red);
    EXPECT_FALSE(IsWindowEnabled(rv.hWnd()));
}

// An 8 x 8 picture object: red with a 2 x 2 centre in `centre`, as a DIB
// section of `bits` bits a pixel (no alpha).
rt::com::Ptr<IPictureDisp> RedPicture(int bitsPerPixel, Rgb centre) {
    BITMAPINFO bi{};
    // A top-down 8 × 8 section at the requested depth.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, static_cast<WORD>(bitsPerPixel), BI_RGB};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Pixels are built at 32 bits and converted to the section's depth by SetDIBits.
    std::vector<std::uint32_t> px(64, ToDib(C(200, 0, 0)));
    for (int y = 3; y < 5; ++y)
        for (int x = 3; x < 5; ++x) px[y * 8 + x] = ToDib(centre);
    BITMAPINFO src{};
    src.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 32, BI_RGB};
    SetDIBits(nullptr, bmp, 0, 8, px.data(), &src, DIB_RGB_COLORS);
    PICTDESC desc{sizeof desc, PICTYPE_BITMAP};
    desc.bmp.hbitmap = bmp;
    rt::com::Ptr<IPictureDisp> pic;
    // Passing TRUE gives the picture ownership of the bitmap, so the bitmap is deleted along with
    // the picture.
    OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, pic.PutVoid());
    return pic;
}

HRESULT PutPicture(ComControl& c, DISPID id, IPictureDisp* pic) {
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = pic;
    DISPID put = DISPID_PROPERTYPUT;
    // Property puts need the single named argument DISPID_PROPERTYPUT.
    DISPPARAMS dp{&v, &put, 1, 1};
    rt::com::Ptr<IDispatch> d = rt::com::Ptr<IUnknown>(c.OleObject()).As<IDispatch>(IID_IDispatch);
    // DISPATCH_PROPERTYPUTREF assigns the object itself, as a picture property takes it.
    return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &dp, nullptr, nullptr, nullptr);
}

TEST_F(RadeVuvadiControl, PictureIsBlendedWithItsMaskAndEffects) {
    Make();
    ComControl& rv = Ctl(L"Rv1");
    ASSERT_TRUE(rv.Object().Put(L"Caption", Variant(L"")));
    // The same checks hold for a 24-bit and a 32-bit picture, neither with alpha.
    for (int bpp : {24, 32}) {
        rt::com::Ptr<IPictureDisp> pic = RedPicture(bpp, C(0xE0, 0xE0, 0xE0));
        ASSERT_TRUE(pic);
        ASSERT_EQ(PutPicture(rv, 0x68030009, pic.get()), S_OK);
        ASSERT_TRUE(rv.Object().Put(L"Enabled", Variant(true)));
        // Clears any hot face before the normal drawing.
        SendMessageW(rv.hWnd(), WM_MOUSELEAVE, 0, 0);
        // Centred under the empty caption: (56, 16); the mask colour shows the face.
        ViewPixels n(Object(rv), 120, 40);
        // The 8 × 8 picture covers columns 56..63 and rows 16..23: (120 - 8) / 2 and (40 - 8) / 2.
        // Its centre, 59..60 by 19..20, is the mask colour.
        EXPECT_EQ(n.At(56, 16), C(200, 0, 0)) << bpp;
        EXPECT_EQ(n.At(63, 23), C(200, 0, 0)) << bpp;
        EXPECT_EQ(n.At(59, 19), kNormalFill) << bpp;
        EXPECT_EQ(n.At(55, 16), kNormalFill) << bpp;
        // Hot: brightened (effect 1).
        ASSERT_TRUE(rv.Object().Put(L"PictureEffectOnOver", Variant(1)));
        SendMessageW(rv.hWnd(), WM_MOUSEMOVE, 0, At(30, 20));
        ViewPixels h(Object(rv), 120, 40);
        // 230 is the brighten table's value for 200.
        EXPECT_EQ(h.At(56, 16), C(230, 0, 0)) << bpp;
        EXPECT_EQ(h.At(59, 19), kHotFill) << bpp;
        // Disabled (mode 0): 52 of 255 over the face.
        SendMessageW(rv.hWnd(), WM_MOUSELEAVE, 0, 0);
        ASSERT_TRUE(rv.Object().Put(L"Enabled", Variant(false)));
        ViewPixels g(Object(rv), 120, 40);
        // Worked for red: (232 × 203 + 200 × 52) / 256 = 57496 / 256 = 224, where 203 = 255 - 52.
        EXPECT_EQ(g.At(56, 16), C((232 * 203 + 200 * 52) / 256, (231 * 203) / 256, (234 * 203) / 256)) << bpp;
    }
    // Without the mask colour every pixel is drawn.
    ASSERT_TRUE(rv.Object().Put(L"Enabled", Variant(true)));
    ASSERT_TRUE(rv.Object().Put(L"UseMaskColor", Variant(false)));
    ViewPixels u(Object(rv), 120, 40);
    // With masking off, the grey centre is drawn as well.
    EXPECT_EQ(u.At(59, 19), C(0xE0, 0xE0, 0xE0));
}

TEST_F(RadeVuvadiControl, RepeatedRedrawsKeepGdiHandles) {
    Make();
    HWND h = Ctl(L"Rv1").hWnd();
    ComControl& rv = Ctl(L"Rv1");
    // A drop-down symbol and caption effects add more drawing to every redraw.
    ASSERT_TRUE(rv.Object().Put(L"DropDownSymbol", Variant(6)));
    ASSERT_TRUE(rv.Object().Put(L"CaptionEffects", Variant(4)));
    form_->logMoves = false;
    auto cycle = [&] {
        SendMessageW(h, WM_MOUSEMOVE, 0, At(30, 20));
        SendMessageW(h, WM_MOUSELEAVE, 0, 0);
    };
    // Warm-up rounds let one-time allocations settle before counting starts.
    for (int i = 0; i < 20; ++i) cycle();
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 500; ++i) cycle();
    const DWORD after = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // 500 more hover cycles may leave at most two more GDI objects.
    EXPECT_LE(after, before + 2) << before << " -> " << after;
}

TEST_F(RadeVuvadiControl, TooltipHasItsOwnShadowedClass) {
    Make();
    ComControl& rv = Ctl(L"Rv1");
    ASSERT_TRUE(rv.Object().Put(L"ToolTip", Variant(L"提示")));
    ASSERT_TRUE(rv.Object().Put(L"TooltipTitle", Variant(L"T")));
    SendMessageW(form_->hWnd(), WM_NCACTIVATE, FALSE, 0);   // not hot from the focus
    SendMessageW(rv.hWnd(), WM_MOUSEMOVE, 0, At(30, 20));
    HWND tip = nullptr;
    // Tip windows are found by class, and only the one owned by this form is kept.
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"SorvaneRadeVuvadiTip", nullptr));)
        if (GetWindow(w, GW_OWNER) == form_->hWnd()) tip = w;   // owned by the button's top-level window
    ASSERT_NE(tip, nullptr);
    // The shadow is a style of the control's own class.
    EXPECT_TRUE(GetClassLongPtrW(tip, GCL_STYLE) & CS_DROPSHADOW);
    wchar_t text[32] = {};
    TOOLINFOW ti{sizeof ti};
    ti.hwnd = rv.hWnd();
    // The tool is identified by the button's window handle.
    ti.uId = reinterpret_cast<UINT_PTR>(rv.hWnd());
    ti.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 32, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, L"提示");
    WNDCLASSEXW system{sizeof system};
    ASSERT_TRUE(GetClassInfoExW(nullptr, TOOLTIPS_CLASSW, &system));
    EXPECT_FALSE(system.style & CS_DROPSHADOW) << "the system's tooltip class is left alone";
    // A new hover replaces the tooltip window.
    SendMessageW(rv.hWnd(), WM_MOUSELEAVE, 0, 0);
    SendMessageW(rv.hWnd(), WM_MOUSEMOVE, 0, At(30, 20));
    // The first tip window is gone after the second hover.
    EXPECT_FALSE(IsWindow(tip));
}

TEST_F(RadeVuvadiControl, ButtonsWatchingOneFormGoInAnyOrder) {
    // Every button subclasses the form for its activation; one removed
    // leaves the others working, whichever goes first.
    for (const wchar_t* first : {L"Rv1", L"Toggle"}) {
        Make();
        const std::wstring second = std::wstring(first) == L"Rv1" ? L"Toggle" : L"Rv1";
        ComControl& keep = Ctl(second.c_str());
        // Destroying one button must leave the form's activation still reaching the other.
        Ctl(first).Destroy();
        SendMessageW(form_->hWnd(), WM_NCACTIVATE, TRUE, 0);
        SetFocus(keep.hWnd());
        EXPECT_EQ(Centre(keep), kHotFill) << first;
        SendMessageW(form_->hWnd(), WM_NCACTIVATE, FALSE, 0);
        EXPECT_EQ(Centre(keep), kNormalFill) << first;
        // The form is destroyed and messages are pumped before the next round builds a new one.
        form_.reset();
        rt::forms::DoEvents();
    }
}

// ---- stored properties ------------------------------------------------------------------------

class Bag {
public:
    // Create hands back a reference, which the destructor releases.
    Bag() : bag_(rt::control::MemoryPropertyBag::Create()) {}
    ~Bag() { bag_->Release(); }
    rt::control::MemoryPropertyBag* operator->() { return bag_; }
    IPropertyBag* get() { return bag_; }
    std::vector<std::wstring> Keys() const {
        std::vector<std::wstring> keys;
        // Keys come in the order the bag received them, so the tests see the order a save writes.
        for (const auto& e : bag_->entries()) keys.push_back(e.key);
        return keys;
    }

private:
    rt::control::MemoryPropertyBag* bag_;
};

rt::com::Ptr<IUnknown> NewControl() {
    rt::com::Ptr<IUnknown> unk;
    // Calls the class's Create directly, with no COM registration needed.
    Create(IID_IUnknown, unk.PutVoid());
    return unk;
}

TEST(RadeVuvadiStorage, LoadedDefaultsAndWhatASaveWrites) {
    rt::com::Ptr<IUnknown> ctl = NewControl();
    ASSERT_TRUE(ctl);
    auto persist = ctl.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    Bag empty;
    // Loading from an empty bag applies the load defaults, which differ from those of InitNew.
    ASSERT_EQ(persist->Load(empty.get(), nullptr), S_OK);
    rt::forms::Dispatch d(ctl.As<IDispatch>(IID_IDispatch).get());
    EXPECT_EQ(d.Get(L"Caption")->ToString(), L"zelbutton");
    EXPECT_EQ(*d.Get(L"PictureEffectOnOver")->ToInt32(), 1);
    EXPECT_EQ(*d.Get(L"PictureEffectOnDown")->ToInt32(), 2);
    EXPECT_EQ(ColourOf(*d.Get(L"MaskColor")), 0xE0E0E0);
    EXPECT_EQ(*d.Get(L"PictureOpacity")->ToInt32(), 255);

    // Nothing changed: only CaptionEffects, which is written every time.
    Bag saved;
    ASSERT_EQ(persist->Save(saved.get(), TRUE, TRUE), S_OK);
    EXPECT_EQ(saved.Keys(), (std::vector<std::wstring>{L"CaptionEffects"}));

    // ShowFocusRect is written but never read; UseMaskColor goes as "UseMaskCOlor".
    ASSERT_TRUE(d.Put(L"ShowFocusRect", Variant(true)));
    ASSERT_TRUE(d.Put(L"UseMaskColor", Variant(false)));
    Bag written;
    ASSERT_EQ(persist->Save(written.get(), TRUE, TRUE), S_OK);
    // The keys appear in the order the save writes them, with the mask flag under its misspelt
    // key.
    EXPECT_EQ(written.Keys(), (std::vector<std::wstring>{L"ShowFocusRect", L"CaptionEffects", L"UseMaskCOlor"}));
    rt::com::Ptr<IUnknown> again = NewControl();
    ASSERT_EQ(again.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(written.get(), nullptr), S_OK);
    rt::forms::Dispatch d2(again.As<IDispatch>(IID_IDispatch).get());
    // ShowFocusRect comes back False although True was saved; UseMaskColor comes back false, read
    // under the same spelling it was saved under.
    EXPECT_EQ(d2.Get(L"ShowFocusRect")->ToBool(), false);
    EXPECT_EQ(d2.Get(L"UseMaskColor")->ToBool(), false);
}

TEST(RadeVuvadiStorage, ANewInstanceSavedUnchanged) {
    rt::com::Ptr<IUnknown> ctl = NewControl();
    // InitNew gives black text and no picture effects, unlike the load defaults.
    ASSERT_EQ(ctl.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->InitNew(), S_OK);
    rt::forms::Dispatch d(ctl.As<IDispatch>(IID_IDispatch).get());
    EXPECT_EQ(ColourOf(*d.Get(L"ForeColor")), 0u);
    EXPECT_EQ(*d.Get(L"PictureEffectOnOver")->ToInt32(), 0);
    Bag bag;
    ASSERT_EQ(ctl.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag.get(), TRUE, TRUE), S_OK);
    // Its (empty) display name, black text and no effects; its Tahoma font
    // too where the system does not stand Tahoma in for the host's font.
    std::vector<std::wstring> keys = bag.Keys();
    // Font is removed before comparing, since whether it is saved depends on the system.
    std::erase(keys, L"Font");
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Caption", L"ForeColor", L"ForeColorHover",
                                                     L"PictureEffectOnOver", L"PictureEffectOnDown",
                                                     L"CaptionEffects", L"TooltipBackColor"}));
}

TEST(RadeVuvadiStorage, StatePictureWithoutANormalOneBecomesTheNormalOne) {
    rt::com::Ptr<IUnknown> ctl = NewControl();
    ASSERT_EQ(ctl.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->InitNew(), S_OK);
    rt::com::Ptr<IDispatch> d = ctl.As<IDispatch>(IID_IDispatch);
    rt::com::Ptr<IPictureDisp> pic = RedPicture(24, C(1, 2, 3));
    auto put = [&](DISPID id, IPictureDisp* p) {
        VARIANT v;
        v.vt = VT_DISPATCH;
        v.pdispVal = p;
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp{&v, &named, 1, 1};
        return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &dp, nullptr, nullptr, nullptr);
    };
    ASSERT_EQ(put(0x6803000A, pic.get()), S_OK);   // PictureHot
    rt::forms::Dispatch late(d.get());
    // A hot picture set with no normal one is stored as the normal picture, and hot stays empty.
    EXPECT_NE(late.Get(L"PictureNormal")->ToDispatch(), nullptr);
    EXPECT_EQ(late.Get(L"PictureHot")->ToDispatch(), nullptr);
    ASSERT_EQ(put(0x6803000B, pic.get()), S_OK);   // PictureDown, now beside a normal one
    EXPECT_NE(late.Get(L"PictureDown")->ToDispatch(), nullptr);
    // Clearing the normal picture clears the others.
    ASSERT_EQ(put(0x68030009, nullptr), S_OK);
    EXPECT_EQ(late.Get(L"PictureDown")->ToDispatch(), nullptr);
    Bag bag;
    ASSERT_EQ(ctl.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag.get(), TRUE, TRUE), S_OK);
    // A cleared picture is not saved.
    EXPECT_EQ(bag->Find(L"PictureNormal"), nullptr);
}

TEST(RadeVuvadiStorage, EveryKeyRoundTripsThroughABag) {
    // Each property with a value other than its load default, and the key a save writes for it.
    // Three tooltip keys are spelt Tooltip, and UseMaskColor is stored as UseMaskCOlor.
    const struct { const wchar_t* property; Variant value; const wchar_t* key; } cases[] = {
        {L"ShowFocusRect", Variant(true), L"ShowFocusRect"},
        {L"Enabled", Variant(false), L"Enabled"},
        {L"Caption", Variant(L"中&文"), L"Caption"},
        {L"ForeColor", Variant(static_cast<long>(0x000000)), L"ForeColor"},
        {L"ForeColorHover", Variant(static_cast<long>(0x123456)), L"ForeColorHover"},
        {L"Mode", Variant(1), L"Mode"},
        {L"MousePointer", Variant(static_cast<short>(2)), L"MousePointer"},
        {L"HandPointer", Variant(true), L"HandPointer"},
        {L"PictureAlign", Variant(7), L"PictureAlign"},
        {L"PictureShadow", Variant(true), L"PictureShadow"},
        {L"PictureOpacity", Variant(static_cast<short>(100)), L"PictureOpacity"},
        {L"PictureOpacityOnOver", Variant(static_cast<short>(0)), L"PictureOpacityOnOver"},
        {L"DisabledPictureMode", Variant(1), L"DisabledPictureMode"},
        {L"PicturePushOnHover", Variant(true), L"PicturePushOnHover"},
        {L"PictureEffectOnOver", Variant(0), L"PictureEffectOnOver"},
        {L"PictureEffectOnDown", Variant(1), L"PictureEffectOnDown"},
        {L"CaptionEffects", Variant(3), L"CaptionEffects"},
        {L"UseMaskColor", Variant(false), L"UseMaskCOlor"},
        {L"MaskColor", Variant(static_cast<long>(0xFF00FF)), L"MaskColor"},
        {L"CaptionAlign", Variant(2), L"CaptionAlign"},
        {L"ToolTip", Variant(L"tip"), L"ToolTip"},
        {L"ToolTipType", Variant(1), L"TooltipType"},
        {L"ToolTipIcon", Variant(2), L"TooltipIcon"},
        {L"TooltipTitle", Variant(L"title"), L"TooltipTitle"},
        {L"TooltipBackColor", Variant(static_cast<long>(0x00FFFF)), L"TooltipBackColor"},
        {L"RightToLeft", Variant(true), L"RightToLeft"},
        {L"DropDownSymbol", Variant(6), L"DropDownSymbol"},
        {L"DropDownSeparator", Variant(true), L"DropDownSeparator"},
    };
    for (const auto& c : cases) {
        rt::com::Ptr<IUnknown> ctl = NewControl();
        Bag empty;
        // Each case starts from a fresh control with the load defaults, so a save writes only the
        // changed key and CaptionEffects.
        ASSERT_EQ(ctl.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(empty.get(), nullptr), S_OK);
        rt::forms::Dispatch d(ctl.As<IDispatch>(IID_IDispatch).get());
        ASSERT_TRUE(d.Put(c.property, c.value)) << c.property;
        Bag bag;
        ASSERT_EQ(ctl.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag.get(), TRUE, TRUE), S_OK);
        EXPECT_EQ(bag->Count(c.key), 1u) << c.property;
        EXPECT_EQ(bag->entries().size(), std::wstring(c.key) == L"CaptionEffects" ? 1u : 2u)
            << c.property << ": only the changed key and CaptionEffects";

        rt::com::Ptr<IUnknown> again = NewControl();
        ASSERT_EQ(again.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag.get(), nullptr), S_OK);
        rt::forms::Dispatch d2(again.As<IDispatch>(IID_IDispatch).get());
        // ShowFocusRect is never read back, so it returns as False.
        const std::wstring expected = std::wstring(c.property) == L"ShowFocusRect" ? L"False" : c.value.ToString();
        const std::optional<Variant> got = d2.Get(c.property);
        ASSERT_TRUE(got) << c.property;
        // Booleans are compared as True or False text, other values by their string form.
        const std::wstring text = got->vt() == VT_BOOL ? (*got->ToBool() ? L"True" : L"False") : got->ToString();
        const std::wstring want = c.value.vt() == VT_BOOL && std::wstring(c.property) != L"ShowFocusRect"
                                      ? (*c.value.ToBool() ? L"True" : L"False")
                                      : expected;
        EXPECT_EQ(text, want) << c.property;
    }
}

TEST(RadeVuvadiStorage, SystemColourDefaultsLookTheSameWhereverLoaded) {
    // A button that shows the system's button text colour stores nothing for
    // it, and loads as that system colour (not this machine's RGB value).
    rt::com::Ptr<IUnknown> ctl = NewControl();
    Bag empty;
    ASSERT_EQ(ctl.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(empty.get(), nullptr), S_OK);
    rt::forms::Dispatch d(ctl.As<IDispatch>(IID_IDispatch).get());
    // 0x80000000 marks an OLE system colour; indexes 0x12 and 0x18 are COLOR_BTNTEXT and
    // COLOR_INFOBK.
    EXPECT_EQ(static_cast<std::uint32_t>(ColourOf(*d.Get(L"ForeColor"))), 0x80000012u);
    EXPECT_EQ(static_cast<std::uint32_t>(ColourOf(*d.Get(L"TooltipBackColor"))), 0x80000018u);
    // A fixed RGB equal to this machine's button text is kept as RGB.
    ASSERT_TRUE(d.Put(L"ForeColor", Variant(static_cast<long>(GetSysColor(COLOR_BTNTEXT)))));
    Bag bag;
    ASSERT_EQ(ctl.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag.get(), TRUE, TRUE), S_OK);
    ASSERT_NE(bag->Find(L"ForeColor"), nullptr);
    // The stored value is the plain RGB, not the system colour form.
    EXPECT_EQ(static_cast<COLORREF>(bag->Find(L"ForeColor")->lVal), GetSysColor(COLOR_BTNTEXT));
    // A colour that names nothing is refused and changes nothing.
    EXPECT_FALSE(d.Put(L"ForeColor", Variant(static_cast<long>(0x7F000001))));
    EXPECT_EQ(static_cast<COLORREF>(ColourOf(*d.Get(L"ForeColor"))), GetSysColor(COLOR_BTNTEXT));
}

TEST_F(RadeVuvadiControl, StoredKeysRoundTripThroughAWindowDefinition) {
    Make();
    ComControl& rv = Ctl(L"Rv1");
    ASSERT_TRUE(rv.Object().Put(L"Caption", Variant(L"保存")));
    ASSERT_TRUE(rv.Object().Put(L"CaptionAlign", Variant(0)));
    ASSERT_TRUE(rv.Object().Put(L"ForeColorHover", Variant(static_cast<long>(0x0000FF))));
    ASSERT_TRUE(rv.Object().Put(L"DropDownSymbol", Variant(6)));
    ASSERT_TRUE(rv.Object().Put(L"ToolTip", Variant(L"提示")));
    rt::forms::Block saved;
    saved.className = L"Sorvane.RadeVuvadi";
    saved.classId = L"{6D97FDE5-A378-4C8A-9FD2-969F9908AC54}";
    saved.name = L"Rv1";
    // SaveProperties writes the changed keys into the block.
    ASSERT_TRUE(rv.SaveProperties(&saved));
    EXPECT_EQ(saved.Find(L"Enabled"), nullptr) << "defaults are omitted";
    EXPECT_EQ(saved.Find(L"ForeColor"), nullptr);

    std::string text = "Begin Form Host\n    ScaleMode = 3\n    Width = 4000\n    Height = 2000\n";
    // Placement keys go first, in twips, so the reloaded button keeps its old place and size.
    saved.properties.insert(saved.properties.begin(),
                            {{L"Left", rt::forms::Value(std::int64_t{150})}, {L"Top", rt::forms::Value(150)},
                             {L"Width", rt::forms::Value(std::int64_t{1800})}, {L"Height", rt::forms::Value(std::int64_t{600})}});
    std::string block = rt::forms::WriteDefinition(saved);
    std::string indented;
    // Indents each line of the written block by four spaces to nest it in the form; a last line
    // without a newline is taken to the end.
    for (size_t start = 0; start < block.size();) {
        const size_t end = block.find('\n', start);
        indented += "    " + block.substr(start, end - start + 1);
        start = end == std::string::npos ? block.size() : end + 1;
    }
    text += indented + "End\n";
    // The first form is destroyed before the second is made from the new text.
    form_.reset();
    Make(text.c_str());
    ComControl& again = Ctl(L"Rv1");
    EXPECT_EQ(again.Object().Get(L"Caption")->ToString(), L"保存");
    EXPECT_EQ(*again.Object().Get(L"CaptionAlign")->ToInt32(), 0);
    EXPECT_EQ(ColourOf(*again.Object().Get(L"ForeColorHover")), 0x0000FF);
    EXPECT_EQ(*again.Object().Get(L"DropDownSymbol")->ToInt32(), 6);
    EXPECT_EQ(again.Object().Get(L"ToolTip")->ToString(), L"提示");
    // ForeColor was not saved, so it loads as the system button text colour.
    EXPECT_EQ(static_cast<std::uint32_t>(ColourOf(*again.Object().Get(L"ForeColor"))), 0x80000012u) << text;
}

// ---- a container we did not write --------------------------------------------------------------

TEST(RadeVuvadiHosted, AtlHostWindowActivatesAndPaintsTheCapsule) {
    ClassRegistration classes;
    ASSERT_TRUE(classes.ok());
    // A 300 × 200 ATL host window, into which the control is placed at 120 × 40 by its class id.
    svtest::AxHost host(300, 200);
    ASSERT_TRUE(host.ok());
    HWND ax = host.Place(L"{6D97FDE5-A378-4C8A-9FD2-969F9908AC54}", 120, 40);
    ASSERT_NE(ax, nullptr);
    {
        rt::com::Ptr<IUnknown> unk = host.Control(ax);
        ASSERT_TRUE(unk);
        rt::com::Ptr<IOleInPlaceObject> ip = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        ASSERT_TRUE(ip);
        HWND child = nullptr;
        // GetWindow succeeds only once the control is active in place.
        ASSERT_EQ(ip->GetWindow(&child), S_OK) << "activated in place";
        EXPECT_EQ(GetParent(child), ax);
        ViewPixels normal(unk.get(), 120, 40);
        EXPECT_EQ(normal.At(60, 14), kNormalFill);
        SendMessageW(child, WM_MOUSEMOVE, 0, At(60, 20));
        ViewPixels hot(unk.get(), 120, 40);
        EXPECT_EQ(hot.At(60, 14), kHotFill);
        rt::forms::Dispatch d(unk.As<IDispatch>(IID_IDispatch).get());
        EXPECT_TRUE(d.Put(L"Caption", Variant(L"ATL")));
        EXPECT_EQ(d.Get(L"Caption")->ToString(), L"ATL");
    }
    // The host window is destroyed after the inner scope has released the interface pointers.
    DestroyWindow(ax);
}

}  // namespace
}  // namespace sorvane::radevuvadi

// Each picture property loads every picture it saves and keeps stored
// bytes it cannot show.
TEST(RadeVuvadiStored, PicturesLoadAsSavedAndUnreadableOnesAreKept) {
    // The helper receives a factory so that each check can build a fresh control. Each row names a
    // property and the key it is stored under; the hot and down rows also name PictureNormal.
    svtest::CheckPictureProperties(
        [] {
            rt::com::Ptr<IUnknown> u;
            sorvane::radevuvadi::Create(IID_IUnknown, u.PutVoid());
            return u;
        },
        {{L"PictureNormal", L"PictureNormal"},
         {L"PictureHot", L"PictureHot", L"PictureNormal"},
         {L"PictureDown", L"PictureDown", L"PictureNormal"},
         {L"MouseIcon", L"MouseIcon"}});
}
