/*
 * Implements a password field whose text lives only in password_. A read-only edit shows its mask,
 * and the edit's subclass turns typed characters and Delete into edits of password_ that redraw
 * the mask and raise key events. A picture-box button toggles a panel of KeyCmd keys. The panel
 * starts as a child of the control and is lifted to a topmost tool window on first opening, and
 * each row's characters are rotated by a fresh random amount every time it shows. While it is
 * open, a 100 ms watch hides it on a click outside both control and panel. Resize creates the
 * button, edit and tooltip; OpenPanel creates the panel and keys on demand.
 */
#include "kaldrien/password/password_box.h"

#include <commctrl.h>

#include <chrono>
#include <utility>

#include "kaldrien/input/skin_bitmap.h"
#include "kaldrien/password/key_art.h"
#include "kaldrien/password/key_cmd.h"
#include "runtime/control/edit.h"

#include "Kaldrien_guards.h"

namespace kaldrien {
namespace {

using rt::control::EditBox;
using rt::control::OleColour;

enum : DISPID { kMouseLeave = 1, kMouseEnter = 2, kClick = 3, kChange = 4, kKeyDown = 5, kKeyUp = 6, kKeyPress = 7 };
enum : UINT { kButtonId = 1, kTextId = 2 };

constexpr int kWatchMs = 100;
// When pressed, the button moves one pixel right and down.
constexpr RECT kButtonRest{4, 3, 21, 20}, kButtonSunk{5, 4, 22, 21};
// The 7 x 7 close cross, at the spot where PanelPicture pastes it.
constexpr RECT kClose{347, 6, 354, 13};
constexpr POINT kDesignerPlace{32, 136};

// Builds a modifier mask with 1 for Shift, 2 for Ctrl and 4 for Alt. A negative GetKeyState means
// held, so Shift with Alt gives 5.
int ShiftNow() {
    int s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= 1;
    if (GetKeyState(VK_CONTROL) < 0) s |= 2;
    if (GetKeyState(VK_MENU) < 0) s |= 4;
    return s;
}

// Half-open: the right and bottom edges are outside, so kClose covers x 347 .. 353.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

HRESULT Invalid() { return InvalidValue(IID__PasswordBox); }

}  // namespace

// The keys of the panel: kN(0..10), kBackSpace, kShift, KS(0..9), kCapsLock,
// kL1(0..12), KL2(0..12).
struct PasswordBox::KeySpec {
    KeyKind kind;
    int row, position;   // a row key's row and place in it
    int left, top, width;
    bool twoCaptions;
    const wchar_t* caption;
};

namespace {

// Each row's first key in the table's fill order: row 0 is 0 .. 10, Backspace 11, Shift 12, row 1
// 13 .. 22, Caps Lock 23, row 2 24 .. 36 and row 3 37 .. 49.
constexpr int kRowStart[password::kRows] = {0, 13, 24, 37};

struct KeyTable {
    struct Entry {
        int kind;   // 0 row, 1 backspace, 2 shift, 3 caps lock
        int row, position, left, top, width;
        bool two;
        const wchar_t* caption;
    };
    Entry e[PasswordBox::kKeys]{};
    constexpr KeyTable() {
        int i = 0;
        // Fills fifty entries. Keys in rows 0, 2 and 3 are 25 wide on a 26-pixel pitch, so row 0's
        // last key ends at 296 and Backspace starts at 297. Row 1 keys are 24 wide on a 25-pixel
        // pitch. Only rows 0 and 1 have two captions.
        for (int j = 0; j < 11; ++j) e[i++] = {0, 0, j, 11 + 26 * j, 4, 25, true, L""};
        e[i++] = {1, -1, 0, 297, 4, 45, false, L"\x2190"};
        e[i++] = {2, -1, 0, 3, 30, 39, false, L"Shift"};
        for (int j = 0; j < 10; ++j) e[i++] = {0, 1, j, 43 + 25 * j, 30, 24, true, L""};
        e[i++] = {3, -1, 0, 293, 30, 64, false, L"Caps Lock"};
        for (int j = 0; j < 13; ++j) e[i++] = {0, 2, j, 11 + 26 * j, 56, 25, false, L""};
        for (int j = 0; j < 13; ++j) e[i++] = {0, 3, j, 11 + 26 * j, 82, 25, false, L""};
    }
};
constexpr KeyTable kKeyTable;
constexpr int kShiftKey = 12, kCapsKey = 23;

}  // namespace

// The keyboard panel: the background picture, the close image and the keys.
class PasswordBox::Panel final : public rt::control::PopupWindow {
public:
    explicit Panel(PasswordBox& owner) : owner_(owner) {}
    void PaintClose(bool dark) {
        // Both crosses are made once per process and painted over the background at kClose.
        static const rt::control::Bitmap light = skin::MakeBitmap(password::CloseCross(false));
        static const rt::control::Bitmap darkCross = skin::MakeBitmap(password::CloseCross(true));
        rt::control::PictureDraw d;
        d.x = kClose.left;
        d.y = kClose.top;
        surface().PaintPicture((dark ? darkCross : light).get(), d);
        surface().Refresh();
    }

protected:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Client coordinates, cast to signed so that points left of or above the panel stay
        // negative.
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        switch (msg) {
        case WM_MOUSEMOVE:
            // Every move repaints the cross, dark while the cursor is over it.
            PaintClose(Inside(kClose, p));
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // Releasing any button over the cross hides the panel.
            if (Inside(kClose, p)) owner_.HidePanel();
            return 0;
        default:
            return PopupWindow::Handle(msg, wParam, lParam);
        }
    }

private:
    PasswordBox& owner_;
};

