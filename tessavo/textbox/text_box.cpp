/*
 * Implements an ActiveX text box that keeps three Win32 edit windows and two private scroll bars.
 * The edits are single-line, wrapped multi-line, and multi-line scrolled sideways, and beside them
 * it paints a legend strip (a caption or line numbers) on the control's own surface. Initialize
 * creates the edits and bars inside a hidden popup holder window. They are moved into the
 * control's window once it exists and sent back to the holder on WM_DESTROY. Only one edit is
 * shown at a time. The text is cached in storedText_ and reread lazily from whichever edit last
 * raised EN_CHANGE, and SwitchTo carries that text and the selection into a newly chosen edit.
 * Edit changes flow through OnEditChange, which resizes the bars, raises Change and repaints the
 * gutter, while bar moves come back through BarChange and BarScroll and scroll the shown edit.
 */
#include "tessavo/textbox/text_box.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "runtime/control/edit.h"
#include "runtime/control/entry.h"
#include "tessavo/scroll/private_scroll.h"
#include "tessavo/base/classes.h"
#include "tessavo/textbox/text_rules.h"

namespace tessavo {
namespace {

using rt::control::EditBox;
using rt::control::RoundToInt;
using rt::control::SubclassCall;

// Event DISPIDs, numbered from 1 in declaration order. Raise passes these numbers to the host, so
// inserting or reordering entries changes which event a host receives.
enum : DISPID {
    kChange = 1, kClick, kDblClick, kKeyDown, kKeyUp, kKeyPress, kMouseDown, kMouseMove, kMouseUp,
    kLegendKeyDown, kLegendKeyUp, kLegendKeyPress, kLegendHover, kLegendLeave, kLegendWheel,
    kLegendDown, kLegendUp, kLegendDblClick, kLegendMove, kVScrolled, kHScrolled,
};
// The legend events' ids, handed to WindowScaffold by the constructor.
constexpr CommonEvents kLegendEvents{kLegendKeyDown, kLegendKeyPress, kLegendKeyUp, kLegendHover, kLegendLeave,
                                     kLegendWheel,   kLegendDown,     kLegendUp,     kLegendDblClick, kLegendMove};

// kBorder, kLegendBack and kLegendFore serve as defaults in InitProperties, ReadProperties and
// WriteProperties alike, so the three must keep using the same constants.
constexpr OLE_COLOR kBorder = 0xFF8080;
constexpr OLE_COLOR kLegendBack = 0xEDD0BF;
constexpr OLE_COLOR kLegendFore = 0x8000000D;
constexpr double kBarThickness = 255;   // twips, the bars' own size
// Each edit gets the id kEditId plus its index: 100, 101 and 102.
constexpr UINT kEditId = 100;
// Window class of the hidden popup that owns the edits and bars until the control's own window
// exists.
constexpr const wchar_t* kHolderClass = L"TessavoTextBoxHolder";

// The edits' styles: single line; multi-line wrapped; multi-line scrolled
// sideways with a bar of its own (cut off by a region).
constexpr DWORD kEditStyle[3] = {
    ES_AUTOHSCROLL | WS_TABSTOP,
    ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP,
    ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_HSCROLL | WS_TABSTOP,
};

// Anything other than right or centre, including an out-of-range value read from storage, becomes
// ES_LEFT.
DWORD AlignStyle(TextAlign a) { return a == vbRightJustify ? ES_RIGHT : a == vbCenter ? ES_CENTER : ES_LEFT; }

// Builds the event Shift mask: 1 Shift, 2 Ctrl, 4 Alt. GetKeyState is negative while a key is
// down, so Ctrl+Alt held gives 6.
short ShiftState() {
    short s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= 1;
    if (GetKeyState(VK_CONTROL) < 0) s |= 2;
    if (GetKeyState(VK_MENU) < 0) s |= 4;
    return s;
}

// A Variant argument as a number; false when it is none.
bool NumberOf(const VARIANT& v, double& out) {
    // Follows any chain of by-reference Variants to the value they finally point at before
    // coercing it.
    const VARIANT* p = &v;
    while (p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal) p = p->pvarVal;
    VARIANT d;
    VariantInit(&d);
    // VariantChangeType also converts numeric strings, so "3.5" yields 3.5, while an object or
    // unconvertible string fails. A VT_R8 result owns nothing, so d needs no VariantClear.
    if (FAILED(VariantChangeType(&d, const_cast<VARIANT*>(p), 0, VT_R8))) return false;
    out = d.dblVal;
    return true;
}
// A skipped optional Automation argument arrives as VT_ERROR carrying DISP_E_PARAMNOTFOUND.
bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

HRESULT TypeMismatch() { return rt::com::Error(DISP_E_TYPEMISMATCH, L"Type mismatch", IID__nxTextBox); }

// Resolves an OLE_COLOR, including system-colour values, into a GDI COLORREF.
COLORREF Rgb(OLE_COLOR c) { return rt::control::ResolveColour(c, 0); }

}  // namespace

const rt::control::ControlClass NxTextBox::kClass{
    &CLSID_nxTextBox, &IID__nxTextBox, &DIID___nxTextBox, kMiscStatus, {4800, 3600}, {}, {}, L"nxTextBox",
    TESSAVO_BITMAP_TEXTBOX};

// The font callbacks run when a font changes. A legend font change reaches the drawing surface and
// repaints. An edit font change rebuilds the HFONT shared by the three edits.
NxTextBox::NxTextBox()
    : WindowScaffold(kClass, kLegendEvents, LeaveHandling::Plain),
      legendFont_([this] {
          surface().SetFont(legendFont_.desc());
          RepaintGate();
      }),
      font_([this] { ApplyEditFont(); }) {}

// Terminate clears holder_ as it destroys it, so its holder step does nothing when run a second
// time.
NxTextBox::~NxTextBox() { Terminate(); }

// ---- constituents ---------------------------------------------------------------------------

LRESULT CALLBACK NxTextBox::HolderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The user-data pointer is set only after CreateWindowExW returns, so messages during the
    // holder's creation see null and go to DefWindowProcW.
    auto* self = reinterpret_cast<NxTextBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        rt::control::Entry entry;
        // The edits and bars were made here and may still report here once
        // they live in the control's window: their notifications go there.
        const bool notice = msg == WM_COMMAND || msg == WM_NOTIFY || msg == WM_CTLCOLOREDIT ||
                            msg == WM_CTLCOLORSTATIC || msg == rt::control::ConstituentFocusMessage();
        // Forwarded only once the control's window exists. Before that, the notifications fall
        // through to the constituent router below.
        if (notice && self->hWnd()) return SendMessageW(self->hWnd(), msg, wParam, lParam);
        LRESULT r = 0;
        // Lets the registered constituents answer messages sent to the holder; r carries their
        // result.
        if (self->constituents().Route(msg, wParam, lParam, r)) return r;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void NxTextBox::Initialize() {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = &HolderProc;
    wc.hInstance = rt::com::ThisModule();
    wc.lpszClassName = kHolderClass;
    RegisterClassExW(&wc);   // fails harmlessly once registered
    // A WS_POPUP tool window without WS_VISIBLE: it is never shown and only parents the edits and
    // bars while the control has no window.
    holder_ = CreateWindowExW(WS_EX_TOOLWINDOW, kHolderClass, L"", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                              rt::com::ThisModule(), nullptr);
    if (holder_) SetWindowLongPtrW(holder_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    // With unRefresh_ set, PaintLegend and PaintLineNumbers return at once, so the set-up below
    // draws nothing.
    unRefresh_ = true;
    settingUpBars_ = true;   // the bars' own events of their set-up are no user moves
    // The bars get this control as their host and are parented to the holder for now.
    text::BarHost& host = *this;
    const double tpp = rt::control::ScreenTwipsPerPixelX();
    vs_ = std::make_unique<text::ChildBar<scroll::NxVScrollPrivate>>(host, holder_, kBarThickness, tpp);
    hs_ = std::make_unique<text::ChildBar<scroll::NxHScrollPrivate>>(host, holder_, kBarThickness, tpp);
    // Each bar's settings sit inside a SetUnRefreshControl(true/false) bracket so it does not
    // redraw per setting. The vertical bar's minimum of 1 matches SyncScroll, which sets the value
    // to the first visible line plus 1.
    vs_->SetUnRefreshControl(true);
    vs_->SetMax(text::Cy(2));
    vs_->SetMin(text::Cy(1));
    vs_->SetValue(text::Cy(1));
    vs_->SetVisible(false);
    vs_->SetEnabled(false);
    vs_->SetUnRefreshControl(false);
    hs_->SetUnRefreshControl(true);
    // The horizontal range starts as a placeholder; ResyncHS later derives the real maximum and
    // value from edit 2's scroll info.
    hs_->SetMax(text::Cy(2));
    hs_->SetMin(text::Cy(0));
    hs_->SetValue(text::Cy(1));
    hs_->SetVisible(false);
    hs_->SetEnabled(false);
    hs_->SetUnRefreshControl(false);
    hs_->SetSteps(text::Cy(1), text::Cy(3), text::Cy(2));
    settingUpBars_ = false;
    // Edits are made after the bars because OnEditChange, fired by their EN_CHANGE, reads vs_ and
    // hs_.
    MakeEdits();
    unRefresh_ = false;
}

void NxTextBox::MakeEdits() {
    // Without a holder no edit is created, and the later Edit(i) checks skip them all.
    if (!holder_) return;
    // Made last to first: the tab order runs 0, 1, 2 as the indexes say.
    for (int i = 2; i >= 0; --i) {
        rt::control::Constituent& e = edits_[static_cast<size_t>(i)];
        // An edit that fails to create is neither registered with the router nor wired, and the
        // loop moves on.
        if (!e.Create(holder_, rt::control::ConstituentKind::Edit, kEditStyle[i], RECT{0, 0, 100, 20},
                      kEditId + static_cast<UINT>(i)))
            continue;
        // Only the single-line edit starts visible.
        if (i != 0) ShowWindow(e.hwnd(), SW_HIDE);
        constituents().Add(&e);
        WireEdit(i);
    }
    // Font and brush are applied once, after the loop, because both walk all three edits.
    ApplyEditFont();
    ApplyBackBrush();
}

void NxTextBox::WireEdit(int index) {
    // Each handler captures the edit's index, so EN_CHANGE tells OnEditChange which edit now holds
    // the newest text.
    rt::control::Constituent& e = edits_[static_cast<size_t>(index)];
    e.OnCommand([this, index](UINT code) {
        if (code == EN_CHANGE) OnEditChange(index);
    });
    // Answers the edit's colour request with backBrush_. That brush must stay alive while edits
    // paint, which is why ApplyBackBrush replaces it and then invalidates them.
    e.OnColour([this](HDC dc) -> HBRUSH {
        SetBkColor(dc, Rgb(backColour_));
        return backBrush_.get();
    });
    // The key handlers raise the event first with the key passed by reference. A handler that sets
    // the key to 0 swallows the message; any other value is written back, so the host can change
    // the key.
    e.subclass().Attach(e.hwnd(), [this](SubclassCall& c) {
        switch (c.msg) {
        case WM_KEYDOWN:
        case WM_KEYUP: {
            auto key = static_cast<std::int16_t>(c.wParam);
            RaiseKey(*this, c.msg == WM_KEYDOWN ? kKeyDown : kKeyUp, key, ShiftState());
            if (key == 0) c.handled = true;
            else c.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(key));
            break;
        }
        case WM_CHAR: {
            // With AuthorizedChars "0123456789", typing 'a' (97) is swallowed, '5' passes, and
            // Backspace (8) passes because it is below 32.
            auto key = static_cast<std::int16_t>(c.wParam);
            RaiseKeyPress(*this, kKeyPress, key);
            const wchar_t ch = static_cast<wchar_t>(static_cast<std::uint16_t>(key));
            // Characters outside AuthorizedChars are not typed; control
            // keys (backspace, Enter, Ctrl+letters) still work.
            if (key == 0 || (!authorized_.empty() && ch >= 32 && authorized_.find(ch) == std::wstring::npos))
                c.handled = true;
            else
                c.wParam = static_cast<WPARAM>(static_cast<std::uint16_t>(key));
            break;
        }
        // With a filter set, the clipboard is filtered and inserted by PasteFiltered and the
        // edit's own paste is suppressed. With no filter the edit pastes normally.
        case WM_PASTE:
            if (!authorized_.empty()) {
                PasteFiltered(c.hwnd);
                c.handled = true;
            }
            break;
        // The same password check also guards the Copy and Cut methods, which post these messages
        // to the edit.
        case WM_COPY:
        case WM_CUT:
            if (IsPassword()) c.handled = true;   // a password is never copied
            break;
        // Button codes 1, 2 and 4 are the left, right and middle values of the MouseDown and
        // MouseUp events.
        case WM_LBUTTONDOWN: RaiseEditMouse(kMouseDown, 1, c.wParam, c.lParam); break;
        case WM_RBUTTONDOWN: RaiseEditMouse(kMouseDown, 2, c.wParam, c.lParam); break;
        case WM_MBUTTONDOWN: RaiseEditMouse(kMouseDown, 4, c.wParam, c.lParam); break;
        // A left double-click reports MouseDown followed by DblClick; right and middle
        // double-clicks report only MouseDown.
        case WM_LBUTTONDBLCLK:
            RaiseEditMouse(kMouseDown, 1, c.wParam, c.lParam);
            Raise(kDblClick);
            break;
        case WM_RBUTTONDBLCLK: RaiseEditMouse(kMouseDown, 2, c.wParam, c.lParam); break;
        case WM_MBUTTONDBLCLK: RaiseEditMouse(kMouseDown, 4, c.wParam, c.lParam); break;
        // Only the left button raises Click after MouseUp.
        case WM_LBUTTONUP:
            RaiseEditMouse(kMouseUp, 1, c.wParam, c.lParam);
            Raise(kClick);
            break;
        case WM_RBUTTONUP: RaiseEditMouse(kMouseUp, 2, c.wParam, c.lParam); break;
        case WM_MBUTTONUP: RaiseEditMouse(kMouseUp, 4, c.wParam, c.lParam); break;
        // Builds the buttons mask from the MK flags in wParam, so several held buttons combine,
        // e.g. left+right gives 3.
        case WM_MOUSEMOVE: {
            short b = 0;
            if (c.wParam & MK_LBUTTON) b |= 1;
            if (c.wParam & MK_RBUTTON) b |= 2;
            if (c.wParam & MK_MBUTTON) b |= 4;
            RaiseEditMouse(kMouseMove, b, c.wParam, c.lParam);
            break;
        }
        default: break;
        }
    });
    // The messages the subclass lambda handles are registered with Phase::Before; a case added to
    // the switch needs its message added here too.
    for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_PASTE, WM_COPY, WM_CUT, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK,
                   WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONUP,
                   WM_MBUTTONUP, WM_MOUSEMOVE})
        e.subclass().Watch(m, rt::control::Phase::Before);
}

