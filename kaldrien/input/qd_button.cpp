/*
 * Implements Qd_Button, a push button drawn on its surface. PaintRows fills the face with
 * one-pixel gradient rows for a look, Overlay draws the icon, the caption in FillColor and a
 * two-ring border on top, and Refresh shows the result. Mouse down paints the Pressed look and
 * stops hover polling, mouse up resumes it, and mouse move restarts it with a fresh window
 * rectangle. Each hover tick repaints Hot or Normal, then raises MouseEnter while the cursor is
 * inside, or stops and raises MouseLeave once it is outside.
 */
#include "kaldrien/input/qd_button.h"

#include "runtime/control/gdi.h"

namespace kaldrien {
namespace {

// Event DISPIDs numbered from 1. AccessKeyPress and OnClick raise 1, which is Click.
enum : DISPID { kClick = 1, kMouseEnter, kMouseLeave, kMouseDown, kMouseMove, kMouseUp };
constexpr rt::control::OleColour kOuterRing = 0x00FFE485;
constexpr rt::control::Rgb kInnerRing = rt::control::MakeRgb(121, 149, 163);

// Returns E_POINTER on null. Otherwise it clears the variant and stores v as VT_I4.
HRESULT OutVariantLong(VARIANT* out, long v) {
    if (!out) return E_POINTER;
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = v;
    return S_OK;
}

// An empty picture object (no handle): a new instance's icon.
rt::com::Ptr<IPicture> EmptyPicture() {
    PICTDESC desc{sizeof(PICTDESC), PICTYPE_NONE};
    rt::com::Ptr<IPicture> p;
    OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, p.PutVoid());
    return p;
}

// Returns 0 both for a null picture and for a failed query. Overlay uses this to skip the icon,
// for example the empty picture set by InitProperties.
OLE_HANDLE HandleOf(IPicture* p) {
    OLE_HANDLE h = 0;
    if (!p || FAILED(p->get_Handle(&h))) return 0;
    return h;
}

}  // namespace

const rt::control::ControlClass QdButton::kClass{&CLSID_Qd_Button, &IID__Qd_Button, &DIID___Qd_Button,
                                                 kControlMisc, {1590, 1050}, {}, {}, L"Qd_Button"};

// Font changes go straight to the surface's font. Hover ticks come every 100 ms.
QdButton::QdButton()
    : ControlOf(kClass),
      font_([this](const rt::control::FontDesc& f) { surface().SetFont(f); }),
      hover_(100, [this](bool inside, POINT p) { HoverTick(inside, p); }) {}

void QdButton::Initialize() {
    surface().SetScaleMode(3);
    surface().SetBackColour(0x8000000F);
    caption_ = L"Qd_Button";
}

// A new instance gets the ambient font and name as its caption, an empty icon, no back picture,
// alignments of 0 and an icon size of 16.
void QdButton::InitProperties() {
    font_.SetDesc(ambient().Font());
    caption_ = ambient().DisplayName();
    icon_.Set(EmptyPicture().get());
    back_.Reset();
    iconAlign_ = captionAlign_ = 0;
    iconSize_ = 16;
}

// The back picture's bitmap goes onto the surface, or null when the picture is not a bitmap. An
// invalid stored FillColor keeps the current fill_. The access keys come last, from the caption
// just read.
void QdButton::ReadProperties(rt::control::PropertyReader& in) {
    caption_ = in.ReadString(L"Caption", L"Qd_Button");
    enabled_ = in.ReadBool(L"Enabled", true);
    ApplyEnabled();
    back_.Read(in, L"Picture");
    surface().SetPicture(BitmapOf(back_.get()));
    font_.SetDesc(in.ReadFont(L"Font", ambient().Font()));
    const rt::control::OleColour fill = in.ReadColour(L"FillColor", 0);
    if (rt::control::IsValidOleColour(fill)) fill_ = fill;
    icon_.Read(in, L"Icon");
    iconAlign_ = in.ReadLong(L"IconAlign", 0);
    captionAlign_ = in.ReadLong(L"CaptionAlign", 0);
    iconSize_ = in.ReadLong(L"IconSize", 16);
    SetAccessKeys(FindAccessKey(caption_));
}

void QdButton::WriteProperties(rt::control::PropertyWriter& out) {
    rt::com::Variant caption(caption_);
    out.WriteVariant(L"Caption", *caption.get(), nullptr);
    out.WriteBool(L"Enabled", enabled_, true);
    // The defaults passed here match those ReadProperties falls back to.
    out.WriteFont(L"Font", font_.desc(), ambient().Font());
    out.WriteColour(L"FillColor", fill_, 0);
    icon_.Write(out, L"Icon");
    out.WriteLong(L"IconAlign", iconAlign_, 0);
    out.WriteLong(L"CaptionAlign", captionAlign_, 0);
    out.WriteLong(L"IconSize", iconSize_, 16);
    back_.Write(out, L"Picture");
}

// Disabling also stops hover polling. Enabling does not restart it; the next mouse move does.
void QdButton::ApplyEnabled() {
    if (hWnd()) EnableWindow(hWnd(), enabled_);
    if (!enabled_) hover_.Stop();
}

