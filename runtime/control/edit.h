// A thin view of an edit window (a control's edit constituent): the EM_*
// calls of the controls in one place. It holds no state of its own and may
// be made for any edit window, or for none (every call then does nothing and
// reads empty).
//
//   rt::control::EditBox text(edit_.hwnd());
//   text.SelectAll();
//   text.ReplaceSel(L"x", true);
//
// Edit constituents (Constituent::Create with ConstituentKind::Edit) take
// text up to kNoTextLimit characters, as the host's text box does with
// MaxLength 0, instead of the edit window's default limit.
#pragma once

#include <windows.h>

#include <string>

namespace rt::control {

class EditBox {
public:
    static constexpr int kNoTextLimit = 0x7FFFFFFE;

    explicit EditBox(HWND edit = nullptr) : hwnd_(edit) {}
    HWND hwnd() const { return hwnd_; }

    std::wstring Text() const;
    void SetText(const std::wstring& text) const;
    int TextLength() const { return hwnd_ ? GetWindowTextLengthW(hwnd_) : 0; }

    // Selection in characters: start and end (end past the last selected).
    void GetSel(DWORD& start, DWORD& end) const;
    void SetSel(int start, int end) const;
    void SelectAll() const { SetSel(0, TextLength()); }
    std::wstring SelText() const;
    void ReplaceSel(const std::wstring& text, bool canUndo) const;

    void SetPasswordChar(wchar_t c) const;   // 0: none
    void SetReadOnly(bool on) const;
    // The longest text it takes; 0 (or less) for kNoTextLimit.
    int Limit() const;
    void SetLimit(int characters) const;

private:
    HWND hwnd_;
};

}  // namespace rt::control