void NxTextBox::RaiseEditMouse(DISPID id, short button, WPARAM wParam, LPARAM lParam) {
    // Shift and Ctrl come from the message's MK flags; Alt has no MK flag, so it is read from
    // GetKeyState.
    short shift = 0;
    if (wParam & MK_SHIFT) shift |= 1;
    if (wParam & MK_CONTROL) shift |= 2;
    if (GetKeyState(VK_MENU) < 0) shift |= 4;
    // The coordinates are cast to short first so positions left of or above the edit stay
    // negative. With a factor of 15, x = -3 pixels gives -45.
    float x = static_cast<float>(static_cast<short>(LOWORD(lParam)) * rt::control::ScreenTwipsPerPixelX());
    float y = static_cast<float>(static_cast<short>(HIWORD(lParam)) * rt::control::ScreenTwipsPerPixelY());
    // The four arguments go by reference, as the MouseDown, MouseMove and MouseUp events expect.
    Raise(id, {rt::com::Ref(button), rt::com::Ref(shift), rt::com::Ref(x), rt::com::Ref(y)});
}

void NxTextBox::HomeEdits() {
    const HWND home = hWnd();
    // Edit 0's parent is the test for whether everything has already moved: if it already sits in
    // the control's window, nothing is done.
    if (!home || !Edit(0) || GetParent(Edit(0)) == home) return;
    for (HWND bar : {vs_ ? vs_->hwnd() : nullptr, hs_ ? hs_->hwnd() : nullptr})
        if (bar) SetParent(bar, home);
    for (int i = 2; i >= 0; --i)
        if (Edit(i)) SetParent(Edit(i), home);
    // Positions set while the edits sat in the holder no longer apply, so they are laid out again
    // in the control's window.
    Layout();
}

void NxTextBox::Terminate() {
    // The bars go first. OnEditChange, SyncScroll and ResyncHS check vs_ and hs_ and return when
    // they are gone, so late notifications during destruction are ignored.
    vs_.reset();
    hs_.reset();
    for (auto& e : edits_) {
        // Each edit leaves the router before it is destroyed, so Route never sees a dead
        // constituent.
        constituents().Remove(&e);
        e.Destroy();
    }
    if (holder_) {
        // Clearing the user data first makes HolderProc treat the holder's destruction messages as
        // plain DefWindowProcW traffic.
        SetWindowLongPtrW(holder_, GWLP_USERDATA, 0);
        DestroyWindow(std::exchange(holder_, nullptr));
    }
}

int NxTextBox::MeasureLineHeight(HFONT font) {
    const HDC dc = surface().hDC();
    // Returns 0 without a surface DC or font; that 0 then reaches GutterSlots as the line height.
    if (!dc || !font) return 0;
    rt::control::SelectScope use(dc, font);
    // The high word of the extent of "A" is the line height in pixels for the selected font.
    const DWORD ext = GetTabbedTextExtentW(dc, L"A", 1, 0, nullptr);
    return static_cast<int>(HIWORD(ext));
}

void NxTextBox::ApplyEditFont() {
    const rt::control::FontDesc f = font_.desc();
    LOGFONTW lf{};
    // A negative height asks for character height in pixels. For example, 10 points at 96 dpi
    // gives 10*96/72 = 13.33, rounded to -13.
    lf.lfHeight = -RoundToInt(rt::control::BoundedFontPoints(f.size) * rt::control::ScreenDpiY() / 72.0);
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfStrikeOut = f.strikethrough;
    lf.lfCharSet = static_cast<BYTE>(f.charset);
    // Copies at most LF_FACESIZE-1 characters into a zero-initialised array, so a long face name
    // is cut but stays terminated.
    wcsncpy(lf.lfFaceName, f.name.c_str(), LF_FACESIZE - 1);
    rt::control::Font next(CreateFontIndirectW(&lf));
    // If the font cannot be created, the previous font and line height stay in use.
    if (!next) return;
    editLineHeight_ = MeasureLineHeight(next.get());
    for (int i = 0; i < 3; ++i)
        if (Edit(i)) SendMessageW(Edit(i), WM_SETFONT, reinterpret_cast<WPARAM>(next.get()), TRUE);
    // WM_SETFONT does not take ownership of the font, so the old font is released only after every
    // edit has been handed the new one.
    editFont_ = std::move(next);
}

