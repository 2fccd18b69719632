/*
 * Implements a container control that paints a gradient body under an optional header bar with a
 * caption and an icon, inside a border whose four corners can be rounded. It can collapse to its
 * header and expand back. Every setter, through Store, SetAngle, SetPicture or its own body,
 * notifies the host and, for visual properties, calls Redraw. Redraw runs DrawContainer (body,
 * header and border, or a copy of the host's image when transparent) and then shows the surface.
 * Resize keeps the height at least the header's, and mouse input drives the double-click toggle
 * and header dragging, each input raising its event by the DISPIDs below.
 */
#include "kaldrien/containers/grad_container.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "kaldrien/containers/gradient.h"
#include "runtime/control/gdi.h"
#include "runtime/control/members.h"
#include "runtime/control/scale.h"

namespace kaldrien {
namespace {

using rt::control::RoundToInt;

// Event DISPIDs handed to Raise, RaiseMouse, RaiseKey and RaiseKeyPress. They count up from 1 in
// this order, so inserting a name renumbers every one after it.
enum : DISPID { kClick = 1, kDblClick, kKeyDown, kKeyPress, kKeyUp, kMouseDown, kMouseMove, kMouseUp, kResize };

// Simple frame lets the control hold other controls, and alignable lets the host align it.
constexpr DWORD kMisc = OLEMISC_SIMPLEFRAME | OLEMISC_ALIGNABLE | members::kMiscStatus;
constexpr rt::control::OleColour kDesignBack = 0x00FFC0C0;   // RGB(192, 192, 255)
constexpr const wchar_t* kDefaultCaption = L"Vendrasil";
constexpr COLORREF kUntranslated = 0xFFFFFFFF;   // what a colour that names none paints as

// The six colours of theme 0, a new control's defaults.
const gradient::Theme kDefaults = *gradient::ThemeColours(0);

// Bold 8.25-point Tahoma for the design surface; the caption draws with captionFont_, which is set
// apart from this.
rt::control::FontDesc DesignFont() {
    rt::control::FontDesc f;
    f.name = L"Tahoma";
    f.size = 8.25;
    f.weight = 700;
    return f;
}

// Resolves an OLE colour to a COLORREF; a colour that cannot be resolved gives kUntranslated.
COLORREF Translate(rt::control::OleColour c) { return rt::control::ResolveColour(c, kUntranslated); }

// A picture of type none that owns its contents, so Picture starts as an object rather than null.
// Returns null if creation fails.
rt::com::Ptr<IPicture> EmptyPicture() {
    PICTDESC desc{sizeof(PICTDESC), PICTYPE_NONE};
    rt::com::Ptr<IPicture> p;
    OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, p.PutVoid());
    return p;
}

// A picture counts when it is set and has a width and a height.
bool Present(IPicture* p) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    // Both sizes must be read and be non-zero; a failing get_Width or get_Height counts as absent.
    return p && SUCCEEDED(p->get_Width(&w)) && SUCCEEDED(p->get_Height(&h)) && w != 0 && h != 0;
}

// HIMETRIC to screen pixels.
double PixelsX(long himetric) { return himetric * rt::control::ScreenDpiX() / 2540.0; }
// An inch is 2540 HIMETRIC units, so at 96 dpi 2540 gives 96 pixels and 635 gives 24.
double PixelsY(long himetric) { return himetric * rt::control::ScreenDpiY() / 2540.0; }

// Late-bound reads and writes on the host's objects; a failure is an empty value.
rt::com::Variant Late(IDispatch* d, const wchar_t* name, WORD flags = DISPATCH_PROPERTYGET,
                      std::vector<rt::com::Variant> args = {}) {
    rt::com::Variant result;
    if (!d) return result;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    // Each call looks the name up again.
    if (FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) return result;
    std::vector<VARIANT> reversed;
    // DISPPARAMS lists arguments last first, hence the reversal. The VARIANTs are shallow copies
    // that stay valid because args lives until the call returns.
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it->get());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put must name its value DISPID_PROPERTYPUT and asks for no result.
    if (flags == DISPATCH_PROPERTYPUT) {
        dp.rgdispidNamedArgs = &put;
        dp.cNamedArgs = 1;
    }
    if (FAILED(d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp,
                         flags == DISPATCH_PROPERTYPUT ? nullptr : result.Put(), nullptr, nullptr)))
        return rt::com::Variant();
    return result;
}
// Returns null unless the value holds a non-null IDispatch.
rt::com::Ptr<IDispatch> ObjectOf(const rt::com::Variant& v) {
    rt::com::Ptr<IDispatch> d;
    if (v.vt() == VT_DISPATCH && v.get()->pdispVal) d = v.get()->pdispVal;
    return d;
}
bool Number(const rt::com::Variant& v, double& out) {
    // An empty value counts as no number, so a missing value is never read as 0; anything else
    // must coerce to a double.
    if (v.vt() == VT_EMPTY) return false;
    rt::com::Variant r;
    if (!v.To(VT_R8, r)) return false;
    out = r.get()->dblVal;
    return true;
}

// Corner arithmetic on any radius the host gives; regions stay within 65536 pixels
// (an ellipse region costs a band per row).
using Coord = long long;
// Clamps to the range -65536 to 65536 before narrowing to int; a radius of 1e9 pixels becomes
// 65536.
int ToGdi(Coord v) { return static_cast<int>(std::clamp<Coord>(v, -(1 << 16), 1 << 16)); }

