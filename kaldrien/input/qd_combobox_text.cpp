/*
 * A text-entry control drawn as a two-pixel bordered box holding an edit window, an optional
 * picture drop button and a drop-down combo box whose picks are copied into the edit.
 * `MoveConstituents` builds these windows under the control's window or, while there is none,
 * under a hidden message-only holder. Before they are destroyed, `KeepContents` saves their text,
 * selection and items into `pending_`, and creation restores them. Members that touch the list go
 * through `List()`, which makes the edit and list on demand; `AddItem` queues items in
 * `pending_.items` until a list exists. A 50 ms hover timer compares the cursor with a rectangle
 * taken on mouse moves to change the border colour and raise enter and leave events.
 */
#include "kaldrien/input/qd_combobox_text.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <new>
#include <utility>
#include <vector>

#include "kaldrien/input/combo_layout.h"
#include "kaldrien/input/common.h"
#include "kaldrien/input/member_util.h"
#include "kaldrien/input/skin.h"
#include "kaldrien/input/skin_bitmap.h"
#include "runtime/com/events.h"
#include "runtime/control/edit.h"
#include "runtime/control/input_rules.h"

namespace kaldrien {

using namespace members;
namespace {

using rt::com::Ref;
using rt::control::Constituent;
using rt::control::EditBox;
using rt::control::ConstituentKind;
using rt::control::SubclassCall;

// Event DISPIDs passed to `Raise` and to the members helpers.
enum : DISPID {
    kChange = 1, kClick = 2, kDblClick = 3, kDropDown = 4, kKeyDown = 5, kKeyPress = 6, kKeyUp = 7,
    kMouseDown = 8, kMouseMove = 9, kMouseUp = 10, kResize = 11, kMouseLeave = 12, kMouseEnter = 13,
};
// Child window IDs given to the constituents when they are created.
enum : UINT { kButtonId = 1, kTextId = 2, kListId = 3 };

// Poll interval of the hover timer; the constructor sets it, and `TakeHoverRect` turns the timer
// on.
constexpr UINT kHoverMs = 50;
// Drop button size in pixels; the layout converts it to twips through the surface scale.
constexpr int kButtonWidthPx = 21, kButtonHeightPx = 20;
// Used both when the list is created and when `PlaceConstituents` moves it, so the window keeps
// room for its drop-down.
constexpr int kListHeightPx = 200;   // the combo window with its dropped list

// Default font description handed to `font_` at construction; `ReadProperties` later replaces it
// with the stored or ambient font.
rt::control::FontDesc TextFont() {
    rt::control::FontDesc f;
    f.name = L"宋体";
    f.size = 9;
    f.charset = 134;
    return f;
}

// Key messages carry no modifier state, so it is read live: `GetKeyState` returns a negative value
// while a key is held down.
int ShiftNow() {
    int s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= rt::control::kShiftMask;
    if (GetKeyState(VK_CONTROL) < 0) s |= rt::control::kCtrlMask;
    if (GetKeyState(VK_MENU) < 0) s |= rt::control::kAltMask;
    return s;
}

// Maps the stored alignment to an edit style; any value other than right or center gives left.
DWORD AlignmentStyle(short a) { return a == Right_Justify ? ES_RIGHT : a == Center_Justify ? ES_CENTER : ES_LEFT; }

// The buffer is sized to the text length plus one for the terminator, then trimmed to the count
// actually copied; a null handle gives an empty string.
std::wstring WindowText(HWND h) {
    if (!h) return {};
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

// An index the list rejects (`CB_ERR` for its length) yields an empty string rather than an error.
std::wstring ItemText(HWND list, int i) {
    const LRESULT n = SendMessageW(list, CB_GETLBTEXTLEN, i, 0);
    if (n == CB_ERR) return {};
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    const LRESULT got = SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(s.data()));
    s.resize(got == CB_ERR ? 0 : static_cast<size_t>(got));
    return s;
}

// A 16-bit index from a variant (type mismatch or overflow as the caller's error).
HRESULT IndexOf(const VARIANT& v, short& index) {
    rt::com::Variant c;
    // `VariantChangeType` takes a non-const source, hence the cast. For example, 40000 does not
    // fit VT_I2 and reports "Overflow", while a non-numeric string reports "Type mismatch".
    const HRESULT hr = VariantChangeType(c.get(), const_cast<VARIANT*>(&v), 0, VT_I2);
    if (FAILED(hr)) return rt::com::Error(hr, hr == DISP_E_OVERFLOW ? L"Overflow" : L"Type mismatch",
                                          IID__Qd_ComboBox_Text);
    index = c.get()->iVal;
    return S_OK;
}

// The drop button's pictures and the common controls, once per process.
const rt::control::Bitmap& DropPicture(int index) {
    // Callers pass 0 (idle), 1 (cursor over the button) or 2 (pressed); the index is not
    // range-checked.
    static const std::array<rt::control::Bitmap, 3> pictures{skin::MakeBitmap(skin::DropButtonPicture(0)),
                                                             skin::MakeBitmap(skin::DropButtonPicture(1)),
                                                             skin::MakeBitmap(skin::DropButtonPicture(2))};
    return pictures[static_cast<size_t>(index)];
}

// COM error for a rejected property value, tied to this control's interface.
HRESULT InvalidValue() {
    return rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__Qd_ComboBox_Text);
}
// COM error for an index outside the list, used by `AddItem` and `RemoveItem`.
HRESULT InvalidCall() {
    return rt::com::Error(CTL_E_ILLEGALFUNCTIONCALL, L"Invalid procedure call or argument", IID__Qd_ComboBox_Text);
}

}  // namespace

const rt::control::ControlClass Qd_ComboBox_Text::kClass{
    &CLSID_Qd_ComboBox_Text, &IID__Qd_ComboBox_Text, &DIID___Qd_ComboBox_Text, kMiscStatus, {2775, 330}, {}, {},
    L"Qd_ComboBox_Text"};

// `font_` calls `ApplyFont` whenever the font changes, and `hover_` calls `HoverTick` on each
// timer tick.
Qd_ComboBox_Text::Qd_ComboBox_Text()
    : ControlOf(kClass), font_([this] { ApplyFont(); }, TextFont()), hover_([this] { HoverTick(); }) {
    hover_.SetInterval(kHoverMs);
}

Qd_ComboBox_Text::~Qd_ComboBox_Text() { Terminate(); }