void QdButton::Resize() {
    ApplyEnabled();
    Repaint(ButtonLook::Normal);
}

void QdButton::Show() {
    ApplyEnabled();
    Repaint(ButtonLook::Normal);
}

// Each FaceRow becomes a line one pixel high across the image's whole width, in its own colour.
// Without a DC nothing is drawn.
void QdButton::PaintRows(const std::vector<FaceRow>& rows) {
    surface().SetScaleMode(3);
    HDC dc = surface().hDC();
    if (!dc) return;
    const int w = surface().imageWidth(), h = surface().imageHeight();
    for (const FaceRow& r : rows) {
        if (r.y < 0 || r.y >= h) continue;   // beyond the image: clipped anyway
        RECT line{0, r.y, w, r.y + 1};   // the whole width
        rt::control::Brush b(CreateSolidBrush(r.colour));
        FillRect(dc, &line, b.get());
    }
}

// The gradient goes first and the overlay on top of it. In the reverse order the rows would cover
// the icon, the caption and the border.
void QdButton::Repaint(ButtonLook look) {
    PaintRows(FaceRows(look, surface().heightPixels(), surface().imageHeight()));
    OverlayTwice();
    Refresh();
}

// Copies are passed so that Overlay's in-place multiplication never changes iconSize_.
void QdButton::OverlayTwice() {
    long first = iconSize_, second = iconSize_;   // the field itself is never scaled
    Overlay(first);
    Overlay(second);
}

// icoSize is multiplied by 15 in place, so the caller's variable changes: 16 becomes 240. The text
// colour is set to fill_ and restored afterwards, and the scale mode is switched to 1 for the icon
// and caption, then back to 3 for the border.
void QdButton::Overlay(long& icoSize) {
    rt::control::Surface& s = surface();
    HDC dc = s.hDC();
    if (!dc) return;
    s.SetScaleMode(1);
    const COLORREF oldColour = SetTextColor(dc, rt::control::ResolveColour(fill_));
    const double tppX = s.scale().twipsPerPixelX, tppY = s.scale().twipsPerPixelY;
    if (HandleOf(icon_.get())) {
        icoSize *= 15;
        const double size = icoSize;
        double x = 0, y = 0;
        if (IconPlace(iconAlign_, s.ScaleWidth(), s.ScaleHeight(), size, x, y)) {
            rt::control::PictureDraw d;
            d.x = x;
            d.y = y;
            d.width = d.height = size;
            s.PaintPicture(icon_.get(), d);
        }
    }
    // Measured in the current scale mode's units, and then passed to CentreOffset together with
    // the twips per pixel.
    const double tw = s.TextWidth(caption_), th = s.TextHeight(caption_);
    int left = 0, top = 0;
    if (CaptionPlace(captionAlign_, CentreOffset(s.ScaleWidth(), tw, tppX), CentreOffset(s.ScaleHeight(), th, tppY),
                     left, top)) {
        // right and bottom measured in twips: the rectangle always reaches past the caption
        RECT r{left, top, left + static_cast<LONG>(tw), top + static_cast<LONG>(th)};
        // A transparent background lets the gradient show behind the caption.
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        s.DrawShownText(caption_, r, 0);
        SetBkMode(dc, oldMode);
    }
    SetTextColor(dc, oldColour);
    s.SetScaleMode(3);
    // Width and height are re-read after the mode switch. The outer ring spans 0..w-1 and the
    // inner ring sits one unit inside it.
    const double w = s.ScaleWidth(), h = s.ScaleHeight();
    s.Box(0, 0, w - 1, h - 1, kOuterRing);
    s.Box(1, 1, w - 2, h - 2, kInnerRing);
}

// While the cursor is inside, MouseEnter is raised again on every tick. MouseLeave is raised once,
// after polling stops.
void QdButton::HoverTick(bool inside, POINT cursor) {
    if (!enabled_) {   // disabled meanwhile: no hover look, no hover events
        hover_.Stop();
        return;
    }
    PaintRows(FaceRows(inside ? ButtonLook::Hot : ButtonLook::Normal, surface().heightPixels(),
                       surface().imageHeight()));
    if (inside) {
        RaisePoint(*this, kMouseEnter, cursor);
    } else {
        hover_.Stop();
        RaisePoint(*this, kMouseLeave, cursor);
    }
    OverlayTwice();
    Refresh();
}

// Stopping the poll keeps a tick from painting Hot over the Pressed look.
void QdButton::OnMouseDown(const rt::control::MouseArgs& a) {
    RaiseMouse(*this, kMouseDown, a.button, a.shift, a.x, a.y);
    Repaint(ButtonLook::Pressed);
    hover_.Stop();
}

// Nothing is repainted here. The first tick after Resume paints Hot or Normal, using the rectangle
// taken last.
void QdButton::OnMouseUp(const rt::control::MouseArgs& a) {
    surface().SetScaleMode(3);
    RaiseMouse(*this, kMouseUp, a.button, a.shift, a.x, a.y);
    hover_.Resume();
}

