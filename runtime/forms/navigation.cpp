// Focus and keys: the innermost focused control, Tab order across
// containers (passing over controls that refuse the focus), the form's and
// the focused control's KeyDown / KeyUp, Enter and Esc for the default and
// cancel controls, Alt+key access keys, and the focus coming back when the
// form is activated again.
#include <algorithm>

#include "runtime/forms/controls.h"
#include "runtime/forms/form_internal.h"
#include "runtime/forms/site_control.h"

namespace rt::forms {

int ShiftState() {
    int s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= kShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= kCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= kAlt;
    return s;
}

Control* Form::DefaultButton() const {
    for (const auto& c : controls_)
        if (c->isDefault && c->EffectivelyVisible() && c->EffectivelyEnabled()) return c.get();
    return nullptr;
}

Control* Form::CancelButton() const {
    for (const auto& c : controls_)
        if (c->isCancel && c->EffectivelyVisible() && c->EffectivelyEnabled()) return c.get();
    return nullptr;
}

std::vector<Control*> Form::TabOrder() const {
    std::vector<Control*> out;
    for (const auto& c : controls_)
        if (c->CanFocus() && c->EffectivelyVisible() && c->EffectivelyEnabled()) out.push_back(c.get());
    std::stable_sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->tabIndex < b->tabIndex; });
    return out;
}

Control* Form::FocusedControl() const {
    if (!hwnd_) return nullptr;
    for (HWND w = GetFocus(); w && w != hwnd_; w = GetParent(w))
        for (const auto& c : controls_)
            if (c->hWnd() == w) return c.get();
    return nullptr;
}

void Form::FocusNext(bool backwards) {
    const auto order = TabOrder();
    if (order.empty()) return;
    const size_t n = order.size();
    Control* focused = FocusedControl();
    // The first candidate: after (before) the focused control, or after its
    // TabIndex when it is out of the Tab order.
    size_t start = backwards ? n - 1 : 0;
    if (focused) {
        const auto at = std::find(order.begin(), order.end(), focused);
        if (at != order.end()) {
            const size_t i = static_cast<size_t>(at - order.begin());
            start = backwards ? (i + n - 1) % n : (i + 1) % n;
        } else {
            size_t p = 0;
            while (p < n && order[p]->tabIndex <= focused->tabIndex) ++p;
            start = backwards ? (p + n - 1) % n : p % n;
        }
    }
    const std::weak_ptr<void> load = alive_;
    // A COM control may refuse the focus: then the next one.
    for (size_t k = 0; k < n; ++k) {
        Control* c = order[backwards ? (start + n - k) % n : (start + k) % n];
        const std::weak_ptr<void> alive = c->LifeToken();
        c->SetFocus();
        if (load.expired()) return;
        if (!alive.expired() && FocusedControl() == c) return;
    }
}

bool Form::Activated(HWND hwnd) {
    if (!hwnd_ || !lastFocus_ || !IsWindow(lastFocus_) || !IsChild(hwnd, lastFocus_)) return false;
    ::SetFocus(lastFocus_);
    return GetFocus() == lastFocus_;
}

bool Form::PreTranslate(MSG& m) {
    if (!hwnd_) return false;
    const bool keyDown = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    const bool keyUp = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    if (!keyDown && !keyUp) return false;
    const std::weak_ptr<void> load = alive_;
    Control* focused = FocusedControl();
    const bool formHasFocus = GetFocus() == hwnd_;
    if (keyPreview || formHasFocus || !focused) {
        std::vector<Variant> a{Variant(static_cast<short>(m.wParam)), Variant(static_cast<short>(ShiftState()))};
        Deliver(L"Form", -1, keyDown ? L"KeyDown" : L"KeyUp", a);
        if (load.expired()) return true;  // the handler unloaded the form
        if (a[0].ToInt32().value_or(0) == 0) return true;
    }
    // COM controls raise their own key events.
    if (focused && !formHasFocus && !dynamic_cast<ComControl*>(focused)) {
        std::vector<Variant> a{Variant(static_cast<short>(m.wParam)), Variant(static_cast<short>(ShiftState()))};
        Deliver(focused->Name(), focused->Index(), keyDown ? L"KeyDown" : L"KeyUp", a);
        if (load.expired()) return true;
        if (a[0].ToInt32().value_or(0) == 0) return true;
    }
    if (focused && focused->TranslateKey(m)) return true;
    if (load.expired()) return true;
    if (!keyDown) return false;
    return HandleKey(m, focused);
}

bool Form::HandleKey(MSG& m, Control* focused) {
    const std::weak_ptr<void> load = alive_;
    const bool alt = (m.message == WM_SYSKEYDOWN && (m.lParam & (1 << 29))) || GetKeyState(VK_MENU) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (m.wParam) {
    case VK_TAB:
        if (alt || ctrl) return false;
        FocusNext(GetKeyState(VK_SHIFT) < 0);
        return true;
    case VK_RETURN: {
        if (focused && dynamic_cast<CommandButton*>(focused)) return focused->Press(m);
        // A COM control that acts like a button takes Enter itself.
        if (auto* com = dynamic_cast<ComControl*>(focused); com && (com->MiscStatus() & OLEMISC_ACTSLIKEBUTTON))
            return focused->Press(m);
        if (auto* t = dynamic_cast<TextBox*>(focused); t && t->MultiLine()) return false;
        if (Control* d = DefaultButton()) return d->Press(m);
        return false;
    }
    case VK_ESCAPE:
        // An open drop-down list closes first.
        if (auto* combo = dynamic_cast<ComboBox*>(focused); combo && combo->DroppedDown()) return false;
        if (Control* c = CancelButton()) return c->Press(m);
        return false;
    default:
        break;
    }
    if (alt) {
        std::vector<Control*> all;
        for (const auto& c : controls_) all.push_back(c.get());
        for (Control* c : all) {
            if (c->EffectivelyVisible() && c->EffectivelyEnabled() && c->HandlesAccessKey(m.wParam) && c->Mnemonic(m))
                return true;
            if (load.expired()) return true;
        }
    }
    return false;
}

}  // namespace rt::forms