void Qd_ComboBox_Text::Initialize() {
    // The common controls must be ready before `ApplyTooltip` creates a tooltip window. The brush
    // is what the edit's colour callback returns, so it must exist before the edit paints.
    InitCommonControlsOnce();
    surface().SetBackColour(surfaceBack_);
    textBrush_.reset(CreateSolidBrush(rt::control::ResolveColour(textBack_)));
}

void Qd_ComboBox_Text::Terminate() {
    // The timer stops first so that `HoverTick` cannot run against windows being torn down.
    hover_.SetEnabled(false);
    if (tooltip_) DestroyWindow(std::exchange(tooltip_, nullptr));
    // The constituents leave the control's list before their windows are destroyed.
    constituents().Remove(&button_);
    constituents().Remove(&text_);
    constituents().Remove(&list_);
    button_.Destroy();
    text_.Destroy();
    list_.Destroy();
    // The holder goes last because it may still be the parent of the constituents.
    if (holder_) DestroyWindow(std::exchange(holder_, nullptr));
}

// ---- constituents ------------------------------------------------------------------

void Qd_ComboBox_Text::MoveConstituents(HWND parent, bool afresh) {
    // Without a parent window nothing is created, and `Edit()` then returns null.
    if (!parent) return;
    // Nothing is recreated when the edit already lives under this parent, unless `afresh` is set,
    // as it is after an alignment change.
    if (!afresh && text_.hwnd() && GetParent(text_.hwnd()) == parent) return;
    // Which optional constituents existed is noted before they are destroyed, so the same set is
    // rebuilt; the button is also made when the current look shows it.
    const bool withList = list_.hwnd() != nullptr;
    const bool withButton = button_.hwnd() != nullptr || buttonVisible();
    // Text, selection and items are saved before the old windows go, and restored below.
    KeepContents();
    if (tooltip_) DestroyWindow(std::exchange(tooltip_, nullptr));
    list_.Destroy();
    button_.Destroy();

    // The tab order inside the control: button, text, list. The list (made
    // last) comes when it was there already or once it is asked for; the
    // hidden drop button of the text look once the look shows it.
    if (withButton) MakeButton(parent);
    // Alignment is a creation style, taken from `alignment_`. Failure to create is thrown as
    // `bad_alloc`; `Edit()` and `List()` swallow it.
    if (!text_.Create(parent, ConstituentKind::Edit, ES_AUTOHSCROLL | WS_TABSTOP | AlignmentStyle(alignment_),
                      RECT{0, 0, 100, 15}, kTextId))
        throw std::bad_alloc();
    WireConstituents();
    ApplyFont();

    // `settingText_` keeps `EN_CHANGE` from raising Change for this restore.
    settingText_ = true;
    SetWindowTextW(text_.hwnd(), pending_.text.c_str());
    settingText_ = false;
    EditBox(text_.hwnd()).SetSel(static_cast<int>(pending_.selStart), static_cast<int>(pending_.selEnd));
    if (!passwordChar_.empty()) EditBox(text_.hwnd()).SetPasswordChar(passwordChar_[0]);
    // Rebuilt after the button exists, because the tooltip is attached to the button window.
    ApplyTooltip();
    if (withList) MakeList(parent);
}

