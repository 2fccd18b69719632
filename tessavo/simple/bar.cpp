/*
 * Puts nxBar on screen and behind COM: its property accessors, painting, pointer handling on the
 * drawing surface, and persistence. PaintBar ensures the child picture box `pct_` exists and
 * composes the background ramp or picture off screen in `tpn_`. It copies that onto `pct_`, then
 * draws the fill as a picture or per-column colour ramp, and the label on top. The arithmetic
 * comes from the bar:: rules; this file adds windows, GDI and events. Setting Value or dragging
 * updates value_ and raises Change, then IsMin or IsMax at a limit.
 */
#include "tessavo/simple/bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tessavo/base/classes.h"
#include "tessavo/simple/bar_rules.h"

namespace tessavo {
namespace {

// 0x00BBGGRR to the image's 0x00RRGGBB.
std::uint32_t DibPixel(std::uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Rows [0, rows) and columns [0, columns) of the surface's image, clipped to
// it, from colourOf(x, y) for a whole row (byRow) or a whole column: direct
// writes, no GDI call per line (an image of the screen has thousands).
template <typename ColourOf>
void FillLines(rt::control::Surface& s, int columns, int rows, bool byRow, ColourOf colourOf) {
    // Clipping to the image keeps every write inside it. PaintBarBackground asks for h + 1 rows,
    // so on an image h rows tall the extra row is dropped here.
    columns = std::min(columns, s.imageWidth());
    rows = std::min(rows, s.imageHeight());
    std::uint32_t* px = s.pixels();
    // With no pixel buffer, or nothing to fill, the function returns before GdiFlush and draws
    // nothing.
    if (!px || columns <= 0 || rows <= 0) return;
    // Pending GDI drawing on the image, such as a Cls, must land before the pixels are written
    // directly. Otherwise it could overwrite these writes later.
    GdiFlush();
    // The stride counts 32-bit pixels, not bytes, since it is added to a std::uint32_t pointer.
    const ptrdiff_t stride = s.imageStride();
    std::vector<std::uint32_t> columnColours;
    // In column mode every row is the same, so colourOf runs once per column and each row copies
    // this one prepared line.
    if (!byRow)
        for (int x = 0; x < columns; ++x) columnColours.push_back(DibPixel(colourOf(x)));
    for (int y = 0; y < rows; ++y) {
        std::uint32_t* row = px + y * stride;
        if (byRow) std::fill(row, row + columns, DibPixel(colourOf(y)));
        else std::copy(columnColours.begin(), columnColours.end(), row);
    }
}

using rt::com::Ref;

// Ids of the events this file raises itself, on Value changes, pointer presses and drags.
constexpr DISPID kChange = 1, kClick = 5, kDblClick = 6, kInteraction = 7, kIsMax = 8, kIsMin = 9;
constexpr CommonEvents kEvents{3, 2, 4, 11, 12, 10, 13, 14, 15, 16};

// The decimal separator of the user's locale.
wchar_t DecimalSeparator() {
    wchar_t buf[4] = {};
    // The call returns the characters written, including the terminator, so a result above 1 means
    // at least one character came back. Only the first character is used. A failed call, for
    // example when the separator does not fit in 4 characters, falls back to '.'.
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 4) > 1 ? buf[0] : L'.';
}

}  // namespace

// The class description behind the server's ClassRow<NxBar>() row, giving among other things the
// misc status, the bar's property pages and the toolbox bitmap.
const rt::control::ControlClass NxBar::kClass{
    &CLSID_nxBar, &IID__nxBar, &DIID___nxBar, kMiscStatus, {4800, 3600}, kBarPages, {}, L"nxBar",
    TESSAVO_BITMAP_BAR};

NxBar::NxBar()
    : Scaffold(kClass, kEvents, LeaveHandling::Plain), font_([this] {
          surface().SetFont(font_.desc());
          Repaint();
      }) {
    // The same scale mode that EnsureDrawingSurface gives pct_, so the off-screen image and the
    // drawing surface measure alike for the BitBlt in PaintBar.
    tpn_.SetScaleMode(3);
    tpn_.SetBackColour(0x000040);
}

// ---- properties --------------------------------------------------------

HRESULT NxBar::StoreColour(OLE_COLOR* v, rt::control::OleColour& field, const wchar_t* name) {
    // A null pointer returns E_POINTER. An invalid colour leaves the field unchanged with S_OK,
    // and a valid one goes through Store, which repaints.
    if (!v) return E_POINTER;
    if (!rt::control::IsValidOleColour(*v)) return S_OK;   // refused quietly: the bar raises no errors
    return Store(v, field, name);
}

STDMETHODIMP NxBar::put_Value(double* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        SetValue(*v);
        PropertyChanged(L"Value");
        return S_OK;
    });
}

