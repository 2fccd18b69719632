// The menus registered from Kaldrien.ocx and created by ProgID: in ATL's
// host window, filled and painted late-bound, and driven by name from the
// system's script host.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/menu_ids.h"
#include "tests/support/script_host.h"

namespace ktest {
namespace {

// Fixture that registers the server before each test and unregisters it after. lock_ is declared
// before server_, so it is constructed first and destroyed last, which keeps it held for the
// server's whole lifetime.
class MenusRegistered : public ::testing::Test {
protected:
    void SetUp() override {
        // A module that failed to load stops the test before any registration is attempted.
        ASSERT_NE(server_.module(), nullptr);
        ASSERT_EQ(server_.Call("DllRegisterServer"), S_OK);
    }
    void TearDown() override {
        // Messages are pumped before CoFreeUnusedLibraries and before unregistering, so windows
        // the test closed can finish their teardown first.
        Pump();
        CoFreeUnusedLibraries();
        EXPECT_EQ(server_.Call("DllUnregisterServer"), S_OK);
    }
    testctl::RegistryLock lock_;
    Server server_;
};

// Calls a member as DISPATCH_METHOD and returns only the HRESULT kept in the Call, dropping any
// result value. The arguments default to none.
HRESULT Invoke(IDispatch* d, DISPID id, std::vector<VARIANT> args = {}) {
    Call c;
    testctl::Invoke(d, id, DISPATCH_METHOD, std::move(args), c);
    return c.hr;
}

TEST_F(MenusRegistered, EachMenuInAtlsHostWindow) {
    svtest::AxHost host;
    ASSERT_TRUE(host.ok());
    // The pop-up menu: filled late-bound, it takes its menu's size and paints.
    {
        HWND ax = host.Place(kMenu.progId, 60, 60);
        ASSERT_NE(ax, nullptr);
        Ptr<IUnknown> unk = host.Control(ax);
        ASSERT_TRUE(unk);
        Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
        long token = 0;
        // token is passed as VT_BYREF | VT_I4 so the control can write into it. The same ref later
        // goes to kUnloadGDIPlus, which hands back whatever kInitGdi wrote. ref points at a local
        // and is valid only inside this block.
        VARIANT ref;
        ref.vt = VT_BYREF | VT_I4;
        ref.plVal = &token;
        ASSERT_EQ(Invoke(d.get(), menu::kInitGdi, {ref}), S_OK);
        ASSERT_EQ(Invoke(d.get(), menu::kBeginMenu), S_OK);
        // The text is held in a named Variant so that its string lives until the call returns. The
        // numbers are copied out of temporaries, which carry no string.
        Variant open(L"Open");
        ASSERT_EQ(Invoke(d.get(), menu::kAddMenu, {*Variant(1L).get(), *Variant(0L).get(), *open.get()}), S_OK);
        ASSERT_EQ(Invoke(d.get(), menu::kEndMenu), S_OK);
        Ptr<IOleInPlaceObject> ip = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        HWND child = nullptr;
        ASSERT_TRUE(ip && SUCCEEDED(ip->GetWindow(&child)));
        // The control's kHwnd property must report the same window that the in-place object gives,
        // narrowed to a long.
        EXPECT_EQ(testctl::Get(d.get(), menu::kHwnd).ToLong(), static_cast<long>(reinterpret_cast<LONG_PTR>(child)));
        RECT r{};
        GetClientRect(child, &r);
        // After one item has been added, the pop-up sizes itself to 109 x 28 whatever size the
        // host placed it at.
        EXPECT_EQ(r.right, 109);
        EXPECT_EQ(r.bottom, 28);
        ASSERT_EQ(Invoke(d.get(), menu::kUnloadGDIPlus, {ref}), S_OK);
        DestroyWindow(ax);
        // The first control's window is destroyed and its messages are handled before the bar is
        // placed in the same host.
        Pump();
    }
    // The bar: held at 22 pixels high, its items painted on ShowMenu.
    {
        HWND ax = host.Place(kBar.progId, 300, 60);
        ASSERT_NE(ax, nullptr);
        Ptr<IUnknown> unk = host.Control(ax);
        ASSERT_TRUE(unk);
        Ptr<IOleInPlaceObject> ip = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        HWND child = nullptr;
        ASSERT_TRUE(ip && SUCCEEDED(ip->GetWindow(&child)));
        RECT r{};
        GetClientRect(child, &r);
        // The bar keeps 22 pixels of height although 60 were asked for.
        EXPECT_EQ(r.bottom, 22);
        EXPECT_TRUE(IsWindowVisible(child));
        Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
        // 0x8000000F is the OLE_COLOR form with the high bit set, which names system colour index
        // 15 (COLOR_BTNFACE) rather than an RGB value.
        EXPECT_EQ(static_cast<unsigned long>(testctl::Get(d.get(), bar::kBackColor).ToDouble()), 0x8000000Fu);
        DestroyWindow(ax);
        Pump();
    }
}

TEST_F(MenusRegistered, EachMenuDrivenByNameFromAScript) {
    // The script checks four things: a property set by name reads back, a method with no result
    // gives "undefined", an AddMenu with 501 as its third argument throws, and the bar's default
    // back colour. Only the low 16 bits of the thrown number are echoed, so the HRESULT's facility
    // and severity bits are dropped.
    const svtest::ScriptRun run = svtest::RunScript(LR"(
var m = new ActiveXObject("Kaldrien.cMenu");
m.BeginMenu(120);
m.AddMenu(1, 0, "&Open");
m.AddMenu(-1, 1);
m.AddMenu(2, 2, "More");
m.EndMenu();
m.NO_Off = true;
WScript.Echo("menu " + m.NO_Off + " " + (typeof m.Clear()));
var b = new ActiveXObject("Kaldrien.QQ2009Menu");
b.AddMenu(1, 2, -1, null, "&File");
b.AddMenu(10, 0, 0, "&File", "Open");
b.ShowMenu();
try { b.AddMenu(11, 0, 501, "&File", "Deep"); WScript.Echo("accepted"); }
catch (e) { WScript.Echo("refused " + (e.number & 0xFFFF)); }
WScript.Echo("bar " + (b.BackColor == 0x8000000F));
)");
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    // The script's output is streamed on failure so that a script error can be read in the test
    // log.
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // Each WScript.Echo line ends in CRLF, and the whole output is compared at once.
    EXPECT_EQ(run.output, "menu true undefined\r\nrefused 9\r\nbar true\r\n");
}

}  // namespace
}  // namespace ktest