void NxTextBox::ApplyBackBrush() {
    // Reset frees the previous brush; the invalidation makes each edit request the new one on its
    // next paint.
    backBrush_.reset(CreateSolidBrush(Rgb(backColour_)));
    for (int i = 0; i < 3; ++i)
        if (Edit(i)) InvalidateRect(Edit(i), nullptr, TRUE);
}

// ---- window -----------------------------------------------------------------------------------

LRESULT NxTextBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Child windows die with their parent, so on WM_DESTROY the edits and bars go back to the
    // holder and outlive the control's window.
    if (msg == WM_DESTROY && holder_) {
        for (int i = 2; i >= 0; --i)
            if (Edit(i)) SetParent(Edit(i), holder_);
        for (HWND bar : {vs_ ? vs_->hwnd() : nullptr, hs_ ? hs_->hwnd() : nullptr})
            if (bar) SetParent(bar, holder_);
    } else if (hWnd() && Edit(0) && GetParent(Edit(0)) != hWnd() && msg != WM_NCDESTROY) {
        HomeEdits();
    }
    // Failures in SyncScroll are swallowed so no exception leaves the window procedure.
    if ((msg == WM_SETCURSOR || msg == WM_CTLCOLOREDIT) && mouse_.active()) {
        try {
            SyncScroll();
        } catch (...) {
        }
    }
    return Scaffold::WindowProc(msg, wParam, lParam);
}

void NxTextBox::Resize() {
    HomeEdits();
    Layout();
}

void NxTextBox::Layout() {
    // Nothing is laid out before Initialize has made the bars or after Terminate.
    if (!vs_ || !hs_) return;
    text::LayoutInput in;
    in.width = WidthTwips();
    in.height = HeightTwips();
    in.vsWidth = vs_->Width();
    in.hsHeight = hs_->Height();
    in.scrollBars = scrollBars_;
    in.legendType = legendType_;
    in.legendWidth = legendWidth_;
    in.hScrollPixels = GetSystemMetrics(SM_CYHSCROLL);
    const double tx = rt::control::ScreenTwipsPerPixelX(), ty = rt::control::ScreenTwipsPerPixelY();
    // text::Layout works in twips; the bars take twips, while the edit rectangles are converted to
    // pixels below.
    const text::LayoutResult r = text::Layout(in, tx, ty);
    vs_->Move(r.vs.left, r.vs.top, r.vs.width, r.vs.height);
    hs_->Move(r.hs.left, r.hs.top, r.hs.width, r.hs.height);
    auto place = [&](int i, const text::TwipRect& t) {
        if (!Edit(i)) return;
        // Negative computed sizes are clamped to zero, so a very small control gives empty edits
        // rather than an invalid MoveWindow.
        MoveWindow(Edit(i), RoundToInt(t.left / tx), RoundToInt(t.top / ty), std::max(0, RoundToInt(t.width / tx)),
                   std::max(0, RoundToInt(t.height / ty)), TRUE);
    };
    // Edits 0 and 1 share one rectangle since only one of them is shown at a time.
    place(0, r.edit);
    place(1, r.edit);
    place(2, r.scrolled);
    // The system takes ownership of a region given to SetWindowRgn, so it is not deleted here.
    if (Edit(2)) SetWindowRgn(Edit(2), CreateRectRgn(0, 0, std::max(0, r.regionWidth), std::max(0, r.regionHeight)), TRUE);
    isPainted_ = false;
    PaintGate();
}

// ---- stored properties ------------------------------------------------------------------------

void NxTextBox::InitProperties() {
    // Only Text, BackColor and ScrollBars go through their setters, so the edit content, brush,
    // bar visibility and edit choice follow. The other fields are set directly and are not pushed
    // to the edits. put_ScrollBars dereferences the bars, so Initialize must have run.
    isLoading_ = true;
    BSTR empty = SysAllocString(L"");
    put_Text(&empty);
    SysFreeString(empty);
    foreColour_ = 0;
    surface().SetForeColour(0);
    OLE_COLOR white = 0xFFFFFF;
    put_BackColor(&white);
    // Only the host's font name is taken; size, weight and style keep the font objects' own
    // values.
    const rt::control::FontDesc host = ambient().Font();
    rt::control::FontDesc lf = legendFont_.desc(), ef = font_.desc();
    lf.name = host.name;
    ef.name = host.name;
    legendFont_.SetDesc(lf);
    font_.SetDesc(ef);
    enabled_ = true;
    alignment_ = vbLeftJustify;
    unRefresh_ = false;
    borderColour_ = kBorder;
    locked_ = false;
    maxLength_ = 0;
    passwordChar_.clear();
    displayBorder_ = true;
    ScrollBarsSetting both = vbBoth;
    put_ScrollBars(&both);
    legendText_.clear();
    alignX_ = vbCenter;
    alignY_ = vbLeftJustify;
    autosize_ = false;
    back2_ = back1_ = kLegendBack;
    gradient_ = None;
    legendFore_ = kLegendFore;
    legendType_ = NoLegend;
    legendWidth_ = 250;
    orientation_ = HorizontalLegend;
    authorized_.clear();
    isLoading_ = false;
    Layout();
}

// Order matters here. Text is set before AuthorizedChars, whose setter then filters it. MultiLine
// comes before ScrollBars, and put_ScrollBars picks the final edit from both. LegendWidth and
// LegendOrientation come after LegendType and LegendAutosize, so an autosized simple caption ends
// with its width measured from the loaded LegendText.
void NxTextBox::ReadProperties(rt::control::PropertyReader& in) {
    isLoading_ = true;
    font_.SetDesc(in.ReadFont(L"Font", ambient().Font()));
    legendFont_.SetDesc(in.ReadFont(L"LegendFont", ambient().Font()));
    BSTR t = SysAllocString(in.ReadString(L"Text", L"").c_str());
    put_Text(&t);
    SysFreeString(t);
    OLE_COLOR c = in.ReadColour(L"ForeColor", 0);
    put_ForeColor(&c);
    c = in.ReadColour(L"BackColor", 0xFFFFFF);
    put_BackColor(&c);
    VARIANT_BOOL b = in.ReadBool(L"Enabled", true) ? VARIANT_TRUE : VARIANT_FALSE;
    put_Enabled(&b);
    auto a = static_cast<TextAlign>(in.ReadLong(L"Alignment", 0));
    put_Alignment(&a);
    b = in.ReadBool(L"UnRefreshControl", false) ? VARIANT_TRUE : VARIANT_FALSE;
    put_UnRefreshControl(&b);
    c = in.ReadColour(L"BorderColor", kBorder);
    put_BorderColor(&c);
    b = in.ReadBool(L"Locked", false) ? VARIANT_TRUE : VARIANT_FALSE;
    put_Locked(&b);
    long n = in.ReadLong(L"MaxLength", 0);
    put_MaxLength(&n);
    b = in.ReadBool(L"MultiLine", false) ? VARIANT_TRUE : VARIANT_FALSE;
    put_MultiLine(&b);
    t = SysAllocString(in.ReadString(L"PassWordChar", L"").c_str());
    put_PassWordChar(&t);
    SysFreeString(t);
    b = in.ReadBool(L"DisplayBorder", true) ? VARIANT_TRUE : VARIANT_FALSE;
    put_DisplayBorder(&b);
    auto sb = static_cast<ScrollBarsSetting>(in.ReadLong(L"ScrollBars", 3));
    put_ScrollBars(&sb);
    t = SysAllocString(in.ReadString(L"LegendText", L"").c_str());
    put_LegendText(&t);
    SysFreeString(t);
    a = static_cast<TextAlign>(in.ReadLong(L"LegendAlignmentY", 0));
    put_LegendAlignmentY(&a);
    a = static_cast<TextAlign>(in.ReadLong(L"LegendAlignmentX", 2));
    put_LegendAlignmentX(&a);
    b = in.ReadBool(L"LegendAutosize", false) ? VARIANT_TRUE : VARIANT_FALSE;
    put_LegendAutosize(&b);
    c = in.ReadColour(L"LegendBackColor1", kLegendBack);
    put_LegendBackColor1(&c);
    c = in.ReadColour(L"LegendBackColor2", kLegendBack);
    put_LegendBackColor2(&c);
    auto g = static_cast<GradientConstants>(in.ReadLong(L"LegendGradient", 0));
    put_LegendGradient(&g);
    c = in.ReadColour(L"LegendForeColor", kLegendFore);
    put_LegendForeColor(&c);
    auto lt = static_cast<LegendTypeConstants>(in.ReadLong(L"LegendType", 0));
    put_LegendType(&lt);
    n = in.ReadLong(L"LegendWidth", 250);
    put_LegendWidth(&n);
    auto o = static_cast<OrientationsConstants>(in.ReadLong(L"LegendOrientation", 0));
    put_LegendOrientation(&o);
    t = SysAllocString(in.ReadString(L"AuthorizedChars", L"").c_str());
    put_AuthorizedChars(&t);
    SysFreeString(t);
    isLoading_ = false;
    // The legend is painted once, after all properties are in place and isLoading_ is clear.
    PaintLegend();
    StartSubclass();
    // The bars start raising key and mouse events only when the host is in user mode.
    if (ambient().UserMode()) {
        vs_->LaunchKeyMouseEvents();
        hs_->LaunchKeyMouseEvents();
    }
}

