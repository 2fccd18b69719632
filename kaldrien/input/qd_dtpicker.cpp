/*
 * Works as a date text box with a drop button that opens a calendar panel. The text lives in
 * `text_` until the control has a window; after that it lives in a child edit that EnsureParts
 * makes. SetText is the single way in for both, and it raises Change once per real change. Layout
 * snaps the control to the picker layout, places the edit and the tooltip rectangle, then redraws
 * the borders and the drop button's look. The edit's key and mouse messages are turned into the
 * control's events; a press on the button toggles the CalendarPanel, and a 50 ms hover timer
 * drives the hover border, MouseEnter and MouseLeave.
 */
#include "kaldrien/input/qd_dtpicker.h"

#include <commctrl.h>

#include <cmath>

#include "runtime/control/edit.h"
#include "runtime/control/gdi.h"

namespace kaldrien {
namespace {

// Event ids handed to Raise, numbered from 1 in this order: kChange is 2, kResize is 11 and
// kMouseEnter is 12.
enum : DISPID {
    kMouseLeave = 1, kChange, kClick, kDblClick, kKeyDown, kKeyPress, kKeyUp, kMouseDown, kMouseMove, kMouseUp,
    kResize, kMouseEnter,
};
using rt::control::OleColour;
constexpr OleColour kOuterNormal = 0x00FFF8D9;   // red 217, green 248, blue 255
constexpr OleColour kOuterHover = 0x00FFE485;
constexpr OleColour kInnerFrame = 0x00D5A554;
constexpr OleColour kTopLine = 0x00EADECF;       // red 207, green 222, blue 234
// The high bit is set, so these name system colours rather than RGB values; ResolveColour turns
// them into real colours at draw time.
constexpr OleColour kWindow = 0x80000005, kWindowText = 0x80000008;
// The most characters the text part holds: far more than any date text, and
// little enough that the edit measures its line at once on every change.
constexpr size_t kMaxTextLength = 255;

// Builds the shift mask as Shift 1, Ctrl 2 and Alt 4. A negative GetKeyState means the key is
// down, so holding Ctrl and Alt gives 6.
int ShiftMask() {
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

// A press or release reports its own button. Any other message, such as a move, reports the
// buttons held according to wParam, so moving with left and right held gives 3.
int ButtonOf(UINT msg, WPARAM wp) {
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: return 1;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: return 2;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: return 4;
    default:
        return ((wp & MK_LBUTTON) ? 1 : 0) | ((wp & MK_RBUTTON) ? 2 : 0) | ((wp & MK_MBUTTON) ? 4 : 0);
    }
}

// Returns null until EnsureParts has made the edit; every caller treats null as "use text_
// instead".
HWND EditOf(const rt::control::Constituent& c) { return c.hwnd(); }

}  // namespace

bool DateFromText(const std::wstring& text, DATE& date) {
    rt::com::Bstr b(text);
    return SUCCEEDED(VarDateFromStr(b.get(), LOCALE_USER_DEFAULT, 0, &date));
}

// A date with no fractional part is formatted with VAR_DATEVALUEONLY so no time is shown; 0.5 past
// a day would include the time. The result is empty when formatting fails, and put_value relies on
// that.
std::wstring ShortDateText(DATE date) {
    double whole = 0;
    const bool dateOnly = std::modf(date, &whole) == 0;
    BSTR b = nullptr;
    if (FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, dateOnly ? VAR_DATEVALUEONLY : 0, &b))) return L"";
    return rt::com::Bstr::Adopt(b).str();
}

// Only year, month and day are copied, so the time is midnight and the result is a whole number
// that ShortDateText shows as a date alone. If the conversion fails, the result stays 0.
DATE Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    SYSTEMTIME day{};
    day.wYear = now.wYear;
    day.wMonth = now.wMonth;
    day.wDay = now.wDay;
    DATE d = 0;
    SystemTimeToVariantTime(&day, &d);
    return d;
}

