// Qd_ComboBox_Text from Kaldrien.ocx: its layout in both looks, the border
// and drop button pictures, the preset list (drop, pick), text and keys
// through the inner edit, the hover poll, refused values and stored
// properties.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "runtime/control/properties.h"
#include "tests/kaldrien/input_client.h"

namespace {

using namespace ktest;
using rt::control::MemoryPropertyBag;

// Member DISPIDs of the control's dual interface; the small values from kChange on are event
// DISPIDs, matched against what the test sink records.
enum : DISPID {
    kOpenCombo = 0x60030012, kGetDropdownWidth = 0x60030013, kSetDropdownWidth = 0x60030014,
    kComboxText = 0x68030011, kBackColor = 0x68030010, kAlignment = 0x6803000F, kFontSize = 0x6803000D,
    kPasswordChar = 0x6803000B, kAddItem = 0x6003002B, kRemoveItem = 0x6003002C, kListCount = 0x68030009,
    kListIndex = 0x68030008, kList = 0x68030007, kItemData = 0x68030006, kSelText = 0x68030004,
    kText = 0x68030003, kEnabled = 0x68030001, kClear = 0x60030035, kChWnd = 0x68030000,
    kChange = 1, kClick = 2, kDblClick = 3, kDropDown = 4, kKeyDown = 5, kKeyPress = 6, kKeyUp = 7,
    kMouseDown = 8, kMouseMove = 9, kMouseUp = 10, kResize = 11, kMouseLeave = 12, kMouseEnter = 13,
};
// Border colours read from drawings: the outer line idle and hovered, and the inner line.
constexpr DWORD kOuterIdle = Rgb(0xFFF8D9), kOuterHover = Rgb(0xFFE485), kInner = Rgb(0xD5A554);

// A control 2775 twips (185 pixels) wide from a bag with the given look
// (none: the key is left out).
std::unique_ptr<Hosted> Combo(const Server& server, int look = 0, Sink::Handler handler = {}, int widthPx = 185) {
    // This function's reference to the bag is dropped only after the control has loaded from it.
    MemoryPropertyBag* bag = MemoryPropertyBag::Create();
    // A negative look leaves the ComboxText key out, which tests the default look.
    if (look >= 0) bag->Append(L"ComboxText", *Variant(static_cast<long>(look)).get());
    // An empty stored text, so the control does not start out showing its instance name.
    bag->Append(L"Text", *Variant(L"").get());
    // The height is always 22 pixels; only the width varies.
    auto h = std::make_unique<Hosted>(server, kCombo, RECT{0, 0, widthPx, 22}, bag, std::move(handler));
    bag->Release();
    return h;
}

// A control's child windows sorted by window class.
struct Parts {
    HWND button = nullptr, edit = nullptr, list = nullptr;
};
Parts PartsOf(HWND control) {
    Parts p;
    // Walks only direct children; any child whose class is neither Edit nor ComboBox is taken as
    // the drop button, and a later child of the same kind overwrites an earlier one.
    for (HWND c = GetWindow(control, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(c, cls, 64);
        // lstrcmpiW returns 0 on a case-insensitive match.
        if (!lstrcmpiW(cls, L"Edit")) p.edit = c;
        else if (!lstrcmpiW(cls, L"ComboBox")) p.list = c;
        else p.button = c;
    }
    return p;
}
int WidthOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    // Outer width in screen pixels, borders included.
    return r.right - r.left;
}
COLORREF WindowPixel(HWND hwnd, int x, int y) {
    // Flushes any pending paint so the pixel read is the current picture.
    UpdateWindow(hwnd);
    HDC dc = GetDC(hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return RGB(GetBValue(c), GetGValue(c), GetRValue(c));   // as 0xRRGGBB
}

// Returns the HRESULT that Invoke stored in the Call, so callers can assert on it in one
// expression while the result and exception info stay in the Call.
HRESULT CallMethod(IDispatch* d, DISPID id, std::vector<VARIANT> args, Call& c) {
    testctl::Invoke(d, id, DISPATCH_METHOD, std::move(args), c);
    return c.hr;
}

class ComboTest : public ::testing::Test {
protected:
    // One server per test, shared by every control the test makes.
    Server server_;
};

TEST_F(ComboTest, LayoutInBothLooks) {
    auto narrow = Combo(server_, 0, {}, 20);
    // At 15 twips a pixel, 400 twips is 26.7 pixels, rounded to 27; 330 twips is exactly 22.
    EXPECT_EQ(narrow->ClientSize().cx, 27) << "300 twips become 400";
    EXPECT_EQ(narrow->ClientSize().cy, 22) << "and the height 330";

    auto c = Combo(server_, 0);
    EXPECT_FALSE(PartsOf(c->hwnd).list) << "the list box is made when first asked for";
    // Reading this property is what creates the list box.
    const long chWnd = c->Long(kChWnd);
    const Parts p = PartsOf(c->hwnd);
    ASSERT_TRUE(p.button && p.edit && p.list);
    // The handle is compared as the long the property returns.
    EXPECT_EQ(chWnd, static_cast<long>(reinterpret_cast<LONG_PTR>(p.list)));
    EXPECT_EQ(c->ClientSize().cx, 185);
    // 185 less 159 leaves 26 pixels for the drop button and borders.
    EXPECT_EQ(WidthOf(p.edit), 159) << "2388 twips in the list look";
    EXPECT_EQ(WidthOf(p.list), 183) << "placed under the control when made late: 2745 twips";
    EXPECT_TRUE(IsWindowVisible(p.button));
    EXPECT_FALSE(IsWindowVisible(p.list)) << "the list box itself stays hidden";
    // GW_HWNDNEXT follows the sibling order, which is the tab order for child windows.
    EXPECT_EQ(GetWindow(p.edit, GW_HWNDNEXT), p.list) << "last in the tab order, after the text";

    // Each of 1, 2 and -1 gives the text look; only 0 shows the drop button.
    for (long look : {1L, 2L, -1L}) {
        ASSERT_EQ(c->Put(kComboxText, Variant(look)), S_OK);
        EXPECT_FALSE(IsWindowVisible(p.button)) << look;
        // 2685 / 15 = 179 pixels: the edit takes the button's room.
        EXPECT_EQ(WidthOf(p.edit), 179) << "2685 twips in the text look";
    }
    ASSERT_EQ(c->Put(kComboxText, Variant(0L)), S_OK);
    EXPECT_TRUE(IsWindowVisible(p.button));
    EXPECT_EQ(WidthOf(p.edit), 159);
    // At least three text-look puts and one return to the list look each raise Resize; creation
    // may add more.
    EXPECT_GE(c->Count(kResize), 4) << "each look lays out";

    // A stored bag without the key gives the text look.
    auto plain = Combo(server_, -1);
    // The value read back for a bag without the key.
    EXPECT_EQ(plain->Long(kComboxText), 1);
    EXPECT_FALSE(IsWindowVisible(PartsOf(plain->hwnd).button));
    // Its drop button, when the look turns to the list look: shown, drawn,
    // placed, and first in the tab order although made after the text.
    ASSERT_EQ(plain->Put(kComboxText, Variant(0L)), S_OK);
    const Parts q = PartsOf(plain->hwnd);
    ASSERT_TRUE(q.button && q.edit);
    EXPECT_TRUE(IsWindowVisible(q.button));
    // GW_CHILD returns the first child in the order, so the late-made button is moved ahead of the
    // edit.
    EXPECT_EQ(GetWindow(plain->hwnd, GW_CHILD), q.button);
    EXPECT_EQ(WidthOf(q.edit), 159);
    // The 21-pixel button added to the 159-pixel edit leaves 5 pixels for borders in 185.
    EXPECT_EQ(WidthOf(q.button), 21);
    EXPECT_EQ(WindowPixel(q.button, 10, 9), 0x404040u) << "the triangle";
}

TEST_F(ComboTest, BordersAndDropButtonPictures) {
    auto c = Combo(server_, 0);
    Drawing px(c->d.get(), 185, 22);
    // Columns 0 and 184 are the outermost pixels; column 1 and row 20 lie on the inner line.
    EXPECT_EQ(px.At(0, 10), kOuterIdle);
    EXPECT_EQ(px.At(184, 10), kOuterIdle);
    EXPECT_EQ(px.At(1, 10), kInner);
    EXPECT_EQ(px.At(10, 20), kInner);
    EXPECT_EQ(px.At(10, 2), Rgb(0xEADECF)) << "the light line along the top";

    const Parts p = PartsOf(c->hwnd);
    EXPECT_EQ(WindowPixel(p.button, 10, 9), 0x404040u) << "the triangle";
    EXPECT_EQ(WindowPixel(p.button, 0, 10), 0xFFFFFFu) << "normal: on the button's white";
    // Hover is simulated by sending the message straight to the button, without moving the cursor.
    SendMessageW(p.button, WM_MOUSEMOVE, 0, Point(5, 5));
    EXPECT_EQ(WindowPixel(p.button, 0, 10), Rgb(0xB17F3C)) << "hot: blue edge";
    // The button's mouse move is also raised as the control's MouseMove event.
    EXPECT_EQ(c->Events().back(), kMouseMove);
    // A move over the edit is enough to end the button's hot look.
    SendMessageW(p.edit, WM_MOUSEMOVE, 0, Point(5, 5));
    EXPECT_EQ(WindowPixel(p.button, 0, 10), 0xFFFFFFu) << "over the text: normal again";
}

TEST_F(ComboTest, OpenComboTogglesAnyComboAndPickingFillsTheText) {
    auto c = Combo(server_, 0);
    Call r;
    ASSERT_EQ(CallMethod(c->d.get(), kAddItem, {*Variant(L"beta").get()}, r), S_OK);
    ASSERT_EQ(CallMethod(c->d.get(), kAddItem, {*Variant(L"gamma").get()}, r), S_OK);
    // The optional second argument is the insert index: 0 puts "alpha" ahead of "beta" and
    // "gamma".
    ASSERT_EQ(CallMethod(c->d.get(), kAddItem, {*Variant(L"alpha").get(), *Variant(0L).get()}, r), S_OK);
    EXPECT_EQ(PartsOf(c->hwnd).list, nullptr) << "the items wait for the list";
    // ListCount counts items held before any list window exists.
    EXPECT_EQ(c->Long(kListCount), 3);
    Call item;
    testctl::Invoke(c->d.get(), kList, DISPATCH_PROPERTYGET, {*Variant(short(0)).get()}, item);
    EXPECT_EQ(item.result.ToString(), L"alpha") << "Index 0 puts the item first";

    // Reading the handle makes the list; the same value is the argument OpenCombo takes.
    HWND list = reinterpret_cast<HWND>(static_cast<LONG_PTR>(c->Long(kChWnd)));
    VARIANT h = *Variant(c->Long(kChWnd)).get();
    ASSERT_EQ(CallMethod(c->d.get(), kOpenCombo, {h}, r), S_OK);
    EXPECT_TRUE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(c->Count(kDropDown), 1);
    ASSERT_EQ(CallMethod(c->d.get(), kOpenCombo, {h}, r), S_OK);
    EXPECT_FALSE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0)) << "the second call closes it";

