// zelbutton's input and states through real window messages, with the
// events and their order; its tooltip and drop-down menu; and its GDI use
// over many redraws.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/sorvane/controls/zel_fixture.h"

namespace zeltest {
namespace {

// Long and Bool wrap plain values as Variants so the Stored property lists below read as name and
// value pairs.
Variant Long(long v) { return Variant(v); }
Variant Bool(bool v) { return Variant(v); }

// Always starts with look 8, the caption "&Save" (whose ampersand makes S the access key) and the
// given Mode, then appends the extra entries after those three; for example, Push(0, {ToolTip,
// TooltipType}) holds five entries.
Stored Push(long mode = 0, Stored more = {}) {
    Stored s{{L"ButtonStyle", Long(8)}, {L"Caption", Variant(L"&Save")}, {L"Mode", Long(mode)}};
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// Holds Alt (or other keys) down in the thread's keyboard state.
class KeysHeld {
public:
    // Starts from a copy of the thread's whole 256-byte state, so that only the listed keys
    // change; each one gets the high bit 0x80, which marks a key as down.
    explicit KeysHeld(std::initializer_list<int> keys) {
        GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        for (int k : keys) state[k] = 0x80;
        SetKeyboardState(state);
    }
    // Restores the saved state when the scope ends, so a case that holds Alt does not leave it
    // held for the cases after it.
    ~KeysHeld() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

// A sequence of input with the events it must raise and the Value after it.
struct InputCase {
    const char* what;
    // Passed to Push; in these cases mode 1 flips Value on a click and mode 0 leaves it false.
    long mode;
    std::function<void(Button&)> input;
    // Space-separated events in the form that log.Joined() produces, in the order they were
    // raised; an empty string means no event at all.
    const wchar_t* events;
    bool value;
};

TEST(ZelInput, EventsAndValueBySequence) {
    const InputCase cases[] = {
        {"push click", 0, [](Button& b) { b.Down(20, 10); b.Up(20, 10); },
         L"MouseDown(1,0,20,10) Click MouseUp(1,0,20,10)", false},
        {"release on the left edge", 0, [](Button& b) { b.Down(20, 10); b.Up(0, 10); }, L"MouseDown(1,0,20,10) MouseUp(1,0,0,10)", false},
        {"release on the top edge", 0, [](Button& b) { b.Down(20, 10); b.Up(20, 0); }, L"MouseDown(1,0,20,10) MouseUp(1,0,20,0)", false},
        {"release outside", 0, [](Button& b) { b.Down(20, 10); b.Up(75, 10); }, L"MouseDown(1,0,20,10) MouseUp(1,0,75,10)", false},
        {"toggle click flips", 1, [](Button& b) { b.Down(20, 10); b.Up(20, 10); }, L"MouseDown(1,0,20,10) Click MouseUp(1,0,20,10)", true},
        {"toggle twice", 1, [](Button& b) { for (int i = 0; i < 2; ++i) { b.Down(5, 5); b.Up(5, 5); } },
         L"MouseDown(1,0,5,5) Click MouseUp(1,0,5,5) MouseDown(1,0,5,5) Click MouseUp(1,0,5,5)", false},
        {"enter clicks without flipping", 1, [](Button& b) { b.Key(VK_RETURN); }, L"Click KeyDown(13,0)", false},
        {"space on a toggle: flips at down, clicks at up", 1, [](Button& b) { b.Key(VK_SPACE); b.Key(VK_SPACE, true); },
         L"KeyDown(32,0) Click KeyUp(32,0)", true},
        {"another key cancels the space press", 1,
         [](Button& b) { b.Key(VK_SPACE); b.Key('A'); b.Key(VK_SPACE, true); },
         L"KeyDown(32,0) KeyDown(65,0) KeyUp(32,0)", true},
        {"alt+space raises no KeyDown", 0, [](Button& b) { KeysHeld alt{VK_MENU}; b.Send(WM_SYSKEYDOWN, VK_SPACE, 0x20000001); },
         L"", false},
        {"KeyUp for space only", 0, [](Button& b) { b.Key('A', true); b.Key(VK_RETURN, true); }, L"", false},
        {"key press", 0, [](Button& b) { b.Send(WM_CHAR, 'x', 1); }, L"KeyPress(120)", false},
        {"double-click", 0,
         [](Button& b) { b.Down(5, 5); b.Up(5, 5); b.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5)); b.Up(5, 5); },
         L"MouseDown(1,0,5,5) Click MouseUp(1,0,5,5) MouseDown(1,0,5,5) DblClick Click MouseUp(1,0,5,5)", false},
        {"deactivated while held: no click", 0, [](Button& b) { b.Down(5, 5); b.Activate(false); b.Up(5, 5); },
         L"MouseDown(1,0,5,5) MouseUp(1,0,5,5)", false},
        {"right button: no press", 0,
         [](Button& b) { b.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5)); b.Send(WM_RBUTTONUP, 0, MAKELPARAM(5, 5)); },
         L"MouseUp(2,0,5,5)", false},
    };
    for (const InputCase& c : cases) {
        // Each case gets a new button, so hover, press and Value state never carry over from the
        // case before.
        const Stored s = Push(c.mode);
        Button b(&s);
        ASSERT_NE(b.hwnd(), nullptr);
        // The log is cleared after creation, so only events raised by the case's own input are
        // compared.
        b.log.Clear();
        c.input(b);
        EXPECT_EQ(b.log.Joined(), c.events) << c.what;
        EXPECT_EQ(b.Value(), c.value) << c.what;
    }
}

