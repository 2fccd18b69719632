// zelbutton as a control: stored properties and setters, the looks by
// pixels, input through window messages with its events, the run-time
// subclassing, the tooltip and drop-down menu, and GDI use over many redraws.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "sorvane/controls/zelbutton/zel_logic.h"
#include "tests/sorvane/controls/zel_fixture.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/stored_picture_check.h"
#include "tests/support/control_host.h"

namespace zeltest {
namespace {

using sorvane::zel::MakeRgb;
using sorvane::zel::ShiftColor;

// Each wrapper picks the Variant constructor by its argument's type, so Long(8) stores a long even
// though the literal is an int, and Bool(true) stores a boolean rather than a number.
Variant Long(long v) { return Variant(v); }
Variant Bool(bool v) { return Variant(v); }
Variant Text(const wchar_t* s) { return Variant(s); }

// A stored button of a look with an empty caption (no glyph pixels).
Stored Look(long look, Stored more = {}) {
    // ButtonStyle and Caption always come first and the entries of more follow in their given
    // order, so a key repeated in more appears twice in the list.
    Stored s{{L"ButtonStyle", Long(look)}, {L"Caption", Text(L"")}};
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// Reads the machine's current system colour, so expectations built from it follow the colour
// settings of the machine running the test rather than fixed values.
COLORREF Sys(int index) { return GetSysColor(index); }

// ---- stored properties -----------------------------------------------------

TEST(ZelStored, NewInstanceDefaults) {
    // A null Stored list gives a new instance with no loaded properties, whose defaults differ
    // from those a load fills in for missing keys.
    Button b(nullptr);
    // Everything below calls into the control, so a failed creation stops the test here.
    ASSERT_TRUE(b.unknown());
    EXPECT_EQ(b.Long(&_zelbutton::get_ButtonStyle), 13);
    EXPECT_EQ(b.Long(&_zelbutton::get_PictureEffectOnOver), 0);
    EXPECT_EQ(b.Long(&_zelbutton::get_PictureEffectOnDown), 0);
    EXPECT_EQ(b.Long(&_zelbutton::get_CaptionAlign), 1);
    EXPECT_EQ(b.Long(&_zelbutton::get_PictureAlign), 1);
    EXPECT_EQ(b.Caption(), L"TestCtl1") << "the ambient display name";
    // Preset to 1 so a getter that left the value untouched could not pass the check for 0.
    OLE_COLOR c = 1;
    b->get_BackColor(&c);
    EXPECT_EQ(c, 0u);
    b->get_TooltipBackColor(&c);
    EXPECT_EQ(c, 0u);
    b->get_ForeColor(&c);
    EXPECT_EQ(c, Sys(COLOR_BTNTEXT));
    // Preset to true for the same reason: only a getter that writes false passes.
    VARIANT_BOOL focus = VARIANT_TRUE;
    b->get_ShowFocusRect(&focus);
    EXPECT_EQ(focus, VARIANT_FALSE) << "the scheme clears it for look 13";
    // The font is Tahoma 8.25 (stored under that name; the font object may
    // report the face the system substitutes).
    auto* bag = rt::control::MemoryPropertyBag::Create();
    // The font is checked through its saved entry, which holds the stored size rather than the
    // face the font object may report.
    Ptr<IUnknown>(b.unknown()).As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(bag, TRUE, TRUE);
    const VARIANT* font = bag->Find(L"Font");
    ASSERT_NE(font, nullptr);
    // 8.25 is exactly representable as a double, so the exact comparison is sound.
    EXPECT_EQ(rt::control::FontDescOf(font->punkVal)->size, 8.25);
    // The bag comes from Create with one reference, released here once its entries have been read.
    bag->Release();
    // Placed at 1335 x 375 twips.
    Ptr<IUnknown> placed;
    // A second, separately created instance reports its extent through IOleObject in HIMETRIC
    // units, 2540 per inch against 1440 twips per inch: 1335 twips is MulDiv(1335, 2540, 1440) =
    // 2355 and 375 twips is 661, with MulDiv rounding to nearest.
    ASSERT_EQ(sorvane::CreateZelbutton(IID_IUnknown, placed.PutVoid()), S_OK);
    SIZEL extent{};
    placed.As<IOleObject>(IID_IOleObject)->GetExtent(DVASPECT_CONTENT, &extent);
    EXPECT_EQ(extent.cx, MulDiv(1335, 2540, 1440));
    EXPECT_EQ(extent.cy, MulDiv(375, 2540, 1440));
}

// Saves the button into a fresh bag.
rt::control::MemoryPropertyBag* Save(Button& b) {
    auto* bag = rt::control::MemoryPropertyBag::Create();
    Ptr<IPersistPropertyBag> ppb = Ptr<IUnknown>(b.unknown()).As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    EXPECT_EQ(ppb->Save(bag, TRUE, TRUE), S_OK);
    return bag;
}

// The key names are given in lower case and still load, and keys not stored load as values that
// differ from a new instance's: effect on over 1 and on down 2, against 0 for both.
TEST(ZelStored, MissingKeysReadTheirDefaultsAndLowerCaseKeysCount) {
    const Stored s{{L"caption", Text(L"Go")}, {L"buttonstyle", Long(9)}};
    Button b(&s);
    EXPECT_EQ(b.Caption(), L"Go");
    EXPECT_EQ(b.Long(&_zelbutton::get_ButtonStyle), 9);
    EXPECT_EQ(b.Long(&_zelbutton::get_PictureEffectOnOver), 1);
    EXPECT_EQ(b.Long(&_zelbutton::get_PictureEffectOnDown), 2);
    // The setter test shows put_ButtonStyle(9) also moving the scheme to 2; loading look 9 leaves
    // the scheme at 0.
    EXPECT_EQ(b.Long(&_zelbutton::get_ColorScheme), 0) << "loading applies no scheme";
    OLE_COLOR c = 0;
    b->get_BackColor(&c);
    // Loaded defaults are kept as system-colour references, not resolved RGB values, so they
    // follow the system colours wherever the button runs.
    EXPECT_EQ(c, 0x8000000Fu) << "the system button face";
    b->get_ForeColor(&c);
    EXPECT_EQ(c, 0x80000012u);
    b->get_ForeColorHover(&c);
    EXPECT_EQ(c, 0x80000012u);
    b->get_TooltipBackColor(&c);
    EXPECT_EQ(c, 0x80000018u);
    b->get_MaskColor(&c);
    // The mask colour's default is a fixed RGB value rather than a system-colour reference.
    EXPECT_EQ(c, 0xE0E0E0u);
}

// Every key is given a value unlike its default, so all of them must be written; the saved bag is
// then loaded into a second button and saved again to check that nothing drifts.
TEST(ZelStored, EveryKeyRoundTripsAndDefaultsAreOmitted) {
    const Stored s{
        {L"ButtonStyle", Long(8)}, {L"ShowFocusRect", Bool(true)}, {L"Enabled", Bool(false)},
        {L"BackColor", Long(16777152)}, {L"Caption", Text(L"zelbutton1")}, {L"ForeColor", Long(0x123456)},
        {L"ForeColorHover", Long(0x654321)}, {L"Mode", Long(1)}, {L"Value", Bool(true)},
        {L"MousePointer", Variant(short(2))}, {L"HandPointer", Bool(true)}, {L"PictureAlign", Long(3)},
        {L"PictureEffectOnOver", Long(0)}, {L"PictureEffectOnDown", Long(0)}, {L"PicturePushOnHover", Bool(true)},
        {L"PictureShadow", Bool(true)}, {L"PictureOpacity", Long(200)}, {L"PictureOpacityOnOver", Long(100)},
        {L"DisabledPictureMode", Long(1)}, {L"CaptionEffects", Long(3)}, {L"UseMaskColor", Bool(false)},
        {L"MaskColor", Long(0xFF00FF)}, {L"CaptionAlign", Long(2)}, {L"ToolTip", Text(L"tip")},
        {L"TooltipType", Long(1)}, {L"TooltipIcon", Long(2)}, {L"TooltipTitle", Text(L"title")},
        {L"TooltipBackColor", Long(0)}, {L"RightToLeft", Bool(true)}, {L"DropDownSymbol", Long(6)},
        {L"DropDownSeparator", Bool(true)}, {L"ColorScheme", Long(3)},
    };
    Button first(&s);
    auto* bag = Save(first);
    // An equal count together with every key being found shows no key is dropped and nothing extra
    // is written.
    EXPECT_EQ(bag->entries().size(), s.size()) << "every key differs from its default";
    for (const auto& [key, value] : s) {
        const VARIANT* v = bag->Find(key);
        ASSERT_NE(v, nullptr) << static_cast<const void*>(key.c_str());
        EXPECT_TRUE(rt::control::PropertyValuesEqual(*v, *value.get()));
    }
    // Loaded again, it saves the same keys and values.
    Stored again;
    // The saved entries become a Stored list, in bag order, before the bag is released on the next
    // line.
    for (const auto& e : bag->entries()) again.emplace_back(e.key, Variant(e.value));
    bag->Release();
    Button second(&again);
    auto* bag2 = Save(second);
    ASSERT_EQ(bag2->entries().size(), again.size());
    // Comparing by index checks that the second save writes the keys in the same order as the
    // first, not just the same set.
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(bag2->entries()[i].key, again[i].first);
        EXPECT_TRUE(rt::control::PropertyValuesEqual(bag2->entries()[i].value, *again[i].second.get()));
    }
    bag2->Release();
}

TEST(ZelStored, DefaultsAreOmittedButCaptionEffectsIsAlwaysWritten) {
    const Stored s{{L"Caption", Text(L"zelbutton")}};
    Button b(&s);
    auto* bag = Save(b);
    // Joining the keys with a trailing ";" after each lets one string check both which keys were
    // saved and their order.
    std::wstring keys;
    for (const auto& e : bag->entries()) keys += e.key + L";";
    bag->Release();
    EXPECT_EQ(keys, L"CaptionEffects;") << "a caption equal to the default reads back the same";
}

TEST(ZelStored, SystemColourDefaultsLookTheSameWherever) {
    // A new instance stores fixed colours; a loaded one keeps system-colour
    // references: either way a save and a load give back the same values.
    Button fresh(nullptr);
    // Setting look 9 applies its scheme and colours, which the new instance then saves.
    fresh->put_ButtonStyle(9);
    auto* bag = Save(fresh);
    const VARIANT* back = bag->Find(L"BackColor");
    ASSERT_NE(back, nullptr);
    // The new instance saves a fixed back colour, not a system-colour reference.
    EXPECT_EQ(back->lVal, 14800597);
    const VARIANT* fore = bag->Find(L"ForeColor");
    ASSERT_NE(fore, nullptr) << "the button text colour as RGB";
    // The foreground is saved resolved to the current system button text colour, so it compares
    // with Sys.
    EXPECT_EQ(static_cast<COLORREF>(fore->lVal), Sys(COLOR_BTNTEXT));
    Stored again;
    for (const auto& e : bag->entries()) again.emplace_back(e.key, Variant(e.value));
    bag->Release();
    Button loaded(&again);
    OLE_COLOR c = 0;
    loaded->get_BackColor(&c);
    EXPECT_EQ(c, 14800597u);
    loaded->get_TooltipBackColor(&c);
    // A missing TooltipBackColor key loads as 0x80000018, so reading 0 here shows the fresh
    // instance wrote its default of 0 into the bag.
    EXPECT_EQ(c, 0u);
}

// ---- setters -----------------------------------------------------------------

TEST(ZelSetters, LookSchemeAndColourRules) {
    Button b(nullptr);
    // One setter call followed by the look, scheme, back colour and focus-rectangle state expected
    // after it.
    struct Step {
        std::function<void(Button&)> act;
        long style, scheme;
        OLE_COLOR back;
        bool focusRect;
    };
    const COLORREF face = Sys(COLOR_BTNFACE);
    // Looks 9, 3 and 5 keep scheme 2, each with its own face colour; a BackColor switches to
    // scheme 3; look 5 again keeps that colour; look 4 falls back to scheme 0 and the system face;
    // look 0 turns the focus rectangle on; ColorScheme 1 turns it back on after it was cleared;
    // look 13 clears it.
    const Step steps[] = {
        {[](Button& x) { x->put_ButtonStyle(9); }, 9, 2, 14800597, true},
        {[](Button& x) { x->put_ButtonStyle(3); }, 3, 2, MakeRgb(227, 227, 227), false},
        {[](Button& x) { x->put_ButtonStyle(5); }, 5, 2, MakeRgb(198, 196, 224), false},
        {[](Button& x) { x->put_BackColor(0x112233); }, 5, 3, 0x112233, false},
        {[](Button& x) { x->put_ButtonStyle(5); }, 5, 3, 0x112233, false},
        {[](Button& x) { x->put_ButtonStyle(4); }, 4, 0, face, false},
        {[](Button& x) { x->put_BackColor(0x445566); }, 4, 0, 0x445566, false},
        {[](Button& x) { x->put_ButtonStyle(0); }, 0, 0, face, true},
        {[](Button& x) { x->put_ShowFocusRect(VARIANT_FALSE); x->put_ColorScheme(1); }, 0, 1, face, true},
        {[](Button& x) { x->put_ButtonStyle(13); }, 13, 1, face, false},
    };
    // A single button runs through every step, so each expectation depends on all earlier steps,
    // and failures report the step's index.
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act(b);
        EXPECT_EQ(b.Long(&_zelbutton::get_ButtonStyle), steps[i].style) << i;
        EXPECT_EQ(b.Long(&_zelbutton::get_ColorScheme), steps[i].scheme) << i;
        OLE_COLOR c = 0;
        b->get_BackColor(&c);
        EXPECT_EQ(c, steps[i].back) << i;
        VARIANT_BOOL f = VARIANT_FALSE;
        b->get_ShowFocusRect(&f);
        EXPECT_EQ(f != VARIANT_FALSE, steps[i].focusRect) << i;
    }
    // Preset to false, so only a getter that writes true passes.
    VARIANT_BOOL push = VARIANT_FALSE;
    b->get_PicturePushOnHover(&push);
    EXPECT_NE(push, VARIANT_FALSE) << "look 4 set it and later looks leave it";
}

// Builds a w by h bitmap filled with c and wraps it as an OLE picture; bits picks the bit depth
// and defaults to 24.
Ptr<IPictureDisp> SolidPicture(int w, int h, COLORREF c, int bits = 24) {
    BITMAPINFO bi{};
    // The negative height makes the rows top-down, and BI_RGB leaves them uncompressed.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, static_cast<WORD>(bits), BI_RGB};
    void* px = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &px, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    // The brush is deleted right after the fill, since nothing else uses it.
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    // The old bitmap is selected back before DeleteDC, so the bitmap is no longer held by this DC
    // when it is handed to the picture.
    SelectObject(dc, old);
    DeleteDC(dc);
    PICTDESC pd{sizeof pd, PICTYPE_BITMAP};
    pd.bmp.hbitmap = bmp;
    Ptr<IPictureDisp> pic;
    // fOwn TRUE gives the bitmap to the picture, which deletes it when its last reference is
    // released.
    OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, pic.PutVoid());
    return pic;
}

