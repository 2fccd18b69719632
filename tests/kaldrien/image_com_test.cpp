// ImageCom through Kaldrien.ocx: items by late binding (optional arguments,
// a refused index), the search, the record Selected returns and the picture
// records LoadImg and DisposeImg fill and empty, ListIndex, the face and its
// size, the panel with its list painted by GDI+, the hover, click, keys and
// close button of the list, the outside click, the stored properties, the
// GDI and GDI+ objects over many openings, and the heaps over many openings
// and Selected reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kaldrien/imagecombo/combo_art.h"
#include "tests/kaldrien/imagecombo_ids.h"
#include "tests/kaldrien/kaldrien_client.h"
#include "tests/support/gdi_probe.h"
#include "tests/support/heap_walk.h"
#include "tests/support/picture_files.h"

namespace ktest {
namespace {

using namespace imagecom;

// Exact face colours: the outer frame idle and lit (under hover), the inner frame, and the top
// line.
constexpr COLORREF kOuterIdle = RGB(217, 248, 255), kOuterLit = RGB(133, 228, 255), kInner = RGB(84, 165, 213),
                   kTopLine = RGB(207, 222, 234);

using svtest::GdiHighWater;

// Loads the server's type library without registering it, finds the type by GUID and wraps it as
// record information. Any failing step leaves the result empty, so callers must check it.
Ptr<IRecordInfo> RecordInfo(const wchar_t* guid) {
    Ptr<ITypeLib> lib;
    LoadTypeLibEx(Server::path().c_str(), REGKIND_NONE, lib.Put());
    GUID g{};
    CLSIDFromString(guid, &g);
    Ptr<ITypeInfo> ti;
    if (lib) lib->GetTypeInfoOfGuid(g, ti.Put());
    Ptr<IRecordInfo> ri;
    if (ti) GetRecordInfoFromTypeInfo(ti.get(), ri.Put());
    return ri;
}

// GetField's HRESULT is not checked, so an unknown field name returns whatever an untouched
// Variant converts to.
std::wstring Field(IRecordInfo* ri, void* record, const wchar_t* name) {
    Variant v;
    ri->GetField(record, name, v.get());
    return v.ToString();
}

// The control writes straight into this struct through VT_RECORD | VT_BYREF, so its three longs
// must keep this order.
struct ImgRecord {   // the layout of ImgStruct
    long Img, Width, Height;
};

class Combo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(lib_.module(), nullptr); }
    // Every token InitGdi collected is passed back by reference to UnloadGDIPlus through d_. d_ is
    // the dispatch of the last control that started GDI+ and stays valid after that control's
    // Hosted is gone.
    void TearDown() override {
        for (auto& t : tokens_) {
            Call c;
            VARIANT v;
            v.vt = VT_I4 | VT_BYREF;
            v.plVal = &t;
            testctl::Invoke(d_.get(), kUnloadGDIPlus, DISPATCH_METHOD, {v}, c);
        }
    }
    // The default rectangle is 200 x 26. EXPECT_NE rather than ASSERT means a failed creation
    // still returns the object.
    std::unique_ptr<Hosted> Make(RECT pos = {10, 10, 210, 36}, IPropertyBag* bag = nullptr) {
        auto h = std::make_unique<Hosted>(lib_, kImageCom, pos, bag);
        EXPECT_NE(h->hwnd, nullptr);
        return h;
    }
    // GDI+ started through the control, stopped at the end of the test.
    bool InitGdi(const Hosted& h) {
        // The pointer to tokens_.back() is used only during this Invoke. A later push_back may
        // reallocate the vector, but by then the pointer is no longer needed.
        tokens_.push_back(0);
        VARIANT v;
        v.vt = VT_I4 | VT_BYREF;
        v.plVal = &tokens_.back();
        Call c;
        testctl::Invoke(h.d.get(), kInitGdi, DISPATCH_METHOD, {v}, c);
        // d_ is replaced on each call, so TearDown always has a live object to stop GDI+ through.
        d_ = h.d;
        // Success needs both an S_OK call and a True result.
        return c.hr == S_OK && c.result.ToBool();
    }
    // The raw VARIANTs are shallow copies; the Variants in args own the data and outlive the
    // Invoke. Passing fewer arguments leaves the trailing optional parameters omitted.
    static HRESULT Add(const Hosted& h, std::vector<Variant> args) {
        std::vector<VARIANT> raw;
        for (auto& a : args) raw.push_back(*a.get());
        Call c;
        testctl::Invoke(h.d.get(), kAddItem, DISPATCH_METHOD, raw, c);
        return c.hr;
    }
    static HRESULT Method(const Hosted& h, DISPID id, std::vector<Variant> args = {}, Call* out = nullptr) {
        std::vector<VARIANT> raw;
        for (auto& a : args) raw.push_back(*a.get());
        Call local;
        Call& c = out ? *out : local;
        testctl::Invoke(h.d.get(), id, DISPATCH_METHOD, raw, c);
        return c.hr;
    }
    // Returns the first argument of every SelectClick event, in the order they were raised.
    static std::vector<long> SelectClicks(const Hosted& h) {
        std::vector<long> v;
        for (const auto& e : h.sink->events)
            if (e.id == kSelectClick) v.push_back(e.args[0].ToLong());
        return v;
    }
    // The drop button is the child found 5 pixels in from the client area's top-right corner.
    static HWND Button(const Hosted& h) {
        const SIZE s = h.ClientSize();
        return ChildWindowFromPoint(h.hwnd, POINT{s.cx - 5, 5});
    }
    static HWND Edit(const Hosted& h) { return FindWindowExW(h.hwnd, nullptr, L"Edit", nullptr); }
    // The button flag follows the kind of press sent. Pump lets the panel's opening or closing
    // complete before the caller looks.
    static void Drop(const Hosted& h, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
        HWND b = Button(h);
        SendMessageW(b, down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, Point(5, 5));
        SendMessageW(b, up, 0, Point(5, 5));
        Pump();
    }
    Server lib_;
    std::vector<long> tokens_;
    Ptr<IDispatch> d_;   // kept to stop GDI+ after the control is closed
};

