// The list box through its dispatch interface in the test container: items
// and flags, sorting, text files, stored keys, input by window messages,
// drawing read back from its image, file lists on a temporary tree, and
// the support classes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/com/events.h"
#include "tests/tessavo/tessavo_client.h"

#include "Tessavo_h.h"

namespace tvtest {
namespace {

// Class ids of the list box, its item, the collection and the file class, plus the list's event
// interface used by the sink.
const CLSID kListBox = {0xDB463C7B, 0x843A, 0x4F2F, {0xA3, 0x9E, 0xDA, 0xAD, 0xA0, 0x97, 0x00, 0x72}};
const IID kListEvents = {0xFAC691F5, 0x302C, 0x4616, {0xA9, 0x50, 0xAE, 0x85, 0x48, 0x26, 0xF8, 0x95}};
const CLSID kListItem = {0x43D91A84, 0x3795, 0x404C, {0xAC, 0x96, 0xE5, 0xF7, 0xB8, 0xD5, 0x18, 0x36}};
const CLSID kCollection = {0x75E7ADE3, 0xAF61, 0x4E35, {0xB8, 0x46, 0xE2, 0xAA, 0x94, 0x9F, 0xE5, 0xAD}};
const CLSID kFile = {0x53CAF7AF, 0x3717, 0x4830, {0x87, 0x05, 0xED, 0x29, 0x23, 0xE8, 0x65, 0xCE}};

// Ids go straight to Invoke with no name lookup, so each must match the control's type library.
enum : DISPID {
    kVScroll = 0x68030027, kHDc = 0x68030026, kSelColor = 0x68030024, kBackColor = 0x68030022, kEnabled = 0x68030020,
    kDisplayBorder = 0x6803001F, kBorderColor = 0x6803001E, kList = 0x6803001D, kListCount = 0x6803001C,
    kListIndex = 0x6803001B, kMultiSelect = 0x6803001A, kNewIndex = 0x68030019, kSelCount = 0x68030018,
    kSelected = 0x68030017, kChecked = 0x68030016, kSorted = 0x68030015, kTopIndex = 0x68030014,
    kStyleCheckBox = 0x68030013, kItem = 0x68030012, kUnRefresh = 0x68030011, kCheckCount = 0x6803000F,
    kListItems = 0x6803000D, kFullRowSelect = 0x6803000C, kAcceptAutoSort = 0x6803000A, kListType = 0x68030009,
    kPath = 0x68030008, kDisplayFileIcons = 0x68030007, kDisplayEntirePath = 0x68030006, kIconSize = 0x68030004,
    kShowHidden = 0x68030003,
    kAddItem = 0x60030029, kClear = 0x6003002A, kInvertSelection = 0x6003002B, kRemoveItem = 0x6003002D,
    kSelectAll = 0x6003002E, kUnSelectAll = 0x6003002F, kSortItems = 0x60030031, kRefresh = 0x60030033,
    kFillByFile = 0x60030034, kSaveToFile = 0x60030035,
};
// nxListItem members.
enum : DISPID { kItemTag1 = 0x40030000, kItemSelected = 0x68030008, kItemText = 0x68030007, kItemHeight = 0x68030006 };
// Events.
enum : DISPID { kEvItemClick = 1, kEvItemDblClick = 2, kEvItemUnCheck = 3, kEvItemChek = 4, kEvMouseDown = 12 };

// A long in a VARIANT, used for row indices and sort orders.
VARIANT ValV(long v) { return rt::com::Val(v); }

// Wraps a hosted list box at 200 x 140 pixels. Every helper goes through IDispatch on h, so
// argument handling is the control's own.
class List {
public:
    explicit List(const Bag* bag = nullptr, RECT pos = {10, 10, 210, 150}) : h(kListBox, kListEvents, bag, pos) {}

    long Long(DISPID id) const { return h.Get(id).ToLong(); }
    HRESULT Put(DISPID id, const Variant& v) const { return h.Put(id, v); }
    // AddItem takes four arguments: the caption, two skipped optionals, then the index. -1
    // appends.
    HRESULT Add(const std::wstring& caption, long index = -1) const {
        Variant c(caption);
        return h.Call(kAddItem, {*c.get(), *Variant::Missing().get(), *Variant::Missing().get(), ValV(index)});
    }
    // Passes an item object as the second argument and leaves the caption missing.
    HRESULT AddObject(IDispatch* item) const {
        Variant i(item);
        return h.Call(kAddItem, {*Variant::Missing().get(), *i.get()});
    }
    void AddAll(std::initializer_list<const wchar_t*> captions) const {
        // An ASSERT in a void helper only returns from the helper, so the calling test continues
        // after a failed add.
        for (const wchar_t* c : captions) ASSERT_EQ(Add(c), S_OK);
    }
    Variant At(DISPID id, long index) const {
        testctl::Call c;
        // Indexed property get whose only argument is the row index.
        testctl::Invoke(h.d(), id, DISPATCH_PROPERTYGET, {ValV(index)}, c);
        return c.result;
    }
    std::wstring Text(long i) const { return At(kList, i).ToString(); }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> r;
        for (long i = 1; i <= Long(kListCount); ++i) r.push_back(Text(i));
        return r;
    }
    bool Sel(long i) const { return At(kSelected, i).ToBool(); }
    HRESULT SetAt(DISPID id, long index, const Variant& v) const {
        testctl::Call c;
        VARIANT value = *v.get();
        VARIANT args[2] = {value, ValV(index)};   // reversed: the value last
        DISPID put = DISPID_PROPERTYPUT;
        // The named argument DISPID_PROPERTYPUT marks args[0] as the value, and args[1] carries
        // the index.
        DISPPARAMS dp{args, &put, 2, 1};
        // Invoke is called directly so the HRESULT of the put comes back untouched.
        return h.d()->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
    }
    std::vector<long> SelectedRows() const {
        std::vector<long> r;
        for (long i = 1; i <= Long(kListCount); ++i)
            if (Sel(i)) r.push_back(i);
        return r;
    }
    HRESULT Call(DISPID id, std::vector<VARIANT> args = {}, testctl::Call* out = nullptr) const {
        testctl::Call local;
        // When out is given, it receives the exception information as well as the HRESULT.
        testctl::Call& c = out ? *out : local;
        testctl::Invoke(h.d(), id, DISPATCH_METHOD, std::move(args), c);
        return c.hr;
    }
    HRESULT CallText(DISPID id, const std::wstring& text, testctl::Call* out = nullptr) const {
        Variant t(text);
        return Call(id, {*t.get()}, out);
    }
    // Reads a pixel of the control's drawn image through its hDC property.
    DWORD Pixel(int x, int y) const { return ImagePixel(h, kHDc, x, y); }
    // A press on a row (17 pixels high) at pixel x, with key flags.
    void Press(int row, WPARAM keys = 0, int x = 100, UINT down = WM_LBUTTONDOWN) const {
        const HWND w = h.hwnd();
        // Row r is hit at y (r - 1) * 17 + 5, inside its 17-pixel band. Row 3 gives y 39.
        const LPARAM at = Point(x, (row - 1) * 17 + 5);
        // Sends down then up. A right press carries MK_RBUTTON in the down message's flags.
        SendMessageW(w, down, keys | (down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON), at);
        SendMessageW(w, down == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP, keys, at);
    }
    // Every row 255 twips (17 pixels) high, whatever the font.
    void EvenRows() const {
        for (long i = 1; i <= Long(kListCount); ++i)
            testctl::Put(At(kItem, i).get()->pdispVal, kItemHeight, Variant(255L));
        h.Call(kRefresh);
    }
    std::vector<DISPID> EventIds() const {
        std::vector<DISPID> r;
        for (const Sink::Event& e : h.sink().events) r.push_back(e.id);
        // Clears the record, so each call returns only the events raised since the previous one.
        h.sink().events.clear();
        return r;
    }

