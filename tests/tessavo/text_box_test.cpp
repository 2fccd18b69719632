// The text box through real window messages: its three edits and the
// switch between them, editing and line operations, the character filter,
// the password, legend and gutter pixels, stored keys, and a script host
// and ATL's host window driving it by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/script_host.h"
#include "tests/support/registered.h"
#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// Identifiers Hosted uses to create the control and to connect event sinks to its outgoing
// interface.
const CLSID kTextBox = {0x93CAC4EF, 0x27A8, 0x4937, {0xBB, 0x24, 0xEA, 0x26, 0x09, 0xC1, 0x79, 0x0F}};
const IID kTextBoxEvents = {0x652D3888, 0x5DD8, 0x4625, {0xAF, 0x60, 0xA6, 0x69, 0x11, 0x4E, 0xB4, 0x6B}};

// Dispatch ids of the control's properties and methods; Box passes them straight to Invoke, so
// only the script resolves members by name.
enum : DISPID {
    kHdc = 0x68030029, kText = 0x68030027, kForeColor = 0x68030026, kBackColor = 0x68030025,
    kEnabled = 0x68030022, kBorderColor = 0x6803001F, kLocked = 0x6803001E, kMaxLength = 0x6803001D,
    kMultiLine = 0x6803001C, kPassWordChar = 0x6803001B, kDisplayBorder = 0x6803001A, kScrollBars = 0x68030019,
    kSelStart = 0x68030018, kSelLength = 0x68030017, kSelText = 0x68030016, kLegendText = 0x68030015,
    kLegendAlignmentX = 0x68030014, kLegendAlignmentY = 0x68030013, kLegendAutosize = 0x68030012, kLegendBackColor1 = 0x68030011,
    kLegendBackColor2 = 0x68030010, kLegendGradient = 0x6803000F, kLegendForeColor = 0x6803000E,
    kLegendType = 0x6803000D, kLegendWidth = 0x6803000C, kLegendOrientation = 0x6803000B,
    kFirstVisibleLine = 0x68030008, kLineCount = 0x68030007, kFirstChar = 0x68030006, kLineLength = 0x68030005,
    kLineIndex = 0x68030004, kAuthorizedChars = 0x68030003, kLineNumber = 0x68030002,
    kUndo = 0x6003002B, kCopy = 0x6003002D, kCut = 0x6003002E, kPaste = 0x6003002F,
    kGetLineByCoords = 0x60030031, kGetCharByCoords = 0x60030032, kGetChar = 0x60030033, kGetLine = 0x60030034,
    kAppendLine = 0x60030035, kRefresh = 0x60030036, kGety = 0x60030038, kVScroll = 0x68030001,
};
// Event ids. TakeEvents reports each event as its decimal id, followed by its arguments in
// parentheses when it has any, so tests compare against std::to_wstring of these values.
enum : DISPID { kChangeEvent = 1, kClickEvent = 2, kKeyPressEvent = 6, kLegendMoveEvent = 19, kVScrolledEvent = 20,
               kHScrolledEvent = 21 };

// Argument VARIANTs for CallGet and Method: the int form is VT_I4 and the string form allocates a
// BSTR with SysAllocString.
VARIANT Arg(int v) { VARIANT a; a.vt = VT_I4; a.lVal = v; return a; }
// Long values are narrowed to int so they travel as VT_I4 as well.
VARIANT Arg(long v) { return Arg(static_cast<int>(v)); }
VARIANT Arg(const wchar_t* s) { VARIANT a; a.vt = VT_BSTR; a.bstrVal = SysAllocString(s); return a; }
// VT_ERROR holding DISP_E_PARAMNOTFOUND is the IDispatch convention for an omitted optional
// argument, so the control falls back to its own default, such as the caret's line in
// LineOperations.
VARIANT Missing() { VARIANT a; a.vt = VT_ERROR; a.scode = DISP_E_PARAMNOTFOUND; return a; }

