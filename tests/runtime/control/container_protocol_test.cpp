// The control base as containers other than ours drive it: verbs, focus and
// UI activation with a recording container, keys in a dialog-style
// container, access keys.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "runtime/control/input_rules.h"
#include "tests/runtime/control/testctl/test_container.h"
#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/support/recording_container.h"

namespace {

using namespace testctl;
using svtest::RecordingContainer;
using svtest::RecordingSite;

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The Show and Hide entries of a lifecycle journal.
std::wstring ShowHide(const std::wstring& journal) {
    std::wstring out;
    size_t start = 0;
    while (start <= journal.size()) {
        size_t end = journal.find(L',', start);
        if (end == std::wstring::npos) end = journal.size();
        const std::wstring item = journal.substr(start, end - start);
        if (item == L"Show" || item == L"Hide") out += (out.empty() ? L"" : L",") + item;
        start = end + 1;
    }
    return out;
}

void Click(HWND hwnd) {
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

// First in this executable, so that the first activation of the process (the
// window class) and the first type information (the type library) happen on
// several apartment threads at once.
TEST(Apartments, ControlsComeUpOnSeveralApartmentThreadsAtOnce) {
    Server server;
    ASSERT_NE(server.module(), nullptr);
    constexpr int kThreads = 4;
    // A start gate of the system's own (libstdc++'s std::latch on this target
    // can miss its wake-up and leave a thread waiting for ever).
    std::atomic<int> waiting{kThreads};
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(go, nullptr);
    auto arriveAndWait = [&] {
        if (waiting.fetch_sub(1) == 1) SetEvent(go);
        WaitForSingleObject(go, INFINITE);
    };
    std::vector<HRESULT> results(kThreads, E_FAIL);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            {
                Container box;
                arriveAndWait();
                Ptr<IDispatch> control = server.Create();
                HRESULT hr = control ? box.Site(control.get()) : E_FAIL;
                if (SUCCEEDED(hr)) hr = box.Activate({0, 0, 50, 50});
                Ptr<ITypeInfo> info;
                if (SUCCEEDED(hr)) hr = control->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put());
                if (SUCCEEDED(hr) && !IsWindow(box.ControlWindow())) hr = E_HANDLE;
                results[static_cast<size_t>(i)] = hr;
                box.Close();
            }
            if (SUCCEEDED(init)) CoUninitialize();
        });
    }
    for (std::thread& t : threads) t.join();
    CloseHandle(go);
    EXPECT_EQ(results, std::vector<HRESULT>(kThreads, S_OK));
    server.Journal();
}

// Two test controls A and B, in place active side by side in a recording
// container, and a plain edit S beside them that has the focus.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server_.module(), nullptr);
        a_ = server_.Create();
        b_ = server_.Create();
        ASSERT_TRUE(a_ && b_);
        siteA_ = &box_.Add(L"A", a_.get(), {10, 10, 110, 60});
        siteB_ = &box_.Add(L"B", b_.get(), {120, 10, 220, 60});
        ASSERT_EQ(siteA_->DoVerb(OLEIVERB_INPLACEACTIVATE), S_OK);
        ASSERT_EQ(siteB_->DoVerb(OLEIVERB_INPLACEACTIVATE), S_OK);
        hwndA_ = siteA_->ControlWindow();
        hwndB_ = siteB_->ControlWindow();
        ASSERT_TRUE(hwndA_ && hwndB_);
        sibling_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 250, 10, 50, 20,
                                   box_.window(), nullptr, nullptr, nullptr);
        SetFocus(sibling_);
        server_.Journal();
        box_.journal.clear();
    }
    void TearDown() override {
        if (siteA_) siteA_->Close();
        if (siteB_) siteB_->Close();
        a_.Reset();
        b_.Reset();
        if (sibling_) DestroyWindow(sibling_);
        sibling_ = nullptr;
        server_.Journal();
    }

    Server server_;
    RecordingContainer box_;
    Ptr<IDispatch> a_, b_;
    RecordingSite* siteA_ = nullptr;
    RecordingSite* siteB_ = nullptr;
    HWND hwndA_ = nullptr, hwndB_ = nullptr, sibling_ = nullptr;
};