void NxBar::SetValue(double v) {
    double old = value_;
    // Values outside min_..max_ are pinned to the nearer limit; with Min 1 and Max 100, a value of
    // 150 is stored as 100.
    value_ = v < min_ ? min_ : v > max_ ? max_ : v;
    // Change carries the new and the old value and fires even when the two are equal. IsMin or
    // IsMax follows, and the repaint comes last.
    Raise(kChange, {Ref(value_), Ref(old)});
    RaiseLimits();
    Repaint();
}

void NxBar::RaiseLimits() {
    // The comparisons are exact, so only a value sitting on a limit raises these events; 99.999
    // with Max 100 raises nothing.
    if (value_ == min_) Raise(kIsMin, {Ref(min_)});
    if (value_ == max_) Raise(kIsMax, {Ref(max_)});
}

STDMETHODIMP NxBar::putref_Font(Font** v) {
    if (!v) return E_POINTER;
    // On failure no PropertyChanged is sent and the error text is raised with the bar's interface
    // id.
    const HRESULT hr = font_.Set(*v);
    if (FAILED(hr)) return rt::com::Error(hr, L"Not a font", IID__nxBar);
    PropertyChanged(L"Font");
    return S_OK;
}

STDMETHODIMP NxBar::get_DisplayBorder(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        Resize();   // reading it lays the bar out and repaints
        return OutBool(v, displayBorder_);
    });
}

STDMETHODIMP NxBar::put_DisplayBorder(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    // Any value other than VARIANT_FALSE counts as true.
    displayBorder_ = *v != VARIANT_FALSE;
    PropertyChanged(L"DisplayBorder");
    Repaint();
    return S_OK;
}

HRESULT NxBar::GetPicture(const Picture& p, ::Picture** v) {
    if (!v) return E_POINTER;
    *v = nullptr;
    // The interface comes from QueryInterface, which under COM rules adds a reference that the
    // caller releases.
    if (p.get()) return p.get()->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(v));
    return S_OK;
}

HRESULT NxBar::SetPicture(Picture& p, ::Picture** v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&]() -> HRESULT {
        rt::com::Ptr<IPicture> pic;
        // A null picture leaves pic empty, so p.Set clears the stored picture. An object without
        // IPicture is refused, and the old picture stays.
        if (*v && FAILED((*v)->QueryInterface(IID_IPicture, pic.PutVoid())))
            return rt::com::Error(CTL_E_INVALIDPICTURE, L"Not a picture", IID__nxBar);
        const HRESULT hr = p.Set(pic.get());
        return FAILED(hr) ? rt::com::Error(hr, L"Invalid property value", IID__nxBar) : S_OK;
    });
}

STDMETHODIMP NxBar::putref_BackPicture(::Picture** v) {
    const HRESULT hr = SetPicture(back_, v);
    if (SUCCEEDED(hr)) PropertyChanged(L"BackPicture");
    return hr;
}

STDMETHODIMP NxBar::putref_FrontPicture(::Picture** v) {
    const HRESULT hr = SetPicture(front_, v);
    if (SUCCEEDED(hr)) PropertyChanged(L"FrontPicture");
    return hr;
}

STDMETHODIMP NxBar::put_BorderStyle(Border* v) {
    if (!v) return E_POINTER;
    // The value is stored as given; ApplyBorderStyle returns at once until pct_ has a window.
    borderStyle_ = *v;
    ApplyBorderStyle();
    PropertyChanged(L"BorderStyle");
    return S_OK;
}

STDMETHODIMP NxBar::put_Decimals(long* v) {
    if (!v) return E_POINTER;
    // Values above 22 are cut to 22, the most that Number in bar_rules accepts. Negative values
    // are stored as given, and Number raises them to 0 when the label is built.
    long d = *v > 22 ? 22 : *v;
    return Store(&d, decimals_, L"Decimals");
}

STDMETHODIMP NxBar::put_Max(double* v) {
    if (!v) return E_POINTER;
    if (*v > min_) {   // a Max not above Min is ignored
        max_ = *v;
        PropertyChanged(L"Max");
    }
    return S_OK;
}

STDMETHODIMP NxBar::put_BorderColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    // BorderColor is the back colour of the control's own surface, not a field. A false return
    // from SetBackColour leaves it unchanged with S_OK.
    if (!surface().SetBackColour(*v)) return S_OK;   // refused quietly, as every bad value
    PropertyChanged(L"BorderColor");
    Repaint();
    return S_OK;
}