    // Pressing the drop button opens it; a click on an item picks it.
    c->ClearEvents();
    const Parts p = PartsOf(c->hwnd);
    SendMessageW(p.button, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    // DropDown is raised before MouseDown.
    EXPECT_EQ(c->Events(), (std::vector<DISPID>{kDropDown, kMouseDown}));
    EXPECT_EQ(WindowPixel(p.button, 3, 2), Rgb(0xF6DCB2)) << "pressed: darker at the top";
    // The first member is cbSize, set by the brace initialiser as GetComboBoxInfo requires;
    // hwndList is the drop list's list box.
    COMBOBOXINFO info{sizeof info};
    ASSERT_TRUE(GetComboBoxInfo(list, &info));
    RECT item1{};
    // Item 1 is "beta", since "alpha" was inserted at index 0.
    SendMessageW(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item1));
    const LPARAM at = Point(item1.left + 3, item1.top + 2);
    c->ClearEvents();
    SendMessageW(info.hwndList, WM_MOUSEMOVE, 0, at);
    SendMessageW(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(info.hwndList, WM_LBUTTONUP, 0, at);
    // Lets messages posted by the pick reach the control before its events are read.
    Pump();
    std::vector<DISPID> picked;
    // Mouse events also arrive; only Change and Click matter to the pick's order.
    for (DISPID id : c->Events())
        if (id == kChange || id == kClick) picked.push_back(id);
    EXPECT_EQ(picked, (std::vector<DISPID>{kChange, kClick}));
    EXPECT_EQ(c->Get(kText).ToString(), L"beta");
    EXPECT_EQ(GetFocus(), p.edit);
    EXPECT_EQ(c->Get(kSelText).ToString(), L"beta") << "the whole text selected";
    // Picking sets the text, the selection, the focus and ListIndex together.
    EXPECT_EQ(c->Long(kListIndex), 1);
}

TEST_F(ComboTest, ListMembersAndTheHiddenListInTheTextLook) {
    // The text look: no drop button, but the list members still work.
    auto c = Combo(server_, 1);
    Call r;
    for (const wchar_t* item : {L"one", L"two", L"three"})
        ASSERT_EQ(CallMethod(c->d.get(), kAddItem, {*Variant(item).get()}, r), S_OK);
    auto itemText = [&](short i) {
        Call g;
        testctl::Invoke(c->d.get(), kList, DISPATCH_PROPERTYGET, {*Variant(i).get()}, g);
        return g.result.ToString();
    };
    auto put = [&](DISPID id, short i, const Variant& v) {
        VARIANT args[2] = {*v.get(), *Variant(i).get()};   // value last, as DISPPARAMS wants it first
        DISPID named = DISPID_PROPERTYPUT;
        // Two arguments, one named: a property put requires the value to be named
        // DISPID_PROPERTYPUT.
        DISPPARAMS dp{args, &named, 2, 1};
        // Called directly with no result, exception or argument-error pointers; only the HRESULT
        // is checked.
        return c->d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
    };
    // The data is set before the rename so the read below shows the rename keeps it.
    ASSERT_EQ(put(kItemData, 1, Variant(77L)), S_OK);
    ASSERT_EQ(put(kList, 1, Variant(L"TWO")), S_OK);
    EXPECT_EQ(itemText(1), L"TWO");
    Call data;
    testctl::Invoke(c->d.get(), kItemData, DISPATCH_PROPERTYGET, {*Variant(short(1)).get()}, data);
    EXPECT_EQ(data.result.ToLong(), 77) << "a renamed item keeps its data";
    // Removing "one" at index 0 shifts "TWO" down to index 0.
    ASSERT_EQ(CallMethod(c->d.get(), kRemoveItem, {*Variant(0L).get()}, r), S_OK);
    EXPECT_EQ(itemText(0), L"TWO");
    EXPECT_EQ(c->Long(kListCount), 2);

    // The text look still drops the hidden list under the control.
    VARIANT h = *Variant(c->Long(kChWnd)).get();
    ASSERT_EQ(CallMethod(c->d.get(), kOpenCombo, {h}, r), S_OK);
    HWND list = reinterpret_cast<HWND>(static_cast<LONG_PTR>(c->Long(kChWnd)));
    EXPECT_TRUE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0));
    // The second call closes the list again before Clear empties it.
    ASSERT_EQ(CallMethod(c->d.get(), kOpenCombo, {h}, r), S_OK);
    ASSERT_EQ(CallMethod(c->d.get(), kClear, {}, r), S_OK);
    EXPECT_EQ(c->Long(kListCount), 0);
}

