// The base of every control on a form: position in its container's unit,
// visibility, enabled state, z-order, focus, tooltips, fonts, events and the
// late-bound properties every control shares.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "runtime/forms/controls.h"
#include "runtime/forms/form_internal.h"

namespace rt::forms {

// Positions in the block are taken as twips, with 1215 by 495 as the default size. alive_ is what
// Destroy resets to stop further events.
Control::Control(Form& form, Control* container, const Block& block)
    : form_(form), container_(container), name_(block.name), className_(block.className), index_(block.index),
      alive_(std::make_shared<int>(0)) {
    SetPosition(Position{block.Number(L"Left", 0), block.Number(L"Top", 0), block.Number(L"Width", 1215),
                         block.Number(L"Height", 495)});
    // Each control takes the next value of the form's counter, so later controls stack higher;
    // ZOrder draws from the same counter.
    zPosition_ = form.zNext_++;
    visible_ = block.Bool(L"Visible", true);
    enabled_ = block.Bool(L"Enabled", true);
    tag = block.String(L"Tag");
    toolTip_ = block.String(L"ToolTipText");
    // The default tab index is the number of controls the form holds at this moment.
    tabIndex = static_cast<int>(block.Int(L"TabIndex", static_cast<std::int64_t>(form.Controls().size())));
    tabStop = block.Bool(L"TabStop", true);
    isDefault = block.Bool(L"Default", false);
    isCancel = block.Bool(L"Cancel", false);
    // The font is made only when the Font entry holds a FontValue. font_ belongs to this control
    // and is deleted in the destructor or when ApplyFont replaces it.
    if (const Value* f = block.Find(L"Font"); f && std::holds_alternative<FontValue>(*f)) {
        fontValue_ = std::get<FontValue>(*f);
        font_ = MakeFont(fontValue_);
    }
}

Control::~Control() {
    if (font_) DeleteObject(font_);
}

// alive_ is reset first, so Raise stops delivering events during the teardown. The property is
// removed before DestroyWindow, so messages sent during destruction no longer lead to this control
// through it.
void Control::Destroy() {
    alive_.reset();
    form_.OnControlDestroyed(this);
    if (hwnd_) {
        RemovePropW(hwnd_, kControlProp);
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

ScaleMode Control::InnerScale() const { return form_.Scale(); }

HWND Control::ParentWindow() const {
    return container_ ? container_->ClientWindow() : form_.hWnd();
}

void Control::CreateChildWindow(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle) {
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    // A control inside a container that has no window is created hidden, even when Visible is set.
    if (visible_ && (!container_ || container_->hWnd())) style |= WS_VISIBLE;
    if (!enabled_) style |= WS_DISABLED;
    hwnd_ = CreateWindowExW(exStyle, cls, text.c_str(), style, rect_.left, rect_.top, rect_.right - rect_.left,
                            rect_.bottom - rect_.top, ParentWindow(), nullptr, GetModuleHandleW(nullptr),
                            this);
    if (!hwnd_) return;
    SetPropW(hwnd_, kControlProp, this);
    // The new child goes to the top, matching its zPosition_, which is the newest value of the
    // counter.
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont()), FALSE);
    if (!toolTip_.empty()) SetToolTipText(toolTip_);
}

// Fonts are looked up in order: the control's own font, then the form's font, then the stock GUI
// font.
HFONT Control::EffectiveFont() const {
    if (font_) return font_;
    if (form_.font_) return form_.font_;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The new font is sent to the window before the old one is deleted, so the window never holds a
// deleted font.
void Control::ApplyFont(const FontValue& font) {
    HFONT old = font_;
    fontValue_ = font;
    font_ = MakeFont(font);
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (old) DeleteObject(old);
    InvalidateArea();
}

// A windowed control invalidates itself. A windowless one invalidates its rectangle on the parent,
// grown by one pixel on each side.
void Control::InvalidateArea() const {
    HWND parent = ParentWindow();
    if (!parent) return;
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, TRUE);
    } else {
        RECT r = rect_;
        InflateRect(&r, 1, 1);
        InvalidateRect(parent, &r, TRUE);
    }
}

