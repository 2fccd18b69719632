// Tessavo's controls given a stored font far larger than a font can be and a
// caption of a megabyte: the font is clamped to the font dialog's largest
// size, and the caption shows exactly what the same caption cut to the
// control shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/tessavo/tessavo_client.h"
#include "tests/support/long_text.h"

namespace tvtest {
namespace {

// Class and event-interface ids of the two controls under test. kClasses pairs each class id with
// its event id so that Hosted always receives a matching pair.
const CLSID kLabel = {0x682BAF1A, 0xC5FB, 0x4F5E, {0x99, 0x49, 0x1F, 0x00, 0x1F, 0x66, 0x65, 0x02}};
const IID kLabelEvents = {0xE8961FE3, 0x3F12, 0x41A4, {0xAB, 0xEA, 0x10, 0x57, 0x7F, 0xDB, 0x32, 0x7E}};
const CLSID kOption = {0xE7366F7F, 0x620B, 0x492C, {0xA9, 0x4E, 0xF0, 0xFC, 0xE2, 0x5E, 0xCC, 0xBC}};
const IID kOptionEvents = {0x13973EC0, 0x564D, 0x4739, {0xB2, 0x14, 0x2F, 0x6A, 0xCA, 0x12, 0x93, 0x02}};

// Both classes: Caption 0x6803000A, Font 0x68030007.
enum : DISPID { kCaption = 0x6803000A, kFont = 0x68030007 };

// One row per control class. name only labels the trace. clsid and events are dereferenced when
// hosting, so both must point at the constants above.
struct ClassCase {
    const char* name;
    const CLSID* clsid;
    const IID* events;
};
const ClassCase kClasses[] = {{"nxLabel", &kLabel, &kLabelEvents}, {"nxOptionButton", &kOption, &kOptionEvents}};

// A font object of `points` points (Tahoma: scalable, the object keeps any size).
Variant FontOf(double points) {
    // Only the face name is set, so the font object starts with its other defaults and receives
    // the size afterwards.
    rt::control::FontDesc f;
    f.name = L"Tahoma";
    Ptr<IFont> font = Ptr<IFont>::Adopt(rt::control::CreateFontObject(f));
    CY size{};
    // CY is a fixed-point count of ten-thousandths. 26843 points becomes 268430000, and llround
    // rounds a fractional size instead of truncating it.
    size.int64 = static_cast<LONGLONG>(std::llround(points * 10000));
    // If creation returns null, the size is skipped and the variant carries a null VT_UNKNOWN.
    if (font) font->put_Size(size);
    VARIANT v{};
    v.vt = VT_UNKNOWN;
    v.punkVal = font.get();
    return Variant(v);
}

double FontSizeOf(const Hosted& h) {
    const Variant v = h.Get(kFont);
    // -1 stands for any result that is not a non-null dispatch or lacks IFont. No expected size is
    // negative, so that result can never pass.
    if (v.vt() != VT_DISPATCH || !v.get()->pdispVal) return -1;
    Ptr<IFont> font;
    if (FAILED(v.get()->pdispVal->QueryInterface(IID_IFont, font.PutVoid()))) return -1;
    CY size{};
    font->get_Size(&size);
    // Converts ten-thousandths back to points: a CY of 16380000 reads as 1638.0.
    return static_cast<double>(size.int64) / 10000;
}

TEST(Limits, StoredFontsAreClampedToWhatTheFontDialogOffers) {
    // 26843 and 1639 both lie above 1638 and must come back as 1638. 15 lies inside the range and
    // is kept unchanged.
    const struct {
        double stored, expected;
    } cases[] = {{26843, 1638}, {1639, 1638}, {15, 15}};
    for (const auto& cls : kClasses) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << cls.name << " font of " << c.stored << " points");
            // The font arrives through the property bag, so the clamp is checked on load rather
            // than on a property put.
            Bag bag{{L"Font", FontOf(c.stored)}};
            Hosted h(*cls.clsid, *cls.events, &bag);
            ASSERT_EQ(h.loadResult(), S_OK);
            EXPECT_DOUBLE_EQ(FontSizeOf(h), c.expected);
        }
    }
}

// The control's drawing (IViewObject::Draw) at w x h, as 0xRRGGBB.
std::vector<DWORD> DrawingOf(const Hosted& h, int w, int hgt) {
    BITMAPINFO bi{};
    // A negative height makes the DIB top-down, so pixel (x, y) sits at index y * w + x. The 32
    // bits per pixel match the DWORD vector below.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -hgt, 1, 32};
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    Ptr<IViewObject> view = Ptr<IUnknown>(h.unk()).As<IViewObject>(IID_IViewObject);
    RECTL bounds{0, 0, w, hgt};
    if (view) view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    // Flushes batched GDI drawing so the section's bits are complete before they are copied.
    GdiFlush();
    std::vector<DWORD> px(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + w * hgt);
    // The top byte is masked off, so comparisons see colour only.
    for (DWORD& p : px) p &= 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    return px;
}

TEST(Limits, AMegabyteCaptionShowsWhatTheSameCaptionCutToTheControlShows) {
    constexpr int kW = 300, kH = 200;
    for (const auto& cls : kClasses) {
        SCOPED_TRACE(cls.name);
        Hosted h(*cls.clsid, *cls.events, nullptr, {0, 0, kW, kH});
        // The caption from Words(4000) is already more than the 300 x 200 control shows, and its
        // drawing serves as the reference.
        ASSERT_EQ(h.Put(kCaption, Variant(svtest::Words(4000))), S_OK);
        const std::vector<DWORD> cut = DrawingOf(h, kW, kH);
        // Words(512 * 1024) is the megabyte caption. It is drawn on the same control at the same
        // size.
        ASSERT_EQ(h.Put(kCaption, Variant(svtest::Words(512 * 1024))), S_OK);
        const std::vector<DWORD> whole = DrawingOf(h, kW, kH);
        ASSERT_EQ(cut.size(), whole.size());
        int differ = 0, inked = 0;
        for (size_t i = 0; i < cut.size(); ++i) {
            // differ counts changed pixels. inked counts pixels unlike the last one, which is
            // taken as background.
            differ += cut[i] != whole[i];
            inked += cut[i] != cut.back();
        }
        EXPECT_EQ(differ, 0);
        // Without this floor, two blank drawings would also pass the equality check.
        EXPECT_GT(inked, 150) << "the caption shows";
    }
}

}  // namespace
}  // namespace tvtest