// A rectangle or ellipse region between two opposite corners.
HRGN RectRegion(Coord x1, Coord y1, Coord x2, Coord y2) {
    // The corners are ordered first, so callers may pass them either way round, as CornerRegion
    // does for the right and bottom corners.
    return CreateRectRgn(ToGdi(std::min(x1, x2)), ToGdi(std::min(y1, y2)), ToGdi(std::max(x1, x2)),
                         ToGdi(std::max(y1, y2)));
}
HRGN EllipseRegion(Coord x1, Coord y1, Coord x2, Coord y2) {
    return CreateEllipticRgn(ToGdi(std::min(x1, x2)), ToGdi(std::min(y1, y2)), ToGdi(std::max(x1, x2)),
                             ToGdi(std::max(y1, y2)));
}

// Removes a corner piece (the square minus the ellipse) from `region`.
void CutCorner(HRGN region, const Coord square[4], const Coord ellipse[4]) {
    rt::control::Region piece(RectRegion(square[0], square[1], square[2], square[3]));
    rt::control::Region round(EllipseRegion(ellipse[0], ellipse[1], ellipse[2], ellipse[3]));
    // If either region fails, `region` is left as it was.
    if (!piece || !round) return;
    // piece becomes the part of the square outside the ellipse, the bit beyond the arc.
    CombineRgn(piece.get(), piece.get(), round.get(), RGN_DIFF);
    CombineRgn(region, region, piece.get(), RGN_DIFF);
}

// The rectangle with its four corners rounded (radii in pixels); the caller owns it.
HRGN CornerRegion(Coord l, Coord t, Coord r, Coord b, Coord tl, Coord tr, Coord bl, Coord br) {
    // Returns null when the base rectangle cannot be made. A zero radius leaves its corner square.
    HRGN region = RectRegion(l, t, r, b);
    if (!region) return nullptr;
    if (tl) {
        // Example with radius 10 at the top left: the 10 x 10 square at (l, t), minus an ellipse
        // 20 across starting at (l, t), leaves a quarter-circle corner of radius 10.
        const Coord sq[4] = {l, t, l + tl, t + tl}, el[4] = {l, t, l + 2 * tl, t + 2 * tl};
        CutCorner(region, sq, el);
    }
    if (tr) {
        const Coord sq[4] = {r, t, r - tr, t + tr}, el[4] = {r + 1, t, r + 1 - 2 * tr, t + 2 * tr};
        CutCorner(region, sq, el);
    }
    if (bl) {
        const Coord sq[4] = {l, b, l + bl, b - bl}, el[4] = {l, b + 1, l + 2 * bl, b + 1 - 2 * bl};
        CutCorner(region, sq, el);
    }
    if (br) {
        const Coord sq[4] = {r, b, r - br, b - br}, el[4] = {r + 1, b + 1, r + 1 - 2 * br, b + 1 - 2 * br};
        CutCorner(region, sq, el);
    }
    return region;
}

}  // namespace

const rt::control::ControlClass ucGradContainer::kClass{
    &CLSID_ucGradContainer, &IID__ucGradContainer, &DIID___ucGradContainer, kMisc, {3525, 2700}, {}, {},
    L"ucGradContainer"};

// The font object calls back when it changes. Changes the control makes itself set quietFont_, and
// changes during loading are skipped, so only the host's edits redraw.
ucGradContainer::ucGradContainer()
    : ControlOf(kClass), captionFont_([this](const rt::control::FontDesc&) {
          // A change the host made on the font object it gave.
          if (!quietFont_ && !loading()) Redraw();
      }) {}

// The surface's scale mode, back colour and font are fixed here, before any property is read.
// Drawing later uses ScaleWidth, ScaleHeight and headerHeight_ in that scale.
void ucGradContainer::Initialize() {
    rt::control::Surface& s = surface();
    s.SetScaleMode(3);
    s.SetBackColour(kDesignBack);
    s.SetFont(DesignFont());
}

// Defaults for a new control. They match the fallbacks in ReadProperties except IconSize, which is
// 0 here and 1 there.
void ucGradContainer::InitProperties() {
    icon_.Reset();
    SetCaptionFontDesc(ambient().Font());
    headerAngle_ = backAngle_ = 90;
    header1_ = kDefaults.header1;
    header2_ = kDefaults.header2;
    back1_ = kDefaults.back1;
    back2_ = kDefaults.back2;
    border_ = kDefaults.border;
    captionColour_ = kDefaults.caption;
    caption_ = kDefaultCaption;
    captionAlignment_ = 0;
    headerHeight_ = 25;
    enabled_ = false;
    borderWidth_ = 1;
    backMiddleOut_ = headerMiddleOut_ = headerVisible_ = true;
    curveTopLeft_ = curveTopRight_ = curveBottomLeft_ = curveBottomRight_ = 0;
    theme_ = 0;
    expanded_ = true;
    autoResize_ = true;
    autoResizeOn_ = 1;
    movable_ = false;
    iconAlignment_ = 0;
    transparent_ = false;
    picture_.Set(EmptyPicture().get());
    iconSize_ = 0;   // a new control shows its icon in full size
    savedHeight_ = 0;
}

