// The scroll bar, the text box / preset list and the frame registered from
// Kaldrien.ocx and created by ProgID: in the system's standard ActiveX host
// window (ATL's AtlAxWin) and in a window definition of our host, as
// Sorvane's windows place them.
#include <gtest/gtest.h>

#include <windows.h>

#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/kaldrien/input_client.h"

namespace {

using namespace ktest;

using testctl::RegistryLock;   // registering, one test process at a time

// GetPixel returns 0x00BBGGRR. This reorders it to 0xRRGGBB so it can be compared with values
// passed through Rgb.
DWORD WindowPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Reads the default value of a key under HKEY_CLASSES_ROOT. The size is passed in bytes.
// "<missing>" stands for a key that cannot be read, which is how the test checks that
// unregistering removed a key.
std::wstring RegValue(const std::wstring& key) {
    wchar_t buf[256] = {};
    LONG size = sizeof buf;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), buf, &size) != ERROR_SUCCESS) return L"<missing>";
    return buf;
}

// Gives the braced form used in registry key names. 40 characters leave room for the 38-character
// string plus its terminator.
std::wstring Guid(const GUID& g) {
    wchar_t buf[40];
    StringFromGUID2(g, buf, 40);
    return buf;
}

struct HostCase {
    const ClassIds* ids;
    int width, height;     // pixels
    int x, y;              // a pixel the control paints
    DWORD colour;
    DISPID member;         // a property to read late-bound
    long value;
};

// Registers the server, then checks for each class that its ProgID maps to its CLSID and that it
// is marked as a control. It places each class in AtlAxWin and checks that the in-place window is
// a visible child of the host window. It then forces a paint, samples one pixel and reads one
// property late-bound. Finally it unregisters and checks that the ProgID key is gone.
TEST(Hosting, RegisteredAndActiveInTheStandardHostWindow) {
    RegistryLock lock;
    Server server;
    ASSERT_EQ(server.Call("DllRegisterServer"), S_OK);
    svtest::AxHost host;
    ASSERT_TRUE(host.ok());

    const HostCase cases[] = {
        {&kScroll, 160, 16, 0, 8, Rgb(0xFDD586), 0x68030007, 100},    // arrow border; Max
        {&kCombo, 185, 22, 0, 10, Rgb(0xFFF8D9), 0x68030011, 0},      // outer border; ComboxText
        {&kFrame, 161, 73, 0, 40, Rgb(0xFFE485), 0x68030000, 1},      // light left edge; BackStyle
    };
    for (const HostCase& c : cases) {
        EXPECT_EQ(RegValue(std::wstring(c.ids->progId) + L"\\CLSID"), Guid(c.ids->clsid));
        EXPECT_NE(RegValue(L"CLSID\\" + Guid(c.ids->clsid) + L"\\Control"), L"<missing>");
        HWND ax = host.Place(c.ids->progId, c.width, c.height);
        ASSERT_NE(ax, nullptr) << c.ids->progId;
        {
            Ptr<IUnknown> unk = host.Control(ax);
            ASSERT_TRUE(unk) << c.ids->progId;
            Ptr<IOleInPlaceObject> ip = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
            HWND child = nullptr;
            ASSERT_TRUE(ip && SUCCEEDED(ip->GetWindow(&child))) << c.ids->progId << " in place";
            EXPECT_EQ(GetParent(child), ax);
            EXPECT_TRUE(IsWindowVisible(child));
            // RDW_UPDATENOW plus Pump makes the control paint before GetPixel samples the window.
            RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            Pump();
            EXPECT_EQ(WindowPixel(child, c.x, c.y), c.colour) << c.ids->progId;
            Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
            ASSERT_TRUE(d);
            EXPECT_EQ(testctl::Get(d.get(), c.member).ToLong(), c.value) << c.ids->progId;
        }
        DestroyWindow(ax);
        Pump();
    }
    // Lets COM unload the library once no objects remain, before unregistering.
    CoFreeUnusedLibraries();
    EXPECT_EQ(server.Call("DllUnregisterServer"), S_OK);
    EXPECT_EQ(RegValue(std::wstring(kScroll.progId) + L"\\CLSID"), L"<missing>");
}

// Sorvane's placements: the grid's scroll bar, a preset picker, a frame.
const char kWindow[] =
    "Begin Form Main\n"
    "    Width = 6000\n"
    "    Height = 10500\n"
    "    Begin Kaldrien.VH_Scroll VH_Scroll1 {DFC792F5-D3AC-4CA4-8BE0-6B9C03A67C23}\n"
    "        Left = 3000\n"
    "        Top = 0\n"
    "        Width = 240\n"
    "        Height = 9360\n"
    "        Orientation = 1\n"
    "        Max = 10\n"
    "    End\n"
    "    Begin Kaldrien.Qd_ComboBox_Text Qd_ComboBox_Text2 {8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}\n"
    "        Left = 120\n"
    "        Top = 120\n"
    "        Width = 2775\n"
    "        Height = 330\n"
    "        font = Font(\"\xE5\xAE\x8B\xE4\xBD\x93\", 9)\n"
    "        fontsize = 9\n"
    "        backcolor = 16777215\n"
    "        backcolor = 16777215\n"
    "        backcolor = 16777215\n"
    "        text = \"\"\n"
    "        comboxtext = 0\n"
    "    End\n"
    "    Begin Kaldrien.Qd_Frame Qd_Frame1\n"   // by ProgID alone
    "        Left = 60\n"
    "        Top = 600\n"
    "        Width = 2415\n"
    "        Height = 1095\n"
    "        Caption = \"\xE4\xBF\xA1\xE6\x81\xAF\"\n"
    "    End\n"
    "End\n";

