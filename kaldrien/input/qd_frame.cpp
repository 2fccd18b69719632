/*
 * Paints a group frame as ten etched lines, five pairs each drawn light then dark, plus an
 * optional caption, onto the host's background colour, then makes that colour the mask so only the
 * drawing stays part of the window. Render does the painting; Redraw calls it only while the
 * window is visible, and Show calls it before first showing. Each setter stores its value, redraws
 * and reports the change; kStored ties each persisted key to a field or a getter and setter pair
 * with its default.
 */
#include "kaldrien/input/qd_frame.h"

#include "kaldrien/input/frame_layout.h"
#include "kaldrien/input/member_util.h"

namespace kaldrien {

using namespace members;
namespace {

// Default caption font, passed to font_ at construction and set on the surface in Initialize so
// Render measures the caption with it.
rt::control::FontDesc CaptionFont() {
    rt::control::FontDesc f;
    f.name = L"宋体";
    f.size = 10.5;
    f.weight = 700;
    f.charset = 134;
    return f;
}

}  // namespace

// Each default here matches the member's initialiser in the class, so a fresh control and a reset
// one agree.
const rt::control::StoredKey Qd_Frame::kStored[] = {
    rt::control::Stored<&Qd_Frame::back_>(L"BackColor", rt::control::StoredKind::Colour, 0x8000000F),
    rt::control::Stored<&Qd_Frame::fore_>(L"ForeColor", rt::control::StoredKind::Colour, 0x80000012),
    rt::control::StoredBy<&Qd_Frame::enabledNow, &Qd_Frame::SetStoredEnabled>(L"Enabled",
                                                                              rt::control::StoredKind::Bool, 1),
    rt::control::StoredBy<&Qd_Frame::fontDesc, &Qd_Frame::SetFontDesc>(L"Font", rt::control::StoredKind::Font),
    rt::control::Stored<&Qd_Frame::caption_>(L"Caption", L"rgfwds"),
    rt::control::Stored<&Qd_Frame::fill_>(L"FillColor", rt::control::StoredKind::Colour, 0),
    rt::control::StoredBy<&Qd_Frame::backStyle, &Qd_Frame::SetStoredBackStyle>(L"BackStyle",
                                                                               rt::control::StoredKind::Integer, 1),
};

const rt::control::ControlClass Qd_Frame::kClass{
    &CLSID_Qd_Frame, &IID__Qd_Frame, &DIID___Qd_Frame, kMiscStatus, {2415, 1095}, {}, kStored, L"Qd_Frame"};

// Runs when the font changes: the surface takes the new descriptor at once, but the redraw is
// skipped while loading because Show renders anyway.
Qd_Frame::Qd_Frame() : ControlOf(kClass), font_([this] {
    surface().SetFont(font_.desc());
    if (!loading()) Redraw();
}, CaptionFont()) {}

void Qd_Frame::Initialize() {
    // The frame never takes focus.
    SetCanGetFocus(false);
    surface().SetFont(font_.desc());
}

void Qd_Frame::Show() {
    ApplyEnabled(hWnd(), enabled_);
    // About to be shown: the face and its region are made while the window
    // is still hidden (a region set on a shown window costs the window
    // system a pass over every sibling's region).
    Render();
    Refresh();
}

void Qd_Frame::Render() {
    rt::control::Surface& s = surface();
    // The host's background is the mask: only what is painted on it belongs
    // to the window, and a drawing without the window looks the same.
    const rt::control::OleColour behind = ambient().BackColor();
    // The host's colour is both the back and the mask colour, so Cls leaves the whole surface
    // masked until something is drawn.
    s.SetBackColour(behind);
    s.SetMaskColour(behind);
    s.Cls();
    const double w = s.ScaleWidth(), h = s.ScaleHeight();
    const bool hasCaption = !caption_.empty();
    // With no caption, the width passed to the layout is 0.
    const double tw = hasCaption ? s.TextWidth(caption_) : 0;
    const frame::Layout l = frame::LayoutFrame(w, h, hasCaption, tw);
    // For each of the five sides, segment 0 is drawn in kLight and segment 1 in kDark, giving the
    // ten lines.
    for (const auto* pair : {&l.left, &l.bottom, &l.right, &l.topLeft, &l.topRight})
        for (int i = 0; i < 2; ++i) {
            const frame::Segment& g = (*pair)[i];
            s.Line(g.x1, g.y1, g.x2, g.y2, i == 0 ? kLight : kDark);
        }
    if (l.captionVisible) {
        const double th = s.TextHeight(caption_);
        // BackStyle 1 fills a box under the caption with back_; one pixel is taken off the right
        // and bottom so the box ends on the caption's last pixel rather than one past it.
        if (backStyle_ == 1) {
            const double px = s.scale().UnitsPerPixelX(), py = s.scale().UnitsPerPixelY();
            s.FilledBox(l.captionLeft, l.captionTop, l.captionLeft + tw - px, l.captionTop + th - py, back_);
        }
        s.SetForeColour(fore_);
        s.SetCurrentX(l.captionLeft);
        s.SetCurrentY(l.captionTop);
        s.Print(caption_);
    }
    // The mask comes from what was just drawn, then the surface is set transparent, so pixels
    // still in the host colour drop out of the window.
    s.SetMaskPictureFromImage();
    s.SetBackStyle(static_cast<int>(rt::control::BackStyle::Transparent));
}

void Qd_Frame::Redraw() {
    // Hidden (the form still loading), the next paint or drawing renders:
    // building the mask region for each placing and property set of the
    // load is what costs.
    if (!IsWindowVisible(hWnd())) return;
    Render();
    Refresh();
}

// A null pointer returns E_POINTER. A colour that fails CheckColour leaves the field as it is and
// skips the redraw, yet PropertyChanged still fires and the check's error is returned.
HRESULT Qd_Frame::SetColour(rt::control::OleColour& field, const OLE_COLOR* v, const wchar_t* name) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        const HRESULT hr = CheckColour(*v, IID__Qd_Frame);
        if (SUCCEEDED(hr)) {
            field = *v;
            Redraw();
        }
        PropertyChanged(name);
        return hr;
    });
}