void Qd_ComboBox_Text::MakeButton(HWND parent) {
    // Placeholder rectangle; `PlaceConstituents` moves the button into place later.
    const RECT none{0, 0, kButtonWidthPx, kButtonHeightPx};
    if (!button_.Create(parent, ConstituentKind::PictureBox, 0, none, kButtonId)) throw std::bad_alloc();
    // First in the tab order, also when made after the text.
    SetWindowPos(button_.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    constituents().Add(&button_);
    WireButton();
    // The background and the last shown picture (`shown_`) are applied so a recreated button looks
    // the same as before.
    button_.surface()->SetBackColour(buttonBack_);
    ShowPicture(shown_);
    ShowWindow(button_.hwnd(), buttonVisible() ? SW_SHOWNA : SW_HIDE);
}

void Qd_ComboBox_Text::MakeList(HWND parent) {
    if (!list_.Create(parent, ConstituentKind::ComboBox, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP,
                      RECT{0, 0, 100, kListHeightPx}, kListId))
        throw std::bad_alloc();
    // Clearing the remembered rectangle makes the first `PlaceConstituents` move the new window.
    listPlaced_ = RECT{};
    // The combo box itself stays hidden; only its drop-down list is seen, opened through
    // `OpenCombo` from the drop button.
    ShowWindow(list_.hwnd(), SW_HIDE);
    constituents().Add(&list_);
    list_.OnCommand([this](UINT code) {
        // Picking an item runs `Pick`, which copies it into the edit.
        if (code == CBN_DROPDOWN) Raise(kDropDown);
        else if (code == CBN_SELCHANGE) Pick();
    });
    SendMessageW(list_.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(surface().hfont()), TRUE);

    // The saved list is restored and then cleared, so a later recreation does not add the items
    // twice.
    SetWindowTextW(list_.hwnd(), pending_.listText.c_str());
    for (const auto& [t, data] : pending_.items) {
        const LRESULT i = SendMessageW(list_.hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        SendMessageW(list_.hwnd(), CB_SETITEMDATA, i, data);
    }
    if (pending_.current != CB_ERR) SendMessageW(list_.hwnd(), CB_SETCURSEL, pending_.current, 0);
    pending_.items.clear();
    pending_.current = CB_ERR;
    // Only a width that `SetDropdownWidth` had accepted is reapplied; a negative value is skipped.
    if (droppedWidth_ >= 0) SendMessageW(list_.hwnd(), CB_SETDROPPEDWIDTH, droppedWidth_, 0);
    // `false` moves only the list, leaving the edit and button where they are.
    PlaceConstituents(false);
}

// Snapshot of the live windows into `pending_`; the items are cleared first, so repeated calls
// never duplicate them.
void Qd_ComboBox_Text::KeepContents() {
    if (text_.hwnd()) {
        pending_.text = WindowText(text_.hwnd());
        EditBox(text_.hwnd()).GetSel(pending_.selStart, pending_.selEnd);
    }
    if (list_.hwnd()) {
        pending_.listText = WindowText(list_.hwnd());
        pending_.items.clear();
        const LRESULT n = SendMessageW(list_.hwnd(), CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i)
            pending_.items.emplace_back(ItemText(list_.hwnd(), i), SendMessageW(list_.hwnd(), CB_GETITEMDATA, i, 0));
        pending_.current = SendMessageW(list_.hwnd(), CB_GETCURSEL, 0, 0);
    }
}

HWND Qd_ComboBox_Text::Holder() {
    // A message-only STATIC window made on first use, which parents the constituents while the
    // control has no window.
    if (!holder_) holder_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return holder_;
}

HWND Qd_ComboBox_Text::Home() { return hWnd() ? hWnd() : Holder(); }

// Makes the constituents on demand. Creation errors are swallowed, so callers may get a null
// handle back.
HWND Qd_ComboBox_Text::Edit() {
    if (!text_.hwnd()) {
        try {
            MoveConstituents(Home());
        } catch (...) {
        }
    }
    return text_.hwnd();
}

HWND Qd_ComboBox_Text::List() {
    // The list needs the edit first and is created under the edit's parent.
    if (!list_.hwnd() && Edit()) {
        try {
            MakeList(GetParent(text_.hwnd()));
        } catch (...) {
        }
    }
    return list_.hwnd();
}

void Qd_ComboBox_Text::WireConstituents() {
    constituents().Add(&text_);
    text_.OnCommand([this](UINT code) {
        // Change comes from the user's edits only; text set through `SetText` raises it itself.
        if (code == EN_CHANGE && !settingText_) Raise(kChange);
    });
    // Returns `textBrush_`, which `SetColour` and `ReadProperties` replace whenever the back
    // colour changes.
    text_.OnColour([this](HDC dc) -> HBRUSH {
        SetTextColor(dc, rt::control::ResolveColour(fore_));
        SetBkColor(dc, rt::control::ResolveColour(textBack_));
        return textBrush_.get();
    });
    // Key events reach the host before the edit sees them. A handler may change the key, or set it
    // to 0 to swallow it; for example, a KeyPress handler that zeroes the key marks the message
    // handled, and no character is typed.
    text_.subclass().Attach(text_.hwnd(), [this](SubclassCall& c) {
        switch (c.msg) {
        case WM_KEYDOWN:
        case WM_KEYUP: {
            auto key = static_cast<std::int16_t>(c.wParam);
            RaiseKey(*this, c.msg == WM_KEYDOWN ? kKeyDown : kKeyUp, key, ShiftNow());
            if (key == 0) c.handled = true;
            else c.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(key));
            break;
        }
        case WM_CHAR: {
            auto key = static_cast<std::int16_t>(c.wParam);
            RaiseKeyPress(*this, kKeyPress, key);
            if (key == 0) c.handled = true;
            else c.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(key));
            break;
        }
        // Buttons are reported as 1 (left), 2 (right) and 4 (middle); double-clicks are reported
        // as MouseDown.
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: RaiseMouse(kMouseDown, 1, c.wParam, c.lParam); break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: RaiseMouse(kMouseDown, 2, c.wParam, c.lParam); break;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: RaiseMouse(kMouseDown, 4, c.wParam, c.lParam); break;
        case WM_LBUTTONUP: RaiseMouse(kMouseUp, 1, c.wParam, c.lParam); break;
        case WM_RBUTTONUP: RaiseMouse(kMouseUp, 2, c.wParam, c.lParam); break;
        case WM_MBUTTONUP: RaiseMouse(kMouseUp, 4, c.wParam, c.lParam); break;
        case WM_MOUSEMOVE:
            RaiseMouse(kMouseMove, 0, c.wParam, c.lParam);
            // Moving from the button onto the edit returns the button to its idle picture.
            if (buttonVisible() && shown_ != 0) ShowPicture(0);
            break;
        default: break;
        }
    });
    // The subclass callback is invoked only for the messages registered here.
    for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                   WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONUP,
                   WM_MBUTTONUP, WM_MOUSEMOVE})
        text_.subclass().Watch(m, rt::control::Phase::Before);
}

void Qd_ComboBox_Text::WireButton() {
    // Ups and moves return early; every button-down falls through to the shared press path below
    // the switch.
    button_.subclass().Attach(button_.hwnd(), [this](SubclassCall& c) {
        int button = 0;
        switch (c.msg) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: button = 1; break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: button = 2; break;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: button = 4; break;
        case WM_LBUTTONUP: RaiseMouse(kMouseUp, 1, c.wParam, c.lParam); return;
        case WM_RBUTTONUP: RaiseMouse(kMouseUp, 2, c.wParam, c.lParam); return;
        case WM_MBUTTONUP: RaiseMouse(kMouseUp, 4, c.wParam, c.lParam); return;
        case WM_MOUSEMOVE:
            RaiseMouse(kMouseMove, 0, c.wParam, c.lParam);
            if (shown_ != 1) ShowPicture(1);
            // A move over the button also starts hover tracking.
            TakeHoverRect();
            return;
        default: return;
        }
        // Press path: pressed picture, then open or close the list's drop-down (creating the list
        // if needed), then MouseDown.
        ShowPicture(2);
        long list = Handle32(List());
        OpenCombo(&list);
        RaiseMouse(kMouseDown, button, c.wParam, c.lParam);
    });
    button_.subclass().Watch(rt::control::kAllMessages, rt::control::Phase::Before);
}

void Qd_ComboBox_Text::ApplyFont() {
    // The surface builds the font handle, which is then sent to whichever of the edit and list
    // exist.
    surface().SetFont(font_.desc());
    for (HWND h : {text_.hwnd(), list_.hwnd()})
        if (h) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(surface().hfont()), TRUE);
}