TEST(ZelSetters, PictureSubstitutionsValueAndMouseIcon) {
    Button b(nullptr);
    Ptr<IPictureDisp> red = SolidPicture(8, 8, RGB(255, 0, 0));
    IPictureDisp* got = nullptr;

    // With no normal picture set, the hot picture is stored as the normal one instead.
    b->putref_PictureHot(red.get());
    b->get_PictureHot(&got);
    EXPECT_EQ(got, nullptr) << "without PictureNormal the hot picture becomes the normal one";
    b->get_PictureNormal(&got);
    EXPECT_NE(got, nullptr);
    // The getter returns an added reference, released here.
    if (got) got->Release();
    b->putref_PictureDown(red.get());
    b->get_PictureDown(&got);
    ASSERT_NE(got, nullptr);
    got->Release();
    // Clearing the normal picture also clears the down picture set from the same source just
    // before.
    b->putref_PictureNormal(nullptr);
    b->get_PictureDown(&got);
    EXPECT_EQ(got, nullptr) << "clearing PictureNormal clears the others";

    // In mode 0 Value stays False; after put_Mode(1) the same call sets it.
    b->put_Value(VARIANT_TRUE);
    EXPECT_FALSE(b.Value()) << "a push button keeps Value False";
    b->put_Mode(1);
    b->put_Value(VARIANT_TRUE);
    EXPECT_TRUE(b.Value());

    // HandPointer is set first so that the later read shows a mouse icon clearing it.
    b->put_HandPointer(VARIANT_TRUE);
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    PICTDESC pd{sizeof pd, PICTYPE_ICON};
    // CopyIcon gives the picture an icon of its own to destroy, since with fOwn TRUE it destroys
    // its handle, and the shared icon LoadIconW returns must not be destroyed.
    pd.icon.hicon = CopyIcon(icon);
    Ptr<IPictureDisp> ip;
    OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, ip.PutVoid());
    b->putref_MouseIcon(ip.get());
    VARIANT_BOOL hand = VARIANT_TRUE;
    b->get_HandPointer(&hand);
    EXPECT_EQ(hand, VARIANT_FALSE);
    short pointer = 0;
    b->get_MousePointer(&pointer);
    // Setting a mouse icon changes MousePointer to 99.
    EXPECT_EQ(pointer, 99);
}