// Each sequence starts with A and B in place active (not UI-active) and the
// focus in S; afterwards A's visibility, the focus, the object the frame
// holds as UI-active and A's Show/Hide journal are as the container expects.
TEST_F(ProtocolTest, VerbsClicksShowWindowAndFocusLeaveVisibilityFocusAndTheActiveObjectRight) {
    enum Op { Verb, ClickOn, ShowIt, HideIt, FocusOn };
    struct Step {
        Op op;
        char target;   // 'A', 'B' or 'S'
        LONG verb = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool visible;            // A's window
        char focus;              // 'A', 'B', 'S', or '?' (not asked)
        const wchar_t* active;   // the frame's UI-active object
        const wchar_t* showHide;
    };
    const Case cases[] = {
        {"hide, then show", {{Verb, 'A', OLEIVERB_HIDE}, {Verb, 'A', OLEIVERB_SHOW}}, true, 'S', L"",
         L"Hide,Show"},
        {"hide, then activate in place",
         {{Verb, 'A', OLEIVERB_HIDE}, {Verb, 'A', OLEIVERB_INPLACEACTIVATE}}, true, 'S', L"", L"Hide,Show"},
        {"hide, then UI-activate", {{Verb, 'A', OLEIVERB_HIDE}, {Verb, 'A', OLEIVERB_UIACTIVATE}}, true, 'A',
         L"A", L"Hide,Show"},
        {"hiding the UI-active control", {{Verb, 'A', OLEIVERB_UIACTIVATE}, {Verb, 'A', OLEIVERB_HIDE}}, false,
         '?', L"", L"Hide"},
        {"a second UI-activation takes the focus back",
         {{Verb, 'A', OLEIVERB_UIACTIVATE}, {FocusOn, 'S'}, {Verb, 'A', OLEIVERB_UIACTIVATE}}, true, 'A', L"A",
         L""},
        {"a click UI-activates", {{ClickOn, 'A'}}, true, 'A', L"A", L""},
        {"a click on the other control moves the UI activation",
         {{Verb, 'A', OLEIVERB_UIACTIVATE}, {ClickOn, 'B'}}, true, 'B', L"B", L""},
        {"tabbing into the other control moves the UI activation",
         {{Verb, 'A', OLEIVERB_UIACTIVATE}, {FocusOn, 'B'}}, true, 'B', L"B", L""},
        {"the container hides and shows the window", {{HideIt, 'A'}, {ShowIt, 'A'}}, true, 'S', L"",
         L"Hide,Show"},
        {"the container hides a hidden window", {{Verb, 'A', OLEIVERB_HIDE}, {HideIt, 'A'}}, false, 'S', L"",
         L"Hide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto window = [&](char t) { return t == 'A' ? hwndA_ : t == 'B' ? hwndB_ : sibling_; };
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Verb: ASSERT_EQ((s.target == 'A' ? siteA_ : siteB_)->DoVerb(s.verb), S_OK); break;
            case ClickOn: Click(window(s.target)); break;
            case ShowIt: ShowWindow(window(s.target), SW_SHOWNA); break;
            case HideIt: ShowWindow(window(s.target), SW_HIDE); break;
            case FocusOn: SetFocus(window(s.target)); break;
            }
        }
        EXPECT_EQ(IsWindowVisible(hwndA_) != FALSE, c.visible);
        if (c.focus != '?') {
            EXPECT_EQ(GetFocus(), window(c.focus)) << "focus should be on " << c.focus;
        }
        EXPECT_EQ(box_.ActiveName(), c.active) << testing::PrintToString(box_.Entries());
        EXPECT_EQ(ShowHide(server_.Journal()), c.showHide);
    }
}

