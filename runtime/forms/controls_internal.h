// What the intrinsic controls' files share.
#pragma once

#include <windows.h>

#include <cwctype>
#include <string>

#include "runtime/forms/controls.h"
#include "runtime/forms/form_internal.h"

namespace rt::forms {

// The access key of a caption: the character after its first single '&'
// ("&&" stands for an ampersand), upper case; 0 if none.
inline wchar_t AccessKeyOf(const std::wstring& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        if (caption[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towupper(caption[i + 1]));
    }
    return 0;
}

inline std::wstring WindowText(HWND hwnd) {
    if (!hwnd) return {};
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

inline com::Ptr<IPicture> PictureFromVariant(const Variant& v) {
    return com::Ptr<IDispatch>(v.ToDispatch()).As<IPicture>(IID_IPicture);
}

inline Variant PictureVariant(const com::Ptr<IPicture>& p) { return Variant(p.As<IDispatch>(IID_IDispatch).get()); }

// The control after `c` in the tab order (labels and frames pass the focus on).
inline bool FocusAfter(Form& form, const Control* c) {
    for (Control* next : form.TabOrder())
        if (next->tabIndex > c->tabIndex) {
            next->SetFocus();
            return true;
        }
    return false;
}

}  // namespace rt::forms
