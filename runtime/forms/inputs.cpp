// Controls that take input: list and combo boxes, text box, check box and
// command button.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "runtime/forms/controls_internal.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {

// ---------------------------------------------------------------- ListBox / ComboBox

ListBox::ListBox(Form& form, Control* container, const Block& block, bool combo)
    : Control(form, container, block), combo_(combo) {
    // Sorting is a window style fixed at creation, so every item added later is placed in sorted
    // order rather than at the index given.
    const bool sorted = block.Bool(L"Sorted", false);
    if (combo_) {
        // Style 2 is a drop-down list without an edit field, 1 is a simple combo, and anything
        // else is a drop-down combo.
        const auto style = block.Int(L"Style", 0);
        DWORD s = WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL;
        s |= style == 2 ? CBS_DROPDOWNLIST : style == 1 ? CBS_SIMPLE : CBS_DROPDOWN;
        if (sorted) s |= CBS_SORT;
        CreateChildWindow(L"COMBOBOX", L"", s);
        // A combo's window height includes its dropped list, so the drop-down styles get 160 extra
        // pixels beyond the designed height.
        if (hwnd_ && style != 1)  // room for the drop-down list
            SetWindowPos(hwnd_, nullptr, 0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top + 160,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // LBS_NOTIFY makes the list send the selection, double-click and focus notifications that
        // OnCommand turns into events. LBS_NOINTEGRALHEIGHT keeps the designed height exactly.
        DWORD s = WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        if (sorted) s |= LBS_SORT;
        CreateChildWindow(L"LISTBOX", L"", s, WS_EX_CLIENTEDGE);
    }
    for (const Value* v : block.FindAll(L"List"))
        if (auto* s = std::get_if<std::wstring>(v)) AddItem(*s);
    const auto data = block.FindAll(L"ItemData");
    // Each ItemData entry goes to the item at the same position. An entry that is not an integer
    // is skipped but still uses up its position.
    for (size_t i = 0; i < data.size(); ++i)
        if (auto* d = std::get_if<std::int64_t>(data[i])) SetItemData(static_cast<int>(i), static_cast<LONG_PTR>(*d));
    // The edit text of a combo is set after the items are loaded.
    if (combo_ && hwnd_) SetWindowTextW(hwnd_, block.String(L"Text").c_str());
}

void ListBox::AddItem(const std::wstring& item, int index) {
    if (!hwnd_) return;
    // msg picks the list-box or combo-box form of each message. A negative index appends, or sorts
    // in when the window is sorted; otherwise the item is inserted at that index.
    if (index < 0) SendMessageW(hwnd_, msg(LB_ADDSTRING, CB_ADDSTRING), 0, reinterpret_cast<LPARAM>(item.c_str()));
    else SendMessageW(hwnd_, msg(LB_INSERTSTRING, CB_INSERTSTRING), index, reinterpret_cast<LPARAM>(item.c_str()));
}

void ListBox::RemoveItem(int index) {
    if (hwnd_) SendMessageW(hwnd_, msg(LB_DELETESTRING, CB_DELETESTRING), index, 0);
}

void ListBox::Clear() {
    if (hwnd_) SendMessageW(hwnd_, msg(LB_RESETCONTENT, CB_RESETCONTENT), 0, 0);
}

std::wstring ListBox::List(int index) const {
    if (!hwnd_) return {};
    // An index out of range yields a negative length and returns an empty string.
    const LRESULT n = SendMessageW(hwnd_, msg(LB_GETTEXTLEN, CB_GETLBTEXTLEN), index, 0);
    if (n < 0) return {};
    // The buffer has one extra character for the terminating null the control writes, and is then
    // trimmed back.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(hwnd_, msg(LB_GETTEXT, CB_GETLBTEXT), index, reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

// The item is removed and reinserted at the same index, then its item data and selection are
// restored. An index out of range does nothing.
void ListBox::SetList(int index, const std::wstring& text) {
    if (!hwnd_ || index < 0 || index >= ListCount()) return;
    const LONG_PTR data = ItemData(index);
    const bool selected = ListIndex() == index;
    RemoveItem(index);
    AddItem(text, index);
    SetItemData(index, data);
    // Selecting directly, rather than through SetListIndex, keeps the replacement from raising
    // Click.
    if (selected) SendMessageW(hwnd_, msg(LB_SETCURSEL, CB_SETCURSEL), index, 0);
}

int ListBox::ListCount() const {
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, msg(LB_GETCOUNT, CB_GETCOUNT), 0, 0)) : 0;
}