const rt::control::ControlClass QdDTPicker::kClass{&CLSID_Qd_DTPicker, &IID__Qd_DTPicker, &DIID___Qd_DTPicker,
                                                   kControlMisc, {2400, 330}, {}, {}, L"Qd_DTPicker"};

// The font callback re-applies the font to the edit whenever the font description changes. The
// hover timer calls HoverTick every 50 ms with whether the cursor is inside and where it is.
QdDTPicker::QdDTPicker()
    : ControlOf(kClass),
      font_([this](const rt::control::FontDesc&) { ApplyEditFont(); }),
      hover_(50, [this](bool inside, POINT p) { HoverTick(inside, p); }) {}

// The tooltip window is made in UpdateToolTip and is destroyed only here.
QdDTPicker::~QdDTPicker() {
    if (tip_) DestroyWindow(tip_);
}

// The three drop-button looks are adopted, so the control owns them. The panel calls Picked when a
// date is chosen, and its second callback puts the mouse pointer back to 0. The panel lives until
// Terminate.
void QdDTPicker::Initialize() {
    surface().SetScaleMode(1);
    surface().SetBackColour(0x00FFFFFF);
    textBack_ = kWindow;
    outer_ = kOuterNormal;
    looks_[kNormal] = rt::com::Ptr<IPicture>::Adopt(ResourcePicture(kDropNormal));
    looks_[kHover] = rt::com::Ptr<IPicture>::Adopt(ResourcePicture(kDropHover));
    looks_[kPressed] = rt::com::Ptr<IPicture>::Adopt(ResourcePicture(kDropPressed));
    panel_ = std::make_unique<CalendarPanel>([this](DATE d) { Picked(d); },
                                             [this] { input().SetMousePointer(0); });
}

void QdDTPicker::InitProperties() {
    font_.SetDesc(ambient().Font());
    SetText(ShortDateText(Today()));
}

// FontSize defaults to 9 and replaces the saved font's size only when TakesFontSize accepts it. An
// invalid ForeColor keeps the default. All three background colours come from the same BackColor
// entry. An alignment outside 0..2 is ignored, and PasswordChar is cut to one character.
void QdDTPicker::ReadProperties(rt::control::PropertyReader& in) {
    rt::control::FontDesc f = in.ReadFont(L"Font", ambient().Font());
    f.size = 9;
    if (const float size = in.ReadSingle(L"FontSize", 9); TakesFontSize(size)) f.size = size;
    font_.SetDesc(f);
    const OleColour fore = in.ReadColour(L"ForeColor", kWindowText);
    if (rt::control::IsValidOleColour(fore)) fore_ = fore;
    surface().SetBackColour(in.ReadColour(L"BackColor", kWindow));
    SetPartColour(buttonBack_, in.ReadColour(L"BackColor", kWindow));
    SetPartColour(textBack_, in.ReadColour(L"BackColor", kWindow));
    const long align = in.ReadInteger(L"Alignment", 0);
    if (align >= 0 && align <= 2) alignment_ = align;
    selText_ = in.ReadString(L"SelText", L"");
    SetText(in.ReadString(L"Text", ShortDateText(Today())));
    password_ = in.ReadString(L"PasswordChar", L"").substr(0, 1);
    toolTip_ = in.ReadString(L"ToolTipText", L"");
    ApplyEditStyle();
    UpdateToolTip();
}

void QdDTPicker::WriteProperties(rt::control::PropertyWriter& out) {
    out.WriteFont(L"Font", font_.desc(), ambient().Font());
    out.WriteSingle(L"FontSize", static_cast<float>(font_.desc().size), 0);
    out.WriteColour(L"ForeColor", fore_, kWindowText);
    out.WriteColour(L"BackColor", surface().backColour(), kWindow);
    out.WriteColour(L"BackColor", buttonBack_, kWindow);
    out.WriteColour(L"BackColor", textBack_, kWindow);
    out.WriteInteger(L"Alignment", static_cast<std::int16_t>(alignment_), 0);
    out.WriteString(L"SelText", selText_, L"");
    rt::com::Variant text(Text());   // always written: a date equal to today must not be lost
    out.WriteVariant(L"Text", *text.get(), nullptr);
    out.WriteString(L"PasswordChar", password_, L"");
    out.WriteString(L"ToolTipText", toolTip_, L"");
}

