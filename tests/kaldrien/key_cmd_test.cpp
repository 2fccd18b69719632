// KeyCmd through Kaldrien.ocx: the three faces cut into caps and a stretched
// middle, one or two captions in black and grey, the height held at 360
// twips, the left press, the latch, hover polling by the cursor, Click and
// the stored properties.
#include <gtest/gtest.h>

#include <memory>

#include "kaldrien/password/key_art.h"
#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/password_ids.h"

namespace ktest {
namespace {

using namespace key;
namespace art = kaldrien::password;

// These are the two caption colours the cases expect: black for the main caption and grey for the
// other.
constexpr COLORREF kBlack = RGB(0, 0, 0), kGreyText = RGB(136, 136, 136);

// This converts 0xRRGGBB to a COLORREF, which keeps red in the low byte, so slice pixels compare
// directly with Picture::At.
COLORREF Ref(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The slice pixel a column of a key `width` wide shows, at row y.
COLORREF SlicePixel(art::Face f, int width, int x, int y) {
    // The two leftmost and two rightmost columns come from the caps. Every column between repeats
    // the middle slice's single column. For example, on a 60-wide key, x = 58 reads the right
    // slice at x = 0.
    if (x < 2) return Ref(art::KeySlice(f, art::Slice::Left).At(x, y));
    if (x >= width - 2) return Ref(art::KeySlice(f, art::Slice::Right).At(x - (width - 2), y));
    return Ref(art::KeySlice(f, art::Slice::Middle).At(0, y));
}

// Whether any pixel of the rectangle has colour c.
bool Shows(const Picture& p, RECT r, COLORREF c) {
    // The right and bottom edges are exclusive. The scan stops at the first matching pixel.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (p.At(x, y) == c) return true;
    return false;
}

class Key : public ::testing::Test {
protected:
    // Each test gets its own Server, and SetUp stops the test when the library module failed to
    // load.
    void SetUp() override { ASSERT_NE(lib_.module(), nullptr); }
    // The position is in pixels; the default gives a 60 × 24 key. When bag is given, the control
    // loads its stored properties from it.
    std::unique_ptr<Hosted> Make(RECT pos = {10, 10, 70, 34}, IPropertyBag* bag = nullptr) {
        auto h = std::make_unique<Hosted>(lib_, kKeyCmd, pos, bag);
        EXPECT_NE(h->hwnd, nullptr);
        return h;
    }
    // Every column of the face outside the caption rows shows its slice.
    static void ExpectFace(const Hosted& h, art::Face f, const char* what) {
        const Picture p(h);
        const int w = h.ClientSize().cx;
        // Rows 0 and 20 to 23 lie outside the caption rows, so any caption cannot disturb the
        // comparison.
        for (int y : {0, 20, 21, 22, 23})
            for (int x = 0; x < w; ++x) {
                // ASSERT ends the check at the first mismatch rather than reporting up to 300 of
                // them.
                ASSERT_EQ(p.At(x, y), SlicePixel(f, w, x, y)) << what << " at " << x << "," << y;
            }
    }
    Server lib_;
};

TEST_F(Key, FacesAreCapsAndAStretchedMiddleAndTheHeightStays360Twips) {
    auto h = Make({10, 10, 70, 50});   // 40 pixels asked
    // The 40 pixels asked are held to 24, which is 360 twips at 15 twips per pixel. The width is
    // kept as asked.
    EXPECT_EQ(h->ClientSize().cy, 24);
    EXPECT_EQ(h->ClientSize().cx, 60);
    ExpectFace(*h, art::Face::Normal, "normal");
    h->Put(kButtonDown, Variant(true));
    ExpectFace(*h, art::Face::Down, "latched");
    EXPECT_TRUE(h->Get(kButtonDown).ToBool());
    h->Put(kButtonDown, Variant(false));
    ExpectFace(*h, art::Face::Normal, "unlatched");

    // At 300 pixels the single middle column is repeated across 296 columns.
    auto wide = Make({0, 0, 300, 24});
    ExpectFace(*wide, art::Face::Normal, "300 wide");
}

TEST_F(Key, CaptionsOneCentredOrTwoInBlackAndGrey) {
    auto h = Make({10, 10, 70, 34});   // 60 wide
    h->Put(kCaption1, Variant(L"W"));
    {
        const Picture p(*h);
        // The one caption must show within x 22 to 37 and nowhere near either side.
        EXPECT_TRUE(Shows(p, {22, 5, 38, 18}, kBlack)) << "centred";
        EXPECT_FALSE(Shows(p, {2, 1, 16, 20}, kBlack));
        EXPECT_FALSE(Shows(p, {44, 1, 58, 20}, kBlack));
    }
    h->Put(kCaption2, Variant(L"M"));
    // type goes to kCaptionType and main to kMainCaption. main 0 makes caption 1 black, while 1
    // and −1 make caption 2 black. Type 5 with main 0 draws like type 1.
    struct Case {
        long type, main;
        COLORREF left, right;   // caption 1 (lower left), caption 2 (upper right)
    } cases[] = {{1, 0, kBlack, kGreyText}, {1, 1, kGreyText, kBlack}, {1, -1, kGreyText, kBlack},
                 {5, 0, kBlack, kGreyText}};
    for (const Case& c : cases) {
        h->Put(kCaptionType, Variant(c.type));
        h->Put(kMainCaption, Variant(c.main));
        const Picture p(*h);
        const COLORREF other = c.left == kBlack ? kGreyText : kBlack;
        EXPECT_TRUE(Shows(p, {3, 5, 20, 20}, c.left)) << c.type << "/" << c.main;
        // The other colour must be absent from the left area, so caption 1 is drawn in one colour
        // only.
        EXPECT_FALSE(Shows(p, {3, 5, 20, 20}, other)) << c.type << "/" << c.main;
        EXPECT_TRUE(Shows(p, {38, 1, 57, 15}, c.right)) << c.type << "/" << c.main;
        EXPECT_FALSE(Shows(p, {38, 1, 57, 15}, c.left)) << c.type << "/" << c.main;
    }
    // Empty captions: the face alone.
    h->Put(kCaption1, Variant(L""));
    h->Put(kCaption2, Variant(L""));
    const Picture p(*h);
    // With both captions empty, no black or grey pixel appears anywhere on the key.
    EXPECT_FALSE(Shows(p, {0, 0, 60, 24}, kBlack));
    EXPECT_FALSE(Shows(p, {0, 0, 60, 24}, kGreyText));
}

TEST_F(Key, LeftPressShowsThePressedFaceOtherButtonsNothingAndClickIsRaised) {
    auto h = Make();
    // A right press and release changes neither the face nor the Click count.
    h->Send(WM_RBUTTONDOWN, MK_RBUTTON, Point(10, 10));
    h->Send(WM_RBUTTONUP, 0, Point(10, 10));
    ExpectFace(*h, art::Face::Normal, "right press");
    EXPECT_EQ(h->Count(kClick), 0);
    h->Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10));
    ExpectFace(*h, art::Face::Down, "left press");
    h->Send(WM_LBUTTONUP, 0, Point(10, 10));
    // The Down face stays after the left release. The single Click in the event list comes from
    // the press.
    ExpectFace(*h, art::Face::Down, "no release handling");
    EXPECT_EQ(h->Events(), std::vector<DISPID>{kClick});
    EXPECT_NE(GetFocus(), h->hwnd) << "a soft key leaves the focus where it is";
}

TEST_F(Key, HoverPollingChangesTheFaceAtTheTickAndALatchedKeyStaysPressed) {
    // The lock is needed because the test moves the real cursor, which hover polling reads.
    CursorLock lock;
    auto h = Make();
    const RECT r = h->ScreenRect();
    SetCursorPos(r.left + 10, r.top + 10);
    h->Send(WM_MOUSEMOVE, 0, Point(10, 10));
    // The WM_MOUSEMOVE alone does not change the face; only the next poll tick does.
    ExpectFace(*h, art::Face::Normal, "the move itself");
    // One pixel in row 22, outside the caption rows, is enough to tell which face is shown.
    ASSERT_TRUE(PumpUntil([&] { return Picture(*h).At(10, 22) == SlicePixel(art::Face::Over, 60, 10, 22); }));
    ExpectFace(*h, art::Face::Over, "hover");

    // Pressed until the next tick, then the hover face although held.
    h->Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(10, 10));
    ExpectFace(*h, art::Face::Down, "pressed");
    // While the button is still held, the tick replaces the pressed face with the hover face.
    ASSERT_TRUE(PumpUntil([&] { return Picture(*h).At(10, 22) == SlicePixel(art::Face::Over, 60, 10, 22); }));
    h->Send(WM_LBUTTONUP, 0, Point(10, 10));

