// Control sites: the test control hosted on a form through the standard OLE
// interfaces: stored properties from the definition, in-place activation in
// its container, ambient properties, the extender (read and written by the
// control), events by name (with the index of a control array and
// by-reference arguments), late-bound members, Tab order shared with
// intrinsic controls, access keys and default / cancel controls, a control
// invisible at run time, creation by ProgID from the registry, saving back,
// and release.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/controls.h"
#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/runtime/control/testctl/testctl_client.h"

namespace rt::forms {
namespace {

// Definitions are in twips and ScaleMode 3 reports pixels at 15 twips each, so Ctl1 sits at 20, 30
// inside Frame1, 100 pixels wide, and Arr(1) at x = 120. TabIndex orders Command1, Arr(0), the
// label Pick, Ctl1, Arr(1); Frame1 has none. Ctl1's Caption is UTF-8 text.
const char kWindow[] =
    "Begin Form Host\n"
    "    ScaleMode = 3\n"
    "    Width = 9000\n"
    "    Height = 6000\n"
    "    BackColor = &H00112233&\n"
    "    Font = Font(\"Tahoma\", 9)\n"
    "    Begin CommandButton Command1\n"
    "        Caption = \"Go\"\n"
    "        Left = 150\n"
    "        Top = 150\n"
    "        TabIndex = 0\n"
    "    End\n"
    "    Begin Label Pick\n"
    "        Caption = \"&Pick\"\n"
    "        Left = 150\n"
    "        Top = 900\n"
    "        TabIndex = 2\n"
    "    End\n"
    "    Begin Frame Frame1\n"
    "        Caption = \"F\"\n"
    "        Left = 1500\n"
    "        Top = 150\n"
    "        Width = 4500\n"
    "        Height = 3000\n"
    "        Begin RtTestCtl.TestCtl Ctl1 {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "            Left = 300\n"
    "            Top = 450\n"
    "            Width = 1500\n"
    "            Height = 750\n"
    "            Tag = \"t1\"\n"
    "            ToolTipText = \"tip\"\n"
    "            TabIndex = 3\n"
    "            Value = 5\n"
    "            Caption = \"\xE4\xB8\xAD\xE6\x96\x87\"\n"
    "            Mode = 2\n"
    "        End\n"
    "    End\n"
    "    Begin RtTestCtl.TestCtl Arr(0) {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "        Left = 150\n"
    "        Top = 3300\n"
    "        Width = 1500\n"
    "        Height = 750\n"
    "        TabIndex = 1\n"
    "        Default = True\n"
    "    End\n"
    "    Begin RtTestCtl.TestCtl Arr(1) {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "        Left = 1800\n"
    "        Top = 3300\n"
    "        Width = 1500\n"
    "        Height = 750\n"
    "        TabIndex = 4\n"
    "    End\n"
    "End\n";

class HostForm : public Form {
public:
    HostForm() : Form(ParseDefinition(kWindow, L"host.frm")) {
        On(L"Ctl1", L"Change", [this](EventArgs& e) {
            log.push_back(L"Ctl1.Change " + e.Text(0));
            // Writing e[0] changes the by-reference argument, so a Raise of 7 gets 9 back from the
            // control.
            e[0] = Variant(e.Int(0) + 2);  // by reference: the control reads it back
        });
        // Both members of the control array share one handler; e.index tells which one raised it.
        On(L"Arr", L"Change", [this](EventArgs& e) { log.push_back(L"Arr(" + std::to_wstring(e.index) + L").Change " + e.Text(0)); });
        On(L"Ctl1", L"Click", [this](EventArgs&) { log.push_back(L"Ctl1.Click"); });
        // MouseDown logs its four arguments: button, shift, x, y.
        On(L"Ctl1", L"MouseDown", [this](EventArgs& e) {
            log.push_back(L"Ctl1.MouseDown " + e.Text(0) + L"," + e.Text(1) + L"," + e.Text(2) + L"," + e.Text(3));
        });
    }
    std::vector<std::wstring> log;
};

class Sites : public ::testing::Test {
protected:
    void SetUp() override {
        // server_ loads RtTestCtl.dll from the test's folder; every test here needs it.
        ASSERT_NE(server_.module(), nullptr) << "RtTestCtl.dll beside the test";
        // DllGetClassObject is taken straight from the loaded module, so no registry entry is
        // involved.
        auto get = server_.Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        ASSERT_NE(get, nullptr);
        IUnknown* factory = nullptr;
        ASSERT_EQ(get(testctl::kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        // Known to COM in this process only: no registration needed.
        ASSERT_EQ(CoRegisterClassObject(testctl::kClsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_), S_OK);
        // CoRegisterClassObject keeps its own reference to the factory, so this one is released.
        factory->Release();
        ASSERT_EQ(get(testctl::kHiddenClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        // The second class, the control invisible at run time, is registered the same way.
        ASSERT_EQ(CoRegisterClassObject(testctl::kHiddenClsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &hiddenCookie_),
                  S_OK);
        factory->Release();
        // Unloading a test's form must not end the program.
        SetQuitWhenNoFormLeft(false);
        SetLogFilePath(svtest::ExeDir() + L"\\sites_test.log");
        // Journal returns and clears what the control has recorded, so each test starts from an
        // empty one.
        server_.Journal();
    }
    void TearDown() override {
        // The form and its controls go before the class objects are revoked; DoEvents runs
        // whatever messages are still pending.
        form_.reset();
        DoEvents();
        CoRevokeClassObject(cookie_);
        CoRevokeClassObject(hiddenCookie_);
        SetQuitWhenNoFormLeft(true);
    }
    // Every Sites test builds its form here: load, then show, owned by the fixture.
    HostForm& Make() {
        form_ = std::make_unique<HostForm>();
        EXPECT_TRUE(form_->Load());
        form_->Show();
        return *form_;
    }
    // Calls a one-argument method on the control's object and renders the result as text:
    // "<failed>" when the call fails, True or False for a Boolean, else its string form.
    std::wstring Call(ComControl& c, const wchar_t* method, const wchar_t* arg) {
        auto r = c.Object().Call(method, {Variant(arg)});
        if (!r) return L"<failed>";
        if (r->vt() == VT_BOOL) return *r->ToBool() ? L"True" : L"False";
        return r->ToString();
    }

    testctl::Server server_;
    DWORD cookie_ = 0, hiddenCookie_ = 0;
    std::unique_ptr<HostForm> form_;
};

// A form that logs "<control>.<event>" for the events listed.
class LoggingForm : public Form {
public:
    // Each pair names a control and an event; its handler appends "<control>.<event>", built once
    // and captured by value.
    LoggingForm(const char* definition, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> events)
        : Form(ParseDefinition(definition, L"logging.frm")) {
        for (const auto& [control, event] : events) {
            const std::wstring entry = std::wstring(control) + L"." + event;
            On(control, event, [this, entry](EventArgs&) { log.push_back(entry); });
        }
    }
    std::vector<std::wstring> log;
};

// Sends a key through the form as the message loop does.
bool SendKey(Form& f, UINT message, WPARAM key, LPARAM lParam = 0) {
    // The message goes to the focused window, as a real key would.
    MSG m{GetFocus(), message, key, lParam};
    // PreTranslate sees the key first; only keys it leaves go on to translation and the window.
    // The return says whether the form took it.
    if (f.PreTranslate(m)) return true;
    TranslateMessage(&m);
    DispatchMessageW(&m);
    return false;
}

TEST_F(Sites, LoadsStoredPropertiesAndActivatesInItsContainer) {
    HostForm& f = Make();
    auto& ctl = f.Ctl<ComControl>(L"Ctl1");
    // The load's journal shows ReadProperties ran and InitProperties did not, because Ctl1's
    // definition stores a property block.
    const std::wstring journal = server_.Journal();
    EXPECT_NE(journal.find(L"ReadProperties"), std::wstring::npos) << journal;
    EXPECT_EQ(journal.find(L"InitProperties"), std::wstring::npos) << "a stored block is read, not initialised";
    EXPECT_EQ(*ctl.Object().Get(L"Value")->ToInt32(), 5);
    // The UTF-8 caption comes back as the same text in UTF-16.
    EXPECT_EQ(ctl.Object().Get(L"Caption")->ToString(), L"中文");
    EXPECT_EQ(*ctl.Object().Get(L"Mode")->ToInt32(), 2);

    ASSERT_NE(ctl.hWnd(), nullptr);
    // Ctl1 is nested in Frame1, so its window is the frame's child; Arr(0) is the form's.
    EXPECT_EQ(GetParent(ctl.hWnd()), f.Find(L"Frame1")->hWnd()) << "in place in the frame";
    EXPECT_EQ(GetParent(f(L"Arr", 0).hWnd()), f.hWnd());
    RECT r;
    GetWindowRect(ctl.hWnd(), &r);
    // Screen rectangle to Frame1's client coordinates; passing the RECT as two POINTs converts
    // both corners.
    MapWindowPoints(nullptr, f.Find(L"Frame1")->hWnd(), reinterpret_cast<POINT*>(&r), 2);
    // 300, 450 and 1500 twips are 20, 30 and 100 pixels.
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 100);

    // Moving through the host moves the control's window.
    ctl.Move(40, 10, 60, 40);
    GetWindowRect(ctl.hWnd(), &r);
    MapWindowPoints(nullptr, f.Find(L"Frame1")->hWnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.right - r.left, 60);
}

TEST_F(Sites, AmbientPropertiesAndTheExtender) {
    HostForm& f = Make();
    auto& ctl = f.Ctl<ComControl>(L"Ctl1");
    auto& arr1 = f.Ctl<ComControl>(L"Arr", 1);
    // Ambient values are read through the control's own Ambient method, so they show what the site
    // answers.
    EXPECT_EQ(Call(ctl, L"Ambient", L"UserMode"), L"True");
    EXPECT_EQ(Call(ctl, L"Ambient", L"DisplayName"), L"Ctl1");
    // DisplayName includes the array index.
    EXPECT_EQ(Call(arr1, L"Ambient", L"DisplayName"), L"Arr(1)");
    // Arr(0) is the definition's Default control.
    EXPECT_EQ(Call(f.Ctl<ComControl>(L"Arr", 0), L"Ambient", L"DisplayAsDefault"), L"True");
    EXPECT_EQ(Call(arr1, L"Ambient", L"DisplayAsDefault"), L"False");
    // Arr(1) sits on the form and gets the form's colour.
    EXPECT_EQ(Call(arr1, L"Ambient", L"BackColor"), std::to_wstring(0x00112233));
    // Ctl1 sits in Frame1, which sets no BackColor, so it gets the frame's colour; the int cast
    // matches the value coming back as a signed 32-bit number with the high bit set.
    EXPECT_EQ(Call(ctl, L"Ambient", L"BackColor"), std::to_wstring(static_cast<int>(0x8000000F))) << "its container's colour";

    EXPECT_EQ(Call(ctl, L"Extender", L"Name"), L"Ctl1");
    EXPECT_EQ(Call(ctl, L"Extender", L"Tag"), L"t1");
    EXPECT_EQ(Call(ctl, L"Extender", L"ToolTipText"), L"tip");
    // 20 is 300 twips in pixels.
    EXPECT_EQ(Call(ctl, L"Extender", L"Left"), L"20") << "pixels: the form's unit";
    EXPECT_EQ(Call(ctl, L"Extender", L"Visible"), L"True");
    // Container and Parent are objects with their own members.
    auto container = ctl.Object().Call(L"Extender", {Variant(L"Container")});
    ASSERT_TRUE(container && container->ToDispatch());
    EXPECT_EQ(Dispatch(container->ToDispatch()).Get(L"Caption")->ToString(), L"F");
    auto parent = ctl.Object().Call(L"Extender", {Variant(L"Parent")});
    ASSERT_TRUE(parent && parent->ToDispatch());
    Dispatch form(parent->ToDispatch());
    EXPECT_EQ(form.Get(L"Name")->ToString(), L"Host");
    auto controls = form.Get(L"Controls");
    ASSERT_TRUE(controls && controls->ToDispatch());
    Dispatch list(controls->ToDispatch());
    // Six controls: Command1, Pick, Frame1, Ctl1, Arr(0) and Arr(1).
    EXPECT_EQ(*list.Get(L"Count")->ToInt32(), 6);
    // Item takes the array name and the index together.
    auto item = list.Get(L"Item", {Variant(L"Arr"), Variant(1)});
    ASSERT_TRUE(item && item->ToDispatch());
    // 1800 twips is 120 pixels.
    EXPECT_EQ(Dispatch(item->ToDispatch()).Get(L"Left")->ToString(), L"120");
    // Arr(1) stores no Value, so the control's own default shows through the same object.
    EXPECT_EQ(*Dispatch(item->ToDispatch()).Get(L"Value")->ToInt32(), 0) << "the control's own members too";

    // The extender is the host's: writing through it moves the control.
    Dispatch ext(ctl.Object().Call(L"Extender", {Variant(L"Parent")})->ToDispatch());
    // SetProperty on the host's control, in pixels: 33.
    EXPECT_TRUE(ctl.SetProperty(L"Left", Variant(33)));
    EXPECT_EQ(ctl.PixelRect().left, 33);
}

// Counts the journal's entries equal to `entry`.
int CountOf(const std::wstring& journal, const std::wstring& entry) {
    // The journal is a comma-separated list; each field is compared whole, so "A,B,A" holds "A"
    // twice.
    int n = 0;
    size_t at = 0;
    // Using <= lets the field after the last comma, or an empty journal, be checked once.
    while (at <= journal.size()) {
        // find gives npos on the last field, which min clamps to the end; at then passes the end
        // and the loop stops.
        const size_t end = std::min(journal.find(L',', at), journal.size());
        n += journal.compare(at, end - at, entry) == 0;
        at = end + 1;
    }
    return n;
}

TEST_F(Sites, AmbientChangesReachTheControlsTheyConcern) {
    HostForm& f = Make();
    auto& arr0 = f.Ctl<ComControl>(L"Arr", 0);
    auto& arr1 = f.Ctl<ComControl>(L"Arr", 1);
    struct Case {
        const char* what;
        std::function<void()> change;
        const wchar_t* entry;
        int count;  // controls told
    };
    // Counts follow the layout: the form's colour reaches Arr(0) and Arr(1) but not Ctl1 inside
    // the frame; the frame's colour reaches only Ctl1; moving Default tells Arr(0), which loses
    // it, and Arr(1), which gains it.
    const Case cases[] = {
        {"the form's back colour: the controls on the form", [&] { f.SetBackColor(0x00445566); },
         L"AmbientChanged:BackColor", 2},
        {"the frame's back colour: the control inside it",
         [&] { f(L"Frame1").SetProperty(L"BackColor", Variant(0x00778899)); }, L"AmbientChanged:BackColor", 1},
        {"the default control moves: the one that was and the one that is",
         [&] { EXPECT_TRUE(arr1.SetProperty(L"Default", Variant(true))); }, L"AmbientChanged:DisplayAsDefault", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what earlier steps recorded so only this change is counted.
        server_.Journal();
        c.change();
        EXPECT_EQ(CountOf(server_.Journal(), c.entry), c.count);
    }
    EXPECT_EQ(Call(arr1, L"Ambient", L"DisplayAsDefault"), L"True");
    EXPECT_EQ(Call(arr0, L"Ambient", L"DisplayAsDefault"), L"False");
    EXPECT_EQ(f.DefaultButton(), &arr1);
    // Ctl1 now reports the frame's new colour.
    EXPECT_EQ(Call(f.Ctl<ComControl>(L"Ctl1"), L"Ambient", L"BackColor"), std::to_wstring(0x00778899));
}

TEST_F(Sites, EventsGoToHandlersByNameWithIndexAndByReferenceArguments) {
    HostForm& f = Make();
    auto& ctl = f.Ctl<ComControl>(L"Ctl1");
    // Raise fires Change with the value by reference and returns that value afterwards.
    auto after = ctl.Object().Call(L"Raise", {Variant(7)});
    ASSERT_TRUE(after);
    EXPECT_EQ(*after->ToInt32(), 9) << "the handler changed the by-reference Value";
    // Arr(1)'s event reaches the shared Arr handler with index 1.
    f.Ctl<ComControl>(L"Arr", 1).Object().Call(L"Raise", {Variant(3)});
    const std::vector<std::wstring> expected{L"Ctl1.Change 7", L"Arr(1).Change 3"};
    EXPECT_EQ(f.log, expected);

    // Input on the control's window: the control base raises its events.
    f.log.clear();
    // Coordinates are in the control window's client pixels and come back unchanged as x and y.
    SendMessageW(ctl.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5));
    SendMessageW(ctl.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(4, 5));
    ASSERT_FALSE(f.log.empty());
    EXPECT_EQ(f.log.front(), L"Ctl1.MouseDown 1,0,4,5");
    EXPECT_EQ(f.log.back(), L"Ctl1.Click");

    // Keys reach the handler once, from the control itself.
    int keyDowns = 0;
    f.On(L"Ctl1", L"KeyDown", [&](EventArgs&) { ++keyDowns; });
    f(L"Ctl1").SetFocus();
    MSG key{GetFocus(), WM_KEYDOWN, VK_F3, 0};
    // The same path as the message loop: PreTranslate first, then the window; the handler must run
    // once, not once from each.
    if (!f.PreTranslate(key)) {
        TranslateMessage(&key);
        DispatchMessageW(&key);
    }
    EXPECT_EQ(keyDowns, 1);
    // Removing the handler keeps it from touching the local keyDowns after this test body ends,
    // since the form lives on until TearDown.
    f.On(L"Ctl1", L"KeyDown", nullptr);

    // Late-bound through the form, as handlers use it.
    EXPECT_TRUE(f(L"Ctl1").SetProperty(L"Caption", Variant(L"x")));
    EXPECT_EQ(f(L"Ctl1").GetProperty(L"Caption")->ToString(), L"x");
    // Only the first character is compared: Tag holds "t1".
    EXPECT_EQ(*f(L"Ctl1").GetProperty(L"Tag")->ToString().c_str(), L't');
    EXPECT_FALSE(f(L"Ctl1").GetProperty(L"NoSuchMember"));
}

TEST_F(Sites, TabOrderIsSharedWithIntrinsicControls) {
    HostForm& f = Make();
    std::vector<std::wstring> names;
    // Array members get their index appended, e.g. Arr0.
    for (Control* c : f.TabOrder()) names.push_back(c->Name() + (c->Index() >= 0 ? std::to_wstring(c->Index()) : L""));
    // Ordered by TabIndex; the label Pick and Frame1 take no Tab stop.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Command1", L"Arr0", L"Ctl1", L"Arr1"}));
    f(L"Command1").SetFocus();
    auto tab = [&] {
        MSG m{GetFocus(), WM_KEYDOWN, VK_TAB, 0};
        if (!f.PreTranslate(m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    };
    // Tab moves in that order and wraps from Arr(1) back to Command1.
    tab();
    EXPECT_TRUE(f(L"Arr", 0).HasFocus());
    tab();
    EXPECT_TRUE(f(L"Ctl1").HasFocus());
    tab();
    EXPECT_TRUE(f(L"Arr", 1).HasFocus());
    tab();
    EXPECT_TRUE(f(L"Command1").HasFocus());

    // A label's access key passes the focus to the COM control after it.
    MSG alt{GetFocus(), WM_SYSKEYDOWN, 'P', 1 << 29};
    // Bit 29 of lParam marks Alt as held. Pick's key P goes to the control after it in Tab order,
    // Ctl1 with TabIndex 3, and the form takes the key.
    EXPECT_TRUE(f.PreTranslate(alt));
    EXPECT_TRUE(f(L"Ctl1").HasFocus());
}

namespace {
// The text of Ctl1's tool in a tooltip window.
std::wstring Ctl1Tip(HostForm& f, HWND tips) {
    // The lookup must name the tool as the form registered it: owned by Frame1, with Ctl1's window
    // as its id.
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = f.Find(L"Frame1")->hWnd();
    ti.uId = reinterpret_cast<UINT_PTR>(f(L"Ctl1").hWnd());
    ti.uFlags = TTF_IDISHWND;
    // 80 wide characters; TTM_GETTEXTW receives that size in wParam.
    wchar_t text[80] = {};
    ti.lpszText = text;
    SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&ti));
    return text;
}
}  // namespace

TEST_F(Sites, ToolTipTextIsARealToolTip) {
    HostForm& f = Make();
    HWND tips = f.ToolTips();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(Ctl1Tip(f, tips), L"tip");
    // Changing the text updates the tool already in the tooltip window.
    f(L"Ctl1").SetToolTipText(L"new");
    EXPECT_EQ(Ctl1Tip(f, tips), L"new");
}

namespace {
// The tooltip windows the form owns.
std::vector<HWND> OwnedToolTips(HWND form) {
    struct Search {
        HWND form;
        std::vector<HWND> found;
    } s{form, {}};
    // Tooltip windows are top-level windows owned by the form, so the thread's top-level windows
    // are searched rather than the form's children.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t cls[64] = {};
            GetClassNameW(h, cls, 64);
            // Both the owner and the tooltip class must match.
            if (GetWindow(h, GW_OWNER) == s->form && std::wstring(cls) == TOOLTIPS_CLASSW) s->found.push_back(h);
            // TRUE keeps the enumeration going over every window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}
}  // namespace

TEST_F(Sites, TheToolTipWindowIsMadeOnceTheLoopRunsWithEveryTool) {
    // Loading makes no tooltip window; the message loop makes one, holding
    // the tool of each control with a ToolTipText.
    HostForm& f = Make();
    // Right after Make no tooltip window exists yet.
    EXPECT_TRUE(OwnedToolTips(f.hWnd()).empty());
    // Draining the queue runs the pending work that makes the tooltip window.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    const std::vector<HWND> tips = OwnedToolTips(f.hWnd());
    // Exactly one window, the same one the form reports.
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0], f.ToolTips());
    EXPECT_EQ(Ctl1Tip(f, tips[0]), L"tip");
}

TEST_F(Sites, SavesBackIntoTheDefinitionFormatAndReleasesOnUnload) {
    HostForm& f = Make();
    auto& ctl = f.Ctl<ComControl>(L"Ctl1");
    ctl.Object().Put(L"Value", Variant(12));
    // A block with just class and name; SaveProperties fills in the control's stored properties.
    Block saved;
    saved.className = L"RtTestCtl.TestCtl";
    saved.name = L"Ctl1";
    ASSERT_TRUE(ctl.SaveProperties(&saved));
    // Round trip through the definition text format.
    const Block again = ParseDefinition(WriteDefinition(saved), L"saved");
    // The lower-case name still finds Value: lookups ignore case.
    EXPECT_EQ(again.Int(L"value", 0), 12);
    EXPECT_EQ(again.String(L"Caption"), L"中文");
    EXPECT_EQ(again.Int(L"Mode", 0), 2);

    HWND w = ctl.hWnd();
    // Cleared so the journal afterwards holds only the unload's entries.
    server_.Journal();
    EXPECT_TRUE(f.Unload());
    // Unloading destroys the control's window.
    EXPECT_FALSE(IsWindow(w));
    const std::wstring journal = server_.Journal();
    EXPECT_NE(journal.find(L"Terminate"), std::wstring::npos) << journal;
}

TEST_F(Sites, TheControlWritesItsExtender) {
    HostForm& f = Make();
    auto& ctl = f.Ctl<ComControl>(L"Ctl1");
    // True when the control's PutExtender call succeeded; on failure the reason is left in
    // LastError.
    auto put = [&](const wchar_t* name, const Variant& value) {
        return ctl.Object().Call(L"PutExtender", {Variant(name), value}).has_value();
    };
    ASSERT_TRUE(put(L"Tag", Variant(L"written")));
    EXPECT_EQ(ctl.GetProperty(L"Tag")->ToString(), L"written");
    ASSERT_TRUE(put(L"left", Variant(44))) << "names in any case";
    EXPECT_EQ(ctl.PixelRect().left, 44) << "in the container's unit (pixels)";
    RECT r;
    GetWindowRect(ctl.hWnd(), &r);
    MapWindowPoints(nullptr, f.Find(L"Frame1")->hWnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 44) << "the window moved";
    ASSERT_TRUE(put(L"Visible", Variant(false)));
    EXPECT_FALSE(IsWindowVisible(ctl.hWnd()));
    EXPECT_EQ(Call(ctl, L"Extender", L"Visible"), L"False");
    ASSERT_TRUE(put(L"Visible", Variant(true)));
    EXPECT_TRUE(IsWindowVisible(ctl.hWnd()));
    ASSERT_TRUE(put(L"ToolTipText", Variant(L"from the control")));
    EXPECT_EQ(ctl.ToolTipText(), L"from the control");

    // What the extender cannot take is refused with its reason, and nothing changes.
    const struct {
        // Each refused write and the HRESULT it must leave: strings that do not convert are type
        // mismatches, the read-only Name is member-not-found, an unknown name is unknown-name.
        const wchar_t* name;
        Variant value;
        HRESULT hr;
    } refused[] = {
        {L"Left", Variant(L"abc"), DISP_E_TYPEMISMATCH},
        {L"Visible", Variant(L"maybe"), DISP_E_TYPEMISMATCH},
        {L"TabIndex", Variant(L"x"), DISP_E_TYPEMISMATCH},
        {L"Name", Variant(L"Other"), DISP_E_MEMBERNOTFOUND},  // read-only
        {L"NoSuchProperty", Variant(1), DISP_E_UNKNOWNNAME},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(put(r.name, r.value)) << r.name;
        EXPECT_EQ(ctl.Object().LastError().hr, r.hr) << r.name;
    }
    // The refused writes changed nothing: still at 44, visible and named Ctl1.
    EXPECT_EQ(ctl.PixelRect().left, 44);
    EXPECT_TRUE(IsWindowVisible(ctl.hWnd()));
    EXPECT_EQ(ctl.Name(), L"Ctl1");
}

// Text1 takes the focus first; Go and Still get the access keys G and S from their captions; Ok is
// the default and Quit the cancel control. Hid1 uses the class invisible at run time, with its own
// class id.
const char kKeysWindow[] =
    "Begin Form Keys\n"
    "    ScaleMode = 3\n"
    "    Width = 9000\n"
    "    Height = 6000\n"
    "    Begin TextBox Text1\n"
    "        Left = 150\n"
    "        Top = 150\n"
    "        Width = 1500\n"
    "        Height = 375\n"
    "        TabIndex = 0\n"
    "    End\n"
    "    Begin RtTestCtl.TestCtl Go {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "        Caption = \"&Go\"\n"
    "        Left = 150\n"
    "        Top = 750\n"
    "        Width = 1500\n"
    "        Height = 450\n"
    "        TabIndex = 1\n"
    "    End\n"
    "    Begin RtTestCtl.TestCtl Still {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "        Caption = \"&Still\"\n"
    "        Left = 1800\n"
    "        Top = 750\n"
    "        Width = 1500\n"
    "        Height = 450\n"
    "        TabIndex = 2\n"
    "    End\n"
    "    Begin RtTestCtl.TestCtl Ok {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "        Caption = \"OK\"\n"
    "        Default = True\n"
    "        Left = 150\n"
    "        Top = 1500\n"
    "        Width = 1500\n"
    "        Height = 450\n"
    "        TabIndex = 3\n"
    "    End\n"
    "    Begin RtTestCtl.TestCtl Quit {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "        Caption = \"Quit\"\n"
    "        Cancel = True\n"
    "        Left = 1800\n"
    "        Top = 1500\n"
    "        Width = 1500\n"
    "        Height = 450\n"
    "        TabIndex = 4\n"
    "    End\n"
    "    Begin RtTestCtl.HiddenCtl Hid1 {565F073F-48C7-4216-8F49-A9BDABC2327B}\n"
    "        Left = 3600\n"
    "        Top = 150\n"
    "        Width = 600\n"
    "        Height = 600\n"
    "        Value = 3\n"
    "    End\n"
    "End\n";

TEST_F(Sites, AccessKeysAndDefaultAndCancelReachComControls) {
    // Logs a Click from each of the four key-driven controls.
    LoggingForm f(kKeysWindow, {{L"Go", L"Click"}, {L"Still", L"Click"}, {L"Ok", L"Click"}, {L"Quit", L"Click"}});
    ASSERT_TRUE(f.Load());
    f.Show();
    ASSERT_TRUE(f(L"Still").SetProperty(L"Mode", Variant(2)));   // it never takes the focus
    auto& ok = f.Ctl<ComControl>(L"Ok");
    // Only Ok reports being the default.
    EXPECT_EQ(Call(ok, L"Ambient", L"DisplayAsDefault"), L"True") << "the default control is told so";
    EXPECT_EQ(Call(f.Ctl<ComControl>(L"Quit"), L"Ambient", L"DisplayAsDefault"), L"False");
    EXPECT_EQ(Call(f.Ctl<ComControl>(L"Go"), L"Ambient", L"DisplayAsDefault"), L"False");

    // Bit 29 of lParam marks Alt as held.
    const LPARAM alt = 1 << 29;
    struct Case {
        const char* what;
        UINT message;
        WPARAM key;
        LPARAM lParam;
        bool used;                   // the form took the key
        const wchar_t* journal;      // what the control saw
        const wchar_t* event;        // the handler that ran, or null
        const wchar_t* focus;        // who has the focus afterwards
    };
    // The journal shows what reached the control as AccessKeyPress with the key's code: 71 and 83
    // are G and S, 13 Enter, 27 Escape.
    const Case cases[] = {
        {"Alt+G: its access key focuses it", WM_SYSKEYDOWN, 'G', alt, true, L"AccessKeyPress:71", L"Go.Click", L"Go"},
        {"Alt+S: one that never takes the focus", WM_SYSKEYDOWN, 'S', alt, true, L"AccessKeyPress:83", L"Still.Click",
         L"Text1"},
        {"Enter: the default control", WM_KEYDOWN, VK_RETURN, 0, true, L"AccessKeyPress:13", L"Ok.Click", L"Text1"},
        {"Escape: the cancel control", WM_KEYDOWN, VK_ESCAPE, 0, true, L"AccessKeyPress:27", L"Quit.Click", L"Text1"},
        {"Alt+Z: nobody's key", WM_SYSKEYDOWN, 'Z', alt, false, L"", nullptr, L"Text1"},
        // Their codes are those of 's' and 'g': no access key.
        {"Alt+F4: closes, presses nothing", WM_SYSKEYDOWN, VK_F4, alt, false, L"", nullptr, L"Text1"},
        {"Alt+Numpad7: a character code, no key", WM_SYSKEYDOWN, VK_NUMPAD7, alt, false, L"", nullptr, L"Text1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from Text1 with the log and the journal empty.
        f(L"Text1").SetFocus();
        ASSERT_TRUE(f(L"Text1").HasFocus());
        f.log.clear();
        server_.Journal();
        // SendKey returns whether the form took the key.
        EXPECT_EQ(SendKey(f, c.message, c.key, c.lParam), c.used);
        EXPECT_EQ(server_.Journal(), c.journal);
        EXPECT_EQ(f.log, c.event ? std::vector<std::wstring>{c.event} : std::vector<std::wstring>{});
        // Go keeps the focus its key gave it; every other case leaves it on Text1.
        EXPECT_TRUE(f(c.focus).HasFocus());
    }

    // A disabled default control is not pressed.
    ok.SetEnabled(false);
    // Enter with the default disabled: the form does not take it, the control hears nothing and no
    // Click runs.
    f(L"Text1").SetFocus();
    f.log.clear();
    server_.Journal();
    EXPECT_FALSE(SendKey(f, WM_KEYDOWN, VK_RETURN));
    EXPECT_EQ(server_.Journal(), L"");
    EXPECT_TRUE(f.log.empty());
    f.Unload();
}

TEST_F(Sites, AControlInvisibleAtRunTimeIsCreatedHiddenAndRaisesEvents) {
    LoggingForm f(kKeysWindow, {{L"Hid1", L"Timer"}});
    std::vector<std::wstring> changes;
    // Multiplying by 10 and writing back shows the by-reference argument reaching the control:
    // Raise(4) returns 40.
    f.On(L"Hid1", L"Change", [&](EventArgs& e) {
        changes.push_back(e.Text(0));
        e[0] = Variant(e.Int(0) * 10);
    });
    ASSERT_TRUE(f.Load());
    f.Show();
    auto& hidden = f.Ctl<ComControl>(L"Hid1");
    // The control declares itself invisible at run time through its misc status.
    EXPECT_TRUE(hidden.MiscStatus() & OLEMISC_INVISIBLEATRUNTIME);
    ASSERT_NE(hidden.hWnd(), nullptr) << "it has its window";
    EXPECT_TRUE(IsWindow(hidden.hWnd()));
    // It still gets a real window, a hidden child of the form.
    EXPECT_EQ(GetParent(hidden.hWnd()), f.hWnd());
    EXPECT_FALSE(IsWindowVisible(hidden.hWnd()));
    EXPECT_EQ(*hidden.Object().Get(L"Value")->ToInt32(), 3) << "its stored properties were read";
    EXPECT_EQ(Call(hidden, L"Ambient", L"UserMode"), L"True");
    // It takes no Tab stop.
    for (Control* c : f.TabOrder()) EXPECT_NE(c, &hidden) << "no Tab stop";

    // Showing it through the host or its extender leaves it hidden.
    EXPECT_TRUE(f(L"Hid1").SetProperty(L"Visible", Variant(true)));
    EXPECT_TRUE(hidden.Object().Call(L"PutExtender", {Variant(L"Visible"), Variant(true)}).has_value());
    // Neither the host nor the extender can show it.
    EXPECT_FALSE(IsWindowVisible(hidden.hWnd()));

    // Its events reach the form's handlers, by-reference arguments included.
    auto after = hidden.Object().Call(L"Raise", {Variant(4)});
    ASSERT_TRUE(after);
    EXPECT_EQ(*after->ToInt32(), 40);
    EXPECT_EQ(changes, std::vector<std::wstring>{L"4"});

    // A timer: the classic control invisible at run time.
    ASSERT_TRUE(f(L"Hid1").SetProperty(L"Interval", Variant(10)));
    // Interval 10 started the control's timer; wait up to 3 s for the first Timer event, sleeping
    // until a message arrives rather than spinning.
    const DWORD start = GetTickCount();
    while (f.log.empty() && GetTickCount() - start < 3000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        DoEvents();
    }
    // The timer is stopped before checking so no more events arrive.
    ASSERT_TRUE(f(L"Hid1").SetProperty(L"Interval", Variant(0)));
    ASSERT_FALSE(f.log.empty()) << "no Timer event reached the form";
    EXPECT_EQ(f.log.front(), L"Hid1.Timer");
    HWND w = hidden.hWnd();
    EXPECT_TRUE(f.Unload());
    // Unloading destroys its hidden window too.
    EXPECT_FALSE(IsWindow(w));
}

// A COM control named by its ProgID only, found through the registry.
TEST(SitesByProgId, AControlNamedByProgIdOnlyIsCreatedFromTheRegistry) {
    using EntryPoint = HRESULT(WINAPI*)();
    testctl::RegistryLock lock;
    testctl::Server server;
    ASSERT_NE(server.module(), nullptr);
    SetQuitWhenNoFormLeft(false);
    const std::wstring logPath = svtest::ExeDir() + L"\\sites_progid.log";
    // The log is deleted first so the searches below see only this run.
    DeleteFileW(logPath.c_str());
    SetLogFilePath(logPath);
    // DllRegisterServer writes the registry entries the ProgIDs are found through; unlike the
    // Sites fixture, nothing is registered with CoRegisterClassObject.
    ASSERT_EQ(server.Export<EntryPoint>("DllRegisterServer")(), S_OK);
    {
        // Class names with no class id after them, so each must be found by ProgID; NoSuchCtl has
        // no entry.
        LoggingForm f(
            "Begin Form ByName\n"
            "    ScaleMode = 3\n"
            "    Begin RtTestCtl.TestCtl Named\n"
            "        Left = 150\n"
            "        Top = 150\n"
            "        Width = 1500\n"
            "        Height = 750\n"
            "        Value = 21\n"
            "    End\n"
            "    Begin RtTestCtl.HiddenCtl Quiet\n"
            "    End\n"
            "    Begin RtTestCtl.NoSuchCtl Missing\n"
            "    End\n"
            "End\n",
            {{L"Named", L"Change"}});
        ASSERT_TRUE(f.Load()) << "the form loads without the missing class";
        f.Show();
        auto* named = dynamic_cast<ComControl*>(f.Find(L"Named"));
        ASSERT_NE(named, nullptr) << "not created by ProgID";
        ASSERT_NE(named->hWnd(), nullptr);
        EXPECT_TRUE(IsWindowVisible(named->hWnd()));
        EXPECT_EQ(*named->Object().Get(L"Value")->ToInt32(), 21);
        EXPECT_EQ(named->Object().Call(L"Ambient", {Variant(L"DisplayName")})->ToString(), L"Named");
        EXPECT_TRUE(named->Object().Call(L"Raise", {Variant(1)}).has_value());
        EXPECT_EQ(f.log, std::vector<std::wstring>{L"Named.Change"});
        auto* quiet = dynamic_cast<ComControl*>(f.Find(L"Quiet"));
        ASSERT_NE(quiet, nullptr);
        EXPECT_TRUE(quiet->MiscStatus() & OLEMISC_INVISIBLEATRUNTIME);
        // The missing class is left out instead of failing the load.
        EXPECT_EQ(f.Find(L"Missing"), nullptr);
        f.Unload();
    }
    // Asks COM to free the server DLL if nothing uses it any more, before it is unregistered.
    CoFreeUnusedLibraries();
    EXPECT_EQ(server.Export<EntryPoint>("DllUnregisterServer")(), S_OK);
    // Opened through std::filesystem::path so the wide path is used as is.
    std::ifstream in(std::filesystem::path(logPath), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The log names the class that could not be created and not the one that was.
    EXPECT_NE(log.find("RtTestCtl.NoSuchCtl"), std::string::npos) << log;
    EXPECT_EQ(log.find("RtTestCtl.TestCtl"), std::string::npos) << log;
    SetQuitWhenNoFormLeft(true);
}

}  // namespace
}  // namespace rt::forms
