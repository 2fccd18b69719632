// zelbutton drawing: the redraw, the window region, the primitives, the
// content (caption, picture, drop-down part) and the picture effects.
#include "sorvane/controls/zelbutton/zel_impl.h"

#include <uxtheme.h>

#include <algorithm>
#include <cstring>

#include "runtime/control/gdi.h"

namespace sorvane::zel {

using rt::control::Brush;
using rt::control::Gdi;
using rt::control::MemoryDC;
using rt::control::Pen;
using rt::control::SelectScope;

// Converts an OLE colour with OleTranslateColor. On failure it returns a value with all bits set,
// which no translated COLORREF can equal, because a translated COLORREF always has a zero high
// byte.
Rgb Zelbutton::Tc(OleColour c) const {
    COLORREF out = 0;
    if (FAILED(OleTranslateColor(c, nullptr, &out))) return 0xFFFFFFFFu;
    return out;
}

// Releases the theme handle if one is held and always clears it, so further calls do nothing.
void Zelbutton::CloseTheme() {
    if (theme_) CloseThemeData(static_cast<HTHEME>(theme_));
    theme_ = nullptr;
}

// Caches the surface size in w_/h_. The drawing helpers read these cached values, so each drawing
// path calls this first.
void Zelbutton::RefreshSize() {
    w_ = surface().widthPixels();
    h_ = surface().heightPixels();
}

void Zelbutton::RedrawButton() {
    // Without a shown window (loading, the form still hidden), the paint on
    // showing or a drawing draws: the load sets properties one by one.
    if (!IsWindowVisible(hWnd())) {
        RefreshSize();
        // While hidden, the latched state is still updated so that the later paint shows the
        // button pressed. This happens when mode_ is nonzero, style_ is neither 0 nor 6, and
        // value_ is set; state_ 2 is the state CurrentPicture treats as down.
        if (mode_ != 0 && style_ != 0 && style_ != 6 && value_) state_ = 2;
        return;
    }
    DrawButton();
}

void Zelbutton::DrawButton() {
    // Guards against re-entry while a look is drawing. The flag is cleared before Refresh(), so it
    // covers only the look's drawing.
    if (redrawing_) return;
    redrawing_ = true;
    surface().Cls();
    RefreshSize();
    if (mode_ != 0 && style_ != 0 && style_ != 6 && value_) state_ = 2;
    // Look carries the per-draw parameters to the look routines. Only the style 13 fallback below
    // changes them after they are filled.
    Look k;
    k.state = state_;
    k.look = static_cast<int>(style_);
    k.scheme = static_cast<int>(scheme_);
    k.base = Tc(back_);
    k.fore = fore_;
    k.showFocus = showFocus_;
    // Styles 0, 1, 11 and 12 share the edge look. Any unlisted style leaves only the cleared
    // surface.
    switch (style_) {
    case 0: case 1: case 11: case 12: DrawEdgeLook(k); break;
    case 2: DrawLook2(k); break;
    case 3: DrawLook3(k); break;
    case 4: DrawLook4(k); break;
    case 5: DrawLook5(k); break;
    case 6: DrawLook6(k); break;
    case 7: DrawLook7(k); break;
    case 8: DrawLook8(k); break;
    case 9: DrawLook9(k); break;
    case 10: DrawLook10(k); break;
    case 13:
        if (IsThemed()) {
            DrawThemedLook(k);
        } else {
            // Drawn as look 2 of scheme 0; the stored look stays 13.
            k.look = 2;
            k.scheme = 0;
            k.base = *SchemeBackColor(2, 0, 0);
            k.fore = Tc(0x80000012);
            k.showFocus = false;
            // The fallback sets the region of look 2 so that the shape matches what is drawn.
            SetButtonRegion(2);
            DrawLook2(k);
        }
        break;
    default: break;
    }
    redrawing_ = false;
    Refresh();
}

// Gives the surface a new shape only when it changed (the surface combines
// it with its mask and the container's clip).
void Zelbutton::ApplyRegion(HRGN rgn, const RegionKey& key) {
    // rgn is always consumed. It is deleted when there is no window or when the key is unchanged;
    // otherwise the surface takes it.
    if (!rgn) return;
    if (!hWnd() || key == region_) {
        DeleteObject(rgn);
        return;
    }
    surface().SetShape(rgn);   // the surface owns it now
    region_ = key;
}

void Zelbutton::SetButtonRegion(int look) {
    if (!hWnd()) return;
    // A corner of 0 selects a plain rectangle sized from the surface itself. Otherwise a rounded
    // region is built from the cached size, one pixel larger in each direction. For example,
    // corner 5 on an 80x24 button gives the key {1,5,5,80,24,hWnd}; the same key on the next draw
    // skips creating a region.
    const int corner = RegionCorner(look);
    const int w = corner ? w_ : surface().widthPixels(), h = corner ? h_ : surface().heightPixels();
    const RegionKey key{corner ? 1 : 0, corner, corner, w, h, hWnd()};
    if (key == region_) return;
    ApplyRegion(corner ? CreateRoundRectRgn(0, 0, w + 1, h + 1, corner, corner) : CreateRectRgn(0, 0, w, h), key);
}

// ---- primitives ----------------------------------------------------------

void Zelbutton::DrawLine(int x1, int y1, int x2, int y2, Rgb c) {
    HDC dc = surface().hDC();
    // The pen is declared before the selection scope, so the old object is restored before the pen
    // is deleted.
    Pen pen(CreatePen(PS_SOLID, 1, c));
    SelectScope sel(dc, pen.get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void Zelbutton::FrameRectangle(int x, int y, int w, int h, Rgb c) {
    Brush brush(CreateSolidBrush(c));
    // w and h become an exclusive right/bottom edge; FrameRect draws a one-pixel border inside it.
    RECT r{x, y, x + w, y + h};
    FrameRect(surface().hDC(), &r, brush.get());
}

void Zelbutton::FillRectangle(Rgb c, const RECT& r) {
    Brush brush(CreateSolidBrush(c));
    FillRect(surface().hDC(), &r, brush.get());
}

void Zelbutton::SetCornerPixels(Rgb c) {
    // Sets the pixel one step inside each corner. On an 80x24 button these are (1,1), (1,22),
    // (78,1) and (78,22).
    RefreshSize();
    HDC dc = surface().hDC();
    SetPixel(dc, 1, 1, c);
    SetPixel(dc, 1, h_ - 2, c);
    SetPixel(dc, w_ - 2, 1, c);
    SetPixel(dc, w_ - 2, h_ - 2, c);
}

void Zelbutton::DrawGradient(int x, int y, int w, int h, Rgb c1, Rgb c2, int direction) {
    if (w < 1 || h < 1) return;
    // Only the rows that fall on the surface are computed and copied.
    const int rows = std::min(h, std::max(0, h_ - y));
    if (rows < 1) return;
    // The full w x h gradient is computed and kept in gradient_. Because the DIB is top-down, only
    // its first rows are copied.
    gradient_ = GradientPixels(w, h, c1, c2, direction);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -rows;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(surface().hDC(), x, y, static_cast<DWORD>(w), static_cast<DWORD>(rows), 0, 0, 0,
                      static_cast<UINT>(rows), gradient_.data(), &bi, DIB_RGB_COLORS);
}

void Zelbutton::FocusRect(int l, int t, int r, int b) {
    RECT rc{l, t, r, b};
    // DrawFocusRect draws with XOR, so drawing the same rectangle twice erases it.
    DrawFocusRect(surface().hDC(), &rc);
}

// ---- content ---------------------------------------------------------------

IPicture* Zelbutton::CurrentPicture(int state) const {
    // A pressed or set button falls back from the down picture to the hot picture, then to the
    // normal one. Hover falls back from hot to normal. For example, state 2 with only a hot
    // picture returns the hot picture.
    if (state == 2 || IsSet()) {
        if (picDown_.get()) return picDown_.get();
        if (picHot_.get()) return picHot_.get();
        return picNormal_.get();
    }
    if (state == 1 && picHot_.get()) return picHot_.get();
    return picNormal_.get();
}

void Zelbutton::DrawCaptionText(const Box& r, Rgb c, int dx, int dy) {
    HDC dc = surface().hDC();
    const COLORREF kept = GetTextColor(dc);
    // The offset moves the whole box; shadow and outline copies rely on this. The text colour is
    // restored afterwards, but the transparent background mode stays.
    RECT moved{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    SetTextColor(dc, c);
    SetBkMode(dc, TRANSPARENT);
    UINT flags = DT_CENTER | DT_WORDBREAK;
    if (rtl_) flags |= DT_RTLREADING;
    DrawTextW(dc, caption_.c_str(), -1, &moved, flags);
    SetTextColor(dc, kept);
}

void Zelbutton::DrawDropDownSymbol(const Box& r, long symbol) {
    LOGFONTW lf{};
    lf.lfHeight = 14;
    lf.lfCharSet = SYMBOL_CHARSET;
    wcscpy(lf.lfFaceName, L"Marlett");
    Gdi<HFONT> font(CreateFontIndirectW(&lf));
    HDC dc = surface().hDC();
    SelectScope sel(dc, font.get());
    // The symbol number is written in decimal, and only its first character is drawn in Marlett.
    // For example, 6 draws "6"; a two-digit value draws only its first digit.
    const std::wstring digits = std::to_wstring(symbol);
    RECT rc{r.left, r.top, r.right, r.bottom};
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, digits.c_str(), 1, &rc, DT_WORDBREAK);
}

// Measures the caption, lays out the content, then paints in this order: separator, picture,
// caption, drop-down symbol. The caption is therefore drawn over the picture.
void Zelbutton::DrawCaptionAndPicture(const Look& k) {
    RefreshSize();
    HDC dc = surface().hDC();
    IPicture* pic = CurrentPicture(k.state);
    int pw = 0, ph = 0;
    if (pic) {
        OLE_XSIZE_HIMETRIC hw = 0;
        OLE_YSIZE_HIMETRIC hh = 0;
        pic->get_Width(&hw);
        pic->get_Height(&hh);
        pw = HimetricToPixels(hw, rt::control::ScreenDpiX());
        ph = HimetricToPixels(hh, rt::control::ScreenDpiY());
    }
    LayoutInputs in;
    in.w = w_;
    in.h = h_;
    in.pw = pw;
    in.ph = ph;
    // Layout reserves picture space only when a normal picture exists, even though pic may be the
    // hot or down picture.
    in.hasPicture = picNormal_.get() != nullptr;
    const size_t first = caption_.find_first_not_of(L' ');
    // A caption of only spaces counts as empty: L"  " yields npos.
    in.captionEmpty = first == std::wstring::npos;
    in.captionAlign = static_cast<int>(captionAlign_);
    in.pictureAlign = static_cast<int>(picAlign_);
    in.dropDownSymbol = static_cast<int>(dropSymbol_);
    in.dropDownSeparator = dropSeparator_;
    in.look = k.look;
    in.state = k.state;

    // DT_CALCRECT only measures. The text wraps at CaptionMeasureWidth, and the resulting
    // right/bottom size the caption box passed to PlaceContent.
    RECT measure{0, 0, CaptionMeasureWidth(in), h_};
    UINT flags = DT_CALCRECT | DT_WORDBREAK;
    if (rtl_) flags |= DT_RTLREADING;
    DrawTextW(dc, caption_.c_str(), -1, &measure, flags);
    const Layout lay = PlaceContent(in, Box{0, 0, measure.right, measure.bottom});

    if (lay.separator) {
        // The face colour where the renderer painted it.
        for (int i = 0; i < 2; ++i) {
            // Samples the face colour at (7,7). The separator is two vertical lines, at w_-16
            // (darkened by 0.1) and w_-15 (lightened by 0.1).
            const Rgb c = GetPixel(dc, 7, 7);
            DrawLine(w_ - 16 + i, 3, w_ - 16 + i, h_ - 3, ShiftColor(c, i == 0 ? -0.1f : 0.1f));
        }
    }
    if (pic && pw > 0 && ph > 0) PicturePass(pic, pw, ph, lay.picture, k);

    const Rgb grey = GetSysColor(COLOR_GRAYTEXT);
    // With an effect, the caption's copies are drawn at offsets first, then the caption itself in
    // the fore colour (grey when disabled), before the final pass below.
    if (captionEffects_ != 0) {
        const Rgb b = Tc(back_);
        struct Copy { int dx, dy; };
        auto copies = [&](Rgb c, std::initializer_list<Copy> at) {
            for (const Copy& p : at) DrawCaptionText(lay.caption, c, p.dx, p.dy);
        };
        switch (captionEffects_) {
        case 1: copies(ShiftColor(b, 0.14f), {{-1, -1}}); break;
        case 2: copies(ShiftColor(b, 0.14f), {{1, 1}}); break;
        case 3: copies(Tc(kSilver), {{1, 1}}); break;
        case 4: copies(ShiftColor(b, 0.1f), {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}); break;
        case 5: copies(ShiftColor(b, -0.1f), {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}); break;
        default: break;
        }
        DrawCaptionText(lay.caption, enabled_ ? Tc(k.fore) : grey, 0, 0);
    }
    // Hovering (state 1) uses foreHover_; a disabled button always uses the system grey text
    // colour.
    Rgb text = k.state == 1 ? Tc(foreHover_) : Tc(k.fore);
    if (!enabled_) text = grey;
    DrawCaptionText(lay.caption, text, 0, 0);

    if (dropSymbol_ != 0) {
        Box r = lay.dropDown;
        // SymbolMovesTwice nudges the symbol box by (1,1). The text colour is set only for the
        // symbol and is restored afterwards.
        if (SymbolMovesTwice(k.look, k.state)) r = r.Moved(1, 1);
        const COLORREF kept = GetTextColor(dc);
        SetTextColor(dc, enabled_ ? Tc(k.fore) : grey);
        DrawDropDownSymbol(r, dropSymbol_);
        SetTextColor(dc, kept);
    }
}

// ---- pictures ----------------------------------------------------------

namespace {

bool IsAlphaBitmap(IPicture* pic) {
    short type = 0;
    OLE_HANDLE h = 0;
    // True only for bitmap pictures whose GDI bitmap has 32 bits per pixel; any failed query gives
    // false. OLE_HANDLE is widened through UINT_PTR before becoming a GDI handle.
    if (FAILED(pic->get_Type(&type)) || type != PICTYPE_BITMAP || FAILED(pic->get_Handle(&h))) return false;
    BITMAP bm{};
    if (!GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(h)), sizeof bm, &bm)) return false;
    return bm.bmBitsPixel == 32;
}

// A w x h 32-bit DIB section in a memory DC, pixels readable as a vector.
class Work {
public:
    // Holds a memory DC compatible with like, with a 32-bit DIB section selected into it. The
    // destructor reselects the previous bitmap before the members are destroyed; bitmap_ is
    // destroyed before dc_, in reverse declaration order.
    Work(HDC like, int w, int h) : dc_(like), w_(w), h_(h) {
        bitmap_.reset(rt::control::CreateDib32(w, h, &bits_));
        if (bitmap_ && dc_) old_ = SelectObject(dc_.get(), bitmap_.get());
    }
    ~Work() {
        if (old_) SelectObject(dc_.get(), old_);
    }
    bool ok() const { return bitmap_ && dc_ && bits_; }
    HDC dc() const { return dc_.get(); }
    std::vector<std::uint32_t> Pixels() const {
        // GdiFlush makes pending GDI drawing into the DIB finish before its bits are read or
        // overwritten.
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits_);
        return std::vector<std::uint32_t>(p, p + static_cast<size_t>(w_) * h_);
    }
    void Store(const std::vector<std::uint32_t>& px) {
        GdiFlush();
        // Copies px.size() pixels. Callers pass a vector taken from Pixels() of the same Work.
        std::memcpy(bits_, px.data(), px.size() * sizeof(std::uint32_t));
    }

private:
    MemoryDC dc_;
    int w_, h_;
    rt::control::Bitmap bitmap_;
    void* bits_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

void Zelbutton::DrawButtonPicture(IPicture* pic, int pw, int ph, POINT at, std::optional<Rgb> shadow,
                                  const Look& k) {
    // Copies the surface under the picture, renders the picture into a second buffer, and lets
    // ComposePicture blend the two with the chosen effect. The result is then blitted back at the
    // same place.
    if (!pic || pw <= 0 || ph <= 0) return;
    short type = 0;
    OLE_HANDLE handle = 0;
    pic->get_Type(&type);
    if (FAILED(pic->get_Handle(&handle)) || !handle) return;
    const bool alpha = IsAlphaBitmap(pic);
    // Icons use silver both as the mask colour and as the brush behind the icon. The mask is
    // applied only to pictures without alpha, and only when useMask_ is set.
    const Rgb mask = type == PICTYPE_ICON ? Tc(kSilver) : Tc(mask_);

    PictureInputs in;
    in.state = k.state;
    in.enabled = enabled_;
    in.opacity = opacity_;
    in.opacityOnOver = opacityOver_;
    in.effectOnOver = static_cast<int>(effOver_);
    in.effectOnDown = static_cast<int>(effDown_);
    in.disabledMode = static_cast<int>(disabledMode_);
    PictureEffect e = EffectFor(in, alpha);
    e.shadow = shadow;
    if (!alpha && useMask_) e.mask = mask;

    HDC surfaceDC = surface().hDC();
    Work background(surfaceDC, pw, ph), picture(surfaceDC, pw, ph);
    if (!background.ok() || !picture.ok()) return;
    BitBlt(background.dc(), 0, 0, pw, ph, surfaceDC, at.x, at.y, SRCCOPY);
    if (type == PICTYPE_BITMAP) {
        MemoryDC src(surfaceDC);
        if (!src) return;
        SelectScope sel(src.get(), reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)));
        // Bitmaps are copied from their top-left pw x ph pixels.
        BitBlt(picture.dc(), 0, 0, pw, ph, src.get(), 0, 0, SRCCOPY);
    } else if (type == PICTYPE_ICON) {
        Brush back(CreateSolidBrush(mask));
        DrawIconEx(picture.dc(), 0, 0, reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle)), pw, ph, 0,
                   back.get(), DI_NORMAL);
    } else {
        // Metafiles and other kinds are rendered on a mask-coloured square.
        RECT all{0, 0, pw, ph};
        Brush back(CreateSolidBrush(mask));
        FillRect(picture.dc(), &all, back.get());
        OLE_XSIZE_HIMETRIC hw = 0;
        OLE_YSIZE_HIMETRIC hh = 0;
        pic->get_Width(&hw);
        pic->get_Height(&hh);
        // The source starts at hh with extent -hh because HIMETRIC's y axis runs upward, so the
        // picture renders upright.
        pic->Render(picture.dc(), 0, 0, pw, ph, 0, hh, hw, -hh, nullptr);
    }
    std::vector<std::uint32_t> bg = background.Pixels();
    ComposePicture(bg, picture.Pixels(), e, tables_);
    background.Store(bg);
    BitBlt(surfaceDC, at.x, at.y, pw, ph, background.dc(), 0, 0, SRCCOPY);
}

