// zelbutton's pure logic: colour arithmetic, schemes, gradients, picture
// pixels, content layout, access keys and menu placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sorvane/controls/zelbutton/zel_logic.h"

namespace sorvane::zel {
namespace {

// Formats a colour as "(r,g,b)", so a failing check shows all three channels.
std::string Str(Rgb c) {
    return "(" + std::to_string(Red(c)) + "," + std::to_string(Green(c)) + "," + std::to_string(Blue(c)) + ")";
}

// Each channel gets amount x 255 added, rounded to nearest, and is clamped to 0..255 on its own.
// For example, 0.1f x 255 is about 25.5 and rounds to 26, so (250, 10, 0) becomes (276 clamped to
// 255, 36, 26). Likewise -0.25 x 255 = -63.75 rounds to -64, so 213 becomes 149.
TEST(ZelColour, ShiftColorAddsTheRoundedAmountAndClampsOneSide) {
    struct Case {
        Rgb in;
        float amount;
        Rgb out;
    } cases[] = {
        {MakeRgb(250, 10, 0), 0.1f, MakeRgb(255, 36, 26)},
        {MakeRgb(20, 30, 250), -0.1f, MakeRgb(0, 4, 224)},
        {kWhite, 0.1f, kWhite},
        {MakeRgb(12, 34, 56), 0.0f, MakeRgb(12, 34, 56)},
        {MakeRgb(0, 0, 0), 0.02f, MakeRgb(5, 5, 5)},
        {MakeRgb(0, 0, 0), 0.05f, MakeRgb(13, 13, 13)},
        {MakeRgb(0, 0, 0), 0.06f, MakeRgb(15, 15, 15)},
        {MakeRgb(0, 0, 0), 0.14f, MakeRgb(36, 36, 36)},
        {MakeRgb(0, 0, 0), 0.15f, MakeRgb(38, 38, 38)},
        {MakeRgb(212, 212, 212), 0.06f, MakeRgb(227, 227, 227)},
        {MakeRgb(160, 158, 186), 0.15f, MakeRgb(198, 196, 224)},
        // 0.3 x 255 = 76.50000114 in single precision: rounds up.
        {MakeRgb(0, 60, 116), 0.3f, MakeRgb(77, 137, 193)},
        // Sorvane's look-9 colours.
        {MakeRgb(213, 214, 225), -0.2f, MakeRgb(162, 163, 174)},
        {MakeRgb(213, 214, 225), -0.25f, MakeRgb(149, 150, 161)},
        {MakeRgb(213, 214, 225), 0.05f, MakeRgb(226, 227, 238)},
        {MakeRgb(213, 214, 225), -0.4f, MakeRgb(111, 112, 123)},
        {MakeRgb(192, 255, 255), -0.34f, MakeRgb(105, 168, 168)},
        {MakeRgb(200, 200, 200), -0.12f, MakeRgb(169, 169, 169)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(ShiftColor(c.in, c.amount)), Str(c.out)) << Str(c.in) << " by " << c.amount;
}

// Each channel is the average, with .5 rounded to the even neighbour. (1,2,3) and (2,3,4) average
// to 1.5, 2.5 and 3.5, which give 2, 2 and 4. White with (213,214,225) gives 234, 234.5 rounded to
// 234, and 240.
TEST(ZelColour, MixColorsRoundsHalvesToEven) {
    EXPECT_EQ(Str(MixColors(MakeRgb(1, 2, 3), MakeRgb(2, 3, 4))), "(2,2,4)");
    EXPECT_EQ(Str(MixColors(kWhite, MakeRgb(213, 214, 225))), "(234,234,240)");
    EXPECT_EQ(Str(MixColors(kBlack, kBlack)), "(0,0,0)");
}

// Both tables are indexed by a channel value from 0 to 255. brighten reaches 255 from 222 on (221
// gives 253), and darken maps 255 to 217 and 1 to 0.
TEST(ZelColour, ChannelTables) {
    const ChannelTables t;
    struct Case {
        int v, brighter, darker;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {128, 147, 108}, {200, 229, 170}, {221, 253, 188}, {222, 255, 188}, {255, 255, 217}};
    for (const Case& c : cases) {
        EXPECT_EQ(t.brighten[c.v], c.brighter) << c.v;
        EXPECT_EQ(t.darken[c.v], c.darker) << c.v;
    }
}

// Halves go to the even integer: 12.5 to 12, 13.5 to 14 and -0.5 to 0. Other values go to the
// nearest integer, e.g. 30 / 1.7 = 17.65 gives 18.
TEST(ZelColour, NearestRoundsHalvesToEven) {
    EXPECT_EQ(Nearest(12.5), 12);
    EXPECT_EQ(Nearest(13.5), 14);
    EXPECT_EQ(Nearest(5.5), 6);
    EXPECT_EQ(Nearest(20.5), 20);
    EXPECT_EQ(Nearest(-0.5), 0);
    EXPECT_EQ(Nearest(30 / 1.7), 18);
}

// The channel of pixel (x, y) of a gradient's DIB pixels.
int Channel(const std::vector<std::uint32_t>& px, int w, int x, int y) {
    return static_cast<int>(px[static_cast<size_t>(y * w + x)] & 0xFF);
}

// A width or height of 0 gives no pixels. Direction 1 steps down the rows, and each step's value
// is truncated. Six rows from black to white step by 255 / 5 = 51; five rows step by 63.75, giving
// 0, 63, 127 (from 127.5), 191 (from 191.25) and 255.
TEST(ZelGradient, StepsRowsColumnsAndDiagonals) {
    EXPECT_TRUE(GradientPixels(0, 5, kBlack, kWhite, 1).empty());
    EXPECT_TRUE(GradientPixels(5, 0, kBlack, kWhite, 0).empty());

    auto rows = GradientPixels(2, 6, kBlack, kWhite, 1);
    const int six[] = {0, 51, 102, 153, 204, 255};
    for (int y = 0; y < 6; ++y) EXPECT_EQ(Channel(rows, 2, 1, y), six[y]) << y;
    rows = GradientPixels(1, 5, kBlack, kWhite, 1);
    const int five[] = {0, 63, 127, 191, 255};
    for (int y = 0; y < 5; ++y) EXPECT_EQ(Channel(rows, 1, 0, y), five[y]) << y;

    // One step: halves truncated separately.
    EXPECT_EQ(GradientPixels(1, 3, kWhite, kBlack, 0)[0], 0x7F7F7Fu);
    // 255 / 2 + 1 / 2 = 127 + 0 = 127, not the 128 that (255 + 1) / 2 would give.
    EXPECT_EQ(GradientPixels(4, 1, kWhite, MakeRgb(1, 1, 1), 1)[2], 0x7F7F7Fu);

    // Left to right; DIB order puts red in the third byte.
    const auto across = GradientPixels(3, 2, MakeRgb(255, 0, 0), MakeRgb(0, 0, 255), 0);
    EXPECT_EQ(across[0], 0xFF0000u);
    EXPECT_EQ(across[2], 0x0000FFu);
    // Index 3 + 1 is row 1, column 1. It matches row 0's middle pixel, since direction 0 gives
    // each column one colour.
    EXPECT_EQ(across[3 + 1], 0x80007Fu);  // 255 - 255 / 2 truncated toward zero

    // Diagonals: step x + y from the top-left, x + (h - 1 - y) from the bottom-left.
    const auto d2 = GradientPixels(3, 3, kBlack, MakeRgb(4, 4, 4), 2);
    EXPECT_EQ(Channel(d2, 3, 0, 0), 0);
    EXPECT_EQ(Channel(d2, 3, 2, 2), 4);
    EXPECT_EQ(Channel(d2, 3, 1, 1), 2);
    const auto d3 = GradientPixels(3, 3, kBlack, MakeRgb(4, 4, 4), 3);
    EXPECT_EQ(Channel(d3, 3, 0, 2), 0);
    EXPECT_EQ(Channel(d3, 3, 2, 0), 4);
}

// DefaultColorScheme gives the scheme a look starts with, or none. SchemeBackColor gives the back
// colour for a look and scheme: some looks pass the face colour through, and a scheme a look
// doesn't know gives nothing. Looks 13 and 14 have neither a default scheme nor a back colour.
TEST(ZelScheme, DefaultSchemeAndBackColourPerLook) {
    const Rgb face = MakeRgb(1, 2, 3);
    struct Case {
        int look;
        std::optional<int> scheme;  // from SetDefaultColorScheme
        int use;                   // the scheme to apply
        std::optional<Rgb> back;
    } cases[] = {
        {0, 0, 1, face},
        {1, 0, 0, face},
        {2, 0, 0, MakeRgb(236, 235, 231)},
        {2, 0, 1, MakeRgb(243, 238, 219)},
        {2, 0, 2, MakeRgb(240, 241, 252)},
        {2, 0, 3, std::nullopt},
        {3, 2, 2, MakeRgb(227, 227, 227)},
        {3, 2, 0, MakeRgb(224, 236, 253)},
        {4, 0, 2, face},
        {5, std::nullopt, 2, MakeRgb(198, 196, 224)},
        {5, std::nullopt, 3, std::nullopt},
        {8, 0, 1, MakeRgb(212, 214, 186)},
        {8, 0, 3, std::nullopt},
        {9, 2, 2, MakeRgb(213, 214, 225)},
        {10, 0, 2, MakeRgb(224, 223, 227)},
        {11, std::nullopt, 2, face},
        {13, std::nullopt, 0, std::nullopt},
        {14, std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultColorScheme(c.look), c.scheme) << "look " << c.look;
        const auto back = SchemeBackColor(c.look, c.use, face);
        ASSERT_EQ(back.has_value(), c.back.has_value()) << "look " << c.look << " scheme " << c.use;
        if (back) EXPECT_EQ(Str(*back), Str(*c.back)) << "look " << c.look << " scheme " << c.use;
    }
    // The same colour as a packed value: 213 + 214 x 256 + 225 x 65536 = 14800597, so Rgb keeps
    // red in the low byte, as COLORREF does.
    EXPECT_EQ(*SchemeBackColor(9, 2, face), 14800597u);
    // Among looks 0 to 13, only 0, 1 and 9 draw a focus rectangle.
    for (int look = 0; look <= 13; ++look)
        EXPECT_EQ(SchemeShowsFocusRect(look), look == 0 || look == 1 || look == 9) << look;
}

// Scheme 0 gives fixed colours. Scheme 3 derives them from the given colour: its face shifted by
// 0.03 gains 0.03 x 255 = 7.65, rounded to 8, so 200 gives 208. The border (169,169,169) equals
// the -0.12 shift of (200,200,200) checked earlier. Scheme 4 gives nothing.
TEST(ZelScheme, Look4Highlights) {
    EXPECT_EQ(Str(Look4Highlight(0, 0)->border), "(49,106,197)");
    EXPECT_EQ(Str(ShiftColor(Look4Highlight(0, 0)->face, 0.03f)), "(201,218,246)");
    const Highlight custom = *Look4Highlight(3, MakeRgb(200, 200, 200));
    EXPECT_EQ(Str(ShiftColor(custom.face, 0.03f)), "(208,208,208)");
    EXPECT_EQ(Str(custom.border), "(169,169,169)");
    EXPECT_FALSE(Look4Highlight(4, 0));
}

// ---- pictures -----------------------------------------------------------

TEST(ZelPicture, ComposesMaskOpacityEffectsGreyAndAlpha) {
    // Each case composes one picture pixel over a one-pixel background and compares the low 24
    // bits. Brighten and darken agree with ChannelTables: 200 (0xC8) becomes 229 (0xE5), and 255
    // becomes 217 (0xD9). In alpha mode the picture's top byte is its alpha and the mask colour is
    // ignored; a silhouette paints every non-mask pixel in the shadow colour.
    const ChannelTables t;
    const std::uint32_t face = 0x102030, white = 0xFFFFFF;
    struct Case {
        const char* what;
        PictureEffect e;
        std::uint32_t picture, background, out;
    } cases[] = {
        {"opaque copy", {}, 0x123456, face, 0x123456},
        {"mask pixel stays transparent", {.mask = MakeRgb(224, 224, 224)}, 0xE0E0E0, face, face},
        {"other pixel drawn", {.mask = MakeRgb(224, 224, 224)}, 0xE0E0E1, face, 0xE0E0E1},
        {"opacity 128 over black", {.opacity = 128}, white, 0, 0x7F7F7F},
        {"opacity 0", {.opacity = 0}, white, face, face},
        {"brighten", {.effect = 1}, 0xC8C8C8, face, 0xE5E5E5},
        {"darken", {.effect = 2}, 0xFFFFFF, face, 0xD9D9D9},
        {"grey of white", {.grey = true}, white, face, 0xFEFEFE},
        {"silhouette", {.shadow = MakeRgb(1, 2, 3)}, 0x999999, face, 0x010203},
        {"silhouette keeps the mask", {.shadow = MakeRgb(1, 2, 3), .mask = kWhite}, white, face, face},
        {"alpha 0 invisible", {.alpha = true}, 0x00FFFFFF, face, face},
        {"alpha 255 exact", {.alpha = true}, 0xFF123456, face, 0x123456},
        {"alpha with opacity", {.opacity = 255, .alpha = true}, 0x80FFFFFF, 0, 0x7F7F7F},
        {"alpha ignores the mask", {.mask = kWhite, .alpha = true}, 0xFFFFFFFF, face, white},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> bg{c.background};
        ComposePicture(bg, {c.picture}, c.e, t);
        EXPECT_EQ(bg[0] & 0xFFFFFF, c.out) << c.what;
    }
}

// State 0 uses opacity, state 1 opacityOnOver and effectOnOver, and state 2 the normal opacity
// with effectOnDown; an effect number outside the known ones becomes 0. When disabled,
// disabledMode 0, 1 and 2 give opacity 52, 191 with grey, and 0. A hot, disabled bitmap keeps its
// over opacity, while an alpha picture falls back to 52.
TEST(ZelPicture, OpacityAndEffectPerState) {
    struct Case {
        const char* what;
        PictureInputs in;
        bool alpha;
        int opacity, effect;
        bool grey;
    } cases[] = {
        {"normal", {.state = 0, .opacity = 200, .opacityOnOver = 100, .effectOnOver = 1, .effectOnDown = 2}, false, 200, 0, false},
        {"hot", {.state = 1, .opacity = 200, .opacityOnOver = 100, .effectOnOver = 1}, false, 100, 1, false},
        {"pressed", {.state = 2, .opacity = 200, .effectOnDown = 2}, false, 200, 2, false},
        {"unknown effect acts as none", {.state = 1, .effectOnOver = 7}, false, 255, 0, false},
        {"disabled mode 0", {.enabled = false, .opacity = 255}, false, 52, 0, false},
        {"disabled mode 1", {.enabled = false, .opacity = 255, .disabledMode = 1}, false, 191, 0, true},
        {"disabled mode 2", {.enabled = false, .disabledMode = 2}, false, 0, 0, false},
        {"disabled hot bitmap", {.state = 1, .enabled = false, .opacityOnOver = 90}, false, 90, 0, false},
        {"disabled hot alpha", {.state = 1, .enabled = false, .opacityOnOver = 90}, true, 52, 0, false},
    };
    for (const Case& c : cases) {
        const PictureEffect e = EffectFor(c.in, c.alpha);
        EXPECT_EQ(e.opacity, c.opacity) << c.what;
        EXPECT_EQ(e.effect, c.effect) << c.what;
        EXPECT_EQ(e.grey, c.grey) << c.what;
    }
}

// ---- layout ------------------------------------------------------------

TEST(ZelLayout, CaptionPictureAndDropDownPlaces) {
    // Every case lays out the same 30x13 caption box. Centred in 75x25 it sits at ((75 - 30) / 2 =
    // 22.5 truncated to 22, (25 - 13) / 2 = 6). A drop-down symbol takes the part from x 60 to 75,
    // and a 16-pixel picture is centred vertically at (25 - 16) / 2, truncated to 4.
    const Box text{0, 0, 30, 13};
    struct Case {
        const char* what;
        LayoutInputs in;
        Box caption, picture, dropDown;
        bool separator;
    } cases[] = {
        {"centred", {.w = 75, .h = 25, .look = 2}, {22, 6, 52, 19}, {}, {}, false},
        {"drop-down part", {.w = 75, .h = 25, .dropDownSymbol = 6, .dropDownSeparator = true, .look = 2},
         {14, 6, 44, 19}, {}, {60, 6, 75, 20}, true},
        {"left", {.w = 75, .h = 25, .captionAlign = 0, .look = 2}, {2, 6, 32, 19}, {}, {}, false},
        {"right", {.w = 75, .h = 25, .captionAlign = 2, .look = 2}, {41, 6, 71, 19}, {}, {}, false},
        {"right with drop-down", {.w = 75, .h = 25, .captionAlign = 2, .dropDownSymbol = 6, .look = 2},
         {25, 6, 55, 19}, {}, {60, 6, 75, 20}, false},
        {"picture left of a left caption",
         {.w = 75, .h = 25, .pw = 16, .ph = 16, .hasPicture = true, .captionAlign = 0, .pictureAlign = 1, .look = 2},
         {20, 6, 52, 19}, {0, 4, 16, 20}, {}, false},
        {"picture left of a centred caption",
         {.w = 75, .h = 25, .pw = 16, .ph = 16, .hasPicture = true, .captionAlign = 1, .pictureAlign = 1, .look = 2},
         {30, 6, 60, 19}, {10, 4, 26, 20}, {}, false},
        {"picture at the left edge",
         {.w = 75, .h = 25, .pw = 16, .ph = 16, .hasPicture = true, .captionAlign = 0, .pictureAlign = 0, .look = 2},
         {20, 6, 52, 19}, {3, 4, 19, 20}, {}, false},
        {"picture right of the caption with a drop-down part",
         {.w = 75, .h = 25, .pw = 10, .ph = 10, .hasPicture = true, .pictureAlign = 3, .dropDownSymbol = 6, .look = 2},
         {7, 6, 37, 19}, {39, 7, 49, 17}, {60, 6, 75, 20}, false},
        {"picture above the caption",
         {.w = 75, .h = 40, .pw = 16, .ph = 16, .hasPicture = true, .pictureAlign = 6, .look = 2},
         {22, 21, 52, 34}, {29, 3, 45, 19}, {}, false},
        {"empty caption centres the picture",
         {.w = 75, .h = 25, .pw = 16, .ph = 16, .hasPicture = true, .captionEmpty = true, .pictureAlign = 0, .look = 2},
         {30, 6, 60, 19}, {29, 4, 45, 20}, {}, false},
        {"look 13 keeps 4 pixels inside",
         {.w = 30, .h = 12, .look = 13}, {4, 4, 26, 8}, {}, {}, false},
        {"pressed look 0 moves by one",
         {.w = 75, .h = 25, .dropDownSymbol = 6, .look = 0, .state = 2}, {15, 7, 45, 20}, {}, {61, 7, 76, 21}, false},
        {"pressed look 2 stays", {.w = 75, .h = 25, .look = 2, .state = 2}, {22, 6, 52, 19}, {}, {}, false},
        {"separator only when the caption leaves room",
         {.w = 40, .h = 25, .dropDownSeparator = true, .look = 2}, {-3, 6, 27, 19}, {}, {}, true},
        {"no separator when the caption reaches the drop-down part",
         {.w = 36, .h = 25, .dropDownSeparator = true, .look = 2}, {-5, 6, 25, 19}, {}, {}, true},
    };
    // The picture and drop-down boxes are compared only when the inputs ask for them.
    for (const Case& c : cases) {
        const Layout l = PlaceContent(c.in, text);
        auto str = [](const Box& b) {
            return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
                   std::to_string(b.bottom);
        };
        EXPECT_EQ(str(l.caption), str(c.caption)) << c.what;
        if (c.in.hasPicture) EXPECT_EQ(str(l.picture), str(c.picture)) << c.what;
        if (c.in.dropDownSymbol) EXPECT_EQ(str(l.dropDown), str(c.dropDown)) << c.what;
        EXPECT_EQ(l.separator, c.separator) << c.what;
    }
    // With the caption's right edge at W - 8 or beyond the separator is left out.
    LayoutInputs wide{.w = 75, .h = 25, .dropDownSeparator = true, .look = 2};
    EXPECT_FALSE(PlaceContent(wide, Box{0, 0, 100, 13}).separator);
    wide.pictureAlign = 2;
    EXPECT_TRUE(PlaceContent(wide, Box{0, 0, 100, 13}).separator);

    // Worked widths: 75 - 8 = 67; with a separator 59; with picture alignment 2 and a drop-down
    // symbol 51.
    EXPECT_EQ(CaptionMeasureWidth({.w = 75}), 67);
    EXPECT_EQ(CaptionMeasureWidth({.w = 75, .dropDownSeparator = true}), 59);
    EXPECT_EQ(CaptionMeasureWidth({.w = 75, .pictureAlign = 2, .dropDownSymbol = 1}), 51);
    // Of the shown pairs (look, state), only look 0 pressed moves the symbol twice.
    EXPECT_TRUE(SymbolMovesTwice(0, 2));
    EXPECT_FALSE(SymbolMovesTwice(5, 2));
    EXPECT_FALSE(SymbolMovesTwice(0, 1));
}

TEST(ZelLayout, RegionCornersAndPictureSize) {
    const int corners[] = {0, 0, 3, 3, 0, 0, 4, 3, 0, 3, 4, 0, 0, 0};
    for (int look = 0; look <= 13; ++look) EXPECT_EQ(RegionCorner(look), corners[look]) << look;
    EXPECT_EQ(HimetricToPixels(423, 96), 16);   // 15.99
    EXPECT_EQ(HimetricToPixels(2540, 96), 96);
    EXPECT_EQ(HimetricToPixels(1349, 96), 51);  // 50.98
}

// ---- input --------------------------------------------------------------

TEST(ZelInput, AccessKeys) {
    // The access key comes back lower-case, e.g. "&Save" gives 's' and "x&Y" gives 'y'. A doubled
    // ampersand is no key, and neither is a trailing ampersand or an empty caption. Text before
    // the key may be non-ASCII.
    struct Case {
        const wchar_t* caption;
        wchar_t key;
    } cases[] = {
        {L"&Save", L's'}, {L"Save && Load", 0}, {L"A&&B&C", L'c'}, {L"Save&", 0}, {L"&", 0}, {L"", 0},
        {L"A&&B&&C&D", 0}, {L"&&", 0}, {L"A&&B&", 0}, {L"数据&Q", L'q'}, {L"x&Y", L'y'},
    };
    // The caption is streamed as a pointer because a wide string can't be written to the narrow
    // failure message.
    for (const Case& c : cases) EXPECT_EQ(AccessKeyOf(c.caption), c.key) << static_cast<const void*>(c.caption);
}

// PlaceMenu(align, width, height, flags) is called with a 75x25 button and input flags 2. The
// returned x is 0 or the width and y is 0 or the height; the flags come back with other bits set
// per alignment.
TEST(ZelInput, MenuPlacements) {
    struct Case {
        int align, x, y, flags;
    } cases[] = {{0, 0, 25, 2}, {1, 0, 0, 32}, {2, 0, 0, 10}, {3, 75, 0, 2}, {4, 0, 0, 40}, {5, 0, 25, 10}, {6, 75, 0, 32}, {7, 75, 25, 2}};
    for (const Case& c : cases) {
        const auto p = PlaceMenu(c.align, 75, 25, 2);
        ASSERT_TRUE(p) << c.align;
        EXPECT_EQ(p->x, c.x) << c.align;
        EXPECT_EQ(p->y, c.y) << c.align;
        EXPECT_EQ(p->flags, c.flags) << c.align;
    }
    // Alignments outside 0 to 7, such as 8 and -1, give no placement.
    EXPECT_FALSE(PlaceMenu(8, 75, 25, 0));
    EXPECT_FALSE(PlaceMenu(-1, 75, 25, 0));
    // Right alignment added again does not grow the flags.
    EXPECT_EQ(PlaceMenu(2, 75, 25, PlaceMenu(2, 75, 25, 0)->flags)->flags, 8);
}

}  // namespace
}  // namespace sorvane::zel