    // The edge counts as outside: normal face.
    SetCursorPos(r.left, r.top + 10);
    ASSERT_TRUE(PumpUntil([&] { return Picture(*h).At(10, 22) == SlicePixel(art::Face::Normal, 60, 10, 22); }));

    // A latched key: pressed inside, outside and after leaving; unlatched
    // over the key, the hover face within a tick.
    SetCursorPos(r.left + 10, r.top + 10);
    h->Send(WM_MOUSEMOVE, 0, Point(10, 10));
    h->Put(kButtonDown, Variant(true));
    // HappensWithin returns false when the face stays Down for the whole 250 ms, which is what a
    // latched key must do.
    EXPECT_FALSE(HappensWithin([&] { return Picture(*h).At(10, 22) != SlicePixel(art::Face::Down, 60, 10, 22); },
                               250));
    SetCursorPos(r.right + 30, r.top + 10);
    EXPECT_FALSE(HappensWithin([&] { return Picture(*h).At(10, 22) != SlicePixel(art::Face::Down, 60, 10, 22); },
                               250));
    SetCursorPos(r.left + 10, r.top + 10);
    h->Put(kButtonDown, Variant(false));
    // Unlatching with the cursor over the key brings the hover face at the next tick, not the
    // normal face.
    ASSERT_TRUE(PumpUntil([&] { return Picture(*h).At(10, 22) == SlicePixel(art::Face::Over, 60, 10, 22); }));
    SetCursorPos(r.right + 30, r.top + 10);
    ASSERT_TRUE(PumpUntil([&] { return Picture(*h).At(10, 22) == SlicePixel(art::Face::Normal, 60, 10, 22); }));
}