void Zelbutton::PicturePass(IPicture* pic, int pw, int ph, const Box& place, const Look& k) {
    const POINT at{place.left, place.top};
    // A hovered button with pushOnHover_ draws a silver shadow at the place, then the picture 2
    // pixels up and to the left.
    const bool lifted = pushOnHover_ && k.state == 1;
    if (lifted) {
        DrawButtonPicture(pic, pw, ph, at, Tc(kSilver), k);
        DrawButtonPicture(pic, pw, ph, POINT{at.x - 2, at.y - 2}, std::nullopt, k);
    } else {
        DrawButtonPicture(pic, pw, ph, at, std::nullopt, k);
    }
    // With a shadow, the picture is drawn again over the two shadow copies. For example, place
    // (10,4) puts shadows at (12,6) and (11,5), and the picture on top at (10,4).
    if (picShadow_ && !lifted) {
        const Rgb c = MixColors(Tc(0x808080), Tc(back_));
        DrawButtonPicture(pic, pw, ph, POINT{at.x + 2, at.y + 2}, ShiftColor(c, 0.05f), k);
        DrawButtonPicture(pic, pw, ph, POINT{at.x + 1, at.y + 1}, ShiftColor(c, -0.1f), k);
        DrawButtonPicture(pic, pw, ph, at, std::nullopt, k);
    }
}

}  // namespace sorvane::zel