void NxTextBox::WriteProperties(rt::control::PropertyWriter& out) {
    const rt::control::FontDesc amb = ambient().Font();
    // Stored() first pulls in any text typed since the last read, so the saved text matches what
    // is shown.
    out.WriteString(L"Text", Stored(), L"");
    out.WriteColour(L"ForeColor", foreColour_, 0);
    out.WriteColour(L"BackColor", backColour_, 0xFFFFFF);
    out.WriteFont(L"LegendFont", legendFont_.desc(), amb);
    out.WriteFont(L"Font", font_.desc(), amb);
    out.WriteBool(L"Enabled", enabled_, true);
    out.WriteLong(L"Alignment", alignment_, 0);
    out.WriteBool(L"UnRefreshControl", unRefresh_, false);
    out.WriteColour(L"BorderColor", borderColour_, kBorder);
    out.WriteBool(L"Locked", locked_, false);
    out.WriteLong(L"MaxLength", maxLength_, 0);
    // MultiLine is saved as whether either multi-line edit (1 or 2) is active.
    out.WriteBool(L"MultiLine", activeEdit_ != 0, false);
    out.WriteString(L"PassWordChar", passwordChar_, L"");
    out.WriteBool(L"DisplayBorder", displayBorder_, true);
    out.WriteLong(L"ScrollBars", scrollBars_, 3);
    out.WriteString(L"LegendText", legendText_, L"");
    out.WriteLong(L"LegendAlignmentY", alignY_, 0);
    out.WriteLong(L"LegendAlignmentX", alignX_, 2);
    out.WriteBool(L"LegendAutosize", autosize_, false);
    out.WriteColour(L"LegendBackColor1", back1_, kLegendBack);
    out.WriteColour(L"LegendBackColor2", back2_, kLegendBack);
    out.WriteLong(L"LegendGradient", gradient_, 0);
    out.WriteColour(L"LegendForeColor", legendFore_, kLegendFore);
    out.WriteLong(L"LegendType", legendType_, 0);
    out.WriteLong(L"LegendWidth", legendWidth_, 250);
    out.WriteLong(L"LegendOrientation", orientation_, 0);
    out.WriteString(L"AuthorizedChars", authorized_, L"");
}

// ---- text and switching -----------------------------------------------------------------------

const std::wstring& NxTextBox::Stored() {
    // The edit that raised the last EN_CHANGE is read once. std::exchange marks the cache fresh,
    // so later calls reuse storedText_ until the next change. The returned reference is to
    // storedText_ itself.
    if (storedFrom_ >= 0) {
        const int from = std::exchange(storedFrom_, -1);
        storedText_ = EditBox(Edit(from)).Text();
    }
    return storedText_;
}

void NxTextBox::WriteEdit(int i, const std::wstring& text) {
    if (!Edit(i)) return;
    // An edit whose text is already this one raises no change.
    if (GetWindowTextLengthW(Edit(i)) == static_cast<int>(text.size()) && EditBox(Edit(i)).Text() == text) return;
    // changes_ counts OnEditChange calls, so an unchanged count shows the set raised no EN_CHANGE.
    const unsigned before = changes_;
    EditBox(Edit(i)).SetText(text);
    // Not every platform's edit announces a text set with EN_CHANGE.
    if (changes_ == before) OnEditChange(i);
}

void NxTextBox::SwitchTo(int edit) {
    // The old edit's selection and the current text are read before anything switches; Stored()
    // may still need to read the old edit.
    const int from = activeEdit_;
    DWORD selStart = 0, selEnd = 0;
    if (Active()) EditBox(Active()).GetSel(selStart, selEnd);
    const std::wstring text = Stored();
    // When switching to edit 1, the OnEditChange set off by WriteEdit already sees 1 as the active
    // edit.
    if (edit == 1) activeEdit_ = 1;
    WriteEdit(edit, text);
    activeEdit_ = edit;
    for (int i : {0, 1, 2})
        if (i != edit && Edit(i)) ShowWindow(Edit(i), SW_HIDE);
    if (Edit(edit)) {
        // SW_SHOWNA shows the edit without activating it.
        ShowWindow(Edit(edit), SW_SHOWNA);
        // Selection and focus carry over only on a real switch, and focus moves only if the
        // previous edit had it.
        if (from != edit) EditBox(Edit(edit)).SetSel(static_cast<int>(selStart), static_cast<int>(selEnd));
        if (from != edit && Edit(from) && GetFocus() == Edit(from)) SetFocus(Edit(edit));
    }
}

STDMETHODIMP NxTextBox::get_Text(BSTR* v) {
    return rt::com::Guard([&] { return OutString(v, Stored()); });
}

STDMETHODIMP NxTextBox::put_Text(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // Text is filtered through AuthorizedChars. Setting storedFrom_ to -1 stops a pending read
        // of an edit from overwriting the value just set.
        storedText_ = text::FilterAuthorized(FromBstr(*v), authorized_);
        storedFrom_ = -1;
        Repaint();
        isPainted_ = true;
        // Only the shown edit takes the text; the others get it when shown.
        WriteEdit(activeEdit_, storedText_);
        PropertyChanged(L"Text");
        return S_OK;
    });
}

void NxTextBox::ApplyAuthorizedChars() {
    // An empty AuthorizedChars leaves the text as it is; otherwise the current text is filtered
    // and written to the shown edit.
    if (authorized_.empty()) return;
    storedText_ = text::FilterAuthorized(Stored(), authorized_);
    WriteEdit(activeEdit_, storedText_);
}

void NxTextBox::PasteFiltered(HWND edit) {
    // If the clipboard cannot be opened nothing is inserted, and the caller has already suppressed
    // the edit's own paste.
    if (!OpenClipboard(edit)) return;
    std::wstring clip;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            // The length is bounded by the memory block's size, so text without a terminator
            // inside the block is not read past its end.
            clip.assign(p, wcsnlen(p, GlobalSize(h) / sizeof(wchar_t)));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    EditBox(edit).ReplaceSel(text::FilterAuthorized(clip, authorized_), true);
}

// ---- properties -------------------------------------------------------------------------------

void NxTextBox::RepaintGate() {
    Repaint();
    isPainted_ = true;
}

STDMETHODIMP NxTextBox::put_ForeColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    foreColour_ = *v;
    surface().SetForeColour(*v);
    isPainted_ = false;
    PaintGate();
    PropertyChanged(L"ForeColor");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_BackColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    // An invalid colour returns CTL_E_INVALIDPROPERTYVALUE and changes nothing.
    if (!rt::control::IsValidOleColour(*v)) return rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__nxTextBox);
    backColour_ = *v;
    ApplyBackBrush();
    surface().SetBackColour(*v);
    PropertyChanged(L"BackColor");
    return S_OK;
}

STDMETHODIMP NxTextBox::get_LegendFont(Font** v) { return legendFont_.Get(v); }
STDMETHODIMP NxTextBox::putref_LegendFont(Font** v) {
    if (!v) return E_POINTER;
    const HRESULT hr = legendFont_.Set(*v);
    // PropertyChanged fires only when the font object accepted the new font.
    if (SUCCEEDED(hr)) PropertyChanged(L"LegendFont");
    return hr;
}
STDMETHODIMP NxTextBox::get_Font(Font** v) { return font_.Get(v); }
STDMETHODIMP NxTextBox::putref_Font(Font** v) {
    if (!v) return E_POINTER;
    const HRESULT hr = font_.Set(*v);
    if (SUCCEEDED(hr)) PropertyChanged(L"Font");
    return hr;
}

