// Forms and intrinsic controls as real windows: creation from a definition
// embedded as a resource, containers, units, events bound by name, Tab
// order, access keys, default and cancel buttons, unloading, several
// instances, the end of the program, the pump guard and drawing.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/controls.h"
#include "runtime/forms/form.h"
#include "runtime/forms/services.h"
#include "tests/support/client_pixels.h"
#include "tests/support/test_paths.h"

namespace rt::forms {
namespace {

// Records every event of the window as "Control(index).Event".
class TestForm : public Form {
public:
    TestForm() : Form(DefinitionFromResource(L"ALLCONTROLS")) {
        // Every handler goes through Record, so the tests check behaviour by looking for exact log
        // lines.
        for (const wchar_t* ev : {L"Load", L"Activate", L"QueryUnload", L"Unload", L"KeyDown", L"Click"})
            Record(L"Form", ev);
        for (const wchar_t* c : {L"cmdTab", L"cmdOk", L"cmdCancel", L"Check1", L"List1", L"Combo1", L"lblArr",
                                 L"Label1", L"Picture1"})
            Record(c, L"Click");
        Record(L"Text1", L"Change");
        Record(L"List1", L"DblClick");
        Record(L"Timer1", L"Timer");
        for (const wchar_t* ev : {L"MouseDown", L"MouseMove", L"MouseUp", L"MouseLeave"}) Record(L"Knob", ev);
        Record(L"Picture1", L"MouseDown");
    }
    void Record(const std::wstring& control, const std::wstring& event) {
        On(control, event, [this, control, event](EventArgs& e) {
            std::wstring line = control;
            // The index appears only for control-array members. The first argument follows a space
            // and later ones follow commas, as in "Picture1.MouseDown 2,1,150,60".
            if (e.index >= 0) line += L"(" + std::to_wstring(e.index) + L")";
            line += L"." + event;
            for (size_t i = 0; i < e.args.size(); ++i) line += (i ? L"," : L" ") + e.args[i].ToString();
            log.push_back(line);
            // Argument 0 of QueryUnload is the cancel flag. Writing cancelUnload into it as a
            // short lets a test refuse the unload.
            if (event == L"QueryUnload") e[0] = Variant(static_cast<short>(cancelUnload));
        });
    }
    std::vector<std::wstring> log;
    int cancelUnload = 0;
};

bool Logged(const TestForm& f, const std::wstring& line) {
    for (const auto& l : f.log)
        if (l == line) return true;
    return false;
}

void Drain() {
    // Pending messages are handled first. Any WM_QUIT left from a form's unload is then removed,
    // so it cannot end the message loop of a later test.
    DoEvents();
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

void SetKey(int vk, bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit marks the key as down. This changes only the thread's keyboard state, which is
    // what the runtime reads for Shift.
    keys[vk] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

// A key press through the runtime's keyboard handling, as the loop sees it.
void PressKey(WPARAM vk, bool alt = false) {
    MSG m{};
    m.hwnd = GetFocus();
    // For Alt, the message is sent as a system key with bit 29 of lParam set, the Alt-held flag of
    // WM_SYSKEYDOWN.
    m.message = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.wParam = vk;
    m.lParam = alt ? (1 << 29) : 0;
    if (Form* f = Form::FromWindow(m.hwnd)) {
        // The form sees the key first. When PreTranslate takes it (Tab, access keys, Enter,
        // Escape), the key is not dispatched to the focused window.
        if (f->PreTranslate(m)) return;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
}

class Forms : public ::testing::Test {
protected:
    void SetUp() override {
        // Quitting is turned off so that unloading a test's form does not post WM_QUIT. The log
        // file is deleted so each test reads only its own entries.
        SetQuitWhenNoFormLeft(false);
        SetLogFilePath(svtest::ExeDir() + L"\\forms_test.log");
        DeleteFileW(LogFilePath().c_str());
    }
    void TearDown() override {
        form.reset();
        Drain();
        SetQuitWhenNoFormLeft(true);
        // Shift is released here in case a test failed between pressing and releasing it.
        SetKey(VK_SHIFT, false);
    }
    TestForm& Make() {
        // The fixture owns the form, so TearDown destroys it before Drain runs.
        form = std::make_unique<TestForm>();
        EXPECT_TRUE(form->Load());
        return *form;
    }
    std::unique_ptr<TestForm> form;
};

TEST_F(Forms, CreatesControlsInOrderInTheirContainers) {
    TestForm& f = Make();
    // Load is the first event raised, before any control event.
    EXPECT_EQ(f.log.front(), L"Form.Load");
    ASSERT_NE(f.hWnd(), nullptr);
    EXPECT_EQ(f.Caption(), L"测试窗体");
    const LONG style = GetWindowLongW(f.hWnd(), GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(IsWindowVisible(f.hWnd())) << "loaded, not shown";

    std::vector<std::wstring> order;
    // Array members are shown with their index appended, so cmdTab(0) becomes "cmdTab0".
    for (const auto& c : f.Controls()) order.push_back(c->Name() + (c->Index() >= 0 ? std::to_wstring(c->Index()) : L""));
    const std::vector<std::wstring> expected{L"cmdTab0", L"cmdTab1", L"Frame1", L"Text1", L"Check1", L"Text2",
                                             L"Picture1", L"Label1", L"List1", L"Image1", L"Combo1", L"lblArr0",
                                             L"lblArr1", L"Line1", L"Timer1", L"cmdOk", L"cmdCancel", L"Knob",
                                             L"StatusBar1"};
    EXPECT_EQ(order, expected) << "the COM control of a missing class is left out";

    // Controls placed in a frame or picture box become child windows of that container, not of the
    // form.
    EXPECT_EQ(GetParent(f.Find(L"Text1")->hWnd()), f.Find(L"Frame1")->hWnd());
    EXPECT_EQ(GetParent(f.Find(L"List1")->hWnd()), f.Find(L"Picture1")->hWnd());
    EXPECT_EQ(GetParent(f.Find(L"cmdTab", 0)->hWnd()), f.hWnd());
    EXPECT_EQ(f.Find(L"Label1")->hWnd(), nullptr) << "labels are windowless";
    EXPECT_EQ(f.Find(L"Label1")->Container(), f.Find(L"Picture1"));
    EXPECT_EQ(f.Array(L"lblArr").size(), 2u);

    auto& list = f.Ctl<ListBox>(L"List1");
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.List(2), L"three");
    EXPECT_EQ(list.ItemData(1), 22);
    EXPECT_EQ(f.Ctl<TextBox>(L"Text1").Text(), L"hello");
    EXPECT_EQ(f.Ctl<TextBox>(L"Text2").Text(), L"a\r\nb");
    EXPECT_EQ(f.Ctl<CheckBox>(L"Check1").Value(), 1);
    EXPECT_EQ(f.Ctl<ListBox>(L"Combo1").Text(), L"x");
    EXPECT_EQ(f.Ctl<StatusBar>(L"StatusBar1").PanelText(1), L"ready");

    // The missing class is named in the log beside the program.
    std::ifstream log(LogFilePath().c_str());
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Form1.Missing1: left out"), std::string::npos) << text;
}

TEST_F(Forms, PositionsAreInTheContainersUnit) {
    TestForm& f = Make();
    // The form measures in pixels (15 twips each at 96 DPI); Picture1 in twips.
    Control& btn = f(L"cmdTab", 1);
    // cmdTab(1) reads back in the form's pixels, while Label1 inside Picture1 reads back in twips.
    EXPECT_EQ(btn.Left(), 64);
    EXPECT_EQ(btn.Width(), 57);
    Control& label = f(L"Label1");
    EXPECT_EQ(label.Left(), 150);
    EXPECT_EQ(label.Width(), 1500);
    Control& text = f(L"Text1");  // in a frame: the form's unit
    EXPECT_EQ(text.Left(), 10);

    btn.Move(100, 20, 80);
    RECT r;
    GetWindowRect(btn.hWnd(), &r);
    // The screen rectangle is mapped into the form's client coordinates as two points, so the
    // values can be compared with the Move arguments in pixels.
    MapWindowPoints(nullptr, f.hWnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 80);
    label.SetLeft(300);  // twips
    // 300 twips / 15 = 20 pixels within Picture1.
    EXPECT_EQ(label.PixelRect().left, 20);
    EXPECT_EQ(*f(L"Label1").GetProperty(L"left")->ToInt32(), 300);
    // The string "450" is accepted as a number: 450 twips / 15 = 30 pixels.
    EXPECT_TRUE(f(L"List1").SetProperty(L"Top", Variant(L"450")));
    EXPECT_EQ(f(L"List1").PixelRect().top, 30);

    // Values keep the unit they were set in; the pixels follow from them.
    struct Step {
        double set;
        int steps;  // then `steps` times Left = Left + 7
        double left;
        int pixel;
    };
    // The value set is kept, not read back from pixels. Starting at 150, twenty steps of 7 reach
    // 290 (19.33 px, so 19). If each step started from 150/15 = 10 px, 157 twips would round back
    // to 10 px and Left would never move.
    for (const Step& c : {Step{100, 0, 100, 7}, Step{150, 20, 290, 19}, Step{150, 1, 157, 10}, Step{7, 3, 28, 2}}) {
        SCOPED_TRACE(c.set);
        label.SetLeft(c.set);
        for (int i = 0; i < c.steps; ++i) label.SetLeft(label.Left() + 7);
        EXPECT_EQ(label.Left(), c.left);
        EXPECT_EQ(label.PixelRect().left, c.pixel);
        EXPECT_EQ(label.Width(), 1500) << "the width is left as it was";
    }

    // The window itself: twips on the screen.
    EXPECT_EQ(f.Left(), 1500);
    EXPECT_EQ(f.Width(), 9000);
}

TEST_F(Forms, EventsReachHandlersByNameWithTheIndexFirst) {
    TestForm& f = Make();
    f.Show();
    f.log.clear();
    // BM_CLICK sends a real notification to the parent, which raises the event for the member of
    // that index.
    SendMessageW(f(L"cmdTab", 1).hWnd(), BM_CLICK, 0, 0);
    SendMessageW(f(L"cmdOk").hWnd(), BM_CLICK, 0, 0);
    EXPECT_TRUE(Logged(f, L"cmdTab(1).Click"));
    EXPECT_TRUE(Logged(f, L"cmdOk.Click"));

    // A click on a windowless label reaches the label of that index.
    const RECT r = f(L"lblArr", 1).PixelRect();
    // The point is 3 pixels inside the label. The form finds the windowless label under it and
    // raises the label's Click in place of its own.
    const LPARAM at = MAKELPARAM(r.left + 3, r.top + 3);
    SendMessageW(f.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(f.hWnd(), WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(Logged(f, L"lblArr(1).Click"));
    EXPECT_FALSE(Logged(f, L"Form.Click"));

    // Mouse on a picture box: button, shift and coordinates in its twips.
    SendMessageW(f(L"Picture1").hWnd(), WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(10, 4));
    SendMessageW(f(L"Picture1").hWnd(), WM_RBUTTONUP, 0, MAKELPARAM(10, 4));
    EXPECT_TRUE(Logged(f, L"Picture1.MouseDown 2,1,150,60"));

    // Check box, list, text box: real notifications.
    SendMessageW(f(L"Check1").hWnd(), BM_CLICK, 0, 0);
    // The definition starts the box checked, so one click clears it.
    EXPECT_EQ(f.Ctl<CheckBox>(L"Check1").Value(), 0);
    EXPECT_TRUE(Logged(f, L"Check1.Click"));
    f.Ctl<ListBox>(L"List1").SetListIndex(2);
    EXPECT_TRUE(Logged(f, L"List1.Click"));
    EXPECT_EQ(f.Ctl<ListBox>(L"List1").Text(), L"three");
    HWND list = f(L"List1").hWnd();
    // The notification goes to the list's parent window with control id 0, so the list is
    // identified by the handle in lParam.
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(0, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    EXPECT_TRUE(Logged(f, L"List1.DblClick"));
    auto& text = f.Ctl<TextBox>(L"Text1");
    text.SetText(L"world");
    EXPECT_TRUE(Logged(f, L"Text1.Change"));
    text.SetSelStart(1);
    text.SetSelLength(3);
    // In "world", the three characters from position 1 are "orl", and replacing them gives "wORd".
    EXPECT_EQ(text.SelText(), L"orl");
    text.SetSelText(L"OR");
    EXPECT_EQ(text.Text(), L"wORd");
    // MaxLength comes from the definition.
    EXPECT_EQ(text.MaxLength(), 8);
    text.SetText(L"");
    SendMessageW(text.hWnd(), WM_CHAR, L'z', 0);
    EXPECT_EQ(text.Text(), L"z");
    text.SetLocked(true);
    SendMessageW(text.hWnd(), WM_CHAR, L'q', 0);
    EXPECT_EQ(text.Text(), L"z") << "a locked box takes no typing";

    // The list's members by name, as a late-bound caller uses them.
    auto& lb = f.Ctl<ListBox>(L"List1");
    // Adding at 0 makes four items, and RemoveItem(3) then drops the last one, leaving three.
    lb.AddItem(L"first", 0);
    lb.RemoveItem(3);
    EXPECT_EQ(lb.List(0), L"first");
    EXPECT_EQ(lb.ListCount(), 3);
    EXPECT_EQ(*f(L"List1").GetProperty(L"ListCount")->ToInt32(), 3);
    lb.Clear();
    EXPECT_EQ(lb.ListCount(), 0);
}

TEST_F(Forms, SeveralHandlerGroupsBindOnOneForm) {
    TestForm& f = Make();  // its own handlers log "cmdOk.Click"
    std::vector<std::wstring> order;
    auto grid = std::make_unique<HandlerGroup>(f);
    HandlerGroup sync(f);
    grid->On(L"cmdOk", L"Click", [&](EventArgs&) { order.push_back(L"grid"); });
    // Control and event names are matched without regard to case, so these bind to the same event
    // as "cmdOk"/"Click".
    sync.On(L"CMDOK", L"click", [&](EventArgs&) { order.push_back(L"sync"); });
    sync.On(L"cmdOk", L"Click", [&](EventArgs&) { order.push_back(L"sync 2"); });
    auto& ok = f.Ctl<CommandButton>(L"cmdOk");
    ok.Click();
    EXPECT_TRUE(Logged(f, L"cmdOk.Click"));
    // The form's own handler runs first, then each group's handlers in the order they were bound.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"grid", L"sync", L"sync 2"})) << "each in the order bound";

    // A group that goes takes only its own handlers with it.
    grid.reset();
    order.clear();
    f.log.clear();
    ok.Click();
    EXPECT_EQ(order, (std::vector<std::wstring>{L"sync", L"sync 2"}));
    EXPECT_TRUE(Logged(f, L"cmdOk.Click"));

    // The form's own binding still replaces its earlier one in its place,
    // leaving the groups'.
    f.On(L"cmdOk", L"Click", [&](EventArgs&) { order.push_back(L"form"); });
    order.clear();
    ok.Click();
    EXPECT_EQ(order, (std::vector<std::wstring>{L"form", L"sync", L"sync 2"}));

    // A handler that unloads the form ends the event: the later ones do not run.
    sync.On(L"cmdCancel", L"Click", [&](EventArgs&) { f.Unload(); });
    sync.On(L"cmdCancel", L"Click", [&](EventArgs&) { order.push_back(L"after unload"); });
    order.clear();
    f.Ctl<CommandButton>(L"cmdCancel").Click();
    EXPECT_FALSE(f.IsLoaded());
    // The first handler unloads the form, so the second handler of the same event never runs.
    EXPECT_TRUE(order.empty());
}

TEST_F(Forms, TimerTicksWhileEnabledWithAnInterval) {
    TestForm& f = Make();
    auto& t = f.Ctl<Timer>(L"Timer1");
    // The definition leaves the timer disabled, so a few idle rounds must pass without any tick.
    for (int i = 0; i < 5; ++i) {
        Sleep(15);
        DoEvents();
    }
    EXPECT_FALSE(Logged(f, L"Timer1.Timer")) << "disabled";
    t.SetEnabled(true);
    // Ticks arrive through the message loop. The test waits up to 20 rounds of 15 ms and stops at
    // the first tick.
    for (int i = 0; i < 20 && !Logged(f, L"Timer1.Timer"); ++i) {
        Sleep(15);
        DoEvents();
    }
    EXPECT_TRUE(Logged(f, L"Timer1.Timer"));
    t.SetInterval(0);
    f.log.clear();
    for (int i = 0; i < 5; ++i) {
        Sleep(15);
        DoEvents();
    }
    EXPECT_FALSE(Logged(f, L"Timer1.Timer")) << "interval 0 stops it";
    // An interval of 70000 is refused, and SetProperty returns false.
    EXPECT_FALSE(t.SetProperty(L"Interval", Variant(70000)));
}

TEST_F(Forms, TabFollowsTabIndexAcrossContainers) {
    TestForm& f = Make();
    f.Show();
    std::vector<std::wstring> names;
    // The order follows TabIndex across the frame and the picture box, which is why cmdTab1 comes
    // before cmdTab0.
    for (Control* c : f.TabOrder()) names.push_back(c->Name() + (c->Index() >= 0 ? std::to_wstring(c->Index()) : L""));
    const std::vector<std::wstring> expected{L"cmdTab1", L"cmdTab0", L"Text1", L"Check1", L"Picture1",
                                             L"List1", L"Combo1", L"Text2", L"cmdOk", L"cmdCancel"};
    EXPECT_EQ(names, expected);

    f(L"cmdTab", 1).SetFocus();
    PressKey(VK_TAB);
    // Each Tab goes through PressKey, so the form's own handling moves the focus.
    EXPECT_TRUE(f(L"cmdTab", 0).HasFocus());
    PressKey(VK_TAB);
    EXPECT_TRUE(f(L"Text1").HasFocus()) << "into the frame";
    f(L"cmdCancel").SetFocus();
    PressKey(VK_TAB);
    EXPECT_TRUE(f(L"cmdTab", 1).HasFocus()) << "wraps round";
    // Shift is set in the keyboard state before the Tab and released right after, so the test
    // leaves no key held.
    SetKey(VK_SHIFT, true);
    PressKey(VK_TAB);
    SetKey(VK_SHIFT, false);
    EXPECT_TRUE(f(L"cmdCancel").HasFocus()) << "Shift+Tab goes back";

    // Hidden, disabled and TabStop-less controls are passed over.
    f(L"Text1").SetEnabled(false);
    f(L"Check1").tabStop = false;
    f(L"Picture1").SetVisible(false);  // and List1 inside it
    f(L"cmdTab", 0).SetFocus();
    PressKey(VK_TAB);
    EXPECT_TRUE(f(L"Combo1").HasFocus());
}

TEST_F(Forms, AccessKeysDefaultAndCancel) {
    TestForm& f = Make();
    f.Show();
    f(L"Combo1").SetFocus();
    f.log.clear();
    PressKey(VK_NUMPAD1, true);   // its code is that of 'a'
    EXPECT_FALSE(Logged(f, L"cmdTab(0).Click")) << "Alt+Numpad1 presses no access key";
    // An access key clicks the button and also gives it the focus.
    PressKey(L'A', true);
    EXPECT_TRUE(Logged(f, L"cmdTab(0).Click"));
    EXPECT_TRUE(f(L"cmdTab", 0).HasFocus());
    PressKey(L'C', true);
    // The access key toggles the check box, which started checked.
    EXPECT_EQ(f.Ctl<CheckBox>(L"Check1").Value(), 0);
    EXPECT_TRUE(Logged(f, L"Check1.Click"));
    PressKey(L'N', true);  // the label passes the focus to the next in the tab order
    EXPECT_TRUE(f(L"List1").HasFocus());
    PressKey(L'G', true);  // the frame's caption: to what follows it
    EXPECT_TRUE(f(L"Text1").HasFocus());

    f.log.clear();
    PressKey(VK_RETURN);
    // Text1 is single-line, so the form passes its Enter to cmdOk.
    EXPECT_TRUE(Logged(f, L"cmdOk.Click")) << "Enter in a single-line box presses the default button";
    f(L"Text2").SetFocus();
    f.log.clear();
    PressKey(VK_RETURN);
    EXPECT_FALSE(Logged(f, L"cmdOk.Click")) << "a multi-line box keeps its Enter";
    f(L"cmdTab", 1).SetFocus();
    f.log.clear();
    PressKey(VK_RETURN);
    EXPECT_TRUE(Logged(f, L"cmdTab(1).Click")) << "a focused button takes Enter itself";
    EXPECT_FALSE(Logged(f, L"cmdOk.Click"));
    PressKey(VK_ESCAPE);
    // Escape presses the cancel button wherever the focus is.
    EXPECT_TRUE(Logged(f, L"cmdCancel.Click"));
}

TEST_F(Forms, EachLoadOwnsItsFontUntilItUnloads) {
    TestForm& f = Make();
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        // The font is read from a control's window, which shows the form gave its own font to the
        // controls.
        const auto font = reinterpret_cast<HFONT>(SendMessageW(f(L"cmdOk").hWnd(), WM_GETFONT, 0, 0));
        ASSERT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT)) << "the form's font on its controls";
        ASSERT_TRUE(f.Unload());
        // GetObjectType returns 0 once the handle is deleted. Unload must free the font that this
        // load created.
        EXPECT_EQ(GetObjectType(font), 0u) << "deleted with the load that made it";
        ASSERT_TRUE(f.Load());
    }
}

TEST_F(Forms, KeyPreviewGivesTheFormKeysFirst) {
    TestForm& f = Make();
    f.Show();
    f.On(L"Form", L"KeyDown", [&](EventArgs& e) {
        f.log.push_back(L"Form.KeyDown " + e.Text(0));
        if (e.Int(0) == VK_RETURN) e[0] = Variant(static_cast<short>(0));  // swallow
    });
    f(L"Text1").SetFocus();
    PressKey(VK_F2);
    // 113 is the code of F2. Without key preview the form does not see the key.
    EXPECT_FALSE(Logged(f, L"Form.KeyDown 113")) << "no key preview";
    f.keyPreview = true;
    PressKey(VK_RETURN);
    EXPECT_TRUE(Logged(f, L"Form.KeyDown 13"));
    // The handler set the key code to 0, so Enter never reaches the default button.
    EXPECT_FALSE(Logged(f, L"cmdOk.Click")) << "a handler that clears the key code stops it";
}

TEST_F(Forms, QueryUnloadMayCancelAndUnloadEndsTheWindow) {
    TestForm& f = Make();
    f.Show();
    HWND hwnd = f.hWnd();
    f.cancelUnload = 1;
    // WM_CLOSE raises QueryUnload, and the handler's cancel flag of 1 keeps the window.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    // The arguments are the cancel flag as it arrived and the unload mode: 0 for the control menu,
    // 1 for code.
    EXPECT_TRUE(Logged(f, L"Form.QueryUnload 0,0")) << "cancel flag, unload mode: the control menu";
    EXPECT_FALSE(Logged(f, L"Form.Unload 0"));
    f.cancelUnload = 0;
    EXPECT_TRUE(f.Unload());
    EXPECT_TRUE(Logged(f, L"Form.QueryUnload 0,1")) << "from code";
    EXPECT_TRUE(Logged(f, L"Form.Unload 0"));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(f.IsLoaded());
    // Unloading destroys every control.
    EXPECT_TRUE(f.Controls().empty());
    // It loads again from its definition.
    EXPECT_TRUE(f.Load());
    // The next Load rebuilds the controls from the stored definition, including List1's three
    // items.
    EXPECT_EQ(f.Ctl<ListBox>(L"List1").ListCount(), 3);
}

TEST_F(Forms, SeveralInstancesAndTheEndOfTheProgram) {
    SetQuitWhenNoFormLeft(true);
    auto a = std::make_unique<TestForm>();
    auto* b = new TestForm();
    // b was made with new and deletes itself once unloaded, so the test never deletes it.
    b->DeleteOnUnload();
    a->Show();
    b->Show();
    EXPECT_NE(a->hWnd(), b->hWnd());
    a->Ctl<TextBox>(L"Text1").SetText(L"A");
    EXPECT_EQ(b->Ctl<TextBox>(L"Text1").Text(), L"hello") << "each instance has its own controls";
    EXPECT_EQ(Form::Loaded().size(), 2u);

    MSG m;
    SendMessageW(a->hWnd(), WM_CLOSE, 0, 0);
    // With quitting on, closing one of two forms must not post WM_QUIT yet.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "one form is left";
    PostMessageW(b->hWnd(), WM_CLOSE, 0, 0);
    // The close is posted, not sent, so RunMessageLoop handles it. The loop then returns once the
    // last form has gone.
    EXPECT_EQ(RunMessageLoop(), 0) << "the loop ends when the last form is gone";
    EXPECT_TRUE(Form::Loaded().empty());
}

// A form that deletes itself once unloaded, deleted while still loaded, is
// deleted that once: a form made next (in its memory, as the heap reuses
// it) lives on through the deferred deletes.
TEST_F(Forms, AFormDeletedWhileLoadedIsNotDeletedAgain) {
    auto* doomed = new TestForm();
    doomed->DeleteOnUnload();
    doomed->Show();
    delete doomed;
    auto next = std::make_unique<TestForm>();
    next->Show();
    const HWND hwnd = next->hWnd();
    // Several passes give the deferred deletes time to run. They must not touch next, even if it
    // sits in the memory the deleted form used.
    for (int pass = 0; pass < 3; ++pass) DoEvents();
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(next->IsLoaded());
}

TEST_F(Forms, ActivationAndZOrder) {
    TestForm& a = Make();
    TestForm b;
    std::vector<std::wstring> events;
    a.On(L"Form", L"Deactivate", [&](EventArgs&) { events.push_back(L"a.Deactivate"); });
    b.On(L"Form", L"Activate", [&](EventArgs&) { events.push_back(L"b.Activate"); });
    a.Show();
    b.Show();
    EXPECT_TRUE(Logged(a, L"Form.Activate"));
    // Showing b deactivates a before activating b.
    EXPECT_EQ(events, (std::vector<std::wstring>{L"a.Deactivate", L"b.Activate"}));
    b.Unload();

    Control& back = a(L"cmdTab", 0);
    back.ZOrder(1);
    // ZOrder(1) sends the window to the back, so no sibling follows it; ZOrder(0) brings it to the
    // front, so no sibling precedes it.
    EXPECT_EQ(GetWindow(back.hWnd(), GW_HWNDNEXT), nullptr) << "sent to the back";
    back.ZOrder(0);
    EXPECT_EQ(GetWindow(back.hWnd(), GW_HWNDPREV), nullptr) << "brought to the front";
    EXPECT_EQ(ChildrenOf(a, nullptr).back(), &back) << "and painted last among windowless siblings";
    // Z-order changes the painting and window order only. Controls() keeps its creation order.
    EXPECT_EQ(a.Controls().front().get(), &back) << "the ownership list keeps its order";
}

TEST_F(Forms, ClosingDuringABusyLoopEndsTheLoopFirst) {
    TestForm& f = Make();
    f.Show();
    Control& ok = f(L"cmdOk");
    int rounds = 0;
    bool unloadedInLoop = false;
    {
        // Busy disables the controls it is given while the loop runs.
        Form::Busy busy(f, {&ok});
        EXPECT_FALSE(IsWindowEnabled(ok.hWnd())) << "what must not run is disabled";
        for (int i = 0; i < 1000; ++i) {
            if (i == 3) PostMessageW(f.hWnd(), WM_CLOSE, 0, 0);
            // The close is posted in round 3, and Pump then returns false before the form is
            // unloaded. Only rounds 0 to 2 are counted.
            if (!busy.Pump()) break;
            ++rounds;
            unloadedInLoop |= !f.IsLoaded();
        }
        EXPECT_TRUE(f.IsLoaded()) << "still loaded when the loop ends";
    }
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(unloadedInLoop);
    // The unload that was held back runs when Busy goes out of scope.
    EXPECT_FALSE(f.IsLoaded()) << "unloaded once the loop is over";
    EXPECT_TRUE(Logged(f, L"Form.Unload 0"));
}

class FakeServices : public Services {
public:
    MsgResult ShowMessage(HWND, const std::wstring& text, const std::wstring& title, MsgButtons b, MsgIcon) override {
        messages.push_back(title + L"|" + text);
        // Each message is recorded as "title|text". A YesNo box is answered Yes and any other box
        // Ok, so handlers take their confirming path.
        return b == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    }
    std::wstring BrowseForFolder(HWND, const std::wstring&) override { return L"C:\\models"; }
    std::wstring OpenFileDialog(const OpenFileRequest& r) override { return L"C:\\a.mdb"; }
    bool ShellOpen(HWND, const std::wstring& path) override {
        opened.push_back(path);
        return true;
    }
    bool ExploreAndSelect(HWND, const std::wstring&) override { return true; }
    SYSTEMTIME Now() override { return SYSTEMTIME{2026, 12, 1, 14}; }
    std::vector<std::wstring> messages, opened;
};

TEST_F(Forms, HandlersUseTheServicesATestReplaces) {
    FakeServices fake;
    // While scoped is alive, services() returns the fake, so no real dialog or shell call runs.
    ScopedServices scoped(fake);
    TestForm& f = Make();
    // This replaces the form's own cmdOk binding.
    f.On(L"cmdOk", L"Click", [&](EventArgs&) {
        const std::wstring folder = services().BrowseForFolder(f.hWnd(), L"选择文件夹");
        if (services().ShowMessage(f.hWnd(), folder, L"确认", MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes)
            services().ShellOpen(f.hWnd(), folder);
    });
    SendMessageW(f(L"cmdOk").hWnd(), BM_CLICK, 0, 0);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0], L"确认|C:\\models");
    EXPECT_EQ(fake.opened, std::vector<std::wstring>{L"C:\\models"});
}

TEST_F(Forms, DrawsBackColourWindowlessLabelsAndLines) {
    TestForm& f = Make();
    f.Show();
    RECT rc;
    GetClientRect(f.hWnd(), &rc);
    svtest::ClientPixels px(f.hWnd());
    // Three pixels in from the right at y 150 is a point that only the form's back colour covers.
    EXPECT_EQ(px.At(rc.right - 3, 150), 0xC0C0C0u) << "the form's back colour";
    const RECT red = f(L"lblArr", 1).PixelRect();
    EXPECT_EQ(px.At(red.right - 2, red.bottom - 2), 0xFF0000u) << "opaque label, BGR red";
    const RECT clear = f(L"lblArr", 0).PixelRect();
    // A transparent label leaves the form's colour showing under it.
    EXPECT_EQ(px.At(clear.right - 2, clear.bottom - 2), 0xC0C0C0u) << "transparent label";
    EXPECT_EQ(px.At(100, 250), 0xFF00FFu) << "the line at y 250";
    // Two pixels below the line, the back colour shows again.
    EXPECT_EQ(px.At(100, 252), 0xC0C0C0u);

    // Hiding the label clears its place.
    f(L"lblArr", 1).SetVisible(false);
    px.Print();
    // The corner that was red now shows the back colour.
    EXPECT_EQ(px.At(red.right - 2, red.bottom - 2), 0xC0C0C0u);
}

TEST_F(Forms, APictureBoxWhoseOwnerPaintsIsNeverFilled) {
    TestForm& f = Make();
    f.Show();
    auto& pic = f.Ctl<PictureBox>(L"Picture1");
    int paints = 0;
    f.On(L"Picture1", L"Paint", [&](EventArgs&) { ++paints; });
    for (const bool owner : {false, true}) {
        SCOPED_TRACE(owner ? "its owner paints" : "it paints");
        pic.ownerPaints = owner;
        svtest::ClientPixels px(pic.hWnd());  // printed into a fresh, black bitmap
        // The capture starts black. With ownerPaints the box leaves its background unfilled;
        // without it, the box fills its green back colour.
        EXPECT_EQ(px.At(2, 2), owner ? 0x000000u : 0x00FF00u);
        paints = 0;
        // Invalidating without erasing and updating once must raise Paint exactly once.
        InvalidateRect(pic.hWnd(), nullptr, FALSE);
        UpdateWindow(pic.hWnd());
        EXPECT_EQ(paints, 1) << "Paint is raised either way";
    }
}

TEST_F(Forms, ColourKeyMakesTheWindowLayered) {
    TestForm& f = Make();
    // Setting a colour key must add WS_EX_LAYERED. Reading the attributes back shows the colour
    // key was set and no alpha.
    EXPECT_TRUE(MakeColorKeyWindow(f.hWnd(), RGB(255, 0, 0)));
    EXPECT_TRUE(GetWindowLongW(f.hWnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
    COLORREF key = 0;
    BYTE alpha = 1;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(f.hWnd(), &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(255, 0, 0));
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
}

TEST_F(Forms, DefinitionErrorsAndMissingResourcesAreReported) {
    // A missing resource or file throws runtime_error, not DefinitionError.
    EXPECT_THROW(DefinitionFromResource(L"NO_SUCH_WINDOW"), std::runtime_error);
    EXPECT_THROW(DefinitionFromFile(svtest::ExeDir() + L"\\missing.frm"), std::runtime_error);
    const std::wstring path = svtest::ExeDir() + L"\\bad.frm";
    {
        // The stream is closed at the end of the block so the text is written before the file is
        // read.
        std::ofstream out(path.c_str());
        out << "Begin Form F\n  Caption = \n";
    }
    try {
        DefinitionFromFile(path);
        ADD_FAILURE();
    } catch (const DefinitionError& e) {
        EXPECT_EQ(e.Text(), L"bad.frm(2): expected a value, found end of line");
    }
    DeleteFileW(path.c_str());
}

struct StyleCase {
    const char* keys;
    // The bits in on must all be set and those in off all clear. The bits in exOn must be set in
    // the extended style.
    DWORD on, off;
    DWORD exOn;
    bool ownerHidden;  // owned by the runtime's hidden window: not in the taskbar
};

TEST_F(Forms, WindowPropertiesBecomeStyles) {
    const StyleCase cases[] = {
        {"", WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_SYSMENU, WS_POPUP, 0, false},
        {"BorderStyle = 1\n MaxButton = False\n", WS_CAPTION | WS_MINIMIZEBOX | WS_SYSMENU, WS_THICKFRAME | WS_MAXIMIZEBOX, 0, false},
        {"BorderStyle = 0\n ShowInTaskbar = False\n", WS_POPUP, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0, true},
        {"BorderStyle = 3\n", WS_CAPTION | WS_SYSMENU, WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, WS_EX_DLGMODALFRAME, false},
        {"BorderStyle = 2\n ControlBox = False\n", WS_CAPTION | WS_THICKFRAME, WS_SYSMENU | WS_MAXIMIZEBOX, 0, false},
    };
    for (const auto& c : cases) {
        // The keys are placed inside an otherwise empty form. An empty string gives the default
        // window with a resizable frame.
        Form f(ParseDefinition(std::string("Begin Form F\n ") + c.keys + "End\n", L"s"));
        ASSERT_TRUE(f.Load()) << c.keys;
        const DWORD style = static_cast<DWORD>(GetWindowLongW(f.hWnd(), GWL_STYLE));
        EXPECT_EQ(style & c.on, c.on) << c.keys;
        EXPECT_EQ(style & c.off, 0u) << c.keys;
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(f.hWnd(), GWL_EXSTYLE)) & c.exOn, c.exOn) << c.keys;
        // A form left out of the taskbar has an owner; every other form in these cases has none.
        EXPECT_EQ(GetWindow(f.hWnd(), GW_OWNER) != nullptr, c.ownerHidden) << c.keys;
        EXPECT_FALSE(IsWindowVisible(f.hWnd()));
        f.Unload();
    }
}

// Width/Height give the outer size, ClientWidth/ClientHeight the inside
// whatever frame and caption the style draws; a status bar keeps its Height.
TEST_F(Forms, SizeKeysAndTheStatusBarsHeight) {
    struct Case {
        const char* keys;
        LONG outerW, outerH;  // 0: not checked
        LONG clientW, clientH;
    } cases[] = {
        {"Width = 6000\n Height = 4500\n", 400, 300, 0, 0},
        {"ClientWidth = 6000\n ClientHeight = 4500\n", 0, 0, 400, 300},
        {"BorderStyle = 1\n ClientWidth = 6000\n ClientHeight = 4500\n", 0, 0, 400, 300},
        {"Width = 6000\n ClientHeight = 4500\n", 400, 0, 0, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // The status bar's Height of 375 twips reads back as 375/15 = 25 in the form's unit.
        Form f(ParseDefinition(std::string("Begin Form F\n ScaleMode = 3\n ") + c.keys +
                                   " Begin StatusBar Bar\n  Height = 375\n End\nEnd\n",
                               L"s"));
        ASSERT_TRUE(f.Load());
        RECT outer, client;
        GetWindowRect(f.hWnd(), &outer);
        GetClientRect(f.hWnd(), &client);
        if (c.outerW) EXPECT_EQ(outer.right - outer.left, c.outerW);
        if (c.outerH) EXPECT_EQ(outer.bottom - outer.top, c.outerH);
        if (c.clientW) EXPECT_EQ(client.right, c.clientW);
        if (c.clientH) EXPECT_EQ(client.bottom, c.clientH);
        EXPECT_DOUBLE_EQ(f(L"Bar").Height(), 25);
        // The bar sits along the lower edge, so its Top is the client height minus its own 25.
        EXPECT_DOUBLE_EQ(f(L"Bar").Top(), client.bottom - 25) << "along the lower edge";
        f.Unload();
    }
}

TEST_F(Forms, StartUpPositionOwnerAndModalShow) {
    Form owner(ParseDefinition("Begin Form O\n Left = 1500\n Top = 1500\n Width = 6000\n Height = 4500\nEnd\n", L"o"));
    Form centred(ParseDefinition("Begin Form C\n StartUpPosition = 1\n Width = 3000\n Height = 1500\n"
                                 " Begin Timer T\n  Interval = 20\n End\nEnd\n", L"c"));
    owner.Show();
    int ticks = 0;
    centred.On(L"T", L"Timer", [&](EventArgs&) {
        // Hiding the form on the second tick ends its modal loop.
        if (++ticks == 2) centred.Hide();
    });
    // Show(true, &owner) is modal and does not return until the form is hidden. It also disables
    // the owner while it runs.
    centred.Show(true, &owner);  // returns once the timer hid it
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(GetWindow(centred.hWnd(), GW_OWNER), owner.hWnd());
    RECT o, c;
    GetWindowRect(owner.hWnd(), &o);
    GetWindowRect(centred.hWnd(), &c);
    // The centres are compared with integer halves of the window rectangles.
    EXPECT_EQ((c.left + c.right) / 2, (o.left + o.right) / 2);
    EXPECT_EQ((c.top + c.bottom) / 2, (o.top + o.bottom) / 2);
    EXPECT_TRUE(IsWindowEnabled(owner.hWnd())) << "the owner is enabled again";
    centred.Unload();

    // A modal form made with new that unloads itself inside its own loop.
    auto* once = new Form(ParseDefinition("Begin Form M\n Begin Timer T\n  Interval = 10\n End\nEnd\n", L"m"));
    once->DeleteOnUnload();
    // The form unloads itself from its own timer while its modal loop is still running. With
    // DeleteOnUnload set, once must not be used after this.
    once->On(L"T", L"Timer", [once](EventArgs&) { once->Unload(); });
    once->Show(true, &owner);
    // This gives the deferred delete its turn.
    DoEvents();  // the deferred delete
    owner.Unload();
}

TEST_F(Forms, PictureBoxKeepsItsAutoRedrawSurfaceAndFormMouseIsInItsUnit) {
    Form f(ParseDefinition("Begin Form F\n Width = 4800\n Height = 3600\n"
                           " Begin PictureBox P\n  Width = 1500\n  Height = 1500\n  AutoRedraw = True\n"
                           "  BorderStyle = 0\n  BackColor = &H00FFFFFF&\n End\nEnd\n", L"p"));
    std::vector<std::wstring> log;
    f.On(L"Form", L"MouseMove", [&](EventArgs& e) { log.push_back(e.Text(0) + L"," + e.Text(2) + L"," + e.Text(3)); });
    ASSERT_TRUE(f.Load());
    f.Show();
    auto& p = f.Ctl<PictureBox>(L"P");
    // With AutoRedraw, hDC is a lasting surface; drawing on it survives a repaint.
    HDC dc = p.hDC();
    ASSERT_NE(dc, nullptr);
    RECT r{10, 10, 20, 20};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, b);
    DeleteObject(b);
    // What was drawn stays when the window repaints.
    {
        svtest::ClientPixels px(p.hWnd(), 100, 100);
        // (15, 15) lies inside the filled square from 10 to 20, and (50, 50) shows the white back
        // colour.
        EXPECT_EQ(px.At(15, 15), 0x0000FFu);
        EXPECT_EQ(px.At(50, 50), 0xFFFFFFu);
    }
    // The hWnd property holds the window handle as a 32-bit whole number.
    EXPECT_EQ(*p.GetProperty(L"hWnd")->ToInt32(), static_cast<int>(reinterpret_cast<INT_PTR>(p.hWnd())));

    SendMessageW(f.hWnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 150));
    // The form has no ScaleMode here, so its mouse coordinates are in twips: 200*15 = 3000 and
    // 150*15 = 2250, with 1 for the left button.
    EXPECT_EQ(log, std::vector<std::wstring>{L"1,3000,2250"}) << "twips on a twips form";
    f.Unload();
}

}  // namespace
}  // namespace rt::forms
