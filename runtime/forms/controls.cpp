/*
 * Implements the built-in form controls: picture boxes and frames, labels, images, lines, list and
 * combo boxes, text boxes, check boxes, command buttons, timers, status bars and alpha-blended
 * images, plus a factory that picks one by class name. Each control reads its initial settings
 * from a Block, and most then create a native child window whose messages it translates into
 * raised events. Labels, images, lines and alpha images have no window of their own: a
 * ContainerSurface paints them into its owner's off-screen buffer and routes mouse input to them
 * by hit-testing. Scripts read and write properties by case-insensitive name through
 * GetProperty/SetProperty, and any name a control does not recognise falls through to Control.
 */
#include "runtime/forms/controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cwctype>

#include "runtime/forms/picture.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {

// Called first by PictureBox::Message, which returns its result and skips its own handling
// whenever it sets *handled.
LRESULT ContainerChildMessage(UINT msg, WPARAM wp, LPARAM lp, bool* handled);

namespace {

constexpr wchar_t kPictureClass[] = L"RtFormsPicture";

// Property and class names are compared in upper case so that lookups ignore case; each character
// goes through towupper, which depends on the C locale.
std::wstring Upper(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// Returns the upper-cased character after the first single '&'. A doubled "&&" is a literal
// ampersand and is skipped as a pair, and a trailing '&' has no next character, so it is ignored.
// For "Save && &quit", the pair at index 5 is skipped and the '&' at index 8 yields 'Q'. With no
// access key the result is 0.
wchar_t AccessKeyOf(const std::wstring& caption) {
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

// The buffer holds one extra character for the terminator that GetWindowTextW writes, then it is
// cut back to the reported length. A null window gives an empty string.
std::wstring WindowText(HWND hwnd) {
    if (!hwnd) return {};
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

// The variant's dispatch interface is queried for IPicture, so a value that is not a picture gives
// an empty pointer.
com::Ptr<IPicture> PictureFromVariant(const Variant& v) {
    return com::Ptr<IDispatch>(v.ToDispatch()).As<IPicture>(IID_IPicture);
}

Variant PictureVariant(const com::Ptr<IPicture>& p) { return Variant(p.As<IDispatch>(IID_IDispatch).get()); }

// The control after `c` in the tab order (labels and frames pass the focus on).
bool FocusAfter(Form& form, const Control* c) {
    // Focuses the first control in TabOrder()'s sequence whose tabIndex is greater than c's. It
    // returns false when there is none.
    for (Control* next : form.TabOrder())
        if (next->tabIndex > c->tabIndex) {
            next->SetFocus();
            return true;
        }
    return false;
}

// The window procedure for the picture box class. The PictureBox pointer arrives as the create
// parameter at WM_NCCREATE and is stored in GWLP_USERDATA for every later message.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<PictureBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<PictureBox*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // The slot is cleared at the last message, so any message that arrives afterwards goes to
    // DefWindowProcW rather than to a dangling object.
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    // C++ exceptions must not unwind through a Windows callback, so any exception falls back to
    // default processing.
    try {
        return self->Message(hwnd, msg, wp, lp);
    } catch (...) {
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

// ---------------------------------------------------------------- surface

void ContainerSurface::Forget(Control* c) {
    // Called when a child goes away, so that neither the hover target nor the capture target keeps
    // pointing at it.
    if (hover_ == c) hover_ = nullptr;
    if (capture_ == c) capture_ = nullptr;
}

// Double-buffers the container's paint. The layers go in order onto a memory bitmap: the back
// colour, the picture at its natural pixel size, the background callback, and then the visible
// windowless children in list order, so later children paint over earlier ones. The result is
// copied to the screen in one BitBlt, which avoids flicker.
void ContainerSurface::Paint(HWND hwnd, HDC dc, const std::vector<Control*>& children) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A zero-sized client area would ask for a zero-sized bitmap, so painting is skipped.
    if (rc.right <= 0 || rc.bottom <= 0) return;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ old = SelectObject(mem, bmp);
    HBRUSH brush = CreateSolidBrush(TranslateColour(backColor));
    FillRect(mem, &rc, brush);
    DeleteObject(brush);
    if (picture) {
        const SIZE s = PictureSizePixels(picture.get());
        RenderPicture(mem, picture.get(), RECT{0, 0, s.cx, s.cy});
    }
    if (background) background(mem);
    for (Control* c : children)
        if (c->Windowless() && c->Visible()) c->PaintWindowless(mem);
    BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

// Sends mouse messages to windowless children and returns true when one of them took the message.
// While a button is held, the control that got the press keeps every message until release, even
// outside its rectangle. Otherwise the message goes to the topmost child under the pointer.
bool ContainerSurface::RouteMouse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, const std::vector<Control*>& children) {
    // The leave notice belongs to the container window as a whole. The hovered child gets
    // OnMouseLeave only when no drag is in progress.
    if (msg == WM_MOUSELEAVE) {
        tracking_ = false;
        if (hover_ && !capture_) {
            Control* left = hover_;
            hover_ = nullptr;
            left->OnMouseLeave();
            return true;
        }
        return false;
    }
    // The coordinates are cast through short so that positions left of or above the window, which
    // are possible under capture, come out negative instead of as large unsigned values.
    const int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
    Control* target = capture_;
    if (!target) {
        // The search runs backwards because Paint draws the last child on top, so the topmost
        // visible, enabled child containing the point wins.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            Control* c = *it;
            const RECT r = c->PixelRect();
            if (c->Windowless() && c->Visible() && c->Enabled() && x >= r.left && x < r.right && y >= r.top &&
                y < r.bottom) {
                target = c;
                break;
            }
        }
    }
    // Hover changes are held back while capture is active, so dragging off a control does not make
    // it leave.
    if (target != hover_ && !capture_) {
        Control* left = hover_;
        hover_ = target;
        if (left) left->OnMouseLeave();
    }
    // TrackMouseEvent is requested once per entry, and tracking_ is cleared at WM_MOUSELEAVE so
    // that the next entry asks again.
    if (target && !tracking_) {
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd, 0};
        tracking_ = TrackMouseEvent(&t) != FALSE;
    }
    if (!target) return false;
    const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                      msg == WM_LBUTTONDBLCLK;
    const bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
    // A double-click counts as a press. Capture is released only when wp shows no button still
    // held, so releasing one of two held buttons keeps the drag.
    if (down) {
        capture_ = target;
        SetCapture(hwnd);
    } else if (up && !(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        capture_ = nullptr;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    // The point is passed relative to the target: a press at (50,30) on a child whose rectangle
    // starts at (40,20) arrives as (10,10).
    const RECT r = target->PixelRect();
    target->OnMouse(msg, wp, x - r.left, y - r.top);  // may unload the form: nothing after this
    return true;
}

// ---------------------------------------------------------------- PictureBox / Frame

PictureBox::PictureBox(Form& form, Control* container, const Block& block, bool frame)
    : Control(form, container, block), frame_(frame) {
    // The window class is registered once per process through a function-local static. CS_OWNDC
    // gives every picture box a private DC, which hDC() relies on.
    static const bool registered = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.style = CS_DBLCLKS | CS_OWNDC;
        wc.lpfnWndProc = PictureProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kPictureClass;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    // ScaleMode 3 selects pixels, and every other value is treated as twips.
    scale_ = block.Int(L"ScaleMode", 1) == 3 ? ScaleMode::Pixels : ScaleMode::Twips;
    autoRedraw = block.Bool(L"AutoRedraw", false);
    caption_ = block.String(L"Caption");
    surface_.backColor = block.ColourValue(L"BackColor", 0x8000000F);
    if (frame_) {
        tabStop = false;
        // Frame painting: the height of "M" in the control's font places the etched edge half a
        // text line down, so the caption straddles it. The caption starts 8 pixels in, and its
        // opaque background hides the edge behind the text.
        surface_.background = [this](HDC dc) {
            RECT rc{0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
            HGDIOBJ oldFont = SelectObject(dc, EffectiveFont());
            SIZE text{};
            GetTextExtentPoint32W(dc, L"M", 1, &text);
            RECT edge = rc;
            edge.top += text.cy / 2;
            DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
            if (!caption_.empty()) {
                RECT tr{8, 0, rc.right - 8, text.cy};
                SetBkColor(dc, TranslateColour(surface_.backColor));
                SetBkMode(dc, OPAQUE);
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                RECT calc = tr;
                DrawTextW(dc, caption_.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
                // The DT_CALCRECT pass measures the caption, so the opaque fill ends at the text
                // rather than running to the right edge.
                tr.right = std::min(tr.right, calc.right);
                DrawTextW(dc, caption_.c_str(), -1, &tr, DT_SINGLELINE);
            }
            SelectObject(dc, oldFont);
        };
    } else {
        // A plain picture box shows its AutoRedraw buffer, when it has one, beneath any windowless
        // children.
        surface_.background = [this](HDC dc) {
            if (autoRedraw && memDc_) {
                RECT rc;
                GetClientRect(hwnd_, &rc);
                BitBlt(dc, 0, 0, rc.right, rc.bottom, memDc_, 0, 0, SRCCOPY);
            }
        };
    }
    if (const Value* p = block.Find(L"Picture"); p && std::holds_alternative<PictureRef>(*p))
        surface_.picture = LoadPictureFile(ResolvePicturePath(std::get<PictureRef>(*p).file));
    DWORD ex = 0;
    // Only picture boxes get the sunken client edge, and BorderStyle defaults to 1.
    if (!frame_ && block.Int(L"BorderStyle", 1) == 1) ex |= WS_EX_CLIENTEDGE;
    CreateChildWindow(kPictureClass, L"", WS_CLIPCHILDREN | (frame_ ? 0 : WS_TABSTOP), ex);
}

// The original bitmap is selected back into the memory DC before the buffer bitmap is deleted,
// because GDI does not delete a bitmap that is still selected into a DC.
PictureBox::~PictureBox() {
    if (memDc_) {
        SelectObject(memDc_, oldBmp_);
        DeleteObject(memBmp_);
        DeleteDC(memDc_);
    }
}

void PictureBox::Destroy() {
    // The background lambdas capture this, so they are dropped first to keep any later paint from
    // calling into a control that is being torn down.
    surface_.background = nullptr;
    Control::Destroy();
}

ScaleMode Frame::InnerScale() const {
    // A frame uses the scale of whatever contains it, and the form's scale at the top level.
    return Container() ? Container()->InnerScale() : GetForm().Scale();
}

// Keeps the AutoRedraw buffer at least as large as the client area. A new bitmap is made only when
// a dimension has outgrown the current one. It is sized to the current client area, with a minimum
// of 1x1, filled with the back colour, and the old contents are copied across. For example, a
// 200x100 buffer in a 150x120 client area is replaced by a 150x120 one that keeps the old top-left
// 150x100.
void PictureBox::EnsureSurface() {
    if (!hwnd_) return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    BITMAP bm{};
    if (memBmp_) GetObjectW(memBmp_, sizeof bm, &bm);
    if (memDc_ && bm.bmWidth >= rc.right && bm.bmHeight >= rc.bottom) return;
    HDC screen = GetDC(hwnd_);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, std::max<LONG>(1, rc.right), std::max<LONG>(1, rc.bottom));
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, std::max<LONG>(1, rc.right), std::max<LONG>(1, rc.bottom)};
    HBRUSH b = CreateSolidBrush(TranslateColour(surface_.backColor));
    FillRect(dc, &all, b);
    DeleteObject(b);
    if (memDc_) {
        BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, memDc_, 0, 0, SRCCOPY);
        SelectObject(memDc_, oldBmp_);
        DeleteObject(memBmp_);
        DeleteDC(memDc_);
    }
    memDc_ = dc;
    memBmp_ = bmp;
    oldBmp_ = old;
    // The control's font stays selected, so text drawn through hDC uses it.
    SelectObject(memDc_, EffectiveFont());
}

// With AutoRedraw the caller draws into the persistent memory buffer. The whole window is
// invalidated now, so the drawing is shown at the next WM_PAINT.
HDC PictureBox::hDC() {
    if (autoRedraw) {
        EnsureSurface();
        InvalidateRect(hwnd_, nullptr, FALSE);
        return memDc_;
    }
    return hwnd_ ? GetDC(hwnd_) : nullptr;  // a class DC: nothing to release
}

void PictureBox::Cls() {
    // Cls erases only the AutoRedraw buffer. Without one, the repaint simply redraws the surface
    // layers.
    if (memDc_) {
        RECT rc;
        GetClientRect(hwnd_, &rc);
        HBRUSH b = CreateSolidBrush(TranslateColour(surface_.backColor));
        FillRect(memDc_, &rc, b);
        DeleteObject(b);
    }
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureBox::SetPicture(IPicture* picture) {
    surface_.picture = picture;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureBox::SetBackColor(std::uint32_t c) {
    surface_.backColor = c;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void PictureBox::SetCaption(const std::wstring& c) {
    caption_ = c;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

wchar_t PictureBox::AccessKey() const { return frame_ ? AccessKeyOf(caption_) : 0; }
bool PictureBox::OnAccessKey() { return frame_ && FocusAfter(form_, this); }

std::optional<Variant> PictureBox::GetProperty(const std::wstring& name) {
    const std::wstring n = Upper(name);
    if (n == L"CAPTION") return Variant(caption_);
    // Colours are stored as unsigned 32-bit values but returned as int, so values with the top bit
    // set read back as negative.
    if (n == L"BACKCOLOR") return Variant(static_cast<int>(surface_.backColor));
    if (n == L"SCALEMODE") return Variant(static_cast<short>(scale_));
    if (n == L"PICTURE") return PictureVariant(surface_.picture);
    // Reading HDC goes through hDC(), so with AutoRedraw on it allocates the buffer and
    // invalidates the window.
    if (n == L"HDC") return Variant(static_cast<int>(reinterpret_cast<INT_PTR>(hDC())));
    if (n == L"AUTOREDRAW") return Variant(autoRedraw);
    return Control::GetProperty(name);
}

bool PictureBox::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = Upper(name);
    if (n == L"CAPTION") { SetCaption(value.ToString()); return true; }
    if (n == L"BACKCOLOR") {
        const auto v = value.ToDouble();
        if (!v) return false;
        // The value goes through int64 before the unsigned cast so that negative colours wrap: -1
        // becomes 0xFFFFFFFF. A value that does not convert leaves the colour unchanged and
        // reports failure.
        SetBackColor(static_cast<std::uint32_t>(static_cast<std::int64_t>(*v)));
        return true;
    }
    if (n == L"SCALEMODE") {
        const auto v = value.ToInt32();
        if (!v || !control::IsValidScaleMode(*v)) return false;
        scale_ = static_cast<ScaleMode>(*v);
        return true;
    }
    if (n == L"PICTURE") {
        // A value that is not a picture clears the picture rather than failing.
        SetPicture(PictureFromVariant(value).get());
        return true;
    }
    // A value that does not convert to a boolean turns AutoRedraw off.
    if (n == L"AUTOREDRAW") { autoRedraw = value.ToBool().value_or(false); return true; }
    return Control::SetProperty(name, value);
}

LRESULT PictureBox::Message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    bool handled = false;
    const LRESULT r = ContainerChildMessage(msg, wp, lp, &handled);
    if (handled) return r;
    switch (msg) {
    // Non-zero tells Windows the background is handled, because Paint fills the whole client area
    // itself and a separate erase would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        surface_.Paint(hwnd, dc, ChildrenOf(form_, this));
        EndPaint(hwnd, &ps);
        // The Paint event fires only after EndPaint has validated the window.
        Raise(L"Paint");
        return 0;
    }
    case WM_PRINTCLIENT:
        surface_.Paint(hwnd, reinterpret_cast<HDC>(wp), ChildrenOf(form_, this));
        return 0;
    case WM_SIZE:
        if (autoRedraw) EnsureSurface();
        Raise(L"Resize");
        return 0;
    case WM_SETFOCUS:
        Raise(L"GotFocus");
        return 0;
    case WM_KILLFOCUS:
        Raise(L"LostFocus");
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSELEAVE:
        // Windowless children see the message first. Only when no child takes it does the picture
        // box focus and capture itself and raise its own mouse events.
        if (surface_.RouteMouse(hwnd, msg, wp, lp, ChildrenOf(form_, this))) return 0;
        if (msg == WM_MOUSELEAVE) return 0;
        if (msg == WM_LBUTTONDOWN && CanFocus()) ::SetFocus(hwnd);
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) SetCapture(hwnd);
        if ((msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) && GetCapture() == hwnd) ReleaseCapture();
        OnMouse(msg, wp, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // A single brush is shared by every picture box and frame because it is a function-local
        // static. It is handed back to native children drawn on this surface.
        static CtlColourBrush brush;
        return brush.Answer(wp, TranslateColour(surface_.backColor));
    }
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// ---------------------------------------------------------------- Label

Label::Label(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    // A missing Caption defaults to the control's name.
    caption_ = block.String(L"Caption", block.name);
    autoSize = block.Bool(L"AutoSize", false);
    wordWrap = block.Bool(L"WordWrap", false);
    // BackStyle 0 means transparent, in which case PaintWindowless skips the fill.
    transparent = block.Int(L"BackStyle", 1) == 0;
    alignment = static_cast<int>(block.Int(L"Alignment", 0));
    borderStyle = static_cast<int>(block.Int(L"BorderStyle", 0));
    backColor = block.ColourValue(L"BackColor", 0x8000000F);
    foreColor = block.ColourValue(L"ForeColor", 0x80000012);
    tabStop = false;
    Fit();
}

void Label::SetCaption(const std::wstring& c) {
    caption_ = c;
    Fit();
    InvalidateArea();
}

// With AutoSize on, the caption is measured on a screen DC in the effective font, and the control
// is resized to fit. Without WordWrap both width and height follow the text. With WordWrap the
// width stays fixed and only the height grows. A border adds 2 pixels: a 60x13 caption becomes
// 62x15.
void Label::Fit() {
    if (!autoSize) return;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, EffectiveFont());
    RECT r{0, 0, wordWrap ? rect_.right - rect_.left : 0, 0};
    // An empty caption is measured as a single space, so the label keeps one line of height.
    DrawTextW(dc, caption_.empty() ? L" " : caption_.c_str(), -1, &r,
              DT_CALCRECT | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int border = borderStyle ? 2 : 0;
    RECT n = rect_;
    if (!wordWrap) n.right = n.left + r.right + border;
    n.bottom = n.top + r.bottom + border;
    // The old area is invalidated before rect_ changes so that a shrinking label leaves no stale
    // pixels. SetCaption then invalidates the new area as well.
    InvalidateArea();
    rect_ = n;
}

void Label::PaintWindowless(HDC dc) {
    // rect_ is in the container's client coordinates, which match the buffer that
    // ContainerSurface::Paint passes in.
    RECT r = rect_;
    if (!transparent) {
        HBRUSH b = CreateSolidBrush(TranslateColour(backColor));
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    if (borderStyle == 1) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
    }
    HGDIOBJ old = SelectObject(dc, EffectiveFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled_ ? TranslateColour(foreColor) : GetSysColor(COLOR_GRAYTEXT));
    UINT fmt = alignment == 1 ? DT_RIGHT : alignment == 2 ? DT_CENTER : DT_LEFT;
    // Text is drawn on a single line only for an auto-sized label without word wrap. Every other
    // label wraps within its rectangle.
    if (autoSize && !wordWrap) fmt |= DT_SINGLELINE;
    else fmt |= DT_WORDBREAK;
    DrawTextW(dc, caption_.c_str(), -1, &r, fmt);
    SelectObject(dc, old);
}

void Label::OnMouse(UINT msg, WPARAM keys, int x, int y) { Control::OnMouse(msg, keys, x, y); }

wchar_t Label::AccessKey() const { return AccessKeyOf(caption_); }
// A label cannot hold focus, so its access key moves the focus to the next control in tab order.
bool Label::OnAccessKey() { return FocusAfter(form_, this); }

std::optional<Variant> Label::GetProperty(const std::wstring& name) {
    const std::wstring n = Upper(name);
    if (n == L"CAPTION") return Variant(caption_);
    if (n == L"BACKCOLOR") return Variant(static_cast<int>(backColor));
    if (n == L"FORECOLOR") return Variant(static_cast<int>(foreColor));
    if (n == L"AUTOSIZE") return Variant(autoSize);
    return Control::GetProperty(name);
}

bool Label::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = Upper(name);
    if (n == L"CAPTION") { SetCaption(value.ToString()); return true; }
    if (n == L"BACKCOLOR" || n == L"FORECOLOR") {
        const auto v = value.ToDouble();
        if (!v) return false;
        (n == L"BACKCOLOR" ? backColor : foreColor) = static_cast<std::uint32_t>(static_cast<std::int64_t>(*v));
        InvalidateArea();
        return true;
    }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- Image

Image::Image(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    stretch = block.Bool(L"Stretch", false);
    tabStop = false;
    if (const Value* p = block.Find(L"Picture"); p && std::holds_alternative<PictureRef>(*p)) {
        SetPicture(LoadPictureFile(ResolvePicturePath(std::get<PictureRef>(*p).file)).get());
    }
}

Image::~Image() = default;

// Without Stretch, the control snaps to the picture's pixel size, keeping its top-left corner.
void Image::SetPicture(IPicture* picture) {
    picture_ = picture;
    if (picture_ && !stretch) {
        const SIZE s = PictureSizePixels(picture_.get());
        SetPixelRect(RECT{rect_.left, rect_.top, rect_.left + s.cx, rect_.top + s.cy});
    }
    InvalidateArea();
}

void Image::PaintWindowless(HDC dc) {
    if (!picture_) return;
    if (stretch) {
        RenderPicture(dc, picture_.get(), rect_);
    } else {
        const SIZE s = PictureSizePixels(picture_.get());
        // Without Stretch the picture is drawn at its own size, clipped to the control's
        // rectangle, which another setter may have changed since.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, rect_.left, rect_.top, rect_.right, rect_.bottom);
        RenderPicture(dc, picture_.get(), RECT{rect_.left, rect_.top, rect_.left + s.cx, rect_.top + s.cy});
        RestoreDC(dc, saved);
    }
}

void Image::OnMouse(UINT msg, WPARAM keys, int x, int y) { Control::OnMouse(msg, keys, x, y); }

std::optional<Variant> Image::GetProperty(const std::wstring& name) {
    const std::wstring n = Upper(name);
    if (n == L"PICTURE") return PictureVariant(picture_);
    if (n == L"STRETCH") return Variant(stretch);
    return Control::GetProperty(name);
}

bool Image::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = Upper(name);
    if (n == L"PICTURE") {
        SetPicture(PictureFromVariant(value).get());
        return true;
    }
    if (n == L"STRETCH") { stretch = value.ToBool().value_or(false); InvalidateArea(); return true; }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- Line

Line::Line(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    // X1/Y1/X2/Y2 are in twips and are converted to pixels once, here.
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    p1 = POINT{TwipsToPixels(block.Number(L"X1", 0), tx), TwipsToPixels(block.Number(L"Y1", 0), ty)};
    p2 = POINT{TwipsToPixels(block.Number(L"X2", 0), tx), TwipsToPixels(block.Number(L"Y2", 0), ty)};
    borderColor = block.ColourValue(L"BorderColor", 0x80000008);
    borderWidth = static_cast<int>(block.Int(L"BorderWidth", 1));
    tabStop = false;
    // The bounding box is one pixel larger on the right and bottom because RECT excludes those
    // edges, and the box must still contain the end point. A horizontal line from x 10 to 40 spans
    // left 10 to right 41.
    rect_ = RECT{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x) + 1, std::max(p1.y, p2.y) + 1};
}

void Line::PaintWindowless(HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, borderWidth, TranslateColour(borderColor));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, p1.x, p1.y, nullptr);
    LineTo(dc, p2.x, p2.y);
    // LineTo does not draw the final pixel, so the end point is set separately.
    SetPixelV(dc, p2.x, p2.y, TranslateColour(borderColor));
    SelectObject(dc, old);
    DeleteObject(pen);
}

// ---------------------------------------------------------------- ListBox / ComboBox

ListBox::ListBox(Form& form, Control* container, const Block& block, bool combo)
    : Control(form, container, block), combo_(combo) {
    const bool sorted = block.Bool(L"Sorted", false);
    if (combo_) {
        // Style 2 is a drop-down list, 1 is a simple combo, and anything else is an editable
        // drop-down.
        const auto style = block.Int(L"Style", 0);
        DWORD s = WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL;
        s |= style == 2 ? CBS_DROPDOWNLIST : style == 1 ? CBS_SIMPLE : CBS_DROPDOWN;
        if (sorted) s |= CBS_SORT;
        CreateChildWindow(L"COMBOBOX", L"", s);
        // A combo box's window height includes its opened list, so the drop-down styles get 160
        // extra pixels. The simple style shows its list within its own height.
        if (hwnd_ && style != 1)  // room for the drop-down list
            SetWindowPos(hwnd_, nullptr, 0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top + 160,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        DWORD s = WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        if (sorted) s |= LBS_SORT;
        CreateChildWindow(L"LISTBOX", L"", s, WS_EX_CLIENTEDGE);
    }
    for (const Value* v : block.FindAll(L"List"))
        if (auto* s = std::get_if<std::wstring>(v)) AddItem(*s);
    // ItemData entries are matched to items by position in the Block, and entries that are not
    // integers are skipped.
    const auto data = block.FindAll(L"ItemData");
    for (size_t i = 0; i < data.size(); ++i)
        if (auto* d = std::get_if<std::int64_t>(data[i])) SetItemData(static_cast<int>(i), static_cast<LONG_PTR>(*d));
    if (combo_ && hwnd_) SetWindowTextW(hwnd_, block.String(L"Text").c_str());
}

void ListBox::AddItem(const std::wstring& item, int index) {
    if (!hwnd_) return;
    // Each call passes the list box message together with the matching combo box message to msg.
    // An index below 0 appends, which also respects sorting, while an index of 0 or more inserts
    // at exactly that position.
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
    const LRESULT n = SendMessageW(hwnd_, msg(LB_GETTEXTLEN, CB_GETLBTEXTLEN), index, 0);
    // LB_ERR, which is negative, comes back for an out-of-range index and gives an empty string.
    if (n < 0) return {};
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    SendMessageW(hwnd_, msg(LB_GETTEXT, CB_GETLBTEXT), index, reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

// Replaces one item's text by deleting and reinserting it at the same position. Its item data and
// its selection are restored, since deletion loses both.
void ListBox::SetList(int index, const std::wstring& text) {
    if (!hwnd_ || index < 0 || index >= ListCount()) return;
    const LONG_PTR data = ItemData(index);
    const bool selected = ListIndex() == index;
    RemoveItem(index);
    AddItem(text, index);
    SetItemData(index, data);
    if (selected) SendMessageW(hwnd_, msg(LB_SETCURSEL, CB_SETCURSEL), index, 0);
}

int ListBox::ListCount() const {
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, msg(LB_GETCOUNT, CB_GETCOUNT), 0, 0)) : 0;
}

int ListBox::ListIndex() const {
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, msg(LB_GETCURSEL, CB_GETCURSEL), 0, 0)) : -1;
}

void ListBox::SetListIndex(int index) {
    // An index of -1 clears the selection. Out-of-range values are ignored.
    if (!hwnd_ || index < -1 || index >= ListCount()) return;
    const int before = ListIndex();
    SendMessageW(hwnd_, msg(LB_SETCURSEL, CB_SETCURSEL), index, 0);
    // A combo box raises Click only when the selection really changes, while a list box raises it
    // on every assignment.
    if (before != index || !combo_) Raise(L"Click");
}

LONG_PTR ListBox::ItemData(int index) const {
    if (!hwnd_) return 0;
    const LRESULT r = SendMessageW(hwnd_, msg(LB_GETITEMDATA, CB_GETITEMDATA), index, 0);
    // An invalid index reads as 0 instead of LB_ERR.
    return r == LB_ERR ? 0 : r;
}

void ListBox::SetItemData(int index, LONG_PTR data) {
    if (hwnd_) SendMessageW(hwnd_, msg(LB_SETITEMDATA, CB_SETITEMDATA), index, data);
}

std::wstring ListBox::Text() const {
    // A combo box's text is its edit field, whereas a list box's text is the selected item, or
    // empty when nothing is selected.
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
    // Searches the whole list from the start for a whole-string match, which ignores case. When
    // nothing matches, the selection is left unchanged.
    const LRESULT i = SendMessageW(hwnd_, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(text.c_str()));
    if (i != LB_ERR) SetListIndex(static_cast<int>(i));
}

LRESULT ListBox::OnCommand(UINT code) {
    // Notifications become events. Change exists only for combo boxes, because only they have an
    // edit field.
    if (code == (combo_ ? CBN_SELCHANGE : LBN_SELCHANGE)) Raise(L"Click");
    else if (code == (combo_ ? CBN_DBLCLK : LBN_DBLCLK)) Raise(L"DblClick");
    else if (combo_ && code == CBN_EDITCHANGE) Raise(L"Change");
    else if (code == (combo_ ? CBN_SETFOCUS : LBN_SETFOCUS)) Raise(L"GotFocus");
    else if (code == (combo_ ? CBN_KILLFOCUS : LBN_KILLFOCUS)) Raise(L"LostFocus");
    return 0;
}

std::optional<Variant> ListBox::GetProperty(const std::wstring& name) {
    const std::wstring n = Upper(name);
    if (n == L"LISTCOUNT") return Variant(ListCount());
    if (n == L"LISTINDEX") return Variant(ListIndex());
    if (n == L"TEXT") return Variant(Text());
    return Control::GetProperty(name);
}

bool ListBox::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = Upper(name);
    if (n == L"LISTINDEX") {
        const auto i = value.ToInt32();
        if (!i) return false;
        SetListIndex(*i);
        return true;
    }
    if (n == L"TEXT") { SetText(value.ToString()); return true; }
    return Control::SetProperty(name, value);
}

