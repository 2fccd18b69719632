// Values from damaged form files and hostile callers that once cost minutes:
// font sizes far outside what a font can be (stored and set), captions of a
// megabyte, and OpenCombo given handles that are no combo box.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "runtime/control/properties.h"
#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/kaldrien_ids.h"
#include "tests/support/long_text.h"

namespace ktest {
namespace {

using rt::control::MemoryPropertyBag;

namespace combo {
enum : DISPID { kOpenCombo = 0x60030012, kFontSize = 0x6803000D, kChWnd = 0x68030000 };
}

class Limits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(lib_.module(), nullptr) << "Kaldrien.ocx beside the test"; }
    Server lib_;
};

Ptr<MemoryPropertyBag> BagWith(const wchar_t* key, const Variant& v) {
    Ptr<MemoryPropertyBag> bag = Ptr<MemoryPropertyBag>::Adopt(MemoryPropertyBag::Create());
    bag->Append(key, *v.get());
    return bag;
}

// ---- font sizes ------------------------------------------------------------------

struct FontSizeClass {
    const char* name;
    const ClassIds* ids;
    DISPID fontSize;
    float unread;   // the size when the stored one is not taken
};
const FontSizeClass kFontSizeClasses[] = {
    {"Qd_CheckBox", &kCheck, check::kFontSize, 9.0f},      // the read default
    {"Qd_DTPicker", &kPicker, picker::kFontSize, 9.0f},
    {"Qd_ComboBox_Text", &kCombo, combo::kFontSize, 8.25f},   // the font's own (ambient) size
};

TEST_F(Limits, StoredFontSizesOutsideWhatTheSizePropertyTakesAreNotTaken) {
    // A size the property refuses is not taken (0 below); one it takes is
    // clamped to the font dialog's 1..1638 points.
    const struct {
        float stored;
        float expected;
    } cases[] = {
        {-32768.0f, 0}, {0.0f, 0}, {26843.0f, 0}, {3.0e38f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {2160.0f, 1638.0f}, {1639.0f, 1638.0f},
        {1638.0f, 1638.0f}, {0.5f, 1.0f}, {12.0f, 12.0f},
    };
    for (const auto& cls : kFontSizeClasses) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << cls.name << " stored " << c.stored);
            Ptr<MemoryPropertyBag> bag = BagWith(L"FontSize", Variant(c.stored));
            Hosted h(lib_, *cls.ids, {0, 0, 200, 40}, bag.get());
            ASSERT_NE(h.hwnd, nullptr);
            EXPECT_FLOAT_EQ(static_cast<float>(h.Get(cls.fontSize).ToDouble()), c.expected ? c.expected : cls.unread);
        }
    }
}

TEST_F(Limits, StoredFontObjectsAreClampedToWhatTheFontDialogOffers) {
    const struct {
        double points;
        double expected;
    } cases[] = {{26843, 1638}, {1639, 1638}, {15, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "font of " << c.points << " points");
        rt::control::FontDesc f;
        f.name = L"Tahoma";   // scalable: the object keeps any size
        f.size = 9;
        Ptr<IFont> font = Ptr<IFont>::Adopt(rt::control::CreateFontObject(f));
        ASSERT_TRUE(font);
        CY size{};
        size.int64 = static_cast<LONGLONG>(std::llround(c.points * 10000));
        ASSERT_EQ(font->put_Size(size), S_OK);
        VARIANT v{};
        v.vt = VT_UNKNOWN;
        v.punkVal = font.get();
        Ptr<MemoryPropertyBag> bag = Ptr<MemoryPropertyBag>::Adopt(MemoryPropertyBag::Create());
        bag->Append(L"Font", v);
        Hosted h(lib_, kCheck, {0, 0, 200, 40}, bag.get());
        ASSERT_NE(h.hwnd, nullptr);
        EXPECT_DOUBLE_EQ(h.Get(check::kFontSize).ToDouble(), c.expected) << "the stored font's own size stays";
    }
}

TEST_F(Limits, FontSizeWritesRefuseWhatTheyRefusedAndClampTheRest) {
    const struct {
        float written;
        bool taken;
        float expected;
    } cases[] = {
        {-32768.0f, false, 12.0f}, {0.0f, false, 12.0f}, {26843.0f, false, 12.0f},
        {std::numeric_limits<float>::infinity(), false, 12.0f}, {2000.0f, true, 1638.0f},
        {0.5f, true, 1.0f}, {20.0f, true, 20.0f},
    };
    for (const auto& cls : kFontSizeClasses) {
        Hosted h(lib_, *cls.ids, {0, 0, 200, 40});
        ASSERT_NE(h.hwnd, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << cls.name << " written " << c.written);
            ASSERT_EQ(h.Put(cls.fontSize, Variant(12.0f)), S_OK);
            EXPECT_EQ(SUCCEEDED(h.Put(cls.fontSize, Variant(c.written))), c.taken);
            EXPECT_FLOAT_EQ(static_cast<float>(h.Get(cls.fontSize).ToDouble()), c.expected);
        }
    }
}

// ---- captions --------------------------------------------------------------------

struct CaptionCase {
    const char* name;
    const ClassIds* ids;
    DISPID caption;
    std::wstring shown;    // a caption that shows all the control shows of `longer`
    std::wstring longer;
    int w = 300, h = 200;
    DISPID align = 0;   // set to `alignTo` first when given
    long alignTo = 0;
};