// The control's edit windows, in creation order (2, 1, 0), and the shown one.
std::vector<HWND> Edits(HWND control) {
    std::vector<HWND> r;
    // Only direct children are visited, in z-order, and the class name is compared without regard
    // to case.
    for (HWND c = GetWindow(control, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(c, cls, 16);
        if (lstrcmpiW(cls, L"Edit") == 0) r.push_back(c);
    }
    return r;
}
// Returns the one visible edit, or nullptr when none is visible; a second visible edit records a
// failure, but the loop goes on and the last one found wins.
HWND ShownEdit(HWND control) {
    HWND shown = nullptr;
    for (HWND e : Edits(control))
        if (IsWindowVisible(e)) {
            EXPECT_EQ(shown, nullptr) << "one edit shown at a time";
            shown = e;
        }
    return shown;
}
// Index of an edit by its style: 0 single line, 1 wrapped, 2 scrolled.
int EditKind(HWND e) {
    const LONG s = GetWindowLongW(e, GWL_STYLE);
    // Only ES_MULTILINE and WS_HSCROLL decide; a multiline edit without a horizontal bar counts as
    // the wrapped one.
    if (!(s & ES_MULTILINE)) return 0;
    return (s & WS_HSCROLL) ? 2 : 1;
}
std::wstring WindowText(HWND h) {
    // The buffer leaves room for the terminator; the resize then keeps only the characters
    // GetWindowTextW reports copying, which drops the terminator.
    std::wstring t(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    t.resize(static_cast<size_t>(GetWindowTextW(h, t.data(), static_cast<int>(t.size()))));
    return t;
}
void Type(HWND edit, const std::wstring& s) {
    // Each character goes as WM_CHAR with a repeat count of 1 and no WM_KEYDOWN or WM_KEYUP, so
    // only character handling such as KeyPress and the filter is exercised; "\r" arrives as an
    // Enter character.
    for (wchar_t c : s) SendMessageW(edit, WM_CHAR, c, 1);
}
void SetClipboard(HWND owner, const std::wstring& s) {
    // ASSERT_TRUE in a void helper returns only from the helper, so a clipboard that cannot be
    // opened leaves it unchanged without stopping the calling test.
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // The size includes the terminating null that CF_UNICODETEXT text needs; once SetClipboardData
    // accepts the handle the system owns it, so it is not freed here.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(g), s.c_str(), (s.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(g);
    SetClipboardData(CF_UNICODETEXT, g);
    CloseClipboard();
}
// A clipboard that cannot be opened and one without Unicode text both yield an empty string.
std::wstring ClipboardText(HWND owner) {
    std::wstring r;
    if (!OpenClipboard(owner)) return r;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        r = static_cast<const wchar_t*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return r;
}

// A text box in the test container, loaded from stored keys so that its
// window procedure runs (or a new instance with no bag).
struct Box : Hosted {
    // A null bag makes a new instance; pos is the control's rectangle in the container.
    explicit Box(const Bag* bag, RECT pos = {0, 0, 320, 240}) : Hosted(kTextBox, kTextBoxEvents, bag, pos) {}
    std::wstring Text() const { return Get(kText).ToString(); }
    long Long(DISPID id) const { return Get(id).ToLong(); }
    // Reads a property that takes arguments, such as FirstChar(line); a result other than S_OK is
    // recorded with the id in hex, and whatever result came back is still returned.
    Variant CallGet(DISPID id, std::vector<VARIANT> args) const {
        testctl::Call c;
        testctl::Invoke(d(), id, DISPATCH_PROPERTYGET, std::move(args), c);
        EXPECT_EQ(c.hr, S_OK) << std::hex << id;
        return c.result;
    }
    // Invokes id as a method through Hosted::Call and returns what it produced in r.
    Variant Method(DISPID id, std::vector<VARIANT> args = {}) const {
        Variant r;
        EXPECT_EQ(Call(id, std::move(args), std::addressof(r)), S_OK) << std::hex << id;
        return r;
    }
};

TEST(TextBox, NewInstanceIsSingleLineWithBothBars) {
    Box b(nullptr);
    ASSERT_TRUE(b.d());
    EXPECT_EQ(b.Long(kMultiLine), 0);
    // 3 is both bars, the value a new instance starts with.
    EXPECT_EQ(b.Long(kScrollBars), 3);
    EXPECT_EQ(Edits(b.hwnd()).size(), 3u) << "the three edits live in the control's window";
    HWND shown = ShownEdit(b.hwnd());
    ASSERT_TRUE(shown);
    EXPECT_EQ(EditKind(shown), 0);
    RECT r{};
    GetWindowRect(shown, &r);
    // Converts the edit's two screen corners into the control's client coordinates.
    MapWindowPoints(nullptr, b.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 3) << "45 twips in";
    EXPECT_EQ(r.top, 2) << "30 twips down";
}

// MultiLine and ScrollBars pick the shown edit; the text and the selection
// move with every switch.
TEST(TextBox, SwitchingKeepsTextAndSelection) {
    Box b(nullptr);
    ASSERT_EQ(b.Put(kText, Variant(L"alpha beta")), S_OK);
    ASSERT_EQ(b.Put(kSelStart, Variant(2L)), S_OK);
    ASSERT_EQ(b.Put(kSelLength, Variant(3L)), S_OK);
    // One property put and what must follow it: the EditKind shown and the MultiLine value read
    // back.
    struct Step {
        DISPID id;
        long value;
        int shown;
        bool multi;
    } steps[] = {
        {kScrollBars, 2, 0, false}, {kMultiLine, -1, 1, true}, {kScrollBars, 3, 2, true},
        {kMultiLine, 0, 0, false},  {kScrollBars, 0, 0, false}, {kMultiLine, -1, 1, true},
        {kScrollBars, 0, 2, true},  {kScrollBars, 7, 2, true},  {kScrollBars, 2, 1, true},
    };
    // With MultiLine off the single-line edit shows whatever ScrollBars is. With it on, ScrollBars
    // 0 gives the wrapped edit when MultiLine was the last put but the scrolled one when
    // ScrollBars was; 7 gives the scrolled edit, 2 the wrapped and 3 the scrolled.
    for (const Step& s : steps) {
        // MultiLine is put as a boolean, so -1 stands only for true; every other id is put as a
        // long.
        ASSERT_EQ(b.Put(s.id, s.id == kMultiLine ? Variant(s.value != 0) : Variant(s.value)), S_OK);
        HWND shown = ShownEdit(b.hwnd());
        ASSERT_TRUE(shown);
        EXPECT_EQ(EditKind(shown), s.shown) << std::hex << s.id << " " << s.value;
        EXPECT_EQ(b.Long(kMultiLine) != 0, s.multi);
        EXPECT_EQ(WindowText(shown), L"alpha beta");
        EXPECT_EQ(b.Long(kSelStart), 2) << "the selection came along";
        // SelStart 2 with SelLength 3 on "alpha beta" covers offsets 2 to 4, "pha".
        EXPECT_EQ(b.Get(kSelText).ToString(), L"pha");
    }
}

// Typing through real messages in each edit reaches Text and raises Change;
// a KeyPress handler that clears KeyAscii keeps the character out.
TEST(TextBox, TypingInEachModeAndSwallowedKeys) {
    Box b(nullptr);
    // Clears the by-reference VT_I2 KeyAscii of a KeyPress for 'x'; any other event or argument
    // shape is left alone.
    Ptr<Sink> swallow = Sink::Make([](DISPID id, DISPPARAMS& p) {
        if (id == kKeyPressEvent && p.cArgs == 1 && p.rgvarg[0].vt == (VT_BYREF | VT_I2) && *p.rgvarg[0].piVal == 'x')
            *p.rgvarg[0].piVal = 0;
    });
    ASSERT_EQ(swallow->Connect(b.unk(), kTextBoxEvents), S_OK);
    struct Mode {
        bool multi;
        long bars;
    } modes[] = {{false, 3}, {true, 2}, {true, 3}};
    for (const Mode& m : modes) {
        ASSERT_EQ(b.Put(kMultiLine, Variant(m.multi)), S_OK);
        ASSERT_EQ(b.Put(kScrollBars, Variant(m.bars)), S_OK);
        // Emptying the text may raise its own Change, so the events are drained before typing.
        ASSERT_EQ(b.Put(kText, Variant(L"")), S_OK);
        b.TakeEvents();
        HWND e = ShownEdit(b.hwnd());
        Type(e, L"axb");
        EXPECT_EQ(b.Text(), L"ab") << m.multi << m.bars;
        const auto events = b.TakeEvents();
        // "axb" gives two changes, one for 'a' and one for 'b'; the swallowed 'x' raises none.
        EXPECT_EQ(std::count(events.begin(), events.end(), std::to_wstring(kChangeEvent)), 2) << "one per change";
    }
    // The sink is disconnected while the control still exists.
    swallow->Disconnect();
}

// The line members on "ab" CR LF "cd" CR LF "ef", caret in "cd".
TEST(TextBox, LineOperations) {
    Box b(nullptr);
    b.Put(kMultiLine, Variant(true));
    b.Put(kText, Variant(L"ab\r\ncd\r\nef"));
    // Offset 5 puts the caret between 'c' and 'd': offsets 0-1 are "ab", 2-3 the first CR LF, 4-5
    // "cd", 6-7 the second CR LF and 8-9 "ef".
    b.Put(kSelStart, Variant(5L));
    EXPECT_EQ(b.Long(kLineCount), 3);
    struct Case {
        DISPID id;
        std::vector<VARIANT> args;
        long expected;
    } cases[] = {
        {kLineIndex, {Missing()}, 2},         {kLineIndex, {Arg(8)}, 3},
        {kFirstChar, {Missing()}, 4},         {kFirstChar, {Arg(2)}, 8},        {kFirstChar, {Arg(3)}, -1},
        {kLineLength, {Missing(), Missing()}, 2}, {kLineLength, {Arg(5), Missing()}, 2},
        {kLineLength, {Arg(-1), Arg(0)}, 2},
    };
    // LineIndex gives 1-based lines: 2 for the caret and 3 for offset 8 ('e'). FirstChar gives
    // offsets: 4 for the caret's line, 8 for an argument of 2 and -1 for 3, which is past the last
    // line. Each LineLength form lands on a two-character line.
    for (Case& c : cases) EXPECT_EQ(b.CallGet(c.id, c.args).ToLong(), c.expected) << std::hex << c.id;
    struct Line {
        long n;
        const wchar_t* text;
    } lines[] = {{1, L"ab"}, {3, L"ef"}, {4, L""}, {0, L""}};
    // GetLine counts from 1; 0 and 4 fall outside the three lines and answer "".
    for (const Line& l : lines) EXPECT_EQ(b.Method(kGetLine, {Arg(l.n)}).ToString(), l.text) << l.n;
    struct Char {
        long n;
        const wchar_t* text;
    } chars[] = {{1, L"a"}, {3, L"\r"}, {10, L"f"}, {0, L""}, {11, L""}};
    // GetChar counts from 1 as well: 3 is the first CR and 10 the final 'f'; 0 and 11 fall outside
    // the ten characters.
    for (const Char& c : chars) EXPECT_EQ(b.Method(kGetChar, {Arg(c.n)}).ToString(), c.text) << c.n;
    // LineNumber 3 moves the caret to offset 8, the start of "ef".
    ASSERT_EQ(b.Put(kLineNumber, Variant(3L)), S_OK);
    EXPECT_EQ(b.Long(kSelStart), 8);
    for (long n : {4L, 0L}) {
        ASSERT_EQ(b.Put(kLineNumber, Variant(n)), S_OK);
        EXPECT_EQ(b.Long(kSelStart), 8) << n << " is no line: nothing moves";
    }
    // The top-left point lies in the first line, which is reported as 0.
    EXPECT_EQ(b.Method(kGetLineByCoords, {Arg(0), Arg(0)}).ToLong(), 0);
    // On this text Gety's answer has a single character before its "  /  " separator.
    EXPECT_EQ(b.Method(kGety).ToString().find(L"  /  "), 1u);
}

// Empty lines (GetLine with a line length of 0), lines past 65,535
// characters and positions past the 16 bits of the edit's answer; Chinese.
TEST(TextBox, EmptyLinesLongTextsAndChinese) {
    Box b(nullptr);
    b.Put(kMultiLine, Variant(true));
    std::wstring big;
    for (int i = 0; i < 10000; ++i) big += L"line" + std::to_wstring(i % 10) + L"\r\n";   // 70,000 characters
    big += L"\r\n";
    big += std::wstring(5000, L'x') + L"\r\n\x4E2D\x6587\x884C";
    b.Put(kText, Variant(big.c_str()));
    EXPECT_EQ(b.Long(kLineCount), 10003);
    EXPECT_EQ(b.Method(kGetLine, {Arg(10001)}).ToString(), L"") << "an empty line";
    EXPECT_EQ(b.Method(kGetLine, {Arg(10002)}).ToString().size(), 5000u);
    EXPECT_EQ(b.Method(kGetLine, {Arg(10003)}).ToString(), L"\x4E2D\x6587\x884C");
    // Counting from 1, big.size() is the last character.
    EXPECT_EQ(b.Method(kGetChar, {Arg(static_cast<long>(big.size()))}).ToString(), L"\x884C");
    const long last = static_cast<long>(big.size()) - 3;
    EXPECT_EQ(b.CallGet(kFirstChar, {Arg(10002)}).ToLong(), last);
    EXPECT_EQ(b.CallGet(kLineIndex, {Arg(last + 1)}).ToLong(), 10003);
    // Near the end the edit answers positions past its 16 bits.
    b.Put(kFirstVisibleLine, Variant(9995L));
    const long top = b.Long(kFirstVisibleLine);
    ASSERT_GT(top, 9900);
    const long topChar = b.CallGet(kFirstChar, {Arg(top)}).ToLong();
    ASSERT_GT(topChar, 65535);
    // Both by-coordinates answers must come back widened past 16 bits to match top and topChar.
    EXPECT_EQ(b.Method(kGetLineByCoords, {Arg(0), Arg(0)}).ToLong(), top);
    EXPECT_EQ(b.Method(kGetCharByCoords, {Arg(0), Arg(0)}).ToLong(), topChar);
}

// AuthorizedChars filters the text when set, and also typed, pasted and
// set text, SelText and AppendLine.
TEST(TextBox, AuthorizedCharsFilterEveryWayIn) {
    Box b(nullptr);
    b.Put(kMultiLine, Variant(true));
    b.Put(kText, Variant(L"a1b2\r\n3c"));
    // Setting the list filters the text already there; the CR LF pair survives although neither CR
    // nor LF is listed.
    b.Put(kAuthorizedChars, Variant(L"0123456789"));
    EXPECT_EQ(b.Text(), L"12\r\n3");
    HWND e = ShownEdit(b.hwnd());
    // With everything selected the typed characters replace the whole text; 'z' is refused and the
    // Enter character becomes a CR LF break.
    SendMessageW(e, EM_SETSEL, 0, -1);
    Type(e, L"4z5\r");
    EXPECT_EQ(b.Text(), L"45\r\n");
    SetClipboard(b.hwnd(), L"6a7");
    // The paste goes in at the caret, after the break, with its 'a' removed.
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(b.Text(), L"45\r\n67");
    // SelText is filtered too ('x' dropped), and AppendLine adds a break before its filtered "9".
    b.Put(kSelText, Variant(L"x8"));
    EXPECT_EQ(b.Text(), L"45\r\n678");
    b.Method(kAppendLine, {Arg(L"9y")});
    EXPECT_EQ(b.Text(), L"45\r\n678\r\n9");
    // Text itself is filtered as well: "q0" keeps only '0'.
    b.Put(kText, Variant(L"q0"));
    EXPECT_EQ(b.Text(), L"0");
    // An empty list turns the filter off.
    b.Put(kAuthorizedChars, Variant(L""));
    b.Put(kText, Variant(L"free"));
    EXPECT_EQ(b.Text(), L"free");
}

// Undo and Paste act on the shown edit alone: nothing changes in the
// hidden ones, and the text the user sees is the control's text.
TEST(TextBox, EditingCommandsReachTheShownEditOnly) {
    Box b(nullptr);
    b.Put(kText, Variant(L"abc"));
    // Taken before any switch, while MultiLine is off and the single-line edit is the shown one.
    HWND single = ShownEdit(b.hwnd());
    b.Put(kSelStart, Variant(3L));
    SetClipboard(b.hwnd(), L"X");
    b.Method(kPaste);
    Pump();
    EXPECT_EQ(b.Text(), L"abcX");
    // Only the shown edit holds the text; after the paste each hidden edit's window text is still
    // empty.
    for (HWND e : Edits(b.hwnd())) {
        if (e != single) EXPECT_EQ(WindowText(e), L"") << "hidden edit " << EditKind(e) << " untouched";
    }
    b.Method(kUndo);
    Pump();
    EXPECT_EQ(b.Text(), L"abc");
    // Switching edits carries the control's text into the newly shown one.
    b.Put(kMultiLine, Variant(true));
    EXPECT_EQ(WindowText(ShownEdit(b.hwnd())), L"abc");
}

// With a password character Copy and Cut copy nothing and cut nothing,
// also from the edit's own keys.
TEST(TextBox, PasswordIsNeverCopied) {
    Box b(nullptr);
    b.Put(kText, Variant(L"secret"));
    b.Put(kPassWordChar, Variant(L"*"));
    SetClipboard(b.hwnd(), L"keep");
    // All six characters are selected, so a copy that got through would put "secret" on the
    // clipboard.
    b.Put(kSelLength, Variant(6L));
    b.Method(kCopy);
    b.Method(kCut);
    Pump();
    // The edit's own copy and cut messages are blocked too, not only the control's methods.
    SendMessageW(ShownEdit(b.hwnd()), WM_COPY, 0, 0);
    SendMessageW(ShownEdit(b.hwnd()), WM_CUT, 0, 0);
    EXPECT_EQ(ClipboardText(b.hwnd()), L"keep");
    EXPECT_EQ(b.Text(), L"secret");
    // A two-character value is refused and the earlier '*' stays.
    b.Put(kPassWordChar, Variant(L"ab"));
    EXPECT_EQ(b.Get(kPassWordChar).ToString(), L"*") << "two characters are ignored";
    b.Put(kPassWordChar, Variant(L""));
    // With the password cleared the six characters are still selected, and Copy now reaches the
    // clipboard.
    b.Method(kCopy);
    Pump();
    EXPECT_EQ(ClipboardText(b.hwnd()), L"secret");
}

// Legend zone, separator and border, by pixels of the control's image.
TEST(TextBox, LegendZoneSeparatorAndBorderPixels) {
    Box b(nullptr);
    // Colours are put as COLORREF (0x00BBGGRR) while ImagePixel answers 0xRRGGBB: red put as
    // 0x0000FF reads back as 0xFF0000; green and white read the same either way.
    b.Put(kBackColor, Variant(0xFFFFFFL));
    b.Put(kLegendBackColor1, Variant(0x0000FFL));   // red
    b.Put(kBorderColor, Variant(0x00FF00L));         // green
    EXPECT_EQ(ImagePixel(b, kHdc, 0, 0), 0x00FF00u) << "border";
    // With the default LegendType there is no zone, so x 5 shows the back colour.
    EXPECT_EQ(ImagePixel(b, kHdc, 5, 100), 0xFFFFFFu) << "no legend zone";
    b.Put(kLegendType, Variant(1L));
    // 600 twips is 40 pixels at 15 twips a pixel, so the legend fills columns 0 to 39 and column
    // 40 holds the separator in the border colour.
    b.Put(kLegendWidth, Variant(600L));
    b.Method(kRefresh);
    EXPECT_EQ(ImagePixel(b, kHdc, 0, 50), 0x00FF00u);
    EXPECT_EQ(ImagePixel(b, kHdc, 5, 100), 0xFF0000u) << "legend background";
    EXPECT_EQ(ImagePixel(b, kHdc, 40, 100), 0x00FF00u) << "separator at LegendWidth";
    EXPECT_EQ(ImagePixel(b, kHdc, 41, 100), 0xFFFFFFu);
    b.Put(kDisplayBorder, Variant(false));
    EXPECT_EQ(ImagePixel(b, kHdc, 0, 50), 0xFFFFFFu) << "no border";
    // Vertical gradient from red to blue: column 0 red, the last magenta.
    b.Put(kLegendBackColor2, Variant(0xFF0000L));
    b.Put(kLegendGradient, Variant(5L));
    // Each column's line runs from x - 1 at the top to x at the bottom.
    EXPECT_EQ(ImagePixel(b, kHdc, 0, 100), 0xFF0006u) << "step 1 of 40";
    EXPECT_EQ(ImagePixel(b, kHdc, 19, 100), 0xFF0080u);
    EXPECT_EQ(ImagePixel(b, kHdc, 39, 100), 0xFF00FFu);
    // System colours are translated in place by the paint.
    b.Put(kLegendForeColor, Variant(static_cast<long>(0x8000000D)));
    b.Method(kRefresh);
    const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(b.Long(kLegendForeColor), static_cast<long>(hl));
}

// The gutter prints the existing lines only, in LegendForeColor.
TEST(TextBox, GutterNumbersByPixels) {
    Box b(nullptr);
    b.Put(kMultiLine, Variant(true));
    // LegendType 2 is the line-number gutter, 40 pixels wide here.
    b.Put(kLegendType, Variant(2L));
    b.Put(kLegendWidth, Variant(600L));
    b.Put(kLegendBackColor1, Variant(0xFFFFFFL));
    b.Put(kLegendForeColor, Variant(0x0000FFL));
    b.Put(kText, Variant(L"1\r\n2\r\n3"));
    b.Method(kRefresh);
    b.Put(kText, Variant(L"1\r\n2\r\n3\r\n4"));   // a change repaints the gutter
    // The last event raised by the second Text put must be the Change.
    EXPECT_EQ(b.TakeEvents().back(), std::to_wstring(kChangeEvent));
    // Counts non-white pixels in columns 2 to 38, inside the 40-pixel zone, over rows y0 to y1 -
    // 1.
    auto inkRows = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 2; x < 39; ++x) n += ImagePixel(b, kHdc, x, y) != 0xFFFFFFu;
        return n;
    };
    HDC dc = GetDC(nullptr);
    const HWND e = ShownEdit(b.hwnd());
    // The line height comes from the edit's own font, measured on a screen DC whose previous font
    // is restored before release.
    HFONT f = reinterpret_cast<HFONT>(SendMessageW(e, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int lh = tm.tmHeight;
    ASSERT_GT(lh, 0);
    EXPECT_GT(inkRows(4, 4 + lh), 0) << "line 1";
    EXPECT_GT(inkRows(4 + 3 * lh, 4 + 4 * lh), 0) << "line 4";
    EXPECT_EQ(inkRows(4 + 4 * lh, 4 + 6 * lh), 0) << "no line 5";
    // The width before autosize is kept to compare against after a thousand lines.
    const long narrow = b.Long(kLegendWidth);
    b.Put(kLegendAutosize, Variant(true));
    std::wstring many;
    for (int i = 0; i < 1000; ++i) many += L"x\r\n";
    b.Put(kText, Variant(many.c_str()));
    EXPECT_GE(b.Long(kLegendWidth), narrow) << "the zone only grows";
}

// The caption: autosize takes its width; its rows follow LegendAlignmentY.
TEST(TextBox, CaptionAutosizeAndPlace) {
    Box b(nullptr);
    b.Put(kBackColor, Variant(0xFFFFFFL));
    b.Put(kLegendBackColor1, Variant(0xFFFFFFL));
    b.Put(kLegendType, Variant(1L));
    b.Put(kLegendAutosize, Variant(true));
    b.Put(kLegendText, Variant(L"ab"));
    // With autosize on, LegendWidth follows the caption, so four times the characters must give
    // more than three times the width.
    const long narrow = b.Long(kLegendWidth);
    b.Put(kLegendText, Variant(L"abababab"));
    const long wide = b.Long(kLegendWidth);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, 3 * narrow) << "the caption's width";
    // An explicit width is ignored while autosize is on.
    b.Put(kLegendWidth, Variant(500L));
    EXPECT_EQ(b.Long(kLegendWidth), wide) << "autosize holds the width";
    b.Put(kLegendAutosize, Variant(false));
    // 900 twips is 60 pixels, so ink counts columns 2 to 57.
    b.Put(kLegendWidth, Variant(900L));
    b.Put(kLegendOrientation, Variant(1L));   // horizontal caption
    auto ink = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 2; x < 58; ++x) n += ImagePixel(b, kHdc, x, y) != 0xFFFFFFu;
        return n;
    };
    // LegendAlignmentY 0 puts the horizontal caption in the top rows and 1 in the bottom ones.
    b.Put(kLegendAlignmentY, Variant(0L));
    EXPECT_GT(ink(1, 14), 0) << "at the top";
    EXPECT_EQ(ink(120, 236), 0);
    b.Put(kLegendAlignmentY, Variant(1L));
    EXPECT_EQ(ink(1, 14), 0);
    EXPECT_GT(ink(200, 236), 0) << "at the bottom";
}