// What the inner windows hold survives their move: from the hidden holder
// (members called before the control has a window) to the control's window,
// and back when the window goes and comes again.
TEST_F(ComboTest, TextListAndSelectionFollowTheInnerWindowsBetweenWindows) {
    // A control sited but without a window yet.
    auto d = server_.Create(kCombo.clsid);
    ASSERT_TRUE(d);
    testctl::Container box;
    // Sited only: the control has no window until Activate.
    ASSERT_EQ(box.Site(d.get(), false), S_OK);
    Call r;
    for (const wchar_t* item : {L"one", L"two"})
        ASSERT_EQ(CallMethod(d.get(), kAddItem, {*Variant(item).get()}, r), S_OK);
    // Items and text set while windowless must reach the windows made later.
    ASSERT_EQ(testctl::Put(d.get(), kText, Variant(L"windowless")), S_OK);
    HWND list = reinterpret_cast<HWND>(static_cast<LONG_PTR>(testctl::Get(d.get(), kChWnd).ToLong()));
    ASSERT_TRUE(list);
    // Item data and selection are set on the list window itself, to be checked after each move.
    SendMessageW(list, CB_SETITEMDATA, 1, 42);
    SendMessageW(list, CB_SETCURSEL, 1, 0);

    auto check = [&](HWND control, const wchar_t* text, DWORD selStart, DWORD selEnd, const char* when) {
        // Read first so the list exists before PartsOf looks for it.
        const long chWnd = testctl::Get(d.get(), kChWnd).ToLong();   // the list is made when asked for
        const Parts p = PartsOf(control);
        ASSERT_TRUE(p.edit && p.list && p.button) << when;
        wchar_t buf[64] = {};
        GetWindowTextW(p.edit, buf, 64);
        EXPECT_STREQ(buf, text) << when;
        DWORD a = 0, b = 0;
        SendMessageW(p.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(a, selStart) << when;
        EXPECT_EQ(b, selEnd) << when;
        EXPECT_EQ(SendMessageW(p.list, CB_GETCOUNT, 0, 0), 2) << when;
        EXPECT_EQ(SendMessageW(p.list, CB_GETCURSEL, 0, 0), 1) << when;
        EXPECT_EQ(SendMessageW(p.list, CB_GETITEMDATA, 1, 0), 42) << when;
        EXPECT_EQ(chWnd, static_cast<long>(reinterpret_cast<LONG_PTR>(p.list))) << when;
        EXPECT_EQ(testctl::Get(d.get(), kText).ToString(), text) << when;
    };

    ASSERT_EQ(box.Activate(RECT{0, 0, 185, 22}), S_OK);
    HWND first = box.ControlWindow();
    ASSERT_TRUE(first);
    // Text set by property leaves the selection at 0..0.
    check(first, L"windowless", 0, 0, "on the first window");

    // The window goes and comes again: once untouched meanwhile, once with
    // the list asked for while there is no window.
    ASSERT_EQ(testctl::Put(d.get(), kText, Variant(L"on the window")), S_OK);
    // A selection of 2..5 that must survive deactivation.
    SendMessageW(PartsOf(first).edit, EM_SETSEL, 2, 5);
    Ptr<IOleInPlaceObject> inPlace = Ptr<IUnknown>(d.get()).As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    ASSERT_TRUE(inPlace);
    // Two passes over deactivate and reactivate; the second reads the list while the control has
    // no window.
    for (const char* when : {"untouched", "asked while windowless"}) {
        HWND old = box.ControlWindow();
        ASSERT_EQ(inPlace->InPlaceDeactivate(), S_OK);
        // Deactivation destroys the control's window.
        EXPECT_FALSE(IsWindow(old)) << when;
        EXPECT_EQ(testctl::Get(d.get(), kText).ToString(), L"on the window") << when;
        // Only in the second pass, whose name starts with 'a'.
        if (when[0] == 'a') {
            EXPECT_EQ(testctl::Get(d.get(), kListCount).ToLong(), 2) << when;
        }
        ASSERT_EQ(box.Activate(RECT{0, 0, 185, 22}), S_OK);
        ASSERT_TRUE(box.ControlWindow()) << when;
        // The new window gets the same text, selection, list items, current selection and item
        // data.
        check(box.ControlWindow(), L"on the window", 2, 5, when);
    }
    box.Close();
}

TEST_F(ComboTest, TextTypingAndKeysWithHandlersThatChangeThem) {
    // Event arguments arrive by reference and in reverse order: KeyPress's only argument is
    // rgvarg[0], KeyDown's KeyCode is rgvarg[1], ahead of Shift.
    auto c = Combo(server_, 1, [](DISPID id, DISPPARAMS& p) {
        if (id == kKeyPress && *p.rgvarg[0].piVal == 'a') *p.rgvarg[0].piVal = 'z';
        if (id == kKeyDown && *p.rgvarg[1].piVal == VK_DELETE) *p.rgvarg[1].piVal = 0;   // swallowed
    });
    const Parts p = PartsOf(c->hwnd);
    c->ClearEvents();
    ASSERT_EQ(c->Put(kText, Variant(L"xy")), S_OK);
    EXPECT_EQ(c->Count(kChange), 1);
    ASSERT_EQ(c->Put(kText, Variant(L"xy")), S_OK);
    // Change is raised only when the text differs.
    EXPECT_EQ(c->Count(kChange), 1) << "the same text raises no Change";

    // The caret at the end, so a typed character is appended.
    SendMessageW(p.edit, EM_SETSEL, 2, 2);
    c->ClearEvents();
    SendMessageW(p.edit, WM_CHAR, 'a', 0);
    EXPECT_EQ(c->Get(kText).ToString(), L"xyz") << "the handler's key was typed";
    EXPECT_EQ(c->Events(), (std::vector<DISPID>{kKeyPress, kChange}));

    SendMessageW(p.edit, EM_SETSEL, 0, 0);
    // Delete at position 0 would remove 'x' if the zeroed key were used.
    SendMessageW(p.edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(c->Get(kText).ToString(), L"xyz") << "a zeroed key does nothing";
    SendMessageW(p.edit, WM_KEYUP, VK_DELETE, 0);
    // KeyUp is still raised for a key swallowed at KeyDown.
    EXPECT_EQ(c->Events().back(), kKeyUp);

    // Double-clicks: only on the control's own surface.
    c->ClearEvents();
    SendMessageW(p.edit, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(3, 3));
    SendMessageW(p.edit, WM_LBUTTONUP, 0, Point(3, 3));
    // A double-click on the edit raises no DblClick.
    EXPECT_EQ(c->Count(kDblClick), 0);
    SendMessageW(c->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(1, 1));
    SendMessageW(c->hwnd, WM_LBUTTONUP, 0, Point(1, 1));
    SendMessageW(c->hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(1, 1));
    SendMessageW(c->hwnd, WM_LBUTTONUP, 0, Point(1, 1));
    // A full click then a double-click on the control's own window raise one DblClick.
    EXPECT_EQ(c->Count(kDblClick), 1);
    EXPECT_EQ(c->Count(kClick), 0) << "Click only after a pick";
}

TEST_F(ComboTest, HoverPollLightsTheBorderAndLeavesOnce) {
    auto c = Combo(server_, 0);
    // Away from where other tests put their windows and the cursor; the
    // cursor is put back on every wait in case another process moved it.
    SetWindowPos(c->box.window(), nullptr, 520, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r{};
    GetWindowRect(c->hwnd, &r);
    // The control's centre in screen pixels.
    const POINT inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Polls with the message pump until the event has been raised count times, putting the cursor
    // back on every poll.
    auto waitWithCursorAt = [&](POINT at, DISPID id, int count) {
        return PumpUntil([&] {
            SetCursorPos(at.x, at.y);
            return c->Count(id) >= count;
        });
    };
    SetCursorPos(inside.x, inside.y);
    // A mouse move starts the hover poll.
    SendMessageW(c->hwnd, WM_MOUSEMOVE, 0, Point(90, 10));
    ASSERT_TRUE(waitWithCursorAt(inside, kMouseEnter, 2));
    EXPECT_EQ(Drawing(c->d.get(), 185, 22).At(0, 10), kOuterHover);
    // The last event's arguments, which are the cursor's screen coordinates.
    const auto& enter = c->sink->events.back().args;
    EXPECT_EQ(enter[0].ToLong(), inside.x) << "screen pixels";
    EXPECT_EQ(enter[1].ToLong(), inside.y);

    // The leftmost column and top row count as outside.
    ASSERT_TRUE(waitWithCursorAt({r.left, r.top}, kMouseLeave, 1));
    EXPECT_EQ(Drawing(c->d.get(), 185, 22).At(0, 10), kOuterIdle);
    EXPECT_EQ(c->Events().back(), kMouseLeave);
    EXPECT_EQ(c->sink->events.back().args[0].ToLong(), r.left);

    // Disabled: the look goes back at once and the poll ends.
    const int entered = c->Count(kMouseEnter);
    SetCursorPos(inside.x, inside.y);
    SendMessageW(c->hwnd, WM_MOUSEMOVE, 0, Point(90, 10));
    ASSERT_TRUE(waitWithCursorAt(inside, kMouseEnter, entered + 1));
    // Disabled while hovered.
    ASSERT_EQ(c->Put(kEnabled, Variant(false)), S_OK);
    EXPECT_EQ(Drawing(c->d.get(), 185, 22).At(0, 10), kOuterIdle);
    EXPECT_FALSE(IsWindowEnabled(c->hwnd));
    // The cursor is moved away so later tests do not start hovered.
    SetCursorPos(0, 0);
}

TEST_F(ComboTest, RefusedValuesKeepTheState) {
    auto c = Combo(server_, 0);
    // Each refused call must fail with DISP_E_EXCEPTION carrying this scode.
    struct Case { DISPID id; WORD flags; std::vector<VARIANT> args; HRESULT scode; };
    const Case cases[] = {
        {kRemoveItem, DISPATCH_METHOD, {*Variant(5L).get()}, CTL_E_ILLEGALFUNCTIONCALL},
        {kRemoveItem, DISPATCH_METHOD, {*Variant(70000L).get()}, DISP_E_OVERFLOW},
        {kAddItem, DISPATCH_METHOD, {*Variant(L"x").get(), *Variant(4L).get()}, CTL_E_ILLEGALFUNCTIONCALL},
        {kList, DISPATCH_PROPERTYGET, {*Variant(short(7)).get()}, CTL_E_INVALIDPROPERTYARRAYINDEX},
        // List(ListCount): one past the last item (the list is empty).
        {kList, DISPATCH_PROPERTYGET, {*Variant(short(0)).get()}, CTL_E_INVALIDPROPERTYARRAYINDEX},
        {kItemData, DISPATCH_PROPERTYGET, {*Variant(short(0)).get()}, CTL_E_INVALIDPROPERTYARRAYINDEX},
        {kItemData, DISPATCH_PROPERTYGET, {*Variant(short(-1)).get()}, CTL_E_INVALIDPROPERTYARRAYINDEX},
    };
    for (const Case& k : cases) {
        Call r;
        testctl::Invoke(c->d.get(), k.id, k.flags, k.args, r);
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << std::hex << k.id;
        EXPECT_EQ(r.excep.scode, k.scode) << std::hex << k.id;
    }
    struct PutCase { DISPID id; Variant value; DISPID read; };
    // Alignment 3 lies past the 1 and 2 accepted below; the password character must be a single
    // character; the font size must be above zero.
    const PutCase puts[] = {{kAlignment, Variant(3L), kAlignment}, {kPasswordChar, Variant(L"ab"), kPasswordChar},
                            {kFontSize, Variant(0.0f), kFontSize}, {kBackColor, Variant(0x7F000000L), kBackColor}};
    for (const PutCase& k : puts) {
        const Variant before = c->Get(k.read);
        Call r;
        EXPECT_EQ(testctl::Put(c->d.get(), k.id, k.value, &r), DISP_E_EXCEPTION) << std::hex << k.id;
        EXPECT_EQ(r.excep.scode, CTL_E_INVALIDPROPERTYVALUE) << std::hex << k.id;
        // Compared as strings so any property type can be checked the same way.
        EXPECT_EQ(c->Get(k.read).ToString(), before.ToString()) << std::hex << k.id;
    }
    // No refused AddItem added anything.
    EXPECT_EQ(c->Long(kListCount), 0);

    Call w;
    VARIANT width = *Variant(300L).get();
    testctl::Invoke(c->d.get(), kSetDropdownWidth, DISPATCH_METHOD, {width}, w);
    // True as a VARIANT_BOOL is -1.
    EXPECT_EQ(w.result.ToLong(), -1) << "True";
    EXPECT_EQ(testctl::Get(c->d.get(), kGetDropdownWidth).ToLong(), 300);
    // A new alignment makes the inner windows afresh: list, width and text stay.
    Call add;
    ASSERT_EQ(CallMethod(c->d.get(), kAddItem, {*Variant(L"kept").get()}, add), S_OK);
    ASSERT_EQ(c->Put(kText, Variant(L"typed")), S_OK);
    // Alignment 1 gives ES_RIGHT, as 2 gives ES_CENTER further down.
    ASSERT_EQ(c->Put(kAlignment, Variant(1L)), S_OK);
    EXPECT_EQ(GetWindowLongW(PartsOf(c->hwnd).edit, GWL_STYLE) & ES_RIGHT, ES_RIGHT);
    EXPECT_EQ(testctl::Get(c->d.get(), kGetDropdownWidth).ToLong(), 300);
    EXPECT_EQ(c->Long(kListCount), 1);
    EXPECT_EQ(c->Get(kText).ToString(), L"typed");
}

TEST_F(ComboTest, StoredPropertiesInTheirOrderWithBackColorThreeTimes) {
    // No bag: a new instance.
    auto fresh = std::make_unique<Hosted>(server_, kCombo, RECT{0, 0, 185, 22});
    EXPECT_EQ(fresh->Get(kText).ToString(), L"TestCtl1") << "a new instance shows its name";
    EXPECT_EQ(fresh->Long(kComboxText), 0) << "and the list look";
    ASSERT_EQ(fresh->Put(kBackColor, Variant(0x00FFFFFFL)), S_OK);
    ASSERT_EQ(fresh->Put(kAlignment, Variant(2L)), S_OK);
    ASSERT_EQ(fresh->Put(kPasswordChar, Variant(L"*")), S_OK);
    ASSERT_EQ(fresh->Put(kFontSize, Variant(12.0f)), S_OK);
    MemoryPropertyBag* bag = fresh->Save();
    // The exact key order, with BackColor written three times.
    EXPECT_EQ(Keys(bag), (std::vector<std::wstring>{L"Font", L"FontSize", L"BackColor", L"BackColor", L"BackColor",
                                                     L"Alignment", L"Text", L"PasswordChar", L"ComboxText"}));
    auto again = std::make_unique<Hosted>(server_, kCombo, RECT{0, 0, 185, 22}, bag);
    bag->Release();
    EXPECT_EQ(again->Long(kBackColor), 0xFFFFFF);
    EXPECT_EQ(again->Long(kAlignment), 2);
    EXPECT_EQ(again->Get(kPasswordChar).ToString(), L"*");
    // The instance name was saved as its text and is loaded back unchanged.
    EXPECT_EQ(again->Get(kText).ToString(), L"TestCtl1");
    EXPECT_EQ(again->Long(kComboxText), 0);
    EXPECT_EQ(again->Get(kFontSize).ToString(), L"12");
    const Parts p = PartsOf(again->hwnd);
    // Alignment 2 and the password character are applied to the edit's style and state.
    EXPECT_EQ(GetWindowLongW(p.edit, GWL_STYLE) & ES_CENTER, ES_CENTER);
    EXPECT_EQ(SendMessageW(p.edit, EM_GETPASSWORDCHAR, 0, 0), L'*');

    // FontSize is always written; a bag without it gives 9 points.
    MemoryPropertyBag* fontOnly = MemoryPropertyBag::Create();
    rt::control::FontDesc tahoma;
    tahoma.name = L"Tahoma";
    // The font itself is 12 points, yet the control's FontSize below still defaults to 9.
    tahoma.size = 12;
    IFont* font = rt::control::CreateFontObject(tahoma);
    ASSERT_TRUE(font);
    VARIANT fv;
    fv.vt = VT_UNKNOWN;
    fv.punkVal = font;
    fontOnly->Append(L"Font", fv);
    // This function's font reference is dropped once the font is in the bag.
    font->Release();
    auto plain = std::make_unique<Hosted>(server_, kCombo, RECT{0, 0, 185, 22}, fontOnly);
    fontOnly->Release();
    // FontSize does not come from the stored font's size.
    EXPECT_EQ(plain->Get(kFontSize).ToString(), L"9");
    MemoryPropertyBag* saved = plain->Save();
    // Written once even though the bag it loaded from had no such key.
    EXPECT_EQ(saved->Count(L"FontSize"), 1u);
    EXPECT_EQ(saved->Count(L"ComboxText"), 0u) << "the default look is left out";
    saved->Release();
}

}  // namespace