    Hosted h;
};

// GetTempFileNameW creates a unique empty file. Deleting it and creating a folder of that name
// gives a fresh directory.
std::wstring TempFolder() {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t name[MAX_PATH];
    GetTempFileNameW(dir, L"lst", 0, name);
    DeleteFileW(name);
    CreateDirectoryW(name, nullptr);
    return name;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file, so the file holds only these bytes.
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(f);
}

std::string ReadBytes(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    // Reads at most 64 KiB, which these files stay under. An unopenable file reads as "<missing>".
    std::string r(1 << 16, '\0');
    DWORD n = 0;
    ReadFile(f, r.data(), static_cast<DWORD>(r.size()), &n, nullptr);
    CloseHandle(f);
    r.resize(n);
    return r;
}

// ---- state and item operations ----------------------------------------

TEST(ListBoxItems, NewInstanceStartsEmpty) {
    List l;
    EXPECT_EQ(l.Long(kListCount), 0);
    // ListIndex -1 means no current row, and TopIndex starts at 1.
    EXPECT_EQ(l.Long(kListIndex), -1);
    EXPECT_EQ(l.Long(kTopIndex), 1);
    EXPECT_EQ(l.Long(kSelCount), 0);
    EXPECT_EQ(l.Long(kCheckCount), 0);
    EXPECT_EQ(l.Long(kSorted), 0);
    EXPECT_EQ(l.Long(kListType), 0);
    // Row 0 reads as empty text instead of failing.
    EXPECT_EQ(l.Text(0), L"");
    EXPECT_EQ(l.At(kItem, 1).vt(), VT_DISPATCH) << "no item: a null reference";
    EXPECT_EQ(l.At(kItem, 1).get()->pdispVal, nullptr);
}

TEST(ListBoxItems, AddItemPlacesItemsAndMovesTheirFlags) {
    List l;
    l.AddAll({L"a", L"b", L"c"});
    // NewIndex is the row of the last add: 3 after appending a, b and c.
    EXPECT_EQ(l.Long(kNewIndex), 3);
    ASSERT_EQ(l.SetAt(kSelected, 2, Variant(true)), S_OK);
    EXPECT_EQ(l.Long(kSelCount), 1) << "a Selected let counts at once";
    ASSERT_EQ(l.Add(L"first", 1), S_OK);
    EXPECT_EQ(l.Texts(), (std::vector<std::wstring>{L"first", L"a", L"b", L"c"}));
    // Inserting at row 1 shifts b from row 2 to row 3, and its selection moves with it.
    EXPECT_EQ(l.SelectedRows(), std::vector<long>{3}) << "b kept its selection";
    EXPECT_EQ(l.Long(kNewIndex), 1);
    // An index outside 1..count+1 appends and still becomes the item's Index.
    ASSERT_EQ(l.Add(L"far", 9), S_OK);
    EXPECT_EQ(l.Text(5), L"far");
    // NewIndex reports the requested 9, not row 5 where the item landed.
    EXPECT_EQ(l.Long(kNewIndex), 9);
    // Rows are as high as their text plus 50 twips; two lines twice the text.
    const long one = testctl::Get(l.At(kItem, 1).get()->pdispVal, kItemHeight).ToLong();
    ASSERT_EQ(l.Add(L"x\r\ny"), S_OK);
    const long two = testctl::Get(l.At(kItem, 6).get()->pdispVal, kItemHeight).ToLong();
    EXPECT_GT(one, 50);
    EXPECT_EQ(two - 50, 2 * (one - 50));
}

TEST(ListBoxItems, AHostItemKeepsItsObjectAndFlags) {
    List l;
    l.AddAll({L"a"});
    // An item created on its own, outside any list.
    Ptr<IUnknown> unk = Create(kListItem);
    ASSERT_TRUE(unk);
    Ptr<IDispatch> item = unk.As<IDispatch>(IID_IDispatch);
    ASSERT_EQ(testctl::Put(item.get(), kItemText, Variant(L"host")), S_OK);
    ASSERT_EQ(testctl::Put(item.get(), kItemSelected, Variant(true)), S_OK);
    ASSERT_EQ(l.AddObject(item.get()), S_OK);
    EXPECT_EQ(l.Text(2), L"host");
    EXPECT_EQ(l.Long(kSelCount), 1);
    // Compares interface pointers: the list holds the caller's object, not a copy.
    EXPECT_EQ(l.At(kItem, 2).get()->pdispVal, item.get()) << "the very object";
    // The item's own Selected is a copy: changing it does nothing.
    testctl::Put(item.get(), kItemSelected, Variant(false));
    EXPECT_TRUE(l.Sel(2));
}

TEST(ListBoxItems, RemoveClearAndBulkFlags) {
    // Items 2 and 3 of a, b, c selected; each row removes one index.
    struct Case {
        long index;
        std::vector<std::wstring> texts;
        std::vector<long> selected;
    } cases[] = {
        {1, {L"b", L"c"}, {1, 2}},      {2, {L"a", L"c"}, {2}},           {3, {L"a", L"b"}, {2}},
        {0, {L"a", L"b", L"c"}, {2, 3}}, {-1, {L"a", L"b", L"c"}, {2, 3}}, {4, {L"a", L"b", L"c"}, {2, 3}},
        {9, {L"a", L"b", L"c"}, {2, 3}},
    };
    // Removing row 1 moves the selected b and c up to rows 1 and 2. Indices 0, -1, 4 and 9 leave
    // the list as it was.
    for (const Case& c : cases) {
        List one;
        one.AddAll({L"a", L"b", L"c"});
        one.SetAt(kSelected, 2, Variant(true));
        one.SetAt(kSelected, 3, Variant(true));
        // RemoveItem succeeds even when the index is outside the list.
        ASSERT_EQ(one.Call(kRemoveItem, {ValV(c.index)}), S_OK) << c.index;
        EXPECT_EQ(one.Long(kListCount), static_cast<long>(c.texts.size())) << c.index;
        EXPECT_EQ(one.Texts(), c.texts) << c.index;
        EXPECT_EQ(one.SelectedRows(), c.selected) << c.index;
        EXPECT_EQ(one.Long(kSelCount), static_cast<long>(c.selected.size())) << c.index;
    }
    List l;
    l.AddAll({L"a", L"b", L"c"});
    l.SetAt(kSelected, 2, Variant(true));
    l.SetAt(kSelected, 3, Variant(true));
    ASSERT_EQ(l.Call(kRemoveItem, {ValV(2)}), S_OK);
    EXPECT_EQ(l.Texts(), (std::vector<std::wstring>{L"a", L"c"}));
    EXPECT_EQ(l.SelectedRows(), std::vector<long>{2});
    // Row 3 is past the end after the removal, so it reads false.
    EXPECT_FALSE(l.Sel(3));
    EXPECT_EQ(l.Long(kSelCount), 1);
    l.Call(kSelectAll);
    EXPECT_EQ(l.Long(kSelCount), 2);
    // With both rows selected, inverting leaves none.
    l.Call(kInvertSelection);
    EXPECT_EQ(l.Long(kSelCount), 0);
    // The spare row 0 can hold a flag, but it never counts toward SelCount.
    l.SetAt(kSelected, 0, Variant(true));
    EXPECT_TRUE(l.Sel(0)) << "the spare entry";
    EXPECT_EQ(l.Long(kSelCount), 0);
    l.SetAt(kSelected, 7, Variant(true));
    // Row 7 does not exist, so the set is ignored.
    EXPECT_FALSE(l.Sel(7));
    // Clear empties the list and puts the view back at the top.
    l.Put(kTopIndex, Variant(5L));
    l.Put(kListIndex, Variant(2L));
    ASSERT_EQ(l.Call(kClear), S_OK);
    EXPECT_EQ(l.Long(kListCount), 0);
    EXPECT_EQ(l.Long(kTopIndex), 1);
    EXPECT_EQ(l.Long(kListIndex), -1);
    l.AddAll({L"z"});
    l.SetAt(kSelected, 1, Variant(true));
    l.Call(kRefresh);
    // Row 1 drawn selected at y 8 shows that the view moved back to the top instead of staying at
    // TopIndex 5.
    EXPECT_EQ(l.Pixel(100, 8), 0xBCDDFFu) << "the new row shows at the top";
}

// ---- sorting ----------------------------------------------------------------

TEST(ListBoxSort, OrdersAndFlagsTravelWithTheirItems) {
    struct Case {
        std::vector<const wchar_t*> texts;
        long order;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {{L"b", L"B", L"a"}, 0, {L"B", L"a", L"b"}},
        {{L"a", L"c", L"b"}, 1, {L"c", L"b", L"a"}},
        {{L"a", L"c", L"b"}, 2, {L"a", L"c", L"b"}},
        {{L"\u4E2D", L"z", L"\u00E9"}, 0, {L"z", L"\u00E9", L"\u4E2D"}},
    };
    // Order 0 sorts ascending, 1 descending, and 2 leaves the items unchanged. é (U+00E9) falls
    // between z and U+4E2D by code unit.
    for (const Case& c : cases) {
        List l;
        for (const wchar_t* t : c.texts) ASSERT_EQ(l.Add(t), S_OK);
        // The first added text is selected and checked. After the sort, both flags must sit on
        // whichever row now holds it.
        l.SetAt(kSelected, 1, Variant(true));
        l.SetAt(kChecked, 1, Variant(true));
        const std::wstring first = c.texts[0];
        ASSERT_EQ(l.Call(kSortItems, {ValV(c.order)}), S_OK);
        EXPECT_EQ(l.Texts(), c.expected);
        for (long i = 1; i <= 3; ++i) {
            EXPECT_EQ(l.Sel(i), l.Text(i) == first) << "row " << i;
            EXPECT_EQ(l.At(kChecked, i).ToBool(), l.Text(i) == first) << "row " << i;
        }
        EXPECT_EQ(l.Long(kSelCount), 1);
    }
}

TEST(ListBoxSort, AutoSortAndSortedLet) {
    List l;
    // With AcceptAutoSort on, the list is ascending after every add, not only at the end.
    l.Put(kAcceptAutoSort, Variant(true));
    for (const wchar_t* t : {L"d", L"b", L"c"}) {
        ASSERT_EQ(l.Add(t), S_OK);
        std::vector<std::wstring> now = l.Texts();
        EXPECT_TRUE(std::is_sorted(now.begin(), now.end()));
    }
    // Setting Sorted to 1 resorts descending at once: d, c, b.
    ASSERT_EQ(l.Put(kSorted, Variant(1L)), S_OK);
    EXPECT_EQ(l.Texts(), (std::vector<std::wstring>{L"d", L"c", L"b"}));
}

TEST(ListBoxSort, AHundredThousandItems) {
    List l;
    // UnRefresh holds off redraws during the 100000 adds.
    l.Put(kUnRefresh, Variant(true));
    const long n = 100000;
    for (long i = 0; i < n; ++i) {
        wchar_t t[16];
        // 7919 shares no factor with 100000 = 2^5 * 5^5, so (i * 7919) % n takes each value 0 to
        // 99999 once. After the sort, row i holds i - 1.
        swprintf(t, 16, L"%05ld", (i * 7919) % n);
        ASSERT_EQ(l.Add(t), S_OK);
        // Every third add is selected (rows 1, 4, 7 ...), and the count is taken before sorting.
        if (i % 3 == 0) l.SetAt(kSelected, i + 1, Variant(true));
    }
    const long selected = l.Long(kSelCount);
    ASSERT_EQ(l.Call(kSortItems, {ValV(0)}), S_OK);
    // Samples every 997th row, enough to see the order without reading all 100000.
    for (long i = 1; i <= n; i += 997) EXPECT_EQ(_wtol(l.Text(i).c_str()), i - 1);
    EXPECT_EQ(l.Long(kSelCount), selected);
    // Row 1 holds 00000, which came from add 1 (i = 0): selected.
    EXPECT_TRUE(l.Sel(1));
}

// ---- text files -----------------------------------------------------------

TEST(ListBoxFiles, RoundTripInTheAnsiCodePage) {
    const std::wstring dir = TempFolder();
    const std::wstring file = dir + L"\\items.txt";
    // The texts cover CJK, an ampersand, an empty text, a tab, a lone CR and an ideographic space.
    // The lone CR survives the round trip because only CR LF splits lines.
    const std::vector<const wchar_t*> texts = {L"\u4E2D\u6587\u6587\u672C", L"a & b", L"", L"tab\there", L"x\ry", L"\u3000end"};
    List l;
    for (const wchar_t* t : texts) ASSERT_EQ(l.Add(t), S_OK);
    ASSERT_EQ(l.CallText(kSaveToFile, file), S_OK);
    const std::string bytes = ReadBytes(file);
    // The expected bytes are the ANSI form of the CJK text, so this check holds only on a machine
    // with the code page named in the message.
    EXPECT_EQ(bytes.substr(0, 8), "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE") << "code page 936";
    EXPECT_NE(bytes.substr(bytes.size() - 3), "\r\n") << "nothing after the last text";
    List back;
    ASSERT_EQ(back.CallText(kFillByFile, file), S_OK);
    EXPECT_EQ(back.Texts(), std::vector<std::wstring>(texts.begin(), texts.end()));
    // A shorter list leaves none of the old bytes.
    List two;
    two.AddAll({L"a", L"b"});
    ASSERT_EQ(two.CallText(kSaveToFile, file), S_OK);
    // CR LF comes between texts and none at the end, and the longer old content is gone.
    EXPECT_EQ(ReadBytes(file), "a\r\nb");
    DeleteFileW(file.c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST(ListBoxFiles, FillByFileLines) {
    const std::wstring dir = TempFolder();
    const std::wstring file = dir + L"\\in.txt";
    struct Case {
        std::string bytes;
        std::vector<std::wstring> texts;
    };
    // A trailing CR LF adds an empty last item, and an empty file adds nothing. Lines are appended
    // after the existing "old" item.
    const Case cases[] = {
        {"a\r\nb\r\n", {L"old", L"a", L"b", L""}},
        {"", {L"old"}},
        {"one", {L"old", L"one"}},
    };
    for (const Case& c : cases) {
        WriteBytes(file, c.bytes);
        List l;
        l.AddAll({L"old"});
        l.Put(kUnRefresh, Variant(true));
        ASSERT_EQ(l.CallText(kFillByFile, file), S_OK);
        EXPECT_EQ(l.Texts(), c.texts);
        // FillByFile leaves UnRefresh False even though it was True before the call.
        EXPECT_FALSE(l.h.Get(kUnRefresh).ToBool()) << "left False";
    }
    List missing;
    // A missing file is not an error, and nothing is added.
    EXPECT_EQ(missing.CallText(kFillByFile, dir + L"\\none.txt"), S_OK);
    EXPECT_EQ(missing.Long(kListCount), 0);
    DeleteFileW(file.c_str());
    RemoveDirectoryW(dir.c_str());
}

TEST(ListBoxFiles, AFailingSaveKeepsTheOldFileAndSaysWhy) {
    const std::wstring dir = TempFolder();
    const std::wstring file = dir + L"\\keep.txt";
    WriteBytes(file, "old content");
    struct Case {
        const wchar_t* text;
        const wchar_t* why;
    };
    // Each text in row 2 cannot be saved. The save must fail before the target is touched.
    const Case cases[] = {
        {L"caf\u00E9 \u0E01", L"code page"},       // Thai has no place in code page 936
        {L"two\r\nlines", L"line break"},
    };
    for (const Case& c : cases) {
        List l;
        l.AddAll({L"fine", c.text});
        testctl::Call call;
        EXPECT_TRUE(FAILED(l.CallText(kSaveToFile, file, &call))) << c.why;
        // The error description names the failing row as "Item 2".
        EXPECT_NE(call.description().find(L"Item 2"), std::wstring::npos) << call.description();
        EXPECT_EQ(ReadBytes(file), "old content");
    }
    // A target that cannot be replaced (held open without sharing).
    HANDLE busy = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    List l;
    l.AddAll({L"new"});
    EXPECT_TRUE(FAILED(l.CallText(kSaveToFile, file)));
    CloseHandle(busy);
    EXPECT_EQ(ReadBytes(file), "old content");
    WIN32_FIND_DATAW fd;
    // A leftover .tmp file in the folder would be the copy from a failed replace.
    HANDLE find = FindFirstFileW((dir + L"\\*.tmp").c_str(), &fd);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "no temporary file left behind";
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    // A target whose folder does not exist also fails.
    EXPECT_TRUE(FAILED(l.CallText(kSaveToFile, dir + L"\\no\\such\\folder.txt")));
    DeleteFileW(file.c_str());
    RemoveDirectoryW(dir.c_str());
}

// The target is written as the system lets it be written: a read-only file is
// refused and stays as it was; any other keeps its attributes and its links.
TEST(ListBoxFiles, SaveKeepsTheTargetsAttributesAndRefusesReadOnly) {
    const std::wstring dir = TempFolder();
    const std::wstring file = dir + L"\\attr.txt";
    List l;
    l.AddAll({L"new", L"text"});
    struct Case {
        DWORD attributes;
        bool written;
    } cases[] = {
        {FILE_ATTRIBUTE_READONLY, false},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, false},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, true},
        {FILE_ATTRIBUTE_HIDDEN, true},
        {FILE_ATTRIBUTE_ARCHIVE, true},
    };
    // Each case resets the attributes and content first, then applies the case's attributes.
    for (const Case& c : cases) {
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteBytes(file, "old content, longer than the new");
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), c.attributes));
        const DWORD before = GetFileAttributesW(file.c_str());
        testctl::Call call;
        const HRESULT hr = l.CallText(kSaveToFile, file, &call);
        if (c.written) {
            EXPECT_EQ(hr, S_OK) << std::hex << c.attributes;
            EXPECT_EQ(ReadBytes(file), "new\r\ntext") << std::hex << c.attributes;
        } else {
            EXPECT_TRUE(FAILED(hr)) << std::hex << c.attributes;
            // The exception's scode carries the Win32 access-denied error as an HRESULT.
            EXPECT_EQ(call.excep.scode, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)) << std::hex << c.attributes;
            EXPECT_EQ(ReadBytes(file), "old content, longer than the new") << std::hex << c.attributes;
        }
        // The attributes are unchanged whether or not the file was written.
        EXPECT_EQ(GetFileAttributesW(file.c_str()), before) << std::hex << c.attributes;
        WIN32_FIND_DATAW fd;
        HANDLE find = FindFirstFileW((dir + L"\\*.tmp").c_str(), &fd);
        EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "no copy left behind";
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A second name of the same file sees the new text.
    const std::wstring link = dir + L"\\link.txt";
    // Creating a hard link can fail on some volumes. The link check then does not run.
    if (CreateHardLinkW(link.c_str(), file.c_str(), nullptr)) {
        List longer;
        longer.AddAll({L"a text longer than the one before it", L"and a second line"});
        ASSERT_EQ(longer.CallText(kSaveToFile, file), S_OK);
        // Reading the new text through the other name fails if the target was replaced by a new
        // file instead of being rewritten.
        EXPECT_EQ(ReadBytes(link), "a text longer than the one before it\r\nand a second line");
        DeleteFileW(link.c_str());
    }
    DeleteFileW(file.c_str());
    RemoveDirectoryW(dir.c_str());
}