// The face's colour at (10, 1) tells look 8's state: normal, hot or pressed.
std::wstring StateOf(Button& b) {
    // The pixel colour is compared exactly; any colour other than these three counts as normal,
    // and "set" is reported for the latched face.
    const COLORREF c = b.Draw()->At(10, 1);
    if (c == RGB(255, 253, 219)) return L"hot";
    if (c == RGB(255, 191, 88)) return L"pressed";
    if (c == RGB(255, 214, 162)) return L"set";
    return L"normal";
}

TEST(ZelInput, HoverLeaveFocusAndActivationStates) {
    const Stored s = Push();
    Button b(&s);
    b.Move(20, 10);
    b.Move(21, 10);
    // MouseEnter is raised on every move over the button, not just on the first, so two moves log
    // two.
    EXPECT_EQ(b.log.Count(L"MouseEnter"), 2) << "one for every move over the button";
    EXPECT_EQ(StateOf(b), L"hot");
    b.Leave();
    EXPECT_EQ(b.log.Count(L"MouseLeave"), 1);
    EXPECT_EQ(StateOf(b), L"normal");

    b.Down(20, 10);
    EXPECT_EQ(StateOf(b), L"pressed");
    b.Move(200, 10);  // dragged off while held
    // Dragging off while the button is held shows the normal face, and moving back over it shows
    // pressed again, before the release.
    EXPECT_EQ(StateOf(b), L"normal");
    b.Move(20, 10);
    EXPECT_EQ(StateOf(b), L"pressed");
    b.Up(20, 10);
    EXPECT_EQ(StateOf(b), L"normal");

    // Focus lost while hot in an active window: hot; deactivation: normal.
    b.Activate(true);
    b.Move(20, 10);
    b.Blur();
    EXPECT_EQ(StateOf(b), L"hot");
    b.Activate(false);
    EXPECT_EQ(StateOf(b), L"normal");
}

TEST(ZelInput, NewInstanceRaisesNoMouseLeave) {
    // Made with no stored properties; a leave that follows its first move still raises no
    // MouseLeave, though that move raised MouseEnter.
    Button b(nullptr);
    b.Move(20, 10);
    b.Leave();
    EXPECT_EQ(b.log.Count(L"MouseLeave"), 0);
    EXPECT_EQ(b.log.Count(L"MouseEnter"), 1);
}

