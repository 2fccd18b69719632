// A COM control as a container on a form: the host places a button and a
// text box inside the test control's container class; their notifications
// reach their own handlers, Tab and access keys pass through, Enabled of the
// container reaches them, and the window shape combines the control's own
// outline, its transparent mask (which keeps the contained windows) and the
// container's clip. Also the pieces a control's constituents use: focus on a
// constituent UI-activates the control, key preview, and the control's own
// window as a pop-up that the container's layout leaves alone.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/controls.h"
#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/support/control_host.h"

namespace rt::forms {
namespace {

// Positions in twips (15 per pixel on the test display).
const char kWindow[] =
    "Begin Form Host\n"
    "    ScaleMode = 3\n"
    "    Width = 9000\n"
    "    Height = 7000\n"
    "    Begin CommandButton Outside\n"
    "        Caption = \"&Out\"\n"
    "        Left = 150\n"
    "        Top = 4800\n"
    "        TabIndex = 0\n"
    "    End\n"
    "    Begin RtTestCtl.BoxCtl Box1 {B8E3C0A4-5F21-4C7D-9A36-2E71D04F8B59}\n"
    "        Left = 150\n"
    "        Top = 150\n"
    "        Width = 4500\n"
    "        Height = 3000\n"
    "        TabIndex = 1\n"
    "        BackColor = &H00FFFFFF&\n"
    "        Begin CommandButton Go\n"
    "            Caption = \"&Go\"\n"
    "            Left = 1500\n"
    "            Top = 1500\n"
    "            Width = 1200\n"
    "            Height = 450\n"
    "            TabIndex = 2\n"
    "        End\n"
    "        Begin TextBox Text1\n"
    "            Left = 1500\n"
    "            Top = 2250\n"
    "            Width = 1500\n"
    "            Height = 375\n"
    "            TabIndex = 3\n"
    "        End\n"
    "    End\n"
    "    Begin RtTestCtl.TestCtl Plain {296B2796-B6EE-40F2-8525-7B78CD1D68F3}\n"
    "        Left = 4950\n"
    "        Top = 150\n"
    "        Width = 1500\n"
    "        Height = 1500\n"
    "        TabIndex = 4\n"
    "    End\n"
    "End\n";

class HostForm : public Form {
public:
    HostForm() : Form(ParseDefinition(kWindow, L"containment.frm")) {
        for (const wchar_t* name : {L"Go", L"Outside", L"Box1"})
            On(name, L"Click", [this, name](EventArgs&) { log.push_back(std::wstring(name) + L".Click"); });
        On(L"Text1", L"Change", [this](EventArgs&) { log.push_back(L"Text1.Change"); });
    }
    std::vector<std::wstring> log;
};

class Containment : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(server_.module(), nullptr) << "RtTestCtl.dll beside the test";
        for (const CLSID* clsid : {&testctl::kClsid, &testctl::kBoxClsid}) {
            const DWORD cookie = server_.RegisterClassObject(*clsid);
            ASSERT_NE(cookie, 0u);
            cookies_.push_back(cookie);
        }
        SetQuitWhenNoFormLeft(false);
        SetLogFilePath(svtest::ExeDir() + L"\\containment_test.log");
        form_ = std::make_unique<HostForm>();
        ASSERT_TRUE(form_->Load());
        form_->Show();
    }
    void TearDown() override {
        form_.reset();
        DoEvents();
        for (DWORD c : cookies_) CoRevokeClassObject(c);
        SetQuitWhenNoFormLeft(true);
    }
    HostForm& f() { return *form_; }
    ComControl& Box() { return f().Ctl<ComControl>(L"Box1"); }
    // Sends a key through the form as the message loop does.
    void Key(UINT message, WPARAM key, LPARAM lParam = 0) {
        MSG m{GetFocus(), message, key, lParam};
        if (f().PreTranslate(m)) return;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    std::wstring Focused() {
        Control* c = f().FocusedControl();
        return c ? c->Name() : L"<none>";
    }

    svtest::ServerModule server_{testctl::kFile};
    std::vector<DWORD> cookies_;
    std::unique_ptr<HostForm> form_;
};

TEST_F(Containment, ControlsOfTheBlockLiveInTheContainerControlsWindow) {
    HWND box = Box().hWnd();
    ASSERT_NE(box, nullptr);
    for (const wchar_t* name : {L"Go", L"Text1"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        Control& c = f()(name);
        ASSERT_NE(c.hWnd(), nullptr);
        EXPECT_EQ(GetParent(c.hWnd()), box);
        EXPECT_EQ(c.Container(), &Box());
    }
    RECT r;
    GetWindowRect(f()(L"Go").hWnd(), &r);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 100) << "placed in the container's client area";
    EXPECT_EQ(r.top, 100);

    // The site answers GetContainer; the control lists what it holds, and
    // nothing for a control that holds nothing.
    EXPECT_EQ(Box().Object().Call(L"ContainedNames")->ToString(), L"Go,Text1");
    EXPECT_EQ(f().Ctl<ComControl>(L"Plain").Object().Call(L"ContainedNames")->ToString(), L"");
    com::Ptr<IOleClientSite> site;
    ASSERT_EQ(Box().OleObject()->GetClientSite(site.Put()), S_OK);
    com::Ptr<IOleContainer> container;
    ASSERT_EQ(site->GetContainer(container.Put()), S_OK);
    struct Case {
        DWORD flags;
        ULONG count;
    };
    for (const Case c : {Case{OLECONTF_EMBEDDINGS, 2}, Case{OLECONTF_OTHERS, 3},
                         Case{OLECONTF_EMBEDDINGS | OLECONTF_OTHERS, 5}}) {
        com::Ptr<IEnumUnknown> e;
        ASSERT_EQ(container->EnumObjects(c.flags, e.Put()), S_OK);
        ULONG n = 0;
        for (;;) {
            com::Ptr<IUnknown> u;
            ULONG got = 0;
            if (e->Next(1, u.Put(), &got) != S_OK) break;
            n += got;
        }
        EXPECT_EQ(n, c.count) << c.flags;
    }
}

TEST_F(Containment, NotificationsOfContainedControlsReachTheirOwnHandlers) {
    SendMessageW(f()(L"Go").hWnd(), BM_CLICK, 0, 0);
    SetWindowTextW(f()(L"Text1").hWnd(), L"typed");
    EXPECT_EQ(f().log, (std::vector<std::wstring>{L"Go.Click", L"Text1.Change"}));

    // A button inside paints on the container's back colour (white), not the
    // form's.
    HDC dc = GetDC(f()(L"Go").hWnd());
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(Box().hWnd(), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(f()(L"Go").hWnd())));
    ReleaseDC(f()(L"Go").hWnd(), dc);
    LOGBRUSH lb{};
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(GetObjectW(brush, sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, RGB(255, 255, 255));

    // The container's own input still raises its own events.
    f().log.clear();
    SendMessageW(Box().hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(Box().hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(f().log, (std::vector<std::wstring>{L"Box1.Click"}));
}

TEST_F(Containment, TabAndAccessKeysPassThroughTheContainer) {
    f()(L"Outside").SetFocus();
    std::vector<std::wstring> visited;
    for (int i = 0; i < 5; ++i) {
        Key(WM_KEYDOWN, VK_TAB);
        visited.push_back(Focused());
    }
    EXPECT_EQ(visited, (std::vector<std::wstring>{L"Box1", L"Go", L"Text1", L"Plain", L"Outside"}));

    Key(WM_SYSKEYDOWN, 'G', 1 << 29);
    EXPECT_EQ(f().log, (std::vector<std::wstring>{L"Go.Click"})) << "Alt+G presses the button inside";
    EXPECT_EQ(Focused(), L"Go");

    // Disabled or hidden, the container takes what it holds out of Tab and
    // access keys.
    for (const wchar_t* property : {L"Enabled", L"Visible"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(property)));
        ASSERT_TRUE(Box().SetProperty(property, Variant(false)));
        f().log.clear();
        f()(L"Outside").SetFocus();
        Key(WM_KEYDOWN, VK_TAB);
        EXPECT_EQ(Focused(), L"Plain");
        // Through the form's keys only: unhandled, Alt+G would open the
        // system menu's loop.
        MSG alt{GetFocus(), WM_SYSKEYDOWN, 'G', 1 << 29};
        EXPECT_FALSE(f().PreTranslate(alt));
        EXPECT_TRUE(f().log.empty());
        ASSERT_TRUE(Box().SetProperty(property, Variant(true)));
    }
}

TEST_F(Containment, TheContainerPassesEnabledToWhatItHolds) {
    Box().Object().Call(L"EnableContained", {Variant(false)});
    for (const wchar_t* name : {L"Go", L"Text1"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_FALSE(IsWindowEnabled(f()(name).hWnd()));
        EXPECT_FALSE(f()(name).Enabled());
    }
    EXPECT_TRUE(IsWindowEnabled(Box().hWnd())) << "the container itself stays enabled";
    Box().Object().Call(L"EnableContained", {Variant(true)});
    EXPECT_TRUE(IsWindowEnabled(f()(L"Go").hWnd()));
    EXPECT_TRUE(f()(L"Text1").Enabled());
}

// Whether a point of the window (client pixels) lies in its region; no
// region is the whole window.
bool InRegion(HWND hwnd, int x, int y) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(hwnd, rgn);
    const bool in = kind == ERROR ? true : PtInRegion(rgn, x, y) != FALSE;
    DeleteObject(rgn);
    return in;
}

// Region pixels of the container (300 x 200 pixels): its own rounded outline,
// the transparent mask (what it draws, and the windows it holds) and the
// container's clip limit each other, whichever is set first.
TEST_F(Containment, TheWindowShapeCombinesOutlineMaskAndClip) {
    HWND box = Box().hWnd();
    const POINT corner{1, 1}, drawn{5, 5}, background{200, 40}, inside{110, 110}, right{290, 100};
    struct Case {
        const char* what;
        int backStyle;
        int roundCorner;
        bool clipped;   // the container shows only the left 250 pixels
        std::vector<std::pair<POINT, bool>> points;
    };
    const Case cases[] = {
        {"opaque, no shape", 1, 0, false, {{corner, true}, {background, true}, {right, true}}},
        {"opaque, rounded", 1, 12, false, {{corner, false}, {background, true}, {inside, true}}},
        {"transparent", 0, 0, false,
         {{drawn, true}, {background, false}, {inside, true}, {right, false}}},
        {"transparent, rounded", 0, 12, false, {{corner, false}, {drawn, true}, {inside, true}}},
        {"opaque, clipped", 1, 0, true, {{background, true}, {right, false}}},
        {"transparent, rounded, clipped", 0, 12, true,
         {{corner, false}, {drawn, true}, {background, false}, {inside, true}, {right, false}}},
    };
    com::Ptr<IOleInPlaceObject> ip = com::Ptr<IOleObject>(Box().OleObject()).As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    ASSERT_TRUE(ip);
    const RECT pos = Box().PixelRect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In both orders: shape first, then back style and clip; and the reverse.
        for (int order = 0; order < 2; ++order) {
            auto shape = [&] { Box().Object().Call(L"SetShape", {Variant(c.roundCorner)}); };
            auto rest = [&] {
                ASSERT_TRUE(Box().Object().Put(L"BackStyle", Variant(c.backStyle)));
                RECT clip = pos;
                if (c.clipped) clip.right = clip.left + 250;
                ip->SetObjectRects(&pos, &clip);
            };
            if (order == 0) {
                shape();
                rest();
            } else {
                rest();
                shape();
            }
            for (const auto& [p, in] : c.points)
                EXPECT_EQ(InRegion(box, p.x, p.y), in) << "order " << order << " at " << p.x << "," << p.y;
        }
    }
}

// The focus landing straight in an edit constituent makes the control the
// active object; with key preview the control's key events see the keys
// typed there first and may swallow them.
TEST_F(Containment, ConstituentFocusActivatesAndKeyPreviewSeesItsKeys) {
    auto& plain = f().Ctl<ComControl>(L"Plain");
    f()(L"Outside").SetFocus();
    ASSERT_FALSE(plain.Object().Get(L"UIActive")->ToBool().value_or(true));
    auto edit = reinterpret_cast<HWND>(static_cast<INT_PTR>(*plain.Object().Call(L"AddEdit")->ToInt32()));
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    EXPECT_TRUE(plain.Object().Get(L"UIActive")->ToBool().value_or(false));
    EXPECT_EQ(GetFocus(), edit) << "the focus stays where it landed";
    EXPECT_EQ(Focused(), L"Plain");

    // The handler swallows "x"; other characters reach the edit.
    f().On(L"Plain", L"KeyPress", [](EventArgs& e) {
        if (e.Int(0) == 'x') e[0] = Variant(static_cast<short>(0));
    });
    struct Case {
        bool preview;
        const wchar_t* typed;
        const wchar_t* shown;
    };
    for (const Case c : {Case{false, L"axb", L"axb"}, Case{true, L"axb", L"ab"}}) {
        SCOPED_TRACE(c.preview);
        ASSERT_TRUE(plain.Object().Put(L"KeyPreview", Variant(c.preview)));
        SetWindowTextW(edit, L"");
        for (const wchar_t* ch = c.typed; *ch; ++ch) SendMessageW(edit, WM_CHAR, *ch, 1);
        wchar_t text[16] = {};
        GetWindowTextW(edit, text, 16);
        EXPECT_STREQ(text, c.shown);
    }
}

// The control's own window as a pop-up: lifted onto the desktop where it was
// asked, left there by the host's layout, and put back hidden at the place
// the host gave last.
TEST_F(Containment, APoppedUpWindowIsLeftAloneByTheContainersLayout) {
    auto& plain = f().Ctl<ComControl>(L"Plain");
    HWND w = plain.hWnd();
    ASSERT_TRUE(plain.Object().Call(L"PopUp", {Variant(40), Variant(50), Variant(120), Variant(90)}));
    EXPECT_EQ(GetAncestor(w, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    auto screenRect = [&] {
        RECT r;
        GetWindowRect(w, &r);
        return r;
    };
    plain.Move(10, 20, 60, 70);   // the host's layout
    RECT r = screenRect();
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 120);

    ASSERT_TRUE(plain.Object().Call(L"PopDown"));
    EXPECT_EQ(GetParent(w), f().hWnd());
    EXPECT_FALSE(IsWindowVisible(w));
    r = screenRect();
    MapWindowPoints(nullptr, f().hWnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 60);
}

}  // namespace
}  // namespace rt::forms