// The panel window: a visible window of the panel's class on this thread.
HWND FindPanel() {
    HWND found = nullptr;
    // Walks this thread's top-level windows and stops (by returning FALSE) at the first visible
    // one whose class name contains the panel's name.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (IsWindowVisible(w) && wcsstr(cls, L"KaldrienPictureListPanel")) {
                *reinterpret_cast<HWND*>(lp) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}
// The list is the visible child at (3, 3) of the panel; a null panel gives null.
HWND ListOf(HWND panel) { return panel ? ChildWindowFromPointEx(panel, POINT{3, 3}, CWP_SKIPINVISIBLE) : nullptr; }

TEST_F(Combo, ItemsWithOptionalArgumentsRemovalAndClear) {
    auto h = Make();
    ASSERT_EQ(Add(*h, {Variant(L"one")}), S_OK) << "Text_2 and Icon omitted";
    ASSERT_EQ(Add(*h, {Variant(L"two"), Variant(L"second")}), S_OK);
    ASSERT_EQ(Add(*h, {Variant(L"three"), Variant(L""), Variant(0L)}), S_OK);
    EXPECT_EQ(h->Long(kListCount), 3);
    h->ClearEvents();
    // Removing an item raises SelectClick with 0, as checked below.
    ASSERT_EQ(Method(*h, kRemoveItem, {Variant(2L)}), S_OK);
    EXPECT_EQ(h->Long(kListCount), 2);
    EXPECT_EQ(SelectClicks(*h), std::vector<long>{0});
    // Out of range: refused, nothing changes, nothing raised.
    h->ClearEvents();
    // IDs are 1-based: with two items only 1 and 2 are accepted, so 0, -1 and 3 are all refused.
    for (long bad : {0L, -1L, 3L}) {
        Call c;
        EXPECT_EQ(Method(*h, kRemoveItem, {Variant(bad)}, &c), DISP_E_EXCEPTION) << bad;
        EXPECT_EQ(h->Long(kListCount), 2) << bad;
    }
    EXPECT_TRUE(h->Events().empty());
    Call found;
    VARIANT word;
    BSTR b = SysAllocString(L"three");
    word.vt = VT_BSTR | VT_BYREF;
    word.pbstrVal = &b;
    // TextSelectID takes its word as a BSTR by reference; "three" was item 3 and is item 2 after
    // the removal.
    testctl::Invoke(h->d.get(), kTextSelectID, DISPATCH_METHOD, {word}, found);
    SysFreeString(b);
    EXPECT_EQ(found.result.ToLong(), 2) << "renumbered";

    h->Put(kListIndex, Variant(1L));
    h->ClearEvents();
    // Clear raises SelectClick 0 yet leaves ListIndex at 1.
    ASSERT_EQ(Method(*h, kClear), S_OK);
    EXPECT_EQ(h->Long(kListCount), 0);
    EXPECT_EQ(SelectClicks(*h), std::vector<long>{0});
    EXPECT_EQ(h->Long(kListIndex), 1) << "ListIndex keeps its value";
}