// The timer is stopped before the panel is released. After this, DropPress returns early and
// MoveDateCap returns E_UNEXPECTED because `panel_` is null.
void QdDTPicker::Terminate() {
    hover_.Stop();
    panel_.reset();
}

// ---- the text part ---------------------------------------------------------------

std::wstring QdDTPicker::Text() const {
    // The buffer has one extra place for the terminator and is then cut to the number of
    // characters actually copied.
    HWND e = EditOf(edit_);
    if (!e) return text_;
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(e)) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(e, s.data(), static_cast<int>(s.size()))));
    return s;
}

// The text is truncated to 255 before the comparison, so setting an equal text raises no Change.
// With an edit, Change comes from EN_CHANGE; without one, it is raised here. Either way it fires
// once.
void QdDTPicker::SetText(const std::wstring& whole) {
    const std::wstring s = whole.substr(0, kMaxTextLength);
    if (s == Text()) return;
    if (HWND e = EditOf(edit_)) {
        SetWindowTextW(e, s.c_str());   // EN_CHANGE raises Change
        return;
    }
    text_ = s;
    Raise(kChange);
}

// Makes the edit once, and only when the control has a window. The 10x10 rectangle is a
// placeholder until Layout moves it. If creation fails, `edit_` stays null and the text keeps
// living in `text_`. Once the edit exists, `text_` is no longer updated.
void QdDTPicker::EnsureParts() {
    if (!hWnd() || edit_.hwnd()) return;
    const RECT r{0, 0, 10, 10};
    if (!edit_.Create(hWnd(), rt::control::ConstituentKind::Edit, ES_AUTOHSCROLL, r, 1)) return;
    // The limit equals kMaxTextLength, so typing cannot go beyond what SetText would keep.
    rt::control::EditBox(edit_.hwnd()).SetLimit(static_cast<int>(kMaxTextLength));
    SetWindowTextW(edit_.hwnd(), text_.c_str());
    edit_.OnCommand([this](UINT code) {
        if (code == EN_CHANGE) Raise(kChange);
    });
    // A new brush is made on each colour request and held in `editBrush_`, so it outlives the
    // return; resetting releases the previous one.
    edit_.OnColour([this](HDC dc) -> HBRUSH {
        SetTextColor(dc, rt::control::ResolveColour(fore_));
        SetBkColor(dc, rt::control::ResolveColour(textBack_));
        editBrush_.reset(CreateSolidBrush(rt::control::ResolveColour(textBack_)));
        return editBrush_.get();
    });
    edit_.subclass().Attach(edit_.hwnd(), [this](rt::control::SubclassCall& c) { EditMessage(c); });
    // These messages are watched before the edit handles them, so the events fire first and can
    // change or cancel a key.
    for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN,
                   WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP})
        edit_.subclass().Watch(m, rt::control::Phase::Before);
    constituents().Add(&edit_);
    ApplyEditFont();
    ApplyEditStyle();
    // Applies the enabled state that was stored while the control had no window.
    EnableWindow(edit_.hwnd(), enabled_);
    EnableWindow(hWnd(), enabled_);
}

void QdDTPicker::ApplyEditFont() {
    HWND e = EditOf(edit_);
    if (!e) return;
    const rt::control::FontDesc& f = font_.desc();
    LOGFONTW lf{};
    // Points become pixels at a fixed 96 per inch: 9 points gives round(12), so lfHeight is -12. A
    // negative height asks for that character height.
    lf.lfHeight = -static_cast<LONG>(std::lround(f.size * 96 / 72));
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfStrikeOut = f.strikethrough;
    lf.lfCharSet = static_cast<BYTE>(f.charset);
    // The copy stops at LF_FACESIZE - 1, and the zeroed LOGFONTW keeps the terminator.
    wcsncpy(lf.lfFaceName, f.name.c_str(), LF_FACESIZE - 1);
    rt::control::Font font(CreateFontIndirectW(&lf));
    SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    editFont_ = std::move(font);   // the old one goes after the edit let go of it
}