STDMETHODIMP NxTextBox::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    enabled_ = *v != VARIANT_FALSE;
    for (int i = 0; i < 3; ++i)
        if (Edit(i)) EnableWindow(Edit(i), enabled_);
    RepaintGate();
    PropertyChanged(L"Enabled");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_Alignment(TextAlign* v) {
    if (!v) return E_POINTER;
    alignment_ = *v;
    for (int i = 0; i < 3; ++i) {
        if (!Edit(i)) continue;
        // Clears both alignment bits before adding the new one. ES_LEFT is zero, so left alignment
        // just clears them.
        const LONG style = GetWindowLongW(Edit(i), GWL_STYLE) & ~(ES_CENTER | ES_RIGHT);
        SetWindowLongW(Edit(i), GWL_STYLE, style | static_cast<LONG>(AlignStyle(alignment_)));
        InvalidateRect(Edit(i), nullptr, TRUE);
    }
    PropertyChanged(L"Alignment");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_UnRefreshControl(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    unRefresh_ = *v != VARIANT_FALSE;
    PropertyChanged(L"UnRefreshControl");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_BorderColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    borderColour_ = *v;
    RepaintGate();
    PropertyChanged(L"BorderColor");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_Locked(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    locked_ = *v != VARIANT_FALSE;
    for (int i = 0; i < 3; ++i) EditBox(Edit(i)).SetReadOnly(locked_);
    PropertyChanged(L"Locked");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_MaxLength(long* v) {
    if (!v) return E_POINTER;
    // Negative lengths become positive: -50 gives 50. LONG_MIN has no positive counterpart in a
    // long, so it maps to LONG_MAX. Zero is passed on as zero.
    maxLength_ = *v == LONG_MIN ? LONG_MAX : std::labs(*v);
    for (int i = 0; i < 3; ++i) EditBox(Edit(i)).SetLimit(static_cast<int>(maxLength_));
    PropertyChanged(L"MaxLength");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_MultiLine(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // EditForMultiLine chooses the edit index from the new flag and the current ScrollBars
        // setting.
        SwitchTo(text::EditForMultiLine(*v != VARIANT_FALSE, scrollBars_));
        PropertyChanged(L"MultiLine");
        return S_OK;
    });
}

STDMETHODIMP NxTextBox::put_PassWordChar(BSTR* v) {
    if (!v) return E_POINTER;
    const std::wstring c = FromBstr(*v);
    if (c.size() > 1) return S_OK;   // ignored, as documented
    passwordChar_ = c;
    for (int i = 0; i < 3; ++i) {
        // An empty string passes 0, which removes the password character.
        EditBox(Edit(i)).SetPasswordChar(c.empty() ? 0 : c[0]);
        if (Edit(i)) InvalidateRect(Edit(i), nullptr, TRUE);
    }
    PropertyChanged(L"PassWordChar");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_DisplayBorder(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    displayBorder_ = *v != VARIANT_FALSE;
    RepaintGate();
    PropertyChanged(L"DisplayBorder");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_ScrollBars(ScrollBarsSetting* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        scrollBars_ = *v;
        // Bar visibility and the edit choice both follow the setting. The edit is chosen from the
        // current multi-line state, so changing ScrollBars can move between edits 1 and 2.
        vs_->SetVisible(text::ShowsVertical(scrollBars_));
        hs_->SetVisible(text::ShowsHorizontal(scrollBars_));
        SwitchTo(text::EditForScrollBars(activeEdit_ != 0, scrollBars_));
        Layout();
        PropertyChanged(L"ScrollBars");
        return S_OK;
    });
}

STDMETHODIMP NxTextBox::get_SelStart(long* v) {
    DWORD a = 0, b = 0;
    EditBox(Active()).GetSel(a, b);
    return Out(v, static_cast<long>(a));
}
STDMETHODIMP NxTextBox::put_SelStart(long* v) {
    if (!v) return E_POINTER;
    const long len = GetWindowTextLengthW(Active());
    // Clamped to the text: with 5 characters, 9 puts the caret at 5 and -2 puts it at 0.
    const long at = std::clamp(*v, 0L, len);
    EditBox(Active()).SetSel(at, at);
    return S_OK;
}
STDMETHODIMP NxTextBox::get_SelLength(long* v) {
    DWORD a = 0, b = 0;
    EditBox(Active()).GetSel(a, b);
    return Out(v, static_cast<long>(b - a));
}
STDMETHODIMP NxTextBox::put_SelLength(long* v) {
    if (!v) return E_POINTER;
    DWORD a = 0, b = 0;
    EditBox(Active()).GetSel(a, b);
    const long len = GetWindowTextLengthW(Active());
    // The end is the start plus a non-negative length, clamped to the text. From start 3 in a
    // 10-character text, a length of 20 selects 3..10.
    const long end = std::clamp(static_cast<long>(a) + std::max(*v, 0L), static_cast<long>(a), len);
    EditBox(Active()).SetSel(static_cast<int>(a), static_cast<int>(end));
    return S_OK;
}
STDMETHODIMP NxTextBox::get_SelText(BSTR* v) {
    return rt::com::Guard([&] { return OutString(v, EditBox(Active()).SelText()); });
}
STDMETHODIMP NxTextBox::put_SelText(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // Inserted text obeys AuthorizedChars just like typed and pasted text.
        EditBox(Active()).ReplaceSel(text::FilterAuthorized(FromBstr(*v), authorized_), true);
        return S_OK;
    });
}

// ---- legend properties ------------------------------------------------------------------------

long NxTextBox::CaptionWidth(const std::wstring& s) { return RoundToInt(surface().TextWidth(s)); }

STDMETHODIMP NxTextBox::put_LegendText(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        const std::wstring t = FromBstr(*v);
        // With autosize and orientation 0, the legend width is measured from the new caption and
        // laid out before the caption is stored.
        if (autosize_ && orientation_ == 0) {
            legendWidth_ = CaptionWidth(t);
            Layout();
        }
        legendText_ = t;
        RepaintGate();
        PropertyChanged(L"LegendText");
        return S_OK;
    });
}

// Defines setters that only store, repaint and notify. L## #Name makes the wide property name,
// e.g. L"LegendGradient".
#define TEXTBOX_REPAINT_PROPERTY(Name, member, Type)      \
    STDMETHODIMP NxTextBox::put_##Name(Type* v) {         \
        if (!v) return E_POINTER;                         \
        member = *v;                                      \
        RepaintGate();                                    \
        PropertyChanged(L## #Name);                       \
        return S_OK;                                      \
    }
TEXTBOX_REPAINT_PROPERTY(LegendAlignmentX, alignX_, TextAlign)
TEXTBOX_REPAINT_PROPERTY(LegendAlignmentY, alignY_, TextAlign)
TEXTBOX_REPAINT_PROPERTY(LegendBackColor1, back1_, OLE_COLOR)
TEXTBOX_REPAINT_PROPERTY(LegendBackColor2, back2_, OLE_COLOR)
TEXTBOX_REPAINT_PROPERTY(LegendGradient, gradient_, GradientConstants)
TEXTBOX_REPAINT_PROPERTY(LegendForeColor, legendFore_, OLE_COLOR)
#undef TEXTBOX_REPAINT_PROPERTY