// Stored keys: defaults are omitted, everything else comes back.
TEST(TextBox, StoredKeysRoundTrip) {
    Bag saved;
    {
        // The instance lives in its own scope, so it is destroyed before the bag is loaded into a
        // new one.
        Box b(nullptr);
        b.Put(kText, Variant(L"\x4E2D\x6587 text"));
        b.Put(kMultiLine, Variant(true));
        b.Put(kScrollBars, Variant(2L));
        b.Put(kLegendType, Variant(2L));
        b.Put(kLegendText, Variant(L"caption"));
        // A negative MaxLength is stored as 10 and read back as 10.
        b.Put(kMaxLength, Variant(-10L));
        b.Put(kLocked, Variant(true));
        // The filter applies to the text already set: "text" loses its 'x' and comes back as
        // "tet".
        b.Put(kAuthorizedChars, Variant(L"\x4E2D\x6587 te"));
        b.Save(saved);
    }
    EXPECT_FALSE(saved.Find(L"BackColor")) << "default omitted";
    EXPECT_FALSE(saved.Find(L"DisplayBorder"));
    ASSERT_TRUE(saved.Find(L"MaxLength"));
    EXPECT_EQ(saved.Find(L"MaxLength")->lVal, 10);
    Box c(&saved);
    ASSERT_EQ(c.loadResult(), S_OK);
    EXPECT_EQ(c.Text(), L"\x4E2D\x6587 tet");
    EXPECT_NE(c.Long(kMultiLine), 0);
    EXPECT_EQ(c.Long(kScrollBars), 2);
    // With MultiLine on and ScrollBars 2, the restored control shows the wrapped edit.
    EXPECT_EQ(EditKind(ShownEdit(c.hwnd())), 1);
    EXPECT_EQ(c.Long(kLegendType), 2);
    EXPECT_EQ(c.Get(kLegendText).ToString(), L"caption");
    EXPECT_EQ(c.Long(kMaxLength), 10);
    EXPECT_NE(c.Long(kLocked), 0);
}