const rt::control::ControlClass PasswordBox::kClass{&CLSID_PasswordBox, &IID__PasswordBox, &DIID___PasswordBox,
                                                    kControlMisc, {2400, kHeightTwips}, {}, {}, L"PasswordBox"};

PasswordBox::PasswordBox()
    : ControlOf(kClass), hover_(100, [this](bool inside, POINT p) { HoverTick(inside, p); }) {
    watch_.SetInterval(kWatchMs);
    watch_.SetCallback([this] { WatchTick(); });
}

// Runs the same teardown as Terminate.
PasswordBox::~PasswordBox() { Terminate(); }

void PasswordBox::Initialize() {
    InitCommonControlsOnce();
    surface().SetScaleMode(3);
    surface().SetBackColour(back_);
    SetKeyPreview(true);
    icon_ = skin::MakeBitmap(password::KeyboardIcon());
}

void PasswordBox::InitProperties() {
    // A new control starts white.
    back_ = 0xFFFFFF;
    ApplyColours();
}

void PasswordBox::ReadProperties(rt::control::PropertyReader& in) {
    // The control, the edit and the keyboard button each read "BackColor".
    OleColour backs[3];
    // Reads three entries of the same name, as WriteProperties writes them. Only the first is
    // used, and an invalid colour keeps the current one.
    for (OleColour& b : backs) b = in.ReadColour(L"BackColor", 0xFFFFFF);
    if (rt::control::IsValidOleColour(backs[0])) back_ = backs[0];
    const OleColour fore = in.ReadColour(L"ForeColor", 0);
    if (rt::control::IsValidOleColour(fore)) fore_ = fore;
    password_.SetMaxLength(in.ReadLong(L"MaxLength", 0));
    enabled_ = in.ReadBool(L"Enabled", true);
    // A password an older file holds in the clear is not taken: it is never
    // stored, so a saved form does not carry it.
    ApplyColours();
    members::ApplyEnabled(hWnd(), enabled_);
}

void PasswordBox::WriteProperties(rt::control::PropertyWriter& out) {
    // Written three times, matching the three reads in ReadProperties.
    for (int i = 0; i < 3; ++i) out.WriteColour(L"BackColor", back_, 0xFFFFFF);
    out.WriteColour(L"ForeColor", fore_, 0);
    out.WriteLong(L"MaxLength", password_.maxLength(), 0);
    out.WriteBool(L"Enabled", enabled_, true);
}

void PasswordBox::Terminate() {
    // Timers stop first so that no tick touches parts being torn down. Keys go before the panel
    // that is their parent window, and each part leaves the constituent list before its window is
    // destroyed.
    hover_.Stop();
    watch_.SetEnabled(false);
    DestroyTip();
    for (auto& k : keys_) k.reset();
    keysMade_ = false;
    panel_.reset();
    constituents().Remove(&text_);
    constituents().Remove(&button_);
    text_.Destroy();   // its subclass goes with it
    button_.Destroy();
}