int ListBox::ListIndex() const {
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, msg(LB_GETCURSEL, CB_GETCURSEL), 0, 0)) : -1;
}

void ListBox::SetListIndex(int index) {
    // -1 clears the selection; any other index out of range is ignored.
    if (!hwnd_ || index < -1 || index >= ListCount()) return;
    const int before = ListIndex();
    SendMessageW(hwnd_, msg(LB_SETCURSEL, CB_SETCURSEL), index, 0);
    // A combo raises Click only when the selection changes. A list box raises it on every
    // assignment, even to the same index.
    if (before != index || !combo_) Raise(L"Click");
}

LONG_PTR ListBox::ItemData(int index) const {
    if (!hwnd_) return 0;
    const LRESULT r = SendMessageW(hwnd_, msg(LB_GETITEMDATA, CB_GETITEMDATA), index, 0);
    // LB_ERR and CB_ERR are both -1, and an error reads as 0.
    return r == LB_ERR ? 0 : r;
}

void ListBox::SetItemData(int index, LONG_PTR data) {
    if (hwnd_) SendMessageW(hwnd_, msg(LB_SETITEMDATA, CB_SETITEMDATA), index, data);
}

std::wstring ListBox::Text() const {
    // A combo's text is its edit text. A list box's text is the selected item's text, or empty
    // when nothing is selected.
    if (combo_) return WindowText(hwnd_);
    const int i = ListIndex();
    return i < 0 ? std::wstring() : List(i);
}

void ListBox::SetText(const std::wstring& text) {
    if (!hwnd_) return;
    if (combo_) {
        SetWindowTextW(hwnd_, text.c_str());
        return;
    }
    // A start of -1 searches the whole list for a case-insensitive exact match. When there is no
    // match, the selection is left as it was.
    const LRESULT i = SendMessageW(hwnd_, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(text.c_str()));
    if (i != LB_ERR) SetListIndex(static_cast<int>(i));
}

LRESULT ListBox::OnCommand(UINT code) {
    // Selecting from code does not produce a SELCHANGE notification, so this Click does not repeat
    // the one SetListIndex raises.
    if (code == (combo_ ? CBN_SELCHANGE : LBN_SELCHANGE)) Raise(L"Click");
    else if (code == (combo_ ? CBN_DBLCLK : LBN_DBLCLK)) Raise(L"DblClick");
    else if (combo_ && code == CBN_EDITCHANGE) Raise(L"Change");
    else if (code == (combo_ ? CBN_SETFOCUS : LBN_SETFOCUS)) Raise(L"GotFocus");
    else if (code == (combo_ ? CBN_KILLFOCUS : LBN_KILLFOCUS)) Raise(L"LostFocus");
    return 0;
}

std::optional<Variant> ListBox::GetProperty(const std::wstring& name) {
    const std::wstring n = UpperKey(name);
    if (n == L"LISTCOUNT") return Variant(ListCount());
    if (n == L"LISTINDEX") return Variant(ListIndex());
    if (n == L"TEXT") return Variant(Text());
    return Control::GetProperty(name);
}

bool ListBox::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    if (n == L"LISTINDEX") {
        // A non-integer value is rejected. An integer out of range is accepted, returns true and
        // is ignored by SetListIndex.
        const auto i = value.ToInt32();
        if (!i) return false;
        SetListIndex(*i);
        return true;
    }
    if (n == L"TEXT") { SetText(value.ToString()); return true; }
    return Control::SetProperty(name, value);
}

bool ComboBox::HasFocus() const { return Control::HasFocus(); }