bool ComboBox::HasFocus() const { return Control::HasFocus(); }

// ---------------------------------------------------------------- TextBox

TextBox::TextBox(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    multiLine_ = block.Bool(L"MultiLine", false);
    const auto bars = block.Int(L"ScrollBars", 0);
    DWORD s = WS_TABSTOP;
    if (multiLine_) {
        s |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
        if (bars & 1) s |= WS_HSCROLL | ES_AUTOHSCROLL;
        if (bars & 2) s |= WS_VSCROLL;
    } else {
        s |= ES_AUTOHSCROLL;
    }
    const auto align = block.Int(L"Alignment", 0);
    if (align == 1) s |= ES_RIGHT;
    // Alignment 1 is right and 2 is centred, while 0 and other values leave the text left-aligned.
    if (align == 2) s |= ES_CENTER;
    if (block.Bool(L"Locked", false)) s |= ES_READONLY;
    const std::wstring pw = block.String(L"PasswordChar");
    // Password masking applies only to single-line boxes, and only the first character of
    // PasswordChar is used.
    if (!pw.empty() && !multiLine_) s |= ES_PASSWORD;
    std::wstring text = block.String(L"Text");
    // A single-line box keeps only the text before the first CR or LF: "ab\r\ncd" becomes "ab".
    // With no line break, the whole text is kept.
    if (!multiLine_) text = text.substr(0, text.find_first_of(L"\r\n"));
    CreateChildWindow(L"EDIT", text, s, block.Int(L"BorderStyle", 1) ? WS_EX_CLIENTEDGE : 0);
    if (!pw.empty() && !multiLine_ && hwnd_) SendMessageW(hwnd_, EM_SETPASSWORDCHAR, pw[0], 0);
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
    // Any limit at or above 0x7FFFFFFE reads back as 0, which stands for no limit. SetMaxLength
    // writes that value in place of 0 or less.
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
    // EM_GETSEL returns the start and end offsets, so the length is their difference, and an empty
    // selection gives 0.
    return static_cast<int>(b - a);
}
std::wstring TextBox::SelText() const {
    const std::wstring t = Text();
    const auto a = static_cast<size_t>(SelStart());
    // An empty string comes back when the selection starts at or past the end of the text.
    return a >= t.size() ? std::wstring() : t.substr(a, static_cast<size_t>(SelLength()));
}
void TextBox::SetSelStart(int v) {
    if (!hwnd_) return;
    // Setting the start collapses the selection to an insertion point, clamped to the text length.
    v = std::clamp(v, 0, static_cast<int>(Text().size()));
    SendMessageW(hwnd_, EM_SETSEL, v, v);
}
void TextBox::SetSelLength(int v) {
    if (!hwnd_) return;
    const int a = SelStart();
    // The end is clamped between the start and the text length. With start 3, a length of 10 and 8
    // characters of text, the end is 8, and a negative length gives an empty selection.
    const int end = std::clamp(a + std::max(0, v), a, static_cast<int>(Text().size()));
    SendMessageW(hwnd_, EM_SETSEL, a, end);
}
void TextBox::SetSelText(const std::wstring& text) {
    // TRUE lets the user undo the replacement.
    if (hwnd_) SendMessageW(hwnd_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT TextBox::OnCommand(UINT code) {
    if (code == EN_CHANGE) Raise(L"Change");
    else if (code == EN_SETFOCUS) Raise(L"GotFocus");
    else if (code == EN_KILLFOCUS) Raise(L"LostFocus");
    return 0;
}

std::optional<Variant> TextBox::GetProperty(const std::wstring& name) {
    const std::wstring n = Upper(name);
    if (n == L"TEXT") return Variant(Text());
    if (n == L"LOCKED") return Variant(Locked());
    if (n == L"MAXLENGTH") return Variant(MaxLength());
    if (n == L"SELSTART") return Variant(SelStart());
    if (n == L"SELLENGTH") return Variant(SelLength());
    if (n == L"SELTEXT") return Variant(SelText());
    return Control::GetProperty(name);
}

bool TextBox::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = Upper(name);
    if (n == L"TEXT") { SetText(value.ToString()); return true; }
    if (n == L"SELTEXT") { SetSelText(value.ToString()); return true; }
    if (n == L"LOCKED") {
        const auto b = value.ToBool();
        if (!b) return false;
        SetLocked(*b);
        return true;
    }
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
    // BS_3STATE, unlike the auto styles, never toggles the box itself. The state changes only
    // through SetValue, so Click fires exactly once for each real change.
    CreateChildWindow(L"BUTTON", block.String(L"Caption", block.name), BS_3STATE | WS_TABSTOP);
    // The initial Value is clamped to 0 unchecked, 1 checked or 2 grayed.
    if (hwnd_) SendMessageW(hwnd_, BM_SETCHECK, std::clamp<std::int64_t>(block.Int(L"Value", 0), 0, 2), 0);
}

int CheckBox::Value() const { return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, BM_GETCHECK, 0, 0)) : 0; }

