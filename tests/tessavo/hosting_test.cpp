// Every Tessavo class in containers we did not write for it: registered
// and created by ProgID in ATL's host window, and placed by a window
// definition of the form runtime; the registration the designers read.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/support/script_host.h"
#include "tests/tessavo/tessavo_client.h"

namespace tvtest {
namespace {

// A row holds one class's ProgID and its CLSID, written exactly as StringFromGUID2 writes it. It
// also holds the value expected under MiscStatus\1 in decimal, and the bitmap resource id that
// ToolboxBitmap32 names and the library must load.
struct ClassRow {
    const wchar_t* progId;
    const wchar_t* clsid;
    DWORD misc;
    int bitmap;
};
// Every test that walks kRows checks each row here against the registry and the host window. The
// OLEMISC_INVISIBLEATRUNTIME bit of misc also decides whether a control's window is expected to be
// visible.
const ClassRow kRows[] = {
    {L"Tessavo.nxOptionButton", L"{E7366F7F-620B-492C-A94E-F0FCE25ECCBC}", 0x20191, 30013},
    {L"Tessavo.nxCheck", L"{37054797-C686-4B56-BF0B-807CFF3129C0}", 0x20191, 30012},
    {L"Tessavo.nxBar", L"{C3E31732-321F-4CB9-A719-2BD8F7CEAB7F}", 0x20191, 30011},
    {L"Tessavo.nxLabel", L"{682BAF1A-C5FB-4F5E-9949-1F001F666502}", 0x20191, 30010},
    {L"Tessavo.nxUpDown", L"{D61D10CE-E5B1-4DF2-BE8C-74CE3A2131E3}", 0x20191, 30003},
    {L"Tessavo.nxTimer", L"{EE79BD0A-44FF-46D8-9A9E-96B6E752005E}", 0x20591, 30008},
    {L"Tessavo.nxMouseKeyEvents", L"{5AD3BFF9-648E-4381-A339-785709D24FB7}", 0x24591, 30006},
    {L"Tessavo.nxHScroll", L"{B48F29B8-D0DA-4633-8E08-3C08D2F6BD30}", 0x20191, 30005},
    {L"Tessavo.nxVScroll", L"{340E898B-FC2D-4148-9596-1F46FEC5E29D}", 0x20191, 30004},
    {L"Tessavo.nxSysTray", L"{24EEE5B9-8CC4-4287-8C94-724FA5804634}", 0x20591, 30001},
    // Frame, command and toggle buttons:
    {L"Tessavo.nxFrame", L"{72FC0DC7-D0E9-42E9-BF75-C8B7A68BC37B}", 0x30191, 30014},
    {L"Tessavo.nxCommand", L"{2F3696C6-1B48-4D90-9BE7-9ECBBBB109F9}", 0x20191, 30009},
    {L"Tessavo.nxToggleButton", L"{060E8DC8-B1F0-4F4E-9D72-48D2BBBEEE47}", 0x20191, 30007},
};

// Reads a string under HKEY_CLASSES_ROOT, or the key's default value when value is null. On any
// failure, including a value longer than the 512-character buffer, it returns "<missing>", so
// tests compare against that text to prove a key is absent. The size is given in bytes, as
// RegGetValueW takes it.
std::wstring RegText(const std::wstring& key, const wchar_t* value = nullptr) {
    wchar_t buf[512] = {};
    DWORD size = sizeof(buf);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return buf;
}

// SetUp registers the library and ends the test unless DllRegisterServer returns S_OK. TearDown
// pumps pending messages, then unregisters. Being a member, lock_ is taken before SetUp runs and
// released only after TearDown.
class Registered : public ::testing::Test {
protected:
    void SetUp() override {
        auto reg = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(Library(), "DllRegisterServer")));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    void TearDown() override {
        Pump();
        auto unreg = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(Library(), "DllUnregisterServer")));
        EXPECT_EQ(unreg(), S_OK);
    }
    testctl::RegistryLock lock_;
};