TEST_F(Limits, ALongCaptionShowsWhatTheCaptionCutToTheControlShows) {
    // 4,000 characters fill each control many times over; 512K characters
    // (a megabyte) must show exactly the same pixels. A word longer than its
    // row stays whole on it, clipped, and the text after it shows below:
    // 100 x's show what 34 show.
    const std::wstring tail = L" tail";
    const CaptionCase cases[] = {
        {"Qd_CheckBox (words wrapped)", &kCheck, check::kCaption, svtest::Words(4000), svtest::Words(512 * 1024)},
        {"Qd_OptionButton (words wrapped)", &kOption, option::kCaption, svtest::Words(4000),
         svtest::Words(512 * 1024)},
        // Placed at the top (a centred caption's place depends on its height).
        {"Qd_Button (lines)", &kButton, button::kCaption, svtest::Lines(4000), svtest::Lines(512 * 1024), 300, 200,
         button::kCaptionAlign, 3},
        {"Qd_CheckBox, a long word", &kCheck, check::kCaption, std::wstring(34, L'x') + tail,
         std::wstring(100, L'x') + tail, 100, 40},
        {"Qd_CheckBox, a longer word", &kCheck, check::kCaption, std::wstring(34, L'x') + tail,
         std::wstring(1000, L'x') + tail, 100, 40},
        {"Qd_OptionButton, long lines", &kOption, option::kCaption,
         std::wstring(34, L'x') + tail + L"\r\n" + std::wstring(20, L'x') + tail,
         std::wstring(100, L'x') + tail + L"\r\n" + std::wstring(200, L'x') + tail, 100, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hosted h(lib_, *c.ids, {0, 0, c.w, c.h});
        ASSERT_NE(h.hwnd, nullptr);
        if (c.align) {
            ASSERT_EQ(h.Put(c.align, Variant(c.alignTo)), S_OK);
        }
        ASSERT_EQ(h.Put(c.caption, Variant(c.shown)), S_OK);
        const Drawing cut(h.d.get(), c.w, c.h);
        ASSERT_EQ(h.Put(c.caption, Variant(c.longer)), S_OK);
        const Drawing whole(h.d.get(), c.w, c.h);
        int differ = 0, inked = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                differ += cut.At(x, y) != whole.At(x, y);
                inked += cut.At(x, y) != cut.At(c.w - 1, c.h - 1);
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(inked, 150) << "the caption shows";
    }
}

// ---- OpenCombo -------------------------------------------------------------------

// Counts the combo box messages a window receives.
struct ComboMessages {
    explicit ComboMessages(HWND w) : hwnd(w) { SetWindowSubclass(hwnd, &Proc, 1, reinterpret_cast<DWORD_PTR>(this)); }
    ~ComboMessages() { RemoveWindowSubclass(hwnd, &Proc, 1); }
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
        if (m == CB_GETDROPPEDSTATE || m == CB_SHOWDROPDOWN) ++reinterpret_cast<ComboMessages*>(self)->count;
        return DefSubclassProc(h, m, wp, lp);
    }
    HWND hwnd;
    int count = 0;
};

TEST_F(Limits, OpenComboTogglesOnlyComboBoxes) {
    // A top-level window of another class: it would get what goes to the
    // broadcast handles.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    auto makeCombo = [&] {
        Ptr<MemoryPropertyBag> bag = BagWith(L"ComboxText", Variant(0L));
        return std::make_unique<Hosted>(lib_, kCombo, RECT{0, 0, 185, 22}, bag.get());
    };
    auto caller = makeCombo();
    auto target = makeCombo();
    const long targetList = target->Long(combo::kChWnd);
    const HWND list = reinterpret_cast<HWND>(static_cast<LONG_PTR>(targetList));
    ASSERT_NE(list, nullptr);
    COMBOBOXINFO info{sizeof info};
    ASSERT_TRUE(GetComboBoxInfo(list, &info));   // its drop-down list: a window of the class ComboLBox
    {
        ComboMessages seen(other), seenList(info.hwndList);
        const long handles[] = {-1, 0, 0xFFFF, static_cast<long>(0xFFFFFFFF),
                                static_cast<long>(reinterpret_cast<LONG_PTR>(other)),
                                static_cast<long>(reinterpret_cast<LONG_PTR>(caller->hwnd)),
                                static_cast<long>(reinterpret_cast<LONG_PTR>(info.hwndList))};
        for (const long handle : handles) {
            SCOPED_TRACE(::testing::Message() << "handle " << handle);
            Call r;
            testctl::Invoke(caller->d.get(), combo::kOpenCombo, DISPATCH_METHOD, {*Variant(handle).get()}, r);
            EXPECT_EQ(r.hr, S_OK);
        }
        EXPECT_EQ(seen.count + seenList.count, 0) << "no combo message reached a window of another class";
        EXPECT_FALSE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0));
    }
    // Another control's combo box toggles, open then closed.
    for (const bool open : {true, false}) {
        Call r;
        testctl::Invoke(caller->d.get(), combo::kOpenCombo, DISPATCH_METHOD, {*Variant(targetList).get()}, r);
        EXPECT_EQ(r.hr, S_OK);
        EXPECT_EQ(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != 0, open);
    }
    DestroyWindow(other);
}

}  // namespace
}  // namespace ktest