void QdDTPicker::ApplyEditStyle() {
    HWND e = EditOf(edit_);
    if (!e) return;
    static constexpr LONG_PTR kAlign[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    // The three alignment bits are cleared, then one is set from `alignment_` used as an index: 0
    // left, 1 right, 2 centre. The setters keep `alignment_` within 0..2.
    LONG_PTR style = GetWindowLongPtrW(e, GWL_STYLE) & ~static_cast<LONG_PTR>(ES_LEFT | ES_RIGHT | ES_CENTER);
    SetWindowLongPtrW(e, GWL_STYLE, style | kAlign[alignment_]);
    // A character of 0 turns masking off, which is what an empty PasswordChar does.
    rt::control::EditBox(e).SetPasswordChar(password_.empty() ? 0 : password_[0]);
}

void QdDTPicker::EditMessage(rt::control::SubclassCall& c) {
    switch (c.msg) {
    // The handler can change the key code through its reference. A code of 0 marks the message
    // handled, so the edit never sees it; otherwise the possibly changed code goes back into
    // wParam.
    case WM_KEYDOWN: case WM_KEYUP: {
        auto key = static_cast<std::int16_t>(c.wParam);
        RaiseKey(*this, c.msg == WM_KEYDOWN ? kKeyDown : kKeyUp, key, ShiftMask());
        if (key == 0) c.handled = true;
        c.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(key));
        break;
    }
    case WM_CHAR: {
        short key = static_cast<short>(c.wParam);
        Raise(kKeyPress, {rt::com::Ref(key)});
        if (key == 0) c.handled = true;   // cancelled
        c.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(key));
        break;
    }
    // The edit's mouse coordinates are pixels relative to the edit; they are converted to twips
    // with the control's scale.
    default: {
        const rt::control::Scale& sc = surface().scale();
        const double x = rt::control::TwipsOfPixels(static_cast<short>(LOWORD(c.lParam)), sc.twipsPerPixelX);
        const double y = rt::control::TwipsOfPixels(static_cast<short>(HIWORD(c.lParam)), sc.twipsPerPixelY);
        const int button = ButtonOf(c.msg, c.wParam);
        if (c.msg == WM_MOUSEMOVE) {
            RaiseMouse(*this, kMouseMove, button, ShiftMask(), x, y);
            // Moving over the edit takes the drop button back to its normal look, and the
            // onlyIfOther flag skips the redraw when it is already normal.
            SetLook(kNormal, true);
        } else if (c.msg == WM_LBUTTONDOWN || c.msg == WM_RBUTTONDOWN || c.msg == WM_MBUTTONDOWN) {
            RaiseMouse(*this, kMouseDown, button, ShiftMask(), x, y);
            // Pressing in the text part closes an open calendar.
            ClosePanel();
        } else {
            RaiseMouse(*this, kMouseUp, button, ShiftMask(), x, y);
        }
        break;
    }
    }
}

// ---- layout and drawing ------------------------------------------------------------

void QdDTPicker::Layout() {
    // Resize is raised before the window check, so it fires even when the control has no window.
    Raise(kResize);
    if (!hWnd()) return;
    EnsureParts();
    layout_ = LayoutPicker(WidthTwips());
    // If the layout wants another width, or the height is not kPickerHeight, the size is set and
    // the rest waits. The next Resize comes back here with the snapped size, so the edit is placed
    // only once the size matches.
    if (layout_.width != WidthTwips() || HeightTwips() != kPickerHeight) {
        SetSize(layout_.width, kPickerHeight);
        return;   // the resize that follows lays out again
    }
    const auto& sc = surface().scale();
    if (HWND e = EditOf(edit_))
        MoveWindow(e, sc.ToPixelX(layout_.text.left), sc.ToPixelY(layout_.text.top), sc.ToPixelX(layout_.text.width),
                   sc.ToPixelY(layout_.text.height), TRUE);
    UpdateToolTip();
    Redraw();
}