// A stored picture whose header lies about its bytes loads as no picture;
// the other keys load and the button draws its look.
TEST(ZelStored, AStoredPictureWithALyingHeaderLoadsAsNone) {
    const std::vector<std::uint8_t> red = svtest::SolidBmp(8, 8, RGB(255, 0, 0));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool shown;
    };
    // The first case is the unaltered bitmap and must load; each entry of kBmpLies adds a case
    // whose altered header must load as no picture.
    std::vector<Case> cases = {{"sound", red, true}};
    for (const svtest::BmpLie& lie : svtest::kBmpLies) cases.push_back({lie.field, svtest::Lying(red, lie), false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case also stores the second lying bitmap as PictureHot and a ForeColor after it,
        // so each run checks that bad picture bytes do not stop other keys loading.
        const Stored s = Look(2, {{L"PictureNormal", svtest::ByteArray(c.bytes)},
                                  {L"PictureHot", svtest::ByteArray(svtest::Lying(red, svtest::kBmpLies[1]))},
                                  {L"ForeColor", Long(0x123456)}});
        Button b(&s);
        ASSERT_TRUE(b.unknown());
        IPictureDisp* got = nullptr;
        b->get_PictureNormal(&got);
        EXPECT_EQ(got != nullptr, c.shown);
        if (got) got->Release();
        OLE_COLOR fore = 0;
        b->get_ForeColor(&fore);
        EXPECT_EQ(fore, 0x123456u);
        EXPECT_EQ(b.Long(&_zelbutton::get_ButtonStyle), 2);
        // (0, 12) is the middle of the left edge of the 75 x 25 face, where look 2 draws its dark
        // frame colour, as in the bordered looks test.
        EXPECT_EQ(Rgb(b.Draw()->At(0, 12)), Rgb(RGB(0, 60, 116))) << "drawn as look 2 with its border";
    }
}

