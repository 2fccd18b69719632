// The edit view of constituents: an edit constituent takes text beyond the
// edit window's default limit, as the host's text box does, and the view's
// selection, replacement, password and limit calls act on the window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "runtime/control/constituent.h"
#include "runtime/control/edit.h"
#include "tests/support/test_window.h"

using namespace rt::control;

TEST(EditBox, ConstituentEditTakesLongTextAndTheViewEditsIt) {
    HWND owner = svtest::CreateTestWindow(L"EditOwner", DefWindowProcW, WS_POPUP | WS_VISIBLE, 0, 0, 200, 60);
    ASSERT_NE(owner, nullptr);
    Constituent c;
    ASSERT_TRUE(c.Create(owner, ConstituentKind::Edit, ES_AUTOHSCROLL, {0, 0, 150, 20}, 1));
    const EditBox edit(c.hwnd());
    EXPECT_EQ(edit.Limit(), 0) << "no limit";
    const std::wstring longText(40000, L'a');
    edit.ReplaceSel(longText, false);   // typed text obeys the limit; SetWindowText would not
    EXPECT_EQ(edit.TextLength(), 40000);

    edit.SetText(L"hello world");
    edit.SetSel(6, 11);
    DWORD a = 0, b = 0;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 6u);
    EXPECT_EQ(b, 11u);
    EXPECT_EQ(edit.SelText(), L"world");
    edit.ReplaceSel(L"there", true);
    EXPECT_EQ(edit.Text(), L"hello there");
    edit.SelectAll();
    EXPECT_EQ(edit.SelText(), L"hello there");

    edit.SetLimit(5);
    EXPECT_EQ(edit.Limit(), 5);
    edit.SetText(L"");
    edit.ReplaceSel(L"abcdefgh", false);
    EXPECT_EQ(edit.Text(), L"abcde");

    edit.SetPasswordChar(L'*');
    EXPECT_EQ(SendMessageW(c.hwnd(), EM_GETPASSWORDCHAR, 0, 0), L'*');
    edit.SetReadOnly(true);
    EXPECT_TRUE(GetWindowLongW(c.hwnd(), GWL_STYLE) & ES_READONLY);

    // A view of no window does nothing and reads empty.
    const EditBox none;
    none.SetText(L"x");
    EXPECT_EQ(none.Text(), L"");
    EXPECT_EQ(none.SelText(), L"");
    DestroyWindow(owner);
}