// The tooltip's tools subclass the keyboard button and the panel: it goes
// while they still exist, so that it can take its subclasses off them. It is
// a pop-up owned by the top-level window, so the control's window does not
// take it along.
void PasswordBox::DestroyTip() {
    if (tip_) DestroyWindow(std::exchange(tip_, nullptr));
}

LRESULT PasswordBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) DestroyTip();   // before the button and the panel go with the window
    return ControlOf::WindowProc(msg, wParam, lParam);
}

// ---- parts -------------------------------------------------------------------------

void PasswordBox::EnsureParts() {
    // Runs only once a window exists and the edit does not; the edit's window marks the parts as
    // made. Resize calls this, so the parts appear on the first layout.
    if (!hWnd() || text_.hwnd()) return;
    // The button's subclass sees presses, moves and cursor queries before the button does, so it
    // can set the hand cursor and capture the mouse.
    if (!button_.Create(hWnd(), rt::control::ConstituentKind::PictureBox, 0, kButtonRest, kButtonId)) return;
    constituents().Add(&button_);
    button_.subclass().Attach(button_.hwnd(), [this](rt::control::SubclassCall& c) { ButtonMessage(c); });
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_SETCURSOR})
        button_.subclass().Watch(m, rt::control::Phase::Before);

    // Read-only, so the edit never changes its own text; all of it comes from RefreshMask.
    if (!text_.Create(hWnd(), rt::control::ConstituentKind::Edit, ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP,
                      RECT{24, 4, 100, 19}, kTextId))
        return;
    constituents().Add(&text_);
    text_.OnCommand([this](UINT code) {
        if (code == EN_CHANGE) Raise(kChange);
    });
    // The edit's colour handler uses the host's colours and the brush ApplyColours rebuilds, so
    // that brush must stay alive while the edit paints.
    text_.OnColour([this](HDC dc) -> HBRUSH {
        SetTextColor(dc, rt::control::ResolveColour(fore_));
        SetBkColor(dc, rt::control::ResolveColour(back_));
        return editBrush_.get();
    });
    // One subclass of this box's own edit: its keys, mouse, context menu and
    // clipboard messages. It goes with the edit's window.
    text_.subclass().Attach(text_.hwnd(), [this](rt::control::SubclassCall& c) { EditMessage(c); });
    // Key, mouse-press and clipboard messages are seen before the edit, so they can be swallowed
    // or rewritten.
    for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONUP,
                   WM_CUT, WM_COPY, WM_PASTE})
        text_.subclass().Watch(m, rt::control::Phase::Before);
    // Move and left-release messages are seen after the edit has handled them, so its selection
    // can be collapsed and Click comes last.
    text_.subclass().Watch(WM_MOUSEMOVE, rt::control::Phase::After);
    text_.subclass().Watch(WM_LBUTTONUP, rt::control::Phase::After);
    ApplyEditFont();
    ApplyColours();

    // A tooltip owned by the control's window. Its tool is the keyboard button, named by its
    // window handle and watched by subclassing.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, hWnd(),
                           nullptr, nullptr, nullptr);
    if (tip_) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = hWnd();
        ti.uId = reinterpret_cast<UINT_PTR>(button_.hwnd());
        ti.lpszText = const_cast<wchar_t*>(L"打开软键盘");
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    members::ApplyEnabled(hWnd(), enabled_);
    // A password set before the window existed is shown now, with the caret at the end.
    if (!password_.text().empty()) ShowMaskAtEnd();
}