void CheckBox::SetValue(int v) {
    // Out-of-range values and values equal to the current state change nothing and raise no Click.
    if (!hwnd_ || v < 0 || v > 2 || v == Value()) return;
    SendMessageW(hwnd_, BM_SETCHECK, v, 0);
    Raise(L"Click");
}

wchar_t CheckBox::AccessKey() const { return AccessKeyOf(WindowText(hwnd_)); }

bool CheckBox::OnAccessKey() {
    SetFocus();
    // Any state other than checked toggles to checked, so a grayed box becomes checked.
    SetValue(Value() == 1 ? 0 : 1);
    return true;
}

LRESULT CheckBox::OnCommand(UINT code) {
    if (code == BN_CLICKED) SetValue(Value() == 1 ? 0 : 1);
    return 0;
}

std::optional<Variant> CheckBox::GetProperty(const std::wstring& name) {
    const std::wstring n = Upper(name);
    if (n == L"VALUE") return Variant(static_cast<short>(Value()));
    if (n == L"CAPTION") return Variant(WindowText(hwnd_));
    return Control::GetProperty(name);
}

bool CheckBox::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = Upper(name);
    if (n == L"VALUE") {
        const auto i = value.ToInt32();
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
    CreateChildWindow(L"BUTTON", block.String(L"Caption", block.name),
                      (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP);
}

void CommandButton::Click() {
    // Click is raised only when EffectivelyEnabled is true. OnCommand raises it directly, since
    // Windows sends BN_CLICKED only for enabled buttons.
    if (EffectivelyEnabled()) Raise(L"Click");
}

wchar_t CommandButton::AccessKey() const { return AccessKeyOf(WindowText(hwnd_)); }

bool CommandButton::OnAccessKey() {
    SetFocus();
    Click();
    return true;
}

LRESULT CommandButton::OnCommand(UINT code) {
    if (code == BN_CLICKED) Raise(L"Click");
    return 0;
}

std::optional<Variant> CommandButton::GetProperty(const std::wstring& name) {
    const std::wstring n = Upper(name);
    if (n == L"CAPTION") return Variant(WindowText(hwnd_));
    if (n == L"DEFAULT") return Variant(isDefault);
    if (n == L"CANCEL") return Variant(isCancel);
    return Control::GetProperty(name);
}

bool CommandButton::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = Upper(name);
    if (n == L"CAPTION") {
        if (hwnd_) SetWindowTextW(hwnd_, value.ToString().c_str());
        return true;
    }
    if (n == L"VALUE") {
        // Assigning a true Value presses the button in code. False and values that do not convert
        // do nothing.
        if (value.ToBool().value_or(false)) Click();
        return true;
    }
    if (n == L"DEFAULT" || n == L"CANCEL") {
        const auto b = value.ToBool();
        if (!b) return false;
        (n == L"DEFAULT" ? isDefault : isCancel) = *b;
        return true;
    }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- Timer

Timer::Timer(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    // Intervals are limited to 0..65535 milliseconds, and 0 leaves the timer stopped.
    interval_ = static_cast<int>(std::clamp<std::int64_t>(block.Int(L"Interval", 0), 0, 65535));
    visible_ = false;
    tabStop = false;
    Restart();
}

Timer::~Timer() = default;

void Timer::Destroy() {
    if (id_) form_.RemoveTimer(id_);
    id_ = 0;
    Control::Destroy();
}

// The timer is rebuilt from scratch each time: any old id goes back to the form, and a new one is
// registered only when the timer is enabled with a positive interval. It does nothing until the
// form has a window, because SetTimer targets the form's window.
void Timer::Restart() {
    if (!form_.hWnd()) return;
    if (id_) {
        form_.RemoveTimer(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ > 0) {
        id_ = form_.AddTimer(this);
        SetTimer(form_.hWnd(), id_, static_cast<UINT>(interval_), nullptr);
    }
}

void Timer::SetInterval(int ms) {
    if (ms < 0 || ms > 65535) return;
    interval_ = ms;
    Restart();
}

void Timer::SetEnabled(bool on) {
    if (on == enabled_) return;  // enabling a running timer does not restart it
    enabled_ = on;
    Restart();
}

void Timer::Tick() {
    // Tick checks enabled_ and interval_ again, so a tick already queued when the timer stops
    // raises nothing.
    if (enabled_ && interval_ > 0) Raise(L"Timer");
}

std::optional<Variant> Timer::GetProperty(const std::wstring& name) {
    if (Upper(name) == L"INTERVAL") return Variant(interval_);
    return Control::GetProperty(name);
}

bool Timer::SetProperty(const std::wstring& name, const Variant& value) {
    if (Upper(name) == L"INTERVAL") {
        const auto i = value.ToInt32();
        if (!i || *i < 0 || *i > 65535) return false;
        SetInterval(*i);
        return true;
    }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- StatusBar

StatusBar::StatusBar(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    tabStop = false;
    CreateChildWindow(STATUSCLASSNAMEW, block.String(L"SimpleText"), CCS_BOTTOM);
    const auto widths = block.FindAll(L"PanelWidth");
    const auto texts = block.FindAll(L"Panel");
    // Panels come from the Panel entries. The PanelWidth entry at the same position gives the
    // width in twips, and a missing or non-integer width defaults to 100 pixels.
    for (size_t i = 0; i < texts.size(); ++i) {
        int w = 100;
        if (i < widths.size())
            if (auto* n = std::get_if<std::int64_t>(widths[i])) w = TwipsToPixels(static_cast<double>(*n), TwipsPerPixelX());
        auto* s = std::get_if<std::wstring>(texts[i]);
        panels_.emplace_back(s ? *s : std::wstring(), w);
    }
    Relayout();
}

void StatusBar::AddPanel(const std::wstring& text, int widthPx) {
    panels_.emplace_back(text, widthPx);
    Relayout();
}

std::wstring StatusBar::PanelText(int i) const {
    // Panel numbers are 1-based, and out-of-range numbers read as empty or are ignored.
    if (i < 1 || i > PanelCount()) return {};
    return panels_[static_cast<size_t>(i - 1)].first;
}

void StatusBar::SetPanelText(int i, const std::wstring& text) {
    if (i < 1 || i > PanelCount()) return;
    panels_[static_cast<size_t>(i - 1)].first = text;
    if (hwnd_) SendMessageW(hwnd_, SB_SETTEXTW, i - 1, reinterpret_cast<LPARAM>(panels_[i - 1].first.c_str()));
}

void StatusBar::Relayout() {
    if (!hwnd_) return;
    // An empty WM_SIZE makes the status bar reposition itself along the bottom of its parent, as
    // CCS_BOTTOM does.
    SendMessageW(hwnd_, WM_SIZE, 0, 0);
    if (!panels_.empty()) {
        std::vector<int> edges;
        int x = 0;
        for (size_t i = 0; i < panels_.size(); ++i) {
            x += panels_[i].second;
            // SB_SETPARTS takes each part's right edge, and -1 stretches the last part to the
            // window's right side. Widths 100, 150 and 80 give edges 100, 250 and -1.
            edges.push_back(i + 1 == panels_.size() ? -1 : x);
        }
        SendMessageW(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        for (size_t i = 0; i < panels_.size(); ++i)
            SendMessageW(hwnd_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(panels_[i].first.c_str()));
    }
    // rect_ is read back from the window's actual position, mapped into the parent's client
    // coordinates, because the status bar places itself.
    RECT r;
    GetWindowRect(hwnd_, &r);
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    rect_ = r;
}

std::optional<Variant> StatusBar::GetProperty(const std::wstring& name) {
    const std::wstring n = Upper(name);
    if (n == L"SIMPLETEXT") return Variant(WindowText(hwnd_));
    return Control::GetProperty(name);
}

bool StatusBar::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = Upper(name);
    if (n == L"SIMPLETEXT") {
        if (hwnd_) SetWindowTextW(hwnd_, value.ToString().c_str());
        return true;
    }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- AlphaImage

AlphaImage::AlphaImage(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    tabStop = false;
    if (const Value* p = block.Find(L"Picture"); p && std::holds_alternative<PictureRef>(*p))
        LoadPicture(ResolvePicturePath(std::get<PictureRef>(*p).file));
}

AlphaImage::~AlphaImage() {
    if (bitmap_) DeleteObject(bitmap_);
}

// The old bitmap is replaced even when loading fails, so a bad path clears the image. The return
// value reports whether a bitmap was loaded.
bool AlphaImage::LoadPicture(const std::wstring& path) {
    SIZE s{};
    HBITMAP b = LoadAlphaBitmap(path, &s);
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = b;
    size_ = s;
    InvalidateArea();
    return b != nullptr;
}

void AlphaImage::PaintWindowless(HDC dc) {
    if (!bitmap_) return;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, bitmap_);
    // The bitmap is drawn unscaled from its top-left corner, cropped to the smaller of the image
    // and the control.
    const int w = std::min<int>(size_.cx, rect_.right - rect_.left);
    const int h = std::min<int>(size_.cy, rect_.bottom - rect_.top);
    // AC_SRC_ALPHA with a constant alpha of 255 blends using only the bitmap's per-pixel alpha.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (w > 0 && h > 0) AlphaBlend(dc, rect_.left, rect_.top, w, h, src, 0, 0, w, h, bf);
    SelectObject(src, old);
    DeleteDC(src);
}

void AlphaImage::OnMouse(UINT msg, WPARAM keys, int x, int y) {
    // Presses and releases report the button that changed, while moves report the mask of every
    // button currently held.
    int held = 0;
    if (keys & MK_LBUTTON) held |= kLeftButton;
    if (keys & MK_RBUTTON) held |= kRightButton;
    if (keys & MK_MBUTTON) held |= kMiddleButton;
    switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: RaiseMouse(L"MouseDown", kLeftButton, keys, x, y); break;
    case WM_RBUTTONDOWN: RaiseMouse(L"MouseDown", kRightButton, keys, x, y); break;
    case WM_MBUTTONDOWN: RaiseMouse(L"MouseDown", kMiddleButton, keys, x, y); break;
    case WM_LBUTTONUP: RaiseMouse(L"MouseUp", kLeftButton, keys, x, y); break;
    case WM_RBUTTONUP: RaiseMouse(L"MouseUp", kRightButton, keys, x, y); break;
    case WM_MBUTTONUP: RaiseMouse(L"MouseUp", kMiddleButton, keys, x, y); break;
    case WM_MOUSEMOVE: RaiseMouse(L"MouseMove", held, keys, x, y); break;
    default: break;
    }
}

void AlphaImage::OnMouseLeave() { Raise(L"MouseLeave"); }

std::optional<Variant> AlphaImage::GetProperty(const std::wstring& name) {
    return Control::GetProperty(name);
}

bool AlphaImage::SetProperty(const std::wstring& name, const Variant& value) {
    if (Upper(name) == L"PICTURE") {
        // The value is taken as a file path; the path is used as given, unlike the Block's Picture
        // entry, which is resolved first.
        LoadPicture(value.ToString());
        return true;
    }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- factory

std::unique_ptr<Control> CreateIntrinsic(Form& form, Control* container, const Block& b) {
    // Class names match without regard to case, and an unknown class gives nullptr.
    const std::wstring c = Upper(b.className);
    if (c == L"PICTUREBOX") return std::make_unique<PictureBox>(form, container, b);
    if (c == L"FRAME") return std::make_unique<Frame>(form, container, b);
    if (c == L"LABEL") return std::make_unique<Label>(form, container, b);
    if (c == L"IMAGE") return std::make_unique<Image>(form, container, b);
    if (c == L"LINE") return std::make_unique<Line>(form, container, b);
    if (c == L"LISTBOX") return std::make_unique<ListBox>(form, container, b);
    if (c == L"COMBOBOX") return std::make_unique<ComboBox>(form, container, b);
    if (c == L"TEXTBOX") return std::make_unique<TextBox>(form, container, b);
    if (c == L"CHECKBOX") return std::make_unique<CheckBox>(form, container, b);
    if (c == L"COMMANDBUTTON") return std::make_unique<CommandButton>(form, container, b);
    if (c == L"TIMER") return std::make_unique<Timer>(form, container, b);
    if (c == L"STATUSBAR") return std::make_unique<StatusBar>(form, container, b);
    if (c == L"ALPHAIMAGE") return std::make_unique<AlphaImage>(form, container, b);
    return nullptr;
}

}  // namespace rt::forms
