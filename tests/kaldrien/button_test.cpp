// Qd_Button through Kaldrien.ocx: the face of each look at fixed rows, the
// whole width filled, press / release / click, hover polling, the access
// key, the icon's place and DrawControlUP's by-reference size, degenerate
// sizes, and the stored properties in their order (the background picture
// read is written back).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "runtime/control/properties.h"
#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/kaldrien_ids.h"
#include "tests/support/picture_bytes.h"

namespace ktest {
namespace {

using namespace button;
using testctl::Call;

// Colours of the face at fixed rows of a 20-pixel-high button, taken at x 4 away from the centred
// caption, and the two rings of its border.
constexpr COLORREF kNormalRow12 = RGB(220, 255, 190);   // 20 pixels high, row 12
constexpr COLORREF kHotRow12 = RGB(122, 255, 58);
constexpr COLORREF kPressedRow8 = RGB(122, 255, 40);
constexpr COLORREF kOuterRing = RGB(133, 228, 255), kInnerRing = RGB(121, 149, 163);

// A 16 x 16 red bitmap as a picture object.
Ptr<IDispatch> RedIcon() {
    // The bitmap is selected back out before its DC is deleted, since it can be selected into only
    // one DC at a time. With fOwn TRUE the picture takes the bitmap and frees it itself, so no
    // DeleteObject follows; if creation fails the returned pointer stays empty.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r{0, 0, 16, 16};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    PICTDESC desc{sizeof(PICTDESC), PICTYPE_BITMAP};
    desc.bmp.hbitmap = bmp;
    Ptr<IDispatch> p;
    OleCreatePictureIndirect(&desc, IID_IDispatch, TRUE, p.PutVoid());
    return p;
}

class Button : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(lib_.module(), nullptr); }
    // The default position gives a face 100 by 20 pixels.
    std::unique_ptr<Hosted> Make(RECT pos = {10, 10, 110, 30}) {
        auto h = std::make_unique<Hosted>(lib_, kButton, pos, nullptr, Sink::Handler{}, L"Qd_Button1");
        EXPECT_NE(h->hwnd, nullptr);
        return h;
    }
    Server lib_;
};

TEST_F(Button, FaceOfEachLookAndTheTwoRingBorder) {
    auto h = Make();   // 100 x 20 pixels; the caption centred, away from x = 4
    Picture normal(*h);
    EXPECT_EQ(normal.At(4, 12), kNormalRow12);
    EXPECT_EQ(normal.At(4, 5), RGB(220, 255, 230));
    // The outer ring lies on the outermost pixels, left, right and top; the inner ring lies one
    // pixel inside them.
    EXPECT_EQ(normal.At(0, 10), kOuterRing);
    EXPECT_EQ(normal.At(99, 10), kOuterRing);
    EXPECT_EQ(normal.At(50, 0), kOuterRing);
    EXPECT_EQ(normal.At(1, 10), kInnerRing);
    EXPECT_EQ(normal.At(50, 18), kInnerRing);

    // The pressed look is painted at once on the press and only MouseDown is raised; MouseUp and
    // Click follow together on release.
    h->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 8));
    EXPECT_EQ(Picture(*h).At(4, 8), kPressedRow8) << "pressed while held";
    EXPECT_EQ(h->Events(), std::vector<DISPID>{kMouseDown});
    h->Send(WM_LBUTTONUP, 0, MAKELPARAM(4, 8));
    EXPECT_EQ(h->Events(), (std::vector<DISPID>{kMouseDown, kMouseUp, kClick}));
    // The release leaves the pressed look in place; only the hover poll repaints the face.
    EXPECT_EQ(Picture(*h).At(4, 8), kPressedRow8) << "until polling runs";

    // The caption look: sky blue at the top row inside the border.
    h->Put(kCaption, Variant(L"Go"));
    EXPECT_EQ(Picture(*h).At(4, 2), RGB(10, 180, 245));   // d = 5.025, k = 2
}