TEST(ZelInput, AccessKeyDefaultAndCancel) {
    struct Case {
        long mode;
        WPARAM key;
        int clicks;
        bool value;
    } cases[] = {{0, 'S', 1, false}, {1, 'S', 1, true}, {2, 'S', 1, true}, {0, VK_RETURN, 1, false},
                 {1, VK_RETURN, 0, false}, {1, VK_ESCAPE, 0, false}, {0, 'X', 0, false}};
    for (const Case& c : cases) {
        const Stored s = Push(c.mode);
        Button b(&s);
        Ptr<IOleControl> ctl = Ptr<IUnknown>(b.unknown()).As<IOleControl>(IID_IOleControl);
        // Letters are sent as WM_SYSKEYDOWN, as Alt plus a letter arrives, while Enter and Escape
        // are sent as plain WM_KEYDOWN.
        MSG m{b.hwnd(), static_cast<UINT>(c.key == 'S' || c.key == 'X' ? WM_SYSKEYDOWN : WM_KEYDOWN), c.key, 0};
        ctl->OnMnemonic(&m);
        EXPECT_EQ(b.log.Count(L"Click"), c.clicks) << c.mode << " key " << c.key;
        EXPECT_EQ(b.Value(), c.value) << c.mode << " key " << c.key;
    }
    // A disabled button ignores its access key.
    const Stored s = Push();
    Button b(&s);
    // Disabling goes through the control's own interface, so the mnemonic reaches a button whose
    // Enabled is false.
    b->put_Enabled(VARIANT_FALSE);
    MSG m{b.hwnd(), WM_SYSKEYDOWN, 'S', 0};
    Ptr<IUnknown>(b.unknown()).As<IOleControl>(IID_IOleControl)->OnMnemonic(&m);
    EXPECT_EQ(b.log.Count(L"Click"), 0);
}

// ---- tooltip -------------------------------------------------------------------

// The tooltip windows of the thread (owned by the top-level window of the
// control's window).
std::vector<HWND> TipsOf(HWND control) {
    // Carries the root window to match and collects the hits; it reaches the lambda, which
    // captures nothing, through the LPARAM.
    struct Find {
        HWND owner;
        std::vector<HWND> found;
    } f{GetAncestor(control, GA_ROOT), {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Find*>(p);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            // A window counts only if both its owner and its exact class name match; the name
            // buffer holds 64 characters.
            if (GetWindow(w, GW_OWNER) == f->owner && wcscmp(name, L"SorvaneZelbuttonTip") == 0)
                f->found.push_back(w);
            // Returning TRUE lets enumeration continue over all of the thread's windows, so
            // duplicate tips would be seen.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

TEST(ZelTooltip, MadeAfreshOnEachHotEntryWithItsOwnShadow) {
    const Stored s = Push(0, {{L"ToolTip", Variant(L"Saves the file")}, {L"TooltipType", Long(1)}});
    Button b(&s);
    b.Move(20, 10);
    auto tips = TipsOf(b.hwnd());
    ASSERT_EQ(tips.size(), 1u);
    const HWND first = tips[0];
    // TooltipType 1 is expected to give a tooltip with the balloon style.
    EXPECT_NE(GetWindowLongPtrW(first, GWL_STYLE) & TTS_BALLOON, 0);
    EXPECT_NE(GetClassLongPtrW(first, GCL_STYLE) & CS_DROPSHADOW, 0) << "this control's tips have a shadow";
    // The system class is looked up to show that the drop shadow is set on the control's own tip
    // class only.
    WNDCLASSEXW system{sizeof system};
    ASSERT_TRUE(GetClassInfoExW(nullptr, TOOLTIPS_CLASSW, &system));
    EXPECT_EQ(system.style & CS_DROPSHADOW, 0u) << "the system's tooltip class stays as it was";
    TTTOOLINFOW ti{sizeof ti};
    ti.hwnd = b.hwnd();
    // The tool is found by the pair of the button's window and an id equal to that same handle;
    // wParam 64 is the size of the text buffer.
    ti.uId = reinterpret_cast<UINT_PTR>(b.hwnd());
    wchar_t text[64] = {};
    ti.lpszText = text;
    SendMessageW(first, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, L"Saves the file");

    b.Leave();
    // Leaving and entering again must yield exactly one tip, and it must be a different window
    // from the first.
    b.Move(20, 10);
    tips = TipsOf(b.hwnd());
    ASSERT_EQ(tips.size(), 1u) << "the old tip is destroyed";
    EXPECT_NE(tips[0], first);

    // Disabled or pressed: no tip is made.
    b.Leave();
    b->put_Enabled(VARIANT_FALSE);
    b.Move(20, 10);
    // After disabling, either no tip exists or only the earlier one survives, which means no new
    // tip was made.
    EXPECT_TRUE(TipsOf(b.hwnd()).empty() || TipsOf(b.hwnd())[0] == tips[0]);
}

// ---- drop-down menu ---------------------------------------------------------

// Closes the next menu the thread opens.
void CloseMenuSoon() {
    // A thread timer with no window fires while the menu's message loop runs; it kills itself so
    // that it fires only once, then EndMenu closes the open menu and lets the press return.
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        EndMenu();
    });
}

TEST(ZelMenu, PressOpensTheMenuInsteadOfMouseDown) {
    const Stored s = Push();
    Button b(&s);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 7, L"Item");
    VARIANT m;
    m.vt = VT_I4;
    // The menu handle is passed as a VT_I4, cut down to a LONG.
    m.lVal = static_cast<LONG>(reinterpret_cast<INT_PTR>(menu));
    long align = 0;
    VARIANT flags, def;
    flags.vt = VT_I4;
    flags.lVal = 0;
    // VT_ERROR with DISP_E_PARAMNOTFOUND is the usual COM marking for an optional argument that is
    // left out.
    def.vt = VT_ERROR;
    def.scode = DISP_E_PARAMNOTFOUND;
    ASSERT_EQ(b->SetPopupMenu(&m, &align, flags, def), S_OK);
    CloseMenuSoon();
    b.Down(20, 10);
    b.Up(20, 10);
    // While a menu is set, the press opens it and no mouse or Click events are raised at all.
    EXPECT_EQ(b.log.Count(L"MouseDown"), 0);
    EXPECT_EQ(b.log.Count(L"Click"), 0);
    EXPECT_EQ(b.log.Count(L"MouseUp"), 0);

    // Not a menu: nothing changes. Unset: presses raise MouseDown again.
    VARIANT bogus;
    bogus.vt = VT_I4;
    bogus.lVal = 12345;
    align = 3;
    // A number that is not a menu handle still returns S_OK but leaves the set menu as it was.
    EXPECT_EQ(b->SetPopupMenu(&bogus, &align, flags, def), S_OK);
    b->UnsetPopupMenu();
    b.Down(20, 10);
    b.Up(20, 10);
    // The log is not cleared, so these single counts come from the second press alone, made after
    // UnsetPopupMenu.
    EXPECT_EQ(b.log.Count(L"MouseDown"), 1);
    EXPECT_EQ(b.log.Count(L"Click"), 1);
    DestroyMenu(menu);
}