void Qd_ComboBox_Text::ApplyTooltip() {
    // The tooltip is rebuilt on every call, including each change of `toolTip_`.
    if (tooltip_) DestroyWindow(std::exchange(tooltip_, nullptr));
    HWND owner = button_.hwnd() ? GetParent(button_.hwnd()) : nullptr;
    // There is no tooltip when the text is empty, when there is no button, or while the button
    // sits under the message-only holder.
    if (toolTip_.empty() || !owner || owner == holder_) return;
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
    if (!tooltip_) return;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // `TTF_SUBCLASS` lets the tooltip watch the button's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = owner;
    ti.uId = reinterpret_cast<UINT_PTR>(button_.hwnd());
    ti.lpszText = toolTip_.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- layout and painting -------------------------------------------------------------

void Qd_ComboBox_Text::Layout() {
    Raise(kResize);
    // Moves the constituents from the holder into the control's window; `MoveConstituents` does
    // nothing when they are already there.
    if (hWnd()) MoveConstituents(hWnd());
    const rt::control::Scale& sc = surface().scale();
    // The layout is computed in twips. At 15 twips per pixel the button is 21 × 15 = 315 twips
    // wide and 20 × 15 = 300 twips high.
    const combo::Layout l = combo::LayoutCombo(WidthTwips(), buttonVisible(), kButtonWidthPx * sc.twipsPerPixelX,
                                               kButtonHeightPx * sc.twipsPerPixelY);
    // The layout decides the height, so a size that does not match is corrected.
    if (WidthTwips() != static_cast<int>(l.width) || HeightTwips() != static_cast<int>(l.height))
        SetSize(static_cast<int>(l.width), static_cast<int>(l.height));   // lays out again
    PlaceConstituents(true, &l);
    Render();
    Refresh();
}

// When `all` is false only the list is placed, as `MakeList` does; `given` reuses a layout already
// computed.
void Qd_ComboBox_Text::PlaceConstituents(bool all, const combo::Layout* given) {
    const rt::control::Scale& sc = surface().scale();
    const combo::Layout l = given ? *given
                                  : combo::LayoutCombo(WidthTwips(), buttonVisible(), kButtonWidthPx * sc.twipsPerPixelX,
                                                       kButtonHeightPx * sc.twipsPerPixelY);
    // A constituent already in place is left alone: moving a combo box costs
    // milliseconds under Wine, and the control lays out several times as it
    // is loaded, activated and shown. (A drop-down combo box's window rect
    // holds its closed height, so its last placing is remembered instead.)
    auto place = [&](HWND h, const combo::Rect& r, int heightPx, RECT* placed) {
        if (!h) return;
        // Target rectangle in pixels. A non-negative `heightPx` overrides the layout height: 20
        // for the button, 200 for the list, while the edit (-1) keeps the layout's height.
        const RECT want{sc.ToPixelX(r.left), sc.ToPixelY(r.top), sc.ToPixelX(r.left) + sc.ToPixelX(r.width),
                        sc.ToPixelY(r.top) + (heightPx >= 0 ? heightPx : sc.ToPixelY(r.height))};
        RECT now{};
        if (placed) {
            now = *placed;
        } else {
            // Other windows are compared through their rectangle mapped from screen coordinates
            // into the parent's client coordinates.
            GetWindowRect(h, &now);
            MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&now), 2);
        }
        if (EqualRect(&now, &want)) return;
        MoveWindow(h, want.left, want.top, want.right - want.left, want.bottom - want.top, TRUE);
        // The list's rectangle is remembered only once it has actually been moved.
        if (placed) *placed = want;
    };
    if (all) place(button_.hwnd(), l.button, kButtonHeightPx, nullptr);
    place(list_.hwnd(), l.list, kListHeightPx, &listPlaced_);
    if (all) place(text_.hwnd(), l.text, -1, nullptr);
}

// Clears the surface and draws two nested outer boxes in `outer_` (which hover switches), then an
// inner box and a line at fixed twip offsets.
void Qd_ComboBox_Text::Render() {
    rt::control::Surface& s = surface();
    s.Cls();
    const double w = WidthTwips(), h = HeightTwips();
    const double tx = s.scale().twipsPerPixelX, ty = s.scale().twipsPerPixelY;
    s.Box(0, 0, w - tx, h - ty, outer_);                  // two pixels wide
    s.Box(tx, ty, w - 2 * tx, h - 2 * ty, outer_);
    // The inner box is 300 twips tall whatever the height. With a width of 2775 and 15 twips per
    // pixel, its right edge is at 22 + 2745 − 15 = 2752.
    s.Box(22, 22, 22 + (w - 30) - tx, 22 + 300 - ty, kInner);
    s.Line(32, 32, w - 40, 32, kLine);
}

void Qd_ComboBox_Text::ShowPicture(int index) {
    // `shown_` is stored even without a button surface, so `MakeButton` can show the right picture
    // once the button exists.
    shown_ = index;
    rt::control::Surface* s = button_.surface();
    if (!s) return;
    s->Cls();
    rt::control::PictureDraw d;
    // Pixels of the mask key colour are left unpainted.
    d.maskColour = skin::kMaskKey;
    s->PaintPicture(DropPicture(index).get(), d);
    s->Refresh();
}

void Qd_ComboBox_Text::Show() {
    // Enabled state is applied before layout.
    ApplyEnabled(hWnd(), enabled_);
    Layout();
}

LRESULT Qd_ComboBox_Text::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {   // the constituents go with the window: keep what they hold
        KeepContents();
        if (tooltip_) DestroyWindow(std::exchange(tooltip_, nullptr));
    }
    const LRESULT r = Control::WindowProc(msg, wParam, lParam);
    // After the base handles focus, it is passed on to the edit when the edit lives in this
    // window.
    if (msg == WM_SETFOCUS && text_.hwnd() && GetParent(text_.hwnd()) == hWnd()) SetFocus(text_.hwnd());
    return r;
}

// ---- text, picking, hover -------------------------------------------------------------

std::wstring Qd_ComboBox_Text::TextNow() const {
    // The live edit text when there is an edit, otherwise the saved copy.
    return text_.hwnd() ? WindowText(text_.hwnd()) : pending_.text;
}

void Qd_ComboBox_Text::SetText(const std::wstring& text) {
    // Setting the same text again changes nothing and raises no Change.
    if (text == TextNow()) return;
    if (text_.hwnd()) {
        settingText_ = true;
        SetWindowTextW(text_.hwnd(), text.c_str());
        settingText_ = false;
    } else {
        pending_.text = text;   // as an edit's new text: caret at the start
        pending_.selStart = pending_.selEnd = 0;
    }
    // Change is raised once here for both cases; the live case suppressed the edit's own
    // notification.
    Raise(kChange);
}

// Copies the selected item into the edit, raising Change if the text differs, then focuses the
// edit, selects all of it, restores the idle picture and raises Click.
void Qd_ComboBox_Text::Pick() {
    const LRESULT i = SendMessageW(list_.hwnd(), CB_GETCURSEL, 0, 0);
    if (i == CB_ERR) return;
    SetText(ItemText(list_.hwnd(), static_cast<int>(i)));
    if (!text_.hwnd()) return;   // a Change handler may have closed us
    SetFocus(text_.hwnd());
    EditBox(text_.hwnd()).SelectAll();
    ShowPicture(0);
    Raise(kClick);
}