// Loads the window definition above. The Change and Click handlers append to log, so the test can
// see which events reached the form.
class MainForm : public rt::forms::Form {
public:
    MainForm() : Form(rt::forms::ParseDefinition(kWindow, L"main.frm")) {
        On(L"VH_Scroll1", L"Change", [this](rt::forms::EventArgs&) { log.push_back(L"VH_Scroll1.Change"); });
        On(L"Qd_ComboBox_Text2", L"Click", [this](rt::forms::EventArgs&) { log.push_back(L"Text2.Click"); });
    }
    std::vector<std::wstring> log;
};

// Creates all three controls from the registered server through a window definition; the frame is
// named by ProgID alone. The test then checks values loaded from the definition, an event,
// late-bound calls, and the order of saved properties.
TEST(Hosting, CreatedByProgIdFromAWindowDefinition) {
    RegistryLock lock;
    Server server;
    ASSERT_EQ(server.Call("DllRegisterServer"), S_OK);
    {
        svtest::FormHost forms;
        MainForm f;
        ASSERT_TRUE(f.Load());
        f.Show();
        auto& bar = f.Ctl<rt::forms::ComControl>(L"VH_Scroll1");
        auto& text = f.Ctl<rt::forms::ComControl>(L"Qd_ComboBox_Text2");
        auto& frame = f.Ctl<rt::forms::ComControl>(L"Qd_Frame1");
        for (auto* c : {&bar, &text, &frame}) {
            ASSERT_NE(c->hWnd(), nullptr) << c->Name();
            EXPECT_TRUE(IsWindowVisible(c->hWnd())) << c->Name();
        }
        EXPECT_EQ(*bar.Object().Get(L"Max")->ToInt32(), 10);
        EXPECT_EQ(*bar.Object().Get(L"Orientation")->ToInt32(), 1);
        // The definition's 240 by 9360 twips come out as 16 by 624 pixels, that is 15 twips to a
        // pixel.
        RECT r{};
        GetClientRect(bar.hWnd(), &r);
        EXPECT_EQ(r.right, 16);
        EXPECT_EQ(r.bottom, 624);
        // The grid pages on Change: a track click below the thumb.
        SendMessageW(bar.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 400));
        SendMessageW(bar.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(8, 400));
        // One track click moves Value from 0 to 1 and fires Change exactly once.
        EXPECT_EQ(*bar.Object().Get(L"value")->ToInt32(), 1);
        EXPECT_EQ(f.log, std::vector<std::wstring>{L"VH_Scroll1.Change"});

        EXPECT_EQ(*text.Object().Get(L"ComboxText")->ToInt32(), 0);
        EXPECT_EQ(text.Object().Get(L"Text")->ToString(), L"");
        // Calls the method by name. An empty result would mean the call failed.
        ASSERT_TRUE(text.Object().Call(L"AddItem", {rt::forms::Variant(L"\x6B27\x5F0F")}).has_value());
        EXPECT_EQ(*text.Object().Get(L"ListCount")->ToInt32(), 1);
        ASSERT_TRUE(text.SetProperty(L"Text", rt::forms::Variant(L"abc")));
        EXPECT_EQ(text.Object().Get(L"Text")->ToString(), L"abc");

        // The caption, written in UTF-8 in the definition, reads back as the same wide string.
        EXPECT_EQ(frame.Object().Get(L"Caption")->ToString(), L"\x4FE1\x606F");

        // Saved back into a definition block, in each control's order.
        auto keys = [](rt::forms::ComControl& c) {
            rt::forms::Block b;
            EXPECT_TRUE(c.SaveProperties(&b));
            std::vector<std::wstring> k;
            for (const auto& p : b.properties) k.push_back(p.key);
            return k;
        };
        // Value is saved although the definition does not set it.
        EXPECT_EQ(keys(bar), (std::vector<std::wstring>{L"Orientation", L"Max", L"Value"}));
        // The frame's font is the container's (宋体 9): left out.
        EXPECT_EQ(keys(frame), (std::vector<std::wstring>{L"Caption"}));
        const std::vector<std::wstring> textKeys = keys(text);
        // Only the first three keys and the last are fixed. The size check keeps the indexing
        // within range.
        ASSERT_GE(textKeys.size(), 4u);
        EXPECT_EQ(textKeys[0], L"Font");
        EXPECT_EQ(textKeys[1], L"FontSize");
        EXPECT_EQ(textKeys[2], L"BackColor");
        EXPECT_EQ(textKeys.back(), L"ComboxText");
        // Unloads while the form host still exists, so the server can be freed and unregistered
        // after the scope ends.
        f.Unload();
    }
    CoFreeUnusedLibraries();
    EXPECT_EQ(server.Call("DllUnregisterServer"), S_OK);
}

}  // namespace