TEST_F(Combo, TextSelectIdAndTheRecordSelectedReturns) {
    auto h = Make();
    for (int i = 1; i <= 6; ++i)
        Add(*h, {Variant(i == 6 ? std::wstring(L"needle") : L"t" + std::to_wstring(i)),
                 Variant(i == 4 ? L"needle" : L"")});
    Add(*h, {Variant(L"ABC")});
    struct Case {
        const wchar_t* word;
        long id;
    } cases[] = {{L"", 0}, {L"needle", 4}, {L"abc", 0}, {L"ABC", 7}};
    for (const Case& c : cases) {
        h->ClearEvents();
        BSTR b = SysAllocString(c.word);
        VARIANT word;
        word.vt = VT_BSTR | VT_BYREF;
        word.pbstrVal = &b;
        Call r;
        testctl::Invoke(h->d.get(), kTextSelectID, DISPATCH_METHOD, {word}, r);
        SysFreeString(b);
        EXPECT_EQ(r.result.ToLong(), c.id) << c.word;
        EXPECT_EQ(SelectClicks(*h), std::vector<long>{c.id}) << c.word;
    }
    Call sel;
    // Selected(4) returns the item as a VT_RECORD; called with the ID omitted, it still returns a
    // record, with an empty Text_1.
    ASSERT_EQ(Method(*h, kSelected, {Variant(4L)}, &sel), S_OK);
    ASSERT_EQ(sel.result.get()->vt, VT_RECORD);
    IRecordInfo* ri = sel.result.get()->pRecInfo;
    void* rec = sel.result.get()->pvRecord;
    EXPECT_EQ(Field(ri, rec, L"Text_1"), L"t4");
    EXPECT_EQ(Field(ri, rec, L"Text_2"), L"needle");
    Call none;
    ASSERT_EQ(Method(*h, kSelected, {}, &none), S_OK) << "ID omitted";
    ASSERT_EQ(none.result.get()->vt, VT_RECORD);
    EXPECT_EQ(Field(none.result.get()->pRecInfo, none.result.get()->pvRecord, L"Text_1"), L"");
}