void Qd_ComboBox_Text::TakeHoverRect() {
    if (!hWnd()) return;
    // The hover rectangle is in screen coordinates, the same as `GetCursorPos`.
    GetWindowRect(hWnd(), &hoverRect_);
    if (!hover_.enabled()) hover_.SetEnabled(true);
}

void Qd_ComboBox_Text::EndHover() {
    // Stops polling and restores the idle border colour and idle picture.
    hover_.SetEnabled(false);
    outer_ = kOuterIdle;
    if (buttonVisible()) ShowPicture(0);
    Render();
    Refresh();
}

void Qd_ComboBox_Text::HoverTick() {
    GetCursorPos(&cursorPos_);
    if (!EnabledNow(hWnd(), enabled_) || !hWnd()) {   // disabled: no hover look, no events
        EndHover();
        return;
    }
    // Edges count as outside: with left 100 and right 200, x = 100 is outside and x = 101 is
    // inside.
    const bool inside = hoverRect_.left < cursorPos_.x && cursorPos_.x < hoverRect_.right &&
                        hoverRect_.top < cursorPos_.y && cursorPos_.y < hoverRect_.bottom;
    long x = cursorPos_.x, y = cursorPos_.y;
    if (inside) {
        if (outer_ != kOuterHover) {
            outer_ = kOuterHover;
            Render();
            Refresh();
        }
        // MouseEnter is raised on every tick while the cursor stays inside, not only on entry,
        // with screen coordinates passed by reference.
        Raise(kMouseEnter, {Ref(x), Ref(y)});
    } else {
        // `EndHover` stops the timer, so MouseLeave is raised once.
        EndHover();
        Raise(kMouseLeave, {Ref(x), Ref(y)});
    }
}

// ---- input of the surface and the constituents ------------------------------------------

void Qd_ComboBox_Text::RaiseMouse(DISPID id, int button, WPARAM wParam, LPARAM lParam) {
    const rt::control::Scale& sc = surface().scale();
    // A button of 0 (a move) takes the held buttons from `wParam`. Alt is added from live state
    // because `wParam` does not carry it. The coordinates are the constituent's client position,
    // sign-extended and converted to units.
    members::RaiseMouse(*this, id, button ? button : rt::control::ButtonMaskOf(wParam),
                         rt::control::ShiftMaskOf(wParam, GetKeyState(VK_MENU) < 0),
                         sc.ToUnitsX(static_cast<short>(LOWORD(lParam))), sc.ToUnitsY(static_cast<short>(HIWORD(lParam))));
}

void Qd_ComboBox_Text::OnMouseDown(const rt::control::MouseArgs& a) {
    members::RaiseMouse(*this, kMouseDown, a.button, a.shift, a.x, a.y);
}
void Qd_ComboBox_Text::OnMouseUp(const rt::control::MouseArgs& a) {
    members::RaiseMouse(*this, kMouseUp, a.button, a.shift, a.x, a.y);
}
// Moves over the surface also reset the button picture, start hover tracking and lay out again;
// `PlaceConstituents` leaves windows that are already in place alone.
void Qd_ComboBox_Text::OnMouseMove(const rt::control::MouseArgs& a) {
    members::RaiseMouse(*this, kMouseMove, a.button, a.shift, a.x, a.y);
    if (!hWnd()) return;
    if (buttonVisible() && shown_ != 0) ShowPicture(0);
    TakeHoverRect();
    Layout();
}
void Qd_ComboBox_Text::OnDblClick() { Raise(kDblClick); }
void Qd_ComboBox_Text::OnKeyDown(std::int16_t& keyCode, int shift) { RaiseKey(*this, kKeyDown, keyCode, shift); }
void Qd_ComboBox_Text::OnKeyUp(std::int16_t& keyCode, int shift) { RaiseKey(*this, kKeyUp, keyCode, shift); }
void Qd_ComboBox_Text::OnKeyPress(std::int16_t& keyAscii) { RaiseKeyPress(*this, kKeyPress, keyAscii); }

// ---- members ------------------------------------------------------------------------------

namespace {

// A window of the system's combo box class (or a class built on it), never
// the broadcast handles nor a window of another kind.
bool IsComboBoxWindow(HWND h) {
    // Rejects null, the broadcast and topmost pseudo handles, and dead windows. The class name is
    // compared case-insensitively.
    if (!h || h == HWND_BROADCAST || h == HWND_TOPMOST || !IsWindow(h)) return false;
    wchar_t name[16] = {};
    return RealGetWindowClassW(h, name, 16) && lstrcmpiW(name, L"ComboBox") == 0;
}

}  // namespace

STDMETHODIMP Qd_ComboBox_Text::OpenCombo(long* chWnd) {
    if (!chWnd) return E_POINTER;
    HWND h = reinterpret_cast<HWND>(static_cast<LONG_PTR>(*chWnd));
    // A handle that is not a combo box is ignored, and the call still succeeds.
    if (!IsComboBoxWindow(h)) return S_OK;   // nothing to toggle
    const bool dropped = SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0) != 0;
    // Toggles: a dropped list is closed, a closed one is opened.
    SendMessageW(h, CB_SHOWDROPDOWN, dropped ? FALSE : TRUE, 0);
    return S_OK;
}

STDMETHODIMP Qd_ComboBox_Text::GetDropdownWidth(long* result) {
    // Makes the list if needed; `CB_ERR` is reported as 0.
    const LRESULT w = SendMessageW(List(), CB_GETDROPPEDWIDTH, 0, 0);
    return Out(result, w == CB_ERR ? 0 : w);
}

