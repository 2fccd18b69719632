/*
 * Paints the group frame and passes Enabled on to the controls it contains. Setters either come
 * from FaceBase or store frame fields and then call Changed. InitProperties and ReadProperties set
 * every field, the latter from stored keys with the constants below as defaults, and
 * WriteProperties saves against the same defaults. Draw rebuilds the surface in one pass: title
 * band, then caption, then the back style decides background, border and picture, and DrawBorder
 * reports whether it shaped the window.
 */
#include "tessavo/frame/frame.h"

#include "tessavo/frame/gradient.h"
#include "tessavo/frame/layout.h"
#include "tessavo/frame/painters.h"
#include "tessavo/base/classes.h"

namespace tessavo {
namespace {
// Defaults shared by InitProperties, ReadProperties and WriteProperties, so the three agree on
// every value.
constexpr rt::control::OleColour kFore = 0xFFFFFF, kTitle1 = 0xC85A21, kTitle2 = 0xE4C6B5, kBack1 = 0xFBFBFB,
                                  kBack2 = 0xDCDCDC, kBorder = 0xFF8080;
// TitleHeight is in twips; the rounding and the border width go straight to the region and frame
// calls, which take pixels.
constexpr long kTitleHeight = 250, kRoundAngle = 7, kBorderWidth = 1;

// Splits an OLE colour into RGB parts for the gradient painters.
RGBColor Split(rt::control::OleColour c) { return GetRGB(static_cast<std::int32_t>(c)); }

rt::com::Variant GetByName(IDispatch* d, const wchar_t* name) {
    rt::com::Variant v;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    DISPPARAMS none{};
    // A null object, an unknown name or a failed get each return an empty Variant, which the
    // caller's VT_DISPATCH test then skips.
    if (!d || FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id)) ||
        FAILED(d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, v.Put(), nullptr, nullptr)))
        return rt::com::Variant();
    return v;
}

void PutByName(IDispatch* d, const wchar_t* name, bool value) {
    DISPID id = DISPID_UNKNOWN, put = DISPID_PROPERTYPUT;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    if (FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) return;
    VARIANT v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    // A property put needs its single argument named DISPID_PROPERTYPUT; the result of Invoke is
    // dropped, so a control with no writable Enabled stays as it is.
    DISPPARAMS dp{&v, &put, 1, 1};
    d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
}
}  // namespace

const rt::control::ControlClass NxFrame::kClass{
    &CLSID_nxFrame, &IID__nxFrame, &DIID___nxFrame, kMiscFrame, {4800, 3600}, kFramePages, {}, L"nxFrame",
    TESSAVO_BITMAP_FRAME};

NxFrame::NxFrame() : FaceBase(kClass, CommonFrom(1), LeaveHandling::Plain) {}

STDMETHODIMP NxFrame::put_BackStyle(BackStyleConstants* v) {
    if (!v) return E_POINTER;
    // Stored with no range check; Draw sends any value other than Transparent and Opaque to its
    // last branch, which draws only the picture.
    backStyle_ = *v;
    surface().SetBackStyle(*v);   // a value other than 0 and 1 leaves the surface as it is
    return Changed(L"BackStyle");
}

STDMETHODIMP NxFrame::put_Caption(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        caption_ = FromBstr(*v);
        return Changed(L"Caption");
    });
}

STDMETHODIMP NxFrame::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        // Any nonzero value enables the frame.
        SetEnabled(*v != VARIANT_FALSE);
        // The container is told only after the contained controls have been updated.
        PropertyChanged(L"Enabled");
        return S_OK;
    });
}

// Repaints, then sets Enabled of every control inside, failures skipped
// control by control: the container's view of it (its window), and the
// control's own Enabled where it has one (so a frame inside passes it on).
void NxFrame::SetEnabled(bool on) {
    enabled_ = on;
    Repaint();
    SetContainedEnabled(on);
    for (const auto& view : ContainedControls()) {
        const rt::com::Variant object = GetByName(view.get(), L"Object");
        // A view whose Object is not a dispatch pointer, or is a null one, is skipped.
        if (object.vt() != VT_DISPATCH || !object.get()->pdispVal) continue;
        PutByName(object.get()->pdispVal, L"Enabled", on);
    }
}

