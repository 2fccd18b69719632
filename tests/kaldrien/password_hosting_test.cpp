// The soft-keyboard key, the password box and the picture list combo
// registered from Kaldrien.ocx: in ATL's standard host window, and driven by
// name from the system's script host.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/kaldrien/imagecombo_ids.h"
#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/password_ids.h"
#include "tests/support/script_host.h"

namespace ktest {
namespace {

using testctl::RegistryLock;

// Fixture that registers the server before each test and unregisters it after, under the same
// registry lock as the menus tests.
class Registered : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(server_.Call("DllRegisterServer"), S_OK); }
    void TearDown() override {
        CoFreeUnusedLibraries();
        EXPECT_EQ(server_.Call("DllUnregisterServer"), S_OK);
    }
    RegistryLock lock_;
    Server server_;
};

TEST_F(Registered, ActiveInTheStandardHostWindow) {
    svtest::AxHost host;
    ASSERT_TRUE(host.ok());
    // Each control is placed at the asked size. The test checks the height it keeps and one pixel
    // of its idle drawing.
    struct Case {
        const ClassIds* ids;
        int width, height;     // asked
        int heldHeight;        // the height the control keeps
        int x, y;
        COLORREF colour;
    } cases[] = {
        {&kKeyCmd, 40, 40, 24, 20, 0, RGB(55, 112, 184)},        // the key's top border
        {&kPasswordBox, 160, 40, 23, 0, 10, RGB(217, 248, 255)},   // the idle outer frame
        {&kImageCom, 160, 40, 26, 0, 12, RGB(217, 248, 255)},      // the idle outer frame
    };
    for (const Case& c : cases) {
        HWND ax = host.Place(c.ids->progId, c.width, c.height);
        ASSERT_NE(ax, nullptr) << c.ids->progId;
        {
            Ptr<IUnknown> unk = host.Control(ax);
            ASSERT_TRUE(unk) << c.ids->progId;
            // The control's window must be a direct child of the host window.
            HWND child = svtest::AxHost::ControlWindow(unk.get());
            ASSERT_NE(child, nullptr) << c.ids->progId;
            EXPECT_EQ(GetParent(child), ax);
            RECT r{};
            GetClientRect(child, &r);
            EXPECT_EQ(r.bottom, c.heldHeight) << c.ids->progId;
            // RDW_UPDATENOW paints before RedrawWindow returns, so the pixel read sees the
            // control's drawing.
            RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            Pump();
            EXPECT_EQ(WindowPixel(child, c.x, c.y), c.colour) << c.ids->progId;
        }
        // Each host window is destroyed and its messages handled before the next control is
        // placed.
        DestroyWindow(ax);
        Pump();
    }
}

TEST_F(Registered, DrivenByNameFromAScript) {
    // The password box cuts "secret" to "sec" once MaxLength is 3 and keeps Enabled true.
    // RemoveItem(7) on three items throws and leaves ListCount at 3. After one removal two items
    // are left.
    const svtest::ScriptRun run = svtest::RunScript(LR"(
var k = new ActiveXObject("Kaldrien.KeyCmd");
k.Caption1 = "a"; k.Caption2 = "A"; k.CaptionType = 1; k.MainCaption = 1; k.ButtonDown = true;
WScript.Echo("key " + k.Caption1 + k.Caption2 + " " + k.CaptionType + " " + k.MainCaption + " " + k.ButtonDown);
var p = new ActiveXObject("Kaldrien.PasswordBox");
p.Password = "secret"; p.MaxLength = 3;
WScript.Echo("box " + p.Password + " " + p.MaxLength + " " + p.Enabled);
p.BackColor = 255;
WScript.Echo("back " + p.BackColor);
var c = new ActiveXObject("Kaldrien.ImageCom");
c.AddItem("one"); c.AddItem("two", "zwei"); c.AddItem("three", "", 0);
WScript.Echo("combo " + c.ListCount + " " + c.TextSelect_ID("zwei") + " " + c.Text);
try { c.RemoveItem(7); } catch (e) { WScript.Echo("refused " + c.ListCount); }
c.RemoveItem(1); c.ListIndex = 2; c.ShowText = 1;
WScript.Echo("left " + c.ListCount + " " + c.ListIndex + " " + c.ShowText + " " + c.TextSelect_ID("three"));
)");
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    // The script's output is streamed on failure for diagnosis.
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output,
              "key aA 1 1 true\r\nbox sec 3 true\r\nback 255\r\ncombo 3 2 Text1\r\nrefused 3\r\n"
              "left 2 2 1 2\r\n");
}

}  // namespace
}  // namespace ktest