// ---- stored keys ------------------------------------------------------------

TEST(ListBoxStored, SaveAndLoad) {
    {
        List l;
        Bag out;
        l.h.Save(out);
        // A new list's bag holds Sorted but has no VScroll or TopIndex entry.
        ASSERT_TRUE(out.Find(L"Sorted"));
        EXPECT_EQ(Variant(*out.Find(L"Sorted")).ToLong(-9), 0) << "every order is stored";
        EXPECT_FALSE(out.Find(L"VScroll"));
        EXPECT_FALSE(out.Find(L"TopIndex"));
    }
    {
        // A bag without "Sorted" reads as the order of a new list, not the
        // descending one its writing default would give.
        Bag in{{L"TopIndex", Variant(5L)}, {L"StyleCheckBox", Variant(true)}, {L"SelColor", Variant(255L)}};
        List l(&in);
        ASSERT_EQ(l.h.loadResult(), S_OK);
        EXPECT_EQ(l.Long(kSorted), 0);
        EXPECT_EQ(l.Long(kTopIndex), 5) << "the stored TopIndex lasts";
        EXPECT_TRUE(l.h.Get(kStyleCheckBox).ToBool());
        EXPECT_EQ(l.Long(kSelColor), 255);
        Bag out;
        l.h.Save(out);
        // TopIndex and StyleCheckBox differ from a new list's values, so both are written on save.
        ASSERT_TRUE(out.Find(L"TopIndex"));
        EXPECT_EQ(Variant(*out.Find(L"TopIndex")).ToLong(), 5);
        ASSERT_TRUE(out.Find(L"StyleCheckBox"));
        EXPECT_EQ(Variant(*out.Find(L"StyleCheckBox")).ToBool(), true);
    }
}