STDMETHODIMP NxFrame::Refresh() {
    return rt::com::Guard([&] {
        RefreshNow();
        return S_OK;
    });
}

void NxFrame::InitProperties() {
    isLoading_ = true;
    back1_ = kBack1;
    back2_ = kBack2;
    backGradient_ = Horizontal;
    backStyle_ = Opaque;
    surface().SetBackStyle(1);
    caption_ = L"Caption";
    rt::control::FontDesc f = font_.desc();
    // Only the name comes from the ambient font; the rest of the description keeps font_'s current
    // values.
    f.name = ambient().Font().name;
    font_.SetDesc(f);
    fore_ = kFore;
    surface().SetForeColour(fore_);
    showBack_ = showTitle_ = true;
    textPosition_ = vbCenter;
    title1_ = kTitle1;
    title2_ = kTitle2;
    titleGradient_ = Vertical;
    titleHeight_ = kTitleHeight;
    // Also repaints and pushes Enabled to any controls already inside, while isLoading_ is still
    // set.
    SetEnabled(true);
    border_ = kBorder;
    displayBorder_ = breakCorner_ = true;
    borderWidth_ = kBorderWidth;
    roundAngle_ = kRoundAngle;
    InitPicture();
    unRefresh_ = false;
    isLoading_ = false;
    // Painting waits until every field is set and isLoading_ has been cleared.
    PaintGate();
    StartSubclass();   // a new instance in a running host takes input too
}

void NxFrame::ReadProperties(rt::control::PropertyReader& in) {
    isLoading_ = true;
    back1_ = in.ReadColour(L"BackColor1", kBack1);
    back2_ = in.ReadColour(L"BackColor2", kBack2);
    backGradient_ = static_cast<GradientConstants>(in.ReadLong(L"BackGradient", Horizontal));
    backStyle_ = static_cast<BackStyleConstants>(in.ReadLong(L"BackStyle", Opaque));
    surface().SetBackStyle(backStyle_);
    caption_ = in.ReadString(L"Caption", L"Caption");
    font_.SetDesc(in.ReadFont(L"Font", ambient().Font()));
    fore_ = in.ReadColour(L"ForeColor", kFore);
    surface().SetForeColour(fore_);
    showBack_ = in.ReadBool(L"ShowBackGround", true);
    showTitle_ = in.ReadBool(L"ShowTitle", true);
    textPosition_ = static_cast<TextAlign>(in.ReadLong(L"TextPosition", vbCenter));
    title1_ = in.ReadColour(L"TitleColor1", kTitle1);
    title2_ = in.ReadColour(L"TitleColor2", kTitle2);
    titleGradient_ = static_cast<GradientConstants>(in.ReadLong(L"TitleGradient", Vertical));
    titleHeight_ = in.ReadLong(L"TitleHeight", kTitleHeight);
    // Enabled is applied in the middle of the read, so contained controls get it before the border
    // and picture keys are read.
    SetEnabled(in.ReadBool(L"Enabled", true));
    border_ = in.ReadColour(L"BorderColor", kBorder);
    displayBorder_ = in.ReadBool(L"DisplayBorder", true);
    breakCorner_ = in.ReadBool(L"BreakCorner", true);
    picture_.SetBytes(in.ReadPicture(L"Picture"));
    borderWidth_ = in.ReadLong(L"BorderWidth", kBorderWidth);
    roundAngle_ = in.ReadLong(L"RoundAngle", kRoundAngle);
    ReadPicturePlacement(in);
    unRefresh_ = in.ReadBool(L"UnRefreshControl", false);
    isLoading_ = false;
    // Unlike InitProperties, this refreshes directly rather than going through PaintGate.
    RefreshNow();
    StartSubclass();
}