// Legend mouse events come from the control's own surface, only for a
// stored instance in a running host.
TEST(TextBox, LegendMouseEventsAfterLoadOnly) {
    Box fresh(nullptr);
    fresh.TakeEvents();
    // A fresh instance raises nothing for a move over its legend corner.
    SendMessageW(fresh.hwnd(), WM_MOUSEMOVE, MK_LBUTTON | MK_MBUTTON, MAKELPARAM(1, 1));
    EXPECT_TRUE(fresh.TakeEvents().empty());
    // A bag that only sets LegendType is enough to make a stored instance with a caption zone.
    Bag bag{{L"LegendType", Variant(1L)}};
    Box loaded(&bag);
    loaded.TakeEvents();
    SendMessageW(loaded.hwnd(), WM_MOUSEMOVE, MK_LBUTTON | MK_MBUTTON, MAKELPARAM(2, 3));
    const auto events = loaded.TakeEvents();
    ASSERT_FALSE(events.empty());
    // The event carries the point in twips: pixel (2, 3) becomes 30 and 45.
    EXPECT_EQ(events.back(), std::to_wstring(kLegendMoveEvent) + L"(4,0,0,30,45)");
    SendMessageW(loaded.hwnd(), WM_MOUSELEAVE, 0, 0);
    // "14" and "13" are ids missing from the enum and are compared as bare strings; the second
    // hover adds nothing.
    SendMessageW(loaded.hwnd(), WM_MOUSEHOVER, 0, 0);
    SendMessageW(loaded.hwnd(), WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(loaded.TakeEvents(), (std::vector<std::wstring>{L"14", L"13"})) << "leave without hover; one hover";
}

// The private bars: a child window of the control that is no edit; the
// vertical one is taller than wide.
HWND BarWindow(HWND control, bool vertical) {
    // Any child that is not an edit qualifies; taller than wide counts as vertical, and the first
    // match in z-order is returned.
    for (HWND c = GetWindow(control, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(c, cls, 16);
        if (lstrcmpiW(cls, L"Edit") == 0) continue;
        RECT r{};
        GetWindowRect(c, &r);
        if ((r.bottom - r.top > r.right - r.left) == vertical) return c;
    }
    return nullptr;
}
// A member of the VScroll snapshot, by name.
Variant Setting(const Box& b, const wchar_t* name) {
    // Each Get of VScroll hands out its own snapshot object; an answer that is not a dispatch
    // gives an empty Variant, and the member is found by name through IdOf.
    Variant snap = b.Get(kVScroll);
    IDispatch* s = snap.get()->vt == VT_DISPATCH ? snap.get()->pdispVal : nullptr;
    if (!s) return Variant();
    return testctl::Get(s, testctl::IdOf(s, name));
}
std::wstring Lines(int n) {
    std::wstring t;
    // Lines(3) is "0\r\n1\r\n2": n lines with no trailing break.
    for (int i = 0; i < n; ++i) t += (i ? L"\r\n" : L"") + std::to_wstring(i);
    return t;
}

// The vertical bar's range and enabling follow the text; the edit moves
// the bar without VScrolled, the bar moves the edit with it.
TEST(TextBox, VerticalBarAndEditFollowEachOther) {
    Bag bag{{L"MultiLine", Variant(true)}};
    Box b(&bag);
    b.Put(kText, Variant(Lines(3).c_str()));
    const double few = Setting(b, L"Max").ToDouble();
    EXPECT_EQ(Setting(b, L"Enabled").ToLong(), 0) << "all lines fit";
    b.Put(kText, Variant(Lines(100).c_str()));
    // Going from 3 to 100 lines leaves the visible count unchanged, so Max rises by 97.
    EXPECT_EQ(Setting(b, L"Max").ToDouble(), few + 97) << "LineCount - visible + 1";
    EXPECT_NE(Setting(b, L"Enabled").ToLong(), 0);
    EXPECT_EQ(Setting(b, L"Min").ToDouble(), 1);

    HWND edit = ShownEdit(b.hwnd());
    b.TakeEvents();
    // FirstVisibleLine is put counting from 1 and read counting from 0, so 41 reads back as 40
    // while the bar's Value shows 41.
    b.Put(kFirstVisibleLine, Variant(41L));   // line 41 (from 1) at the top
    InvalidateRect(edit, nullptr, TRUE);
    UpdateWindow(edit);                       // its colour request runs the sync
    EXPECT_EQ(b.Long(kFirstVisibleLine), 40);
    EXPECT_EQ(Setting(b, L"Value").ToDouble(), 41);
    // No event may contain "20", the VScrolled id, so moving the edit must not raise VScrolled;
    // any other event text containing 20 would fail as well.
    for (const std::wstring& e : b.TakeEvents()) EXPECT_EQ(e.find(L"20"), std::wstring::npos) << e;

    HWND vs = BarWindow(b.hwnd(), true);
    ASSERT_TRUE(vs);
    RECT r{};
    GetClientRect(vs, &r);
    // The middle column, three pixels above the bottom, is on the down arrow; the move is sent
    // before the press.
    SendMessageW(vs, WM_MOUSEMOVE, 0, MAKELPARAM(r.right / 2, r.bottom - 3));   // onto the down arrow
    SendMessageW(vs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom - 3));
    SendMessageW(vs, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom - 3));
    // The click takes the bar from 41 to 42, the edit follows to 41 (one less), and VScrolled
    // reports 42.
    EXPECT_EQ(b.Long(kFirstVisibleLine), 41) << "scrolled to the bar's value - 1";
    const auto events = b.TakeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), std::to_wstring(kVScrolledEvent) + L"(42)"), events.end());
}