STDMETHODIMP NxTextBox::put_LegendAutosize(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    const bool on = *v != VARIANT_FALSE;
    // The width is measured before autosize_ is stored, so the check uses the incoming flag.
    if (on && orientation_ == 0 && legendType_ == SimpleTextLegend) legendWidth_ = CaptionWidth(legendText_);
    Layout();
    autosize_ = on;
    RepaintGate();
    PropertyChanged(L"LegendAutosize");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_LegendType(LegendTypeConstants* v) {
    if (!v) return E_POINTER;
    legendType_ = *v;
    RepaintGate();
    Layout();
    PropertyChanged(L"LegendType");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_LegendWidth(long* v) {
    if (!v) return E_POINTER;
    legendWidth_ = *v;
    // With autosize active on a simple horizontal caption, the given width is replaced at once by
    // the measured caption width.
    if (autosize_ && orientation_ == 0 && legendType_ == SimpleTextLegend) legendWidth_ = CaptionWidth(legendText_);
    Layout();
    PropertyChanged(L"LegendWidth");
    return S_OK;
}

STDMETHODIMP NxTextBox::put_LegendOrientation(OrientationsConstants* v) {
    if (!v) return E_POINTER;
    orientation_ = *v;
    if (autosize_ && orientation_ == 0 && legendType_ == SimpleTextLegend) legendWidth_ = CaptionWidth(legendText_);
    Layout();
    PropertyChanged(L"LegendOrientation");
    return S_OK;
}

// ---- painting ---------------------------------------------------------------------------------

void NxTextBox::Draw() {
    // After Draw, the next non-forced PaintLineNumbers call only advances gutterSkip_ to 2 and
    // draws nothing.
    gutterSkip_ = 1;
    PaintLegend();
}

void NxTextBox::TranslateColours() {
    back1_ = Translated(back1_);
    back2_ = Translated(back2_);
    foreColour_ = Translated(foreColour_);
    borderColour_ = Translated(borderColour_);
    legendFore_ = Translated(legendFore_);
}

void NxTextBox::PaintLegend() {
    if (unRefresh_) return;
    rt::control::Surface& s = surface();
    // The old snapshot's bitmap is held in spare so the border block below can reuse it. If the
    // border is off, snapshot_ stays empty and PaintLineNumbers falls back to Cls.
    rt::control::Bitmap spare = std::move(snapshot_);   // its memory serves the new snapshot when it fits
    s.SetPicture(nullptr);
    s.Cls();
    TranslateColours();
    const double tx = s.scale().twipsPerPixelX, ty = s.scale().twipsPerPixelY;
    const double sh = s.ScaleHeight(), sw = s.ScaleWidth();
    if (legendType_ != NoLegend) {
        if (gradient_ == None) {
            // The plain strip starts 15 twips in from the top and left edges. The horizontal
            // gradient gets its width in pixels, while the vertical one converts twips itself.
            s.FilledBox(15, 15, legendWidth_, sh - 30, back1_);
        } else if (gradient_ == Horizontal) {
            PaintGradientHorizontal(back1_, back2_, RoundToInt(legendWidth_ / tx), RoundToInt(sh), 0);
        } else {
            PaintGradientVertical(back1_, back2_, legendWidth_, RoundToInt(sh), 0);
        }
        s.Line(legendWidth_, 15, legendWidth_, sh - 30, borderColour_);
    }
    if (displayBorder_) {
        rt::control::Brush brush(CreateSolidBrush(Rgb(borderColour_)));
        // A one-pixel frame around the whole surface, with the surface size converted from twips
        // to pixels.
        rt::control::Region region(CreateRectRgn(0, 0, RoundToInt(sw / tx), RoundToInt(sh / ty)));
        if (brush && region) FrameRgn(s.hDC(), region.get(), brush.get(), 1, 1);
        if (const int w = s.imageWidth(), h = s.imageHeight(); w > 0 && h > 0) {
            rt::control::MemoryDC copy(s.hDC());
            BITMAP held{};
            // The spare bitmap is reused if it covers the image and is at most four times its
            // area. For a 200x100 image, 300x200 (60000 <= 80000) is reused, but 400x300 (120000)
            // gets a new bitmap.
            const bool fits = spare && GetObjectW(spare.get(), sizeof held, &held) && held.bmWidth >= w &&
                              held.bmHeight >= h && 4LL * w * h >= static_cast<long long>(held.bmWidth) * held.bmHeight;
            rt::control::Bitmap bmp = fits ? std::move(spare) : rt::control::Bitmap(CreateCompatibleBitmap(s.hDC(), w, h));
            if (copy && bmp) {
                rt::control::SelectScope use(copy.get(), bmp.get());
                BitBlt(copy.get(), 0, 0, w, h, s.hDC(), 0, 0, SRCCOPY);
            }
            snapshot_ = std::move(bmp);
        }
    }
    if (legendType_ == SimpleTextLegend) {
        LOGFONTW lf{};
        GetObjectW(s.hfont(), sizeof lf, &lf);
        // Escapement is in tenths of a degree, so orientation 0 draws the caption turned 90
        // degrees; any other orientation draws it level.
        lf.lfEscapement = lf.lfOrientation = orientation_ == 0 ? 900 : 0;
        rt::control::Font caption(CreateFontIndirectW(&lf));
        text::CaptionInput ci;
        ci.orientation = orientation_;
        ci.alignX = alignX_;
        ci.alignY = alignY_;
        ci.legendWidth = legendWidth_;
        ci.textWidth = s.TextWidth(legendText_);
        ci.textHeight = s.TextHeight(legendText_);
        ci.height = HeightTwips();
        ci.scaleHeight = sh;
        // CaptionPlace returns a point in twips, which TextOutW gets converted to pixels.
        const text::CaptionPoint p = text::CaptionPlace(ci);
        rt::control::SelectScope use(s.hDC(), caption.get());
        const int oldMode = SetBkMode(s.hDC(), TRANSPARENT);
        const COLORREF oldColour = SetTextColor(s.hDC(), Rgb(legendFore_));
        TextOutW(s.hDC(), RoundToInt(p.x / tx), RoundToInt(p.y / ty), legendText_.c_str(),
                 static_cast<int>(legendText_.size()));
        SetTextColor(s.hDC(), oldColour);
        SetBkMode(s.hDC(), oldMode);
    }
    Present();
}

void NxTextBox::PaintGradientVertical(COLORREF c1, COLORREF c2, double widthTwips, double heightTwips, int y0) {
    rt::control::Surface& s = surface();
    // One vertical line per pixel column 0..n inclusive, each coloured by its position between c1
    // and c2. A 250-twip width at 15 twips per pixel gives n = 17, so 18 columns are drawn.
    const int n = RoundToInt(widthTwips / s.scale().twipsPerPixelX);
    const int y2 = RoundToInt(heightTwips / s.scale().twipsPerPixelY);
    const HDC dc = s.hDC();
    MoveToEx(dc, 0, y0, nullptr);
    for (int x = 0; x <= n; ++x) {
        rt::control::Pen pen(CreatePen(PS_SOLID, 1, text::GradientColour(c1, c2, n, x)));
        rt::control::SelectScope use(dc, pen.get());
        LineTo(dc, x, y2);
        MoveToEx(dc, x, y0, nullptr);
    }
}

void NxTextBox::PaintGradientHorizontal(COLORREF c1, COLORREF c2, int widthPx, double heightTwips, int y0) {
    rt::control::Surface& s = surface();
    const int m = RoundToInt(heightTwips / s.scale().twipsPerPixelY);
    const HDC dc = s.hDC();
    MoveToEx(dc, 0, y0, nullptr);
    // One horizontal line per pixel row from y0 to m inclusive, each with its own pen, shading
    // from c1 to c2 down the strip.
    for (int y = y0; y <= m; ++y) {
        rt::control::Pen pen(CreatePen(PS_SOLID, 1, text::GradientColour(c1, c2, m, y)));
        rt::control::SelectScope use(dc, pen.get());
        LineTo(dc, widthPx, y);
        MoveToEx(dc, 0, y, nullptr);
    }
}

bool NxTextBox::RestoreSnapshot() {
    rt::control::Surface& s = surface();
    // Returns false when there is no snapshot or no memory DC, so the caller clears the surface
    // instead.
    if (!snapshot_) return false;
    rt::control::MemoryDC from(s.hDC());
    if (!from) return false;
    rt::control::SelectScope use(from.get(), snapshot_.get());
    BitBlt(s.hDC(), 0, 0, s.imageWidth(), s.imageHeight(), from.get(), 0, 0, SRCCOPY);
    // The current drawing position is reset to the origin after the copy.
    s.SetCurrentX(0);
    s.SetCurrentY(0);
    return true;
}

void NxTextBox::PaintLineNumbers(bool force) {
    if (unRefresh_) return;
    // Forced calls skip both checks below. Otherwise a call right after Draw is dropped once, and
    // a call whose top line matches the last one painted is dropped. lastGutterTopLine_ updates
    // even when the legend does not show line numbers.
    if (!force) {
        if (gutterSkip_ == 1) {
            gutterSkip_ = 2;
            return;
        }
        const long t = FirstVisible();
        if (t == lastGutterTopLine_) return;
        lastGutterTopLine_ = t;
    }
    if (legendType_ != LineNumberLegend) return;
    rt::control::Surface& s = surface();
    RECT r1{};
    if (Edit(1)) GetWindowRect(Edit(1), &r1);
    // Edit 1's pixel height is converted to twips; GutterSlots turns it and the pixel line height
    // into the number of gutter rows.
    const double editHeight = (r1.bottom - r1.top) * s.scale().twipsPerPixelY;
    const int slots = text::GutterSlots(editHeight, editLineHeight_);
    // The surface back to the legend's drawing (or cleared without one).
    if (!RestoreSnapshot()) s.Cls();
    if (autosize_) {
        // The width needed for the largest number plus 60 twips. The legend only grows, and its
        // old snapshot is dropped because it shows the narrower strip.
        const long w = RoundToInt(s.TextWidth(std::to_wstring(LineCount() - 1)) + 60);
        if (w > legendWidth_) {
            snapshot_.reset();
            legendWidth_ = w;
            Layout();
        }
    }
    const long first = FirstVisible();
    const HDC dc = s.hDC();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, Rgb(legendFore_));
    const long count = LineCount();
    for (const text::GutterRow& row : text::GutterRows(first, count, slots)) {
        const std::wstring num = std::to_wstring(row.number);
        const double x = text::NumberX(alignX_, legendWidth_, s.TextWidth(num));
        // Each row sits at row * line height * 15 + 60 twips; with a 16-pixel line height, row 2
        // is at 540.
        const double y = static_cast<double>(row.row) * editLineHeight_ * 15 + 60;
        TextOutW(dc, RoundToInt(x / s.scale().twipsPerPixelX), RoundToInt(y / s.scale().twipsPerPixelY), num.c_str(),
                 static_cast<int>(num.size()));
    }
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    // Calls the base control's Refresh, not this class's COM Refresh, which would repaint the
    // whole legend.
    rt::control::Control::Refresh();
}

STDMETHODIMP NxTextBox::Refresh() {
    return rt::com::Guard([&] {
        PaintLegend();
        return S_OK;
    });
}

STDMETHODIMP NxTextBox::RefreshNum(VARIANT_BOOL force) {
    return rt::com::Guard([&] {
        PaintLineNumbers(force != VARIANT_FALSE);
        return S_OK;
    });
}

// ---- line queries -----------------------------------------------------------------------------

long NxTextBox::FirstVisible() const {
    // Each line query answers 0 when no edit is active; FirstCharOf answers -1, as EM_LINEINDEX
    // does for a line past the end.
    return Active() ? static_cast<long>(SendMessageW(Active(), EM_GETFIRSTVISIBLELINE, 0, 0)) : 0;
}
long NxTextBox::LineCount() const {
    return Active() ? static_cast<long>(SendMessageW(Active(), EM_GETLINECOUNT, 0, 0)) : 0;
}
long NxTextBox::CaretStart() const {
    DWORD a = 0, b = 0;
    EditBox(Active()).GetSel(a, b);
    return static_cast<long>(a);
}
long NxTextBox::LineIndexOf(long charPos) const {
    return Active() ? static_cast<long>(SendMessageW(Active(), EM_LINEFROMCHAR, static_cast<WPARAM>(charPos), 0)) : 0;
}
long NxTextBox::FirstCharOf(long line) const {
    return Active() ? static_cast<long>(SendMessageW(Active(), EM_LINEINDEX, static_cast<WPARAM>(line), 0)) : -1;
}

STDMETHODIMP NxTextBox::put_LeftMargin(long* v) {
    if (!v) return E_POINTER;
    leftMargin_ = *v;
    for (int i = 0; i < 3; ++i)
        if (Edit(i)) PostMessageW(Edit(i), EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(leftMargin_, 0));
    return S_OK;
}

STDMETHODIMP NxTextBox::put_RightMargin(long* v) {
    if (!v) return E_POINTER;
    rightMargin_ = *v;
    for (int i = 0; i < 3; ++i)
        if (Edit(i)) PostMessageW(Edit(i), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, rightMargin_));
    return S_OK;
}

STDMETHODIMP NxTextBox::put_FirstVisibleLine(long* v) {
    if (!v) return E_POINTER;
    if (Active()) SendMessageW(Active(), EM_LINESCROLL, 0, static_cast<LPARAM>(*v - FirstVisible() - 1));
    return S_OK;
}

STDMETHODIMP NxTextBox::get_FirstChar(long lineIndex, VARIANT* v) {
    if (!v) return E_POINTER;
    // -1 selects the line holding the selection's start.
    if (lineIndex == -1) lineIndex = LineIndexOf(CaretStart());
    VariantInit(v);
    v->vt = VT_I4;
    v->lVal = FirstCharOf(lineIndex);
    return S_OK;
}