ScaleMode Control::OuterScale() const { return container_ ? container_->InnerScale() : form_.Scale(); }

double Control::ToUnit(int px, bool horizontal) const {
    return FromPixels(px, OuterScale(), horizontal ? TwipsPerPixelX() : TwipsPerPixelY());
}

int Control::ToPixel(double v, bool horizontal) const {
    return ToPixels(v, OuterScale(), horizontal ? TwipsPerPixelX() : TwipsPerPixelY());
}

// Each coordinate as set while the pixels are still the ones it gave.
Position Control::CurrentPosition() const {
    // A coordinate whose pixels are still the ones it gave keeps its stored twips, so it reads
    // back exactly as set. After Width is set to 1000, for example, Width reads 1000 until
    // something such as SetPixelRect changes the pixel width; only then is it recomputed from
    // pixels.
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    Position p = position_;
    const RECT& was = positionPixels_;
    if (rect_.left != was.left) p.left = PixelsToTwips(rect_.left, tx);
    if (rect_.top != was.top) p.top = PixelsToTwips(rect_.top, ty);
    if (rect_.right - rect_.left != was.right - was.left) p.width = PixelsToTwips(rect_.right - rect_.left, tx);
    if (rect_.bottom - rect_.top != was.bottom - was.top) p.height = PixelsToTwips(rect_.bottom - rect_.top, ty);
    return p;
}

void Control::SetPosition(const Position& p) {
    position_ = p;
    const PixelBox b = PixelsOf(p, TwipsPerPixelX(), TwipsPerPixelY());
    // positionPixels_ remembers the pixels the stored twips gave, for CurrentPosition to compare
    // against.
    positionPixels_ = RECT{b.left, b.top, b.right, b.bottom};
    rect_ = positionPixels_;
}

double Control::Left() const { return TwipsToUnit(CurrentPosition().left, OuterScale(), TwipsPerPixelX()); }
double Control::Top() const { return TwipsToUnit(CurrentPosition().top, OuterScale(), TwipsPerPixelY()); }
double Control::Width() const { return TwipsToUnit(CurrentPosition().width, OuterScale(), TwipsPerPixelX()); }
double Control::Height() const { return TwipsToUnit(CurrentPosition().height, OuterScale(), TwipsPerPixelY()); }

// Each setter passes the current values of the coordinates before its own and leaves the later
// ones unset, so Move keeps those from CurrentPosition.
void Control::SetLeft(double v) { Move(v); }
void Control::SetTop(double v) { Move(Left(), v); }
void Control::SetWidth(double v) { Move(Left(), Top(), v); }
void Control::SetHeight(double v) { Move(Left(), Top(), Width(), v); }

void Control::Move(double left, std::optional<double> top, std::optional<double> width,
                   std::optional<double> height) {
    const ScaleMode m = OuterScale();
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    Position p = CurrentPosition();
    p.left = UnitToTwips(left, m, tx);
    if (top) p.top = UnitToTwips(*top, m, ty);
    // A negative width or height is clamped to 0.
    if (width) p.width = std::max(0.0, UnitToTwips(*width, m, tx));
    if (height) p.height = std::max(0.0, UnitToTwips(*height, m, ty));
    const RECT before = rect_;
    SetPosition(p);
    // When the pixels do not change, nothing is redrawn, though position_ has taken the new
    // values.
    if (EqualRect(&before, &rect_)) return;
    const RECT after = rect_;
    // rect_ is briefly set back so the first InvalidateArea repaints the area the control leaves;
    // the second repaints the area it enters.
    rect_ = before;
    InvalidateArea();
    rect_ = after;
    ApplyRect();
    InvalidateArea();
}

// Pixels are set directly, and position_ is left alone, so CurrentPosition then reports the
// changed coordinates from the pixels.
void Control::SetPixelRect(const RECT& r) {
    if (EqualRect(&r, &rect_)) return;
    InvalidateArea();
    rect_ = r;
    ApplyRect();
    InvalidateArea();
}

