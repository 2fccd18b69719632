/*
 * Implements nxLabel on the Captioned base. The property puts check their argument and then report
 * the change. InitProperties and ReadProperties set the state between isLoading_ = true and false,
 * then paint and start the subclass; WriteProperties stores the same set of keys. Draw builds each
 * frame in a fixed order: caption, then the one-pixel frame when BorderStyle is FixedSingle, then
 * the back style, then Present. SetAutoSize and Resize share autoSize_: sizing to the caption goes
 * through Resize, which clears the flag.
 */
#include "tessavo/simple/label.h"

#include "tessavo/base/classes.h"

namespace tessavo {
namespace {
// One value serves three uses: the colour InitProperties sets, the fallback when reading, and the
// default given to WriteColour.
constexpr rt::control::OleColour kBorderColour = 0xC56A31;
}

const rt::control::ControlClass NxLabel::kClass{
    &CLSID_nxLabel, &IID__nxLabel, &DIID___nxLabel, kMiscStatus, {4800, 3600}, kLabelPages, {}, L"nxLabel",
    TESSAVO_BITMAP_LABEL};

NxLabel::NxLabel() : Captioned(kClass, CommonFrom(1), LeaveHandling::Plain) {}

STDMETHODIMP NxLabel::put_BorderStyle(Border* v) {
    if (!v) return E_POINTER;
    borderStyle_ = *v;
    return Changed(L"BorderStyle");
}

STDMETHODIMP NxLabel::put_BorderColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    // An invalid colour is refused before the store, so borderColour_ keeps its previous value.
    if (!rt::control::IsValidOleColour(*v)) return Invalid();
    borderColour_ = *v;
    return Changed(L"BorderColor");
}

STDMETHODIMP NxLabel::put_AutoSize(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        SetAutoSize(*v != VARIANT_FALSE);
        PropertyChanged(L"AutoSize");
        return S_OK;
    });
}

void NxLabel::SetAutoSize(bool on) {
    if (on) {
        const rt::control::Surface& s = surface();
        SetSize(RoundToInt(s.TextWidth(caption_)), RoundToInt(s.TextHeight(caption_)));   // Resize clears it
    }
    // Assigned only after SetSize: as noted above, Resize clears autoSize_, so setting it any
    // earlier would be undone by the sizing itself.
    autoSize_ = on;
    Repaint();
    isPainted_ = true;
}

void NxLabel::Resize() {
    // Every resize, including one the sizing in SetAutoSize causes, turns AutoSize off and marks
    // the label unpainted before PaintGate runs.
    isPainted_ = false;
    autoSize_ = false;
    PaintGate();
}

void NxLabel::InitProperties() {
    // Defaults are applied between isLoading_ true and false, and painting waits until after the
    // flag drops.
    isLoading_ = true;
    ApplyNewInstance();
    autoSize_ = false;
    borderColour_ = kBorderColour;
    borderStyle_ = NoBorder;
    isLoading_ = false;
    PaintGate();
    StartSubclass();   // a new instance in a running host takes input too
}

void NxLabel::ReadProperties(rt::control::PropertyReader& in) {
    isLoading_ = true;
    for (const wchar_t* key : {L"BackColor", L"BackStyle", L"Caption", L"Font", L"ForeColor", L"Enabled",
                               L"Alignment"})
        ReadKey(in, key);
    // A stored colour that fails the check is skipped, leaving borderColour_ as it was before the
    // read.
    const rt::control::OleColour border = in.ReadColour(L"BorderColor", kBorderColour);
    if (rt::control::IsValidOleColour(border)) borderColour_ = border;
    // Read after Caption and Font, so the one-time sizing measures the loaded caption.
    if (in.ReadBool(L"AutoSize", false)) SetAutoSize(true);
    borderStyle_ = static_cast<Border>(in.ReadLong(L"BorderStyle", 0));
    ReadKey(in, L"UnRefreshControl");
    isLoading_ = false;
    RefreshNow();
    StartSubclass();
}

void NxLabel::WriteProperties(rt::control::PropertyWriter& out) {
    out.WriteBool(L"Autosize", autoSize_, false);
    out.WriteLong(L"BorderStyle", borderStyle_, 0);
    out.WriteColour(L"BorderColor", borderColour_, kBorderColour);
    for (const wchar_t* key : {L"BackColor", L"BackStyle", L"Caption", L"Font", L"ForeColor", L"Enabled",
                               L"Alignment", L"UnRefreshControl"})
        WriteKey(out, key);
}

void NxLabel::Draw() {
    BeginDraw();
    // The translated colour is stored back into borderColour_, so the brush below is made from it.
    borderColour_ = Translated(borderColour_);
    rt::control::Surface& s = surface();
    const int w = PixelsOfTwips(s.ScaleWidth(), s.scale().twipsPerPixelX);
    const int h = PixelsOfTwips(s.ScaleHeight(), s.scale().twipsPerPixelY);
    // The caption rectangle starts one pixel in from the left, top and right, where the frame is
    // drawn; for w = 100, h = 20 it is {1, 1, 99, 21}.
    DrawCaption(RECT{1, 1, w - 1, h + 1}, AlignmentFormat(alignment_));
    if (borderStyle_ == FixedSingle) {
        HBRUSH brush = CreateSolidBrush(borderColour_);
        HRGN region = CreateRectRgn(0, 0, w, h);
        // FrameRgn with a 1 x 1 brush size draws a one-pixel frame around {0, 0, w, h}. If either
        // object failed to be created, no frame is drawn, and each object that was created is
        // deleted separately.
        if (brush && region) FrameRgn(s.hDC(), region, brush, 1, 1);
        if (region) DeleteObject(region);
        if (brush) DeleteObject(brush);
    }
    // The back style is applied after the caption and frame are drawn, and Present then shows the
    // finished frame.
    ApplyBackStyle();
    Present();
}

}  // namespace tessavo
