// Qd_DTPicker through Kaldrien.ocx: its fixed height and minimum width, the
// date text and value, stored properties (the text always written), the
// text part's keys and mouse, hover, and the calendar panel: opening under
// the control, header steps, day picks and the today label.
#include <gtest/gtest.h>

#include <memory>

#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/kaldrien_ids.h"

namespace ktest {
namespace {

using namespace picker;

// Builds midnight of the given day as an OLE DATE; every time field of st stays zero.
DATE DateOf(int y, int m, int d) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    DATE date = 0;
    SystemTimeToVariantTime(&st, &date);
    return date;
}

// VAR_DATEVALUEONLY drops the time part and formats the date in the user's locale, which is what
// the control's text is compared with. If no string comes back, the result is empty.
std::wstring ShortDate(DATE d) {
    BSTR b = nullptr;
    VarBstrFromDate(d, LOCALE_USER_DEFAULT, VAR_DATEVALUEONLY, &b);
    std::wstring s = b ? b : L"";
    SysFreeString(b);
    return s;
}

DATE Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return DateOf(now.wYear, now.wMonth, now.wDay);
}

// Sets the type and the date directly on the wrapped VARIANT.
Variant DateVariant(DATE d) {
    Variant v;
    v.get()->vt = VT_DATE;
    v.get()->date = d;
    return v;
}

// The calendar panel of this thread (a tool window of our class).
HWND FindPanel() {
    struct Find {
        HWND found = nullptr;
    } f;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) -> BOOL {
            wchar_t cls[128] = {};
            GetClassNameW(h, cls, 128);
            if (wcsncmp(cls, L"Kaldrien.Calendar", 17) == 0) {
                reinterpret_cast<Find*>(p)->found = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// A cell's centre in panel pixels, from its place in twips.
LPARAM At(int leftTwips, int topTwips) { return MAKELPARAM((leftTwips + 127) / 15, (topTwips + 112) / 15); }

class Picker : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(lib_.module(), nullptr); }
    // The default rectangle is 160 by 22 pixels. No property bag is given, so the control starts
    // with its defaults.
    std::unique_ptr<Hosted> Make(RECT pos = {10, 10, 170, 32}) {
        auto h = std::make_unique<Hosted>(lib_, kPicker, pos, nullptr, Sink::Handler{}, L"Qd_DTPicker1");
        EXPECT_NE(h->hwnd, nullptr);
        return h;
    }
    // The drop button of a control 160 pixels wide lies at pixels 138 to 158.
    static void PressDrop(Hosted& h) {
        // Presses and releases at (145, 10), inside the drop button. Each call toggles the panel.
        h.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(145, 10));
        h.Send(WM_LBUTTONUP, 0, MAKELPARAM(145, 10));
    }
    // The first child of class Edit is the text part.
    static HWND Edit(const Hosted& h) { return FindWindowExW(h.hwnd, nullptr, L"Edit", nullptr); }
    Server lib_;
};

TEST_F(Picker, HeightIsFixedAndWidthHasAMinimum) {
    // A 10 by 50 pixel request is held to a client height of 22 pixels. The width is raised to the
    // 400-twip minimum: 400 / 15 = 26.67, rounded up to 27.
    auto h = Make({10, 10, 20, 60});
    RECT r{};
    GetClientRect(h->hwnd, &r);
    EXPECT_EQ(r.bottom, 22);
    EXPECT_EQ(r.right, 27) << "400 twips";
    auto wide = Make({10, 10, 170, 60});
    GetClientRect(wide->hwnd, &r);
    EXPECT_EQ(r.bottom, 22);
    EXPECT_EQ(r.right, 160);
    Picture p(*wide);
    EXPECT_EQ(p.At(0, 10), RGB(217, 248, 255)) << "the outer frame";
    EXPECT_EQ(p.At(138, 0), RGB(217, 248, 255));
    EXPECT_EQ(p.At(148, 11), RGB(64, 64, 64)) << "the drop button's arrow";
}

