// The up-down control registered and placed by a window definition of the
// form runtime, with its stored amounts and its Change event bound by name,
// and driven by name from the system's script host.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/support/script_host.h"
#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// SetUp registers the control's server through its exported DllRegisterServer, and TearDown
// unregisters it. lock_ is constructed before SetUp and destroyed after TearDown, so it spans
// both.
class Registered : public ::testing::Test {
protected:
    void SetUp() override {
        auto reg = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(Library(), "DllRegisterServer")));
        // An ASSERT in SetUp skips the test body when the export is missing.
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    void TearDown() override {
        // Pump runs before the server is unregistered.
        Pump();
        auto unreg = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(Library(), "DllUnregisterServer")));
        EXPECT_EQ(unreg(), S_OK);
    }
    testctl::RegistryLock lock_;
};

// 21 x 41 pixels; amounts with fractions, a step that overshoots Max.
const char kUpDownForm[] =
    "Begin Form Spin\n"
    "    Width = 4000\n"
    "    Height = 3000\n"
    "    Begin Tessavo.nxUpDown UpDown1\n"
    "        Left = 150\n        Top = 150\n        Width = 315\n        Height = 615\n"
    "        Max = 10\n        Min = -2.5\n        SmallChange = 0.75\n        Value = 9.5\n"
    "    End\n"
    "End\n";

class SpinForm : public rt::forms::Form {
public:
    SpinForm() : Form(rt::forms::ParseDefinition(kUpDownForm, L"spin.frm")) {
        // The handler binds to UpDown1's Change by name and records its first argument as a
        // number.
        On(L"UpDown1", L"Change", [this](rt::forms::EventArgs& e) { changes.push_back(e.Number(0)); });
    }
    std::vector<double> changes;
};

// 315 x 615 twips gives the 21 x 41 pixel window. The first click, at y 35, steps 9.5 + 0.75 =
// 10.25, clamped to Max 10. The second, at y 5, steps 10 − 0.75 = 9.25.
TEST_F(Registered, UpDownInAWindowDefinition) {
    svtest::FormHost forms(L"tessavo_updown_hosting_test.log");
    SpinForm form;
    ASSERT_TRUE(form.Load());
    form.Show();
    auto& spin = form.Ctl<rt::forms::ComControl>(L"UpDown1").Object();
    EXPECT_EQ(spin.Get(L"Value")->ToDouble(), 9.5);
    EXPECT_EQ(spin.Get(L"Min")->ToDouble(), -2.5);
    // Clearing here means only the Change events raised by the clicks below are compared.
    form.changes.clear();
    // The hwnd property arrives as a long and is widened to a window handle.
    const HWND w = reinterpret_cast<HWND>(static_cast<LONG_PTR>(spin.Get(L"hwnd")->ToLong()));
    ASSERT_TRUE(w);
    SendMessageW(w, WM_MOUSEMOVE, 0, Point(5, 35));
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 35));
    SendMessageW(w, WM_LBUTTONUP, 0, Point(5, 35));
    SendMessageW(w, WM_MOUSEMOVE, 0, Point(5, 5));
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    SendMessageW(w, WM_LBUTTONUP, 0, Point(5, 5));
    EXPECT_EQ(form.changes, (std::vector<double>{10, 9.25})) << "clamped to Max, then one step down";
    form.Unload();
}

// Traced: Value 99 clamps to Max 10. Raising Min to 20 above Max pulls Value up to 20. Setting Max
// to 30 then leaves it at 10. Each echo line ends in CRLF.
TEST_F(Registered, UpDownDrivenByNameFromAScript) {
    const svtest::ScriptRun run = svtest::RunScript(LR"(
var u = new ActiveXObject("Tessavo.nxUpDown");
u.Max = 10; u.Min = -10; u.SmallChange = 0.25; u.Value = 3.75;
WScript.Echo("updown " + u.Value + " " + u.Min + ".." + u.Max + " step " + u.SmallChange);
u.Value = 99;
WScript.Echo("clamped " + u.Value);
u.Min = 20;
WScript.Echo("min wins " + u.Value);
u.Max = 30;
WScript.Echo("max refused " + u.Max);
u.Direction = 0;
WScript.Echo("direction " + u.Direction);
)");
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output,
              "updown 3.75 -10..10 step 0.25\r\nclamped 10\r\nmin wins 20\r\nmax refused 10\r\ndirection 0\r\n");
}

}  // namespace
}  // namespace tvtest