void ucGradContainer::ReadProperties(rt::control::PropertyReader& in) {
    // A missing key takes the same default a new control has, except IconSize; the caption font
    // falls back to the ambient font.
    icon_.Read(in, L"HeaderIcon");
    SetCaptionFontDesc(in.ReadFont(L"CaptionFont", ambient().Font()));
    iconSize_ = in.ReadLong(L"IconSize", 1);
    headerAngle_ = in.ReadSingle(L"HeaderAngle", 90);
    backAngle_ = in.ReadSingle(L"BackAngle", 90);
    header2_ = static_cast<rt::control::OleColour>(in.ReadLong(L"HeaderColor2", kDefaults.header2));
    header1_ = static_cast<rt::control::OleColour>(in.ReadLong(L"HeaderColor1", kDefaults.header1));
    back2_ = static_cast<rt::control::OleColour>(in.ReadLong(L"BackColor2", kDefaults.back2));
    back1_ = static_cast<rt::control::OleColour>(in.ReadLong(L"BackColor1", kDefaults.back1));
    border_ = static_cast<rt::control::OleColour>(in.ReadLong(L"BorderColor", kDefaults.border));
    captionColour_ = static_cast<rt::control::OleColour>(in.ReadLong(L"CaptionColor", kDefaults.caption));
    caption_ = in.ReadString(L"Caption", kDefaultCaption);
    captionAlignment_ = in.ReadLong(L"CaptionAlignment", 0);
    headerHeight_ = in.ReadLong(L"HeaderHeight", 25);
    enabled_ = in.ReadBool(L"Enabled", false);
    borderWidth_ = in.ReadInteger(L"BorderWidth", 1);
    backMiddleOut_ = in.ReadBool(L"BackMiddleOut", true);
    headerMiddleOut_ = in.ReadBool(L"HeaderMiddleOut", true);
    headerVisible_ = in.ReadBool(L"HeaderVisible", true);
    curveTopLeft_ = in.ReadLong(L"CurveTopLeft", 0);
    curveTopRight_ = in.ReadLong(L"CurveTopRight", 0);
    curveBottomLeft_ = in.ReadLong(L"CurveBottomLeft", 0);
    curveBottomRight_ = in.ReadLong(L"CurveBottomRight", 0);
    theme_ = in.ReadLong(L"Theme", 0);
    expanded_ = in.ReadBool(L"Expanded", true);
    autoResize_ = in.ReadBool(L"AutoResize", true);
    autoResizeOn_ = in.ReadLong(L"AutoResizeOn", 1);
    movable_ = in.ReadBool(L"Movable", false);
    iconAlignment_ = in.ReadLong(L"IconAlignment", 0);
    transparent_ = in.ReadBool(L"Transparent", false);
    picture_.Read(in, L"Picture");
    // The height to expand to, so that a container saved collapsed can open again.
    savedHeight_ = in.ReadLong(L"SavedHeight", 0);
}

void ucGradContainer::WriteProperties(rt::control::PropertyWriter& out) {
    auto colour = [](rt::control::OleColour c) { return static_cast<std::int32_t>(c); };
    // Each value is written with the default ReadProperties uses for it, so the two lists must
    // change together.
    out.WriteSingle(L"HeaderAngle", headerAngle_, 90);
    out.WriteSingle(L"BackAngle", backAngle_, 90);
    out.WriteLong(L"IconSize", iconSize_, 1);
    out.WriteLong(L"HeaderColor2", colour(header2_), colour(kDefaults.header2));
    out.WriteLong(L"HeaderColor1", colour(header1_), colour(kDefaults.header1));
    out.WriteLong(L"BackColor2", colour(back2_), colour(kDefaults.back2));
    out.WriteLong(L"BackColor1", colour(back1_), colour(kDefaults.back1));
    out.WriteLong(L"BorderColor", colour(border_), colour(kDefaults.border));
    out.WriteLong(L"CaptionColor", colour(captionColour_), colour(kDefaults.caption));
    out.WriteString(L"Caption", caption_, kDefaultCaption);
    out.WriteLong(L"CaptionAlignment", captionAlignment_, 0);
    out.WriteLong(L"HeaderHeight", headerHeight_, 25);
    // The caption font is written only once one has been set.
    if (captionFontSet_) out.WriteFont(L"CaptionFont", captionFont_.desc(), ambient().Font());
    icon_.Write(out, L"HeaderIcon");
    out.WriteBool(L"Enabled", enabled_, false);
    out.WriteInteger(L"BorderWidth", borderWidth_, 1);
    out.WriteBool(L"BackMiddleOut", backMiddleOut_, true);
    out.WriteBool(L"HeaderMiddleOut", headerMiddleOut_, true);
    out.WriteBool(L"HeaderVisible", headerVisible_, true);
    out.WriteLong(L"CurveTopLeft", curveTopLeft_, 0);
    out.WriteLong(L"CurveTopRight", curveTopRight_, 0);
    out.WriteLong(L"CurveBottomLeft", curveBottomLeft_, 0);
    out.WriteLong(L"CurveBottomRight", curveBottomRight_, 0);
    out.WriteLong(L"Theme", theme_, 0);
    out.WriteBool(L"Expanded", expanded_, true);
    out.WriteBool(L"AutoResize", autoResize_, true);
    out.WriteLong(L"AutoResizeOn", autoResizeOn_, 1);
    out.WriteBool(L"Movable", movable_, false);
    out.WriteLong(L"IconAlignment", iconAlignment_, 0);
    out.WriteBool(L"Transparent", transparent_, false);
    picture_.Write(out, L"Picture");
    out.WriteLong(L"SavedHeight", savedHeight_, 0);
}

void ucGradContainer::SetCaptionFontDesc(const rt::control::FontDesc& f) {
    // quietFont_ keeps the font callback from redrawing for a change the control makes itself.
    // captionFontSet_ then lets DrawHeader draw.
    quietFont_ = true;
    captionFont_.SetDesc(f);
    quietFont_ = false;
    captionFontSet_ = true;
}

// ---- size, collapse and expand ------------------------------------------------