// The horizontal bar scrolls the sideways edit by characters.
TEST(TextBox, HorizontalBarScrollsTheScrolledEdit) {
    Bag bag{{L"MultiLine", Variant(true)}};
    Box b(&bag);
    // A 400-character line, with MultiLine on and the default ScrollBars, shows the scrolled edit.
    b.Put(kText, Variant((std::wstring(400, L'w') + L"\r\nshort").c_str()));
    HWND edit = ShownEdit(b.hwnd());
    ASSERT_EQ(EditKind(edit), 2);
    // Painting the edit syncs the bars with it before the click.
    UpdateWindow(edit);
    HWND hs = BarWindow(b.hwnd(), false);
    ASSERT_TRUE(hs);
    b.TakeEvents();
    RECT r{};
    GetClientRect(hs, &r);
    SendMessageW(hs, WM_MOUSEMOVE, 0, MAKELPARAM(r.right - 3, r.bottom / 2));   // onto the right arrow
    SendMessageW(hs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 3, r.bottom / 2));
    SendMessageW(hs, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 3, r.bottom / 2));
    const auto events = b.TakeEvents();
    // One click on the right arrow must report HScrolled(1).
    EXPECT_NE(std::find(events.begin(), events.end(), std::to_wstring(kHScrolledEvent) + L"(1)"), events.end());
    SCROLLINFO si{sizeof si, SIF_ALL};
    GetScrollInfo(edit, SB_HORZ, &si);
    EXPECT_GT(si.nPos, 0) << "the edit moved sideways";
    const std::wstring g = b.Method(kGety).ToString();
    // The part of Gety before its separator is the edit's horizontal track position.
    EXPECT_EQ(g.substr(0, g.find(L"  /  ")), std::to_wstring(si.nTrackPos));
}