// CB_GETDROPPEDSTATE returns nonzero while the list is open.
bool ComboBox::DroppedDown() const { return hwnd_ && SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0); }

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    multiLine_ = block.Bool(L"MultiLine", false);
    // ScrollBars bit 1 adds the horizontal bar and bit 2 the vertical one, so 3 adds both. A
    // single-line box ignores the setting.
    const auto bars = block.Int(L"ScrollBars", 0);
    DWORD s = WS_TABSTOP;
    if (multiLine_) {
        // ES_WANTRETURN makes Enter insert a newline instead of going to the dialog's default
        // button.
        s |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
        if (bars & 1) s |= WS_HSCROLL | ES_AUTOHSCROLL;
        if (bars & 2) s |= WS_VSCROLL;
    } else {
        s |= ES_AUTOHSCROLL;
    }
    const auto align = block.Int(L"Alignment", 0);
    if (align == 1) s |= ES_RIGHT;
    if (align == 2) s |= ES_CENTER;
    if (block.Bool(L"Locked", false)) s |= ES_READONLY;
    const std::wstring pw = block.String(L"PasswordChar");
    // Only the first character of PasswordChar is used, and only in a single-line box.
    if (!pw.empty() && !multiLine_) s |= ES_PASSWORD;
    std::wstring text = block.String(L"Text");
    // Single-line text is cut at the first CR or LF, so "ab\r\ncd" becomes "ab". Text with
    // neither, where find returns npos, is kept whole.
    if (!multiLine_) text = text.substr(0, text.find_first_of(L"\r\n"));
    // BorderStyle defaults to 1, which gives a sunken edge; 0 gives no edge.
    CreateChildWindow(L"EDIT", text, s, block.Int(L"BorderStyle", 1) ? WS_EX_CLIENTEDGE : 0);
    if (!pw.empty() && !multiLine_ && hwnd_) SendMessageW(hwnd_, EM_SETPASSWORDCHAR, pw[0], 0);
    // A MaxLength of 0 or less means no limit.
    SetMaxLength(static_cast<int>(block.Int(L"MaxLength", 0)));
}

std::wstring TextBox::Text() const { return WindowText(hwnd_); }
void TextBox::SetText(const std::wstring& text) {
    if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}
bool TextBox::Locked() const { return hwnd_ && (GetWindowLongW(hwnd_, GWL_STYLE) & ES_READONLY); }
void TextBox::SetLocked(bool on) {
    if (hwnd_) SendMessageW(hwnd_, EM_SETREADONLY, on, 0);
}
int TextBox::MaxLength() const {
    if (!hwnd_) return 0;
    const auto n = static_cast<int>(SendMessageW(hwnd_, EM_GETLIMITTEXT, 0, 0));
    // A limit of 0x7FFFFFFE or more reads as 0, the same encoding SetMaxLength uses for no limit.
    return n >= 0x7FFFFFFE ? 0 : n;
}
void TextBox::SetMaxLength(int n) {
    if (hwnd_) SendMessageW(hwnd_, EM_SETLIMITTEXT, n <= 0 ? 0x7FFFFFFE : n, 0);
}
int TextBox::SelStart() const {
    DWORD a = 0, b = 0;
    if (hwnd_) SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return static_cast<int>(a);
}
int TextBox::SelLength() const {
    DWORD a = 0, b = 0;
    if (hwnd_) SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    // EM_GETSEL fills in the start and end positions, and the length is their difference.
    return static_cast<int>(b - a);
}
std::wstring TextBox::SelText() const {
    const std::wstring t = Text();
    const auto a = static_cast<size_t>(SelStart());
    // A start at or beyond the end gives empty text; substr also trims the length at the end of
    // the text.
    return a >= t.size() ? std::wstring() : t.substr(a, static_cast<size_t>(SelLength()));
}
void TextBox::SetSelStart(int v) {
    if (!hwnd_) return;
    // The start is clamped to [0, length] and the caret is placed there, which collapses any
    // selection.
    v = std::clamp(v, 0, static_cast<int>(Text().size()));
    SendMessageW(hwnd_, EM_SETSEL, v, v);
}
void TextBox::SetSelLength(int v) {
    if (!hwnd_) return;
    const int a = SelStart();
    // The selection grows from the current start. A negative length counts as 0, and the end is
    // cut at the text's end: start 3 with length 10 in 8 characters selects 3 to 8.
    const int end = std::clamp(a + std::max(0, v), a, static_cast<int>(Text().size()));
    SendMessageW(hwnd_, EM_SETSEL, a, end);
}
void TextBox::SetSelText(const std::wstring& text) {
    // TRUE makes the replacement undoable. With an empty selection, the text is inserted at the
    // caret.
    if (hwnd_) SendMessageW(hwnd_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT TextBox::OnCommand(UINT code) {
    if (code == EN_CHANGE) Raise(L"Change");
    else if (code == EN_SETFOCUS) Raise(L"GotFocus");
    else if (code == EN_KILLFOCUS) Raise(L"LostFocus");
    return 0;
}

std::optional<Variant> TextBox::GetProperty(const std::wstring& name) {
    const std::wstring n = UpperKey(name);
    if (n == L"TEXT") return Variant(Text());
    if (n == L"LOCKED") return Variant(Locked());
    if (n == L"MAXLENGTH") return Variant(MaxLength());
    if (n == L"SELSTART") return Variant(SelStart());
    if (n == L"SELLENGTH") return Variant(SelLength());
    if (n == L"SELTEXT") return Variant(SelText());
    return Control::GetProperty(name);
}

bool TextBox::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    if (n == L"TEXT") { SetText(value.ToString()); return true; }
    if (n == L"SELTEXT") { SetSelText(value.ToString()); return true; }
    if (n == L"LOCKED") {
        const auto b = value.ToBool();
        if (!b) return false;
        SetLocked(*b);
        return true;
    }
    // These three properties share one integer conversion. A non-integer value is rejected before
    // any of them changes.
    if (n == L"MAXLENGTH" || n == L"SELSTART" || n == L"SELLENGTH") {
        const auto i = value.ToInt32();
        if (!i) return false;
        if (n == L"MAXLENGTH") SetMaxLength(*i);
        else if (n == L"SELSTART") SetSelStart(*i);
        else SetSelLength(*i);
        return true;
    }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- CheckBox

CheckBox::CheckBox(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    // BS_3STATE does not toggle by itself when clicked. OnCommand changes the state through
    // SetValue, so Click is raised exactly once.
    CreateChildWindow(L"BUTTON", block.String(L"Caption", block.name), BS_3STATE | WS_TABSTOP);
    // The stored Value is clamped to 0 to 2: unchecked, checked, grayed.
    if (hwnd_) SendMessageW(hwnd_, BM_SETCHECK, std::clamp<std::int64_t>(block.Int(L"Value", 0), 0, 2), 0);
}

int CheckBox::Value() const { return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, BM_GETCHECK, 0, 0)) : 0; }