// ---- input ----------------------------------------------------------------

TEST(ListBoxInput, PressRulesSelect) {
    struct Step {
        int row;
        WPARAM keys;
        std::vector<long> selected;
        long anchorProbe;   // unused marker for readability
    };
    List l;
    l.AddAll({L"1", L"2", L"3", L"4", L"5", L"6"});
    // Even 17-pixel rows make Press land on the intended row.
    l.EvenRows();
    l.SetAt(kSelected, 1, Variant(true));
    l.SetAt(kSelected, 3, Variant(true));
    // Row 2 alone replaces the selected rows 1 and 3. Shift at row 5 fills 2 to 5 from anchor 2.
    // Shift at 3 keeps that fill. Control at 4 toggles only row 4. Shift at 6 fills 3 to 6 and
    // keeps row 2.
    const Step steps[] = {
        {2, 0, {2}, 0},
        {5, MK_SHIFT, {2, 3, 4, 5}, 0},
        {3, MK_SHIFT, {2, 3, 4, 5}, 0},      // nothing cleared, anchor now 3
        {4, MK_CONTROL, {2, 3, 5}, 0},       // inverted, anchor stays 3
        {6, MK_SHIFT, {2, 3, 4, 5, 6}, 0},   // from the anchor 3
        {3, MK_SHIFT, {2, 3, 4, 5, 6}, 0},
    };
    for (const Step& s : steps) {
        l.Press(s.row, s.keys);
        EXPECT_EQ(l.SelectedRows(), s.selected) << "row " << s.row << " keys " << s.keys;
        // ListIndex follows the pressed row in every step.
        EXPECT_EQ(l.Long(kListIndex), s.row);
    }
    // Without MultiSelect every press selects exactly its row.
    l.Put(kMultiSelect, Variant(false));
    l.Press(1, MK_SHIFT);
    EXPECT_EQ(l.SelectedRows(), std::vector<long>{1});
    l.Press(2, MK_CONTROL);
    EXPECT_EQ(l.SelectedRows(), std::vector<long>{2});
    // A right press selects too.
    l.h.sink().events.clear();
    l.Press(4, 0, 100, WM_RBUTTONDOWN);
    EXPECT_EQ(l.SelectedRows(), std::vector<long>{4});
    // MouseDown is the first event of the right press.
    std::vector<DISPID> ev = l.EventIds();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0], kEvMouseDown);
    // Below the last row: the selection is cleared and ItemClick has no item.
    l.Press(9);
    EXPECT_TRUE(l.SelectedRows().empty());
    // A press below the rows leaves ListIndex 0, not -1.
    EXPECT_EQ(l.Long(kListIndex), 0);
}

