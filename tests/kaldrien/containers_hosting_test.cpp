// The gradient container and the etched lines registered from Kaldrien.ocx:
// their type-library identities, each active in ATL's standard host window
// (AtlAxWin) and driven by name from the system's script host.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/kaldrien/containers_ids.h"
#include "tests/support/script_host.h"

namespace {

using namespace ktest;

using testctl::RegistryLock;   // registering, one test process at a time

// Repacks a COLORREF, which is 0x00BBGGRR, as 0xRRGGBB so the expected colours in the table read
// in that order. For example, the COLORREF 0x00FAE8DC becomes 0xDCE8FA.
DWORD WindowPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The braced string form of a GUID is 38 characters plus the terminator, which fits in 40.
std::wstring Guid(const GUID& g) {
    wchar_t buf[40];
    StringFromGUID2(g, buf, 40);
    return buf;
}

// Reads a string under HKEY_CLASSES_ROOT, and a null value name reads the key's default value.
// size is given in bytes, not characters. A missing key, a missing value or a value too large for
// the 256-character buffer all return "<missing>", so a comparison fails instead of reading
// garbage.
std::wstring RegValue(const std::wstring& key, const wchar_t* value = nullptr) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return L"<missing>";
    wchar_t buf[256] = {};
    DWORD size = sizeof buf;
    const LONG r = RegQueryValueExW(k, value, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? buf : L"<missing>";
}

// lock_ is declared before server_, so it is taken before the server exists and released only
// after it is destroyed. TearDown frees unused libraries before unregistering.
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

TEST_F(Registered, EachClassIsAControlOfTheLibraryAndActiveInTheStandardHost) {
    struct Case {
        const ClassIds* ids;
        const wchar_t* iid;
        DWORD misc;
        int width, height;   // asked
        int x, y;            // a pixel it paints
        DWORD colour;
    };
    // These flags are shared by all three classes. The container adds SIMPLEFRAME and ALIGNABLE,
    // since it holds other controls.
    const DWORD plain = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    const Case cases[] = {
        {&kGrad, L"{ADA513CA-3967-40C8-8EBE-8694AF3FBC39}", plain | OLEMISC_SIMPLEFRAME | OLEMISC_ALIGNABLE, 235,
         180, 200, 178, 0xDCE8FA},
        {&kHorizontal, L"{50C24747-91D7-4BF2-9B83-F09A3EE19D0B}", plain, 123, 12, 60, 1, 0x85E4FF},
        {&kVertical, L"{5ECE4787-49D0-45F7-BADD-63F443CEA3D8}", plain, 14, 106, 0, 50, 0x4EA0D1},
    };
    svtest::AxHost host;
    ASSERT_TRUE(host.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.ids->progId)));
        const std::wstring clsid = Guid(c.ids->clsid);
        EXPECT_EQ(RegValue(std::wstring(c.ids->progId) + L"\\CLSID"), clsid);
        // Key 1 is the content aspect. MiscStatus is stored as a decimal string, so the flags are
        // compared through to_wstring.
        EXPECT_EQ(RegValue(L"CLSID\\" + clsid + L"\\MiscStatus\\1"), std::to_wstring(c.misc));

        // The type library: a control class with the dual and event interfaces.
        Ptr<IUnknown> unk;
        {
            HWND ax = host.Place(c.ids->progId, c.width, c.height);
            ASSERT_NE(ax, nullptr);
            unk = host.Control(ax);
            ASSERT_TRUE(unk);
            Ptr<IProvideClassInfo2> pci = unk.As<IProvideClassInfo2>(IID_IProvideClassInfo2);
            ASSERT_TRUE(pci);
            GUID events{};
            // The default source dispinterface reported by the object must be the events interface
            // of its class ids.
            ASSERT_EQ(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
            EXPECT_EQ(Guid(events), Guid(c.ids->events));
            Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
            Ptr<ITypeInfo> ti;
            // Type info 0 of IDispatch describes the dual interface, whose GUID is compared with
            // c.iid. The TYPEATTR must be handed back with ReleaseTypeAttr.
            ASSERT_EQ(d->GetTypeInfo(0, LOCALE_USER_DEFAULT, ti.Put()), S_OK);
            TYPEATTR* a = nullptr;
            ASSERT_EQ(ti->GetTypeAttr(&a), S_OK);
            EXPECT_EQ(Guid(a->guid), c.iid);
            ti->ReleaseTypeAttr(a);

            HWND child = svtest::AxHost::ControlWindow(unk.get());
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(GetParent(child), ax);
            // RDW_UPDATENOW paints at once, and Pump handles anything still queued before the
            // pixel is read.
            RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            Pump();
            EXPECT_EQ(WindowPixel(child, c.x, c.y), c.colour);
            // The host window is destroyed and the queue is pumped, so the control's teardown
            // finishes before the next class is placed.
            DestroyWindow(ax);
            Pump();
        }
    }
}

// JScript prints colours as decimal numbers. BackAngle is written as 400 and expected back as 360,
// and Theme 4 is expected to set HeaderColor1 as echoed. Each Echo line ends in CRLF in the
// captured output.
TEST_F(Registered, EachClassDrivenByNameFromAScript) {
    const svtest::ScriptRun run = svtest::RunScript(LR"(
var g = new ActiveXObject("Kaldrien.ucGradContainer");
g.Caption = "Panel"; g.Theme = 4; g.BackAngle = 400;
WScript.Echo("grad " + g.Caption + " " + g.HeaderColor1 + " " + g.BackAngle + " " + g.Expanded);
g.CollapseContainer();
WScript.Echo("collapsed " + g.Expanded);
g.ExpandContainer();
WScript.Echo("expanded " + g.Expanded);
var h = new ActiveXObject("Kaldrien.ucHorizontal3DLine");
h.BorderColor_A = 255;
WScript.Echo("horizontal " + h.BorderColor_A + " " + h.BorderColor_B);
var v = new ActiveXObject("Kaldrien.ucVertical3DLine");
v.BorderColor_B = 65280;
WScript.Echo("vertical " + v.BorderColor_A + " " + v.BorderColor_B);
)");
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    // On failure the captured output is printed along with the exit code.
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(run.output,
              "grad Panel 14993810 360 true\r\ncollapsed false\r\nexpanded true\r\n"
              "horizontal 255 16770181\r\nvertical 13738062 65280\r\n");
}

}  // namespace
