// PasswordBox through Kaldrien.ocx: the layout and its frame, typing through
// real messages to its edit (mask, caret, limit, Backspace and Delete), the
// edit's swallowed clipboard and context menu, the host's Password and
// MaxLength, nothing of the password in a saved bag, two boxes hooked and
// unhooked in either order, the on-screen keyboard typing through its keys
// with Shift and Caps Lock, its place and how it closes, the hover frame,
// and the heaps after many boxes hosted and closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "kaldrien/password/password_text.h"
#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/password_ids.h"
#include "tests/support/heap_walk.h"

namespace ktest {
namespace {

using namespace pwd;
namespace rules = kaldrien::password;

// Frame colours: the outer line when idle and when hot, and the inner line. The layout and hover
// tests compare pixels against them.
constexpr COLORREF kOuterIdle = RGB(217, 248, 255), kOuterHot = RGB(133, 228, 255), kInner = RGB(84, 165, 213);
const std::wstring kDot = L"\x25CF";

// What the edit shows for a password of n characters: n copies of U+25CF.
std::wstring Mask(size_t n) { return std::wstring(n, L'\x25CF'); }

std::wstring TextOf(HWND h) {
    // The buffer gets one extra element because GetWindowTextW counts the terminating null in its
    // size argument. Resizing to the returned count drops that null.
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

// The keyboard panel: a visible tool window of 361 x 111 of this thread.
HWND FindPanel() {
    // The result travels through LPARAM because the lambda must capture nothing to convert to
    // WNDENUMPROC.
    struct Search {
        HWND found = nullptr;
    } s;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            RECT r{};
            GetWindowRect(w, &r);
            // Only a visible tool window that is exactly 361 x 111 counts, so other windows of the
            // thread are passed over.
            if (IsWindowVisible(w) && (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) &&
                r.right - r.left == 361 && r.bottom - r.top == 111) {
                reinterpret_cast<Search*>(lp)->found = w;
                // Returning FALSE stops the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Key positions inside the panel (left, top of each key).
POINT RowKey(int row, int j) {
    // Rows 0, 2 and 3 start at x 11 with a 26-pixel pitch, while row 1 starts at 43 with a
    // 25-pixel pitch. Rows are 26 pixels apart. Example: RowKey(1, 2) is {93, 30}.
    switch (row) {
    case 0: return {11 + 26 * j, 4};
    case 1: return {43 + 25 * j, 30};
    case 2: return {11 + 26 * j, 56};
    default: return {11 + 26 * j, 82};
    }
}
// Top-left corners of the Backspace, Shift and Caps Lock keys, in the panel's client coordinates.
constexpr POINT kBackSpace{297, 4}, kShift{3, 30}, kCapsLock{293, 30};

class Box : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(lib_.module(), nullptr); }
    // The default rectangle is 160 x 23, the height the box keeps anyway. EXPECT is used rather
    // than ASSERT because ASSERT cannot return a value from a non-void function.
    std::unique_ptr<Hosted> Make(RECT pos = {10, 10, 170, 33}, IPropertyBag* bag = nullptr) {
        auto h = std::make_unique<Hosted>(lib_, kPasswordBox, pos, bag);
        EXPECT_NE(h->hwnd, nullptr);
        return h;
    }
    // The box's edit is its child of class "Edit".
    static HWND Edit(const Hosted& h) { return FindWindowExW(h.hwnd, nullptr, L"Edit", nullptr); }
    // The point (8, 8) lies inside the button, which the layout test places from x 4 to 21.
    static HWND Button(const Hosted& h) { return ChildWindowFromPoint(h.hwnd, POINT{8, 8}); }
    static void Type(HWND edit, const std::wstring& s) {
        // An lParam of 1 gives each character a repeat count of one.
        for (wchar_t c : s) SendMessageW(edit, WM_CHAR, c, 1);
    }
    static void Key(HWND edit, UINT vk) {
        SendMessageW(edit, WM_KEYDOWN, vk, 1);
        // 0xC0000001 sets the repeat count to one and sets the previous-state and transition bits,
        // as a real key release has.
        SendMessageW(edit, WM_KEYUP, vk, 0xC0000001);
    }
    static void SetCaret(HWND edit, int start, int end) { SendMessageW(edit, EM_SETSEL, start, end); }
    static void ClickButton(const Hosted& h) {
        HWND b = Button(h);
        SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
        SendMessageW(b, WM_LBUTTONUP, 0, Point(5, 5));
        // Messages are pumped after the click so that the panel exists before the caller looks for
        // it.
        Pump();
    }
    static void ClickKey(HWND panel, POINT at) {
        // The key is hit 5 pixels inside its corner. When no visible child is there, the call
        // returns the panel itself, which the next line rejects.
        HWND k = ChildWindowFromPointEx(panel, POINT{at.x + 5, at.y + 5}, CWP_SKIPINVISIBLE);
        ASSERT_NE(k, panel) << at.x << "," << at.y;
        SendMessageW(k, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
        SendMessageW(k, WM_LBUTTONUP, 0, Point(5, 5));
    }
    static std::wstring Password(const Hosted& h) { return h.Get(kPassword).ToString(); }
    Server lib_;
};

TEST_F(Box, LayoutHoldsTheHeightAndDrawsTheTwoLineFrame) {
    // A height of 50 is asked for, but the box holds 23.
    auto h = Make({10, 10, 170, 60});   // 50 pixels asked
    EXPECT_EQ(h->ClientSize().cy, 23);
    EXPECT_EQ(h->ClientSize().cx, 160);
    HWND edit = Edit(*h), button = Button(*h);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, h->hwnd);
    RECT e{}, b{};
    GetWindowRect(edit, &e);
    GetWindowRect(button, &b);
    MapWindowPoints(nullptr, h->hwnd, reinterpret_cast<POINT*>(&e), 2);
    MapWindowPoints(nullptr, h->hwnd, reinterpret_cast<POINT*>(&b), 2);
    // The edit is inset 24 on the left to clear the button, 6 on the right, and 4 at the top and
    // bottom, so it spans x 24 to 154 and y 4 to 19.
    EXPECT_EQ(e.left, 24);
    EXPECT_EQ(e.top, 4);
    EXPECT_EQ(e.right, 160 - 6);
    EXPECT_EQ(e.bottom, 23 - 4);
    EXPECT_EQ(b.left, 4);
    EXPECT_EQ(b.top, 3);
    EXPECT_EQ(b.right - b.left, 17);
    EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) << "locked";

    const Picture p(*h);
    // Column 0, column 159 and row 22 hold the outer line. Column 1, row 1 and column 158 hold the
    // inner line. Column 2 is the white interior.
    EXPECT_EQ(p.At(0, 10), kOuterIdle);
    EXPECT_EQ(p.At(159, 10), kOuterIdle);
    EXPECT_EQ(p.At(80, 22), kOuterIdle);
    EXPECT_EQ(p.At(1, 10), kInner);
    EXPECT_EQ(p.At(80, 1), kInner);
    EXPECT_EQ(p.At(158, 10), kInner);
    EXPECT_EQ(p.At(2, 10), RGB(255, 255, 255));

    // A COLORREF keeps red in its low byte, so 0x0000FF is read back as RGB(255, 0, 0).
    h->Put(kBackColor, Variant(0x0000FFL));
    EXPECT_EQ(Picture(*h).At(2, 10), RGB(255, 0, 0));
    EXPECT_EQ(Picture(*h).At(0, 10), kOuterIdle) << "the frame drawn again";
}

TEST_F(Box, TypedCharactersShowOnlyTheMaskAndComeBackInOrder) {
    auto h = Make();
    HWND edit = Edit(*h);
    h->ClearEvents();
    Type(edit, L"a");
    // One typed character raises two Change events, then one KeyPress carrying the character code.
    EXPECT_EQ(h->Events(), (std::vector<DISPID>{kChange, kChange, kKeyPress})) << "the edit's change, then the mask's";
    ASSERT_NE(h->Last(kKeyPress), nullptr);
    EXPECT_EQ(h->Last(kKeyPress)->args[0].ToLong(), 'a');
    Type(edit, L"Z9");
    EXPECT_EQ(Password(*h), L"aZ9");
    EXPECT_EQ(TextOf(edit), Mask(3));
    DWORD s = 0, e = 0;
    // EM_GETSEL writes the start and end through the pointers given in wParam and lParam.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, 3u);
    EXPECT_EQ(e, 3u);
}

TEST_F(Box, EditsAtTheCaretWithinTheLimitAndEveryKeyStillReported) {
    // One edit: the text and limit before, the selection, a character or a Delete key, then the
    // expected text and caret. For Delete it also gives the code that KeyDown must report.
    struct Case {
        const wchar_t* before;
        long maxLength;
        int selStart, selEnd;
        enum { Char, Delete } how;
        int code;
        const wchar_t* after;
        int caret;
        long keyDownCode;   // for Delete: the code KeyDown reports
    };
    // Code 8 is Backspace, and both 0x4E2D and 1 are refused. With "abcd" and 1..3 selected, 'x'
    // is inserted at the selection's start without replacing it, giving "axbcd" with the caret at
    // 2. A Delete that removes nothing reports VK_DELETE to KeyDown, and one that acts reports 0.
    // A limit of 0 lets the tenth-to-eleventh character through.
    const Case cases[] = {
        {L"abcd", 4, 4, 4, Case::Char, 'e', L"abcd", 4, 0},      // at the limit
        {L"abc", 0, 0, 0, Case::Char, 8, L"abc", 0, 0},          // Backspace at the start
        {L"abc", 0, 2, 2, Case::Char, 8, L"ac", 1, 0},
        {L"abc", 0, 3, 3, Case::Delete, 0, L"abc", 3, VK_DELETE},   // Delete at the end
        {L"abc", 0, 1, 1, Case::Delete, 0, L"ac", 1, 0},            // a Delete that acts
        {L"abc", 0, 3, 3, Case::Char, 0x4E2D, L"abc", 3, 0},
        {L"abc", 0, 3, 3, Case::Char, 1, L"abc", 3, 0},
        {L"abcd", 0, 1, 3, Case::Char, 'x', L"axbcd", 2, 0},     // a selection stays
        {L"abcdefghij", 0, 10, 10, Case::Char, 'k', L"abcdefghijk", 11, 0},
    };
    for (const Case& c : cases) {
        auto h = Make();
        HWND edit = Edit(*h);
        // Password is set before MaxLength. In every case the text already fits the limit, so
        // nothing is cut.
        h->Put(kPassword, Variant(c.before));
        h->Put(kMaxLength, Variant(c.maxLength));
        // The selection is set last because setting Password and MaxLength can move the caret.
        SetCaret(edit, c.selStart, c.selEnd);
        h->ClearEvents();
        if (c.how == Case::Char) {
            SendMessageW(edit, WM_CHAR, c.code, 1);
            // Exactly one KeyPress is raised even when the character is refused.
            EXPECT_EQ(h->Count(kKeyPress), 1) << c.before << " " << c.code;
            EXPECT_GE(h->Count(kChange), 1) << c.before << " " << c.code;
        } else {
            SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 1);
            ASSERT_NE(h->Last(kKeyDown), nullptr);
            EXPECT_EQ(h->Last(kKeyDown)->args[0].ToLong(), c.keyDownCode) << c.before;
        }
        EXPECT_EQ(Password(*h), c.after) << c.before << " " << c.code;
        EXPECT_EQ(TextOf(edit), Mask(wcslen(c.after)));
        DWORD s = 0, e = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        EXPECT_EQ(static_cast<int>(s), c.caret) << c.before << " " << c.code;
    }
}

// The clipboard is seeded with "zzz" so that any copy, cut or paste would show.
TEST_F(Box, CutCopyPasteAndTheContextMenuDoNothing) {
    auto h = Make();
    HWND edit = Edit(*h);
    h->Put(kPassword, Variant(L"abc"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Eight wide characters hold "zzz" and its null. After SetClipboardData succeeds, the
    // clipboard owns mem.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 8 * sizeof(wchar_t));
    wcscpy(static_cast<wchar_t*>(GlobalLock(mem)), L"zzz");
    GlobalUnlock(mem);
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();

    SetCaret(edit, 0, 3);
    // Each clipboard message returns 0, and the text and mask stay unchanged.
    EXPECT_EQ(SendMessageW(edit, WM_PASTE, 0, 0), 0);
    EXPECT_EQ(SendMessageW(edit, WM_CUT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(edit, WM_COPY, 0, 0), 0);
    EXPECT_EQ(Password(*h), L"abc");
    EXPECT_EQ(TextOf(edit), Mask(3));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const wchar_t*>(GlobalLock(data)), L"zzz") << "nothing copied";
    GlobalUnlock(data);
    CloseClipboard();

    SetCapture(edit);
    // The right-button release must return 0 and leave no capture, and no context menu appears.
    EXPECT_EQ(SendMessageW(edit, WM_RBUTTONUP, 0, Point(5, 5)), 0);
    EXPECT_EQ(GetCapture(), nullptr) << "the capture released, no menu";
    // Clipboard keys typed go nowhere either.
    for (wchar_t c : {L'\x03', L'\x16', L'\x18'}) SendMessageW(edit, WM_CHAR, c, 1);
    EXPECT_EQ(Password(*h), L"abc");
}

TEST_F(Box, HostsPasswordIsKeptWholeAndMaxLengthCutsOrRefuses) {
    auto h = Make();
    HWND edit = Edit(*h);
    // A limit below the host's password does not cut it: "longer than four" stays whole at 16
    // characters.
    h->Put(kMaxLength, Variant(4L));
    h->Put(kPassword, Variant(L"longer than four"));
    EXPECT_EQ(Password(*h), L"longer than four");
    EXPECT_EQ(TextOf(edit), Mask(16));
    h->Put(kMaxLength, Variant(20L));
    EXPECT_EQ(Password(*h), L"longer than four");
    // A negative limit is refused, and the previous 20 stays.
    EXPECT_NE(h->Put(kMaxLength, Variant(-1L)), S_OK);
    EXPECT_EQ(h->Long(kMaxLength), 20);
    // A limit of 3 below the length cuts the text to "lon", and the caret moves to 3.
    h->Put(kMaxLength, Variant(3L));
    EXPECT_EQ(Password(*h), L"lon");
    EXPECT_EQ(TextOf(edit), Mask(3));
    DWORD s = 0, e = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, 3u) << "the caret after the last mask character";
    // 0 means no limit. Typing at caret 3 appends "gest", giving "longest".
    h->Put(kMaxLength, Variant(0L));
    Type(edit, L"gest");
    EXPECT_EQ(Password(*h), L"longest");
}

TEST_F(Box, NothingOfThePasswordIsSavedAndAStoredOneIsIgnored) {
    auto h = Make();
    Type(Edit(*h), L"s3cret");
    h->Put(kBackColor, Variant(0x0000FFL));
    h->Put(kMaxLength, Variant(12L));
    auto bag = Ptr<rt::control::MemoryPropertyBag>::Adopt(h->Save());
    // BackColor is written three times and MaxLength once. No Password key is written even though
    // one was typed.
    EXPECT_EQ(Keys(bag.get()),
              (std::vector<std::wstring>{L"BackColor", L"BackColor", L"BackColor", L"MaxLength"}));
    for (const auto& entry : bag->entries()) {
        Variant v;
        // The entry is copied into a Variant of the test's own so that ToString converts the copy,
        // not the bag's value. VariantCopy takes a non-const source, hence the const_cast.
        VariantCopy(v.get(), const_cast<VARIANT*>(&entry.value));
        EXPECT_EQ(v.ToString().find(L"s3cret"), std::wstring::npos) << entry.key;
    }
    // The stream form writes the same entries.
    Ptr<IPersistStreamInit> ps = Ptr<IUnknown>(h->d.get()).As<IPersistStreamInit>(IID_IPersistStreamInit);
    Ptr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    ASSERT_EQ(ps->Save(stream.get(), TRUE), S_OK);
    HGLOBAL g = nullptr;
    GetHGlobalFromStream(stream.get(), &g);
    const auto* bytes = static_cast<const char*>(GlobalLock(g));
    const std::string all(bytes, GlobalSize(g));
    GlobalUnlock(g);
    EXPECT_EQ(all.find("s3cret"), std::string::npos);
    // The UTF-16LE form: six characters with their five high null bytes, 11 bytes, without the
    // final null, so a wide copy anywhere in the stream would match.
    EXPECT_EQ(all.find(std::string("s\0" "3\0c\0r\0e\0t", 11)), std::string::npos);

    // An older file with the password in the clear: read and dropped.
    auto old = Ptr<rt::control::MemoryPropertyBag>::Adopt(rt::control::MemoryPropertyBag::Create());
    // This bag stands for an older file that still carries Password. Loading it must take
    // MaxLength and drop the password.
    old->Append(L"MaxLength", *Variant(8L).get());
    old->Append(L"Password", *Variant(L"from file").get());
    auto loaded = Make({0, 0, 160, 23}, old.get());
    EXPECT_EQ(Password(*loaded), L"");
    EXPECT_EQ(TextOf(Edit(*loaded)), L"");
    EXPECT_EQ(loaded->Long(kMaxLength), 8);
    auto again = Ptr<rt::control::MemoryPropertyBag>::Adopt(loaded->Save());
    // Saving the loaded box writes back only MaxLength.
    EXPECT_EQ(Keys(again.get()), std::vector<std::wstring>{L"MaxLength"});
}

TEST_F(Box, TwoBoxesOnOneFormHookedAndUnhookedInEitherOrder) {
    // Each order of destroying the two boxes is tried with fresh boxes.
    for (bool firstGoesFirst : {true, false}) {
        auto a = Make({10, 10, 170, 33});
        auto b = Make({10, 40, 170, 63});
        HWND ea = Edit(*a), eb = Edit(*b);
        Type(ea, L"one");
        Type(eb, L"two");
        EXPECT_EQ(Password(*a), L"one");
        EXPECT_EQ(Password(*b), L"two");
        EXPECT_EQ(SendMessageW(ea, WM_PASTE, 0, 0), 0);

        // References into a and b, so reset destroys the chosen box and leaves the other in place.
        std::unique_ptr<Hosted>& gone = firstGoesFirst ? a : b;
        std::unique_ptr<Hosted>& kept = firstGoesFirst ? b : a;
        HWND keptEdit = firstGoesFirst ? eb : ea;
        // The kept edit's window procedure is read before the other box goes. Unhooking the
        // destroyed box must leave it unchanged.
        const LONG_PTR procBefore = GetWindowLongPtrW(keptEdit, GWLP_WNDPROC);
        HWND goneEdit = Edit(*gone);
        gone.reset();
        Pump();
        EXPECT_FALSE(IsWindow(goneEdit));
        EXPECT_EQ(GetWindowLongPtrW(keptEdit, GWLP_WNDPROC), procBefore) << "the other box's procedure untouched";
        // The survivor still passes on what it does not swallow, and swallows the rest.
        Type(keptEdit, L"!");
        EXPECT_EQ(TextOf(keptEdit), Mask(4));
        // A message the box does not swallow, EM_GETLIMITTEXT, still reaches the edit and gets a
        // nonzero answer.
        EXPECT_EQ(SendMessageW(keptEdit, EM_GETLIMITTEXT, 0, 0) > 0, true);
        SetCaret(keptEdit, 0, 4);
        EXPECT_EQ(SendMessageW(keptEdit, WM_CUT, 0, 0), 0);
        EXPECT_EQ(TextOf(keptEdit), Mask(4));
        EXPECT_EQ(Password(*kept), firstGoesFirst ? L"two!" : L"one!");
        kept.reset();
        Pump();
    }
}

TEST_F(Box, TheOnScreenKeyboardTypesThroughItsKeysWithShiftAndBackspace) {
    auto h = Make();
    HWND edit = Edit(*h);
    ClickButton(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    // The panel is top-level: it has no parent, and its GA_PARENT is the desktop.
    EXPECT_EQ(GetParent(panel), nullptr) << "a window of its own";
    EXPECT_EQ(GetAncestor(panel, GA_PARENT), GetDesktopWindow());
    const RECT c = h->ScreenRect();
    RECT p{};
    GetWindowRect(panel, &p);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.top, c.bottom) << "directly below";
    EXPECT_EQ(WindowPixel(panel, 0, 50), RGB(70, 67, 114)) << "the panel's frame";

    // Row 0 in its rotated order: a rotation of the plain row.
    for (int j = 0; j < 11; ++j) ClickKey(panel, RowKey(0, j));
    const std::wstring plain = Password(*h);
    ASSERT_EQ(plain.size(), 11u);
    // A doubled row contains every rotation of itself as a substring, so a find that succeeds
    // proves the typed keys are a rotation. Example: "abcabc" contains "bca".
    EXPECT_NE((rules::Row(0) + rules::Row(0)).find(plain), std::wstring::npos) << plain;
    EXPECT_EQ(TextOf(edit), Mask(11));
    h->Put(kPassword, Variant(L""));

    // Shift: the same keys type their shifted characters, each its own pair;
    // Shift stays on, and the letters are upper case.
    ClickKey(panel, kShift);
    for (int j = 0; j < 11; ++j) ClickKey(panel, RowKey(0, j));
    ClickKey(panel, RowKey(2, 0));
    const std::wstring shifted = Password(*h);
    ASSERT_EQ(shifted.size(), 12u);
    for (size_t j = 0; j < 11; ++j)
        EXPECT_EQ(rules::Row(0).find(plain[j]), rules::ShiftedRow(0).find(shifted[j])) << j;
    EXPECT_TRUE(iswupper(shifted[11])) << shifted;

    // A second Shift click turns it off, and the same letter key then types the lower-case form.
    ClickKey(panel, kShift);
    ClickKey(panel, RowKey(2, 0));
    EXPECT_EQ(Password(*h).back(), static_cast<wchar_t>(towlower(shifted[11])));
    // Two Backspaces remove that lower letter and the shifted one, leaving the first 11 shifted
    // characters.
    ClickKey(panel, kBackSpace);
    ClickKey(panel, kBackSpace);
    EXPECT_EQ(Password(*h), shifted.substr(0, 11));

    // Rows 1 and 3: rotations of their rows too.
    h->Put(kPassword, Variant(L""));
    for (int j = 0; j < 10; ++j) ClickKey(panel, RowKey(1, j));
    EXPECT_NE((rules::Row(1) + rules::Row(1)).find(Password(*h)), std::wstring::npos) << Password(*h);
    h->Put(kPassword, Variant(L""));
    for (int j = 0; j < 13; ++j) ClickKey(panel, RowKey(3, j));
    EXPECT_NE((rules::Row(3) + rules::Row(3)).find(Password(*h)), std::wstring::npos) << Password(*h);
    // KeyPress counts 11 + 11 + 1 + 1 + 2 + 10 + 13 = 49: every character and Backspace key. The
    // two Shift clicks and the Password resets add none.
    EXPECT_EQ(h->Count(kKeyPress), 11 + 11 + 1 + 1 + 2 + 10 + 13);
}

TEST_F(Box, CapsLockMakesLettersUpperCaseAndThePhysicalShiftKeyFollows) {
    auto h = Make();
    HWND edit = Edit(*h);
    // The low bit of GetKeyState is the Caps Lock toggle. The test reads it so it holds either
    // way.
    const bool capsBefore = (GetKeyState(VK_CAPITAL) & 1) != 0;
    ClickButton(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    ClickKey(panel, RowKey(3, 0));
    ClickKey(panel, kCapsLock);
    ClickKey(panel, RowKey(3, 0));
    ClickKey(panel, kCapsLock);
    ClickKey(panel, RowKey(3, 0));
    Pump();
    const std::wstring typed = Password(*h);
    ASSERT_EQ(typed.size(), 3u);
    // With Caps Lock off before, the first letter is lower and the second, typed after the toggle,
    // is upper. With it on, the reverse, so the equality fails. The third letter, typed after
    // toggling back, must match the first.
    EXPECT_EQ(typed[0] == towlower(typed[1]), !capsBefore) << typed;
    EXPECT_EQ(typed[2], typed[0]) << typed;

    // The physical Shift: down makes the letters upper case, up lower.
    h->Put(kPassword, Variant(L""));
    // The physical Shift reaches the box as key messages to its edit. While it is down, the
    // panel's letter comes out upper case.
    SendMessageW(edit, WM_KEYDOWN, VK_SHIFT, 1);
    ClickKey(panel, RowKey(2, 0));
    SendMessageW(edit, WM_KEYUP, VK_SHIFT, 0xC0000001);
    ClickKey(panel, RowKey(2, 0));
    const std::wstring s = Password(*h);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(iswupper(s[0])) << s;
    // After Shift is released, the second letter repeats the first only when Caps Lock was on
    // before the test.
    EXPECT_EQ(s[1] == s[0], capsBefore) << s;
}

TEST_F(Box, TheButtonTogglesThePanelAndThePlaceFollowsTheWorkArea) {
    auto h = Make();
    ClickButton(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    ClickButton(*h);
    EXPECT_FALSE(IsWindowVisible(panel)) << "a second click hides it";
    ClickButton(*h);
    EXPECT_TRUE(IsWindowVisible(panel));
    // A press and release in the edit hides the panel. By this point one Click event has been
    // counted.
    SendMessageW(Edit(*h), WM_LBUTTONDOWN, MK_LBUTTON, Point(3, 3));
    SendMessageW(Edit(*h), WM_LBUTTONUP, 0, Point(3, 3));
    EXPECT_FALSE(IsWindowVisible(panel)) << "a press in the edit hides it";
    EXPECT_EQ(h->Count(kClick), 1);
    ClickButton(*h);
    // Moving to (350, 9) puts the pointer over the close cross, which is drawn dark at (347, 6).
    // Moving away restores its light colour.
    SendMessageW(panel, WM_MOUSEMOVE, 0, Point(350, 9));
    EXPECT_EQ(WindowPixel(panel, 347, 6), RGB(20, 50, 120)) << "the dark cross under the pointer";
    SendMessageW(panel, WM_MOUSEMOVE, 0, Point(200, 9));
    EXPECT_EQ(WindowPixel(panel, 347, 6), RGB(138, 180, 231));
    // A left release away from the cross leaves the panel open. A right release over the cross
    // closes it.
    SendMessageW(panel, WM_LBUTTONUP, 0, Point(200, 9));
    EXPECT_TRUE(IsWindowVisible(panel));
    SendMessageW(panel, WM_RBUTTONUP, 0, Point(350, 9));
    EXPECT_FALSE(IsWindowVisible(panel)) << "released over the close image";

    // Near the bottom of the work area it opens above the control, and at
    // the right edge it ends there.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const RECT c = h->ScreenRect();
    SetWindowPos(h->box.window(), nullptr, work.right - 100 - (c.left - 0), work.bottom - 60, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT moved = h->ScreenRect();
    // Checks that the moved control leaves no room for 111 pixels below it inside the work area,
    // so the panel must open above.
    ASSERT_GT(moved.bottom + 111, work.bottom - 1);
    ClickButton(*h);
    RECT p{};
    GetWindowRect(panel, &p);
    // The panel opens above the control with its right edge at the work area's right edge.
    EXPECT_EQ(p.bottom, moved.top);
    EXPECT_EQ(p.right, work.right);
}

TEST_F(Box, EachOpeningDrawsNewRotations) {
    auto h = Make();
    std::set<wchar_t> firsts;
    // Eight openings each type the first key of row 0. At least two different first characters
    // must appear, which a fixed rotation would never give.
    for (int i = 0; i < 8; ++i) {
        ClickButton(*h);
        HWND panel = FindPanel();
        ASSERT_NE(panel, nullptr);
        h->Put(kPassword, Variant(L""));
        ClickKey(panel, RowKey(0, 0));
        firsts.insert(Password(*h)[0]);
        ClickButton(*h);
        Sleep(2);
    }
    EXPECT_GE(firsts.size(), 2u);
}

TEST_F(Box, PicShowBeforeTheButtonKeepsThePanelInsideTheControl) {
    auto h = Make();
    Call show;
    // PicShow is called before the button has ever been clicked.
    testctl::Invoke(h->d.get(), kPicShow, DISPATCH_METHOD, {}, show);
    ASSERT_EQ(show.hr, S_OK);
    EXPECT_EQ(FindPanel(), nullptr) << "no window of its own yet";
    HWND panel = nullptr;
    // The panel is looked for among the control's own children by its 361 x 111 size, since
    // FindPanel finds no top-level one.
    for (HWND c = GetWindow(h->hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(c, &r);
        if (r.right - r.left == 361 && r.bottom - r.top == 111) panel = c;
    }
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsWindowVisible(panel));
    RECT r{};
    GetWindowRect(panel, &r);
    const RECT c = h->ScreenRect();
    // Shown this way, the panel sits 32 pixels right of and 136 pixels below the control's
    // top-left corner.
    EXPECT_EQ(r.left - c.left, 32);
    EXPECT_EQ(r.top - c.top, 136);
}

TEST_F(Box, HoverFrameRepeatsMouseEnterAndRaisesMouseLeaveOnce) {
    CursorLock lock;
    auto h = Make();
    const RECT r = h->ScreenRect();
    SetCursorPos(r.left + 2, r.top + 2);
    h->Send(WM_MOUSEMOVE, 0, Point(2, 2));
    // While the pointer stays inside, MouseEnter repeats, so waiting for a second one proves the
    // repetition. The first argument is the pointer's screen x.
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseEnter) >= 2; }));
    EXPECT_EQ(Picture(*h).At(0, 10), kOuterHot);
    EXPECT_EQ(h->Last(kMouseEnter)->args[0].ToLong(), r.left + 2);
    SetCursorPos(r.right + 20, r.top + 2);
    // Moving the pointer 20 pixels past the right edge must raise MouseLeave and return the frame
    // to its idle colour.
    ASSERT_TRUE(PumpUntil([&] { return h->Count(kMouseLeave) == 1; }));
    EXPECT_EQ(Picture(*h).At(0, 10), kOuterIdle);
    EXPECT_EQ(h->Last(kMouseLeave)->args[0].ToLong(), r.right + 20);
    // No second MouseLeave may follow within 300 ms.
    EXPECT_FALSE(HappensWithin([&] { return h->Count(kMouseLeave) > 1; }, 300));
}

}  // namespace
}  // namespace ktest