// The container hears of every step: in-place and UI activation, focus, and
// the UI-deactivation of the control that was active.
TEST_F(ProtocolTest, TheSiteAndFrameHearOfUIActivationAndFocusInOrder) {
    Click(hwndA_);
    EXPECT_EQ(box_.Entries(), L"A:OnUIActivate,frame:SetActiveObject(A),A:OnFocus(1)");
    box_.journal.clear();
    Click(hwndB_);
    EXPECT_EQ(box_.Entries(),
              L"A:OnFocus(0),B:OnUIActivate,frame:SetActiveObject(),A:OnUIDeactivate,"
              L"frame:SetActiveObject(B),B:OnFocus(1)");
    box_.journal.clear();
    ASSERT_EQ(siteB_->DoVerb(OLEIVERB_HIDE), S_OK);
    EXPECT_EQ(box_.Entries(L"B:OnUI"), L"B:OnUIDeactivate");
    EXPECT_EQ(box_.activeObject(), nullptr);
}

// A container that routes keys through IsDialogMessage, and one that offers
// them to the UI-active object's TranslateAccelerator first: arrows, Tab and
// Enter reach OnKeyDown (the KeyDown event) exactly when the control declared
// them.
TEST_F(ProtocolTest, DialogStyleContainersPassTheKeysAControlDeclares) {
    struct Case {
        long interest;
        WPARAM key;
        bool reaches;
    };
    using namespace rt::control;
    const Case cases[] = {
        {0, VK_DOWN, false},           {kWantArrows, VK_DOWN, true},     {kWantArrows, VK_LEFT, true},
        {kWantArrows, VK_TAB, false},  {kWantTab, VK_TAB, true},         {kWantArrows, VK_RETURN, false},
        {kWantAllKeys, VK_RETURN, true}, {kWantAllKeys, VK_ESCAPE, true}, {0, VK_RETURN, false},
    };
    Ptr<Sink> sink = Sink::Make();
    ASSERT_EQ(sink->Connect(a_.get()), S_OK);
    ASSERT_EQ(siteA_->DoVerb(OLEIVERB_UIACTIVATE), S_OK);
    Ptr<IOleInPlaceActiveObject> active = a_.As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    auto keyDowns = [&] {
        std::vector<long> codes;
        for (const Sink::Event& e : sink->events)
            if (e.id == -602) codes.push_back(e.args[0].ToLong());
        return codes;
    };
    const std::vector<long> none;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interest " << c.interest << " key " << c.key);
        ASSERT_EQ(Put(a_.get(), kKeyInterest, Variant(c.interest)), S_OK);
        SetFocus(hwndA_);
        Pump();
        sink->events.clear();

        // IsDialogMessage.
        PostMessageW(hwndA_, WM_KEYDOWN, c.key, 1);
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (IsDialogMessageW(box_.window(), &m)) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        EXPECT_EQ(keyDowns(), c.reaches ? std::vector<long>{static_cast<long>(c.key)} : none) << "IsDialogMessage";

        // TranslateAccelerator.
        SetFocus(hwndA_);
        sink->events.clear();
        MSG key{hwndA_, WM_KEYDOWN, c.key, 1};
        EXPECT_EQ(active->TranslateAccelerator(&key), c.reaches ? S_OK : S_FALSE);
        Pump();
        EXPECT_EQ(keyDowns(), c.reaches ? std::vector<long>{static_cast<long>(c.key)} : none)
            << "TranslateAccelerator";
    }
    MSG elsewhere{sibling_, WM_KEYDOWN, VK_DOWN, 1};
    EXPECT_EQ(active->TranslateAccelerator(&elsewhere), S_FALSE) << "not the control's window";
    sink->Disconnect();
}