TEST_F(Button, AFaceWiderThan1024PixelsIsFilledToItsRightEdgeAsFarAsTheScreenReaches) {
    // The drawing holds no more than the virtual screen (1024 pixels wide on
    // Wine's display-less driver).
    const int right = std::min(1200, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    auto h = Make({0, 0, 1200, 20});
    Picture p(*h);
    EXPECT_EQ(p.At(right - 100, 12), kNormalRow12);
    EXPECT_EQ(p.At(right - 3, 12), kNormalRow12);
}

TEST_F(Button, HoverPaintsTheHotLookWithEnterEachTickAndLeaveOnce) {
    CursorLock lock;
    auto h = Make();
    const RECT r = h->ScreenRect();
    SetCursorPos(r.left + 4, r.top + 12);
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(4, 12));
    EXPECT_EQ(h->Events().front(), kMouseMove) << "at once";
    // MouseEnter is raised on each poll tick while the cursor stays inside, so at least two show
    // that polling repeats; its args carry the cursor's screen position.
    EXPECT_TRUE(PumpUntil([&] { return h->Count(kMouseEnter) >= 2; }));
    EXPECT_EQ(Picture(*h).At(4, 12), kHotRow12);
    const auto* enter = h->Last(kMouseEnter);
    EXPECT_EQ(enter->args[0].ToLong(), r.left + 4);
    EXPECT_EQ(enter->args[1].ToLong(), r.top + 12);
    SetCursorPos(r.right + 20, r.top + 12);
    EXPECT_TRUE(PumpUntil([&] { return h->Count(kMouseLeave) == 1; }));
    EXPECT_EQ(Picture(*h).At(4, 12), kNormalRow12);
    EXPECT_EQ(h->Last(kMouseLeave)->args[0].ToLong(), r.right + 20);
    // After the single MouseLeave, 350 ms without another Enter or Leave shows polling stopped.
    const int enters = h->Count(kMouseEnter);
    EXPECT_FALSE(HappensWithin([&] { return h->Count(kMouseEnter) > enters || h->Count(kMouseLeave) > 1; }, 350))
        << "polling stopped";
}

TEST_F(Button, DisabledItRaisesNoHoverEvents) {
    CursorLock lock;
    auto h = Make();
    const RECT r = h->ScreenRect();
    SetCursorPos(r.left + 4, r.top + 12);
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(4, 12));
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseEnter) >= 1; }));
    // Disabling the control also disables its window, and then leaving raises no event at all
    // within 350 ms.
    h->Put(kEnabled, Variant(false));
    EXPECT_FALSE(IsWindowEnabled(h->hwnd));
    h->ClearEvents();
    SetCursorPos(r.right + 20, r.top + 12);
    EXPECT_FALSE(HappensWithin([&] { return !h->Events().empty(); }, 350));
}

// The access key comes from the ampersand in the caption: "&Open" gives one accelerator and
// OnMnemonic raises Click.
TEST_F(Button, TheAccessKeyFollowsTheCaption) {
    auto h = Make();
    Ptr<IOleControl> control = h->d.As<IOleControl>(IID_IOleControl);
    ASSERT_TRUE(control);
    h->Put(kCaption, Variant(L"&Open"));
    CONTROLINFO info{sizeof(CONTROLINFO)};
    ASSERT_EQ(control->GetControlInfo(&info), S_OK);
    EXPECT_EQ(info.cAccel, 1) << "Alt+O";
    // lParam bit 29 marks the key as pressed with Alt held.
    MSG alt{h->hwnd, WM_SYSKEYDOWN, 'O', 0x20000000};
    h->ClearEvents();
    control->OnMnemonic(&alt);
    EXPECT_EQ(h->Events(), std::vector<DISPID>{kClick});

    h->Put(kCaption, Variant(L"A"));
    info = {sizeof(CONTROLINFO)};
    control->GetControlInfo(&info);
    EXPECT_EQ(info.cAccel, 0);
    // A doubled ampersand is a literal one and gives no access key, just like a caption without
    // any ampersand.
    h->Put(kCaption, Variant(L"Save &&"));
    info = {sizeof(CONTROLINFO)};
    control->GetControlInfo(&info);
    EXPECT_EQ(info.cAccel, 0);
}