TEST_F(Key, StoredPropertiesInTheirOrderAndLoadedBack) {
    auto h = Make();
    Notices notices(h->d.get());
    h->Put(kCaption2, Variant(L"!"));
    h->Put(kCaption1, Variant(L"1"));
    h->Put(kCaptionType, Variant(1L));
    h->Put(kButtonDown, Variant(true));
    // Change notices arrive in the order of the puts.
    EXPECT_EQ(notices.ids, (std::vector<DISPID>{kCaption2, kCaption1, kCaptionType, kButtonDown}));
    auto bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
    // The keys are saved in an order that differs from the puts. MainCaption was never set, so it
    // does not appear.
    EXPECT_EQ(Keys(bag.get()), (std::vector<std::wstring>{L"ButtonDown", L"CaptionType", L"Caption1", L"Caption2"}));

    auto loaded = Make({0, 0, 60, 24}, bag.get());
    EXPECT_EQ(loaded->Get(kCaption1).ToString(), L"1");
    EXPECT_EQ(loaded->Get(kCaption2).ToString(), L"!");
    EXPECT_EQ(loaded->Long(kCaptionType), 1);
    // MainCaption was not saved, so the loaded control reads its default 0.
    EXPECT_EQ(loaded->Long(kMainCaption), 0);
    // The latched face is drawn straight from the loaded ButtonDown, with no put.
    ExpectFace(*loaded, art::Face::Down, "loaded latched");

    auto fresh = Make();
    auto empty = Ptr<rt::control::MemoryPropertyBag>::Adopt(fresh->Save());
    // A fresh control writes no keys at all.
    EXPECT_TRUE(Keys(empty.get()).empty()) << "defaults are omitted";
}

}  // namespace
}  // namespace ktest