// ---- GDI ------------------------------------------------------------------------

// How many more GDI objects the process can make (its handle table or
// quota), found by making brushes until none comes; all are freed again.
int FreeGdiSlots() {
    std::vector<HBRUSH> made;
    // The 70000 cap bounds the loop, and reserving that much up front keeps the vector from
    // growing between creations.
    made.reserve(70000);
    while (made.size() < 70000) {
        HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        if (!b) break;
        made.push_back(b);
    }
    // Every brush is deleted again, so the count measures free room without using any of it up.
    for (HBRUSH b : made) DeleteObject(b);
    return static_cast<int>(made.size());
}

TEST(ZelGdi, ThousandRedrawsWithHoverChangesLeakNoObjects) {
    // Three looks are checked: the default push button, look 2, and look 13 with a drop-down
    // symbol, a separator and caption effects.
    const Stored looks[] = {Push(), {{L"ButtonStyle", Long(2)}, {L"Caption", Variant(L"x")}},
                            {{L"ButtonStyle", Long(13)}, {L"Caption", Variant(L"y")}, {L"DropDownSymbol", Long(6)},
                             {L"DropDownSeparator", Bool(true)}, {L"CaptionEffects", Long(4)}}};
    for (const Stored& s : looks) {
        Button b(&s);
        b.Move(20, 10);  // the first tooltip and caches
        b.Leave();
        // Measured after the first hover, so objects created once and kept, such as the first
        // tooltip and caches, are not counted as leaks.
        const int before = FreeGdiSlots();
        for (int i = 0; i < 500; ++i) {  // two redraws each
            b.Move(20, 10);
            b.Leave();
        }
        const int after = FreeGdiSlots();
        // Allows a drop of at most two slots; for example, 9000 free before needs at least 8998
        // after 500 hover cycles.
        EXPECT_GE(after, before - 2) << "free GDI slots before " << before << ", after " << after;
    }
}

}  // namespace
}  // namespace zeltest
