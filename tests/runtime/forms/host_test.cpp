// The host as a large window uses it: lifetime (handlers that unload or
// reload, deletion on unload, COM controls unloading the form from their
// own calls, objects kept past an unload), keys (Escape, Enter), focus
// (containers, COM controls refusing it, reactivation, modal forms) and the
// pump (bounded DoEvents, nested Busy, Timer re-entry, the end of the
// program). Runs with Wine's heap free-checking on, so a use after free
// reads 0xfeeefeee and fails.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/controls.h"
#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/runtime/control/testctl/testctl_client.h"

namespace rt::forms {
namespace {

const char kWindow[] =
    "Begin Form Host\n"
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
    "    Begin PictureBox Pic1\n"
    "        Left = 150\n"
    "        Top = 750\n"
    "        Width = 3000\n"
    "        Height = 2250\n"
    "        TabIndex = 6\n"
    "        Begin TextBox Memo\n"
    "            MultiLine = True\n"
    "            Left = 150\n"
    "            Top = 150\n"
    "            Width = 1500\n"
    "            Height = 750\n"
    "            TabIndex = 1\n"
    "        End\n"
    "        Begin TextBox Inner\n"
    "            Left = 150\n"
    "            Top = 1200\n"
    "            Width = 1500\n"
    "            Height = 375\n"
    "            TabIndex = 2\n"
    "        End\n"
    "    End\n"
    "    Begin ComboBox Combo1\n"
    "        Style = 2\n"
    "        List = \"a\"\n"
    "        List = \"b\"\n"
    "        Left = 3600\n"
    "        Top = 150\n"
    "        Width = 1500\n"
    "        Height = 375\n"
    "        TabIndex = 3\n"
    "    End\n"
    "    Begin RtTestCtl.TestCtl Still {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "        Left = 3600\n"
    "        Top = 750\n"
    "        Width = 1500\n"
    "        Height = 450\n"
    "        TabIndex = 4\n"
    "    End\n"
    "    Begin RtTestCtl.TestCtl Go {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "        Caption = \"&Go\"\n"
    "        Left = 3600\n"
    "        Top = 1350\n"
    "        Width = 1500\n"
    "        Height = 450\n"
    "        TabIndex = 5\n"
    "    End\n"
    "    Begin RtTestCtl.ButtonCtl Btn {4C1A9E52-7D03-4B8E-9F21-6A5D2E8B3C17}\n"
    "        Left = 3600\n"
    "        Top = 1950\n"
    "        Width = 1500\n"
    "        Height = 450\n"
    "        TabIndex = 7\n"
    "    End\n"
    "    Begin Label Lbl\n"
    "        Caption = \"L\"\n"
    "        Left = 5400\n"
    "        Top = 150\n"
    "        Width = 900\n"
    "        Height = 375\n"
    "    End\n"
    "    Begin CommandButton cmdOk\n"
    "        Caption = \"OK\"\n"
    "        Default = True\n"
    "        Left = 5400\n"
    "        Top = 3000\n"
    "        TabIndex = 8\n"
    "    End\n"
    "    Begin CommandButton cmdCancel\n"
    "        Caption = \"Cancel\"\n"
    "        Cancel = True\n"
    "        Left = 5400\n"
    "        Top = 3600\n"
    "        TabIndex = 9\n"
    "    End\n"
    "    Begin Timer Timer1\n"
    "        Interval = 0\n"
    "    End\n"
    "End\n";

// Logs "<control>.<event>" for the events listed; counts its own deletion.
class HostForm : public Form {
public:
    // Parses the definition again on every construction, so each instance, including the extra
    // forms in the focus tests, has its own controls. The loggers are registered before Load, so
    // the first Form.Load is already recorded. A null counter means the deletion is not counted.
    explicit HostForm(int* deleted = nullptr) : Form(ParseDefinition(kWindow, L"host.frm")), deleted_(deleted) {
        // Lbl only logs MouseDown here, so a case that needs DblClick registers its own handler.
        // Enter and Escape reach cmdOk and cmdCancel because the definition marks them Default and
        // Cancel.
        for (const wchar_t* c : {L"cmdOk", L"cmdCancel", L"Go", L"Btn", L"Still"}) Log(c, L"Click");
        for (const wchar_t* c : {L"Memo", L"Pic1", L"Form"}) Log(c, L"KeyDown");
        for (const wchar_t* e : {L"QueryUnload", L"Unload", L"Load"}) Log(L"Form", e);
        Log(L"Lbl", L"MouseDown");
    }
    // Deletion-on-unload cases check that this runs exactly once, and only after the handler that
    // unloaded the form has returned.
    ~HostForm() override {
        if (deleted_) ++*deleted_;
    }
    // The entry is captured by value. `also` is looked up each time the event fires, so a test can
    // add extra work after Make. The log entry is pushed before that work runs, so an extra that
    // unloads the form still leaves the event counted.
    void Log(const std::wstring& control, const std::wstring& event) {
        const std::wstring entry = control + L"." + event;
        On(control, event, [this, entry](EventArgs& e) {
            log.push_back(entry);
            if (auto it = also.find(entry); it != also.end()) it->second(e);
        });
    }
    // Counts exact matches only. For example, a log of {Form.Load, Form.Unload, Form.Load} gives 2
    // for "Form.Load" and 0 for "Form".
    int Count(const std::wstring& entry) const {
        int n = 0;
        for (const auto& l : log) n += l == entry;
        return n;
    }
    // Survives Unload and reload of the same object, so counts span every load; the key cases
    // clear it after preparing.
    std::vector<std::wstring> log;
    // Extra work for a logged event.
    std::map<std::wstring, std::function<void(EventArgs&)>> also;

private:
    // Not owned; it points at a counter in the test, which must outlive the form.
    int* deleted_;
};

// Sends a key through the form as the message loop does; true when the form
// used it.
bool SendKey(Form& f, UINT message, WPARAM key, LPARAM lParam = 0) {
    // The message is addressed to whatever window has the focus now, as the loop would receive it.
    // PreTranslate gets the first look, and only a key it declines is translated and dispatched. A
    // key that a control handles during dispatch still gives false.
    MSG m{GetFocus(), message, key, lParam};
    if (f.PreTranslate(m)) return true;
    TranslateMessage(&m);
    DispatchMessageW(&m);
    return false;
}

// Lets the loop run until nothing is waiting (posted destruction included).
void Settle() {
    // A single pass handles only what was waiting when it began (see the chain test below), so
    // work posted during one pass needs later passes; five is a fixed bound, not a wait until
    // empty.
    for (int i = 0; i < 5; ++i) DoEvents();
}

class Host : public ::testing::Test {
protected:
    void SetUp() override {
        // server_ loads the test control DLL; without it no TestCtl or ButtonCtl on the form can
        // be created.
        ASSERT_NE(server_.module(), nullptr) << "RtTestCtl.dll beside the test";
        auto get = server_.Export<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        ASSERT_NE(get, nullptr);
        // Registers the DLL's class factories for both controls with COM, so the form can create
        // them by CLSID. CoRegisterClassObject keeps its own reference, so ours is released right
        // away.
        for (const GUID* clsid : {&testctl::kClsid, &testctl::kButtonClsid}) {
            IUnknown* factory = nullptr;
            ASSERT_EQ(get(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(*clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
            cookies_.push_back(cookie);
            factory->Release();
        }
        // Stops an unload of the last form from ending the loop during a test; the end-of-program
        // test switches it on itself and off again.
        SetQuitWhenNoFormLeft(false);
        SetLogFilePath(svtest::ExeDir() + L"\\host_test.log");
        // The result is discarded, as before each lifetime case, so later reads begin with the
        // test's own calls.
        server_.Journal();
    }
    void TearDown() override {
        // The form is destroyed and its posted destruction settled while the COM classes are still
        // registered. Then any WM_QUIT left behind is drained so it cannot end the next test's
        // pumping early.
        form_.reset();
        Settle();
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        for (DWORD c : cookies_) CoRevokeClassObject(c);
        SetQuitWhenNoFormLeft(true);
    }
    // Replacing form_ destroys any previous form. The returned reference is valid until form_ is
    // reset.
    HostForm& Make() {
        form_ = std::make_unique<HostForm>();
        EXPECT_TRUE(form_->Load());
        form_->Show();
        return *form_;
    }
    // A click at the middle of a windowless control, as the mouse gives it.
    static void MouseAt(Form& f, const Control& c, UINT msg) {
        // Windowless controls have no window of their own, so the message goes to the form at the
        // control's centre. For example, a rect of 10,50,70,75 gives (40,62). Only a button-up
        // message is sent without MK_LBUTTON.
        const RECT r = c.PixelRect();
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(f.hWnd(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    }

    testctl::Server server_;
    // One cookie per registered class, revoked in TearDown.
    std::vector<DWORD> cookies_;
    std::unique_ptr<HostForm> form_;
};

// ---------------------------------------------------------------- lifetime

TEST_F(Host, LifetimeHandlersThatUnloadReturnIntoLiveObjects) {
    // Each case arranges its handler and fires it in run; check then sees the form and the control
    // journal collected since run began.
    struct Case {
        const char* what;
        // Binds what the handler does on `f`, then sets it off.
        std::function<void(HostForm& f, Host& t)> run;
        std::function<void(HostForm& f, const std::wstring& journal)> check;
    };
    const Case cases[] = {
        {"a DblClick handler that reloads the form (the mouse dispatch goes on)",
         [](HostForm& f, Host&) {
             // Unloading and showing again from inside the double-click dispatch means the
             // dispatch continues after the form has been reloaded. The check expects two
             // Form.Load entries and no MouseDown from the label of the earlier load.
             f.On(L"Lbl", L"DblClick", [&f](EventArgs&) {
                 f.log.push_back(L"Lbl.DblClick");
                 f.Unload();
                 f.Show();
             });
             MouseAt(f, f(L"Lbl"), WM_LBUTTONDBLCLK);
         },
         [](HostForm& f, const std::wstring&) {
             EXPECT_EQ(f.Count(L"Lbl.DblClick"), 1);
             EXPECT_EQ(f.Count(L"Form.Load"), 2) << "reloaded";
             EXPECT_EQ(f.Count(L"Lbl.MouseDown"), 0) << "the retired label raises nothing on the new load";
             EXPECT_TRUE(f.IsLoaded());
         }},
        {"a timer asking to unload while QueryUnload runs",
         [](HostForm& f, Host&) {
             // The nested Unload must return false while the outer one is still asking; the outer
             // call still succeeds, so QueryUnload and Unload each run once.
             f.also[L"Form.QueryUnload"] = [&f](EventArgs&) {
                 EXPECT_FALSE(f.Unload()) << "refused while the first unload asks";
             };
             EXPECT_TRUE(f.Unload());
         },
         [](HostForm& f, const std::wstring&) {
             EXPECT_EQ(f.Count(L"Form.QueryUnload"), 1);
             EXPECT_EQ(f.Count(L"Form.Unload"), 1);
             EXPECT_FALSE(f.IsLoaded());
         }},
        {"a COM control's access-key handler unloading the form",
         [](HostForm& f, Host&) {
             f.also[L"Go.Click"] = [&f](EventArgs&) { f.Unload(); };
             // Focus starts in Text1, so Alt+G is handled by the form's access-key search, not by
             // Go itself. Bit 29 of lParam is the context code that marks the Alt key as held. 'G'
             // matches the "&Go" caption.
             f(L"Text1").SetFocus();
             EXPECT_TRUE(SendKey(f, WM_SYSKEYDOWN, 'G', 1 << 29));
         },
         [](HostForm& f, const std::wstring& journal) {
             EXPECT_EQ(f.Count(L"Go.Click"), 1);
             EXPECT_FALSE(f.IsLoaded());
             // The control's own code after the handler ran in a live object,
             // and it went once its call returned.
             const size_t pressed = journal.find(L"AccessKeyPress:71");
             ASSERT_NE(pressed, std::wstring::npos);
             EXPECT_GT(journal.rfind(L"Terminate"), pressed) << journal;
         }},
        {"Enter on the default button whose handler unloads the form",
         [](HostForm& f, Host&) {
             f.also[L"cmdOk.Click"] = [&f](EventArgs&) { f.Unload(); };
             f(L"Text1").SetFocus();
             // Enter in a single-line text box goes to the Default button, whose handler unloads
             // the form while still inside PreTranslate.
             EXPECT_TRUE(SendKey(f, WM_KEYDOWN, VK_RETURN));
         },
         [](HostForm& f, const std::wstring&) {
             EXPECT_EQ(f.Count(L"cmdOk.Click"), 1);
             EXPECT_FALSE(f.IsLoaded());
         }},
    };
    // Each case gets a fresh form and a fresh journal. It settles so posted destruction finishes
    // before the check, then resets the form and settles again before the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostForm& f = Make();
        server_.Journal();
        c.run(f, *this);
        Settle();
        c.check(f, server_.Journal());
        form_.reset();
        Settle();
    }
}

TEST_F(Host, LifetimeFormsDeletedOnUnloadGoOnceNoHandlerRuns) {
    struct Case {
        const char* what;
        bool unloadInQuery;  // QueryUnload asks to unload again
        bool pumpAfter;      // the handler pumps after unloading
    };
    const Case cases[] = {
        {"unload then a pump inside the handler", false, true},
        {"unload asked again during QueryUnload", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int deleted = 0;
        // With DeleteOnUnload the form owns itself; the test never deletes it and only watches the
        // counter.
        auto* f = new HostForm(&deleted);
        f->DeleteOnUnload();
        ASSERT_TRUE(f->Load());
        f->Show();
        bool sawLiveForm = false;
        // Case two: QueryUnload asks for another unload while the first is still in progress.
        if (c.unloadInQuery) f->also[L"Form.QueryUnload"] = [f](EventArgs&) { f->Unload(); };
        f->also[L"cmdOk.Click"] = [f, &c, &deleted, &sawLiveForm](EventArgs&) {
            f->Unload();
            if (c.pumpAfter) Settle();
            // Reads the counter, the name and the log after unloading, possibly after pumping. Had
            // the form been freed, these reads would hit freed memory. The log holds at least
            // Form.Load and cmdOk.Click, so its size is over 1.
            sawLiveForm = deleted == 0 && f->Name() == L"Host" && f->log.size() > 1;
        };
        // The click is raised directly, without any message, so the handler runs inside this call.
        f->Ctl<CommandButton>(L"cmdOk").Click();
        EXPECT_TRUE(sawLiveForm) << "the form outlives the handler that unloaded it";
        EXPECT_EQ(deleted, 0);
        // Deletion happens only once the loop runs after the click has returned, and it is counted
        // exactly once.
        Settle();
        EXPECT_EQ(deleted, 1) << "deleted once, from the loop";
    }
}

TEST_F(Host, LifetimeObjectsKeptPastAnUnloadFailCleanly) {
    HostForm& f = Make();
    // Walks from Go's client site to its control site, then to the extender, its Parent form and
    // the form's Controls. References to all three are kept past the unload.
    auto& go = f.Ctl<ComControl>(L"Go");
    com::Ptr<IOleClientSite> site;
    ASSERT_EQ(go.OleObject()->GetClientSite(site.Put()), S_OK);
    com::Ptr<IDispatch> extender;
    ASSERT_EQ(site.As<IOleControlSite>(IID_IOleControlSite)->GetExtendedControl(extender.Put()), S_OK);
    Dispatch ext(extender.get());
    ASSERT_EQ(ext.Get(L"Name")->ToString(), L"Go");
    auto parent = ext.Get(L"Parent");
    ASSERT_TRUE(parent);
    Dispatch form(parent->ToDispatch());
    auto controls = form.Get(L"Controls");
    ASSERT_TRUE(controls);
    Dispatch list(controls->ToDispatch());
    ASSERT_TRUE(list.Get(L"Count"));

    // A picture fetched for the form never calls back after the unload.
    bool called = false;
    // The callback only sets a flag; the wait at the end allows up to 300 passes of 5 ms for it to
    // fire.
    f.LoadPictureFromUrl(L"http://127.0.0.1:9/none.jpg", [&](IPicture*) { called = true; });

    ASSERT_TRUE(f.Unload());
    Settle();
    struct Case {
        const char* what;
        Dispatch* object;
        const wchar_t* member;
    };
    for (const Case& c : {Case{"extender", &ext, L"Name"}, Case{"Parent", &form, L"Caption"},
                          Case{"Controls", &list, L"Count"}}) {
        SCOPED_TRACE(c.what);
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(c.member);
        // After the unload, name lookup and a property get with DISPID 1 and no arguments both
        // return E_UNEXPECTED on each kept object, instead of reaching the unloaded form.
        EXPECT_EQ(c.object->get()->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), E_UNEXPECTED);
        DISPPARAMS none{};
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(c.object->get()->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &out,
                                          nullptr, nullptr),
                  E_UNEXPECTED);
    }
    // Stops early if the callback ever fires; otherwise it gives up after about 1.5 s.
    for (int i = 0; i < 300 && !called; ++i) {
        Sleep(5);
        DoEvents();
    }
    EXPECT_FALSE(called);
}

// ---------------------------------------------------------------- keys

TEST_F(Host, KeysGoToTheInnermostControlAndLeaveOpenListsAndButtonsTheirKeys) {
    struct Case {
        const char* what;
        std::function<void(HostForm&)> prepare;
        UINT message;
        WPARAM key;
        // used is what SendKey must return, that is, whether PreTranslate consumed the key; log
        // lists the events the key must raise.
        bool used;
        std::vector<std::wstring> log;
    };
    const Case cases[] = {
        {"Escape in an open drop-down closes the list, not the form",
         [](HostForm& f) {
             f(L"Combo1").SetFocus();
             // Opens the list by message, as the user's drop-down would, before the key is sent.
             SendMessageW(f(L"Combo1").hWnd(), CB_SHOWDROPDOWN, TRUE, 0);
             ASSERT_TRUE(f.Ctl<ComboBox>(L"Combo1").DroppedDown());
         },
         WM_KEYDOWN, VK_ESCAPE, false, {}},
        {"Escape in a closed drop-down presses Cancel",
         [](HostForm& f) { f(L"Combo1").SetFocus(); }, WM_KEYDOWN, VK_ESCAPE, true, {L"cmdCancel.Click"}},
        {"Enter in a multi-line text box inside a picture box brought to the front",
         [](HostForm& f) {
             // Brings Pic1 in front of the other controls before Memo, inside it, takes the focus.
             f(L"Pic1").ZOrder(0);
             f(L"Memo").SetFocus();
         },
         WM_KEYDOWN, VK_RETURN, false, {L"Memo.KeyDown"}},
        {"Enter on a COM control that acts like a button",
         [](HostForm& f) {
             f(L"Btn").SetFocus();
             // Btn is the ButtonCtl, which takes the focus, unlike Still in the focus test.
             ASSERT_TRUE(f(L"Btn").HasFocus());
         },
         WM_KEYDOWN, VK_RETURN, true, {L"Btn.Click"}},
        {"Enter in a one-line text box presses the default button",
         [](HostForm& f) { f(L"Text1").SetFocus(); }, WM_KEYDOWN, VK_RETURN, true, {L"cmdOk.Click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostForm& f = Make();
        c.prepare(f);
        // Clears what preparing logged, so only events caused by the key are compared.
        f.log.clear();
        EXPECT_EQ(SendKey(f, c.message, c.key), c.used);
        EXPECT_EQ(f.log, c.log);
        // Only the open-list case sends Escape without it being used, so this checks that the list
        // closed.
        if (c.key == VK_ESCAPE && !c.used) {
            EXPECT_FALSE(f.Ctl<ComboBox>(L"Combo1").DroppedDown()) << "the list closed";
        }
        form_.reset();
        Settle();
    }
}

// ---------------------------------------------------------------- focus

TEST_F(Host, FocusFollowsTabOrderPastContainersAndControlsThatRefuseIt) {
    HostForm& f = Make();
    ASSERT_TRUE(f(L"Still").SetProperty(L"Mode", Variant(2)));  // it never takes the focus
    struct Case {
        const wchar_t* from;
        bool backwards;
        const wchar_t* to;
    };
    // By TabIndex, Memo is 1, Inner 2, Combo1 3, Still 4, Go 5 and Pic1 6.
    const Case cases[] = {
        {L"Inner", false, L"Combo1"},  // its container's TabIndex is higher
        {L"Combo1", true, L"Inner"},
        {L"Memo", false, L"Inner"},
        {L"Combo1", false, L"Go"},  // past the COM control that refuses the focus
        {L"Go", true, L"Combo1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.from) + (c.backwards ? L" <- " : L" -> ") + c.to);
        f(c.from).SetFocus();
        // Confirms the starting control really took the focus before moving.
        ASSERT_EQ(f.FocusedControl(), &f(c.from));
        f.FocusNext(c.backwards);
        EXPECT_EQ(f.FocusedControl(), &f(c.to));
    }
}

TEST_F(Host, FocusComesBackOnReactivationAndAfterAModalForm) {
    HostForm& a = Make();
    a(L"Inner").SetFocus();
    ASSERT_EQ(a.FocusedControl(), &a(L"Inner"));

    // Another form takes the activation, then the first gets it back.
    HostForm b;
    ASSERT_TRUE(b.Load());
    b.Show();
    ASSERT_EQ(GetActiveWindow(), b.hWnd());
    SetActiveWindow(a.hWnd());
    EXPECT_EQ(GetActiveWindow(), a.hWnd());
    EXPECT_EQ(a.FocusedControl(), &a(L"Inner")) << "the control that had the focus has it again";
    b.Unload();

    // A modal form closed from a timer inside its own loop: its owner is
    // enabled and active again.
    for (const bool unload : {false, true}) {
        SCOPED_TRACE(unload ? "unloaded" : "hidden");
        HostForm modal;
        bool ran = false;
        // ran ensures the action happens only on the first tick, even if further ticks arrive
        // before the loop ends.
        modal.On(L"Timer1", L"Timer", [&](EventArgs&) {
            if (ran) return;
            ran = true;
            EXPECT_FALSE(IsWindowEnabled(a.hWnd())) << "the others are disabled while it runs";
            if (unload) modal.Unload();
            else modal.Hide();
        });
        // The interval is set on Load, so the timer starts only once the modal form is loaded.
        modal.On(L"Form", L"Load", [&](EventArgs&) { modal.Ctl<Timer>(L"Timer1").SetInterval(10); });
        // Show with true and an owner returns only when the modal loop ends, which needs the timer
        // action above.
        modal.Show(true, &a);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(IsWindowEnabled(a.hWnd()));
        EXPECT_EQ(GetActiveWindow(), a.hWnd());
        // Unloads the form left hidden; the unloaded round calls it again on a form that is
        // already unloaded.
        modal.Unload();
    }
}

// ---------------------------------------------------------------- pump

TEST_F(Host, PumpOnePassRunsEachTimerOnceAndNoTimerReentersItself) {
    HostForm& f = Make();
    auto& timer = f.Ctl<Timer>(L"Timer1");
    int ticks = 0, depth = 0, deepest = 0;
    bool pumpInHandler = false;
    // depth and deepest record how deeply Timer events are nested; deepest above 1 would mean the
    // timer re-entered itself.
    f.On(L"Timer1", L"Timer", [&](EventArgs&) {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        Sleep(15);  // longer than the interval: the timer is due again at once
        if (pumpInHandler) {
            // Pumps up to four times from inside the handler; it stops early when Pump returns
            // false.
            Form::Busy busy(f);
            for (int i = 0; i < 4 && busy.Pump(); ++i) Sleep(15);
        }
        if (ticks >= 6) timer.SetEnabled(false);  // bounds the faulty case
        --depth;
    });
    timer.SetInterval(10);
    // Waits well past the 10 ms interval, yet the single pass must deliver only one tick.
    Sleep(30);
    EXPECT_TRUE(DoEvents());
    EXPECT_EQ(ticks, 1) << "one pass: each timer at most once";

    ticks = 0;
    pumpInHandler = true;
    // Loops up to 100 passes until two ticks arrive, with each handler pumping inside a Busy
    // section.
    for (int i = 0; i < 100 && ticks < 2; ++i) {
        Sleep(15);
        DoEvents();
    }
    timer.SetEnabled(false);
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(deepest, 1) << "no tick while the previous Timer event runs";
}

// Each message handled posts the next (up to 50); the first one pumps.
int g_chain = 0;
// Only the private message is handled. Each one posts the next until 50, and only the first pumps
// from inside the handler. If a pass took messages posted during it, the chain would run toward
// 50.
LRESULT CALLBACK ChainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_APP + 7) return DefWindowProcW(hwnd, msg, wp, lp);
    if (++g_chain < 50) PostMessageW(hwnd, WM_APP + 7, 0, 0);
    if (g_chain == 1) DoEvents();
    return 0;
}

TEST_F(Host, PumpAPassNestedInAHandlerEndsTheOuterPassToo) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ChainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"HostTestChain";
    RegisterClassW(&wc);
    // A message-only window: it receives posted messages and is never shown.
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(w, nullptr);
    g_chain = 0;
    PostMessageW(w, WM_APP + 7, 0, 0);
    DoEvents();
    EXPECT_LE(g_chain, 3) << "what was posted during the pass waits for the next one";
    DestroyWindow(w);
}

TEST_F(Host, PumpNestedBusyLoopsRestoreEachControlsState) {
    HostForm& f = Make();
    Control& ok = f(L"cmdOk");
    Control& cancel = f(L"cmdCancel");
    Control& text = f(L"Text1");
    cancel.SetEnabled(false);  // disabled before any loop
    {
        // Busy disables the listed controls for its lifetime and then restores each to the state
        // it had when that Busy began.
        Form::Busy outer(f, {&ok, &cancel});
        EXPECT_FALSE(ok.Enabled());
        {
            // ok is listed by both loops; the inner loop must restore it to the disabled state the
            // outer loop gave it.
            Form::Busy inner(f, {&ok, &text});
            EXPECT_FALSE(text.Enabled());
        }
        EXPECT_FALSE(ok.Enabled()) << "the inner loop leaves what the outer one disabled";
        EXPECT_TRUE(text.Enabled());
    }
    EXPECT_TRUE(ok.Enabled());
    EXPECT_FALSE(cancel.Enabled()) << "disabled before the loop, disabled after it";
    EXPECT_FALSE(IsWindowEnabled(cancel.hWnd()));

    // An unload asked for during the loop runs when it ends, with its mode.
    std::vector<int> modes;
    // Records the unload mode that QueryUnload receives as its argument at index 1.
    f.also[L"Form.QueryUnload"] = [&](EventArgs& e) { modes.push_back(e.Int(1)); };
    {
        Form::Busy busy(f, {&ok});
        EXPECT_FALSE(f.Unload(kFromCode)) << "deferred while busy";
        // Once an unload is pending, Pump reports false so the caller's loop stops.
        EXPECT_FALSE(busy.Pump()) << "the loop is told to end";
        EXPECT_TRUE(f.IsLoaded());
    }
    // The deferred unload runs when busy goes out of scope, with the mode it was asked with.
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(modes, std::vector<int>{kFromCode});
}

TEST_F(Host, PumpQuitsOnlyWhenNoFormIsLoadedAsTheLoopRuns) {
    // Turned on only here; TearDown and the end of this test turn it off again.
    SetQuitWhenNoFormLeft(true);
    HostForm login, main;
    ASSERT_TRUE(login.Load());
    ASSERT_TRUE(login.Unload());
    // main is loaded before any pass runs, so when the loop next checks, a form is loaded even
    // though login has gone.
    ASSERT_TRUE(main.Load());  // shown right after the last form went
    EXPECT_TRUE(DoEvents()) << "the program goes on";
    EXPECT_TRUE(main.Unload());
    EXPECT_FALSE(DoEvents()) << "no form left: the program ends";
    MSG m;
    // Removes the quit message, which would otherwise end later pumping in this process.
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    SetQuitWhenNoFormLeft(false);
}

}  // namespace
}  // namespace rt::forms
