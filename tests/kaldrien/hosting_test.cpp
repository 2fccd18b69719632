// Every input control of this library registered with the system and
// created by its ProgID: in ATL's standard host window (in place, painting,
// answering IDispatch) and in a window definition of the host.
#include <gtest/gtest.h>

#include "runtime/forms/form.h"
#include "runtime/forms/site_control.h"
#include "tests/kaldrien/kaldrien_client.h"
#include "tests/kaldrien/kaldrien_ids.h"

namespace ktest {
namespace {


// Each entry names a control class by ProgID, the DISPID whose value must equal the control's
// in-place window handle, and one face pixel with the colour a new instance paints there.
struct Class {
    const wchar_t* progId;
    DISPID hwndId;
    int x, y;            // a pixel of the face (25 pixels high), away from text
    COLORREF colour;     // its colour in a new instance
};
// The pixel coordinates are relative to the control's own child window, which the first test sizes
// 160 x 25.
const Class kClasses[] = {
    {L"Kaldrien.Qd_CheckBox", check::kHwnd, 1, 6, RGB(78, 160, 209)},        // the box's border
    {L"Kaldrien.Qd_OptionButton", option::kHwnd, 0, 12, RGB(78, 160, 209)},  // the ring
    {L"Kaldrien.Qd_Button", button::kHwnd, 0, 5, RGB(133, 228, 255)},        // the outer ring
    {L"Kaldrien.Qd_DTPicker", picker::kHwnd, 0, 10, RGB(217, 248, 255)},     // the outer frame
};

// Each test registers the library first and unregisters it afterwards, so ProgID lookups only
// resolve inside a test.
class Hosting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib_.module(), nullptr);
        ASSERT_EQ(lib_.Call("DllRegisterServer"), S_OK);
    }
    void TearDown() override {
        // CoFreeUnusedLibraries runs before unregistering so COM can drop a server DLL nothing
        // still uses.
        CoFreeUnusedLibraries();
        EXPECT_EQ(lib_.Call("DllUnregisterServer"), S_OK);
    }
    Server lib_;
};

TEST_F(Hosting, EachClassInAtlsHostWindowByProgId) {
    svtest::AxHost host(400, 200);
    ASSERT_TRUE(host.ok());
    for (const Class& c : kClasses) {
        // 160 x 25 gives the 25-pixel-high face that the kClasses pixels assume.
        HWND ax = host.Place(c.progId, 160, 25);
        ASSERT_NE(ax, nullptr) << c.progId;
        {
            Ptr<IUnknown> unk = host.Control(ax);
            ASSERT_TRUE(unk) << c.progId;
            Ptr<IOleInPlaceObject> ip = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
            ASSERT_TRUE(ip) << c.progId;
            HWND child = nullptr;
            // GetWindow succeeding shows in-place activation made a child window, and that child
            // must sit directly under the host window.
            ASSERT_EQ(ip->GetWindow(&child), S_OK) << c.progId << ": activated in place";
            EXPECT_EQ(GetParent(child), ax);
            EXPECT_TRUE(IsWindowVisible(child));
            Ptr<IDispatch> d = unk.As<IDispatch>(IID_IDispatch);
            ASSERT_TRUE(d);
            // The property is a long, so the handle is compared after truncating it to 32 bits.
            EXPECT_EQ(testctl::Get(d.get(), c.hwndId).ToLong(), static_cast<long>(reinterpret_cast<LONG_PTR>(child)))
                << c.progId;
            EXPECT_NE(testctl::IdOf(d.get(), L"Enabled"), DISPID_UNKNOWN) << c.progId;
            // RDW_UPDATENOW paints synchronously; Pump then drains the queued messages before the
            // pixel is read.
            RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            Pump();
            EXPECT_EQ(WindowPixel(child, c.x, c.y), c.colour) << c.progId;
        }
        // The host is torn down and pumped before the next class is placed in the same host.
        DestroyWindow(ax);
        Pump();
    }
}

TEST_F(Hosting, EachClassInAWindowDefinitionByProgId) {
    svtest::FormHost forms;
    {
        rt::forms::Form f(rt::forms::ParseDefinition(
            "Begin Form Inputs\n"
            "    ScaleMode = 3\n"
            "    Width = 6000\n"
            "    Height = 4000\n"
            "    Begin Kaldrien.Qd_CheckBox Check1\n"
            "        Left = 150\n"
            "        Top = 150\n"
            "        Width = 2400\n"
            "        Height = 375\n"
            "        Value = 1\n"
            "        Caption = \"同意\"\n"
            "    End\n"
            "    Begin Kaldrien.Qd_OptionButton Option1\n"
            "        Left = 150\n"
            "        Top = 600\n"
            "        Width = 2400\n"
            "        Height = 375\n"
            "        Value = True\n"
            "    End\n"
            "    Begin Kaldrien.Qd_Button Button1\n"
            "        Left = 150\n"
            "        Top = 1050\n"
            "        Width = 1590\n"
            "        Height = 450\n"
            "        Caption = \"&OK\"\n"
            "    End\n"
            "    Begin Kaldrien.Qd_DTPicker Date1\n"
            "        Left = 150\n"
            "        Top = 1650\n"
            "        Width = 2400\n"
            "        Height = 330\n"
            "        Text = \"2024-3-5\"\n"
            "    End\n"
            "End\n",
            L"inputs.frm"));
        // Load must succeed before Show; Show makes the windows visible, which the checks below
        // need.
        ASSERT_TRUE(f.Load());
        f.Show();
        struct Expect {
            const wchar_t *name, *member;
            std::wstring value;
        } expects[] = {
            {L"Check1", L"value", L"1"}, {L"Check1", L"Caption", L"同意"}, {L"Option1", L"value", L"True"},
            {L"Button1", L"Caption", L"&OK"}, {L"Date1", L"Text", L"2024-3-5"},
        };
        for (const Expect& e : expects) {
            // A null here means the name is missing or the control is not a COM-hosted one.
            auto* c = dynamic_cast<rt::forms::ComControl*>(f.Find(e.name));
            ASSERT_NE(c, nullptr) << e.name;
            ASSERT_NE(c->hWnd(), nullptr) << e.name;
            EXPECT_TRUE(IsWindowVisible(c->hWnd())) << e.name;
            auto v = c->Object().Get(e.member);
            ASSERT_TRUE(v.has_value()) << e.name;
            // Booleans arrive as VT_BOOL and are spelled True/False to match the definition's
            // text. Other values are compared by their string form, so Check1's Value = 1 reads
            // back as "1".
            const std::wstring got = v->vt() == VT_BOOL ? (v->ToBool() ? L"True" : L"False") : v->ToString();
            EXPECT_EQ(got, e.value) << e.name << "." << e.member;
        }
        // The form is unloaded inside the scope, before the FormHost it was shown in is destroyed.
        f.Unload();
    }
}

}  // namespace
}  // namespace ktest