// Each class is checked in both directions, ProgID to CLSID and CLSID to ProgID. Its MiscStatus
// must match the table in decimal, and its toolbox bitmap must be both named in the registry and
// loadable from the library.
TEST_F(Registered, DesignerFactsOfEachControl) {
    for (const ClassRow& r : kRows) {
        const std::wstring key = std::wstring(L"CLSID\\") + r.clsid;
        EXPECT_EQ(RegText(std::wstring(r.progId) + L"\\CLSID"), r.clsid);
        EXPECT_EQ(RegText(key + L"\\ProgID"), r.progId);
        EXPECT_EQ(RegText(key + L"\\MiscStatus\\1"), std::to_wstring(r.misc)) << r.progId;
        const std::wstring bitmap = RegText(key + L"\\ToolboxBitmap32");
        // Only the ", id" part is matched, so the library path written before it can be anything.
        EXPECT_NE(bitmap.find(L", " + std::to_wstring(r.bitmap)), std::wstring::npos) << bitmap;
        EXPECT_TRUE(LoadImageW(Library(), MAKEINTRESOURCEW(r.bitmap), IMAGE_BITMAP, 0, 0, 0)) << r.progId;
    }
}

// The private scroll bars are registered nowhere; their settings object is.
TEST_F(Registered, PrivateBarsAbsentSettingsObjectPresent) {
    // The two CLSIDs must have no InprocServer32 key, the two ProgIDs must have no CLSID key, and
    // CLSIDFromProgID must fail for both. The settings object's ProgID, by contrast, must map to
    // its CLSID.
    for (const wchar_t* clsid : {L"{8B79BDAD-A3B9-4B66-B089-102E6CFF7618}", L"{43EB416B-23BE-4C81-A412-667640E4569A}"})
        EXPECT_EQ(RegText(std::wstring(L"CLSID\\") + clsid + L"\\InprocServer32"), L"<missing>") << clsid;
    for (const wchar_t* progId : {L"Tessavo.nxVScrollPrivate", L"Tessavo.nxHScrollPrivate"}) {
        EXPECT_EQ(RegText(std::wstring(progId) + L"\\CLSID"), L"<missing>") << progId;
        CLSID clsid{};
        EXPECT_TRUE(FAILED(CLSIDFromProgID(progId, &clsid))) << progId;
    }
    EXPECT_EQ(RegText(L"Tessavo.nxPrivateScroll\\CLSID"), L"{E85D1B21-FFDD-4937-A7E9-B69FE7351F34}");
}

// Each class is placed 200 x 30 in ATL's host window, and its class id must match the table as
// text. It must hand out an in-place window, and that window's visibility must agree with the
// invisible-at-runtime bit. Visible controls then get a click while a sink listens on their
// default source interface.
TEST_F(Registered, EachClassInAtlsHostWindow) {
    svtest::AxHost host;
    ASSERT_TRUE(host.ok());
    for (const ClassRow& r : kRows) {
        HWND ax = host.Place(r.progId, 200, 30);
        ASSERT_NE(ax, nullptr) << r.progId;
        {
            Ptr<IUnknown> unk = host.Control(ax);
            ASSERT_TRUE(unk) << r.progId;
            Ptr<IPersist> persist = unk.As<IPersist>(IID_IPersist);
            CLSID clsid{};
            ASSERT_TRUE(persist);
            persist->GetClassID(&clsid);
            // 64 characters hold the 38-character braced GUID plus its terminator.
            wchar_t text[64];
            StringFromGUID2(clsid, text, 64);
            EXPECT_STREQ(text, r.clsid);
            Ptr<IOleInPlaceObject> ip = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
            HWND child = nullptr;
            ASSERT_TRUE(ip);
            EXPECT_EQ(ip->GetWindow(&child), S_OK) << r.progId << " activated in place";
            const bool invisible = r.misc & OLEMISC_INVISIBLEATRUNTIME;
            EXPECT_EQ(IsWindowVisible(child) != FALSE, !invisible) << r.progId;
            if (!invisible) {
                // A click reaches a control that InitNew made in a running host.
                Ptr<Sink> sink = Sink::Make();
                Ptr<IProvideClassInfo2> pci = unk.As<IProvideClassInfo2>(IID_IProvideClassInfo2);
                GUID events{};
                pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
                ASSERT_EQ(sink->Connect(unk.get(), events), S_OK);
                // A button-up with no button-down before it must still raise at least one event.
                SendMessageW(child, WM_LBUTTONUP, 0, Point(3, 3));
                EXPECT_FALSE(sink->events.empty()) << r.progId;
                sink->Disconnect();
            }
        }
        DestroyWindow(ax);
        Pump();
    }
    // Once every host window is destroyed, COM may unload the library before TearDown unregisters
    // it.
    CoFreeUnusedLibraries();
}