void QdDTPicker::Redraw() {
    Paint();
    Refresh();
}

// Coordinates are twips, and `px` is one pixel in twips. Right and bottom edges are drawn one
// pixel in so the boxes stay inside the control: with 15 twips per pixel and a width of 2400, the
// outer box spans 0..2385.
void QdDTPicker::Paint() {
    rt::control::Surface& s = surface();
    s.Cls();
    const double w = layout_.width;
    const double px = s.scale().twipsPerPixelX;
    // Shape1, two pixels wide inside its bounds; Shape2; Line1.
    s.Box(0, 0, w - px, kPickerHeight - px, outer_);
    s.Box(px, px, w - 2 * px, kPickerHeight - 2 * px, outer_);
    s.Box(layout_.inner.left, layout_.inner.top, layout_.inner.left + layout_.inner.width - px,
          layout_.inner.top + layout_.inner.height - px, kInnerFrame);
    s.Line(layout_.lineX1, layout_.lineY, layout_.lineX2, layout_.lineY, kTopLine);
    // The drop button: its background behind the look's clear pixels.
    const TwipRect& b = layout_.button;
    s.FilledBox(b.left, b.top, b.left + b.width - px, b.top + b.height - px, buttonBack_);
    // Pixels of kClearColour in the look act as a mask, so the `buttonBack_` box painted just
    // before shows through them.
    if (HBITMAP look = BitmapOf(looks_[look_].get())) {
        rt::control::PictureDraw d;
        d.x = b.left;
        d.y = b.top;
        d.maskColour = kClearColour;
        s.PaintPicture(look, d);
    }
}

// With onlyIfOther, repeated mouse moves that keep the same look do not redraw.
void QdDTPicker::SetLook(Look look, bool onlyIfOther) {
    if (onlyIfOther && look == look_) return;
    look_ = look;
    Redraw();
}

void QdDTPicker::UpdateToolTip() {
    if (!hWnd()) return;
    // The tooltip window is made only once there is a text. After that it is kept and deactivated
    // whenever the text is empty.
    if (!tip_ && toolTip_.empty()) return;
    if (!tip_) {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hWnd(),
                               nullptr, nullptr, nullptr);
        if (!tip_) return;
        TOOLINFOW ti{sizeof(TOOLINFOW)};
        // With TTF_SUBCLASS, the tooltip watches the control's mouse messages itself.
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = hWnd();
        ti.uId = 1;
        ti.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    const auto& sc = surface().scale();
    TOOLINFOW ti{sizeof(TOOLINFOW)};
    ti.hwnd = hWnd();
    ti.uId = 1;
    // The tool rectangle is the drop button converted to pixels, so the tip shows only over the
    // button.
    ti.rect = {sc.ToPixelX(layout_.button.left), sc.ToPixelY(layout_.button.top),
               sc.ToPixelX(layout_.button.left + layout_.button.width),
               sc.ToPixelY(layout_.button.top + layout_.button.height)};
    ti.lpszText = const_cast<wchar_t*>(toolTip_.c_str());
    SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip_, TTM_ACTIVATE, toolTip_.empty() ? FALSE : TRUE, 0);
}

// ---- input ---------------------------------------------------------------------------

bool QdDTPicker::OverButton(const rt::control::MouseArgs& a, double& x, double& y) const {
    // The test is half-open. When the point is over the button, x and y become relative to the
    // button: a button left of 2000 and an a.x of 2100 give x = 100. Otherwise the control's
    // coordinates are kept.
    const TwipRect& b = layout_.button;
    const bool over = a.x >= b.left && a.x < b.left + b.width && a.y >= b.top && a.y < b.top + b.height;
    x = over ? a.x - b.left : a.x;
    y = over ? a.y - b.top : a.y;
    return over;
}