STDMETHODIMP Qd_ComboBox_Text::SetDropdownWidth(long* newWidthPixel, VARIANT_BOOL* result) {
    if (!newWidthPixel) return E_POINTER;
    const LRESULT r = SendMessageW(List(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(*newWidthPixel), 0);
    // Only an accepted width is kept, so `MakeList` can reapply it when the list is recreated.
    if (r != CB_ERR) droppedWidth_ = *newWidthPixel;
    return Out(result, Bool(r != CB_ERR));
}

STDMETHODIMP Qd_ComboBox_Text::get_ComboxText(ButtonType* v) { return Out(v, look_); }
STDMETHODIMP Qd_ComboBox_Text::put_ComboxText(ButtonType* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        look_ = *v;
        // An existing button is only shown or hidden. Otherwise one is made once the look shows it
        // and an edit exists, and its tooltip is attached.
        if (button_.hwnd()) {
            ShowWindow(button_.hwnd(), buttonVisible() ? SW_SHOWNA : SW_HIDE);
        } else if (buttonVisible() && text_.hwnd()) {
            MakeButton(GetParent(text_.hwnd()));
            ApplyTooltip();
        }
        Layout();
        PropertyChanged(L"ComboxText");
        return S_OK;
    });
}

HRESULT Qd_ComboBox_Text::SetColour(rt::control::OleColour* fields[], int count, const OLE_COLOR* v,
                                    const wchar_t* name) {
    // Shared by the colour setters: `fields` lists the members one property drives, and `count` is
    // their number.
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        const HRESULT hr = CheckColour(*v, IID__Qd_ComboBox_Text);
        if (SUCCEEDED(hr)) {
            // On success the value goes into every listed field, then the brush, the backgrounds,
            // the button picture and the edit are all redrawn. `PropertyChanged` is raised whether
            // or not the value was accepted.
            for (int i = 0; i < count; ++i) *fields[i] = *v;
            textBrush_.reset(CreateSolidBrush(rt::control::ResolveColour(textBack_)));
            surface().SetBackColour(surfaceBack_);
            if (button_.surface()) button_.surface()->SetBackColour(buttonBack_);
            ShowPicture(shown_);
            Render();
            Refresh();
            if (text_.hwnd()) InvalidateRect(text_.hwnd(), nullptr, TRUE);
        }
        PropertyChanged(name);
        return hr;
    });
}

STDMETHODIMP Qd_ComboBox_Text::get_BackColor(OLE_COLOR* v) { return Out(v, textBack_); }
STDMETHODIMP Qd_ComboBox_Text::put_BackColor(OLE_COLOR* v) {
    // BackColor drives the edit, the surface and the button together; the getter returns the
    // edit's colour.
    rt::control::OleColour* fields[] = {&textBack_, &surfaceBack_, &buttonBack_};
    return SetColour(fields, 3, v, L"BackColor");
}
STDMETHODIMP Qd_ComboBox_Text::get_ForeColor(OLE_COLOR* v) { return Out(v, fore_); }
STDMETHODIMP Qd_ComboBox_Text::put_ForeColor(OLE_COLOR* v) {
    rt::control::OleColour* fields[] = {&fore_};
    return SetColour(fields, 1, v, L"ForeColor");
}

STDMETHODIMP Qd_ComboBox_Text::get_Alignment(QdComAlignment* v) { return Out(v, alignment_); }
STDMETHODIMP Qd_ComboBox_Text::put_Alignment(QdComAlignment* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        const short a = static_cast<short>(*v);
        HRESULT hr = S_OK;
        // Values that do not fit a short are rejected by comparing with the truncated copy; for
        // example, 65536 truncates to 0, which differs, so it is invalid.
        if (static_cast<long>(*v) != a || a < Left_Justify || a > Center_Justify) {
            hr = InvalidValue();
        } else if (a != alignment_) {
            alignment_ = a;
            // An edit takes its alignment at creation: make the constituents afresh.
            if (text_.hwnd()) MoveConstituents(Home(), true);
            Layout();
        }
        PropertyChanged(L"Alignment");
        return hr;
    });
}

STDMETHODIMP Qd_ComboBox_Text::get_Font(Font** v) { return font_.Get(v); }
STDMETHODIMP Qd_ComboBox_Text::putref_Font(Font* v) {
    const HRESULT hr = font_.Set(v);
    // `fontSize_` follows the new font's size so FontSize and Font agree.
    if (SUCCEEDED(hr)) fontSize_ = static_cast<float>(font_.desc().size);
    PropertyChanged(L"Font");
    return FAILED(hr) ? rt::com::Error(hr, L"Not a font", IID__Qd_ComboBox_Text) : S_OK;
}

STDMETHODIMP Qd_ComboBox_Text::get_FontSize(float* v) { return Out(v, fontSize_); }
STDMETHODIMP Qd_ComboBox_Text::put_FontSize(float* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        HRESULT hr = S_OK;
        if (!TakesFontSize(*v)) {
            hr = InvalidValue();
        } else {
            rt::control::FontDesc f = font_.desc();
            // Accepted sizes are bounded, and `fontSize_` records the bounded value, not the
            // requested one.
            f.size = rt::control::BoundedFontPoints(*v);
            font_.SetDesc(f);
            fontSize_ = static_cast<float>(f.size);
        }
        PropertyChanged(L"FontSize");
        return hr;
    });
}

STDMETHODIMP Qd_ComboBox_Text::get_PasswordChar(BSTR* v) { return OutText(v, passwordChar_); }
STDMETHODIMP Qd_ComboBox_Text::put_PasswordChar(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        const std::wstring c = Text(*v);
        HRESULT hr = S_OK;
        // Zero or one character; an empty string clears the password character, passed as 0.
        if (c.size() > 1) {
            hr = InvalidValue();
        } else {
            passwordChar_ = c;
            EditBox(Edit()).SetPasswordChar(c.empty() ? 0 : c[0]);
        }
        PropertyChanged(L"PasswordChar");
        return hr;
    });
}

STDMETHODIMP Qd_ComboBox_Text::get_hWnd(long* v) { return Out(v, Handle32(hWnd())); }
// Creating the list on demand, so the handle can be passed to `OpenCombo`.
STDMETHODIMP Qd_ComboBox_Text::get_ChWnd(long* v) { return Out(v, Handle32(List())); }