// Each picture property loads every picture it saves and keeps stored
// bytes it cannot show.
TEST(ZelStored, PicturesLoadAsSavedAndUnreadableOnesAreKept) {
    // The factory gives the checker a fresh instance each time it needs one; PictureHot and
    // PictureDown also name PictureNormal, the property that, as the substitution test shows,
    // takes a hot picture set without a normal one.
    svtest::CheckPictureProperties(
        [] {
            Ptr<IUnknown> u;
            sorvane::CreateZelbutton(IID_IUnknown, u.PutVoid());
            return u;
        },
        {{L"PictureNormal", L"PictureNormal"},
         {L"PictureHot", L"PictureHot", L"PictureNormal"},
         {L"PictureDown", L"PictureDown", L"PictureNormal"},
         {L"MouseIcon", L"MouseIcon"}});
}

// Set while its container is hidden, a look takes its shape and face once
// the button shows, and a drawing meanwhile is up to date.
TEST(ZelSetters, LookSetWhileHiddenShowsWhenShown) {
    const Stored look0 = Look(0, {{L"BackColor", Long(MakeRgb(200, 200, 200))}});
    Button b(&look0);
    ASSERT_NE(b.hwnd(), nullptr);
    // GetWindowRgn returns ERROR when the window has no region, and then the whole window counts,
    // so every point is inside.
    auto inRegion = [&](int x, int y) {
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        const int kind = GetWindowRgn(b.hwnd(), r);
        const bool in = kind == ERROR || PtInRegion(r, x, y);
        DeleteObject(r);
        return in;
    };
    EXPECT_TRUE(inRegion(0, 0)) << "look 0 is square";
    // Hides the host's container window, not the button itself.
    ShowWindow(b.box().window(), SW_HIDE);
    ASSERT_EQ(b->put_ButtonStyle(2), S_OK);
    // Drawing uses the new look at once, even while hidden.
    EXPECT_EQ(Rgb(b.Draw()->At(0, 12)), Rgb(RGB(0, 60, 116))) << "a drawing while hidden has look 2's border";
    ShowWindow(b.box().window(), SW_SHOWNA);
    // Pumping messages lets the work that happens once the button shows run, before the region is
    // read.
    svtest::Pump();
    EXPECT_FALSE(inRegion(0, 0)) << "look 2's round corner, once shown";
    EXPECT_TRUE(inRegion(10, 12));
}