void PasswordBox::ApplyEditFont() {
    if (!text_.hwnd()) return;
    LOGFONTW lf{};
    lf.lfHeight = -13;   // MS Sans Serif 9.75 pt
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcscpy(lf.lfFaceName, L"MS Sans Serif");
    // The new font is set on the edit before editFont_ replaces the old one. The control keeps the
    // font alive because WM_SETFONT does not hand ownership to the edit.
    rt::control::Font font(CreateFontIndirectW(&lf));
    SendMessageW(text_.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    editFont_ = std::move(font);
}

void PasswordBox::ApplyColours() {
    surface().SetBackColour(back_);
    // A new brush for the edit's background. The invalidation makes the edit ask for it again.
    editBrush_.reset(CreateSolidBrush(rt::control::ResolveColour(back_)));
    if (text_.hwnd()) InvalidateRect(text_.hwnd(), nullptr, TRUE);
    PaintButton();
    DrawFrame(false);
}

void PasswordBox::PaintButton() {
    rt::control::Surface* s = button_.surface();
    if (!s) return;
    s->SetBackColour(back_);
    rt::control::PictureDraw d;
    s->PaintPicture(icon_.get(), d);
    s->Refresh();
}

void PasswordBox::DrawFrame(bool hot) {
    rt::control::Surface& s = surface();
    const double w = s.ScaleWidth(), h = s.ScaleHeight();
    s.Box(0, 0, w - 1, h - 1, hot ? kOuterHot : kOuterIdle);
    s.Box(1, 1, w - 2, h - 2, kInner);
    Refresh();
}

void PasswordBox::Resize() {
    // 350 twips: 23 pixels at 15 twips a pixel (compared in pixels, which
    // the window has).
    const int heldPx = rt::control::PixelsOfTwips(kHeightTwips, surface().scale().twipsPerPixelY);
    // Any other pixel height is put back; only the width follows the host.
    if (surface().heightPixels() != heldPx && hWnd()) SetSize(WidthTwips(), kHeightTwips);   // lays out again
    EnsureParts();
    rt::control::Surface& s = surface();
    const int w = s.widthPixels(), h = s.heightPixels();
    // 4 + 17 + 3 = 24: the button's left edge plus its width plus a 3-pixel gap.
    const int left = kButtonRest.left + (kButtonRest.right - kButtonRest.left) + 3;
    // The edit fills the rest, less 6 on the right and 4 above and below, clamped at zero. A
    // control 160 by 23 pixels gives an edit 130 by 15.
    if (text_.hwnd()) MoveWindow(text_.hwnd(), left, 4, std::max(0, w - left - 6), std::max(0, h - 8), TRUE);
    s.Cls();
    DrawFrame(false);
}

void PasswordBox::HoverTick(bool inside, POINT p) {
    // Every tick repaints the frame, and every tick inside raises MouseEnter again. The first tick
    // outside raises MouseLeave and stops the poll.
    surface().Cls();
    DrawFrame(inside);
    RaisePoint(*this, inside ? kMouseEnter : kMouseLeave, p);
    if (!inside) hover_.Stop();
}

void PasswordBox::ButtonMessage(rt::control::SubclassCall& c) {
    switch (c.msg) {
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
        // WM_SETCURSOR is answered TRUE so the default handler does not reset the hand cursor.
        // Moves still reach the button.
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        if (c.msg == WM_SETCURSOR) {
            c.handled = true;
            c.result = TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        buttonHeld_ = true;
        // Capture brings the release here even when it happens off the button. The button sinks
        // one pixel.
        SetCapture(c.hwnd);
        SetWindowPos(c.hwnd, nullptr, kButtonSunk.left, kButtonSunk.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case WM_LBUTTONUP: {
        const bool held = std::exchange(buttonHeld_, false);
        if (GetCapture() == c.hwnd) ReleaseCapture();
        SetWindowPos(c.hwnd, nullptr, kButtonRest.left, kButtonRest.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT r{};
        GetClientRect(c.hwnd, &r);
        const POINT p{static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam))};
        // Toggles only when the press began on the button and the release lands inside its client
        // area.
        if (!held || !Inside(r, p)) break;
        if (panel_ && panel_->visible()) HidePanel();
        else OpenPanel();
        break;
    }
    default:
        break;
    }
}

void PasswordBox::EditMessage(rt::control::SubclassCall& c) {
    switch (c.msg) {
    case WM_RBUTTONUP:
        // Swallowing the release stops the edit's default handling, which opens its context menu.
        ReleaseCapture();
        c.handled = true;
        c.result = 0;
        return;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
        // Clipboard messages are dropped, because the edit holds only the mask.
        c.handled = true;
        c.result = 0;
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Clicking into the edit closes the keyboard; the edit still gets the press.
        HidePanel();
        return;
    case WM_LBUTTONUP:
        Raise(kClick);
        return;
    case WM_MOUSEMOVE: {   // the mouse cannot select
        // Runs after the edit's own handling, so any drag selection collapses to its start.
        const DWORD p = Caret();
        EditBox(c.hwnd).SetSel(static_cast<int>(p), static_cast<int>(p));
        return;
    }
    case WM_KEYDOWN: {
        // Shift state, latches and captions are updated before the event is raised.
        PhysicalKeyDown(static_cast<int>(c.wParam));
        auto code = static_cast<std::int16_t>(c.wParam);
        // Delete removes the character at the caret from password_, and the key then goes on as
        // code 0.
        if (code == VK_DELETE && password_.Delete(Caret())) {
            RefreshMask(0);
            code = 0;
        }
        RaiseKey(*this, kKeyDown, code, ShiftNow());
        // A zero code after the event is swallowed. Any other code reaches the edit through
        // wParam.
        if (code == 0) {
            c.handled = true;
            c.result = 0;
        }
        c.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(code));
        return;
    }
    case WM_CHAR:
        // Every character, Backspace included, goes through Press.
        Press(static_cast<int>(c.wParam));
        c.handled = true;   // the edit itself never inserts anything
        c.result = 0;
        return;
    case WM_KEYUP: {
        // Releasing Shift clears the soft Shift and rereads Caps Lock from the system.
        PhysicalKeyUp(static_cast<int>(c.wParam));
        auto code = static_cast<std::int16_t>(c.wParam);
        RaiseKey(*this, kKeyUp, code, ShiftNow());
        if (code == 0) {
            c.handled = true;
            c.result = 0;
        }
        c.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(code));
        return;
    }
    default:
        return;
    }
}