void NxFrame::WriteProperties(rt::control::PropertyWriter& out) {
    // Written against the same defaults the reader uses, though in a different key order from the
    // reading order.
    out.WriteBool(L"UnRefreshControl", unRefresh_, false);
    out.WriteColour(L"BackColor1", back1_, kBack1);
    out.WriteColour(L"BackColor2", back2_, kBack2);
    out.WriteLong(L"BackGradient", backGradient_, Horizontal);
    out.WriteLong(L"BackStyle", backStyle_, Opaque);
    out.WriteString(L"Caption", caption_, L"Caption");
    out.WriteFont(L"Font", font_.desc(), ambient().Font());
    out.WriteColour(L"ForeColor", fore_, kFore);
    out.WriteBool(L"ShowBackGround", showBack_, true);
    out.WriteBool(L"ShowTitle", showTitle_, true);
    out.WriteLong(L"TextPosition", textPosition_, vbCenter);
    out.WriteColour(L"TitleColor1", title1_, kTitle1);
    out.WriteColour(L"TitleColor2", title2_, kTitle2);
    out.WriteLong(L"TitleGradient", titleGradient_, Vertical);
    out.WriteLong(L"TitleHeight", titleHeight_, kTitleHeight);
    out.WriteBool(L"Enabled", enabled_, true);
    out.WriteColour(L"BorderColor", border_, kBorder);
    out.WriteBool(L"DisplayBorder", displayBorder_, true);
    out.WriteBool(L"BreakCorner", breakCorner_, true);
    out.WritePicture(L"Picture", picture_.bytes());
    out.WriteLong(L"RoundAngle", roundAngle_, kRoundAngle);
    out.WriteLong(L"BorderWidth", borderWidth_, kBorderWidth);
    WritePicturePlacement(out);
}

void NxFrame::Draw() {
    rt::control::Surface& s = surface();
    s.Cls();
    // The previous picture and mask are dropped before the repaint.
    s.SetPicture(nullptr);
    s.SetMaskPicture(nullptr);
    // Each field is replaced by Translated's result, so the stored colours stay translated after
    // the draw.
    border_ = Translated(border_);
    fore_ = Translated(fore_);
    title1_ = Translated(title1_);
    title2_ = Translated(title2_);
    back1_ = Translated(back1_);
    back2_ = Translated(back2_);
    const double sw = s.ScaleWidth(), sh = s.ScaleHeight();
    const double tx = s.scale().twipsPerPixelX, ty = s.scale().twipsPerPixelY;
    if (showTitle_) {
        // None fills a flat box, Horizontal uses the horizontal painter, and any other value falls
        // through to the vertical painter.
        if (titleGradient_ == None)
            s.FilledBox(0, 0, sw, titleHeight_, title1_);
        else if (titleGradient_ == Horizontal)
            PaintGradientHorizontal(s, Split(title1_), Split(title2_), RoundToInt(sw), titleHeight_, 0);
        else
            PaintGradientVertical(s, Split(title1_), Split(title2_), RoundToInt(sw), titleHeight_, 0);
    }
    // The caption, in the title band whether or not the band is shown.
    RECT r{0, RoundToInt((titleHeight_ / ty - GetLineHeight()) / 2), RoundToInt(WidthTwips() / tx),
           RoundToInt(titleHeight_ / ty)};
    s.SetForeColour(fore_);
    // vbCenter centres the text, vbRightJustify aligns it right, and any other value aligns it
    // left.
    const UINT format = textPosition_ == vbCenter ? DT_CENTER : textPosition_ == vbRightJustify ? DT_RIGHT : DT_LEFT;
    // The transparent background mode and the fore colour are set only for this text, and are
    // restored straight after it.
    const int oldMode = SetBkMode(s.hDC(), TRANSPARENT);
    const COLORREF oldColour = SetTextColor(s.hDC(), rt::control::ResolveColour(fore_));
    s.DrawShownText(caption_, r, format);
    SetTextColor(s.hDC(), oldColour);
    SetBkMode(s.hDC(), oldMode);

    bool shaped = false;
    PlacePicture();
    if (backStyle_ == Transparent) {
        // The border is drawn before the mask is built from the back colour.
        if (displayBorder_) shaped = DrawBorder();
        // The picture stays visible; what is still in the back colour is
        // see-through.
        picture_.Draw(s);
        s.SetBackStyle(0);
        // The mask colour is the surface's translated back colour; SetMaskPictureFromImage then
        // builds the mask from the painted image.
        s.SetMaskColour(Translated(s.backColour()));
        s.SetMaskPictureFromImage();
    } else if (backStyle_ == Opaque) {
        s.SetBackStyle(1);
        if (showBack_) {
            // A background gradient starts below the title band, in pixels, when the title shows,
            // and otherwise at the top.
            const int top = showTitle_ ? RoundToInt(titleHeight_ / ty) : 0;
            if (backGradient_ == None)
                s.FilledBox(15, titleHeight_ + 1, sw - 30, sh - 30, back1_);
            else if (backGradient_ == Horizontal)
                PaintGradientHorizontal(s, Split(back1_), Split(back2_), RoundToInt(sw), RoundToInt(sh), top);
            else
                PaintGradientVertical(s, Split(back1_), Split(back2_), RoundToInt(sw), RoundToInt(sh), top);
        }
        if (displayBorder_) shaped = DrawBorder();
        picture_.Draw(s);
    } else {
        picture_.Draw(s);
    }
    // Only the round border shapes the window; any other paint gives it its
    // whole rectangle back.
    if (!shaped) s.SetShape(nullptr);
    Present();
}