STDMETHODIMP NxTextBox::get_LineLength(long lineIndex, VARIANT charPos, VARIANT* v) {
    if (!v) return E_POINTER;
    double pos = -1;
    // A missing charPos stays -1, and a non-numeric one is a type mismatch. A line index other
    // than -1 overrides charPos, and if both are -1 the caret position is used.
    if (!IsMissing(charPos) && !NumberOf(charPos, pos)) return TypeMismatch();
    if (lineIndex != -1) pos = FirstCharOf(lineIndex);
    if (pos == -1) pos = CaretStart();
    VariantInit(v);
    v->vt = VT_I4;
    v->lVal = Active() ? static_cast<long>(SendMessageW(Active(), EM_LINELENGTH,
                                                        static_cast<WPARAM>(RoundToInt(pos)), 0))
                       : 0;
    return S_OK;
}

STDMETHODIMP NxTextBox::get_LineIndex(VARIANT charPos, long* v) {
    double pos = -1;
    if (!IsMissing(charPos) && !NumberOf(charPos, pos)) return TypeMismatch();
    if (pos == -1) pos = CaretStart();
    // Returns a 1-based line: a caret at character 0 gives 1.
    return Out(v, LineIndexOf(RoundToInt(pos)) + 1);
}

STDMETHODIMP NxTextBox::put_AuthorizedChars(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        authorized_ = FromBstr(*v);
        ApplyAuthorizedChars();
        PropertyChanged(L"AuthorizedChars");
        return S_OK;
    });
}

STDMETHODIMP NxTextBox::put_LineNumber(long* v) {
    if (!v) return E_POINTER;
    // The line number is 1-based, and numbers outside 1..LineCount are ignored.
    const long k = *v - 1;
    if (k >= 0 && k < LineCount()) {
        const long at = FirstCharOf(k);
        EditBox(Active()).SetSel(at, at);
        if (Active()) SendMessageW(Active(), EM_SCROLLCARET, 0, 0);
    }
    return S_OK;
}

STDMETHODIMP NxTextBox::get_VScroll(IDispatch** v) {
    if (!v) return E_POINTER;
    *v = nullptr;
    return rt::com::Guard([&] {
        // Returns a new private-scroll object filled from the live vertical bar's settings,
        // handles and size. Detach hands its reference to the caller.
        scroll::NxVScrollPrivate* bar = vs_ ? vs_->bar() : nullptr;
        rt::com::Ptr<scroll::NxPrivateScroll> s = scroll::NxPrivateScroll::New();
        if (!bar || !s) return E_OUTOFMEMORY;
        OLE_COLOR c = 0;
        VARIANT_BOOL b = 0;
        CY cy{};
        long n = 0;
        unsigned char pct = 0;
        bar->get_ArrowColor(&c), s->put_ArrowColor(&c);
        bar->get_BackColor(&c), s->put_BackColor(&c);
        bar->get_BorderColor(&c), s->put_BorderColor(&c);
        bar->get_DownColor(&c), s->put_DownColor(&c);
        bar->get_Enabled(&b), s->put_Enabled(&b);
        bar->get_EnableWheel(&b), s->put_EnableWheel(&b);
        bar->get_FrontColor(&c), s->put_FrontColor(&c);
        long dc = 0, wnd = 0;
        bar->get_hDc(&dc);
        bar->get_hwnd(&wnd);
        s->SetHandles(dc, wnd);
        bar->get_LargeChange(&cy), s->put_LargeChange(&cy);
        bar->get_LargeChangeColor(&c), s->put_LargeChangeColor(&c);
        s->SetRange(bar->min(), bar->max());
        bar->get_MouseHoverColor(&c), s->put_MouseHoverColor(&c);
        bar->get_MouseInterval(&n), s->put_MouseInterval(&n);
        bar->get_ScrollHeight(&pct), s->put_ScrollHeight(&pct);
        bar->get_SmallChange(&cy), s->put_SmallChange(&cy);
        bar->get_UnRefreshControl(&b), s->put_UnRefreshControl(&b);
        bar->get_Value(&cy), s->put_Value(&cy);
        bar->get_WheelChange(&cy), s->put_WheelChange(&cy);
        long w = RoundToInt(vs_->Width());
        s->put_Width(&w);
        s->SetHeight(RoundToInt(vs_->Height()));
        *v = static_cast<IDispatch*>(static_cast<_nxPrivateScroll*>(s.Detach()));
        return S_OK;
    });
}

STDMETHODIMP NxTextBox::put_VScroll(IDispatch** v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        scroll::NxVScrollPrivate* bar = vs_ ? vs_->bar() : nullptr;
        if (!bar) return E_UNEXPECTED;
        // The bar draws nothing while its settings are copied; the bracket
        // closes on every way out.
        struct Bracket {
            scroll::NxVScrollPrivate* bar;
            explicit Bracket(scroll::NxVScrollPrivate* b) : bar(b) { bar->SetUnRefresh(true); }
            ~Bracket() { bar->SetUnRefresh(false); }
        } bracket(bar);
        rt::com::Ptr<_nxPrivateScroll> s;
        // A null object, or one without _nxPrivateScroll, gives run-time error 91.
        if (!*v || FAILED((*v)->QueryInterface(IID__nxPrivateScroll, s.PutVoid())))
            return rt::com::Error(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 91), L"Object variable not set", IID__nxTextBox);
        OLE_COLOR c = 0;
        VARIANT_BOOL b = 0;
        CY cy{};
        long n = 0;
        unsigned char pct = 0;
        HRESULT hr = S_OK;
        // step keeps the first failure, but the later copies still run.
        auto step = [&](HRESULT r) {
            if (SUCCEEDED(hr) && FAILED(r)) hr = r;
        };
        step(s->get_ArrowColor(&c)), step(bar->put_ArrowColor(&c));
        step(s->get_BackColor(&c)), step(bar->put_BackColor(&c));
        step(s->get_BorderColor(&c)), step(bar->put_BorderColor(&c));
        step(s->get_DownColor(&c)), step(bar->put_DownColor(&c));
        step(s->get_Enabled(&b)), step(bar->put_Enabled(&b));
        step(s->get_EnableWheel(&b)), step(bar->put_EnableWheel(&b));
        step(s->get_FrontColor(&c)), step(bar->put_FrontColor(&c));
        step(s->get_LargeChange(&cy)), step(bar->put_LargeChange(&cy));
        step(s->get_LargeChangeColor(&c)), step(bar->put_LargeChangeColor(&c));
        step(s->get_MouseHoverColor(&c)), step(bar->put_MouseHoverColor(&c));
        step(s->get_MouseInterval(&n)), step(bar->put_MouseInterval(&n));
        step(s->get_ScrollHeight(&pct)), step(bar->put_ScrollHeight(&pct));
        step(s->get_SmallChange(&cy)), step(bar->put_SmallChange(&cy));
        step(s->get_UnRefreshControl(&b)), step(bar->put_UnRefreshControl(&b));
        step(s->get_Value(&cy)), step(bar->put_Value(&cy));
        step(s->get_WheelChange(&cy)), step(bar->put_WheelChange(&cy));
        if (FAILED(hr)) return hr;
        step(s->get_Width(&n));
        vs_->SetWidth(n);
        // The bar takes the copied width and is placed flush against the control's right edge.
        vs_->SetLeft(WidthTwips() - vs_->Width());
        bar->SetUnRefresh(false);
        bar->Refresh();
        Repaint();
        return hr;
    });
}

// ---- editing ----------------------------------------------------------------------------------

STDMETHODIMP NxTextBox::Undo() {
    // Posted, so the undo happens after this call returns.
    if (Active()) PostMessageW(Active(), EM_UNDO, 0, 0);
    return S_OK;
}
STDMETHODIMP NxTextBox::ClearUndoBuffer() {
    if (Active()) SendMessageW(Active(), EM_EMPTYUNDOBUFFER, 0, 0);
    return S_OK;
}
STDMETHODIMP NxTextBox::Copy() {
    if (Active() && !IsPassword()) PostMessageW(Active(), WM_COPY, 0, 0);
    return S_OK;
}
STDMETHODIMP NxTextBox::Cut() {
    if (Active() && !IsPassword()) PostMessageW(Active(), WM_CUT, 0, 0);
    return S_OK;
}
STDMETHODIMP NxTextBox::Paste() {
    // Posted to the edit, the paste passes through the subclass hook and so obeys AuthorizedChars.
    if (Active()) PostMessageW(Active(), WM_PASTE, 0, 0);
    return S_OK;
}
STDMETHODIMP NxTextBox::EnsureCaretVisibility() {
    if (Active()) SendMessageW(Active(), EM_SCROLLCARET, 0, 0);
    return S_OK;
}

// The edit answers a position with 16-bit line and character numbers: both
// are widened to the full numbers near the first visible line.
bool NxTextBox::CharFromPoint(const VARIANT& x, const VARIANT& y, long& line, long& index) {
    double tx = 0, ty = 0;
    // Returns false only for non-numeric coordinates. With no active edit it returns true with
    // line and index 0.
    if (!NumberOf(x, tx) || !NumberOf(y, ty)) return false;
    line = 0;
    index = 0;
    if (!Active()) return true;
    // The coordinates are divided by 15 and floored: x = 300 becomes 20.
    const int px = static_cast<int>(std::floor(tx / 15)), py = static_cast<int>(std::floor(ty / 15));
    const LRESULT r = SendMessageW(Active(), EM_CHARFROMPOS, 0, MAKELPARAM(px, py));
    const long l = static_cast<long>(text::Widen16(HIWORD(r), FirstVisible()));
    line = l;
    // The character is widened relative to the first character of the line just found, never below
    // 0.
    index = static_cast<long>(text::Widen16(LOWORD(r), std::max(0L, FirstCharOf(l))));
    return true;
}