// Command1 is nested in Frame1, and the test checks that its window's parent is the frame's
// window. Timer1 ticks every 10 ms. The stored values (Check 1, Bar 75, VScroll 300 under Max 400,
// and HScroll -5 above Min -10) are read back after loading.
const char kEveryClass[] =
    "Begin Form Every\n"
    "    ScaleMode = 3\n"
    "    Width = 9000\n"
    "    Height = 6000\n"
    "    Begin Tessavo.nxOptionButton Option1\n        Left = 150\n        Top = 150\n        Width = 2400\n"
    "        Height = 300\n        Group = 1\n    End\n"
    "    Begin Tessavo.nxCheck Check1\n        Left = 150\n        Top = 600\n        Width = 2400\n"
    "        Height = 300\n        Value = 1\n    End\n"
    "    Begin Tessavo.nxLabel Label1\n        Left = 150\n        Top = 1050\n        Width = 2400\n"
    "        Height = 300\n        Caption = \"L\"\n    End\n"
    "    Begin Tessavo.nxTimer Timer1\n        Left = 150\n        Top = 1500\n        Interval = 10\n"
    "        Enabled = True\n    End\n"
    "    Begin Tessavo.nxMouseKeyEvents Keys1\n        Left = 150\n        Top = 2000\n    End\n"
    "    Begin Tessavo.nxBar Bar1\n        Left = 3000\n        Top = 150\n        Width = 3000\n"
    "        Height = 450\n        Value = 75\n    End\n"
    "    Begin Tessavo.nxVScroll VScroll1\n        Left = 6300\n        Top = 150\n        Width = 255\n"
    "        Height = 3000\n        Max = 400\n        Value = 300\n    End\n"
    "    Begin Tessavo.nxHScroll HScroll1\n        Left = 3000\n        Top = 3000\n        Width = 3000\n"
    "        Height = 255\n        Min = -10\n        Value = -5\n    End\n"
    "    Begin Tessavo.nxSysTray Tray1\n        Left = 3000\n        Top = 900\n"
    "        BalloonTipString = \"tip\"\n    End\n"
    // Frame, command and toggle buttons:
    "    Begin Tessavo.nxFrame Frame1\n        Left = 3000\n        Top = 1500\n        Width = 3000\n"
    "        Height = 1500\n        Caption = \"Group\"\n"
    "        Begin Tessavo.nxCommand Command1\n            Left = 150\n            Top = 450\n"
    "            Width = 1200\n            Height = 375\n            Caption = \"Go\"\n        End\n"
    "    End\n"
    "    Begin Tessavo.nxToggleButton Toggle1\n        Left = 3000\n        Top = 3150\n        Width = 1200\n"
    "        Height = 375\n        Value = True\n    End\n"
    "End\n";