STDMETHODIMP Qd_ComboBox_Text::AddItem(BSTR item, VARIANT index) {
    return rt::com::Guard([&] {
        const std::wstring t = Text(item);
        // An omitted optional argument arrives as VT_ERROR with `DISP_E_PARAMNOTFOUND` and means
        // "append".
        const bool last = index.vt == VT_ERROR && index.scode == DISP_E_PARAMNOTFOUND;
        short i = 0;
        if (!last) {
            const HRESULT hr = IndexOf(index, i);
            if (FAILED(hr)) return hr;
        }
        if (!list_.hwnd()) {
            // Items wait for the list, made when anything else asks for it
            // (a form filling its lists as it loads makes none).
            auto& items = pending_.items;
            // Queued items accept indexes 0 to the queue size, where the size means append.
            if (!last && (i < 0 || static_cast<size_t>(i) > items.size())) return InvalidCall();
            const size_t at = last ? items.size() : static_cast<size_t>(i);
            items.emplace(items.begin() + static_cast<std::ptrdiff_t>(at), t, 0);
            // Inserting at or before the queued current item shifts it; for example, current 2
            // with an insert at 1 becomes 3. Queued items carry data 0.
            if (pending_.current != CB_ERR && static_cast<LRESULT>(at) <= pending_.current) ++pending_.current;
            return S_OK;
        }
        if (last) {
            SendMessageW(List(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
            return S_OK;
        }
        const LRESULT n = SendMessageW(List(), CB_GETCOUNT, 0, 0);
        // An index equal to the count is allowed and appends.
        if (i < 0 || i > n) return InvalidCall();
        SendMessageW(List(), CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(t.c_str()));
        return S_OK;
    });
}

STDMETHODIMP Qd_ComboBox_Text::RemoveItem(VARIANT index) {
    return rt::com::Guard([&] {
        short i = 0;
        // `List()` creates the list first, flushing queued items, so removal also sees them; an
        // index the list rejects becomes an invalid call.
        const HRESULT hr = IndexOf(index, i);
        if (FAILED(hr)) return hr;
        if (SendMessageW(List(), CB_DELETESTRING, i, 0) == CB_ERR) return InvalidCall();
        return S_OK;
    });
}

STDMETHODIMP Qd_ComboBox_Text::Clear() {
    SendMessageW(List(), CB_RESETCONTENT, 0, 0);
    return S_OK;
}

// Both create the list on demand, flushing queued items; ListIndex is -1 (`CB_ERR`) when nothing
// is selected.
STDMETHODIMP Qd_ComboBox_Text::get_ListCount(long* v) { return Out(v, SendMessageW(List(), CB_GETCOUNT, 0, 0)); }
STDMETHODIMP Qd_ComboBox_Text::get_ListIndex(long* v) { return Out(v, SendMessageW(List(), CB_GETCURSEL, 0, 0)); }

HRESULT Qd_ComboBox_Text::ListIndexError() const {
    return rt::com::Error(CTL_E_INVALIDPROPERTYARRAYINDEX, L"Invalid property array index", IID__Qd_ComboBox_Text);
}

STDMETHODIMP Qd_ComboBox_Text::get_list(short index, BSTR* v) {
    if (!v) return E_POINTER;
    // Index checked against the live count before the text is read.
    if (index < 0 || index >= SendMessageW(List(), CB_GETCOUNT, 0, 0)) return ListIndexError();
    return rt::com::Guard([&] { return OutText(v, ItemText(List(), index)); });
}
STDMETHODIMP Qd_ComboBox_Text::put_list(short index, BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        HWND l = List();
        HRESULT hr = S_OK;
        if (index < 0 || index >= SendMessageW(l, CB_GETCOUNT, 0, 0)) {
            hr = ListIndexError();
        } else {
            const std::wstring t = Text(*v);
            // The item is replaced by delete and insert, so its data and whether it was selected
            // are carried over by hand.
            const LRESULT data = SendMessageW(l, CB_GETITEMDATA, index, 0);
            const LRESULT current = SendMessageW(l, CB_GETCURSEL, 0, 0);
            SendMessageW(l, CB_DELETESTRING, index, 0);
            SendMessageW(l, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(t.c_str()));
            SendMessageW(l, CB_SETITEMDATA, index, data);
            if (current == index) SendMessageW(l, CB_SETCURSEL, index, 0);
        }
        PropertyChanged(L"List");
        return hr;
    });
}

STDMETHODIMP Qd_ComboBox_Text::get_ItemData(short index, long* v) {
    if (!v) return E_POINTER;
    if (index < 0 || index >= SendMessageW(List(), CB_GETCOUNT, 0, 0)) return ListIndexError();
    return Out(v, SendMessageW(List(), CB_GETITEMDATA, index, 0));
}
// `PropertyChanged` is raised even when the index is rejected.
STDMETHODIMP Qd_ComboBox_Text::put_ItemData(short index, long* v) {
    if (!v) return E_POINTER;
    HRESULT hr = S_OK;
    if (index < 0 || index >= SendMessageW(List(), CB_GETCOUNT, 0, 0)) hr = ListIndexError();
    else SendMessageW(List(), CB_SETITEMDATA, index, static_cast<LPARAM>(*v));
    PropertyChanged(L"ItemData");
    return hr;
}

STDMETHODIMP Qd_ComboBox_Text::get_LinkItem(BSTR* v) { return OutText(v, linkItem_); }
STDMETHODIMP Qd_ComboBox_Text::put_LinkItem(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        linkItem_ = Text(*v);
        PropertyChanged(L"LinkItem");
        return S_OK;
    });
}

STDMETHODIMP Qd_ComboBox_Text::get_SelText(BSTR* v) {
    return rt::com::Guard([&] {
        // Starts from the saved selection and uses the live one when there is an edit. Both ends
        // are clamped to the text, and the end is kept from preceding the start: in "abc", a
        // selection of 5..1 yields empty, and 1..2 yields "b".
        DWORD a = pending_.selStart, b = pending_.selEnd;
        if (text_.hwnd()) EditBox(text_.hwnd()).GetSel(a, b);
        const std::wstring t = TextNow();
        a = std::min<DWORD>(a, static_cast<DWORD>(t.size()));
        b = std::min<DWORD>(std::max(a, b), static_cast<DWORD>(t.size()));
        return OutText(v, std::wstring_view(t).substr(a, b - a));
    });
}
STDMETHODIMP Qd_ComboBox_Text::put_SelText(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        const std::wstring t = Text(*v);
        // `Edit()` creates the edit if needed before its selection is replaced.
        EditBox(Edit()).ReplaceSel(t, true);
        PropertyChanged(L"SelText");
        return S_OK;
    });
}

STDMETHODIMP Qd_ComboBox_Text::get_Text(BSTR* v) {
    return rt::com::Guard([&] { return OutText(v, TextNow()); });
}
STDMETHODIMP Qd_ComboBox_Text::put_Text(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        SetText(Text(*v));
        PropertyChanged(L"Text");
        return S_OK;
    });
}