// ---- editing -----------------------------------------------------------------------

DWORD PasswordBox::Caret() const {
    DWORD start = 0, end = 0;
    EditBox(text_.hwnd()).GetSel(start, end);
    return start;
}

void PasswordBox::RefreshMask(int caretShift) {
    // Read before the text changes, because setting the text moves the caret.
    const DWORD p = Caret();
    if (HWND e = text_.hwnd()) {
        const std::wstring mask = password_.Mask();
        if (EditBox(e).Text() != mask) SetWindowTextW(e, mask.c_str());   // EN_CHANGE raises Change
        // The caret moves by the shift password_ reported and never goes below 0. Caret 3 with
        // shift 1 becomes 4; shift -1 at 0 stays at 0.
        const long caret = std::max(0L, static_cast<long>(p) + caretShift);
        EditBox(e).SetSel(static_cast<int>(caret), static_cast<int>(caret));
    }
    // Raised even when the mask did not change.
    Raise(kChange);
}

void PasswordBox::ShowMaskAtEnd() {
    DWORD p = Caret();
    // A shift of length minus caret puts the caret at the text's length: caret 2 with length 6
    // gives shift 4 and caret 6.
    RefreshMask(static_cast<int>(password_.text().size()) - static_cast<int>(p));
}

void PasswordBox::Press(int code) {
    const int shift = password_.Press(code, Caret());
    RefreshMask(shift);
    auto ascii = static_cast<std::int16_t>(code);
    RaiseKeyPress(*this, kKeyPress, ascii);   // what the host writes back has no effect
}

void PasswordBox::PhysicalKeyDown(int code) {
    // Only a physical Shift sets the soft Shift, but every key down redraws the latch and
    // captions.
    if (code == VK_SHIFT) shiftOn_ = true;
    SetKeyLatched(kShiftKey, shiftOn_);
    ApplyLetterCase();
    ApplyShiftCaptions();
}

void PasswordBox::PhysicalKeyUp(int code) {
    if (code == VK_SHIFT) shiftOn_ = false;
    CapsFromSystem();
    SetKeyLatched(kShiftKey, shiftOn_);
    SetKeyLatched(kCapsKey, capsOn_);
    ApplyLetterCase();
    ApplyShiftCaptions();
}

void PasswordBox::CapsFromSystem() {
    const SHORT caps = GetKeyState(VK_CAPITAL);
    if (caps < 0) return;   // held down: as it was
    capsOn_ = (caps & 1) != 0;
}

// ---- members -----------------------------------------------------------------------

STDMETHODIMP PasswordBox::get_BackColor(OLE_COLOR* v) {
    return Out(v, back_);
}

STDMETHODIMP PasswordBox::put_BackColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    // An invalid colour is refused with the interface's invalid-value error and changes nothing.
    if (!rt::control::IsValidOleColour(*v)) return Invalid();
    back_ = *v;
    ApplyColours();
    PropertyChanged(L"BackColor");
    return S_OK;
}