// The form parses the definition once, then counts Timer1's Timer events and records the first
// argument of each Keys1 KeyDown.
class EveryForm : public rt::forms::Form {
public:
    EveryForm() : Form(rt::forms::ParseDefinition(kEveryClass, L"every.frm")) {
        On(L"Timer1", L"Timer", [this](rt::forms::EventArgs&) { ++ticks; });
        On(L"Keys1", L"KeyDown", [this](rt::forms::EventArgs& e) { keys.push_back(e.Int(0)); });
    }
    int ticks = 0;
    std::vector<int> keys;
};

TEST_F(Registered, EachClassInAWindowDefinition) {
    svtest::FormHost forms(L"tessavo_hosting_test.log");
    {
        EveryForm form;
        ASSERT_TRUE(form.Load());
        form.Show();
        for (const wchar_t* name :
             {L"Option1", L"Check1", L"Label1", L"Timer1", L"Keys1", L"Bar1", L"Tray1", L"VScroll1", L"HScroll1"})
            EXPECT_TRUE(form.Ctl<rt::forms::ComControl>(name).Object().get()) << name;
        EXPECT_EQ(form.Ctl<rt::forms::ComControl>(L"Check1").Object().Get(L"Value")->ToLong(), 1);
        EXPECT_EQ(form.Ctl<rt::forms::ComControl>(L"Label1").Object().Get(L"Caption")->ToString(), L"L");
        EXPECT_EQ(form.Ctl<rt::forms::ComControl>(L"Bar1").Object().Get(L"Value")->ToDouble(), 75);
        EXPECT_EQ(form.Ctl<rt::forms::ComControl>(L"Tray1").Object().Get(L"BalloonTipString")->ToString(), L"tip");
        // Frame, command and toggle buttons:
        EXPECT_EQ(form.Ctl<rt::forms::ComControl>(L"Frame1").Object().Get(L"Caption")->ToString(), L"Group");
        EXPECT_EQ(GetParent(form.Find(L"Command1")->hWnd()), form.Find(L"Frame1")->hWnd()) << "inside the frame";
        EXPECT_EQ(form.Ctl<rt::forms::ComControl>(L"Command1").Object().Get(L"Caption")->ToString(), L"Go");
        EXPECT_EQ(form.Ctl<rt::forms::ComControl>(L"Toggle1").Object().Get(L"Value")->ToBool(), true);
        EXPECT_EQ(form.Ctl<rt::forms::ComControl>(L"VScroll1").Object().Get(L"Value")->ToDouble(), 300);
        EXPECT_EQ(form.Ctl<rt::forms::ComControl>(L"HScroll1").Object().Get(L"Value")->ToDouble(), -5);
        {
            // Loaded in a running form, the bar takes the pointer: a press on its down arrow steps.
            auto& bar = form.Ctl<rt::forms::ComControl>(L"VScroll1").Object();
            // The hwnd property comes back as a long and is widened to a handle. It must name a
            // live window before any messages are sent to it.
            const HWND h = reinterpret_cast<HWND>(static_cast<LONG_PTR>(bar.Get(L"hwnd")->ToLong()));
            ASSERT_TRUE(IsWindow(h));
            // The move comes before the press, and the press and release at (5, 195) must step
            // Value from 300 to 301.
            SendMessageW(h, WM_MOUSEMOVE, 0, Point(5, 195));
            SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 195));
            SendMessageW(h, WM_LBUTTONUP, 0, Point(5, 195));
            EXPECT_EQ(bar.Get(L"Value")->ToDouble(), 301);
        }
        // This waits at most 10 seconds for two ticks, waking every 20 ms to run DoEvents. The
        // unsigned tick difference stays correct even if GetTickCount wraps around.
        const DWORD start = GetTickCount();
        while (form.ticks < 2 && GetTickCount() - start < 10000) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            rt::forms::DoEvents();
        }
        EXPECT_GE(form.ticks, 2) << "the stored timer runs";
        // The edit child is never shown. Its handle is passed as a long to ControlHwnd, and after
        // LaunchKeyMouseEvents one WM_KEYDOWN sent to it must reach the form as exactly one
        // KeyDown with the code 'Q'.
        HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 10, 10, form.hWnd(), nullptr, nullptr, nullptr);
        auto& keys = form.Ctl<rt::forms::ComControl>(L"Keys1").Object();
        ASSERT_TRUE(keys.Put(L"ControlHwnd", Variant(static_cast<long>(reinterpret_cast<LONG_PTR>(edit)))));
        ASSERT_TRUE(keys.Call(L"LaunchKeyMouseEvents"));
        SendMessageW(edit, WM_KEYDOWN, 'Q', 0);
        EXPECT_EQ(form.keys, std::vector<int>{'Q'});
        // The form unloads inside the block, so it is gone before the FormHost and the fixture's
        // TearDown.
        form.Unload();
    }
}

