// zelbutton created from a window definition through the host, as Sorvane's
// windows create it: class registration at start-up, Click to the form's
// handler, the font object the tab strip makes bold, option groups per
// container, focus moves by the arrows, the form's activation reaching every
// button, and the subclassing removed in any order.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/control/propbag.h"
#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "sorvane/controls/classes.h"
#include "tests/sorvane/controls/zel_fixture.h"
#include "tests/support/test_paths.h"

namespace zeltest {
namespace {

using rt::forms::ComControl;
using rt::forms::EventArgs;
using rt::forms::Form;

#define ZEL "Begin Sorvane.zelbutton "
#define CLSID_TEXT " {C2B593A7-E4F9-4016-85BC-ABA8395F6C30}\n"

// Looks and states of Sorvane's buttons side by side, and an option group
// in a frame beside a fourth option button on the form.
const char kWindow[] =
    "Begin Form Demo\n"
    "    ScaleMode = 3\n"
    "    Width = 9000\n"
    "    Height = 6000\n"
    "    " ZEL "Command11" CLSID_TEXT
    "        Left = 150\n Top = 150\n Width = 1335\n Height = 375\n TabIndex = 0\n"
    "        buttonstyle = 13\n caption = \"数据同步\"\n font = Font(\"Tahoma\", 8.25)\n"
    "        captioneffects = 0\n pictureeffectonover = 0\n pictureeffectondown = 0\n tooltipbackcolor = 0\n"
    "        backcolor = 0\n"
    "    End\n"
    "    " ZEL "cmdProperties(0)" CLSID_TEXT
    "        Left = 1650\n Top = 150\n Width = 855\n Height = 495\n TabIndex = 1\n"
    "        buttonstyle = 8\n caption = \"\"\n backcolor = 16777152\n colorscheme = 3\n picturepushonhover = True\n"
    "    End\n"
    "    " ZEL "Chooser" CLSID_TEXT
    "        Left = 2700\n Top = 150\n Width = 1125\n Height = 375\n TabIndex = 2\n"
    "        buttonstyle = 9\n caption = \"...\"\n backcolor = 14800597\n colorscheme = 2\n showfocusrect = True\n"
    "    End\n"
    "    Begin Frame Frame1\n"
    "        Caption = \"F\"\n Left = 150\n Top = 900\n Width = 4500\n Height = 1500\n"
    "        " ZEL "Opt(0)" CLSID_TEXT "            Left = 150\n Top = 300\n Width = 900\n Height = 375\n mode = 2\n value = True\n caption = \"a\"\n buttonstyle = 4\n    End\n"
    "        " ZEL "Opt(1)" CLSID_TEXT "            Left = 1200\n Top = 300\n Width = 900\n Height = 375\n mode = 2\n caption = \"b\"\n buttonstyle = 4\n    End\n"
    "        " ZEL "Opt(2)" CLSID_TEXT "            Left = 2250\n Top = 300\n Width = 900\n Height = 375\n mode = 2\n caption = \"c\"\n buttonstyle = 4\n    End\n"
    "    End\n"
    "    " ZEL "Lone" CLSID_TEXT "        Left = 150\n Top = 2700\n Width = 900\n Height = 375\n mode = 2\n value = True\n caption = \"d\"\n buttonstyle = 4\n"
    "    End\n"
    "End\n";

class Demo : public Form {
public:
    Demo() : Form(rt::forms::ParseDefinition(kWindow, L"demo.frm")) {
        On(L"Command11", L"Click", [this](EventArgs&) { log.push_back(L"Command11.Click"); });
        On(L"cmdProperties", L"Click", [this](EventArgs& e) { log.push_back(L"cmdProperties(" + std::to_wstring(e.index) + L").Click"); });
    }
    std::vector<std::wstring> log;
};

class ZelHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(registration_.result(), S_OK);
        rt::forms::SetQuitWhenNoFormLeft(false);
        rt::forms::SetLogFilePath(svtest::ExeDir() + L"\\zelbutton_host.log");
        form_ = std::make_unique<Demo>();
        ASSERT_TRUE(form_->Load());
        form_->Show();
        SetWindowPos(form_->hWnd(), HWND_TOPMOST, 300, 200, 0, 0, SWP_NOSIZE);
        rt::forms::DoEvents();
    }
    void TearDown() override {
        if (form_) form_->Unload();
        form_.reset();
        rt::forms::DoEvents();
        rt::forms::SetQuitWhenNoFormLeft(true);
    }
    ComControl& Ctl(const wchar_t* name, int index = -1) { return form_->Ctl<ComControl>(name, index); }
    bool Value(const wchar_t* name, int index = -1) { return Ctl(name, index).Object().Get(L"Value")->ToBool().value_or(false); }
    void Click(HWND h) {
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    // Look 8's state by the colour of its face at (10, 1).
    COLORREF Row1(const wchar_t* name, int index = -1) {
        Ptr<IUnknown> u(Ctl(name, index).OleObject());
        RECT r{};
        GetClientRect(Ctl(name, index).hWnd(), &r);
        return Face(u.get(), r.right, r.bottom).At(10, 1);
    }

    sorvane::ControlRegistration registration_;
    std::unique_ptr<Demo> form_;
};

TEST_F(ZelHost, CreatedFromTheDefinitionAndClickReachesTheForm) {
    ComControl& c = Ctl(L"Command11");
    ASSERT_NE(c.hWnd(), nullptr);
    EXPECT_EQ(c.Object().Get(L"Caption")->ToString(), L"数据同步");
    EXPECT_EQ(*c.Object().Get(L"ButtonStyle")->ToInt32(), 13);
    RECT r{};
    GetClientRect(c.hWnd(), &r);
    EXPECT_EQ(r.right, 89);
    EXPECT_EQ(r.bottom, 25);
    Click(c.hWnd());
    Click(Ctl(L"cmdProperties", 0).hWnd());
    ASSERT_EQ(form_->log.size(), 2u);
    EXPECT_EQ(form_->log[0], L"Command11.Click");
    EXPECT_EQ(form_->log[1], L"cmdProperties(0).Click");

    // Saved back: the definition's keys, none of the defaults.
    rt::forms::Block saved;
    ASSERT_TRUE(c.SaveProperties(&saved));
    std::wstring keys;
    for (const auto& p : saved.properties) keys += p.key + L";";
    EXPECT_NE(keys.find(L"CaptionEffects;"), std::wstring::npos) << keys;
    EXPECT_EQ(keys.find(L"Enabled;"), std::wstring::npos) << keys;
    EXPECT_EQ(keys.find(L"MaskColor;"), std::wstring::npos) << keys;
}

TEST_F(ZelHost, BoldOnTheSharedFontRedrawsWithTheChangedFont) {
    ComControl& c = Ctl(L"Command11");
    auto font = c.Object().Get(L"Font");
    ASSERT_TRUE(font);
    rt::forms::Dispatch f(font->get()->pdispVal);
    ASSERT_TRUE(f.Put(L"Bold", rt::forms::Variant(true)));
    // The change reached the button: it saves a bold font now.
    rt::forms::Block saved;
    ASSERT_TRUE(c.SaveProperties(&saved));
    const rt::forms::Property* p = nullptr;
    for (const auto& q : saved.properties)
        if (rt::forms::SameKey(q.key, L"Font")) p = &q;
    ASSERT_NE(p, nullptr);
    const auto* fv = std::get_if<rt::forms::FontValue>(&p->value);
    ASSERT_NE(fv, nullptr);
    EXPECT_TRUE(fv->bold);
}

TEST_F(ZelHost, OptionGroupsArePerContainer) {
    EXPECT_TRUE(Value(L"Opt", 0));
    EXPECT_TRUE(Value(L"Lone"));
    Click(Ctl(L"Opt", 2).hWnd());
    EXPECT_FALSE(Value(L"Opt", 0));
    EXPECT_FALSE(Value(L"Opt", 1));
    EXPECT_TRUE(Value(L"Opt", 2));
    EXPECT_TRUE(Value(L"Lone")) << "another container's group is untouched";
    // Space sets it as well.
    SendMessageW(Ctl(L"Opt", 1).hWnd(), WM_KEYDOWN, VK_SPACE, 1);
    SendMessageW(Ctl(L"Opt", 1).hWnd(), WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_TRUE(Value(L"Opt", 1));
    EXPECT_FALSE(Value(L"Opt", 2));
}

TEST_F(ZelHost, ActivationReachesEveryButtonAndSubclassesGoInAnyOrder) {
    const HWND form = form_->hWnd();
    const COLORREF normal = Row1(L"cmdProperties", 0);
    // Hot, then the form deactivated: normal again.
    SendMessageW(Ctl(L"cmdProperties", 0).hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_NE(Rgb(Row1(L"cmdProperties", 0)), Rgb(normal));
    SendMessageW(form, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Rgb(Row1(L"cmdProperties", 0)), Rgb(normal));

    // Remove buttons in both orders (first the newest, then an older one):
    // the others still hear the activation.
    Ctl(L"Lone").Destroy();
    Ctl(L"Command11").Destroy();
    SendMessageW(Ctl(L"cmdProperties", 0).hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageW(form, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Rgb(Row1(L"cmdProperties", 0)), Rgb(normal));
    for (int i = 0; i < 3; ++i) Ctl(L"Opt", i).Destroy();
    Ctl(L"Chooser").Destroy();
    SendMessageW(Ctl(L"cmdProperties", 0).hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageW(form, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Rgb(Row1(L"cmdProperties", 0)), Rgb(normal));
    Ctl(L"cmdProperties", 0).Destroy();
    EXPECT_EQ(GetWindowLongPtrW(form, GWLP_WNDPROC), GetClassLongPtrW(form, GCLP_WNDPROC))
        << "the form's own procedure is back";
    // The form still works.
    SendMessageW(form, WM_ACTIVATE, WA_ACTIVE, 0);
}

// The arrows send Tab and Shift+Tab to the active window as keystrokes: the
// check needs this form to stay the foreground window of the shared test
// desktop while the keys travel (other test processes may take it).
TEST_F(ZelHost, ArrowsMoveTheFocusLikeTab) {
    SetForegroundWindow(form_->hWnd());
    ComControl& first = Ctl(L"Command11");
    first.SetFocus();
    rt::forms::DoEvents();
    auto ours = [&] { return GetForegroundWindow() == form_->hWnd(); };
    if (!ours() || GetFocus() != first.hWnd()) GTEST_SKIP() << "another window holds the foreground";
    SendMessageW(first.hWnd(), WM_KEYDOWN, VK_RIGHT, 1);
    rt::forms::DoEvents();
    if (!ours()) GTEST_SKIP() << "another window took the foreground";
    EXPECT_EQ(GetFocus(), Ctl(L"cmdProperties", 0).hWnd());
    SendMessageW(GetFocus(), WM_KEYDOWN, VK_UP, 1);
    rt::forms::DoEvents();
    if (!ours()) GTEST_SKIP() << "another window took the foreground";
    EXPECT_EQ(GetFocus(), first.hWnd());
}

}  // namespace
}  // namespace zeltest
