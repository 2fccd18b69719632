// The gradient container on a form of our host, holding the host's
// controls: Tab and access keys pass through it, the host's Enabled reaches
// what it holds while its own Enabled property does not, a container loaded
// collapsed opens to its stored height, and transparent, it copies the image
// of the picture box or frame it lies in.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/controls.h"
#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/kaldrien/containers_ids.h"

namespace {

using namespace ktest;
using rt::forms::ComControl;
using rt::forms::EventArgs;

// Positions in twips (15 per pixel on the test display).
const char kHolding[] =
    "Begin Form Host\n"
    "    Width = 9000\n"
    "    Height = 7000\n"
    "    Begin CommandButton Outside\n"
    "        Caption = \"&Out\"\n"
    "        Left = 150\n"
    "        Top = 5400\n"
    "        TabIndex = 0\n"
    "    End\n"
    "    Begin Kaldrien.ucGradContainer Grad1 {6B072A71-9050-4563-AAA5-02E35AB90B5E}\n"
    "        Left = 150\n"
    "        Top = 150\n"
    "        Width = 4500\n"
    "        Height = 375\n"
    "        TabIndex = 1\n"
    "        Expanded = 0\n"
    "        SavedHeight = 3000\n"
    "        Begin CommandButton Go\n"
    "            Caption = \"&Go\"\n"
    "            Left = 1500\n"
    "            Top = 900\n"
    "            Width = 1200\n"
    "            Height = 450\n"
    "            TabIndex = 2\n"
    "        End\n"
    "        Begin TextBox Text1\n"
    "            Left = 1500\n"
    "            Top = 1650\n"
    "            Width = 1500\n"
    "            Height = 375\n"
    "            TabIndex = 3\n"
    "        End\n"
    "    End\n"
    "End\n";

// Parses the Host definition into the form and records, in order, each Click of Go and Outside and
// each Resize of Grad1 as strings in log. Tests clear log before an action and then compare it, so
// only events raised by that action are seen.
class HoldingForm : public rt::forms::Form {
public:
    HoldingForm() : Form(rt::forms::ParseDefinition(kHolding, L"holding.frm")) {
        // The lambda captures name by value, and name points at a string literal, which has static
        // storage, so each handler still holds a valid pointer after the loop ends.
        for (const wchar_t* name : {L"Go", L"Outside"})
            On(name, L"Click", [this, name](EventArgs&) { log.push_back(std::wstring(name) + L".Click"); });
        On(L"Grad1", L"Resize", [this](EventArgs&) { log.push_back(L"Grad1.Resize"); });
    }
    std::vector<std::wstring> log;
};

// Registers the class objects of the gradient container and the horizontal line before each test
// so the forms can create them, and revokes every cookie in TearDown. A cookie of 0 means
// registration failed, and the assert stops the test before a form is opened.
class OnAForm : public ::testing::Test {
protected:
    void SetUp() override {
        for (const GUID* clsid : {&kGrad.clsid, &kHorizontal.clsid}) {
            const DWORD cookie = server_.RegisterClassObject(*clsid);
            ASSERT_NE(cookie, 0u);
            cookies_.push_back(cookie);
        }
    }
    void TearDown() override {
        for (DWORD c : cookies_) CoRevokeClassObject(c);
    }
    // Returns null when Load fails, so each test checks the pointer with ASSERT_TRUE before using
    // it. Show is called only after a successful load.
    template <typename F>
    std::unique_ptr<F> Open() {
        auto f = std::make_unique<F>();
        if (!f->Load()) return nullptr;
        f->Show();
        return f;
    }