void Control::ApplyRect() {
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::SetVisible(bool v) {
    visible_ = v;
    if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
    InvalidateArea();
    if (!v && !hwnd_) {
        RECT r = rect_;
        if (HWND p = ParentWindow()) InvalidateRect(p, &r, TRUE);
    }
}

void Control::SetEnabled(bool v) {
    enabled_ = v;
    if (hwnd_) EnableWindow(hwnd_, v);
}

// A control counts as visible only when it and every container above it are visible.
bool Control::EffectivelyVisible() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->visible_) return false;
    return true;
}

bool Control::EffectivelyEnabled() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->enabled_) return false;
    return true;
}

void Control::SetToolTipText(const std::wstring& text) {
    toolTip_ = text;
    // Made while the form loads, the tooltip window would cost its start-up
    // time: it is made once the message loop runs, with every tool.
    if (!form_.tips_) {
        // A tooltip is requested only when there is text, since an empty text has nothing to show.
        if (!text.empty()) form_.MakeToolTipsLater();
        return;
    }
    RegisterToolTip();
}

void Control::RegisterToolTip() {
    HWND tips = form_.tips_;
    HWND parent = ParentWindow();
    if (!tips || !parent) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    if (hwnd_) {
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = parent;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    } else {
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = parent;
        ti.uId = reinterpret_cast<UINT_PTR>(this);
        ti.rect = rect_;
    }
    // The old tool is deleted first, so setting the text again does not add a second tool, and an
    // empty text leaves the tool removed. A windowed control is identified by its window handle; a
    // windowless one by this pointer and its rectangle on the parent.
    SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (toolTip_.empty()) return;
    ti.lpszText = const_cast<LPWSTR>(toolTip_.c_str());
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Control::ZOrder(int position) {
    // Bringing to the front takes the next positive counter value; sending to the back takes the
    // negative of it, so each later send-back goes lower. With zNext_ at 10, front gives 10, and
    // two sends to the back give -11, then -12.
    zPosition_ = position == 0 ? form_.zNext_++ : -(form_.zNext_++);
    if (hwnd_)
        SetWindowPos(hwnd_, position == 0 ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    InvalidateArea();
}

void Control::SetFocus() {
    if (hwnd_) ::SetFocus(hwnd_);
}

bool Control::HasFocus() const {
    HWND f = GetFocus();
    // Focus on any window inside the control also counts as focus.
    return hwnd_ && f && (f == hwnd_ || IsChild(hwnd_, f));
}

void Control::OnMouse(UINT msg, WPARAM keys, int x, int y) {
    // held lists every button down, for MouseMove; MouseDown and MouseUp report only the button of
    // the message.
    int held = 0;
    if (keys & MK_LBUTTON) held |= kLeftButton;
    if (keys & MK_RBUTTON) held |= kRightButton;
    if (keys & MK_MBUTTON) held |= kMiddleButton;
    switch (msg) {
    case WM_LBUTTONDOWN: RaiseMouse(L"MouseDown", kLeftButton, keys, x, y); break;
    case WM_RBUTTONDOWN: RaiseMouse(L"MouseDown", kRightButton, keys, x, y); break;
    case WM_MBUTTONDOWN: RaiseMouse(L"MouseDown", kMiddleButton, keys, x, y); break;
    case WM_LBUTTONUP:
        RaiseMouse(L"MouseUp", kLeftButton, keys, x, y);
        // Click follows the left button's MouseUp and no other button's.
        Raise(L"Click");
        break;
    case WM_RBUTTONUP: RaiseMouse(L"MouseUp", kRightButton, keys, x, y); break;
    case WM_MBUTTONUP: RaiseMouse(L"MouseUp", kMiddleButton, keys, x, y); break;
    case WM_LBUTTONDBLCLK:
        // A double-click raises DblClick and then MouseDown; the second release that follows then
        // raises MouseUp and Click.
        Raise(L"DblClick");
        RaiseMouse(L"MouseDown", kLeftButton, keys, x, y);
        break;
    case WM_MOUSEMOVE: RaiseMouse(L"MouseMove", held, keys, x, y); break;
    default: break;
    }
}

void Control::Raise(const wchar_t* event, std::vector<Variant> args) {
    // No event is delivered after Destroy or while the form is not loaded.
    if (!Live() || !form_.IsLoaded()) return;
    form_.Deliver(name_, index_, event, args);
}

void Control::RaiseMouse(const wchar_t* event, int button, WPARAM keys, int x, int y) {
    int shift = 0;
    if (keys & MK_SHIFT) shift |= kShift;
    if (keys & MK_CONTROL) shift |= kCtrl;
    // Mouse messages do not carry the Alt key, so its state is read from the keyboard.
    if (GetKeyState(VK_MENU) < 0) shift |= kAlt;
    // A container reports the mouse in its inner scale: a picture box set to pixels reports pixels
    // even when its own Left is in the form's twips.
    const ScaleMode m = IsContainer() ? InnerScale() : OuterScale();
    const float fx = static_cast<float>(FromPixels(x, m, TwipsPerPixelX()));
    const float fy = static_cast<float>(FromPixels(y, m, TwipsPerPixelY()));
    Raise(event, {Variant(static_cast<short>(button)), Variant(static_cast<short>(shift)), Variant(fx), Variant(fy)});
}

std::optional<Variant> Control::GetProperty(const std::wstring& name) {
    const std::wstring n = UpperKey(name);
    if (n == L"NAME") return Variant(name_);
    if (n == L"INDEX") return Variant(index_);
    if (n == L"LEFT") return Variant(static_cast<float>(Left()));
    if (n == L"TOP") return Variant(static_cast<float>(Top()));
    if (n == L"WIDTH") return Variant(static_cast<float>(Width()));
    if (n == L"HEIGHT") return Variant(static_cast<float>(Height()));
    if (n == L"VISIBLE") return Variant(visible_);
    if (n == L"ENABLED") return Variant(enabled_);
    if (n == L"TAG") return Variant(tag);
    if (n == L"TOOLTIPTEXT") return Variant(toolTip_);
    if (n == L"TABINDEX") return Variant(static_cast<short>(tabIndex));
    if (n == L"TABSTOP") return Variant(tabStop);
    // Default and Cancel exist only on controls that act as buttons; on any other control they are
    // unknown.
    if (n == L"DEFAULT" && ActsAsButton()) return Variant(isDefault);
    if (n == L"CANCEL" && ActsAsButton()) return Variant(isCancel);
    if (n == L"HWND") return Variant(static_cast<int>(reinterpret_cast<INT_PTR>(hWnd())));
    return std::nullopt;
}

bool Control::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    if (n == L"LEFT" || n == L"TOP" || n == L"WIDTH" || n == L"HEIGHT") {
        const auto d = value.ToDouble();
        if (!d) return false;
        if (n == L"LEFT") SetLeft(*d);
        else if (n == L"TOP") SetTop(*d);
        else if (n == L"WIDTH") SetWidth(*d);
        else SetHeight(*d);
        return true;
    }
    if (n == L"VISIBLE" || n == L"ENABLED" || n == L"TABSTOP") {
        const auto b = value.ToBool();
        if (!b) return false;
        if (n == L"VISIBLE") SetVisible(*b);
        else if (n == L"ENABLED") SetEnabled(*b);
        else tabStop = *b;
        return true;
    }
    if ((n == L"DEFAULT" || n == L"CANCEL") && ActsAsButton()) {
        const auto b = value.ToBool();
        if (!b) return false;
        if (n == L"CANCEL") isCancel = *b;
        else if (*b) form_.SetDefaultControl(this);
        else if (isDefault) form_.SetDefaultControl(nullptr);
        return true;
    }
    if (n == L"TAG") { tag = value.ToString(); return true; }
    if (n == L"TOOLTIPTEXT") { SetToolTipText(value.ToString()); return true; }
    if (n == L"TABINDEX") {
        const auto i = value.ToInt16();
        if (!i) return false;
        tabIndex = *i;
        return true;
    }
    // An unknown name, or one that this control does not support, gives false.
    return false;
}

}  // namespace rt::forms