// VScroll: a snapshot of the bar; assigning docks the bar at the right
// edge, and an assignment without an object leaves the bar drawing.
TEST(TextBox, VScrollSnapshotAndAssignment) {
    Box b(nullptr);
    // A new instance's snapshot starts with LargeChange 10 and WheelChange 3.
    EXPECT_EQ(Setting(b, L"LargeChange").ToDouble(), 10);
    EXPECT_EQ(Setting(b, L"WheelChange").ToDouble(), 3);
    Variant first = b.Get(kVScroll), second = b.Get(kVScroll);
    ASSERT_EQ(first.get()->vt, VT_DISPATCH);
    IDispatch* s = first.get()->pdispVal;
    ASSERT_EQ(testctl::Put(s, testctl::IdOf(s, L"LargeChange"), Variant(7.0)), S_OK);
    // Changing the first snapshot leaves the second at 10: each Get hands out its own object.
    EXPECT_EQ(testctl::Get(second.get()->pdispVal, testctl::IdOf(s, L"LargeChange")).ToDouble(), 10) << "independent";
    // 300 twips makes the assigned bar 20 pixels wide.
    ASSERT_EQ(testctl::Put(s, testctl::IdOf(s, L"Width"), Variant(300L)), S_OK);
    VARIANT obj;
    obj.vt = VT_DISPATCH;
    obj.pdispVal = s;
    {
        DISPID put = DISPID_PROPERTYPUT;
        // An IDispatch property put names its value with DISPID_PROPERTYPUT: one argument, one
        // named argument.
        DISPPARAMS dp{&obj, &put, 1, 1};
        ASSERT_EQ(b.d()->Invoke(kVScroll, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr), S_OK);
    }
    // After the assignment a new snapshot reports the assigned LargeChange of 7.
    EXPECT_EQ(Setting(b, L"LargeChange").ToDouble(), 7);
    EXPECT_EQ(Setting(b, L"UnRefreshControl").ToLong(), 0);
    RECT bar{}, box{};
    GetWindowRect(BarWindow(b.hwnd(), true), &bar);
    GetWindowRect(b.hwnd(), &box);
    EXPECT_EQ(bar.right - bar.left, 20) << "300 twips";
    EXPECT_EQ(bar.right, box.right) << "docked at the right edge";
    // A null dispatch must be refused.
    obj.pdispVal = nullptr;
    {
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS dp{&obj, &put, 1, 1};
        EXPECT_NE(b.d()->Invoke(kVScroll, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr), S_OK);
    }
    EXPECT_EQ(Setting(b, L"UnRefreshControl").ToLong(), 0) << "the bracket closed on the error";
}