bool NxFrame::DrawBorder() {
    rt::control::Surface& s = surface();
    // The control's size in pixels, which the region calls need.
    const int w = PixelsOfTwips(s.ScaleWidth(), s.scale().twipsPerPixelX);
    const int h = PixelsOfTwips(s.ScaleHeight(), s.scale().twipsPerPixelY);
    rt::control::Brush brush(CreateSolidBrush(rt::control::ResolveColour(border_)));
    // breakCorner_ chooses between a rounded region, with roundAngle_ as both ellipse sizes, and a
    // plain rectangle.
    HRGN outline = breakCorner_ ? CreateRoundRectRgn(0, 0, w, h, roundAngle_, roundAngle_) : CreateRectRgn(0, 0, w, h);
    // If no region can be made, no border is drawn and no shape is reported.
    if (!outline) return false;
    // Without a brush nothing is framed, but a round region still becomes the shape.
    if (brush) FrameRgn(s.hDC(), outline, brush.get(), borderWidth_, borderWidth_);
    if (!breakCorner_) {
        // The rectangular region serves only for framing, so it is deleted here, while the round
        // one goes to SetShape.
        DeleteObject(outline);
        return false;
    }
    s.SetShape(outline);
    return true;
}

void NxFrame::PlacePicture() {
    // A hidden picture returns before any placement.
    if (!displayPicture_) {
        picture_.Hide();
        return;
    }
    const bool has = picture_.hasPicture();
    PictureHolder::Shown which;
    // An enabled frame shows the colour picture. A disabled frame with GrayPictureWhenDisabled off
    // shows colour only when the title is on and a picture is present. With it on, the frame shows
    // grey under the same two conditions.
    if (enabled_ || (!grayWhenDisabled_ && showTitle_ && has)) which = PictureHolder::Shown::Colour;
    else if (showTitle_ && has) which = PictureHolder::Shown::Gray;
    else return;   // both keep their visibility and place
    // Placement is worked out in twips from the control width, the title height, the picture size,
    // the rounding, and the alignment with its offsets.
    const TwipsPlace at = FramePicturePlace(WidthTwips(), titleHeight_, picture_.WidthTwips(), picture_.HeightTwips(),
                                            roundAngle_, pictureAlignment_, offsetX_, offsetY_);
    picture_.Show(which, at.left, at.top);
}

}  // namespace tessavo