void QdDTPicker::OnMouseMove(const rt::control::MouseArgs& a) {
    double x, y;
    const bool button = OverButton(a, x, y);
    RaiseMouse(*this, kMouseMove, a.button, a.shift, x, y);
    SetLook(button ? kHover : kNormal, true);
    // The timer is started on every move, so leaving after a MouseLeave is tracked again from the
    // next move.
    hover_.Start(hWnd());
    if (!button) Layout();
}

void QdDTPicker::OnMouseDown(const rt::control::MouseArgs& a) {
    double x, y;
    // A press on the button toggles the panel before MouseDown is raised.
    if (OverButton(a, x, y)) DropPress();
    RaiseMouse(*this, kMouseDown, a.button, a.shift, x, y);
}

void QdDTPicker::OnMouseUp(const rt::control::MouseArgs& a) {
    double x, y;
    OverButton(a, x, y);
    RaiseMouse(*this, kMouseUp, a.button, a.shift, x, y);
}

LRESULT QdDTPicker::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // A double click away from the button goes on to Control::WindowProc.
    if (msg == WM_LBUTTONDBLCLK) {
        // The second press of a double click on the drop button is a press.
        rt::control::MouseArgs a;
        a.button = 1;
        a.shift = ShiftMask();
        // Pixels become twips by multiplying by the scale, the same twips that OverButton
        // compares.
        a.x = static_cast<short>(LOWORD(lp)) * surface().scale().twipsPerPixelX;
        a.y = static_cast<short>(HIWORD(lp)) * surface().scale().twipsPerPixelY;
        double x, y;
        if (OverButton(a, x, y)) {
            OnMouseDown(a);
            return 0;
        }
    }
    return Control::WindowProc(msg, wp, lp);
}

void QdDTPicker::OnDblClick() { Raise(kDblClick); }

void QdDTPicker::OnKeyDown(std::int16_t& key, int shift) { RaiseKey(*this, kKeyDown, key, shift); }
void QdDTPicker::OnKeyUp(std::int16_t& key, int shift) { RaiseKey(*this, kKeyUp, key, shift); }
void QdDTPicker::OnKeyPress(std::int16_t& key) { RaiseKeyPress(*this, kKeyPress, key); }

void QdDTPicker::DropPress() {
    if (!panel_) return;
    SetLook(kPressed, false);
    RECT wr{};
    GetWindowRect(hWnd(), &wr);
    const ScreenRect drop{wr.left, wr.top, wr.right, wr.bottom};
    DATE date = 0;
    SYSTEMTIME st{};
    // The panel opens on the text's date. When the text does not parse, or its year is before
    // kMinYear, it opens on today instead.
    if (!DateFromText(Text(), date) || !VariantTimeToSystemTime(date, &st) || st.wYear < kMinYear)
        VariantTimeToSystemTime(Today(), &st);   // a text that holds no date opens on today
    panel_->selYear = st.wYear;
    panel_->selMonth = st.wMonth;
    panel_->selDay = st.wDay;
    // The selection and the date cap are updated even when this press only closes the panel.
    panel_->MoveDateCap(st.wYear, st.wMonth, st.wDay);
    // Within the work area of the monitor that holds the control.
    MONITORINFO mi{sizeof mi};
    GetMonitorInfoW(MonitorFromWindow(hWnd(), MONITOR_DEFAULTTONEAREST), &mi);
    int left = 0, top = 0;
    // The panel is placed from the control's screen rectangle and the monitor's work area.
    PlacePanel({wr.left, wr.top, wr.right, wr.bottom},
               {mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom}, 15, left, top);
    if (panel_->visible()) {
        ClosePanel();
    } else {
        // The pointer is set to 1 while the panel is open; ClosePanel, Picked and the panel's
        // callback put it back to 0.
        input().SetMousePointer(1);
        panel_->Open(left, top, drop);
    }
}