STDMETHODIMP Qd_ComboBox_Text::get_ToolTipText(BSTR* v) { return OutText(v, toolTip_); }
STDMETHODIMP Qd_ComboBox_Text::put_ToolTipText(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        toolTip_ = Text(*v);
        ApplyTooltip();
        PropertyChanged(L"ToolTipText");
        return S_OK;
    });
}

// Combines the window's state with the stored flag.
STDMETHODIMP Qd_ComboBox_Text::get_Enabled(VARIANT_BOOL* v) { return Out(v, Bool(EnabledNow(hWnd(), enabled_))); }
STDMETHODIMP Qd_ComboBox_Text::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        enabled_ = *v != VARIANT_FALSE;
        ApplyEnabled(hWnd(), enabled_);
        // Disabling drops any hover look at once rather than waiting for the next tick.
        if (!enabled_ && (hover_.enabled() || outer_ != kOuterIdle)) EndHover();
        PropertyChanged(L"Enabled");
        return S_OK;
    });
}

STDMETHODIMP Qd_ComboBox_Text::DataBind(IDispatch** source, BSTR* field, VARIANT* result) {
    if (!source || !field) return E_POINTER;
    return rt::com::Guard([&] {
        // Only the source and field are stored; `result` is emptied if given.
        dataSource_ = *source;
        dataField_ = Text(*field);
        if (result) VariantInit(result);
        return S_OK;
    });
}

// ---- stored properties ----------------------------------------------------------------------

void Qd_ComboBox_Text::InitProperties() { SetText(ambient().DisplayName()); }

void Qd_ComboBox_Text::ReadProperties(rt::control::PropertyReader& in) {
    // A stored colour that is not a valid OLE colour falls back to the default.
    auto colour = [&](const wchar_t* key, rt::control::OleColour def) {
        const rt::control::OleColour c = in.ReadColour(key, def);
        return rt::control::IsValidOleColour(c) ? c : def;
    };
    rt::control::FontDesc f = in.ReadFont(L"Font", ambient().Font());
    // A stored FontSize overrides the font's own size when acceptable, and the result is bounded
    // either way.
    const float size = in.ReadSingle(L"FontSize", 9);
    if (TakesFontSize(size)) f.size = size;
    f.size = rt::control::BoundedFontPoints(f.size);
    font_.SetDesc(f);
    fontSize_ = static_cast<float>(f.size);
    fore_ = colour(L"ForeColor", 0x80000008);
    surfaceBack_ = colour(L"BackColor", 0x80000005);
    // One stored BackColor feeds all three back-colour fields.
    buttonBack_ = colour(L"BackColor", 0x80000005);
    textBack_ = colour(L"BackColor", 0x80000005);
    textBrush_.reset(CreateSolidBrush(rt::control::ResolveColour(textBack_)));
    surface().SetBackColour(surfaceBack_);
    if (button_.surface()) button_.surface()->SetBackColour(buttonBack_);
    const short a = in.ReadInteger(L"Alignment", Left_Justify);
    // An out-of-range stored alignment leaves the current one unchanged.
    if (a != alignment_ && a >= Left_Justify && a <= Center_Justify) {
        alignment_ = a;
        if (text_.hwnd()) MoveConstituents(Home(), true);
    }
    // SelText replaces the current selection before Text is read, so a stored Text that differs
    // then replaces the whole text and raises Change.
    const std::wstring sel = in.ReadString(L"SelText", L"");
    if (text_.hwnd()) {
        EditBox(text_.hwnd()).ReplaceSel(sel, false);
    } else {   // as the edit would: the selection becomes the text, the caret after it
        // Pending case: text "Text1" with selection 0..0 and SelText "ab" becomes "abText1", with
        // the caret at 2.
        const size_t from = std::min<size_t>(std::min(pending_.selStart, pending_.selEnd), pending_.text.size());
        const size_t to = std::min<size_t>(std::max(pending_.selStart, pending_.selEnd), pending_.text.size());
        pending_.text.replace(from, to - from, sel);
        pending_.selStart = pending_.selEnd = static_cast<DWORD>(from + sel.size());
    }
    SetText(in.ReadString(L"Text", L"Text1"));
    const std::wstring pw = in.ReadString(L"PasswordChar", L"");
    // Only the first character is kept.
    passwordChar_ = pw.substr(0, 1);
    EditBox(text_.hwnd()).SetPasswordChar(passwordChar_.empty() ? 0 : passwordChar_[0]);
    toolTip_ = in.ReadString(L"ToolTipText", L"");
    ApplyTooltip();
    ButtonType look = static_cast<ButtonType>(in.ReadLong(L"ComboxText", TextBox));
    // Goes through the setter so the button is made or hidden and the control is laid out.
    put_ComboxText(&look);
    enabled_ = in.ReadBool(L"Enabled", true);
    ApplyEnabled(hWnd(), enabled_);
}

void Qd_ComboBox_Text::WriteProperties(rt::control::PropertyWriter& out) {
    out.WriteFont(L"Font", font_.desc(), ambient().Font());
    // Each key matches one that `ReadProperties` reads; the three BackColor fields are written
    // under the same key, which is read back into all three.
    out.WriteSingle(L"FontSize", fontSize_, 0);
    out.WriteColour(L"ForeColor", fore_, 0x80000008);
    out.WriteColour(L"BackColor", surfaceBack_, 0x80000005);
    out.WriteColour(L"BackColor", buttonBack_, 0x80000005);
    out.WriteColour(L"BackColor", textBack_, 0x80000005);
    out.WriteInteger(L"Alignment", alignment_, Left_Justify);
    std::wstring sel;
    {
        BSTR b = nullptr;
        // SelText is taken through `get_SelText`; on failure an empty string is stored.
        if (SUCCEEDED(get_SelText(&b))) sel = Text(b);
        SysFreeString(b);
    }
    out.WriteString(L"SelText", sel, L"");
    out.WriteString(L"Text", TextNow(), L"Text1");
    out.WriteString(L"PasswordChar", passwordChar_, L"");
    out.WriteString(L"ToolTipText", toolTip_, L"");
    out.WriteLong(L"ComboxText", look_, TextBox);
    // Stores the combined state that `get_Enabled` reports.
    out.WriteBool(L"Enabled", EnabledNow(hWnd(), enabled_), true);
}

}  // namespace kaldrien