STDMETHODIMP PasswordBox::put_ForeColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    if (!rt::control::IsValidOleColour(*v)) return Invalid();
    fore_ = *v;
    if (text_.hwnd()) InvalidateRect(text_.hwnd(), nullptr, TRUE);
    PropertyChanged(L"ForeColor");
    return S_OK;
}

STDMETHODIMP PasswordBox::put_Password(BSTR* v) {
    password_.Set(InString(v));
    ShowMaskAtEnd();
    PropertyChanged(L"Password");
    return S_OK;
}

STDMETHODIMP PasswordBox::put_MaxLength(long* v) {
    if (!v) return E_POINTER;
    // Asked before the limit is set, because afterwards the text is already shorter. The mask is
    // redrawn only when text was cut.
    const bool cuts = password_.Cuts(*v);
    if (!password_.SetMaxLength(*v)) return Invalid();
    if (cuts) ShowMaskAtEnd();
    PropertyChanged(L"MaxLength");
    return S_OK;
}

STDMETHODIMP PasswordBox::get_Enabled(VARIANT_BOOL* v) { return Out(v, Bool(members::EnabledNow(hWnd(), enabled_))); }

STDMETHODIMP PasswordBox::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    enabled_ = *v != VARIANT_FALSE;
    members::ApplyEnabled(hWnd(), enabled_);
    PropertyChanged(L"Enabled");
    return S_OK;
}

// ---- the keyboard panel ------------------------------------------------------------