void ucGradContainer::Resize() {
    // resizes_ counts every run so ResizeTo can tell whether SetSize reached Resize. The minimum
    // is the header height in twips: at 15 twips per pixel and a header of 25, it is 375. A
    // corrected height runs Resize inside itself, so Redraw and the Resize event then happen
    // twice.
    ++resizes_;
    const double minimum = rt::control::ScreenTwipsPerPixelY() * headerHeight_;
    if (HeightTwips() < minimum) SetSize(WidthTwips(), RoundToInt(minimum));   // runs Resize again
    Redraw();
    Raise(kResize);
}

void ucGradContainer::ResizeTo(int heightTwips) {
    const int before = resizes_;
    SetSize(WidthTwips(), heightTwips);
    if (resizes_ == before) Redraw();   // the size stayed: paint the new state all the same
}

STDMETHODIMP ucGradContainer::CollapseContainer() {
    return rt::com::Guard([&] {
        // When already collapsed, nothing happens.
        if (!expanded_) return S_OK;
        // The current height is saved before shrinking so ExpandContainer can return to it.
        // expanded_ is cleared before the resize so its redraw leaves out the body.
        savedHeight_ = HeightTwips();
        surface().SetBackColour(ambient().BackColor());   // clears the surface
        expanded_ = false;
        PropertyChanged(L"Expanded");
        ResizeTo(RoundToInt(headerHeight_ * rt::control::ScreenTwipsPerPixelY()));
        return S_OK;
    });
}

STDMETHODIMP ucGradContainer::ExpandContainer() {
    return rt::com::Guard([&] {
        // When already expanded, nothing happens.
        if (expanded_) return S_OK;
        surface().Cls();
        // expanded_ is set before the resize so the redraw includes the body.
        expanded_ = true;
        PropertyChanged(L"Expanded");
        // A savedHeight_ of 0, as a control loaded collapsed without SavedHeight has, is raised to
        // the header height by Resize.
        ResizeTo(savedHeight_);
        return S_OK;
    });
}

// Shows the surface as it stands; unlike Redraw, it does not repaint the content.
STDMETHODIMP ucGradContainer::Refresh() {
    Control::Refresh();
    return S_OK;
}

// ---- drawing ------------------------------------------------------------------

void ucGradContainer::Redraw() {
    DrawContainer();
    Control::Refresh();
}

// In the opaque order the body comes first, the header over it and the border last over both. In
// the transparent order the host's image comes first, then the border, then the header over the
// border, and the body is never drawn, expanded or not.
void ucGradContainer::DrawContainer() {
    surface().Cls();
    if (transparent_) {
        CopyContainerBackground();
        DrawBorder();
        if (headerVisible_) DrawHeader();
    } else {
        if (expanded_) DrawBody();
        if (headerVisible_) DrawHeader();
        DrawBorder();
    }
}

void ucGradContainer::DrawGradient(int x, int y, int w, int h, rt::control::OleColour c1,
                                   rt::control::OleColour c2, float angle, bool middleOut) {
    // Only what the surface shows of the rectangle is computed.
    const long long sw = surface().imageWidth(), sh = surface().imageHeight();
    // part is the visible sub-rectangle in rectangle coordinates. Example: x = -10 and w = 100 on
    // a surface 50 wide give left 10 and right 60, so 50 columns are drawn from surface x 0.
    const gradient::Part part{static_cast<int>(std::clamp<long long>(-static_cast<long long>(x), 0, w)),
                              static_cast<int>(std::clamp<long long>(-static_cast<long long>(y), 0, h)),
                              static_cast<int>(std::clamp<long long>(sw - x, 0, w)),
                              static_cast<int>(std::clamp<long long>(sh - y, 0, h))};
    // One buffer is kept across calls and refilled by PixelsInto.
    std::vector<std::uint32_t>& px = gradientPixels_;
    gradient::PixelsInto(px, w, h, Translate(c1), Translate(c2), angle, middleOut, part);
    // When nothing is visible, nothing is drawn.
    if (px.empty()) return;
    const int pw = part.right - part.left, ph = part.bottom - part.top;
    BITMAPINFO bi{};
    // A positive height makes this a bottom-up DIB of exactly the visible part.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), pw, ph, 1, 32, BI_RGB};
    StretchDIBits(surface().hDC(), x + part.left, y + part.top, pw, ph, 0, 0, pw, ph, px.data(), &bi,
                  DIB_RGB_COLORS, SRCCOPY);
}

void ucGradContainer::DrawBody() {
    rt::control::Surface& s = surface();
    if (Present(picture_.get())) {
        // The picture is the background: under everything, kept after a clear.
        if (shownPicture_ != picture_.get()) {
            if (HBITMAP b = BitmapOf(picture_.get())) s.SetPicture(b);
            shownPicture_ = picture_.get();
        }
        if (s.picture()) s.Cls();
        else s.PaintPicture(picture_.get(), rt::control::PictureDraw{});
        return;
    }
    // Without a picture, any bitmap left on the surface is removed and cleared away before the
    // gradient is drawn.
    if (s.picture()) {
        s.SetPicture(nullptr);
        s.Cls();
    }
    shownPicture_ = nullptr;
    const int w = RoundToInt(s.ScaleWidth());
    // Under a header the body starts at headerHeight_ and stops borderWidth_ short of the bottom:
    // a height of 180, a header of 25 and a border of 1 give 154 rows.
    if (headerVisible_)
        DrawGradient(0, headerHeight_, w, RoundToInt(s.ScaleHeight() - headerHeight_ - borderWidth_), back1_, back2_,
                     backAngle_, backMiddleOut_);
    else
        DrawGradient(0, 0, w, RoundToInt(s.ScaleHeight()), back1_, back2_, backAngle_, backMiddleOut_);
}