// DrawControlUP takes a long by reference; with no icon it leaves the caller's 32 unchanged and
// returns nothing.
TEST_F(Button, IconPlaceAndDrawControlUpScalesTheCallersSize) {
    auto h = Make({10, 10, 160, 80});   // 150 x 70 pixels
    Call c;
    long size = 32;
    VARIANT byRef;
    byRef.vt = VT_BYREF | VT_I4;
    byRef.plVal = &size;
    testctl::Invoke(h->d.get(), kDrawControlUP, DISPATCH_METHOD, {byRef}, c);
    EXPECT_EQ(c.hr, S_OK);
    // With the caption emptied, the 16-pixel icon aligned by 1 covers (4, 27) to (19, 42)
    // inclusive; the pixels just below and just right of it are not red.
    EXPECT_EQ(size, 32) << "no icon: unchanged";
    EXPECT_EQ(c.result.vt(), VT_EMPTY);

    Ptr<IDispatch> icon = RedIcon();
    ASSERT_EQ(h->PutRef(kIcon, icon.get()), S_OK);
    h->Put(kIconAlign, Variant(1L));
    h->Put(kCaption, Variant(L""));
    h->Get(kFont);   // repaints in the normal look
    Picture p(*h);
    EXPECT_EQ(p.At(4, 27), RGB(255, 0, 0));    // twips (60, 405) to (300, 645)
    EXPECT_EQ(p.At(19, 42), RGB(255, 0, 0));
    EXPECT_NE(p.At(4, 44), RGB(255, 0, 0));
    EXPECT_NE(p.At(20, 35), RGB(255, 0, 0));
    EXPECT_EQ(h->Get(kIconSize).ToLong(), 16) << "repaints never scale the stored size";

    testctl::Invoke(h->d.get(), kDrawControlUP, DISPATCH_METHOD, {byRef}, c);
    // With an icon set, the call scales the caller's size by 15, pixels to twips: 32 becomes 480,
    // while the stored IconSize stays 16.
    EXPECT_EQ(size, 480);

    // Alignments outside 0..4 draw no icon; the border still comes.
    h->Put(kIconAlign, Variant(5L));
    h->Get(kFont);
    Picture none(*h);
    EXPECT_NE(none.At(4, 27), RGB(255, 0, 0));
    // Alignment 5 leaves out the icon, but the outer ring is still drawn at x 0.
    EXPECT_EQ(none.At(0, 30), kOuterRing);
}


// A face 0 pixels high paints nothing, yet property writes and reads still succeed, and so does a
// resize to nothing at all.
TEST_F(Button, AFaceWithoutHeightPaintsNothingAndFailsNothing) {
    auto h = Make({10, 10, 110, 10});
    EXPECT_EQ(h->Put(kCaption, Variant(L"&Go")), S_OK);
    EXPECT_EQ(h->Get(kCaption).ToString(), L"&Go");
    EXPECT_EQ(h->Get(kIconSize).ToLong(), 16);
    Ptr<IOleInPlaceObject> ip = h->d.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    RECT zero{10, 10, 10, 10};
    EXPECT_EQ(ip->SetObjectRects(&zero, &zero), S_OK);
    EXPECT_EQ(h->Put(kCaption, Variant(L"x")), S_OK);
}