STDMETHODIMP NxTextBox::GetLineByCoords(VARIANT x, VARIANT y, long* result) {
    long line = 0, index = 0;
    if (!CharFromPoint(x, y, line, index)) return TypeMismatch();
    return Out(result, line);
}

STDMETHODIMP NxTextBox::GetCharByCoords(VARIANT x, VARIANT y, long* result) {
    long line = 0, index = 0;
    if (!CharFromPoint(x, y, line, index)) return TypeMismatch();
    return Out(result, index);
}

STDMETHODIMP NxTextBox::GetChar(long n, BSTR* result) {
    return rt::com::Guard([&] {
        const std::wstring& t = Stored();
        // 1-based: for "abc", n = 2 gives "b", and 0 or 4 gives an empty string.
        if (n < 1 || static_cast<size_t>(n) > t.size()) return OutString(result, L"");
        return OutString(result, std::wstring_view(t).substr(static_cast<size_t>(n - 1), 1));
    });
}

STDMETHODIMP NxTextBox::GetLine(long n, BSTR* result) {
    return rt::com::Guard([&] {
        if (n < 1 || n > LineCount()) return OutString(result, L"");
        const long start = FirstCharOf(n - 1);
        const long len = static_cast<long>(SendMessageW(Active(), EM_LINELENGTH, static_cast<WPARAM>(start), 0));
        // The buffer's first word carries its size: room for at least that.
        std::vector<wchar_t> buf(static_cast<size_t>(std::max(len, 1L)) + 1, L'\0');
        buf[0] = static_cast<wchar_t>(std::min<size_t>(buf.size(), 0xFFFF));
        long got = 0;
        if (len < 0xFFFF) {
            got = static_cast<long>(SendMessageW(Active(), EM_GETLINE, static_cast<WPARAM>(n - 1),
                                                 reinterpret_cast<LPARAM>(buf.data())));
        } else {
            // A line longer than the size word can say: read it from the text.
            const std::wstring& t = Stored();
            // Taken from the cached text at the line's first character offset.
            return OutString(result, std::wstring_view(t).substr(static_cast<size_t>(start), static_cast<size_t>(len)));
        }
        // The count copied is clamped to 0..len, so only the line's own characters are returned.
        return OutString(result, std::wstring_view(buf.data(), static_cast<size_t>(std::clamp(got, 0L, len))));
    });
}

STDMETHODIMP NxTextBox::AppendLine(BSTR newLine) {
    return rt::com::Guard([&] {
        // A CRLF is always added, so an empty text plus "x" gives "\r\nx".
        storedText_ = Stored() + L"\r\n" + text::FilterAuthorized(FromBstr(newLine), authorized_);
        WriteEdit(activeEdit_, storedText_);
        return S_OK;
    });
}

// ---- scrolling --------------------------------------------------------------------------------

int NxTextBox::VisibleLines() {
    const double a = surface().TextHeight(L"A");
    if (a <= 0 || !Edit(1)) return 0;
    RECT r{};
    GetWindowRect(Edit(1), &r);
    // Edit 1's height in twips divided by the height of "A", floored: 200 pixels at 15 gives 3000
    // / 195 = 15 lines.
    return static_cast<int>(std::floor((r.bottom - r.top) * surface().scale().twipsPerPixelY / a));
}

SCROLLINFO NxTextBox::HScrollInfo(UINT mask) const {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = mask;
    // Without edit 2, or if the call fails, callers get an all-zero SCROLLINFO.
    if (!Edit(2) || !GetScrollInfo(Edit(2), SB_HORZ, &si)) {
        si = SCROLLINFO{};
        si.cbSize = sizeof si;
    }
    return si;
}

void NxTextBox::OnEditChange(int index) {
    // Counted before the terminated check, so WriteEdit's change detection still works during
    // teardown.
    ++changes_;
    if (!vs_ || !hs_) return;   // terminated
    storedFrom_ = index;
    const int n = VisibleLines();
    hs_->SetEnabled(HScrollInfo(SIF_PAGE).nPage != 1);
    const long count = LineCount();
    vs_->SetMax(text::Cy(count - n + 1));
    ResyncHS();
    // The vertical bar is enabled only when the lines outnumber the visible rows.
    vs_->SetEnabled(count > n);
    Raise(kChange);
    PaintLineNumbers(true);
}

void NxTextBox::SyncScroll() {
    if (!vs_ || !hs_) return;   // terminated
    vs_->SetBlockVS(true);
    const long f = FirstVisible();
    if (f != lastFirstLine_) {
        // skipVSUpdate_ is set by OnVSChange, so the scroll that the bar itself caused is not
        // written back into the bar.
        if (skipVSUpdate_) skipVSUpdate_ = false;
        else vs_->SetValue(text::Cy(f + 1));
    }
    lastFirstLine_ = f;
    // Clears Draw's one-time skip; the gutter still repaints only when the top line has changed.
    gutterSkip_ = 0;
    PaintLineNumbers(false);
    ResyncHS();
}

void NxTextBox::ResyncHS() {
    if (!vs_ || !hs_) return;   // terminated
    // While the horizontal thumb is dragged, the bar is left alone so its value is not pushed back
    // under the mouse.
    if (!text::ShowsHorizontal(scrollBars_) || hsDragging_) return;
    const SCROLLINFO si = HScrollInfo(SIF_ALL);
    hs_->SetMax(text::Cy(static_cast<std::int64_t>(
        std::floor((static_cast<double>(si.nMax) - static_cast<double>(si.nPage)) / 7))));
    // The flag is set while ResyncHS sets the value, so OnHSChange ignores that change. The
    // destructor clears it even if SetValue throws.
    struct Suppress {
        bool& flag;
        explicit Suppress(bool& f) : flag(f) { flag = true; }
        ~Suppress() { flag = false; }
    } suppress(hsChangeSuppressed_);
    CY v;
    // CY is scaled by 10000: a track position of 140 gives 200000, which is a value of 20.
    v.int64 = static_cast<std::int64_t>(si.nTrackPos) * 10000 / 7;
    hs_->SetValue(v);
}

void NxTextBox::RaiseScrolled(DISPID id, CY value) {
    VARIANT arg;
    arg.vt = VT_BYREF | VT_CY;
    // The handler gets a reference to a local copy, so changes it makes are not read back.
    arg.pcyVal = &value;
    Raise(id, {arg});
}

void NxTextBox::OnVSChange(CY value) {
    skipVSUpdate_ = true;
    const long n = RoundToInt(text::CyValue(value) - FirstVisible() - 1);
    if (Active()) SendMessageW(Active(), EM_LINESCROLL, 0, n);
    RaiseScrolled(kVScrolled, value);
}

void NxTextBox::OnHSChange(CY value) {
    if (!vs_ || !hs_) return;   // terminated
    if (hsChangeSuppressed_) return;
    const double d = text::CyValue(value) - text::CyValue(hsLastValue_);
    // Moves of less than one unit are ignored and hsLastValue_ is not updated, so small steps add
    // up until they reach one.
    if (std::fabs(d) < 1) return;
    if (Edit(2)) {
        SendMessageW(Edit(2), EM_LINESCROLL, RoundToInt(d), 0);
        // On reaching the bar's maximum it scrolls one extra column; at zero it scrolls one back.
        if (value.int64 != 0) {
            if (RoundToInt(text::CyValue(value)) == RoundToInt(text::CyValue(hs_->Max())))
                SendMessageW(Edit(2), EM_LINESCROLL, 1, 0);
        } else {
            SendMessageW(Edit(2), EM_LINESCROLL, static_cast<WPARAM>(-1), 0);
        }
    }
    hsLastValue_ = value;
    RaiseScrolled(kHScrolled, value);
    // The bar is then realigned to the edit's real position, unless a drag is in progress.
    ResyncHS();
}

void NxTextBox::BarChange(bool vertical, CY& value) {
    // Bar events raised during Initialize's set-up are ignored.
    if (settingUpBars_) return;
    if (vertical) OnVSChange(value);
    else OnHSChange(value);
}

void NxTextBox::BarScroll(bool vertical) {
    if (settingUpBars_) return;
    if (vertical) {
        OnVSChange(vs_->Value());
        return;
    }
    // Drag moves are let through and ResyncHS is held off. The flag stays set afterwards, so
    // horizontal BarChange calls are ignored until the next ResyncHS or BarScroll clears it.
    hsChangeSuppressed_ = false;
    hsDragging_ = true;
    OnHSChange(hs_->Value());
    hsChangeSuppressed_ = true;
}

void NxTextBox::BarMouseUp(bool vertical) {
    // Ends the drag, so later calls to ResyncHS update the horizontal bar again.
    if (!vertical) hsDragging_ = false;
}

STDMETHODIMP NxTextBox::gety(BSTR* result) {
    const SCROLLINFO range = HScrollInfo(SIF_RANGE);
    const SCROLLINFO all = HScrollInfo(SIF_ALL);
    // Text of the form "140  /  700": edit 2's horizontal track position, then its range maximum.
    return OutString(result, std::to_wstring(all.nTrackPos) + L"  /  " + std::to_wstring(range.nMax));
}

}  // namespace tessavo