TEST_F(Combo, PictureRecordsThroughLateBinding) {
    auto h = Make();
    ASSERT_TRUE(InitGdi(*h));
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring file = std::wstring(dir) + L"imagecom_icon.png";
    ASSERT_TRUE(svtest::WriteSolidPicture(file, 30, 20, 0xFFFF0000, svtest::PictureKind::Png));
    Ptr<IRecordInfo> ri = RecordInfo(L"{5270C7DE-F22E-4085-92E9-0014DC765484}");
    ASSERT_TRUE(ri);
    // Width and Height start at 7 so the test shows that LoadImg overwrites them with the
    // picture's 30 x 20.
    ImgRecord rec{0, 7, 7};
    VARIANT r;
    // pvRecord points at rec, so LoadImg and DisposeImg change rec itself.
    r.vt = VT_RECORD | VT_BYREF;
    r.pvRecord = &rec;
    r.pRecInfo = ri.get();
    Call load;
    // The temporary Variant for the path lives to the end of this full expression, which covers
    // the Invoke.
    testctl::Invoke(h->d.get(), kLoadImg, DISPATCH_METHOD, {*Variant(file.c_str()).get(), r}, load);
    ASSERT_EQ(load.hr, S_OK);
    EXPECT_TRUE(load.result.ToBool());
    EXPECT_NE(rec.Img, 0);
    EXPECT_EQ(rec.Width, 30);
    EXPECT_EQ(rec.Height, 20);
    Call dispose;
    testctl::Invoke(h->d.get(), kDisposeImg, DISPATCH_METHOD, {r}, dispose);
    ASSERT_EQ(dispose.hr, S_OK);
    EXPECT_EQ(rec.Img, 0);
    EXPECT_EQ(rec.Width, 0);
    // A file that cannot be loaded: False, Img 0, the size kept.
    rec = {5, 3, 4};
    Call missing;
    testctl::Invoke(h->d.get(), kLoadImg, DISPATCH_METHOD, {*Variant(L"C:\\no\\such.png").get(), r}, missing);
    EXPECT_FALSE(missing.result.ToBool());
    EXPECT_EQ(rec.Img, 0);
    EXPECT_EQ(rec.Width, 3);
    DeleteFileW(file.c_str());
}

TEST_F(Combo, ListIndexLetIsIgnoredPastTheListAndLeavesTheEdit) {
    auto h = Make();
    for (const wchar_t* t : {L"a", L"b", L"c"}) Add(*h, {Variant(t)});
    h->Put(kText, Variant(L"typed"));
    h->ClearEvents();
    // 5 lies past the three items: ListIndex stays 0 and no event is raised.
    h->Put(kListIndex, Variant(5L));
    EXPECT_EQ(h->Long(kListIndex), 0);
    EXPECT_TRUE(h->Events().empty());
    // A valid index raises SelectClick but leaves the typed text in the edit.
    h->Put(kListIndex, Variant(2L));
    EXPECT_EQ(h->Long(kListIndex), 2);
    EXPECT_EQ(SelectClicks(*h), std::vector<long>{2});
    EXPECT_EQ(h->Get(kText).ToString(), L"typed");
    auto empty = Make();
    empty->Put(kListIndex, Variant(0L));
    EXPECT_EQ(empty->Long(kListIndex), 0);
}