// ---- drawing -----------------------------------------------------------

int NxBar::DrawWidth() const {
    RECT r{};
    // The client size of pct_, or 0 while it has no window; PaintBar uses these as the image size.
    if (pct_.hwnd()) GetClientRect(pct_.hwnd(), &r);
    return r.right;
}

int NxBar::DrawHeight() const {
    RECT r{};
    if (pct_.hwnd()) GetClientRect(pct_.hwnd(), &r);
    return r.bottom;
}

bool NxBar::EnsureDrawingSurface() {
    // pct_ is created once and needs the control's window. Until that exists this returns false
    // and PaintBar draws nothing.
    if (pct_.hwnd()) return true;
    if (!hWnd()) return false;
    // The 1×1 size is temporary; Layout below gives the real rectangle.
    if (!pct_.Create(hWnd(), rt::control::ConstituentKind::PictureBox, 0, {0, 0, 1, 1}, 1)) return false;
    constituents().Add(&pct_);
    pct_.surface()->SetScaleMode(3);
    // Subclassing hands pct_'s mouse messages to OnDrawingMessage. Without it, presses and drags
    // over the drawing surface would raise no events.
    pct_.subclass().Attach(pct_.hwnd(), [this](rt::control::SubclassCall& c) { OnDrawingMessage(c); });
    for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK})
        pct_.subclass().Watch(m, rt::control::Phase::Before);
    ApplyBorderStyle();
    Layout();
    return true;
}

