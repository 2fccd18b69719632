// The list box and its support classes registered and used by containers
// and clients we did not write: ATL's host window and the system's script
// host, which adds, sorts, reads back and writes items by name.
#include <gtest/gtest.h>

#include "runtime/com/events.h"
#include "tests/support/script_host.h"
#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// Registers the library before each test and unregisters it afterwards. lock_ is constructed
// before SetUp and destroyed after TearDown, so it spans both.
class Registered : public ::testing::Test {
protected:
    void SetUp() override {
        auto reg = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(Library(), "DllRegisterServer")));
        // A missing export fails here, before a null pointer would be called.
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    void TearDown() override {
        Pump();
        auto unreg = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(Library(), "DllUnregisterServer")));
        // Unregistration is checked after pending messages are pumped.
        EXPECT_EQ(unreg(), S_OK);
    }
    testctl::RegistryLock lock_;
};

TEST_F(Registered, ListBoxInAtlsHostWindow) {
    svtest::AxHost host;
    ASSERT_TRUE(host.ok());
    // The host creates the control by ProgID, which resolves only after DllRegisterServer has run.
    HWND ax = host.Place(L"Tessavo.nxListBox", 200, 120);
    ASSERT_NE(ax, nullptr);
    {
        Ptr<IUnknown> unk = host.Control(ax);
        ASSERT_TRUE(unk);
        Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
        Ptr<IOleInPlaceObject> ip = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
        HWND child = nullptr;
        // The control's own child window receives the mouse messages below.
        ASSERT_EQ(ip->GetWindow(&child), S_OK);
        EXPECT_TRUE(IsWindowVisible(child));
        const DISPID add = testctl::IdOf(d.get(), L"AddItem");
        for (const wchar_t* t : {L"one", L"two", L"three"}) {
            Variant v(t);
            testctl::Call c;
            // AddItem appends each caption, so rows 1 to 3 are one, two and three.
            testctl::Invoke(d.get(), add, DISPATCH_METHOD, {*v.get()}, c);
            ASSERT_EQ(c.hr, S_OK);
        }
        // A press on the second row selects it.
        SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, Point(50, 17 + 5));
        SendMessageW(child, WM_LBUTTONUP, 0, Point(50, 17 + 5));
        testctl::Call c;
        VARIANT two = rt::com::Val(2L);
        // Selected takes the row index as its only argument.
        testctl::Invoke(d.get(), testctl::IdOf(d.get(), L"Selected"), DISPATCH_PROPERTYGET, {two}, c);
        EXPECT_TRUE(c.result.ToBool());
        EXPECT_EQ(testctl::Get(d.get(), testctl::IdOf(d.get(), L"SelCount")).ToLong(), 1);
    }
    // The window is destroyed and messages pumped before CoFreeUnusedLibraries, so the control's
    // objects are gone before the library may be released.
    DestroyWindow(ax);
    Pump();
    CoFreeUnusedLibraries();
}

TEST_F(Registered, ItemsAddedSortedReadAndWrittenByAScript) {
    // Each WScript.Echo line becomes one output line checked below. Non-ASCII first characters
    // print as "cjk", which keeps the expected output ASCII.
    const svtest::ScriptRun run = svtest::RunScript(LR"(
var fso = new ActiveXObject("Scripting.FileSystemObject");
var path = fso.GetSpecialFolder(2) + "\\tessavo_list_script.txt";
var l = new ActiveXObject("Tessavo.nxListBox");
l.AddItem("pear"); l.AddItem("apple"); l.AddItem("\u4E2D\u6587"); l.AddItem("Zebra");
l.SortItems(0);
var s = "";
for (var i = 1; i <= l.ListCount; i++) s += (l.List(i).charCodeAt(0) > 127 ? "cjk" : l.List(i)) + " ";
WScript.Echo("sorted " + s);
var it = new ActiveXObject("Tessavo.nxListItem");
it.Text = "host"; it.Selected = true; it.tagString1 = "tag";
l.AddItem("", it);
WScript.Echo("item " + l.ListCount + " " + l.SelCount + " " + l.Item(5).tagString1 + " " + l.NewIndex);
l.SaveToFile(path);
var back = new ActiveXObject("Tessavo.nxListBox");
back.FillByFile(path);
WScript.Echo("back " + back.ListCount + " " + back.List(4).charCodeAt(1) + " " + back.List(5));
var c = new ActiveXObject("Tessavo.clsFastCollection");
c.Add(it); c.Add(l.Item(1), 1);
WScript.Echo("collection " + c.Count + " " + c.Item(1).Text + " " + c.Item(2).Text);
var f = new ActiveXObject("Tessavo.clsFile");
WScript.Echo("file " + (typeof f.GetIcon));
fso.DeleteFile(path);
)");
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // Zebra sorts before the lowercase names by code unit. 5 items with 1 selected show that the
    // added item's own Selected counts. 25991 is the code unit of U+6587, the second character of
    // the CJK text, read back from the file. The collection puts the inserted Zebra first.
    EXPECT_EQ(run.output,
              "sorted Zebra apple pear cjk \r\n"
              "item 5 1 tag 5\r\n"
              "back 5 25991 host\r\n"
              "collection 2 Zebra host\r\n"
              "file unknown\r\n");
}

}  // namespace
}  // namespace tvtest