TEST_F(Combo, FaceFrameButtonAndSize) {
    // The asked 20 x 70 becomes 51 x 26. At 15 twips a pixel, the minimum 760 twips is 50.67
    // pixels (shown as 51) and the fixed 390 twips is 26 pixels.
    auto h = Make({10, 10, 30, 80});   // 20 x 70 asked
    EXPECT_EQ(h->ClientSize().cx, 51) << "760 twips at least";
    EXPECT_EQ(h->ClientSize().cy, 26) << "390 twips";
    auto w = Make();
    const int width = w->ClientSize().cx;
    const Picture p(*w);
    EXPECT_EQ(p.At(0, 12), kOuterIdle);
    EXPECT_EQ(p.At(1, 12), kInner);
    EXPECT_EQ(p.At(10, 2), kTopLine);
    EXPECT_EQ(p.At(10, 25), kOuterIdle);
    EXPECT_EQ(p.At(10, 24), kInner);
    HWND b = Button(*w);
    ASSERT_NE(b, w->hwnd);
    RECT br{};
    GetWindowRect(b, &br);
    // Maps both corners of the screen rectangle into the control's client coordinates.
    MapWindowPoints(nullptr, w->hwnd, reinterpret_cast<POINT*>(&br), 2);
    // The 25-pixel button sits flush with the right edge. The edit starts at (4, 7) and ends one
    // pixel left of the button.
    EXPECT_EQ(br.right, width);
    EXPECT_EQ(br.right - br.left, 25);
    RedrawWindow(b, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(WindowPixel(b, 24, 12), RGB(221, 241, 254)) << "the button's outer edge";
    EXPECT_EQ(WindowPixel(b, 11, 10), RGB(30, 60, 130)) << "the triangle";
    HWND e = Edit(*w);
    RECT er{};
    GetWindowRect(e, &er);
    MapWindowPoints(nullptr, w->hwnd, reinterpret_cast<POINT*>(&er), 2);
    EXPECT_EQ(er.left, 4);
    EXPECT_EQ(er.top, 7);
    EXPECT_EQ(er.right, br.left - 1);
    EXPECT_EQ(w->Get(kText).ToString(), L"Text1");

    // As a COLORREF, 0x0000FF is red: the interior turns red while the frame is painted again in
    // its idle colour.
    w->Put(kBackColor, Variant(0x0000FFL));
    EXPECT_EQ(Picture(*w).At(3, 20), RGB(255, 0, 0));
    EXPECT_EQ(Picture(*w).At(0, 12), kOuterIdle) << "the face drawn again";
    auto bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(w->Save());
    EXPECT_EQ(bag->Count(L"BackColor"), 4u);
    // A control loaded from the saved bag gets the same red back colour and paints it.
    auto loaded = Make({0, 0, 200, 26}, bag.get());
    EXPECT_EQ(loaded->Long(kBackColor), 0xFF);
    EXPECT_EQ(Picture(*loaded).At(3, 20), RGB(255, 0, 0));
}

TEST_F(Combo, StoredPropertiesInTheirOrder) {
    auto h = Make();
    h->Put(kShowText, Variant(1L));
    h->Put(kClseToolTipText, Variant(L"close"));
    h->Put(kLastBackColor, Variant(0x00FF00L));
    h->Put(kText, Variant(L"x"));
    h->Put(kEnabled, Variant(false));
    auto bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
    // Save writes the keys in this fixed order, not in the order they were set here, and
    // LastBackColor appears twice.
    EXPECT_EQ(Keys(bag.get()), (std::vector<std::wstring>{L"Enabled", L"Text", L"LastBackColor", L"LastBackColor",
                                                          L"ClseToolTipText", L"ShowText"}));
    auto loaded = Make({0, 0, 200, 26}, bag.get());
    EXPECT_EQ(loaded->Long(kShowText), 1);
    EXPECT_EQ(loaded->Get(kClseToolTipText).ToString(), L"close");
    EXPECT_EQ(loaded->Long(kLastBackColor), 0x00FF00);
    EXPECT_EQ(loaded->Get(kText).ToString(), L"x");
    EXPECT_FALSE(loaded->Get(kEnabled).ToBool());
}

TEST_F(Combo, ThePanelOpensBelowWithItsListAndTheDropButtonTogglesIt) {
    auto h = Make();
    ASSERT_TRUE(InitGdi(*h));
    for (const wchar_t* t : {L"alpha", L"beta", L"gamma"}) Add(*h, {Variant(t)});
    // Because the edit holds "beta", opening the panel selects item 2.
    h->Put(kText, Variant(L"beta"));
    h->ClearEvents();
    Drop(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(SelectClicks(*h), std::vector<long>{2}) << "the edit's item selected";
    EXPECT_TRUE(GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    RECT p{};
    GetWindowRect(panel, &p);
    const RECT c = h->ScreenRect();
    // The panel opens directly below the control, with the same left edge and width. Its 148
    // pixels are 2215 twips at 15 a pixel (147.67).
    EXPECT_EQ(p.top, c.bottom);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.right - p.left, c.right - c.left);
    EXPECT_EQ(p.bottom - p.top, 148) << "2215 twips";
    EXPECT_EQ(WindowPixel(panel, 0, 60), kInner) << "the panel's frame";
    HWND list = ListOf(panel);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, panel);
    // Row 2 (top 27, 48 high) selected: the blue highlight; row 1 small on white.
    const COLORREF highlight = WindowPixel(list, 60, 27 + 24);
    EXPECT_GT(GetBValue(highlight), 200);
    EXPECT_LT(GetRValue(highlight), 40);
    EXPECT_EQ(WindowPixel(list, 150, 15), RGB(255, 255, 255));
    // Row 1's text in the dark brush (which glyph pixels, fonts decide).
    int dark = 0;
    // Dark pixels are counted rather than matched at fixed places, since the font decides where
    // the glyphs fall.
    for (int y = 5; y < 25; ++y)
        for (int x = 3; x < 60; ++x) dark += GetRValue(WindowPixel(list, x, y)) < 100;
    EXPECT_GT(dark, 5) << "the first row's text";
    Drop(*h);
    EXPECT_FALSE(IsWindowVisible(panel)) << "the drop button closes it";
    Drop(*h, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_FALSE(IsWindowVisible(panel)) << "a right press opens nothing";
}

TEST_F(Combo, HoverClickKeysAndTheCloseButtonOfTheList) {
    auto h = Make();
    ASSERT_TRUE(InitGdi(*h));
    for (const wchar_t* t : {L"alpha", L"beta", L"gamma", L"delta"}) Add(*h, {Variant(t), Variant(L"second")});
    h->Put(kText, Variant(L""));
    Drop(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    HWND list = ListOf(panel);
    h->ClearEvents();
    // Over row 3 (all small: 51..75).
    SendMessageW(list, WM_MOUSEMOVE, 0, Point(30, 60));
    ASSERT_FALSE(SelectClicks(*h).empty());
    EXPECT_EQ(SelectClicks(*h).front(), 3);
    // The close button of the selected row raises ClaseClick with that row, any button.
    HWND closeButton = nullptr;
    // The close button is taken as the last visible child of the list.
    for (HWND w = GetWindow(list, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w)) closeButton = w;
    ASSERT_NE(closeButton, nullptr);
    h->ClearEvents();
    SendMessageW(closeButton, WM_RBUTTONDOWN, MK_RBUTTON, Point(3, 3));
    ASSERT_EQ(h->Count(kClaseClick), 1);
    const long closed = h->Last(kClaseClick)->args[0].ToLong();
    EXPECT_GE(closed, 2);

    // Keys in the hidden combo box: the arrows move, Enter commits.
    HWND combo = GetFocus();
    ASSERT_NE(combo, nullptr);
    h->ClearEvents();
    SendMessageW(panel, WM_MOUSEMOVE, 0, Point(1, 1));   // the margin: the keys act again
    SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_EQ(h->Count(kKeyDown), 1);
    EXPECT_EQ(h->Last(kKeyDown)->args[0].ToLong(), VK_DOWN);
    // The last SelectClick after VK_DOWN names the hot row. Enter commits it to ListIndex and Text
    // and closes the panel.
    const long hot = SelectClicks(*h).back();
    SendMessageW(combo, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(h->Long(kListIndex), hot);
    const wchar_t* names[] = {L"alpha", L"beta", L"gamma", L"delta"};
    ASSERT_TRUE(hot >= 1 && hot <= 4);
    EXPECT_EQ(h->Get(kText).ToString(), names[hot - 1]);
    EXPECT_FALSE(IsWindowVisible(panel));

    // A click on a row commits it; ShowText 1 puts the second text.
    h->Put(kShowText, Variant(1L));
    Drop(*h);
    ASSERT_TRUE(IsWindowVisible(panel));
    // The hover selects row 1 (3..51), and the button release then commits it.
    SendMessageW(list, WM_MOUSEMOVE, 0, Point(30, 10));   // row 1 selected: 3..51
    SendMessageW(list, WM_LBUTTONUP, 0, Point(30, 10));
    EXPECT_EQ(h->Long(kListIndex), 1);
    EXPECT_EQ(h->Get(kText).ToString(), L"second");
    EXPECT_FALSE(IsWindowVisible(panel));
}

TEST_F(Combo, ManyItemsScrollTheListAndNearTheBottomItOpensAbove) {
    auto h = Make();
    ASSERT_TRUE(InitGdi(*h));
    for (int i = 1; i <= 20; ++i) Add(*h, {Variant(L"item" + std::to_wstring(i))});
    // With ListIndex 12 of 20 items, the list opens scrolled so that row 5 is at its top.
    h->Put(kListIndex, Variant(12L));
    Drop(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    RECT p{};
    GetWindowRect(panel, &p);
    // 257 pixels is 3850 twips at 15 a pixel (256.67).
    EXPECT_EQ(p.bottom - p.top, 257) << "3850 twips";
    HWND list = ListOf(panel);
    // Scrolled by 12 - 8 = 4 rows of 24 pixels: row 5 (top 99) at the list's top.
    // What scrolling moved and painted equals the list painted whole.
    auto pixels = [&] {
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        std::vector<COLORREF> v;
        for (int y = 0; y < 240; y += 3)
            for (int x = 0; x < 120; x += 7) v.push_back(WindowPixel(list, x, y));
        return v;
    };
    const std::vector<COLORREF> scrolled = pixels();
    Method(*h, kSelected, {Variant(0L)});   // the same rows, painted whole at the same place
    EXPECT_EQ(pixels(), scrolled);
    Method(*h, kSelected, {Variant(6L)});
    EXPECT_NE(pixels(), scrolled);
    h->ClearEvents();
    // The list is scrolled, so the top pixel rows belong to row 5.
    SendMessageW(list, WM_MOUSEMOVE, 0, Point(30, 5));
    ASSERT_FALSE(SelectClicks(*h).empty());
    EXPECT_EQ(SelectClicks(*h).front(), 5);
    Drop(*h);

    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Moves the control to 80 pixels above the work area's bottom, without resizing it. The next
    // opening then has to place the panel above the control, with its bottom at the control's top.
    SetWindowPos(h->box.window(), nullptr, 50, work.bottom - 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT c = h->ScreenRect();
    Drop(*h);
    GetWindowRect(panel, &p);
    EXPECT_EQ(p.bottom, c.top) << "above the control";
}

TEST_F(Combo, AMouseButtonPressedOutsideClosesThePanel) {
    CursorLock lock;
    auto h = Make();
    ASSERT_TRUE(InitGdi(*h));
    Add(*h, {Variant(L"a")});
    Drop(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    const RECT c = h->ScreenRect();
    RECT p{};
    GetWindowRect(panel, &p);
    HWND inside = TopMostTarget(c.left + 1, c.top + 1), outside = TopMostTarget(p.right + 17, p.top + 17);
    // A middle click on the control itself must not close the panel within 300. A right click
    // outside the panel must close it.
    SystemClick(c.left + 2, c.top + 2, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    EXPECT_FALSE(HappensWithin([&] { return !IsWindowVisible(panel); }, 300));
    SystemClick(p.right + 20, p.top + 20, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(panel); }, 5));
    // The two windows returned by TopMostTarget are destroyed here at the end.
    DestroyWindow(inside);
    DestroyWindow(outside);
}

TEST_F(Combo, HoverLightsTheFrameAndTheButton) {
    CursorLock lock;
    auto h = Make();
    const RECT r = h->ScreenRect();
    // The cursor is really moved inside the control as well as the message being sent. The test
    // waits for at least two MouseEnter events before reading the lit frame.
    SetCursorPos(r.left + 5, r.top + 3);
    h->Send(WM_MOUSEMOVE, 0, Point(5, 3));
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseEnter) >= 2; }));
    EXPECT_EQ(Picture(*h).At(0, 12), kOuterLit);
    EXPECT_EQ(WindowPixel(Button(*h), 24, 12), RGB(133, 228, 255)) << "picture 3";
    // Moving the cursor outside must raise exactly one MouseLeave, restore the idle frame, and
    // raise no second MouseLeave within 300.
    SetCursorPos(r.right + 30, r.top + 3);
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseLeave) == 1; }));
    EXPECT_EQ(Picture(*h).At(0, 12), kOuterIdle);
    EXPECT_FALSE(HappensWithin([&] { return h->Count(kMouseLeave) > 1; }, 300));
}