void NxBar::ApplyBorderStyle() {
    if (!pct_.hwnd()) return;
    LONG_PTR style = GetWindowLongPtrW(pct_.hwnd(), GWL_STYLE);
    // FixedSingle adds WS_BORDER, and every other value removes it.
    style = borderStyle_ == FixedSingle ? (style | WS_BORDER) : (style & ~WS_BORDER);
    SetWindowLongPtrW(pct_.hwnd(), GWL_STYLE, style);
    // SWP_FRAMECHANGED makes Windows apply the changed border style; without it the new frame
    // would not show.
    SetWindowPos(pct_.hwnd(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void NxBar::Layout() {
    if (!pct_.hwnd()) return;
    const rt::control::Scale& sc = surface().scale();
    // The rectangle is in pixels, inside a 15-twip inset on each side when the border is shown.
    // For example, 4800×3600 twips at 15 twips per pixel gives {1, 1, 319, 239}.
    const rt::control::PixelRect r =
        bar::PictureBox(WidthTwips(), HeightTwips(), displayBorder_, sc.twipsPerPixelX, sc.twipsPerPixelY);
    SetWindowPos(pct_.hwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void NxBar::Resize() {
    // The order matters: create pct_ if needed, place it, then draw into it.
    EnsureDrawingSurface();
    Layout();
    Repaint();
}

void NxBar::PaintBarBackground(int w, int h) {
    // A back picture replaces the vertical ramp and is drawn into tpn_ with default drawing
    // settings.
    if (back_.get()) {
        tpn_.Cls();
        tpn_.PaintPicture(back_.get(), {});
        return;
    }
    tpn_.Cls();
    const auto top = static_cast<std::int32_t>(Translated(top_)), bottom = static_cast<std::int32_t>(Translated(bottom_));
    // One line of w pixels a row, rows 0 to h; what lies beyond the image
    // needs no drawing.
    FillLines(tpn_, w, h + 1, true, [&](int y) { return bar::BackgroundColour(top, bottom, y, h); });
}

void NxBar::PaintBar() {
    if (!EnsureDrawingSurface()) return;
    rt::control::Surface& pct = *pct_.surface();
    const int w = DrawWidth(), h = DrawHeight();
    // tpn_ is rebuilt only when pct_'s size differs from it, so repaints at a steady size reuse
    // the image.
    if (tpn_.widthPixels() != w || tpn_.heightPixels() != h) tpn_.Resize(w, h);
    PaintBarBackground(w, h);
    // For example, value 50 in 1..100 on 200 pixels gives 49 / 99 × 200 + 0.0001 ≈ 98.99. An empty
    // range gives -1.
    const double fill = bar::FillWidth(value_, min_, max_, w);
    pct.Cls();
    // The fill and label are drawn over this copy, so the copy must come first.
    BitBlt(pct.hDC(), 0, 0, w, h, tpn_.hDC(), 0, 0, SRCCOPY);   // the composed background
    if (fill < 0) return;   // an empty range: the background alone, not marked painted
    if (front_.get()) {
        rt::control::PictureDraw d;
        // The front picture is drawn in the fill's width, floored and capped at w; a fill of 98.99
        // gives 98.
        d.width = std::floor(std::min(fill, static_cast<double>(w)));
        d.height = h;
        pct.PaintPicture(front_.get(), d);
    } else {
        // AllLengh spreads the ramp across the whole width, so a column's colour does not depend
        // on the value. Otherwise the ramp spans only the fill, reaching the right colour at its
        // end.
        const double length = gradient_ == AllLengh ? w : fill;
        // One line of h pixels a column, columns 0 to the last the fill reaches.
        const int last = bar::LastColumn(fill, w);
        const auto left = static_cast<std::int32_t>(left_), right = static_cast<std::int32_t>(right_);
        FillLines(pct, last + 1, h, false, [&](int x) { return bar::BarColour(left, right, x, length); });
    }
    // An empty text, for any mode other than the three that bar::LabelText names, means no label.
    const std::wstring text = bar::LabelText(label_, value_, min_, max_, decimals_, DecimalSeparator());
    if (!text.empty()) {
        rt::control::Surface& s = surface();
        // The label is measured in twips on the control's own surface, then turned into pixels for
        // pct_, which prints with the same font description.
        const int tw = PixelsOfTwips(s.TextWidth(text), s.scale().twipsPerPixelX);
        const int th = PixelsOfTwips(s.TextHeight(text), s.scale().twipsPerPixelY);
        const bar::Position p = bar::LabelPosition(alignment_, w, h, tw, th, offX_, offY_);
        pct.SetFont(font_.desc());
        pct.SetForeColour(fore_);
        // Transparent printing lets the fill and background show between the letters.
        pct.SetFontTransparent(true);
        pct.SetCurrentX(p.x);
        pct.SetCurrentY(p.y);
        pct.Print(text, false);
    }
    pct.Refresh();
    Layout();
    Present();
}

// ---- the drawing surface's pointer ---------------------------------------

void NxBar::OnDrawingMessage(rt::control::SubclassCall& c) {
    switch (c.msg) {
    case WM_LBUTTONDOWN:
        // The press arms Click and moves focus to the control, so key events reach it.
        leftDown_ = true;
        if (hWnd() && GetFocus() != hWnd()) SetFocus(hWnd());
        return;
    case WM_LBUTTONUP:
        // Click fires only when the press was seen over pct_ too; a release alone, or one after a
        // double click, raises nothing.
        if (leftDown_) Raise(kClick);
        leftDown_ = false;
        return;
    case WM_LBUTTONDBLCLK:
        Raise(kDblClick);
        return;
    case WM_MOUSEMOVE: {
        // The held buttons become a 1/2/4 mask that must equal InteractiveButton exactly. Holding
        // one more button than chosen stops the drag.
        int mask = 0;
        if (c.wParam & MK_LBUTTON) mask |= 1;
        if (c.wParam & MK_RBUTTON) mask |= 2;
        if (c.wParam & MK_MBUTTON) mask |= 4;
        if (mask != button_ || !interactive_) return;
        double old = value_;
        // The x coordinate in pct_'s pixels becomes a value through bar::DragValue, which clamps
        // it to the track. SetValue is not used, so no further clamping is applied.
        value_ = bar::DragValue(LoWord(static_cast<std::int32_t>(c.lParam)), DrawWidth(), min_, max_);
        Repaint();
        // The repaint comes first, then Interaction, Change and the limit events, each with the
        // new and the old value.
        Raise(kInteraction, {Ref(value_), Ref(old)});
        Raise(kChange, {Ref(value_), Ref(old)});
        RaiseLimits();
        return;
    }
    default:
        return;
    }
}

// ---- lifecycle -----------------------------------------------------------

void NxBar::InitProperties() {
    isLoading_ = true;
    // Min and Max are set before SetValue, so the first value is clamped against these limits and
    // not the zeros left by construction.
    min_ = 1;
    max_ = 100;
    SetValue(50);
    interactive_ = false;
    label_ = PercentageMode;
    right_ = 0xE4C6B5;
    left_ = 0xC85A21;
    bottom_ = 0xFBFBFB;
    top_ = 0xDCDCDC;
    gradient_ = AllLengh;
    button_ = LeftButton;
    displayBorder_ = true;
    // These defaults match the ones ReadProperties and WriteProperties use; changing one means
    // changing all three.
    surface().SetBackColour(0xFF8080);
    fore_ = 0x404040;
    decimals_ = 2;
    borderStyle_ = NoBorder;
    font_.SetDesc(ambient().Font());
    alignment_ = MiddleCenter;
    offX_ = 0;
    unRefresh_ = false;
    offY_ = 0;
    isLoading_ = false;
    PaintBar();
    StartSubclass();   // a new instance in a running host takes input too
}

void NxBar::ReadProperties(rt::control::PropertyReader& in) {
    isLoading_ = true;
    // The font is loaded first; the colour lambda below replaces an invalid stored colour with the
    // key's default.
    font_.SetDesc(in.ReadFont(L"Font", ambient().Font()));
    displayBorder_ = in.ReadBool(L"DisplayBorder", true);
    decimals_ = std::min<long>(in.ReadLong(L"Decimals", 2), 22);
    auto colour = [&](const wchar_t* key, rt::control::OleColour def) {
        const rt::control::OleColour c = in.ReadColour(key, def);
        return rt::control::IsValidOleColour(c) ? c : def;
    };
    surface().SetBackColour(colour(L"BorderColor", 0xFF8080));
    top_ = colour(L"BackColorTop", 0xDCDCDC);
    bottom_ = colour(L"BackColorBottom", 0xFBFBFB);
    left_ = colour(L"LeftColor", 0xC85A21);
    right_ = colour(L"RightColor", 0xE4C6B5);
    min_ = in.ReadDouble(L"Min", 1);
    const double max = in.ReadDouble(L"Max", 100);
    // A stored Max not above Min is ignored, so max_ keeps its earlier value, as in put_Max.
    if (max > min_) max_ = max;
    offX_ = in.ReadLong(L"OffSetX", 0);
    offY_ = in.ReadLong(L"OffSetY", 0);
    // Value is read after both limits, so SetValue clamps it against the loaded range.
    SetValue(in.ReadDouble(L"Value", 50));
    interactive_ = in.ReadBool(L"InteractiveControl", false);
    label_ = static_cast<Label_Mode>(in.ReadLong(L"DisplayLabel", PercentageMode));
    gradient_ = static_cast<Mode_Degrade>(in.ReadLong(L"GradientMode", AllLengh));
    fore_ = colour(L"ForeColor", 0x404040);
    borderStyle_ = static_cast<Border>(in.ReadLong(L"BorderStyle", NoBorder));
    alignment_ = static_cast<Text_Alignment>(in.ReadLong(L"Alignment", MiddleCenter));
    button_ = static_cast<Button_Type>(in.ReadLong(L"InteractiveButton", LeftButton));
    for (auto [key, pic] : {std::pair{L"BackPicture", &back_}, {L"FrontPicture", &front_}}) {
        pic->Read(in, key);
    }
    unRefresh_ = in.ReadBool(L"UnRefreshControl", false);
    isLoading_ = false;
    // Painting waits until every property is loaded and isLoading_ is cleared.
    PaintBar();
    StartSubclass();
}

void NxBar::WriteProperties(rt::control::PropertyWriter& out) {
    // Keys and defaults here mirror ReadProperties; a key renamed in one must be renamed in the
    // other.
    out.WriteColour(L"BorderColor", surface().backColour(), 0xFF8080);
    out.WriteBool(L"DisplayBorder", displayBorder_, true);
    out.WriteLong(L"Decimals", decimals_, 2);
    out.WriteColour(L"BackColorTop", top_, 0xDCDCDC);
    out.WriteColour(L"BackColorBottom", bottom_, 0xFBFBFB);
    out.WriteColour(L"LeftColor", left_, 0xC85A21);
    out.WriteColour(L"RightColor", right_, 0xE4C6B5);
    out.WriteDouble(L"Min", min_, 1);
    out.WriteDouble(L"Max", max_, 100);
    out.WriteLong(L"OffSetX", offX_, 0);
    out.WriteLong(L"OffSetY", offY_, 0);
    out.WriteLong(L"Alignment", alignment_, MiddleCenter);
    out.WriteDouble(L"Value", value_, 50);
    out.WriteBool(L"InteractiveControl", interactive_, false);
    out.WriteLong(L"DisplayLabel", label_, PercentageMode);
    out.WriteLong(L"GradientMode", gradient_, AllLengh);
    out.WriteBool(L"UnRefreshControl", unRefresh_, false);
    out.WriteColour(L"ForeColor", fore_, 0x404040);
    out.WriteLong(L"BorderStyle", borderStyle_, NoBorder);
    out.WriteLong(L"InteractiveButton", button_, LeftButton);
    back_.Write(out, L"BackPicture");
    front_.Write(out, L"FrontPicture");
    out.WriteFont(L"Font", font_.desc(), ambient().Font());
}

}  // namespace tessavo