TEST_F(Picker, TextAndValue) {
    auto h = Make();
    EXPECT_EQ(h->Get(kText).ToString(), ShortDate(Today())) << "a new instance shows today";
    h->ClearEvents();
    ASSERT_EQ(h->Put(kValue, DateVariant(DateOf(2024, 3, 5))), S_OK);
    EXPECT_EQ(h->Get(kText).ToString(), ShortDate(DateOf(2024, 3, 5)));
    // Writing a new date raises Change once, and writing the same date again raises none.
    EXPECT_EQ(h->Count(kChange), 1);
    EXPECT_EQ(h->Get(kValue).get()->date, DateOf(2024, 3, 5));
    h->Put(kValue, DateVariant(DateOf(2024, 3, 5)));
    EXPECT_EQ(h->Count(kChange), 1) << "the same text: no Change";

    h->Put(kText, Variant(L"no date"));
    testctl::Call c;
    // With text that is not a date, reading Value fails with an exception whose scode is a type
    // mismatch, and the text is left as written.
    testctl::Invoke(h->d.get(), kValue, DISPATCH_PROPERTYGET, {}, c);
    EXPECT_EQ(c.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(c.excep.scode, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(h->Get(kText).ToString(), L"no date");
}

// The text part holds at most 255 characters, however long a text a caller
// writes: a megabyte of text or of selection replacements is cut, not kept
// for the edit to measure again at every change.
TEST_F(Picker, ALongTextIsCutToWhatTheTextPartHolds) {
    // 512 * 1024 wide characters, that is 524288 characters, make one megabyte.
    const std::wstring megabyte(512 * 1024, L'7');
    struct Case {
        const char* what;
        DISPID member;
        int times;
    } cases[] = {{"Text", kText, 1}, {"SelText", kSelText, 1}, {"SelText again and again", kSelText, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = Make();
        // The text is emptied first, so SelText replaces the selection of an empty text.
        ASSERT_EQ(h->Put(kText, Variant(L"")), S_OK);
        for (int i = 0; i < c.times; ++i) ASSERT_EQ(h->Put(c.member, Variant(megabyte)), S_OK);
        // Whichever member is written, and however often, only the first 255 characters remain.
        EXPECT_EQ(h->Get(kText).ToString(), megabyte.substr(0, 255));
    }
}

TEST_F(Picker, MoveDateCapReturnsTheDateAndRefusesWhatIsNoDayOfTheCalendar) {
    auto h = Make();
    struct Case {
        short year, month, day;
        HRESULT hr;
        DATE result;
    } cases[] = {
        {2024, 3, 5, S_OK, DateOf(2024, 3, 5)}, {2024, 9, 0, S_OK, 0},   // no day: 30 December 1899
        {2024, 2, 29, S_OK, DateOf(2024, 2, 29)}, {9999, 12, 31, S_OK, DateOf(9999, 12, 31)},
        {2023, 2, 29, DISP_E_EXCEPTION, 0},      {2024, 13, 1, DISP_E_EXCEPTION, 0},
        {2024, 0, 1, DISP_E_EXCEPTION, 0},       {50, 1, 1, DISP_E_EXCEPTION, 0},
    };
    // A day of 0 gives 0, and a nonexistent day, a month of 0 or 13, or year 50 gives an
    // exception. For example, 2024 is a leap year, so 29 February is accepted, while 29 February
    // 2023 is refused.
    for (const Case& k : cases) {
        short y = k.year, m = k.month, d = k.day;
        VARIANT args[3];
        // Each argument is passed by reference as a short, so the control could write back to y, m
        // and d. The checks after the call require that it does not.
        args[0].vt = args[1].vt = args[2].vt = VT_BYREF | VT_I2;
        args[0].piVal = &y;
        args[1].piVal = &m;
        args[2].piVal = &d;
        testctl::Call c;
        testctl::Invoke(h->d.get(), kMoveDateCap, DISPATCH_METHOD, {args[0], args[1], args[2]}, c);
        EXPECT_EQ(c.hr, k.hr) << k.year << "-" << k.month << "-" << k.day;
        if (k.hr == S_OK) {
            EXPECT_EQ(c.result.get()->date, k.result) << k.year << "-" << k.month << "-" << k.day;
        }
        EXPECT_EQ(y, k.year) << "arguments left unchanged";
        EXPECT_EQ(d, k.day);
    }
}

TEST_F(Picker, StoredPropertiesAlwaysHoldTheText) {
    auto h = Make();
    {
        Ptr<rt::control::MemoryPropertyBag> bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
        // Even a fresh control writes its Text, holding today's date. The default save lists
        // BackColor twice.
        EXPECT_EQ(Keys(bag.get()), (std::vector<std::wstring>{L"FontSize", L"BackColor", L"BackColor", L"Text"}))
            << "today's date is written too";
        EXPECT_EQ(Variant(*bag->Find(L"Text")).ToString(), ShortDate(Today()));
    }
    h->Put(kBackColor, Variant(0x00E0FFFFL));
    h->Put(kForeColor, Variant(0x00800000L));
    h->Put(kAlignment, Variant(2L));
    h->Put(kText, Variant(ShortDate(DateOf(2024, 9, 15))));
    h->Put(kPasswordChar, Variant(L"*"));
    h->Put(kToolTipText, Variant(L"日期"));
    h->Put(kFontSize, Variant(9.0f));
    Ptr<rt::control::MemoryPropertyBag> bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
    EXPECT_EQ(Keys(bag.get()), (std::vector<std::wstring>{L"Font", L"FontSize", L"ForeColor", L"BackColor", L"BackColor",
                                                           L"BackColor", L"Alignment", L"Text", L"PasswordChar",
                                                           L"ToolTipText"}));
    // A new instance loaded from the saved bag must read back every written value.
    Hosted loaded(lib_, kPicker, {10, 10, 170, 32}, bag.get());
    EXPECT_EQ(loaded.Get(kText).ToString(), ShortDate(DateOf(2024, 9, 15)));
    EXPECT_EQ(loaded.Get(kBackColor).ToLong(), 0x00E0FFFF);
    EXPECT_EQ(loaded.Get(kForeColor).ToLong(), 0x00800000);
    EXPECT_EQ(loaded.Get(kAlignment).ToLong(), 2);
    EXPECT_EQ(loaded.Get(kPasswordChar).ToString(), L"*");
    EXPECT_EQ(loaded.Get(kToolTipText).ToString(), L"日期");
    EXPECT_FLOAT_EQ(static_cast<float>(loaded.Get(kFontSize).ToDouble()), 9.0f);

    // One stored BackColor colours all three parts; no "Text" gives today.
    Ptr<rt::control::MemoryPropertyBag> one =
        Ptr<rt::control::MemoryPropertyBag>::Adopt(rt::control::MemoryPropertyBag::Create());
    VARIANT colour;
    colour.vt = VT_I4;
    colour.lVal = 0x0000FF00;
    one->Append(L"BackColor", colour);
    Hosted plain(lib_, kPicker, {10, 10, 170, 32}, one.get());
    EXPECT_EQ(plain.Get(kText).ToString(), ShortDate(Today()));
    EXPECT_EQ(plain.Get(kBackColor).ToLong(), 0x0000FF00);
    Picture p(plain);
    // The single stored BackColor is expected to reach this part too.
    EXPECT_EQ(p.At(130, 19), RGB(0, 255, 0)) << "the drop button's background";
}

TEST_F(Picker, TheTextPartForwardsKeysAndMouseAndAHandlerCancelsACharacter) {
    auto h = Make();
    h->Put(kText, Variant(L"a"));
    HWND edit = Edit(*h);
    ASSERT_NE(edit, nullptr);
    // KeyPress passes its character by reference as its only argument, and setting it to 0 cancels
    // the key. With the caret after "a", 'x' is dropped and 'y' goes in, giving "ay".
    h->sink = Sink::Make([](DISPID id, DISPPARAMS& p) {
        if (id == kKeyPress && *p.rgvarg[0].piVal == 'x') *p.rgvarg[0].piVal = 0;
    });
    h->sink->Connect(h->d.get(), kPicker.events);
    SendMessageW(edit, EM_SETSEL, 1, 1);
    SendMessageW(edit, WM_CHAR, 'x', 0);
    SendMessageW(edit, WM_CHAR, 'y', 0);
    EXPECT_EQ(h->Get(kText).ToString(), L"ay");
    SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    const auto* down = h->Last(kMouseDown);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->args[0].ToLong(), 1);
    // The text part's pixel (3, 4) times 15 gives (45, 60) twips. args[0], the button, is 1 for
    // the left button.
    EXPECT_FLOAT_EQ(static_cast<float>(down->args[2].ToDouble()), 45.0f) << "twips in the text part";
    EXPECT_FLOAT_EQ(static_cast<float>(down->args[3].ToDouble()), 60.0f);
    EXPECT_EQ(h->Count(kChange), 1);
    h->sink->Disconnect();
}

TEST_F(Picker, TheDropButtonOpensThePanelUnderTheControlAndClosesIt) {
    auto h = Make();
    h->Put(kText, Variant(ShortDate(DateOf(2024, 9, 15))));
    h->ClearEvents();
    PressDrop(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_TRUE(GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    const RECT control = h->ScreenRect();
    RECT r{};
    GetWindowRect(panel, &r);
    EXPECT_EQ(r.left, control.left);
    // The panel opens left-aligned directly below the control, 226 pixels wide.
    EXPECT_EQ(r.top, control.bottom);
    EXPECT_EQ(r.right - r.left, 226);
    // Pressing the drop button raises only MouseDown and MouseUp, and no Click.
    EXPECT_EQ(h->Events(), (std::vector<DISPID>{kMouseDown, kMouseUp}));
    PressDrop(*h);
    EXPECT_FALSE(IsWindowVisible(panel)) << "a second press closes it";
    PressDrop(*h);
    EXPECT_TRUE(IsWindowVisible(panel));
    SendMessageW(Edit(*h), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(Edit(*h), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_FALSE(IsWindowVisible(panel)) << "a press in the text closes it";
}

TEST_F(Picker, OnlyTheSurfaceRaisesDblClick) {
    auto h = Make();
    // Row 1 is the frame above the text part, which is the control's own surface.
    h->Click(60, 1);   // the frame above the text
    h->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(60, 1));
    h->Send(WM_LBUTTONUP, 0, MAKELPARAM(60, 1));
    EXPECT_EQ(h->Count(kDblClick), 1);
    h->ClearEvents();
    PressDrop(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    h->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(145, 10));   // the drop button: a second press
    h->Send(WM_LBUTTONUP, 0, MAKELPARAM(145, 10));
    EXPECT_EQ(h->Count(kDblClick), 0);
    // The double-click on the drop button counts as a second press: one MouseDown comes from
    // PressDrop and one from the double-click, and the panel closes.
    EXPECT_EQ(h->Count(kMouseDown), 2);
    EXPECT_FALSE(IsWindowVisible(panel));
}

TEST_F(Picker, PickingADayWritesItsDateThenClicks) {
    auto h = Make();
    h->Put(kText, Variant(ShortDate(DateOf(2024, 9, 15))));
    PressDrop(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    h->ClearEvents();
    // 20 September 2024: column 5, third row.
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(2520, 1370));
    // At adds 127 and 112 twips to reach a cell's centre: (2520 + 127) / 15 = 176 and (1370 + 112)
    // / 15 = 98 pixels.
    SendMessageW(panel, WM_LBUTTONUP, 0, At(2520, 1370));
    EXPECT_EQ(h->Get(kText).ToString(), ShortDate(DateOf(2024, 9, 20)));
    // The picked date is written first, raising Change, then Click follows and the panel closes.
    EXPECT_EQ(h->Events(), (std::vector<DISPID>{kChange, kClick}));
    EXPECT_FALSE(IsWindowVisible(panel));

    // A greyed cell (31 September) takes no press.
    PressDrop(*h);
    h->ClearEvents();
    // At(1080, 1930) is pixel (80, 136).
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(1080, 1930));
    SendMessageW(panel, WM_LBUTTONUP, 0, At(1080, 1930));
    EXPECT_TRUE(h->Events().empty());
    EXPECT_TRUE(IsWindowVisible(panel));

    // The today label picks today.
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(33, 173));
    SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(33, 173));
    EXPECT_EQ(h->Get(kText).ToString(), ShortDate(Today()));
    EXPECT_EQ(h->Events(), (std::vector<DISPID>{kChange, kClick}));
    EXPECT_FALSE(IsWindowVisible(panel));
}

TEST_F(Picker, HoldingTheMonthOnArrowStepsOnTheTimer) {
    auto h = Make();
    h->Put(kText, Variant(ShortDate(DateOf(2024, 9, 15))));
    PressDrop(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    Pump();
    // The highlighted 15th (column 0, third row) loses its highlight with the first step.
    const COLORREF marked = WindowPixel(panel, (120 + 10) / 15, (1370 + 10) / 15);
    EXPECT_EQ(marked, RGB(0x6F, 0xE2, 0xFD));
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(162, 12));   // ">" at (2400, 120)
    // The button is held down until the highlight moves, which shows the timer has stepped the
    // month at least once before release.
    EXPECT_TRUE(PumpUntil([&] { return WindowPixel(panel, (120 + 10) / 15, (1370 + 10) / 15) != marked; }));
    SendMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(162, 12));
    // 1 October 2024 is a Tuesday: column 2 of the first row.
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(1080, 810));
    // At(1080, 810) is pixel (80, 61).
    SendMessageW(panel, WM_LBUTTONUP, 0, At(1080, 810));
    EXPECT_EQ(h->Get(kText).ToString(), ShortDate(DateOf(2024, 10, 1)));
}