TEST_F(Combo, GdiAndGdiPlusObjectsStayFlatOverAThousandOpenings) {
    auto h = Make();
    ASSERT_TRUE(InitGdi(*h));
    for (int i = 1; i <= 3; ++i) Add(*h, {Variant(L"item" + std::to_wstring(i)), Variant(L"two")});
    // Each round opens and closes the panel. Every tenth round also moves over the list at a y
    // that varies, so hover painting runs too.
    auto cycle = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Drop(*h);
            if (i % 10 == 0) {
                HWND list = ListOf(FindPanel());
                if (list) SendMessageW(list, WM_MOUSEMOVE, 0, Point(30, 10 + i % 100));
            }
            Drop(*h);
            h->ClearEvents();
        }
    };
    // The warm-up rounds and repeated InitGdi calls come before the baselines, so one-time
    // allocations are not counted.
    cycle(20);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(InitGdi(*h)) << "a rebuilt set replaces the last";
    const int gdiBefore = GdiHighWater();
    const long long heapBefore = static_cast<long long>(svtest::HeapBytesInUse());
    cycle(1000);
    for (int i = 0; i < 50; ++i) InitGdi(*h);
    // After 1000 rounds and 50 more InitGdi calls, growth must stay under 50 GDI objects and 200
    // KB of heap.
    EXPECT_LT(GdiHighWater() - gdiBefore, 50) << "GDI objects left behind";
    EXPECT_LT(static_cast<long long>(svtest::HeapBytesInUse()) - heapBefore, 200 * 1024) << "GDI+ objects left behind";
}

