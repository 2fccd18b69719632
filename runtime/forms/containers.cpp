// The picture box and the frame: windowed containers of other controls.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "runtime/forms/controls_internal.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {

namespace {

constexpr wchar_t kPictureClass[] = L"RtFormsPicture";

// On WM_NCCREATE the PictureBox pointer passed to CreateWindowExW is stored in GWLP_USERDATA, so
// later messages find their object; WM_NCDESTROY clears it. Messages that come before it is
// stored, or after it is cleared, go to DefWindowProcW, and so does a message whose handler
// throws, so no exception leaves the window procedure.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<PictureBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<PictureBox*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        return self->Message(hwnd, msg, wp, lp);
    } catch (...) {
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

// ---------------------------------------------------------------- PictureBox / Frame

PictureBox::PictureBox(Form& form, Control* container, const Block& block, bool frame)
    : Control(form, container, block), frame_(frame) {
    // This static is set up once per process, on the first PictureBox or Frame. CS_OWNDC gives
    // each window a lasting DC of its own, which hDC relies on; CS_DBLCLKS is needed for the
    // WM_LBUTTONDBLCLK that Message handles.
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
    // A ScaleMode of 3 selects pixels; any other value selects twips.
    scale_ = block.Int(L"ScaleMode", 1) == 3 ? ScaleMode::Pixels : ScaleMode::Twips;
    autoRedraw = block.Bool(L"AutoRedraw", false);
    caption_ = block.String(L"Caption");
    surface_.backColor = block.ColourValue(L"BackColor", 0x8000000F);
    if (frame_) {
        tabStop = false;
        // The frame's border is etched with its top edge at half the font's line height, so the
        // line runs through the middle of the caption. With text.cy 16, for example, the edge
        // starts at y=8 and the caption is drawn from x=8.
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
                // DT_CALCRECT only measures the caption. Trimming tr to that width keeps the
                // opaque background to the text itself, so the border line stays visible to its
                // right.
                DrawTextW(dc, caption_.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
                tr.right = std::min(tr.right, calc.right);
                DrawTextW(dc, caption_.c_str(), -1, &tr, DT_SINGLELINE);
            }
            // The font that was selected before is put back, because the class DC keeps its
            // selections between paints.
            SelectObject(dc, oldFont);
        };
    } else {
        // A plain picture box draws no background of its own: with AutoRedraw it copies the memory
        // bitmap onto the window.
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
    // Only picture boxes get a sunken edge, when BorderStyle is 1 or unset; frames never do, and
    // they also get no WS_TABSTOP.
    if (!frame_ && block.Int(L"BorderStyle", 1) == 1) ex |= WS_EX_CLIENTEDGE;
    CreateChildWindow(kPictureClass, L"", WS_CLIPCHILDREN | (frame_ ? 0 : WS_TABSTOP), ex);
}

// The original bitmap is selected back in before deleting, because a bitmap that is still selected
// into a DC cannot be deleted.
PictureBox::~PictureBox() {
    if (memDc_) {
        SelectObject(memDc_, oldBmp_);
        DeleteObject(memBmp_);
        DeleteDC(memDc_);
    }
}

// The background drawing captures this, so it is dropped before the window is destroyed.
void PictureBox::Destroy() {
    surface_.background = nullptr;
    Control::Destroy();
}

// A frame has no scale of its own: it uses the inner scale of its container, or the form's scale.
ScaleMode Frame::InnerScale() const {
    return Container() ? Container()->InnerScale() : GetForm().Scale();
}

// The bitmap is kept while it covers the client area, so it never shrinks. Otherwise a new one of
// the client size (at least 1x1) is filled with the back colour and given the old contents. With a
// 100x50 bitmap and an 80x60 client, for example, the new bitmap is 80x60 and holds the old
// drawing clipped to 80x50.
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
    // The control's font is selected into the memory DC so that text drawn through hDC uses it.
    SelectObject(memDc_, EffectiveFont());
}