// Access keys are matched by the key that types them: "-" works, and F-keys
// and numpad keys (whose codes are those of lower-case letters) press none.
TEST_F(ProtocolTest, AccessKeysAreTheKeysThatTypeThem) {
    struct Case {
        const wchar_t* caption;
        WPARAM vk;
        bool presses;
    };
    const Case cases[] = {
        {L"&-", VK_OEM_MINUS, true},
        {L"&-", VK_SUBTRACT, false},
        {L"保存(&S)", 'S', true},
        {L"保存(&S)", VK_F4, false},          // Alt+F4 closes the window
        {L"&A", VK_NUMPAD1, false},          // Alt+Numpad1 types a character code
        {L"&1", VK_NUMPAD1, false},
        {L"&1", '1', true},
        {L"&M", VK_SUBTRACT, false},
        {L"&s", 'S', true},
    };
    Ptr<IOleControl> oc = a_.As<IOleControl>(IID_IOleControl);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.caption)) << " vk " << c.vk);
        ASSERT_EQ(Put(a_.get(), kCaption, Variant(c.caption)), S_OK);
        server_.Journal();
        MSG m{GetFocus(), WM_SYSKEYDOWN, c.vk, 1 << 29};
        EXPECT_EQ(oc->OnMnemonic(&m), c.presses ? S_OK : S_FALSE);
        EXPECT_EQ(server_.Journal().find(L"AccessKeyPress") != std::wstring::npos, c.presses);

        // The container's table offers the same key.
        CONTROLINFO info{};
        info.cb = sizeof info;
        ASSERT_EQ(oc->GetControlInfo(&info), S_OK);
        ASSERT_EQ(info.cAccel, 1);
        ACCEL accel{};
        ASSERT_EQ(CopyAcceleratorTableW(info.hAccel, &accel, 1), 1);
        EXPECT_EQ(accel.key == c.vk, c.presses);
    }
    // A character no key types is no access key.
    ASSERT_EQ(Put(a_.get(), kCaption, Variant(L"&中")), S_OK);
    CONTROLINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(oc->GetControlInfo(&info), S_OK);
    EXPECT_EQ(info.cAccel, 0);
}

}  // namespace

namespace {

// Verbs beyond activation: the property pages (the container's frame first),
// E_NOTIMPL for other negative verbs, the primary verb for unknown positive
// ones; an object without registered verbs and without advise sinks still
// answers with a clean enumerator result.
TEST_F(ProtocolTest, VerbsPropertiesUnknownVerbsAndEnumerators) {
    struct Case {
        const char* name;
        bool pages;       // the class has property pages (HiddenCtl has none)
        LONG verb;
        HRESULT hr;
        const wchar_t* site;   // what the site heard
    };
    const Case cases[] = {
        {"properties, pages", true, OLEIVERB_PROPERTIES, S_OK, L"C:ShowPropertyFrame"},
        {"properties, no pages", false, OLEIVERB_PROPERTIES, E_NOTIMPL, L""},
        {"open", true, OLEIVERB_OPEN, E_NOTIMPL, L""},
        {"discard undo state", true, OLEIVERB_DISCARDUNDOSTATE, E_NOTIMPL, L""},
        {"unknown negative", true, -100, E_NOTIMPL, L""},
        {"unknown positive: the primary verb", true, 5, OLEOBJ_S_INVALIDVERB, L"C:OnInPlaceActivate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<IDispatch> control = server_.Create(c.pages ? kClsid : kHiddenClsid);
        ASSERT_TRUE(control);
        RecordingSite& site = box_.Add(L"C", control.get(), {0, 100, 50, 150});
        box_.journal.clear();
        EXPECT_EQ(site.DoVerb(c.verb), c.hr);
        EXPECT_EQ(box_.Entries(L"C:"), c.site);
        site.Close();
    }

    Ptr<IOleObject> ole = a_.As<IOleObject>(IID_IOleObject);
    auto* garbage = reinterpret_cast<IEnumOLEVERB*>(static_cast<UINT_PTR>(0xBAD));
    IEnumOLEVERB* verbs = garbage;
    EXPECT_EQ(ole->EnumVerbs(&verbs), OLEOBJ_E_NOVERBS) << "no verbs registered";
    EXPECT_EQ(verbs, nullptr);

    Ptr<IEnumSTATDATA> advises;
    ASSERT_EQ(ole->EnumAdvise(advises.Put()), S_OK);
    ASSERT_TRUE(advises) << "an empty enumerator, not a null one";
    STATDATA data{};
    ULONG got = 0;
    EXPECT_EQ(advises->Next(1, &data, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
}

}  // namespace