TEST(ListBoxInput, CheckColumnTogglesBeforeItemClick) {
    List l;
    l.Put(kStyleCheckBox, Variant(true));
    l.AddAll({L"1", L"2", L"3"});
    l.EvenRows();
    l.h.sink().events.clear();
    l.Press(3, 0, 15);   // 225 twips: in the check column
    // Both item events carry the pressed row's item.
    const Variant row3 = l.At(kItem, 3);
    // Event arguments are read from the record before EventIds clears it.
    for (const Sink::Event& e : l.h.sink().events)
        if (e.id == kEvItemChek || e.id == kEvItemClick) {
            ASSERT_EQ(e.args.size(), 1u);
            EXPECT_EQ(e.args[0].vt(), VT_DISPATCH) << e.id;
            EXPECT_EQ(e.args[0].get()->pdispVal, row3.get()->pdispVal) << e.id;
        }
    std::vector<DISPID> ev = l.EventIds();
    auto pos = [&](DISPID id) { return std::find(ev.begin(), ev.end(), id) - ev.begin(); };
    // If an event is missing, pos returns the event count, so a missing event also fails these
    // order checks.
    EXPECT_LT(pos(kEvMouseDown), pos(kEvItemChek));
    EXPECT_LT(pos(kEvItemChek), pos(kEvItemClick));
    EXPECT_TRUE(l.At(kChecked, 3).ToBool());
    EXPECT_EQ(l.Long(kCheckCount), 1);
    l.Press(3, 0, 17);   // 255 twips: only selects
    EXPECT_TRUE(l.At(kChecked, 3).ToBool());
    // x 3 lies in the check column again, so this press unchecks row 3.
    l.Press(3, 0, 3);
    EXPECT_FALSE(l.At(kChecked, 3).ToBool());
    ev = l.EventIds();
    EXPECT_NE(std::find(ev.begin(), ev.end(), kEvItemUnCheck), ev.end());
}

TEST(ListBoxInput, DoubleClickWheelAndDisabled) {
    List l;
    l.AddAll({L"1", L"2"});
    l.EvenRows();
    const HWND w = l.h.hwnd();
    l.h.sink().events.clear();
    // y 20 lies in row 2 (17 to 33).
    SendMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(50, 20));
    SendMessageW(w, WM_LBUTTONUP, 0, Point(50, 20));
    std::vector<DISPID> ev = l.EventIds();
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[0], kEvItemDblClick);
    EXPECT_EQ(l.Long(kListIndex), 2);
    // One notch of the wheel downward.
    SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), Point(50, 20));
    ev = l.EventIds();
    ASSERT_EQ(ev.size(), 1u);
    // EventIds emptied the record, and the wheel raised exactly one event.
    EXPECT_EQ(l.h.sink().events.size(), 0u);
    EXPECT_EQ(l.Long(kTopIndex), 1) << "the wheel scrolls nothing";
    // A disabled list takes no input.
    l.Put(kEnabled, Variant(false));
    l.Press(1);
    EXPECT_TRUE(l.SelectedRows().empty());
    EXPECT_TRUE(l.EventIds().empty());
}

TEST(ListBoxInput, HoverMarksTheRowUnderThePointerInTheCheckColumn) {
    List l;
    l.Put(kStyleCheckBox, Variant(true));
    l.AddAll({L"1", L"2", L"3"});
    l.EvenRows();
    const HWND w = l.h.hwnd();
    // (255 / 2 - 100) / 15 = (127 - 100) / 15 = 1 in integer arithmetic: the glyph's top pixel
    // within a 255-twip row.
    const int glyphTop = (255 / 2 - 100) / 15;
    auto hot = [&](int row) {   // the orange inner frame, against row 3's plain glyph
        // Row 3 is never under the pointer here, so its glyph serves as the plain reference.
        return l.Pixel(3, (row - 1) * 17 + glyphTop + 6) != l.Pixel(3, 2 * 17 + glyphTop + 6);
    };
    // y 22 is row 2, and ListIndex follows the pointer on a move.
    SendMessageW(w, WM_MOUSEMOVE, 0, Point(100, 17 + 5));
    EXPECT_EQ(l.Long(kListIndex), 2);
    EXPECT_TRUE(hot(2));
    EXPECT_FALSE(hot(1));
    // y 68 lies below three rows of 17 (51 pixels).
    SendMessageW(w, WM_MOUSEMOVE, 0, Point(100, 17 * 4));
    EXPECT_EQ(l.Long(kListIndex), 0) << "below the rows: TopIndex - 1";
    l.h.sink().events.clear();
    // Two hovers and a move inside must still give a single MouseHover.
    SendMessageW(w, WM_MOUSEHOVER, 0, Point(100, 5));
    SendMessageW(w, WM_MOUSEHOVER, 0, Point(100, 5));
    SendMessageW(w, WM_MOUSEMOVE, 0, Point(100, 5));
    SendMessageW(w, WM_MOUSELEAVE, 0, 0);
    // Leaving sets ListIndex back to -1 and clears the mark from row 1.
    EXPECT_EQ(l.Long(kListIndex), -1);
    EXPECT_FALSE(hot(1));
    std::vector<DISPID> ev = l.EventIds();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), 9), 1) << "MouseHover once per entry";
    EXPECT_EQ(std::count(ev.begin(), ev.end(), 10), 1) << "MouseLeave";
}

TEST(ListBoxInput, KeysArePassedOnByReference) {
    List l;
    l.AddAll({L"1"});
    l.h.sink().events.clear();
    // Down arrow raises KeyDown (id 6) but neither scrolls nor selects.
    SendMessageW(l.h.hwnd(), WM_KEYDOWN, VK_DOWN, 0);
    std::vector<DISPID> ev = l.EventIds();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0], 6) << "KeyDown";
    EXPECT_EQ(l.Long(kTopIndex), 1);
    EXPECT_TRUE(l.SelectedRows().empty()) << "no key moves the selection";
}