// Items with long texts, so that a record or text left behind shows.
TEST_F(Combo, OpeningAndClosingTheListLeavesNothingOnTheHeaps) {
    auto h = Make();
    // 400-character texts are 800 bytes each, so even one text left behind per cycle would exceed
    // the limit below.
    const std::wstring text1(400, L'a'), text2(400, L'b');
    for (int i = 0; i < 3; ++i) Add(*h, {Variant(text1), Variant(text2)});
    ASSERT_EQ(h->Put(kText, Variant(text1)), S_OK);   // the edit names item 1: each opening selects it
    auto cycle = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Drop(*h);
            Drop(*h);
            h->ClearEvents();
        }
    };
    cycle(10);
    Drop(*h);
    // Confirms that each opening really selects item 1 before the heap is measured.
    EXPECT_EQ(SelectClicks(*h), std::vector<long>{1});
    Drop(*h);
    const long long before = static_cast<long long>(svtest::HeapBytesInUse());
    cycle(300);
    const long long grown = static_cast<long long>(svtest::HeapBytesInUse()) - before;
    // 300 cycles at under 16 bytes each is far less than one 400-character text.
    EXPECT_LT(grown, 300 * 16) << grown / 300 << " bytes an opening and closing";
}

// Selected read through IDispatch many times: the record, its texts and its
// record information all go when the caller destroys the record it got
// (RecordDestroy, then Release of the information).
TEST_F(Combo, SelectedReadManyTimesLeavesNothingOnTheHeaps) {
    auto h = Make();
    const std::wstring text1(400, L'a'), text2(400, L'b');
    for (int i = 0; i < 3; ++i) Add(*h, {Variant(text1), Variant(text2)});
    auto read = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Call c;
            ASSERT_EQ(Method(*h, kSelected, {Variant(2L)}, &c), S_OK);
            VARIANT* v = c.result.get();
            ASSERT_EQ(v->vt, VT_RECORD);
            ASSERT_EQ(Field(v->pRecInfo, v->pvRecord, L"Text_1"), text1);
            // The caller frees the record and releases its information, then marks the variant
            // empty so that nothing is freed a second time.
            v->pRecInfo->RecordDestroy(v->pvRecord);
            v->pRecInfo->Release();
            v->vt = VT_EMPTY;
            h->ClearEvents();   // the sink's log stays one event long
        }
    };
    read(20);
    const long long before = static_cast<long long>(svtest::HeapBytesInUse());
    read(2000);
    const long long grown = static_cast<long long>(svtest::HeapBytesInUse()) - before;
    // 2000 reads at under 4 bytes each allows far less than one of the 400-character texts.
    EXPECT_LT(grown, 2000 * 4) << grown / 2000 << " bytes a read";
}

}  // namespace
}  // namespace ktest