STDMETHODIMP Qd_Frame::get_BackColor(OLE_COLOR* v) { return Out(v, back_); }
STDMETHODIMP Qd_Frame::put_BackColor(OLE_COLOR* v) { return SetColour(back_, v, L"BackColor"); }
STDMETHODIMP Qd_Frame::get_ForeColor(OLE_COLOR* v) { return Out(v, fore_); }
STDMETHODIMP Qd_Frame::put_ForeColor(OLE_COLOR* v) { return SetColour(fore_, v, L"ForeColor"); }
STDMETHODIMP Qd_Frame::get_FillColor(OLE_COLOR* v) { return Out(v, fill_); }
STDMETHODIMP Qd_Frame::put_FillColor(OLE_COLOR* v) { return SetColour(fill_, v, L"FillColor"); }

// Reports the state through EnabledNow from the window and the field, not the field alone.
STDMETHODIMP Qd_Frame::get_Enabled(VARIANT_BOOL* v) { return Out(v, Bool(EnabledNow(hWnd(), enabled_))); }
// Only applies the state to the window; nothing is redrawn.
STDMETHODIMP Qd_Frame::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    enabled_ = *v != VARIANT_FALSE;
    ApplyEnabled(hWnd(), enabled_);
    PropertyChanged(L"Enabled");
    return S_OK;
}

STDMETHODIMP Qd_Frame::get_Font(Font** v) { return font_.Get(v); }
STDMETHODIMP Qd_Frame::putref_Font(Font* v) {
    const HRESULT hr = font_.Set(v);
    PropertyChanged(L"Font");
    // PropertyChanged fires even when Set fails; a failure becomes a "Not a font" error, and any
    // success becomes S_OK.
    return FAILED(hr) ? rt::com::Error(hr, L"Not a font", IID__Qd_Frame) : S_OK;
}

STDMETHODIMP Qd_Frame::get_Caption(BSTR* v) { return OutText(v, caption_); }
STDMETHODIMP Qd_Frame::put_Caption(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        caption_ = Text(*v);
        Redraw();
        PropertyChanged(L"Caption");
        return S_OK;
    });
}

STDMETHODIMP Qd_Frame::get_BackStyle(short* v) { return Out(v, backStyle_); }
STDMETHODIMP Qd_Frame::put_BackStyle(short* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        HRESULT hr = S_OK;
        // Only 0 and 1 are accepted here, while SetStoredBackStyle turns any non-zero stored value
        // into 1. Other values leave backStyle_ as it is but still raise PropertyChanged along
        // with the error.
        if (*v == 0 || *v == 1) {
            backStyle_ = *v;
            Redraw();
        } else {
            hr = rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__Qd_Frame);
        }
        PropertyChanged(L"BackStyle");
        return hr;
    });
}

// A new instance takes the host's display name as its caption.
void Qd_Frame::InitProperties() { caption_ = ambient().DisplayName(); }


}  // namespace kaldrien