TEST(ListBoxItems, ItemAndListItemsLets) {
    List l;
    l.AddAll({L"a", L"b"});
    Variant item = l.At(kItem, 2);
    ASSERT_TRUE(item.get()->pdispVal);
    // Changing the returned item object alone does not reach the list's flags.
    testctl::Put(item.get()->pdispVal, kItemSelected, Variant(true));
    EXPECT_FALSE(l.Sel(2)) << "not until it goes back through Item";
    // Puts the item back at row 2 by reference, with the value first as in SetAt.
    VARIANT args[2] = {*item.get(), ValV(2)};
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{args, &put, 2, 1};
    // After the put the list takes the item's Selected, so SelCount becomes 1.
    ASSERT_EQ(l.h.d()->Invoke(kItem, IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &dp, nullptr, nullptr, nullptr), S_OK);
    EXPECT_TRUE(l.Sel(2));
    EXPECT_EQ(l.Long(kSelCount), 1);
    // Another collection: the count stays what it was.
    Ptr<IUnknown> other = Create(kCollection);
    VARIANT v;
    v.vt = VT_DISPATCH;
    v.pdispVal = other.As<IDispatch>(IID_IDispatch).get();
    DISPPARAMS one{&v, &put, 1, 1};
    ASSERT_EQ(l.h.d()->Invoke(kListItems, IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &one, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(l.Long(kListCount), 2);
    // Row 1 now maps to no item in the new collection and reads as empty text.
    EXPECT_EQ(l.Text(1), L"") << "a position without an item";
    // Refresh still succeeds while rows have no item behind them.
    EXPECT_EQ(l.Call(kRefresh), S_OK);
}

// ---- drawing ----------------------------------------------------------------

TEST(ListBoxDrawing, RowsSelectionBorderAndCheckGlyphs) {
    List l;   // 200 x 140 pixels
    // New items take the list's selection colour.
    l.Put(kSelColor, Variant(static_cast<long>(RGB(10, 200, 30))));
    // Empty captions leave only fills and the border in the sampled pixels.
    l.AddAll({L"", L"", L""});
    l.EvenRows();
    l.SetAt(kSelected, 2, Variant(true));
    ASSERT_EQ(l.Call(kRefresh), S_OK);
    // Column 0 is the border.
    EXPECT_EQ(l.Pixel(0, 60), 0x316AC5u) << "border";
    EXPECT_EQ(l.Pixel(100, 8), 0xFFFFFFu) << "row 1, not selected";
    // RGB(10, 200, 30) read back as 0xRRGGBB is 0x0AC81E.
    EXPECT_EQ(l.Pixel(100, 17 + 8), 0x0AC81Eu) << "row 2, selected (full row)";
    EXPECT_EQ(l.Pixel(5, 17 + 8), 0x0AC81Eu);
    // y 120 lies below three 17-pixel rows (51 pixels).
    EXPECT_EQ(l.Pixel(100, 120), 0xFFFFFFu) << "below the rows: back colour";
    // Not full-row, with check boxes: the fill starts at 230 + 15 twips.
    l.Put(kFullRowSelect, Variant(false));
    l.Put(kStyleCheckBox, Variant(true));
    l.SetAt(kChecked, 1, Variant(true));
    l.Call(kRefresh);
    EXPECT_EQ(l.Pixel(100, 17 + 8), 0x0AC81Eu);
    // 230 + 15 = 245 twips is about 16 pixels, so x 14 lies left of the fill.
    EXPECT_NE(l.Pixel(14, 17 + 8), 0x0AC81Eu) << "left of the fill";
    // Glyphs: frame at x = 2; the checked one carries green.
    const int glyphTop = (255 / 2 - 100) / 15;
    // A frame pixel of row 1's glyph at x 2.
    EXPECT_EQ(l.Pixel(2, glyphTop + 6), 0x1C5180u);
    bool green = false;
    for (int x = 3; x < 14; ++x)
        for (int y = glyphTop; y < glyphTop + 13; ++y) green = green || l.Pixel(x, y) == 0x21A121u;
    EXPECT_TRUE(green);
    // Redraws with glyphs, selection and the border give back what they make.
    l.Call(kRefresh);
    // Allows at most 2 GDI objects beyond the mark after 200 redraws, so each redraw must give
    // back what it creates.
    const int before = GdiHighWater();
    for (int i = 0; i < 200; ++i) l.Call(kRefresh);
    EXPECT_LE(GdiHighWater(), before + 2);
    // UnRefreshControl keeps the image.
    l.Put(kUnRefresh, Variant(true));
    l.SetAt(kSelected, 2, Variant(false));
    l.Call(kRefresh);
    // Row 2 still shows the old selection, because the image was not redrawn.
    EXPECT_EQ(l.Pixel(100, 17 + 8), 0x0AC81Eu);
}

// ---- the vertical bar ------------------------------------------------------

Variant Setting(const Variant& snapshot, const wchar_t* name) {
    // Looks the setting up by name on the snapshot's own dispatch.
    IDispatch* d = snapshot.get()->pdispVal;
    return testctl::Get(d, testctl::IdOf(d, name));
}

TEST(ListBoxBar, ScrollsTheRowsAndFollowsTheItemCount) {
    // 140 pixels at 15 twips each is 2100 twips, and 8 rows of 255 take 2040.
    List l;   // 2100 twips high: 8 rows of 255 fit
    for (int i = 1; i <= 20; ++i) ASSERT_EQ(l.Add(std::to_wstring(i)), S_OK);
    l.EvenRows();
    Variant s = l.h.Get(kVScroll);
    ASSERT_EQ(s.vt(), VT_DISPATCH);
    EXPECT_TRUE(Setting(s, L"Enabled").ToBool()) << "more rows than fit";
    // The hwnd setting comes back as a long and is widened to a window handle.
    const HWND bar = reinterpret_cast<HWND>(static_cast<LONG_PTR>(Setting(s, L"hwnd").ToLong()));
    ASSERT_TRUE(IsWindow(bar));
    EXPECT_EQ(GetParent(bar), l.h.hwnd());
    RECT r{};
    GetClientRect(bar, &r);
    // The bottom arrow steps the bar: the list shows row 2 at the top.
    l.SetAt(kSelected, 2, Variant(true));
    // Move, press and release 5 pixels above the bar's bottom edge, on the lower arrow.
    SendMessageW(bar, WM_MOUSEMOVE, 0, Point(5, r.bottom - 5));
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, r.bottom - 5));
    SendMessageW(bar, WM_LBUTTONUP, 0, Point(5, r.bottom - 5));
    // One step moves TopIndex from 1 to 2.
    EXPECT_EQ(l.Long(kTopIndex), 2);
    EXPECT_EQ(l.Pixel(100, 8), 0xBCDDFFu) << "row 2, selected, drawn first";
    // A press hits rows from the top row shown.
    l.Press(1);
    // Screen row 1 hits list row 2 while TopIndex is 2.
    EXPECT_EQ(l.SelectedRows(), std::vector<long>{2});
    // Few rows: the bar has nothing to scroll.
    l.Call(kClear);
    l.AddAll({L"a"});
    EXPECT_FALSE(Setting(l.h.Get(kVScroll), L"Enabled").ToBool());
    // With a single row, Max reads 1.
    EXPECT_EQ(Setting(l.h.Get(kVScroll), L"Max").ToLong(), 1);
}

TEST(ListBoxBar, VScrollSnapshotsAndSettings) {
    List l;
    Variant a = l.h.Get(kVScroll), b = l.h.Get(kVScroll);
    ASSERT_EQ(a.vt(), VT_DISPATCH);
    EXPECT_NE(a.get()->pdispVal, b.get()->pdispVal) << "a new object each time";
    struct Default {
        const wchar_t* name;
        long value;
    };
    // Defaults of a new list's bar, read with -99 for any that is missing.
    for (const Default& d : {Default{L"LargeChange", 5}, {L"ScrollHeight", 25}, {L"MouseInterval", 50},
                             {L"SmallChange", 1}, {L"WheelChange", 3}, {L"Min", 1}, {L"Max", 1}})
        EXPECT_EQ(Setting(a, d.name).ToLong(-99), d.value) << d.name;
    EXPECT_GT(Setting(a, L"Width").ToLong(), 200);
    IDispatch* snap = a.get()->pdispVal;
    testctl::Put(snap, testctl::IdOf(snap, L"LargeChange"), Variant(8L));
    // Changing one snapshot touches neither the other snapshot nor the bar itself.
    EXPECT_EQ(Setting(b, L"LargeChange").ToLong(), 5) << "the other snapshot";
    EXPECT_EQ(Setting(l.h.Get(kVScroll), L"LargeChange").ToLong(), 5) << "not the bar, until assigned";
    // Assigning the snapshot back applies its settings to the bar.
    ASSERT_EQ(l.Put(kVScroll, a), S_OK);
    EXPECT_EQ(Setting(l.h.Get(kVScroll), L"LargeChange").ToLong(), 8);
    EXPECT_FALSE(Setting(l.h.Get(kVScroll), L"UnRefreshControl").ToBool());
    VARIANT none;
    none.vt = VT_DISPATCH;
    none.pdispVal = nullptr;
    // A null object is refused.
    EXPECT_TRUE(FAILED(l.Put(kVScroll, Variant(none))));
    // The settings are stored with the list and come back on a load.
    Bag out;
    l.h.Save(out);
    ASSERT_TRUE(out.Find(L"VScroll"));
    // Loading from the saved bag brings the edited and default bar settings back.
    List back(&out);
    EXPECT_EQ(Setting(back.h.Get(kVScroll), L"LargeChange").ToLong(), 8);
    EXPECT_EQ(Setting(back.h.Get(kVScroll), L"ScrollHeight").ToLong(), 25);
}

// ---- the bar's property page ---------------------------------------------------

const CLSID kBarPage = {0x5D2EE836, 0x8DCC, 0x4678, {0x86, 0x18, 0x2C, 0x82, 0xF8, 0xDC, 0x7E, 0x4F}};
// Field windows in page order: Enabled, EnableWheel, LargeChange, Max, Min,
// MouseInterval, ScrollHeight, SmallChange, Value, WheelChange.
enum : int { kPgEnabled = 1001, kPgLarge = 1005, kPgMax = 1007, kPgInterval = 1011, kPgHeight = 1013,
             kPgValue = 1017, kPgWheel = 1019 };