using Registered = svtest::RegisteredLibrary<&Library>;

TEST_F(Registered, DrivenByNameFromAScriptAndInAtlsHost) {
    const svtest::ScriptRun run = svtest::RunScript(LR"(
var t = new ActiveXObject("Tessavo.nxTextBox");
t.MultiLine = true;
t.Text = "ab\r\ncd";
t.AppendLine("\u4E2D");
WScript.Echo(t.LineCount + " " + t.GetLine(2) + " " + (t.GetLine(3) == "\u4E2D") + " " + t.Text.length);
t.AuthorizedChars = "abc";
WScript.Echo(t.Text.replace(/\r\n/g, "|"));
)");
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output, "3 cd true 9\r\nab|c|\r\n");

    svtest::AxHost host;
    ASSERT_TRUE(host.ok());
    // Places the control by ProgID in ATL's host window at 300 by 200.
    HWND ax = host.Place(L"Tessavo.nxTextBox", 300, 200);
    ASSERT_TRUE(ax);
    Ptr<IUnknown> unk = host.Control(ax);
    ASSERT_TRUE(unk);
    Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
    HWND control = svtest::AxHost::ControlWindow(unk.get());
    ASSERT_TRUE(control);
    // Typing into the edit of the ATL-hosted control must reach Text read through IDispatch.
    Type(ShownEdit(control), L"typed");
    EXPECT_EQ(testctl::Get(d.get(), kText).ToString(), L"typed");
}

}  // namespace
}  // namespace tvtest