void QdDTPicker::ClosePanel() {
    if (panel_) panel_->Close();
    // The pointer is reset even when `panel_` is already gone.
    input().SetMousePointer(0);
}

void QdDTPicker::Picked(DATE date) {
    // Change fires only when the picked date's text differs from the current text, while Click is
    // always raised.
    SetText(ShortDateText(date));
    input().SetMousePointer(0);
    Raise(kClick);
}

void QdDTPicker::HoverTick(bool inside, POINT cursor) {
    if (!enabled_) {   // disabled meanwhile: no hover look, no hover events
        hover_.Stop();
        return;
    }
    // The border is redrawn only on the first tick inside, but MouseEnter is raised on every tick
    // while the cursor stays inside, that is every 50 ms.
    if (inside) {
        if (outer_ != kOuterHover) {
            outer_ = kOuterHover;
            Redraw();
        }
        RaisePoint(*this, kMouseEnter, cursor);
        return;
    }
    // On leaving, the border and look are reset, the timer stops and MouseLeave is raised once.
    outer_ = kOuterNormal;
    look_ = kNormal;
    Redraw();
    hover_.Stop();
    RaisePoint(*this, kMouseLeave, cursor);
}

// ---- members -----------------------------------------------------------------------

STDMETHODIMP QdDTPicker::put_BackColor(OLE_COLOR* v) {
    // One value sets all three backgrounds. An invalid value changes nothing, but PropertyChanged
    // still fires before the error is returned.
    if (!v) return E_POINTER;
    const bool ok = rt::control::IsValidOleColour(*v);
    if (ok) {
        textBack_ = *v;
        surface().SetBackColour(*v);
        buttonBack_ = *v;
        if (HWND e = EditOf(edit_)) InvalidateRect(e, nullptr, TRUE);
        Redraw();
    }
    PropertyChanged(L"BackColor");
    return ok ? S_OK : InvalidValue(IID__Qd_DTPicker);
}

STDMETHODIMP QdDTPicker::put_Alignment(QdAlignment* v) {
    if (!v) return E_POINTER;
    const bool ok = *v >= 0 && *v <= 2;
    if (ok) {
        alignment_ = *v;
        ApplyEditStyle();
    }
    PropertyChanged(L"Alignment");
    return ok ? S_OK : InvalidValue(IID__Qd_DTPicker);
}

STDMETHODIMP QdDTPicker::putref_Font(Font* v) {
    const HRESULT hr = font_.Set(v);
    PropertyChanged(L"Font");
    // On success the font's callback has already re-applied the font to the edit.
    return SUCCEEDED(hr) ? S_OK : rt::com::Error(hr, L"Not a font", IID__Qd_DTPicker);
}

STDMETHODIMP QdDTPicker::put_FontSize(float* v) {
    if (!v) return E_POINTER;
    // SetFontSize returns false when it refuses the size; PropertyChanged is notified either way.
    const bool ok = SetFontSize(font_, *v);
    PropertyChanged(L"FontSize");
    return ok ? S_OK : InvalidValue(IID__Qd_DTPicker);
}

STDMETHODIMP QdDTPicker::put_ForeColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    const bool ok = rt::control::IsValidOleColour(*v);
    if (ok) {
        fore_ = *v;
        if (HWND e = EditOf(edit_)) InvalidateRect(e, nullptr, TRUE);
    }
    PropertyChanged(L"ForeColor");
    return ok ? S_OK : InvalidValue(IID__Qd_DTPicker);
}

STDMETHODIMP QdDTPicker::put_PasswordChar(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // Only the first character is kept, and an empty string turns masking off.
        password_ = InString(v).substr(0, 1);
        ApplyEditStyle();
        PropertyChanged(L"PasswordChar");
        return S_OK;
    });
}

STDMETHODIMP QdDTPicker::put_LinkItem(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        linkItem_ = InString(v);
        PropertyChanged(L"LinkItem");
        return S_OK;
    });
}