void CheckBox::SetValue(int v) {
    // Values out of range and assignments that change nothing are ignored, so Click is raised only
    // on a real change.
    if (!hwnd_ || v < 0 || v > 2 || v == Value()) return;
    SendMessageW(hwnd_, BM_SETCHECK, v, 0);
    Raise(L"Click");
}

wchar_t CheckBox::AccessKey() const { return AccessKeyOf(WindowText(hwnd_)); }

bool CheckBox::OnAccessKey() {
    SetFocus();
    // Unchecked and grayed both become checked, and only checked becomes unchecked: 0 to 1, 2 to
    // 1, 1 to 0.
    SetValue(Value() == 1 ? 0 : 1);
    return true;
}

LRESULT CheckBox::OnCommand(UINT code) {
    if (code == BN_CLICKED) SetValue(Value() == 1 ? 0 : 1);
    return 0;
}

std::optional<Variant> CheckBox::GetProperty(const std::wstring& name) {
    const std::wstring n = UpperKey(name);
    if (n == L"VALUE") return Variant(static_cast<short>(Value()));
    if (n == L"CAPTION") return Variant(WindowText(hwnd_));
    return Control::GetProperty(name);
}

bool CheckBox::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    if (n == L"VALUE") {
        const auto i = value.ToInt32();
        // Unlike ListIndex, a value outside 0 to 2 is rejected here with false.
        if (!i || *i < 0 || *i > 2) return false;
        SetValue(*i);
        return true;
    }
    if (n == L"CAPTION") {
        if (hwnd_) SetWindowTextW(hwnd_, value.ToString().c_str());
        return true;
    }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- CommandButton

CommandButton::CommandButton(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    // The default-button style is chosen once, when the window is created.
    CreateChildWindow(L"BUTTON", block.String(L"Caption", block.name),
                      (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP);
}

void CommandButton::Click() {
    // A click from code raises nothing while EffectivelyEnabled is false.
    if (EffectivelyEnabled()) Raise(L"Click");
}

wchar_t CommandButton::AccessKey() const { return AccessKeyOf(WindowText(hwnd_)); }

bool CommandButton::OnAccessKey() {
    SetFocus();
    Click();
    return true;
}

LRESULT CommandButton::OnCommand(UINT code) {
    // A click from the window raises Click directly, without the EffectivelyEnabled check that
    // Click() makes.
    if (code == BN_CLICKED) Raise(L"Click");
    return 0;
}

std::optional<Variant> CommandButton::GetProperty(const std::wstring& name) {
    const std::wstring n = UpperKey(name);
    if (n == L"CAPTION") return Variant(WindowText(hwnd_));
    return Control::GetProperty(name);
}

bool CommandButton::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    if (n == L"CAPTION") {
        if (hwnd_) SetWindowTextW(hwnd_, value.ToString().c_str());
        return true;
    }
    if (n == L"VALUE") {
        // True clicks the button. False, or a value that is not a boolean, does nothing but still
        // returns true.
        if (value.ToBool().value_or(false)) Click();
        return true;
    }
    return Control::SetProperty(name, value);
}


}  // namespace rt::forms