bool PasswordBox::EnsurePanel() {
    if (panel_ && panel_->hwnd()) return true;
    panel_ = std::make_unique<Panel>(*this);
    panel_->surface().Resize(kPanelWidth, kPanelHeight);
    if (!panel_->Create(L"KaldrienKeyboardPanel")) {
        panel_.reset();
        return false;
    }
    static const rt::control::Bitmap background = skin::MakeBitmap(password::PanelPicture());
    rt::control::Surface& s = panel_->surface();
    s.SetScaleMode(3);
    s.SetBackColour(back_);
    s.SetPicture(background.get());
    s.Cls();
    HWND h = panel_->hwnd();
    // With a control window, the panel starts as a child. Without one, it counts as already
    // lifted.
    lifted_ = false;
    if (hWnd()) {
        // At first a part of the control, at its place under the control's
        // visible height; the keyboard button lifts it onto the desktop.
        SetWindowLongPtrW(h, GWL_EXSTYLE, 0);
        // The styles are replaced so it draws as a plain child; SWP_FRAMECHANGED applies them.
        SetWindowLongPtrW(h, GWL_STYLE, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        SetParent(h, hWnd());
        SetWindowPos(h, nullptr, kDesignerPlace.x, kDesignerPlace.y, kPanelWidth, kPanelHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else {
        lifted_ = true;
    }
    if (tip_) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        // A rectangle tool with id 1 over the close cross, in the panel's client coordinates.
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = h;
        ti.uId = 1;
        ti.rect = kClose;
        ti.lpszText = const_cast<wchar_t*>(L"关闭");
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    return true;
}

bool PasswordBox::EnsureKeys() {
    // Keys are made once. A failure part way leaves keysMade_ false, so the next call makes them
    // all again.
    if (keysMade_) return true;
    if (!EnsurePanel()) return false;
    for (int i = 0; i < kKeys; ++i) {
        const auto& k = kKeyTable.e[i];
        auto key = std::make_unique<rt::control::ChildControl>();
        const RECT r{k.left, k.top, k.left + k.width, k.top + password::kKeyHeight};
        // Each key is a KeyCmd child of the panel. Its event 1, KeyCmd's Click, passes the key's
        // table index to KeyClicked.
        const HRESULT hr = key->Create(&rt::control::Create<KeyCmd>, panel_->hwnd(), r,
                                       [this, i](DISPID id, DISPPARAMS&) {
                                           if (id == 1) KeyClicked(i);
                                       });
        if (FAILED(hr)) return false;
        rt::com::Ptr<_KeyCmd> cmd = rt::com::Ptr<IUnknown>(key->object()).As<_KeyCmd>(IID__KeyCmd);
        if (cmd) {
            capType t = k.two ? Double_Caption : Single_Caption;
            cmd->put_CaptionType(&t);
        }
        keys_[static_cast<size_t>(i)] = std::move(key);
        // The special keys get their fixed captions now; row keys get theirs in PicShow.
        if (!k.two && k.kind != 0) SetKeyCaption(i, k.caption);
    }
    keysMade_ = true;
    return true;
}

void PasswordBox::SetKeyCaption(int index, const std::wstring& text) {
    const auto& key = keys_[static_cast<size_t>(index)];
    if (!key) return;
    rt::com::Ptr<_KeyCmd> cmd = rt::com::Ptr<IUnknown>(key->object()).As<_KeyCmd>(IID__KeyCmd);
    if (!cmd) return;
    // KeyCmd copies the caption into its own string, so the BSTR is freed right after.
    BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    cmd->put_Caption1(&b);
    SysFreeString(b);
}

void PasswordBox::SetKeyLatched(int index, bool on) {
    const auto& key = keys_[static_cast<size_t>(index)];
    if (!key) return;
    rt::com::Ptr<_KeyCmd> cmd = rt::com::Ptr<IUnknown>(key->object()).As<_KeyCmd>(IID__KeyCmd);
    if (!cmd) return;
    // ButtonDown latches the pressed face, so Shift and Caps Lock show their state.
    VARIANT_BOOL b = Bool(on);
    cmd->put_ButtonDown(&b);
}

void PasswordBox::ApplyLetterCase() {
    // Either Shift or Caps Lock gives capitals.
    const bool upper = shiftOn_ || capsOn_;
    // Rows 2 and 3 are recased through LetterCase and every key's caption is rewritten. Rows 0 and
    // 1 change through ApplyShiftCaptions instead.
    for (int row = 2; row < password::kRows; ++row) {
        rows_[static_cast<size_t>(row)] = password::LetterCase(rows_[static_cast<size_t>(row)], upper);
        const std::wstring& r = rows_[static_cast<size_t>(row)];
        for (size_t j = 0; j < r.size(); ++j) SetKeyCaption(kRowStart[row] + static_cast<int>(j), r.substr(j, 1));
    }
}

void PasswordBox::ApplyShiftCaptions() {
    for (int row = 0; row < 2; ++row)
        for (size_t j = 0; j < password::Row(row).size(); ++j) {
            const auto& key = keys_[static_cast<size_t>(kRowStart[row]) + j];
            if (!key) continue;
            rt::com::Ptr<_KeyCmd> cmd = rt::com::Ptr<IUnknown>(key->object()).As<_KeyCmd>(IID__KeyCmd);
            if (!cmd) continue;
            // -1 while Shift is on. KeyCmd treats any non-zero value as a swap, so the second,
            // shifted caption turns black and the first grey.
            auto main = static_cast<KeyCaption>(shiftOn_ ? -1 : 0);
            cmd->put_MainCaption(&main);
        }
}

STDMETHODIMP PasswordBox::PicShow() {
    return rt::com::Guard([&] {
        if (!EnsureKeys()) return E_OUTOFMEMORY;
        // Reseeded from the clock at each opening, so the rows land differently each time.
        random_.seed(static_cast<std::mt19937::result_type>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count()));
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        for (int row = 0; row < password::kRows; ++row) {
            const std::wstring& plain = password::Row(row);
            const int n = static_cast<int>(plain.size());
            // Drawn again until RotationOf gives more than 0.
            int r = 0;
            while (r <= 0) r = password::RotationOf(uniform(random_), n);
            rows_[static_cast<size_t>(row)] = password::Rotate(plain, r);
            // The shifted row turns by the same amount, keeping each key's two captions together.
            shifted_[static_cast<size_t>(row)] = password::Rotate(password::ShiftedRow(row), r);
            const std::wstring& now = rows_[static_cast<size_t>(row)];
            const std::wstring& sh = shifted_[static_cast<size_t>(row)];
            for (int j = 0; j < n; ++j) {
                const int index = kRowStart[row] + j;
                SetKeyCaption(index, now.substr(static_cast<size_t>(j), 1));
                if (sh.empty()) continue;
                rt::com::Ptr<_KeyCmd> cmd =
                    rt::com::Ptr<IUnknown>(keys_[static_cast<size_t>(index)]->object()).As<_KeyCmd>(IID__KeyCmd);
                if (!cmd) continue;
                BSTR b = SysAllocStringLen(sh.data() + j, 1);
                cmd->put_Caption2(&b);
                SysFreeString(b);
            }
        }
        panel_->surface().SetShape(CreateRoundRectRgn(0, 0, kPanelWidth, kPanelHeight, 4, 4));
        // The Caps Lock latch follows the system's toggle state.
        CapsFromSystem();
        SetKeyLatched(kCapsKey, capsOn_);
        ApplyLetterCase();
        HWND h = panel_->hwnd();
        // A lifted panel shows topmost without taking activation, so the edit keeps the focus. A
        // child panel is simply shown.
        if (lifted_) SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        else ShowWindow(h, SW_SHOWNA);
        // The outside-click watch runs only while the panel shows.
        watch_.SetEnabled(true);
        return S_OK;
    });
}

void PasswordBox::OpenPanel() {
    if (!hWnd() || !EnsurePanel()) return;
    // The control's screen rectangle, recorded at opening, is used both for placement and for
    // WatchTick's outside test.
    GetWindowRect(hWnd(), &controlRect_);
    HWND h = panel_->hwnd();
    if (!lifted_) {
        // A window of its own on the desktop from now on.
        ShowWindow(h, SW_HIDE);
        // The tool-window, no-activate and topmost styles keep the panel off the taskbar and leave
        // the focus in the edit when keys are clicked.
        SetWindowLongPtrW(h, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN);
        SetParent(h, nullptr);
        SetWindowLongPtrW(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST);
        lifted_ = true;
    }
    // In the work area of the monitor under the control.
    const RECT work = rt::control::WorkAreaOf(controlRect_);
    // PlacePanel picks the panel's spot near the control, within the work area.
    const password::Spot s = password::PlacePanel(
        {controlRect_.left, controlRect_.top, controlRect_.right, controlRect_.bottom}, kPanelWidth, kPanelHeight,
        {work.left, work.top, work.right, work.bottom});
    SetWindowPos(h, HWND_TOPMOST, s.left, s.top, kPanelWidth, kPanelHeight, SWP_NOACTIVATE | SWP_FRAMECHANGED);
    PicShow();
}

void PasswordBox::HidePanel() {
    watch_.SetEnabled(false);
    if (panel_ && panel_->hwnd()) ShowWindow(panel_->hwnd(), SW_HIDE);
}

void PasswordBox::WatchTick() {
    if (!panel_ || !panel_->hwnd()) return;
    POINT p{};
    GetCursorPos(&p);
    RECT pr{};
    GetWindowRect(panel_->hwnd(), &pr);
    const password::Rect control{controlRect_.left, controlRect_.top, controlRect_.right, controlRect_.bottom};
    const password::Rect panel{pr.left, pr.top, pr.right, pr.bottom};
    bool pressed = false;
    for (int vk = 1; vk <= 4; ++vk) pressed |= GetAsyncKeyState(vk) != 0;   // each query, to reset its "since"
    // A press anywhere outside both the recorded control rectangle and the panel hides it; the
    // non-zero test also counts presses made since the last query.
    if (pressed && !password::InsideEither(p.x, p.y, control, panel)) HidePanel();
}

void PasswordBox::KeyClicked(int index) {
    const auto& k = kKeyTable.e[index];
    switch (k.kind) {
    case 0: {
        // With Shift on, rows 0 and 1 type their shifted characters. Rows 2 and 3 already hold the
        // case ApplyLetterCase set.
        const std::wstring& chars = (shiftOn_ && k.row < 2 ? shifted_ : rows_)[static_cast<size_t>(k.row)];
        if (static_cast<size_t>(k.position) < chars.size()) Press(chars[static_cast<size_t>(k.position)]);
        break;
    }
    case 1:
        // Backspace goes through Press as character 8, the same way a typed Backspace does.
        Press(8);
        break;
    case 2:
        // The soft Shift stays on until it is clicked again or a physical Shift is released.
        shiftOn_ = !shiftOn_;
        SetKeyLatched(kShiftKey, shiftOn_);
        ApplyLetterCase();
        ApplyShiftCaptions();
        break;
    case 3: {
        // A real Caps Lock press and release follow, so the system toggle matches and the next
        // CapsFromSystem reads the same state.
        capsOn_ = !capsOn_;
        SetKeyLatched(kCapsKey, capsOn_);
        INPUT in[2]{};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = VK_CAPITAL;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        ApplyLetterCase();
        break;
    }
    default:
        break;
    }
}

}  // namespace kaldrien