    // Members are destroyed in reverse order of declaration, so forms_ goes first, then cookies_,
    // then server_. TearDown has already revoked the class objects by then.
    Server server_;
    std::vector<DWORD> cookies_;
    svtest::FormHost forms_{L"kaldrien_containers_form.log"};
};

std::wstring FocusedName(rt::forms::Form& f) {
    rt::forms::Control* c = f.FocusedControl();
    return c ? c->Name() : L"<none>";
}

// Sends a key through the form as the message loop does.
void Key(rt::forms::Form& f, UINT message, WPARAM key, LPARAM lParam = 0) {
    // The message goes to whichever window has focus, as a queued key would. If PreTranslate
    // returns true the form has consumed it; otherwise it is translated and dispatched as the
    // message loop does.
    MSG m{GetFocus(), message, key, lParam};
    if (f.PreTranslate(m)) return;
    TranslateMessage(&m);
    DispatchMessageW(&m);
}

// The client rectangle always starts at (0, 0), so bottom is the client height in pixels.
int ClientHeight(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return r.bottom;
}

TEST_F(OnAForm, LoadedCollapsedItOpensToItsStoredHeight) {
    auto f = Open<HoldingForm>();
    ASSERT_TRUE(f);
    auto& grad = f->Ctl<ComControl>(L"Grad1");
    ASSERT_NE(grad.hWnd(), nullptr);
    EXPECT_EQ(GetParent((*f)(L"Go").hWnd()), grad.hWnd()) << "placed inside the container";
    EXPECT_FALSE(grad.Object().Get(L"Expanded")->ToBool().value_or(true));
    // Loaded with Expanded = 0, its height is the 375 twips of the definition, which at 15 twips
    // per pixel is 25 pixels.
    EXPECT_EQ(ClientHeight(grad.hWnd()), 25);

    f->log.clear();
    ASSERT_TRUE(grad.Object().Call(L"ExpandContainer"));
    // The stored SavedHeight of 3000 twips, divided by 15, gives 200 pixels.
    EXPECT_EQ(ClientHeight(grad.hWnd()), 200);
    EXPECT_EQ(*grad.GetProperty(L"Height")->ToDouble(), 3000) << "the host knows the new height";
    EXPECT_FALSE(f->log.empty()) << "Resize raised";
    // What it holds shows inside it again: the button lies within its window.
    RECT go{};
    // The button's screen rectangle is mapped into the container's client coordinates, two points
    // for the RECT's corners. Go's Top of 900 twips and Height of 450 twips give a bottom of 1350
    // / 15 = 90 pixels, which is below 200.
    GetWindowRect((*f)(L"Go").hWnd(), &go);
    MapWindowPoints(nullptr, grad.hWnd(), reinterpret_cast<POINT*>(&go), 2);
    EXPECT_LT(go.bottom, ClientHeight(grad.hWnd()));

    ASSERT_TRUE(grad.Object().Call(L"CollapseContainer"));
    EXPECT_EQ(ClientHeight(grad.hWnd()), 25);
    // This uses the position measured while expanded: Go's top is 900 / 15 = 60 pixels, past the
    // collapsed 25-pixel height.
    EXPECT_GT(go.top, 25) << "the button is cut off while collapsed";
    EXPECT_TRUE(IsWindow((*f)(L"Go").hWnd())) << "contained controls are not touched";
    f->Unload();
}

TEST_F(OnAForm, TabAccessKeysAndTheHostsEnabledPassThrough) {
    auto f = Open<HoldingForm>();
    ASSERT_TRUE(f);
    auto& grad = f->Ctl<ComControl>(L"Grad1");
    // Opened first, because the definition loads it collapsed.
    ASSERT_TRUE(grad.Object().Call(L"ExpandContainer"));

    // Its own Enabled property changes nothing for what it holds.
    ASSERT_TRUE(grad.Object().Put(L"Enabled", rt::forms::Variant(false)));
    // tabs lists the focused control after each Tab pressed from Outside. altG lists the log
    // expected after Alt+G, and an empty list means the form must not take the key.
    struct Case {
        const char* what;
        bool hostEnabled;
        std::vector<std::wstring> tabs;
        std::vector<std::wstring> altG;
    };
    // Enabled, the Tab order runs by TabIndex from Outside (0) through Grad1 (1), Go (2) and Text1
    // (3) and wraps back to Outside. Disabled by the host, one Tab skips the container and its
    // contents and lands on Outside again.
    const Case cases[] = {
        {"enabled", true, {L"Grad1", L"Go", L"Text1", L"Outside"}, {L"Go.Click"}},
        {"disabled by the host", false, {L"Outside"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetProperty goes through the host, unlike the Put on Object() above, and it is the one
        // expected to enable or disable the container's window.
        ASSERT_TRUE(grad.SetProperty(L"Enabled", rt::forms::Variant(c.hostEnabled)));
        (*f)(L"Outside").SetFocus();
        std::vector<std::wstring> visited;
        // Tab is pressed exactly as many times as there are expected entries, so visited and tabs
        // have the same length when they are compared.
        for (size_t i = 0; i < c.tabs.size(); ++i) {
            Key(*f, WM_KEYDOWN, VK_TAB);
            visited.push_back(FocusedName(*f));
        }
        EXPECT_EQ(visited, c.tabs);
        f->log.clear();
        // Through the form's keys only: unhandled, Alt+G would open the system menu's loop.
        MSG alt{GetFocus(), WM_SYSKEYDOWN, 'G', 1 << 29};
        // In lParam, bit 29 is the context code that marks Alt as held. PreTranslate is expected
        // to return true only when an access key was taken.
        EXPECT_EQ(f->PreTranslate(alt), !c.altG.empty());
        EXPECT_EQ(f->log, c.altG);
        EXPECT_EQ(IsWindowEnabled(grad.hWnd()) != FALSE, c.hostEnabled);
    }
    // The container's own Enabled stays false through both host toggles, so the two settings are
    // kept apart.
    EXPECT_FALSE(grad.Object().Get(L"Enabled")->ToBool().value_or(true));
    f->Unload();
}

// Transparent containers in a picture box (whose image the host drew on) and
// in a frame that follows a windowless label in the form's list.
const char kTransparent[] =
    "Begin Form Clear\n"
    "    Width = 9000\n"
    "    Height = 7000\n"
    "    Begin PictureBox Pic1\n"
    "        Left = 150\n"
    "        Top = 150\n"
    "        Width = 4500\n"
    "        Height = 3000\n"
    "        BorderStyle = 0\n"
    "        BackColor = &H0000FF00&\n"
    "        Begin Kaldrien.ucGradContainer Grad2 {6B072A71-9050-4563-AAA5-02E35AB90B5E}\n"
    "            Left = 600\n"
    "            Top = 450\n"
    "            Width = 2400\n"
    "            Height = 1800\n"
    "            Transparent = -1\n"
    "        End\n"
    "    End\n"
    "    Begin Label Label1\n"
    "        Caption = \"L\"\n"
    "        Left = 150\n"
    "        Top = 3300\n"
    "    End\n"
    "    Begin Frame Frame1\n"
    "        Left = 4800\n"
    "        Top = 150\n"
    "        Width = 3900\n"
    "        Height = 3000\n"
    "        BackColor = &H00FF0000&\n"
    "        Begin Kaldrien.ucGradContainer Grad3 {6B072A71-9050-4563-AAA5-02E35AB90B5E}\n"
    "            Left = 300\n"
    "            Top = 450\n"
    "            Width = 2400\n"
    "            Height = 1800\n"
    "            Transparent = -1\n"
    "        End\n"
    "    End\n"
    "End\n";

// Has no event handlers; its tests only read pixels and properties.
class ClearForm : public rt::forms::Form {
public:
    ClearForm() : Form(rt::forms::ParseDefinition(kTransparent, L"clear.frm")) {}
};

// The hDc property comes back as a 32-bit integer and is sign-extended through LONG_PTR into an
// HDC. GetPixel then reads the container's own drawing surface at (x, y) in pixels.
COLORREF ImagePixel(ComControl& c, int x, int y) {
    const auto dc = reinterpret_cast<HDC>(static_cast<LONG_PTR>(*c.Object().Get(L"hDc")->ToInt32()));
    return GetPixel(dc, x, y);
}

TEST_F(OnAForm, TransparentCopiesTheImageOfItsContainer) {
    auto f = Open<ClearForm>();
    ASSERT_TRUE(f);
    auto& pic = f->Ctl<rt::forms::PictureBox>(L"Pic1");
    auto& grad2 = f->Ctl<ComControl>(L"Grad2");
    auto& grad3 = f->Ctl<ComControl>(L"Grad3");
    EXPECT_TRUE(pic.autoRedraw) << "switched on by the first paint";
    EXPECT_TRUE(f->Ctl<rt::forms::PictureBox>(L"Frame1").autoRedraw) << "found past the windowless label";
    // Grad2 is 2400 by 1800 twips, that is 160 by 120 pixels, so (80, 100) lies inside it.
    // BackColor values are written as &H00BBGGRR&, so Pic1's &H0000FF00& is green and Frame1's
    // &H00FF0000& is blue.
    EXPECT_EQ(ImagePixel(grad2, 80, 100), RGB(0, 255, 0)) << "the picture box's image under it";
    EXPECT_EQ(ImagePixel(grad3, 80, 100), RGB(0, 0, 255)) << "the frame's image under it";
    // Column 0 holds the container's border, which is drawn over the copied image.
    EXPECT_EQ(ImagePixel(grad2, 0, 100), RGB(173, 193, 220)) << "the border over it";

    // What the host draws on the picture box's image shows at the place under
    // the container: the container lies at (40, 30) pixels.
    HDC dc = pic.hDC();
    // Grad2's Left of 600 twips and Top of 450 twips give (40, 30) pixels in Pic1. The mark
    // therefore covers container pixels x 70 to 79 and y 90 to 99, since a RECT excludes its right
    // and bottom edges. (75, 95) falls inside the mark and (65, 95) falls outside it.
    RECT mark{40 + 70, 30 + 90, 40 + 80, 30 + 100};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &mark, red);
    // FillRect does not keep the brush, so it can be deleted at once.
    DeleteObject(red);
    // The red mark is only expected in the container's image after Transparent has been written
    // again.
    ASSERT_TRUE(grad2.Object().Put(L"Transparent", rt::forms::Variant(true)));
    EXPECT_EQ(ImagePixel(grad2, 75, 95), RGB(255, 0, 0));
    EXPECT_EQ(ImagePixel(grad2, 65, 95), RGB(0, 255, 0));
    f->Unload();
}

}  // namespace