TEST(ZelSetters, ResizingBelowTheMinimumKeeps220Twips) {
    const Stored s = Look(2);
    Button b(&s);
    Ptr<IOleInPlaceObject> ip = Ptr<IUnknown>(b.unknown()).As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    // Asks for a 6 x 6 pixel rectangle, below the minimum.
    RECT small{10, 10, 16, 16};
    ip->SetObjectRects(&small, &small);
    const RECT r = b.Client();
    // At 96 DPI, 15 twips per pixel, 220 twips is 14.67 pixels, which rounds to 15.
    EXPECT_EQ(r.right, 15) << "220 twips, rounded to pixels";
    EXPECT_EQ(r.bottom, 15);
}

// ---- looks by pixels ------------------------------------------------------------

struct Probe {
    // A pixel of the drawn face and the colour it must have.
    int x, y;
    COLORREF expected;
};
struct LookCase {
    const char* what;
    Stored stored;
    std::function<void(Button&)> into;  // puts the button into its state
    std::vector<Probe> probes;
};

void Nothing(Button&) {}
// (20, 10) lies inside the 75 x 25 button, away from its edges.
void Hot(Button& b) { b.Move(20, 10); }
// Presses at the same point as Hot, so a pressed button is also under the mouse.
void Pressed(Button& b) { b.Down(20, 10); }
void Focused(Button& b) {
    b.Activate(true);
    b.Focus();
    // Setting the caption makes the focused state show in a redraw.
    b->put_Caption(SysAllocString(L""));  // redraw
}
void Disabled(Button& b) { b->put_Enabled(VARIANT_FALSE); }