// A new button writes only its caption; after changes each set property is written in a fixed
// order, Icon included.
TEST_F(Button, StoredPropertiesKeepTheirOrderAndRoundTrip) {
    auto h = Make();
    {
        Ptr<rt::control::MemoryPropertyBag> bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
        EXPECT_EQ(Keys(bag.get()), std::vector<std::wstring>{L"Caption"}) << "always written";
        EXPECT_EQ(Variant(*bag->Find(L"Caption")).ToString(), L"Qd_Button1");
    }
    h->Put(kCaption, Variant(L"&Open"));
    h->Put(kEnabled, Variant(false));
    h->Put(kFillColor, Variant(0x0000FFL));
    Ptr<IDispatch> icon = RedIcon();
    h->PutRef(kIcon, icon.get());
    h->Put(kIconAlign, Variant(2L));
    h->Put(kCaptionAlign, Variant(-1L));
    h->Put(kIconSize, Variant(24L));
    Ptr<rt::control::MemoryPropertyBag> bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
    EXPECT_EQ(Keys(bag.get()), (std::vector<std::wstring>{L"Caption", L"Enabled", L"FillColor", L"Icon",
                                                           L"IconAlign", L"CaptionAlign", L"IconSize"}));
    Hosted loaded(lib_, kButton, {10, 10, 110, 30}, bag.get());
    EXPECT_EQ(loaded.Get(kCaption).ToString(), L"&Open");
    EXPECT_FALSE(loaded.Get(kEnabled).ToBool(true));
    EXPECT_EQ(loaded.Get(kFillColor).ToLong(), 0x0000FF);
    EXPECT_EQ(loaded.Get(kIconAlign).ToLong(), 2);
    EXPECT_EQ(loaded.Get(kCaptionAlign).ToLong(), -1);
    EXPECT_EQ(loaded.Get(kIconSize).ToLong(), 24);
    Ptr<IOleControl> control = loaded.d.As<IOleControl>(IID_IOleControl);
    CONTROLINFO info{sizeof(CONTROLINFO)};
    control->GetControlInfo(&info);
    // The access key is rebuilt from the caption read, so "&Open" again gives one accelerator.
    EXPECT_EQ(info.cAccel, 1) << "the access key from the caption read";

    Ptr<rt::control::MemoryPropertyBag> empty =
        Ptr<rt::control::MemoryPropertyBag>::Adopt(rt::control::MemoryPropertyBag::Create());
    Hosted plain(lib_, kButton, {10, 10, 110, 30}, empty.get());
    // An empty bag gives the caption Qd_Button, not the Qd_Button1 a new instance saves, and icon
    // size 16.
    EXPECT_EQ(plain.Get(kCaption).ToString(), L"Qd_Button");
    EXPECT_EQ(plain.Get(kIconSize).ToLong(), 16);
}

// The background picture is read and never set: what was read is written
// back as it was, whether it shows or not.
TEST_F(Button, TheStoredBackgroundPictureIsWrittenBackAsRead) {
    const std::vector<std::uint8_t> green = svtest::SolidBmp(8, 8, RGB(0, 255, 0));
    // Run once with well-formed bitmap bytes and once with bytes altered by svtest::Lying; both
    // must come back byte for byte.
    for (const auto& bytes : {green, svtest::Lying(green, svtest::kBmpLies[2])}) {
        Ptr<rt::control::MemoryPropertyBag> stored =
            Ptr<rt::control::MemoryPropertyBag>::Adopt(rt::control::MemoryPropertyBag::Create());
        stored->Append(L"Caption", *Variant(L"keep me").get());
        stored->Append(L"Picture", *svtest::ByteArray(bytes).get());
        Hosted loaded(lib_, kButton, {10, 10, 110, 30}, stored.get());
        Ptr<rt::control::MemoryPropertyBag> saved = Ptr<rt::control::MemoryPropertyBag>::Adopt(loaded.Save());
        // The bytes read back from the saved Picture must equal those stored, whether or not the
        // picture could be shown.
        EXPECT_EQ(rt::control::PropertyReader(saved.get()).ReadPicture(L"Picture"), bytes);
        EXPECT_EQ(Variant(*saved->Find(L"Caption")).ToString(), L"keep me");
    }
}

}  // namespace
}  // namespace ktest
