/*
 * Wraps an edit window's messages and text calls. Nothing is cached, and every method checks the
 * handle first, so with no window the writes do nothing and the reads give empty or zero.
 */
#include "runtime/control/edit.h"

#include <algorithm>

namespace rt::control {

std::wstring EditBox::Text() const {
    const int n = TextLength();
    if (n <= 0) return {};
    // GetWindowTextW counts the terminator in its buffer size, hence n + 1. Resizing to the count
    // it returns drops the terminator, and a zero or negative count gives an empty string.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd_, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

void EditBox::SetText(const std::wstring& text) const {
    if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}

void EditBox::GetSel(DWORD& start, DWORD& end) const {
    start = end = 0;
    if (hwnd_) SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

void EditBox::SetSel(int start, int end) const {
    if (hwnd_) SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

std::wstring EditBox::SelText() const {
    DWORD a = 0, b = 0;
    GetSel(a, b);
    const std::wstring all = Text();
    // With text "hello" and selection 1..3 the result is "el". An end past the text is cut to its
    // length.
    if (a >= b || a >= all.size()) return {};
    return all.substr(a, std::min<size_t>(b, all.size()) - a);
}

void EditBox::ReplaceSel(const std::wstring& text, bool canUndo) const {
    if (hwnd_) SendMessageW(hwnd_, EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text.c_str()));
}

void EditBox::SetPasswordChar(wchar_t c) const {
    if (!hwnd_) return;
    SendMessageW(hwnd_, EM_SETPASSWORDCHAR, c, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void EditBox::SetReadOnly(bool on) const {
    if (hwnd_) SendMessageW(hwnd_, EM_SETREADONLY, on, 0);
}

int EditBox::Limit() const {
    if (!hwnd_) return 0;
    const auto n = static_cast<long long>(static_cast<DWORD>(SendMessageW(hwnd_, EM_GETLIMITTEXT, 0, 0)));
    // Any reported limit at or above kNoTextLimit reads as 0, so SetLimit(0) followed by Limit()
    // gives 0.
    return n >= kNoTextLimit ? 0 : static_cast<int>(n);
}

void EditBox::SetLimit(int characters) const {
    if (hwnd_) SendMessageW(hwnd_, EM_SETLIMITTEXT, characters <= 0 ? kNoTextLimit : characters, 0);
}

}  // namespace rt::control