STDMETHODIMP QdDTPicker::get_SelText(BSTR* v) {
    return rt::com::Guard([&] {
        HWND e = EditOf(edit_);
        // Without an edit, the stored `selText_` is returned.
        if (!e) return OutText(v, selText_);
        DWORD start = 0, end = 0;
        rt::control::EditBox(e).GetSel(start, end);
        const std::wstring text = Text();
        // The selection is clamped to the text and its end is kept at or after its start: a
        // selection of 3..10 in an 8-character text gives the substring from 3 of length 5.
        start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
        end = std::min<DWORD>(std::max(start, end), static_cast<DWORD>(text.size()));
        return OutText(v, text.substr(start, end - start));
    });
}

STDMETHODIMP QdDTPicker::put_SelText(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // Without an edit the string is appended to the end of the text, and `selText_` is left as
        // it was.
        const std::wstring s = InString(v).substr(0, kMaxTextLength);
        if (HWND e = EditOf(edit_))
            rt::control::EditBox(e).ReplaceSel(s, true);   // the edit's limit cuts what passes it
        else
            SetText(Text() + s);
        PropertyChanged(L"SelText");
        return S_OK;
    });
}

STDMETHODIMP QdDTPicker::put_Text(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // Any string is accepted, date or not; SetText cuts it to 255 characters.
        SetText(InString(v));
        PropertyChanged(L"Text");
        return S_OK;
    });
}

STDMETHODIMP QdDTPicker::get_value(DATE* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // The value is always parsed from the current text, so a text that is not a date gives a
        // type mismatch.
        if (!DateFromText(Text(), *v)) return rt::com::Error(DISP_E_TYPEMISMATCH, L"Type mismatch", IID__Qd_DTPicker);
        return S_OK;
    });
}

STDMETHODIMP QdDTPicker::put_value(DATE* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        const std::wstring text = ShortDateText(*v);
        // An empty text means the date could not be formatted, and the current text is then kept.
        const bool ok = !text.empty();
        if (ok) SetText(text);
        PropertyChanged(L"Value");
        return ok ? S_OK : rt::com::Error(E_INVALIDARG, L"Not a date", IID__Qd_DTPicker);
    });
}

STDMETHODIMP QdDTPicker::put_ToolTipText(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        toolTip_ = InString(v);
        UpdateToolTip();
        PropertyChanged(L"ToolTipText");
        return S_OK;
    });
}

STDMETHODIMP QdDTPicker::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    enabled_ = *v != VARIANT_FALSE;
    if (hWnd()) EnableWindow(hWnd(), enabled_);
    if (HWND e = EditOf(edit_)) EnableWindow(e, enabled_);
    // Disabling stops the hover, closes the panel and resets the look. Enabling again starts
    // nothing; the hover resumes on the next mouse move.
    if (!enabled_) {
        hover_.Stop();
        ClosePanel();
        if (outer_ != kOuterNormal || look_ != kNormal) {
            outer_ = kOuterNormal;
            look_ = kNormal;
            Redraw();
        }
    }
    PropertyChanged(L"Enabled");
    return S_OK;
}

STDMETHODIMP QdDTPicker::MoveDateCap(short* yearN, short* monthY, short* tDay, DATE* result) {
    if (!yearN || !monthY || !tDay || !result) return E_POINTER;
    if (!panel_) return E_UNEXPECTED;   // terminated
    const int y = *yearN, m = *monthY, d = *tDay;
    // The year must lie within kMinYear..kMaxYear, the month within 1..12, and the day must not
    // pass the month's length before the panel moves its date cap.
    if (y < kMinYear || y > kMaxYear || m < 1 || m > 12 || d > DaysInMonth(y, m))
        return rt::com::Error(E_INVALIDARG, L"Not a month of the calendar", IID__Qd_DTPicker);
    *result = panel_->MoveDateCap(y, m, d);
    return S_OK;
}

}  // namespace kaldrien