// Each case gets a fresh button loaded from its Stored list, is put into its state, drawn once,
// and every probe is compared by Rgb.
void CheckLooks(const std::vector<LookCase>& cases) {
    for (const LookCase& c : cases) {
        Button b(&c.stored);
        // Stops the case if no window was created, printing the activation value in hex.
        ASSERT_NE(b.hwnd(), nullptr) << c.what << std::hex << b.activated;
        c.into(b);
        auto face = b.Draw();
        // With a null buffer GetEnvironmentVariableW returns 0 only when the variable is unset, so
        // defining ZEL_DUMP saves every face drawn.
        if (GetEnvironmentVariableW(L"ZEL_DUMP", nullptr, 0)) {
            std::wstring n;
            // Characters other than letters and digits become underscores, so "look 9 normal"
            // saves as look_9_normal.bmp.
            for (const char* p = c.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? wchar_t(*p) : L'_';
            face->Save(n + L".bmp");
        }
        for (const Probe& p : c.probes)
            EXPECT_EQ(Rgb(face->At(p.x, p.y)), Rgb(p.expected)) << c.what << " at " << p.x << "," << p.y;
    }
}

// A 75 x 25 button: W = 75, H = 25.
TEST(ZelLooks, GradientLooks8And9AsSorvaneUsesThem) {
    // The scheme and back colour of look 9 are those put_ButtonStyle(9) gives in the setter test.
    const Stored look9 = Look(9, {{L"ColorScheme", Long(2)}, {L"BackColor", Long(14800597)}, {L"ShowFocusRect", Bool(true)}});
    const Stored look8 = Look(8, {{L"ColorScheme", Long(3)}, {L"BackColor", Long(16777152)}});
    // Mode 1 with Value True draws look 8 in its set state without any input.
    Stored look8set = look8;
    look8set.push_back({L"Mode", Long(1)});
    look8set.push_back({L"Value", Bool(true)});
    // Probes at x = 0 read the left border, x = 1 the inner edge, rows 1 and 2 the top of the
    // face, and rows 15 and 24 its lower part and bottom edge; look 10 is checked against
    // ShiftColor of its back colour, -0.03 for the face, -0.33 for the edge and -0.36 for the
    // corner, and when disabled the face is unshifted, with -0.2 and -0.23.
    CheckLooks({
        {"look 9 normal", look9, Nothing,
         {{0, 12, RGB(162, 163, 174)}, {10, 24, RGB(149, 150, 161)}, {1, 1, RGB(226, 227, 238)},
          {10, 2, RGB(248, 248, 250)}, {10, 15, RGB(213, 214, 225)}, {1, 12, RGB(255, 255, 255)}}},
        {"look 9 hot is the normal face", look9, Hot, {{0, 12, RGB(162, 163, 174)}, {10, 15, RGB(213, 214, 225)}}},
        {"look 9 pressed", look9, Pressed,
         {{0, 12, RGB(154, 155, 166)}, {10, 24, RGB(111, 112, 123)}, {1, 1, RGB(226, 227, 238)},
          {10, 15, RGB(188, 189, 200)}}},
        {"look 9 disabled draws the normal face", look9, Disabled, {{0, 12, RGB(162, 163, 174)}, {10, 15, RGB(213, 214, 225)}}},
        {"look 9 focused shows the focus rectangle", look9, Focused, {{0, 12, RGB(162, 163, 174)}, {10, 15, RGB(213, 214, 225)}}},
        {"look 8 normal", look8, Nothing,
         {{0, 12, RGB(105, 168, 168)}, {10, 1, RGB(231, 255, 255)}, {10, 10, RGB(192, 255, 255)}, {10, 24, RGB(105, 168, 168)}}},
        {"look 8 hot", look8, Hot, {{10, 1, RGB(255, 253, 219)}, {0, 12, RGB(105, 168, 168)}}},
        {"look 8 pressed", look8, Pressed, {{10, 1, RGB(255, 191, 88)}, {10, 9, RGB(255, 143, 70)}}},
        {"look 8 set", look8set, Nothing, {{10, 1, RGB(255, 214, 162)}, {10, 9, RGB(255, 171, 63)}, {0, 12, RGB(105, 168, 168)}}},
        {"look 8 disabled is drawn by its state", look8, Disabled, {{10, 1, RGB(231, 255, 255)}}},
        {"look 10 normal", Look(10, {{L"ColorScheme", Long(3)}, {L"BackColor", Long(MakeRgb(200, 200, 200))}}), Nothing,
         {{10, 5, ShiftColor(MakeRgb(200, 200, 200), -0.03f)}, {0, 12, ShiftColor(MakeRgb(200, 200, 200), -0.33f)},
          {1, 1, ShiftColor(MakeRgb(200, 200, 200), -0.36f)}}},
        {"look 10 disabled", Look(10, {{L"ColorScheme", Long(3)}, {L"BackColor", Long(MakeRgb(200, 200, 200))}}), Disabled,
         {{10, 5, RGB(200, 200, 200)}, {0, 12, ShiftColor(MakeRgb(200, 200, 200), -0.2f)},
          {1, 1, ShiftColor(MakeRgb(200, 200, 200), -0.23f)}}},
    });
}

TEST(ZelLooks, BorderedLooks2And3) {
    // ShowFocusRect is on, so the focused case can show look 2's default border.
    const Stored look2 = Look(2, {{L"BackColor", Long(MakeRgb(236, 235, 231))}, {L"ShowFocusRect", Bool(true)}});
    // The scheme and back colour of look 3 are those put_ButtonStyle(3) gives in the setter test.
    const Stored look3 = Look(3, {{L"ColorScheme", Long(2)}, {L"BackColor", Long(MakeRgb(227, 227, 227))}});
    CheckLooks({
        {"look 2 normal", look2, Nothing,
         {{0, 12, RGB(0, 60, 116)}, {1, 1, RGB(77, 137, 193)}, {73, 10, RGB(216, 215, 211)}, {1, 10, RGB(246, 245, 243)},
          {10, 23, RGB(213, 212, 208)}, {10, 22, RGB(223, 222, 218)}, {10, 21, RGB(233, 232, 228)},
          {10, 2, RGB(255, 255, 253)}}},
        {"look 2 focused: default border", look2, Focused,
         {{10, 1, RGB(206, 231, 255)}, {10, 23, RGB(105, 130, 238)}, {0, 12, RGB(0, 60, 116)}, {1, 1, RGB(77, 137, 193)}}},
        {"look 2 hot: orange border", look2, Hot,
         {{10, 1, RGB(255, 240, 207)}, {10, 23, RGB(229, 151, 0)}, {0, 12, RGB(0, 60, 116)}}},
        {"look 2 pressed", look2, Pressed, {{10, 12, RGB(223, 222, 218)}, {10, 1, RGB(195, 194, 190)}}},
        {"look 2 disabled", look2, Disabled,
         {{0, 12, RGB(210, 209, 205)}, {1, 1, RGB(210, 209, 205)},
          {10, 12, sorvane::zel::MixColors(Sys(COLOR_BTNFACE), RGB(255, 255, 255))}}},
        {"look 3 normal", look3, Nothing, {{0, 12, RGB(112, 112, 112)}, {1, 12, RGB(255, 255, 255)}, {1, 1, RGB(95, 150, 190)}}},
        {"look 3 focused", look3, Focused, {{0, 12, RGB(50, 117, 167)}, {1, 12, RGB(72, 216, 251)}}},
        {"look 3 hot", look3, Hot, {{0, 12, RGB(50, 117, 167)}, {1, 1, RGB(95, 150, 190)}, {10, 1, RGB(255, 255, 255)}}},
        {"look 3 pressed", look3, Pressed, {{0, 12, RGB(29, 65, 92)}, {10, 1, RGB(113, 156, 179)}, {10, 3, RGB(185, 217, 236)}}},
        {"look 3 disabled", look3, Disabled,
         {{0, 12, ShiftColor(MakeRgb(227, 227, 227), -0.25f)}, {1, 1, ShiftColor(MakeRgb(227, 227, 227), -0.03f)}}},
    });
}

TEST(ZelLooks, ToolbarLooks4To7) {
    const COLORREF face = Sys(COLOR_BTNFACE);
    // Look 4 on the system face shows no border or face change until it is hot or pressed.
    const Stored look4 = Look(4, {{L"BackColor", Long(face)}});
    // Scheme 3 with a grey back colour gives the hot colours checked in the custom case.
    const Stored look4custom = Look(4, {{L"ColorScheme", Long(3)}, {L"BackColor", Long(MakeRgb(200, 200, 200))}});
    const Stored look5 = Look(5, {{L"BackColor", Long(MakeRgb(202, 225, 252))}});
    const Stored look6 = Look(6, {{L"BackColor", Long(face)}});
    Stored look6set = look6;
    look6set.push_back({L"Mode", Long(1)});
    look6set.push_back({L"Value", Bool(true)});
    const Stored look7 = Look(7, {{L"BackColor", Long(face)}});
    CheckLooks({
        {"look 4 normal", look4, Nothing, {{0, 12, face}, {10, 12, face}}},
        {"look 4 hot", look4, Hot, {{10, 12, ShiftColor(MakeRgb(193, 210, 238), 0.03f)}, {0, 12, RGB(49, 106, 197)}}},
        {"look 4 pressed", look4, Pressed, {{10, 12, ShiftColor(MakeRgb(193, 210, 238), -0.08f)}, {0, 12, RGB(49, 106, 197)}}},
        {"look 4 custom hot", look4custom, Hot, {{10, 12, RGB(208, 208, 208)}, {0, 12, RGB(169, 169, 169)}}},
        {"look 5 hot", look5, Hot, {{10, 0, RGB(0, 0, 128)}, {10, 1, RGB(255, 243, 202)}}},
        {"look 5 pressed", look5, Pressed, {{0, 12, RGB(0, 0, 128)}}},
        {"look 6 pressed", look6, Pressed, {{0, 12, RGB(157, 157, 146)}, {10, 12, RGB(229, 228, 221)}}},
        {"look 6 set", look6set, Nothing, {{0, 12, RGB(122, 152, 175)}, {10, 12, RGB(254, 254, 254)}}},
        {"look 7 hot", look7, Hot, {{0, 12, RGB(97, 158, 202)}, {1, 12, RGB(255, 255, 255)}, {10, 20, RGB(208, 236, 248)}}},
        {"look 7 disabled", look7, Disabled, {{0, 12, face}, {1, 1, face}}},
    });
}

TEST(ZelLooks, EdgeLooks0To12) {
    const COLORREF face = Sys(COLOR_BTNFACE);
    // Appends the system face as BackColor to any extra keys, so every look in this test paints on
    // the system face.
    auto edge = [&](long look, Stored more = {}) {
        more.push_back({L"BackColor", Long(face)});
        return Look(look, more);
    };
    const Stored set12 = edge(12, {{L"Mode", Long(1)}, {L"Value", Bool(true)}});
    const Stored set11 = edge(11, {{L"Mode", Long(1)}, {L"Value", Bool(true)}});
    // x = 74 is the right edge column, W - 1, and (74, 24) is the bottom right corner.
    CheckLooks({
        {"look 0 normal: raised edge", edge(0), Nothing, {{74, 12, Sys(COLOR_3DDKSHADOW)}, {10, 12, face}}},
        {"look 0 pressed: black and inner frame", edge(0), Pressed, {{0, 12, RGB(0, 0, 0)}, {1, 12, RGB(172, 168, 153)}}},
        {"look 0 focused: default frame", edge(0, {{L"ShowFocusRect", Bool(false)}}), Focused,
         {{74, 12, RGB(0, 0, 0)}, {73, 12, Sys(COLOR_APPWORKSPACE)}}},
        {"look 1 pressed: grey top-left, white bottom-right", edge(1), Pressed,
         {{0, 12, Sys(COLOR_GRAYTEXT)}, {74, 12, RGB(255, 255, 255)}, {10, 0, Sys(COLOR_GRAYTEXT)}}},
        {"look 11 normal: no edge", edge(11), Nothing, {{0, 12, face}, {74, 24, face}}},
        {"look 11 disabled: no edge", edge(11), Disabled, {{0, 12, face}}},
        {"look 11 set: sunken", set11, Nothing, {{74, 12, Sys(COLOR_BTNHIGHLIGHT)}}},
        {"look 12 set: face +0.02, no edge", set12, Nothing, {{0, 12, ShiftColor(face, 0.02f)}, {74, 24, ShiftColor(face, 0.02f)}}},
    });
}

TEST(ZelLooks, DropDownSeparatorAndSymbol) {
    // Look 8 with drop-down symbol 6, a separator and a caption, so the symbol and the caption can
    // both be found.
    const Stored s{{L"ButtonStyle", Long(8)}, {L"ColorScheme", Long(3)}, {L"BackColor", Long(16777152)},
                   {L"DropDownSymbol", Long(6)}, {L"DropDownSeparator", Bool(true)}, {L"Caption", Variant(L"Save")}};
    Button b(&s);
    auto face = b.Draw();
    if (GetEnvironmentVariableW(L"ZEL_DUMP", nullptr, 0)) face->Save(L"drop_down.bmp");
    // Two columns at W - 16 and W - 15 from row 3 to row H - 4, shifted
    // from the face colour at (7, 7).
    const COLORREF under = face->At(7, 7);
    // Rows 3, 12 and 21 are the first, middle and last painted rows (H - 4 = 21); x = 59 is W - 16
    // and x = 60 is W - 15.
    for (int y : {3, 12, 21}) {
        EXPECT_EQ(Rgb(face->At(59, y)), Rgb(ShiftColor(under, -0.1f))) << y;
        EXPECT_EQ(Rgb(face->At(60, y)), Rgb(ShiftColor(under, 0.1f))) << y;
    }
    // Row 22 is where the line ends, and GDI lines leave their end point unpainted; row 2 is above
    // the start.
    EXPECT_NE(Rgb(face->At(59, 22)), Rgb(ShiftColor(under, -0.1f))) << "the end point is not painted";
    EXPECT_NE(Rgb(face->At(59, 2)), Rgb(ShiftColor(under, -0.1f)));
    // The symbol lies in the drop-down rectangle (60, 6)-(75, 20) in the
    // text colour; the caption left of it.
    auto inked = [&](int x0, int x1) {
        for (int y = 6; y < 20; ++y)
            for (int x = x0; x < x1; ++x)
                if (face->At(x, y) == GetSysColor(COLOR_BTNTEXT)) return true;
        return false;
    };
    // Columns 61 to 73 lie in the drop-down rectangle; 10 to 49 are where the caption is drawn.
    EXPECT_TRUE(inked(61, 74));
    EXPECT_TRUE(inked(10, 50));
}

TEST(ZelLooks, ThemedLook13OrItsLook2Stand_in) {
    const Stored s = Look(13, {{L"BackColor", Long(0)}});
    Button b(&s);
    auto normal = b.Draw();
    // Whether themes are active depends on the machine, so each branch checks only what that
    // drawing path gives.
    if (IsAppThemed()) {
        b.Move(20, 10);
        auto hot = b.Draw();
        b.Down(20, 10);
        auto pressed = b.Draw();
        // (37, 3) is near the top centre of the face, where the normal and pressed parts differ.
        EXPECT_NE(Rgb(normal->At(37, 3)), Rgb(pressed->At(37, 3))) << "the pressed part";
        (void)hot;
    } else {
        // Drawn as look 2 of scheme 0: the dark frame and its corners.
        EXPECT_EQ(Rgb(normal->At(0, 12)), Rgb(RGB(0, 60, 116)));
        EXPECT_EQ(Rgb(normal->At(1, 1)), Rgb(RGB(77, 137, 193)));
        EXPECT_EQ(Rgb(normal->At(73, 10)), Rgb(RGB(216, 215, 211)));
    }
    // Drawing as look 2 without themes does not change the stored look or its scheme and back
    // colour.
    EXPECT_EQ(b.Long(&_zelbutton::get_ButtonStyle), 13) << "the stored look stays";
    EXPECT_EQ(b.Long(&_zelbutton::get_ColorScheme), 0);
    OLE_COLOR c = 1;
    b->get_BackColor(&c);
    EXPECT_EQ(c, 0u);
}

}  // namespace
}  // namespace zeltest