void ucGradContainer::DrawHeader() {
    // Without a caption font, neither the header gradient nor the caption nor the icon is drawn.
    if (!captionFontSet_) return;
    rt::control::Surface& s = surface();
    // When transparent, the header keeps the host's image behind its caption.
    if (!transparent_)
        DrawGradient(0, 0, RoundToInt(s.ScaleWidth()), headerHeight_, header1_, header2_, headerAngle_,
                     headerMiddleOut_);
    // Measured in the surface's current font, before the caption font is selected.
    const double margin = s.TextWidth(L"A");
    s.SetFont(captionFont_.desc());
    const bool iconPresent = Present(icon_.get());
    const gradient::CaptionRect c = gradient::CaptionPlace(
        {s.ScaleWidth(), static_cast<int>(headerHeight_), s.TextWidth(caption_), s.TextHeight(caption_), margin,
         captionAlignment_, iconPresent});
    HDC dc = s.hDC();
    RECT r{c.left, c.top, c.right, c.bottom};
    // The background mode and text colour are restored after the caption so later drawing is not
    // affected.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, Translate(captionColour_));
    s.DrawShownText(caption_, r, 0);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (!iconPresent) return;
    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    icon_.get()->get_Width(&hw);
    icon_.get()->get_Height(&hh);
    // The icon's HIMETRIC size goes to IconPlace in pixels.
    const gradient::IconRect i = gradient::IconPlace({s.ScaleWidth(), static_cast<int>(headerHeight_), borderWidth_,
                                                     PixelsX(hw), PixelsY(hh), iconAlignment_, iconSize_});
    rt::control::PictureDraw d;
    d.x = i.left;
    d.y = i.top;
    // IconSize 0 leaves width and height unset, so the icon is drawn at its own size.
    if (iconSize_ != 0) {
        d.width = i.width;
        d.height = i.height;
    }
    s.PaintPicture(icon_.get(), d);
}

void ucGradContainer::DrawBorder() {
    rt::control::Surface& s = surface();
    // The outer and inner outlines use the same radii, and the inner one is inset by the border
    // width on every side.
    const int w = RoundToInt(s.ScaleWidth()), h = RoundToInt(s.ScaleHeight()), b = borderWidth_;
    rt::control::Region outer(CornerRegion(0, 0, w, h, curveTopLeft_, curveTopRight_, curveBottomLeft_,
                                           curveBottomRight_));
    rt::control::Region inner(CornerRegion(b, b, RoundToInt(s.ScaleWidth() - b), RoundToInt(s.ScaleHeight() - b),
                                           curveTopLeft_, curveTopRight_, curveBottomLeft_, curveBottomRight_));
    rt::control::Region ring(CreateRectRgn(0, 0, 0, 0));
    // If any region fails, no border is drawn and the window shape stays as it was.
    if (!outer || !inner || !ring) return;
    CombineRgn(ring.get(), outer.get(), inner.get(), RGN_DIFF);
    rt::control::Brush brush(CreateSolidBrush(Translate(border_)));
    if (brush) FillRgn(s.hDC(), ring.get(), brush.get());
    // release hands the outline to SetShape, so `outer` no longer frees it.
    s.SetShape(outer.release());   // the window is cut to the outline
}

void ucGradContainer::CopyContainerBackground() {
    rt::control::Surface& s = surface();
    // The window the control sits in; it is matched below against the hWnd of host objects.
    HWND containerWindow = hWnd() ? GetParent(hWnd()) : nullptr;
    const rt::control::Extender ext = extender();
    const rt::com::Ptr<IDispatch> form = ObjectOf(ext.Get(L"Parent"));
    rt::com::Ptr<IDispatch> container;
    double handle = 0;
    // The extender's Parent is tried first. Otherwise its Controls collection is searched from
    // index 0 until a control's hWnd equals the container window.
    if (containerWindow && Number(Late(form.get(), L"hWnd"), handle) &&
        reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<long>(handle))) == containerWindow) {
        container = form;
    } else if (containerWindow) {
        const rt::com::Ptr<IDispatch> controls = ObjectOf(Late(form.get(), L"Controls"));
        double count = 0;
        if (Number(Late(controls.get(), L"Count"), count))
            for (long i = 0; i < static_cast<long>(count) && !container; ++i) {
                const rt::com::Ptr<IDispatch> c = ObjectOf(
                    Late(controls.get(), L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {rt::com::Variant(i)}));
                if (Number(Late(c.get(), L"hWnd"), handle) &&
                    reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<long>(handle))) == containerWindow)
                    container = c;
            }
    }
    if (container) {
        // Turns AutoRedraw on for the host object, then keeps its hDc in containerDC_ for later
        // calls.
        Late(container.get(), L"AutoRedraw", DISPATCH_PROPERTYPUT, {rt::com::Variant(true)});
        double dc = 0;
        if (Number(Late(container.get(), L"hDc"), dc) && dc != 0)
            containerDC_ = reinterpret_cast<HDC>(static_cast<LONG_PTR>(static_cast<long>(dc)));
    }
    // A device context found earlier may be gone since.
    if (!containerDC_ || !GetObjectType(containerDC_)) return;
    // Left and Top come from the extender. When the container's ScaleMode reads 1, they are
    // divided by whole twips per pixel, so 1500 / 15 gives 100. With no container found there is
    // no ScaleMode, and the values are used as they are.
    double left = 0, top = 0, mode = 0;
    Number(ext.Get(L"Left"), left);
    Number(ext.Get(L"Top"), top);
    int x = RoundToInt(left), y = RoundToInt(top);
    if (Number(Late(container.get(), L"ScaleMode"), mode) && mode == 1) {
        x = RoundToInt(left) / RoundToInt(rt::control::ScreenTwipsPerPixelX());
        y = RoundToInt(top) / RoundToInt(rt::control::ScreenTwipsPerPixelY());
    }
    // The part of the container's image under the control becomes the surface's background.
    BitBlt(s.hDC(), 0, 0, RoundToInt(s.ScaleWidth()), RoundToInt(s.ScaleHeight()), containerDC_, x, y, SRCCOPY);
}