// With AutoRedraw the caller draws on the memory bitmap, and the window is invalidated in advance
// so the drawing shows at the next paint. Without it the caller draws straight on the window's own
// DC.
HDC PictureBox::hDC() {
    if (autoRedraw) {
        EnsureSurface();
        InvalidateRect(hwnd_, nullptr, FALSE);
        return memDc_;
    }
    return hwnd_ ? GetDC(hwnd_) : nullptr;  // a class DC: nothing to release
}

// Only the memory bitmap is cleared; a box without one is simply repainted from its surface.
void PictureBox::Cls() {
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
    // Hosted controls are told that the ambient back colour has changed.
    form_.NotifyAmbient(DISPID_AMBIENT_BACKCOLOR, this);
}

void PictureBox::SetCaption(const std::wstring& c) {
    caption_ = c;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

wchar_t PictureBox::AccessKey() const { return frame_ ? AccessKeyOf(caption_) : 0; }
bool PictureBox::OnAccessKey() { return frame_ && FocusAfter(form_, this); }

std::optional<Variant> PictureBox::GetProperty(const std::wstring& name) {
    const std::wstring n = UpperKey(name);
    if (n == L"CAPTION") return Variant(caption_);
    if (n == L"BACKCOLOR") return Variant(static_cast<int>(surface_.backColor));
    if (n == L"SCALEMODE") return Variant(static_cast<short>(scale_));
    if (n == L"PICTURE") return PictureVariant(surface_.picture);
    // Reading HDC goes through hDC(), so with AutoRedraw it also creates the surface and
    // invalidates the window.
    if (n == L"HDC") return Variant(static_cast<int>(reinterpret_cast<INT_PTR>(hDC())));
    if (n == L"AUTOREDRAW") return Variant(autoRedraw);
    return Control::GetProperty(name);
}

bool PictureBox::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    if (n == L"CAPTION") { SetCaption(value.ToString()); return true; }
    if (n == L"BACKCOLOR") {
        const auto v = value.ToDouble();
        if (!v) return false;
        // Going through int64 to uint32 keeps the low 32 bits, so the negative int that BACKCOLOR
        // returns turns back into the same colour.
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
        SetPicture(PictureFromVariant(value).get());
        return true;
    }
    // A value that does not convert turns AutoRedraw off; it is not refused.
    if (n == L"AUTOREDRAW") { autoRedraw = value.ToBool().value_or(false); return true; }
    return Control::SetProperty(name, value);
}

LRESULT PictureBox::Message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    bool handled = false;
    // A message that ForwardChildMessage reports as handled returns its result before any handling
    // of this control's own.
    const LRESULT r = ForwardChildMessage(msg, wp, lp, &handled);
    if (handled) return r;
    switch (msg) {
    // Erasing is skipped because the surface paints the whole background in WM_PAINT.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // With ownerPaints the surface is not painted, but the Paint event is still raised, after
        // EndPaint.
        if (!ownerPaints) surface_.Paint(hwnd, dc, ChildrenOf(form_, this));
        EndPaint(hwnd, &ps);
        Raise(L"Paint");
        return 0;
    }
    case WM_PRINTCLIENT:
        if (!ownerPaints) surface_.Paint(hwnd, reinterpret_cast<HDC>(wp), ChildrenOf(form_, this));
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
        // The surface gets the first chance at a mouse message; a message it takes raises no event
        // here, and WM_MOUSELEAVE raises none either way. A press captures the mouse so the
        // release arrives even outside the window, and a release frees the capture only while this
        // window holds it.
        if (surface_.RouteMouse(hwnd, msg, wp, lp, ChildrenOf(form_, this))) return 0;
        if (msg == WM_MOUSELEAVE) return 0;
        if (msg == WM_LBUTTONDOWN && CanFocus()) ::SetFocus(hwnd);
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) SetCapture(hwnd);
        if ((msg == WM_LBUTTONUP || msg == WM_RBUTTONUP) && GetCapture() == hwnd) ReleaseCapture();
        OnMouse(msg, wp, static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // One static brush serves every picture box and frame; it answers child static and button
        // controls with the back colour.
        static CtlColourBrush brush;
        return brush.Answer(wp, TranslateColour(surface_.backColor));
    }
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}


}  // namespace rt::forms