TEST_F(Picker, APressOutsideTheBoxAndThePanelClosesIt) {
    CursorLock lock;
    auto h = Make();
    PressDrop(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(IsWindowVisible(panel));
    const RECT r = h->ScreenRect();
    // The Cancel key (code 3) counts as a press; inside the box it does not close.
    auto cancel = [] {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = VK_CANCEL;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
    };
    SetCursorPos(r.left + 5, r.top + 5);
    // Reading the key state clears the flag of an earlier press, so only the presses sent below
    // count.
    GetAsyncKeyState(VK_CANCEL);   // forget earlier presses
    cancel();
    // With the cursor inside the box, the panel must stay open for the whole 300 milliseconds.
    EXPECT_FALSE(HappensWithin([&] { return !IsWindowVisible(panel); }, 300));
    // The cursor is moved 300 pixels to the right of the control, so it is over neither the box
    // nor the panel.
    SetCursorPos(r.right + 300, r.top + 5);
    cancel();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(panel); }));
}

TEST_F(Picker, HoverColoursTheOuterFrameAndLeaveComesOnce) {
    CursorLock lock;
    auto h = Make();
    const RECT r = h->ScreenRect();
    SetCursorPos(r.left + 60, r.top + 11);
    h->ClearEvents();
    // The cursor is first placed over the control on screen, then a move at the frame row is sent,
    // which is the surface.
    h->Send(WM_MOUSEMOVE, 0, MAKELPARAM(60, 1));   // the frame: the surface
    EXPECT_EQ(h->Events().front(), kMouseMove);
    EXPECT_GE(h->Count(kResize), 1) << "a move over the surface lays out";
    EXPECT_TRUE(PumpUntil([&] { return h->Count(kMouseEnter) >= 2; }));
    // Hovering changes the outer frame from RGB(217, 248, 255) to RGB(0x85, 0xE4, 0xFF), and
    // leaving restores it.
    EXPECT_EQ(Picture(*h).At(0, 10), RGB(0x85, 0xE4, 0xFF));
    SetCursorPos(r.right + 30, r.top + 5);
    EXPECT_TRUE(PumpUntil([&] { return h->Count(kMouseLeave) == 1; }));
    EXPECT_EQ(Picture(*h).At(0, 10), RGB(217, 248, 255));
    // MouseLeave's first argument is expected to equal the cursor's screen x, 30 pixels past the
    // control's right edge.
    EXPECT_EQ(h->Last(kMouseLeave)->args[0].ToLong(), r.right + 30);
}

}  // namespace
}  // namespace ktest
