// The container test control in the system's standard ActiveX host window
// (ATL's AtlAxWin), which places nothing inside controls itself: a button put
// into the control's window sends its notifications on to the host window,
// the focus landing on the control's edit constituent makes it the active
// object, Tab moves among its windows and then back to the container, and
// Enabled passes on to what was placed inside.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "tests/runtime/control/testctl/testctl_client.h"
#include "tests/runtime/control/testctl/atl_box.h"

namespace {

using namespace testctl;

std::vector<UINT> g_commands;   // notification codes the host window received

LRESULT CALLBACK RecordCommands(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    if (m == WM_COMMAND && l) g_commands.push_back(HIWORD(w));
    return DefSubclassProc(h, m, w, l);
}

bool UIActive(IDispatch* d) { return Get(d, kUIActive).ToBool(); }

}  // namespace

TEST(FrameHosting, AtlHostWindowGetsTheNotificationsTabAndEnabledOfWhatTheControlHolds) {
    AtlBox host(kBoxProgId, 200, 150);
    ASSERT_TRUE(host.control);
    Ptr<IDispatch> d = host.control.As<IDispatch>(IID_IDispatch);
    Ptr<IOleInPlaceActiveObject> active = host.control.As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    ASSERT_TRUE(d && active);
    auto self = reinterpret_cast<HWND>(static_cast<INT_PTR>(Get(d.get(), -515).ToLong()));
    ASSERT_NE(self, nullptr);
    // A button placed into the control's window, and the control's own edit.
    HWND button = CreateWindowExW(0, L"BUTTON", L"&Go", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, 40,
                                  80, 24, self, reinterpret_cast<HMENU>(9), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    Call added;
    Invoke(d.get(), kAddEdit, DISPATCH_METHOD, {}, added);
    auto edit = reinterpret_cast<HWND>(static_cast<INT_PTR>(added.result.ToLong()));
    ASSERT_NE(edit, nullptr);
    SetWindowLongW(edit, GWL_STYLE, GetWindowLongW(edit, GWL_STYLE) | WS_TABSTOP);

    // Notifications of the placed button reach the host's window.
    ASSERT_TRUE(SetWindowSubclass(host.ax, RecordCommands, 1, 0));
    g_commands.clear();
    SendMessageW(button, BM_CLICK, 0, 0);
    EXPECT_EQ(g_commands, std::vector<UINT>{BN_CLICKED});
    // Those of the control's own edit stay with the control.
    g_commands.clear();
    SetWindowTextW(edit, L"x");
    EXPECT_TRUE(g_commands.empty());
    RemoveWindowSubclass(host.ax, RecordCommands, 1);

    // The focus landing straight in the edit makes the control active.
    SetFocus(host.top);
    ASSERT_FALSE(UIActive(d.get()));
    SetFocus(edit);
    EXPECT_TRUE(UIActive(d.get()));
    EXPECT_EQ(GetFocus(), edit);

    // Tab from the button (placed first) to the edit; after the last window
    // the container gets Tab back (the focus stays for it to move).
    struct Step {
        HWND from;
        HRESULT hr;
        HWND focus;
    };
    for (const Step s : {Step{button, S_OK, edit}, Step{edit, S_FALSE, edit}}) {
        SetFocus(s.from);
        MSG tab{s.from, WM_KEYDOWN, VK_TAB, 0};
        EXPECT_EQ(active->TranslateAccelerator(&tab), s.hr);
        EXPECT_EQ(GetFocus(), s.focus);
    }

    // A host that lists nothing inside: Enabled reaches the placed windows,
    // never the control's own constituents.
    Call off;
    Invoke(d.get(), kEnableContained, DISPATCH_METHOD, {Variant(false).Detach()}, off);
    ASSERT_EQ(off.hr, S_OK);
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_TRUE(IsWindowEnabled(edit));
}