// A script host creates each control by its name and drives it late-bound.
TEST_F(Registered, EachClassDrivenByNameFromAScript) {
    // Each control is created by ProgID with no container and driven through late binding. The
    // VScroll keeps the fractions 999.5 and 0.25, and Min 20 pulls the HScroll's Value up from 0
    // to 20. The settings object reports LargeChange 5 and ScrollHeight 25, and Refresh must
    // succeed both with and without an argument.
    const svtest::ScriptRun run = svtest::RunScript(LR"(
var c = new ActiveXObject("Tessavo.nxCheck");
c.Caption = "Check it"; c.Value = 1;
WScript.Echo("check " + c.Caption + " " + c.Value);
var l = new ActiveXObject("Tessavo.nxLabel");
l.Caption = "label";
WScript.Echo("label " + l.Caption);
var b = new ActiveXObject("Tessavo.nxBar");
b.Max = 200; b.Value = 150;
WScript.Echo("bar " + b.Value + "/" + b.Max);
var v = new ActiveXObject("Tessavo.nxVScroll");
v.Max = 1000; v.Value = 999.5; v.SmallChange = 0.25;
WScript.Echo("vscroll " + v.Value + " " + v.SmallChange + " " + v.WheelChange);
// Without a container no stored or new-instance settings: all zero, and
// Value follows Min into the range.
var h = new ActiveXObject("Tessavo.nxHScroll");
h.Min = 20;
WScript.Echo("hscroll " + h.Value + " " + h.ScrollWidth);
var s = new ActiveXObject("Tessavo.nxPrivateScroll");
s.Value = 7;
WScript.Echo("settings " + s.Value + " " + s.LargeChange + " " + s.ScrollHeight);
var t = new ActiveXObject("Tessavo.nxTimer");
t.Interval = 250;
WScript.Echo("timer " + t.Interval);
var f = new ActiveXObject("Tessavo.nxFrame");
f.Caption = "group"; f.Enabled = false;
WScript.Echo("frame " + f.Caption + " " + f.Enabled);
var cmd = new ActiveXObject("Tessavo.nxCommand");
cmd.Caption = "go"; cmd.BackGradient = 0; cmd.Refresh(); cmd.Refresh(false);
WScript.Echo("command " + cmd.Caption + " " + cmd.BackGradient);
var tg = new ActiveXObject("Tessavo.nxToggleButton");
tg.Value = true;
WScript.Echo("toggle " + tg.Value + " " + tg.PictureAlignment);
)");
    // The run must start, finish before its time limit and exit with 0, and its echoed lines are
    // compared exactly, CRLF endings included. On failure the output is shown.
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output,
              "check Check it 1\r\nlabel label\r\nbar 150/200\r\nvscroll 999.5 0.25 0\r\nhscroll 20 0\r\n"
              "settings 7 5 25\r\ntimer 250\r\nframe group false\r\ncommand go 0\r\ntoggle true 0\r\n");
}

}  // namespace
}  // namespace tvtest