void ucGradContainer::ApplyTheme() {
    const std::optional<gradient::Theme> t = gradient::ThemeColours(theme_);
    // A theme number that ThemeColours does not know changes nothing.
    if (!t) return;
    OLE_COLOR c = t->header2;
    // Each setter notifies and redraws, so a theme change redraws six times.
    put_HeaderColor2(&c);
    c = t->header1;
    put_HeaderColor1(&c);
    c = t->back2;
    put_BackColor2(&c);
    c = t->back1;
    put_BackColor1(&c);
    c = t->border;
    put_BorderColor(&c);
    c = t->caption;
    put_CaptionColor(&c);
}

// ---- input --------------------------------------------------------------------

LRESULT ucGradContainer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_RBUTTONDBLCLK && msg != WM_MBUTTONDBLCLK) return Control::WindowProc(msg, wParam, lParam);
    // A right or middle double-click: its press, then the double-click.
    const LRESULT r = Control::WindowProc(msg, wParam, lParam);
    // The window can be gone after the base handler, hence the check.
    if (hWnd()) DoubleClicked();
    return r;
}

void ucGradContainer::DoubleClicked() {
    // The toggle needs the header shown, the last pointer position above headerHeight_, AutoResize
    // on and the matching button: AutoResizeOn 0 with button 1, or AutoResizeOn 1 with button 2.
    // DblClick is raised either way.
    if (headerVisible_ && lastY_ < headerHeight_ && autoResize_ &&
        ((lastButton_ == 1 && autoResizeOn_ == 0) || (lastButton_ == 2 && autoResizeOn_ == 1))) {
        if (expanded_) CollapseContainer();
        else ExpandContainer();
    }
    Raise(kDblClick);
}

// Left double-clicks arrive here and take the same path as the right and middle ones from
// WindowProc.
void ucGradContainer::OnDblClick() { DoubleClicked(); }

void ucGradContainer::OnMouseDown(const rt::control::MouseArgs& m) {
    buttonIsDown_ = true;
    // Kept for DoubleClicked, which has no button of its own.
    lastButton_ = static_cast<short>(m.button);
    RaiseMouse(*this, kMouseDown, m.button, m.shift, m.x, m.y);
}

void ucGradContainer::OnMouseUp(const rt::control::MouseArgs& m) {
    buttonIsDown_ = false;
    RaiseMouse(*this, kMouseUp, m.button, m.shift, m.x, m.y);
}

void ucGradContainer::OnMouseMove(const rt::control::MouseArgs& m) {
    // Kept for DoubleClicked's header test.
    lastY_ = static_cast<float>(m.y);
    // Dragging needs a visible header, the left button pressed over it and Movable on.
    if (headerVisible_ && buttonIsDown_ && lastY_ < headerHeight_ && movable_ && m.button == 1 && hWnd()) {
        // The system moves the window inside its container until the button is up.
        ReleaseCapture();
        SendMessageW(hWnd(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
    }
    RaiseMouse(*this, kMouseMove, m.button, m.shift, m.x, m.y);
}

void ucGradContainer::OnClick() { Raise(kClick); }
void ucGradContainer::OnKeyDown(std::int16_t& keyCode, int shift) { RaiseKey(*this, kKeyDown, keyCode, shift); }
void ucGradContainer::OnKeyPress(std::int16_t& keyAscii) { RaiseKeyPress(*this, kKeyPress, keyAscii); }
void ucGradContainer::OnKeyUp(std::int16_t& keyCode, int shift) { RaiseKey(*this, kKeyUp, keyCode, shift); }

// ---- properties ---------------------------------------------------------------

template <typename T, typename V>
HRESULT ucGradContainer::Store(T& field, const V* v, const wchar_t* name, bool repaint) {
    // A null pointer gives E_POINTER and stores nothing.
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // For bool fields, any value other than VARIANT_FALSE is true.
        if constexpr (std::is_same_v<T, bool>) field = *v != VARIANT_FALSE;
        else field = static_cast<T>(*v);
        // The host is told before the repaint. repaint is false for properties that only change
        // behaviour.
        PropertyChanged(name);
        if (repaint) Redraw();
        return S_OK;
    });
}

HRESULT ucGradContainer::SetAngle(float& field, const float* v, const wchar_t* name) {
    if (!v) return E_POINTER;
    // The angle is clamped before it is stored, so the getter returns the clamped value.
    const float clamped = gradient::ClampAngle(*v);
    return Store(field, &clamped, name, true);
}