// Hosts the bar's property page in a STATIC window. SetObjects runs before Activate, and
// Deactivate and SetObjects(0) run before release.
class BarPage {
public:
    explicit BarPage(std::vector<IUnknown*> objects) {
        host_ = CreateWindowExW(0, L"STATIC", L"page", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr,
                                nullptr, nullptr);
        page_ = Create(kBarPage).As<IPropertyPage>(IID_IPropertyPage);
        // Without the page nothing else is set up, and the destructor still destroys host_.
        if (!page_) return;
        page_->SetObjects(static_cast<ULONG>(objects.size()), objects.data());
        RECT r{0, 0, 400, 300};
        page_->Activate(host_, &r, TRUE);
    }
    ~BarPage() {
        if (page_) {
            page_->Deactivate();
            page_->SetObjects(0, nullptr);
        }
        page_ = {};
        DestroyWindow(host_);
    }
    IPropertyPage* page() const { return page_.get(); }
    HWND Field(int id) const {
        std::pair<int, HWND> find{id, nullptr};
        // EnumChildWindows visits all descendants. The callback stores the first matching control
        // id and returns FALSE to stop the walk.
        EnumChildWindows(
            host_,
            [](HWND c, LPARAM l) -> BOOL {
                auto* p = reinterpret_cast<std::pair<int, HWND>*>(l);
                if (GetDlgCtrlID(c) != p->first) return TRUE;
                p->second = c;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        return find.second;
    }
    std::wstring Text(int id) const {
        // 64 characters is more than these numeric fields hold.
        wchar_t buf[64] = {};
        GetWindowTextW(Field(id), buf, 64);
        return buf;
    }
    void Type(int id, const wchar_t* text) const { SetWindowTextW(Field(id), text); }

private:
    HWND host_ = nullptr;
    Ptr<IPropertyPage> page_;
};

// Reads a setting from a fresh snapshot of the list's bar.
long BarSetting(const List& l, const wchar_t* name) { return Setting(l.h.Get(kVScroll), name).ToLong(-99); }

TEST(ListBoxBarPage, LoadsTheFirstListAndAppliesWhatWasEdited) {
    List first, second;
    // 30 rows give the first list a range past 1, which shows in the Max field.
    for (int i = 0; i < 30; ++i) first.Add(L"x");
    {
        // The second list's WheelChange is set to 7, so it differs from the 3 the page loads from
        // the first list.
        Variant s = second.h.Get(kVScroll);
        testctl::Put(s.get()->pdispVal, testctl::IdOf(s.get()->pdispVal, L"WheelChange"), Variant(7L));
        ASSERT_EQ(second.Put(kVScroll, s), S_OK);
    }
    Ptr<IUnknown> other = Create(kCollection);
    // The collection in the middle has no bar, and the page loads its fields from the first list.
    BarPage p({first.h.unk(), other.get(), second.h.unk()});
    ASSERT_TRUE(p.page());
    EXPECT_EQ(SendMessageW(p.Field(kPgEnabled), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(p.Text(kPgLarge), L"5");
    EXPECT_EQ(p.Text(kPgInterval), L"50");
    EXPECT_EQ(p.Text(kPgHeight), L"25");
    EXPECT_EQ(p.Text(kPgWheel), L"3");
    EXPECT_NE(p.Text(kPgMax), L"1") << "the first list's range";
    p.Type(kPgLarge, L"8");
    p.Type(kPgValue, L"3");   // shown only
    ASSERT_EQ(p.page()->Apply(), S_OK);
    // The edited LargeChange reaches both lists, and the collection is passed over.
    for (const List* l : {&first, &second}) EXPECT_EQ(BarSetting(*l, L"LargeChange"), 8);
    EXPECT_EQ(BarSetting(second, L"WheelChange"), 7) << "a field not edited is not written";
    // The typed Value 3 is not applied, so Value stays 1.
    EXPECT_EQ(BarSetting(first, L"Value"), 1);

    struct Case {
        const wchar_t* text;
        long applied;
    };
    // 12.5 applies as 12 and 13.5 as 14: halves round to even.
    for (const Case& c : {Case{L"12.5", 12}, {L"13.5", 14}}) {
        p.Type(kPgHeight, c.text);
        ASSERT_EQ(p.page()->Apply(), S_OK);
        EXPECT_EQ(BarSetting(second, L"ScrollHeight"), c.applied) << c.text;
    }
    // A value its setting cannot take stops the apply at the first list.
    p.Type(kPgHeight, L"300");
    p.Type(kPgInterval, L"70");
    // The failure leaves both lists at ScrollHeight 14 and MouseInterval 50, so the valid 70 is
    // not applied either.
    EXPECT_TRUE(FAILED(p.page()->Apply()));
    for (const List* l : {&first, &second}) {
        EXPECT_EQ(BarSetting(*l, L"ScrollHeight"), 14);
        EXPECT_EQ(BarSetting(*l, L"MouseInterval"), 50);
    }
}

// ---- file lists ---------------------------------------------------------

struct Tree {
    // root is initialised before the constructor body runs, so every file lands in a fresh folder.
    std::wstring root = TempFolder();
    Tree() {
        for (const wchar_t* f : {L"a.txt", L"b.TXT", L"c.exe"}) WriteBytes(root + L"\\" + f, "x");
        WriteBytes(root + L"\\hidden.txt", "x");
        SetFileAttributesW((root + L"\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        WriteBytes(root + L"\\system.txt", "x");
        SetFileAttributesW((root + L"\\system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
        CreateDirectoryW((root + L"\\sub").c_str(), nullptr);
        WriteBytes(root + L"\\sub\\inner.txt", "x");
        // Two names of 150 characters push the file's full path past MAX_PATH (260).
        longName = root + L"\\" + std::wstring(150, L'n');
        CreateDirectoryW(longName.c_str(), nullptr);
        WriteBytes(longName + L"\\" + std::wstring(150, L'm') + L".txt", "x");
    }
    ~Tree() {
        SetFileAttributesW((root + L"\\hidden.txt").c_str(), 0);
        SetFileAttributesW((root + L"\\system.txt").c_str(), 0);
        for (const wchar_t* f : {L"a.txt", L"b.TXT", L"c.exe", L"hidden.txt", L"system.txt", L"sub\\inner.txt"})
            DeleteFileW((root + L"\\" + f).c_str());
        DeleteFileW((L"\\\\?\\" + longName + L"\\" + std::wstring(150, L'm') + L".txt").c_str());
        RemoveDirectoryW(longName.c_str());
        RemoveDirectoryW((root + L"\\sub").c_str());
        RemoveDirectoryW(root.c_str());
    }
    // Full path of the long folder, used by the constructor, the destructor and the class-walk
    // test.
    std::wstring longName;
};

// Sorts a copy, so the checks do not depend on listing order.
std::vector<std::wstring> SortedTexts(const List& l) {
    std::vector<std::wstring> t = l.Texts();
    std::sort(t.begin(), t.end());
    return t;
}

TEST(ListBoxFileList, FilesFoldersAndFilters) {
    Tree t;
    List l;
    l.Put(kPath, Variant(t.root));
    // ListType 1 lists Path's files. Hidden and system files both appear while ShowHidden is on.
    ASSERT_EQ(l.Put(kListType, Variant(1L)), S_OK);
    EXPECT_EQ(SortedTexts(l), (std::vector<std::wstring>{L"a.txt", L"b.TXT", L"c.exe", L"hidden.txt", L"system.txt"}));
    Variant item = l.At(kItem, 1);
    // Tag1 holds the row's full path, beginning with the root.
    EXPECT_EQ(testctl::Get(item.get()->pdispVal, kItemTag1).ToString().rfind(t.root + L"\\", 0), 0u);
    l.Put(kShowHidden, Variant(false));
    EXPECT_EQ(SortedTexts(l), (std::vector<std::wstring>{L"a.txt", L"b.TXT", L"c.exe", L"system.txt"}));
    l.Put(kDisplayEntirePath, Variant(true));
    EXPECT_EQ(l.Text(1).rfind(t.root + L"\\", 0), 0u);
    // ListType 2 lists folders: the long-named folder and sub, with no . or .. entries.
    ASSERT_EQ(l.Put(kListType, Variant(2L)), S_OK);
    const std::vector<std::wstring> folders = SortedTexts(l);
    ASSERT_EQ(folders.size(), 2u) << "no . or ..";
    // root\nnn... sorts before root\sub, so sub comes second.
    EXPECT_EQ(folders[1], t.root + L"\\sub");
    // A repaint request keeps the list and its selection.
    l.SetAt(kSelected, 1, Variant(true));
    l.Put(kSelColor, Variant(255L));
    EXPECT_TRUE(l.Sel(1));
    // Icons: every row shows its shell icon in the icon column.
    l.Put(kListType, Variant(1L));
    l.Call(kRefresh);
    int inked = 0;
    // Pixels 4 to 19 by 1 to 16 cover the first row's icon column.
    for (int x = 4; x < 20; ++x)
        for (int y = 1; y < 17; ++y) inked += l.Pixel(x, y) != 0xFFFFFFu;
    EXPECT_GT(inked, 0) << "the first row's icon";
    const int before = GdiHighWater();
    for (int i = 0; i < 100; ++i) l.Call(kRefresh);
    EXPECT_LE(GdiHighWater(), before + 2) << "cached icons are drawn, not made again";
    // A pattern inside the path is not a pattern.
    l.Put(kListType, Variant(1L));
    // "s*" is looked up as a literal folder name, which does not exist, so nothing is listed.
    l.Put(kPath, Variant(t.root + L"\\s*"));
    EXPECT_EQ(l.Long(kListCount), 0);
    l.Put(kListType, Variant(0L));
    EXPECT_EQ(l.Long(kListCount), 0);
}

TEST(ListBoxFileList, ClassWalksLongNamesButNoLinks) {
    Tree t;
    // A link back to the root: walked into it would loop.
    const std::wstring link = t.root + L"\\sub\\loop";
    // Creating a symbolic link can fail without the right privilege. The walk then runs on the
    // plain tree.
    const bool linked = CreateSymbolicLinkW(link.c_str(), t.root.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != FALSE;
    Ptr<IUnknown> unk = Create(kFile);
    ASSERT_TRUE(unk);
    Ptr<_clsFile> file = unk.As<_clsFile>(IID__clsFile);
    ASSERT_TRUE(file);
    SAFEARRAY* result = nullptr;
    Variant folder(t.root);
    // The result is a one-based array of BSTR paths. Each element is copied out by
    // SafeArrayGetElement and freed.
    ASSERT_EQ(file->EnumFiles(folder.get()->bstrVal, &result, VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE),
              S_OK);
    ASSERT_TRUE(result);
    LONG upper = 0;
    SafeArrayGetUBound(result, 1, &upper);
    std::vector<std::wstring> found;
    for (LONG i = 1; i <= upper; ++i) {
        BSTR b = nullptr;
        SafeArrayGetElement(result, &i, &b);
        found.emplace_back(b);
        SysFreeString(b);
    }
    SafeArrayDestroy(result);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found.size(), 6u) << "a, b, c, system, sub\\inner, the long one; not hidden";
    EXPECT_NE(std::find(found.begin(), found.end(), t.root + L"\\sub\\inner.txt"), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), t.longName + L"\\" + std::wstring(150, L'm') + L".txt"),
              found.end());
    if (linked) RemoveDirectoryW(link.c_str());
}

TEST(ListBoxFileList, WalksStopAtADepthLimit) {
    const std::wstring root = TempFolder();
    std::vector<std::wstring> folders;
    std::wstring at = root;
    // A chain 70 folders deep, with a file at depth 10 and another at depth 70.
    for (int depth = 1; depth <= 70; ++depth) {
        at += L"\\d";
        CreateDirectoryW(at.c_str(), nullptr);
        folders.push_back(at);
        if (depth == 10 || depth == 70) WriteBytes(at + L"\\f.txt", "x");
    }
    Ptr<_clsFile> file = Create(kFile).As<_clsFile>(IID__clsFile);
    SAFEARRAY* result = nullptr;
    Variant folder(root);
    ASSERT_EQ(file->EnumFiles(folder.get()->bstrVal, &result, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE),
              S_OK);
    LONG upper = -1;
    SafeArrayGetUBound(result, 1, &upper);
    SafeArrayDestroy(result);
    // An upper bound of 1 in a one-based array means exactly one path was found.
    EXPECT_EQ(upper, 1) << "the file 10 folders down, not the one 70 down";
    DeleteFileW((folders[9] + L"\\f.txt").c_str());
    DeleteFileW((folders[69] + L"\\f.txt").c_str());
    // Deepest first, so each folder is empty when removed.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryW(it->c_str());
    RemoveDirectoryW(root.c_str());
}

// ---- support classes ----------------------------------------------------

TEST(ListBoxClasses, CollectionHoldsReferences) {
    Ptr<IUnknown> unk = Create(kCollection);
    ASSERT_TRUE(unk);
    Ptr<_clsFastCollection> c = unk.As<_clsFastCollection>(IID__clsFastCollection);
    Ptr<IUnknown> a = Create(kListItem), b = Create(kListItem);
    Ptr<IDispatch> da = a.As<IDispatch>(IID_IDispatch), db = b.As<IDispatch>(IID_IDispatch);
    IDispatch* pa = da.get();
    IDispatch* pb = db.get();
    // Add takes a pointer to the item pointer. -1 appends, and 1 inserts at the front.
    c->Add(&pa, -1);
    c->Add(&pb, 1);
    c->Add(&pa, -1);   // twice: two slots
    long count = 0;
    c->get_Count(&count);
    // The slots now hold pb, pa, pa, so the count is 3.
    EXPECT_EQ(count, 3);
    long i = 1;
    IDispatch* got = nullptr;
    // Item 1 is pb. Item hands back a reference, which is released here.
    c->Item(&i, &got);
    EXPECT_EQ(got, pb);
    got->Release();
    i = 3;
    // Removing slot 3 drops one of the two pa slots.
    c->Remove(&i);
    i = 2;
    c->Item(&i, &got);
    EXPECT_EQ(got, pa) << "the other slot stays";
    got->Release();
    i = 9;
    // Index 9 is past the end, and the result is null.
    c->Item(&i, &got);
    EXPECT_EQ(got, nullptr);
    // The collection keeps its objects alive.
    da = Ptr<IDispatch>();
    a = Ptr<IUnknown>();
    i = 2;
    c->Item(&i, &got);
    ASSERT_TRUE(got);
    BSTR text = nullptr;
    Ptr<_nxListItem> item = Ptr<IDispatch>::Adopt(got).As<_nxListItem>(IID__nxListItem);
    EXPECT_EQ(item->get_Text(&text), S_OK);
    SysFreeString(text);
    long h = 0;
    item->get_Height(&h);
    // A new item's height is 255 twips.
    EXPECT_EQ(h, 255);
}

TEST(ListBoxClasses, TypeLibraryFlagsOfTheSupportClasses) {
    Ptr<ITypeLib> lib;
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(Library(), path, MAX_PATH);
    // REGKIND_NONE loads the type library from the module without registering it.
    ASSERT_EQ(LoadTypeLibEx(path, REGKIND_NONE, lib.Put()), S_OK);
    for (const CLSID* c : {&kListItem, &kCollection, &kFile}) {
        Ptr<ITypeInfo> info;
        ASSERT_EQ(lib->GetTypeInfoOfGuid(*c, info.Put()), S_OK);
        TYPEATTR* a = nullptr;
        info->GetTypeAttr(&a);
        EXPECT_EQ(a->wTypeFlags, 0x0B);
        info->ReleaseTypeAttr(a);
    }
}

}  // namespace
}  // namespace tvtest