namespace ktest {
namespace {

// A click of the system's input outside both the control and the panel
// closes the panel; one inside the control keeps it open. The clicks land on
// top-most windows of the test's own.
TEST_F(Box, AMouseButtonPressedOutsideClosesThePanel) {
    CursorLock lock;
    auto h = Make();
    ClickButton(*h);
    HWND panel = FindPanel();
    ASSERT_NE(panel, nullptr);
    const RECT c = h->ScreenRect();
    RECT p{};
    GetWindowRect(panel, &p);
    HWND inside = TopMostTarget(c.left + 1, c.top + 1), outside = TopMostTarget(p.right + 17, p.top + 17);
    // A right click on the control's own frame must leave the panel open for 300 ms.
    SystemClick(c.left + 2, c.top + 1, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);   // on the control's frame
    EXPECT_FALSE(HappensWithin([&] { return !IsWindowVisible(panel); }, 300));
    SystemClick(p.right + 20, p.top + 20, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    // A left click 20 pixels beyond the panel's top-right closes it within the wait.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(panel); }, 5));
    DestroyWindow(inside);
    DestroyWindow(outside);
}

// Hosted, shown and closed many times, with and without its keyboard
// opened: the heaps end where they began (the tooltip's subclasses of the
// button and the panel are taken off them).
TEST_F(Box, HostedAndClosedManyTimesLeavesNothingOnTheHeaps) {
    // Each cycle hosts a box, shows it without activating it, optionally opens its keyboard, then
    // destroys it and pumps its messages.
    auto cycle = [&](int n, bool panel) {
        for (int i = 0; i < n; ++i) {
            auto h = Make();
            ShowWindow(h->hwnd, SW_SHOWNA);
            if (panel) ClickButton(*h);
            h.reset();
            Pump();
        }
    };
    // 300 boxes are run without the keyboard and 20 with it. Five warm-up cycles come first, so
    // one-time allocations fall outside the measured span.
    for (const int boxes : {300, 20}) {
        const bool panel = boxes < 300;
        cycle(5, panel);
        const SIZE_T before = svtest::HeapBytesInUse();
        cycle(boxes, panel);
        const long long grown = static_cast<long long>(svtest::HeapBytesInUse()) - static_cast<long long>(before);
        // Growth must average under 16 bytes a box, for example under 4800 bytes for 300 boxes.
        EXPECT_LT(grown, boxes * 16) << (panel ? "keyboard opened: " : "") << grown / boxes << " bytes a box";
    }
}

}  // namespace
}  // namespace ktest