HRESULT ucGradContainer::SetPicture(rt::control::StoredPicture& field, Picture* v, const wchar_t* name) {
    return rt::com::Guard([&] {
        rt::com::Ptr<IPicture> p;
        // A null picture clears the field; an object without IPicture is refused with
        // CTL_E_INVALIDPICTURE.
        if (v && FAILED(v->QueryInterface(IID_IPicture, p.PutVoid())))
            return rt::com::Error(CTL_E_INVALIDPICTURE, L"Invalid picture", IID__ucGradContainer);
        const HRESULT hr = field.Set(p.get());
        if (FAILED(hr)) return rt::com::Error(hr, L"Invalid property value", IID__ucGradContainer);
        PropertyChanged(name);
        Redraw();
        return S_OK;
    });
}

STDMETHODIMP ucGradContainer::get_AutoResize(VARIANT_BOOL* v) { return Out(v, Bool(autoResize_)); }
// No repaint, since AutoResize only changes what a double-click does.
STDMETHODIMP ucGradContainer::put_AutoResize(VARIANT_BOOL* v) { return Store(autoResize_, v, L"AutoResize", false); }
STDMETHODIMP ucGradContainer::get_AutoResizeOn(AutoResizeEvent* v) {
    return Out(v, static_cast<AutoResizeEvent>(autoResizeOn_));
}
STDMETHODIMP ucGradContainer::put_AutoResizeOn(AutoResizeEvent* v) {
    return Store(autoResizeOn_, v, L"AutoResizeOn", false);
}
STDMETHODIMP ucGradContainer::get_BackAngle(float* v) { return Out(v, backAngle_); }
STDMETHODIMP ucGradContainer::put_BackAngle(float* v) { return SetAngle(backAngle_, v, L"BackAngle"); }
STDMETHODIMP ucGradContainer::get_BackColor1(OLE_COLOR* v) { return Out(v, back1_); }
STDMETHODIMP ucGradContainer::put_BackColor1(OLE_COLOR* v) { return Store(back1_, v, L"BackColor1", true); }
STDMETHODIMP ucGradContainer::get_BackColor2(OLE_COLOR* v) { return Out(v, back2_); }
STDMETHODIMP ucGradContainer::put_BackColor2(OLE_COLOR* v) { return Store(back2_, v, L"BackColor2", true); }
STDMETHODIMP ucGradContainer::get_BackMiddleOut(VARIANT_BOOL* v) { return Out(v, Bool(backMiddleOut_)); }
STDMETHODIMP ucGradContainer::put_BackMiddleOut(VARIANT_BOOL* v) {
    return Store(backMiddleOut_, v, L"BackMiddleOut", true);
}
STDMETHODIMP ucGradContainer::get_BorderColor(OLE_COLOR* v) { return Out(v, border_); }
STDMETHODIMP ucGradContainer::put_BorderColor(OLE_COLOR* v) { return Store(border_, v, L"BorderColor", true); }
STDMETHODIMP ucGradContainer::get_BorderWidth(short* v) { return Out(v, borderWidth_); }
STDMETHODIMP ucGradContainer::put_BorderWidth(short* v) { return Store(borderWidth_, v, L"BorderWidth", true); }
STDMETHODIMP ucGradContainer::get_Caption(BSTR* v) { return OutText(v, caption_); }
STDMETHODIMP ucGradContainer::put_Caption(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        caption_ = members::Text(*v);
        PropertyChanged(L"Caption");
        Redraw();
        return S_OK;
    });
}
STDMETHODIMP ucGradContainer::get_CaptionAlignment(enum CaptionAlignment* v) {
    return Out(v, static_cast<enum CaptionAlignment>(captionAlignment_));
}
STDMETHODIMP ucGradContainer::put_CaptionAlignment(enum CaptionAlignment* v) {
    return Store(captionAlignment_, v, L"CaptionAlignment", true);
}
STDMETHODIMP ucGradContainer::get_CaptionColor(OLE_COLOR* v) { return Out(v, captionColour_); }
STDMETHODIMP ucGradContainer::put_CaptionColor(OLE_COLOR* v) {
    return Store(captionColour_, v, L"CaptionColor", true);
}
STDMETHODIMP ucGradContainer::get_CaptionFont(Font** v) {
    if (!v) return E_POINTER;
    *v = nullptr;
    // With no caption font set, this gives null and S_OK.
    if (!captionFontSet_) return S_OK;
    return captionFont_.Get(v);
}
// A null font clears captionFontSet_, so the header is no longer drawn. An object that is not a
// font fails without changing the flag.
STDMETHODIMP ucGradContainer::putref_CaptionFont(Font* v) {
    return rt::com::Guard([&] {
        if (v) {
            quietFont_ = true;
            const HRESULT hr = captionFont_.Set(v);
            quietFont_ = false;
            if (FAILED(hr)) return rt::com::Error(hr, L"Not a font", IID__ucGradContainer);
        }
        captionFontSet_ = v != nullptr;
        PropertyChanged(L"CaptionFont");
        Redraw();
        return S_OK;
    });
}
STDMETHODIMP ucGradContainer::get_CurveBottomLeft(long* v) { return Out(v, curveBottomLeft_); }
STDMETHODIMP ucGradContainer::put_CurveBottomLeft(long* v) {
    return Store(curveBottomLeft_, v, L"CurveBottomLeft", true);
}
STDMETHODIMP ucGradContainer::get_CurveBottomRight(long* v) { return Out(v, curveBottomRight_); }
STDMETHODIMP ucGradContainer::put_CurveBottomRight(long* v) {
    return Store(curveBottomRight_, v, L"CurveBottomRight", true);
}
STDMETHODIMP ucGradContainer::get_CurveTopLeft(long* v) { return Out(v, curveTopLeft_); }
STDMETHODIMP ucGradContainer::put_CurveTopLeft(long* v) { return Store(curveTopLeft_, v, L"CurveTopLeft", true); }
STDMETHODIMP ucGradContainer::get_CurveTopRight(long* v) { return Out(v, curveTopRight_); }
STDMETHODIMP ucGradContainer::put_CurveTopRight(long* v) { return Store(curveTopRight_, v, L"CurveTopRight", true); }
STDMETHODIMP ucGradContainer::get_Enabled(VARIANT_BOOL* v) { return Out(v, Bool(enabled_)); }
STDMETHODIMP ucGradContainer::put_Enabled(VARIANT_BOOL* v) { return Store(enabled_, v, L"Enabled", false); }
// Expanded has no setter here; CollapseContainer and ExpandContainer change it.
STDMETHODIMP ucGradContainer::get_Expanded(VARIANT_BOOL* v) { return Out(v, Bool(expanded_)); }
STDMETHODIMP ucGradContainer::get_HeaderAngle(float* v) { return Out(v, headerAngle_); }
STDMETHODIMP ucGradContainer::put_HeaderAngle(float* v) { return SetAngle(headerAngle_, v, L"HeaderAngle"); }
STDMETHODIMP ucGradContainer::get_HeaderColor1(OLE_COLOR* v) { return Out(v, header1_); }
STDMETHODIMP ucGradContainer::put_HeaderColor1(OLE_COLOR* v) { return Store(header1_, v, L"HeaderColor1", true); }
STDMETHODIMP ucGradContainer::get_HeaderColor2(OLE_COLOR* v) { return Out(v, header2_); }
STDMETHODIMP ucGradContainer::put_HeaderColor2(OLE_COLOR* v) { return Store(header2_, v, L"HeaderColor2", true); }
STDMETHODIMP ucGradContainer::get_HeaderHeight(long* v) { return Out(v, headerHeight_); }
STDMETHODIMP ucGradContainer::put_HeaderHeight(long* v) { return Store(headerHeight_, v, L"HeaderHeight", true); }
STDMETHODIMP ucGradContainer::get_Icon(Picture** v) {
    if (!v) return E_POINTER;
    *v = nullptr;
    return icon_.get() ? icon_.get()->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(v)) : S_OK;
}
// Stored and notified under the name HeaderIcon, as ReadProperties and WriteProperties use.
STDMETHODIMP ucGradContainer::putref_Icon(Picture* v) { return SetPicture(icon_, v, L"HeaderIcon"); }
STDMETHODIMP ucGradContainer::get_HeaderMiddleOut(VARIANT_BOOL* v) { return Out(v, Bool(headerMiddleOut_)); }
STDMETHODIMP ucGradContainer::put_HeaderMiddleOut(VARIANT_BOOL* v) {
    return Store(headerMiddleOut_, v, L"HeaderMiddleOut", true);
}
STDMETHODIMP ucGradContainer::get_HeaderVisible(VARIANT_BOOL* v) { return Out(v, Bool(headerVisible_)); }
STDMETHODIMP ucGradContainer::put_HeaderVisible(VARIANT_BOOL* v) {
    return Store(headerVisible_, v, L"HeaderVisible", true);
}
STDMETHODIMP ucGradContainer::get_IconSize(IconSizeEnum* v) { return Out(v, static_cast<IconSizeEnum>(iconSize_)); }
STDMETHODIMP ucGradContainer::put_IconSize(IconSizeEnum* v) { return Store(iconSize_, v, L"IconSize", true); }
STDMETHODIMP ucGradContainer::get_Theme(XPThemes* v) { return Out(v, static_cast<XPThemes>(theme_)); }
STDMETHODIMP ucGradContainer::put_Theme(XPThemes* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // theme_ is stored even when ApplyTheme finds no such theme.
        theme_ = *v;
        PropertyChanged(L"Theme");
        ApplyTheme();
        return S_OK;
    });
}
STDMETHODIMP ucGradContainer::get_Movable(VARIANT_BOOL* v) { return Out(v, Bool(movable_)); }
STDMETHODIMP ucGradContainer::put_Movable(VARIANT_BOOL* v) { return Store(movable_, v, L"Movable", false); }
STDMETHODIMP ucGradContainer::get_IconAlignment(IconAlignmentOptions* v) {
    return Out(v, static_cast<IconAlignmentOptions>(iconAlignment_));
}
STDMETHODIMP ucGradContainer::put_IconAlignment(IconAlignmentOptions* v) {
    return Store(iconAlignment_, v, L"IconAlignment", true);
}
STDMETHODIMP ucGradContainer::get_Transparent(VARIANT_BOOL* v) { return Out(v, Bool(transparent_)); }
STDMETHODIMP ucGradContainer::put_Transparent(VARIANT_BOOL* v) {
    // Store's Redraw already refreshes, and a second Control::Refresh follows it.
    const HRESULT hr = Store(transparent_, v, L"Transparent", true);
    if (SUCCEEDED(hr)) Control::Refresh();
    return hr;
}
// The handle is narrowed to 32 bits by Handle32.
STDMETHODIMP ucGradContainer::get_hWnd(long* v) { return Out(v, Handle32(hWnd())); }
STDMETHODIMP ucGradContainer::get_hDc(long* v) { return Out(v, Handle32(surface().hDC())); }
STDMETHODIMP ucGradContainer::get_Picture(Picture** v) {
    if (!v) return E_POINTER;
    *v = nullptr;
    return picture_.get() ? picture_.get()->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(v)) : S_OK;
}
STDMETHODIMP ucGradContainer::putref_Picture(Picture* v) { return SetPicture(picture_, v, L"Picture"); }

}  // namespace kaldrien