// Every move re-reads the window rectangle before the timer runs.
void QdButton::OnMouseMove(const rt::control::MouseArgs& a) {
    hover_.Start(hWnd());
    RaiseMouse(*this, kMouseMove, a.button, a.shift, a.x, a.y);
}

// Reading the caption also refreshes the access keys.
STDMETHODIMP QdButton::get_Caption(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        SetAccessKeys(FindAccessKey(caption_));
        return OutText(v, caption_);
    });
}

STDMETHODIMP QdButton::put_Caption(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        caption_ = InString(v);
        SetAccessKeys(FindAccessKey(caption_));
        PropertyChanged(L"Caption");
        // The caption rows are painted before the overlay, so the new caption is drawn onto a
        // fresh face.
        PaintRows(CaptionRows(surface().heightPixels(), surface().imageHeight()));   // no rows on a face 0 pixels high
        OverlayTwice();
        Refresh();
        return S_OK;
    });
}

// Gives the same horizontal offset that Overlay passes to CaptionPlace.
STDMETHODIMP QdButton::textX(VARIANT* result) {
    rt::control::Surface& s = surface();
    return OutVariantLong(result, CentreOffset(s.ScaleWidth(), s.TextWidth(caption_), s.scale().twipsPerPixelX));
}

STDMETHODIMP QdButton::textY(VARIANT* result) {
    rt::control::Surface& s = surface();
    return OutVariantLong(result, CentreOffset(s.ScaleHeight(), s.TextHeight(caption_), s.scale().twipsPerPixelY));
}

// The caller's icoSize is multiplied by 15 in place. result, when given, is left VT_EMPTY.
STDMETHODIMP QdButton::DrawControlUP(long* icoSize, VARIANT* result) {
    if (!icoSize) return E_POINTER;
    if (result) VariantInit(result);
    Overlay(*icoSize);
    Refresh();
    return S_OK;
}

// The face is repainted in the Normal look even when reading the font fails.
STDMETHODIMP QdButton::get_Font(Font** v) {
    const HRESULT hr = font_.Get(v);
    Repaint(ButtonLook::Normal);
    return hr;
}

// PropertyChanged fires even for a refused value. A non-font leaves the kept description
// untouched.
STDMETHODIMP QdButton::putref_Font(Font* v) {
    const HRESULT hr = font_.Set(v);
    PropertyChanged(L"Font");
    return SUCCEEDED(hr) ? S_OK : rt::com::Error(hr, L"Not a font", IID__Qd_Button);
}

// An invalid colour keeps fill_ but still notifies. Nothing is repainted, so a new colour shows at
// the next overlay.
STDMETHODIMP QdButton::put_FillColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    const bool ok = rt::control::IsValidOleColour(*v);
    if (ok) fill_ = *v;
    PropertyChanged(L"FillColor");
    return ok ? S_OK : InvalidValue(IID__Qd_Button);
}

STDMETHODIMP QdButton::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    enabled_ = *v != VARIANT_FALSE;
    ApplyEnabled();
    PropertyChanged(L"Enabled");
    return S_OK;
}

// A null icon gives S_OK with null. Otherwise the QueryInterface hands out its own reference.
STDMETHODIMP QdButton::get_Icon(Picture** v) {
    if (!v) return E_POINTER;
    *v = nullptr;
    if (!icon_.get()) return S_OK;
    return icon_.get()->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(v));
}

// A null v leaves p null, so the icon is cleared.
STDMETHODIMP QdButton::putref_Icon(Picture* v) {
    rt::com::Ptr<IPicture> p;
    if (v && FAILED(v->QueryInterface(IID_IPicture, p.PutVoid()))) {
        PropertyChanged(L"Icon");
        return rt::com::Error(E_INVALIDARG, L"Not a picture", IID__Qd_Button);
    }
    const HRESULT hr = icon_.Set(p.get());
    if (FAILED(hr)) return rt::com::Error(hr, L"Invalid property value", IID__Qd_Button);
    Repaint(ButtonLook::Normal);
    PropertyChanged(L"Icon");
    return S_OK;
}

// Only stored and announced. The new alignment shows at the next overlay.
STDMETHODIMP QdButton::put_IconAlign(isbAlign* v) {
    if (!v) return E_POINTER;
    iconAlign_ = *v;
    PropertyChanged(L"IconAlign");
    return S_OK;
}

STDMETHODIMP QdButton::put_CaptionAlign(isbAlign* v) {
    if (!v) return E_POINTER;
    captionAlign_ = *v;
    PropertyChanged(L"CaptionAlign");
    return S_OK;
}

// Reading the size also redraws the overlay once, from a copy, so iconSize_ stays unscaled.
STDMETHODIMP QdButton::get_IconSize(long* v) {
    if (!v) return E_POINTER;
    *v = iconSize_;
    long size = iconSize_;
    Overlay(size);
    Refresh();
    return S_OK;
}

// Any value is taken unchecked, and nothing is repainted.
STDMETHODIMP QdButton::put_IconSize(long* v) {
    if (!v) return E_POINTER;
    iconSize_ = *v;
    PropertyChanged(L"IconSize");
    return S_OK;
}

}  // namespace kaldrien
