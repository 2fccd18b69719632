/*
 * Implements Qd_CheckBox on top of StripControl with the built-in check strip picture. Value is
 * kept in value_, and SetValue shows the frame StateFrame picks for it. Clicks toggle Value, then
 * notify and raise Click. Mouse events pass through box_.HitTest, which turns pixel positions into
 * the coordinates the events carry. Font size is validated through TakesFontSize and persisted
 * alongside the font.
 */
#include "kaldrien/input/qd_checkbox.h"

namespace kaldrien {
namespace {

// Event DISPIDs. Their order differs from Qd_Button's, apart from Click being 1.
enum : DISPID { kClick = 1, kKeyDown, kKeyPress, kKeyUp, kMouseMove, kMouseUp, kMouseDown, kMouseLeave };
constexpr int kCaptionHeight = 180;
// The defaults for BackColor and ForeColor.
constexpr rt::control::OleColour kWindow = 0x80000005, kWindowText = 0x80000008;

}  // namespace

const rt::control::ControlClass QdCheckBox::kClass{&CLSID_Qd_CheckBox, &IID__Qd_CheckBox, &DIID___Qd_CheckBox,
                                                   kControlMisc, {4800, 1935}, {}, {}, L"Qd_CheckBox"};

QdCheckBox::QdCheckBox() : StripControl(kClass, kCheckStrip, kCaptionHeight, true) {}

void QdCheckBox::Initialize() {
    surface().SetScaleMode(1);
    surface().SetBackColour(0x00FFFFFF);
    surface().SetForeColour(kWindowText);
    box_.caption = L"Check1";
    box_.place.captionWidth = 585;
    box_.stripBack = 0x8000000F;   // the picture box default: button face
}

// Each property set here is announced at once through PropertyChanged.
void QdCheckBox::InitProperties() {
    box_.frame = 0;
    SetValue(0);
    PropertyChanged(L"Value");
    box_.caption = DefaultCaption(L"QdCheck", ambient().DisplayName(), L"Qd_CheckBox");
    PropertyChanged(L"Caption");
    box_.alignment = 0;
    font_.SetDesc(ambient().Font());
    SetEnabled(true);
    PropertyChanged(L"Enabled");
}

void QdCheckBox::ReadProperties(rt::control::PropertyReader& in) {
    SetEnabled(in.ReadBool(L"Enabled", true));
    SetValue(in.ReadLong(L"Value", 0));
    surface().SetBackColour(in.ReadColour(L"BackColor", kWindow));
    SetPartColour(box_.stripBack, in.ReadColour(L"BackColor", kWindow));
    SetPartColour(box_.boxBack, in.ReadColour(L"BackColor", kWindow));
    box_.LoadPicture(in.ReadPicture(L"CheckPicture", box_.builtinBytes()));
    box_.alignment = in.ReadLong(L"CheckAlignment", 0);
    box_.caption = in.ReadString(L"Caption", L"Check1");
    rt::control::FontDesc f = ambient().Font();
    f.size = 9;
    // A stored size is taken only when TakesFontSize accepts it. For example, a stored 0 is
    // refused and 9 stays.
    if (const float size = in.ReadSingle(L"FontSize", 9); TakesFontSize(size)) f.size = size;
    // The size chosen above goes into the default font, which is used when no Font is stored.
    font_.SetDesc(in.ReadFont(L"Font", f));
    surface().SetForeColour(in.ReadColour(L"ForeColor", kWindowText));
}

void QdCheckBox::WriteProperties(rt::control::PropertyWriter& out) {
    out.WriteBool(L"Enabled", enabled_, true);
    out.WriteLong(L"Value", value_, 0);
    out.WriteColour(L"BackColor", surface().backColour(), kWindow);
    out.WriteColour(L"BackColor", box_.stripBack, kWindow);
    out.WriteColour(L"BackColor", box_.boxBack, kWindow);
    out.WritePicture(L"CheckPicture", box_.PictureBytes(), box_.builtinBytes());
    out.WriteLong(L"CheckAlignment", box_.alignment, 0);
    out.WriteString(L"Caption", box_.caption, L"Check1");
    out.WriteSingle(L"FontSize", static_cast<float>(font_.desc().size), 0);
    out.WriteFont(L"Font", font_.desc(), ambient().Font());
    out.WriteColour(L"ForeColor", surface().foreColour(), kWindowText);
}

// Any long is stored unchecked. StateFrame decides which frame shows.
void QdCheckBox::SetValue(long v) {
    value_ = v;
    ShowFrame(StateFrame());
}

STDMETHODIMP QdCheckBox::put_value(state* v) {
    if (!v) return E_POINTER;
    SetValue(*v);
    PropertyChanged(L"Value");
    return S_OK;
}

// A refused size leaves the font unchanged. The property still notifies, then returns the
// invalid-value error.
STDMETHODIMP QdCheckBox::put_FontSize(float* v) {
    if (!v) return E_POINTER;
    const bool ok = SetFontSize(font_, *v);
    PropertyChanged(L"FontSize");
    return ok ? S_OK : InvalidValue(IID__Qd_CheckBox);
}

// The event position is converted to pixels first. HitTest fills x and y, which stay 0 if it
// leaves them untouched.
void QdCheckBox::RaiseMouseOf(DISPID id, const rt::control::MouseArgs& a) {
    double x = 0, y = 0;
    const auto& sc = surface().scale();
    box_.HitTest(surface(), sc.ToPixelX(a.x), sc.ToPixelY(a.y), x, y);
    RaiseMouse(*this, id, a.button, a.shift, x, y);
}

void QdCheckBox::OnMouseDown(const rt::control::MouseArgs& a) { RaiseMouseOf(kMouseDown, a); }
void QdCheckBox::OnMouseUp(const rt::control::MouseArgs& a) { RaiseMouseOf(kMouseUp, a); }

// Hover polling starts before the event is raised.
void QdCheckBox::OnMouseMove(const rt::control::MouseArgs& a) {
    StartHover();
    RaiseMouseOf(kMouseMove, a);
}

void QdCheckBox::OnClick() {
    // Any nonzero value becomes 0, and 0 becomes 1. For example, 2 becomes 0.
    SetValue(value_ != 0 ? 0 : 1);
    PropertyChanged(L"Value");
    Raise(kClick);
}

// The key code is passed by reference, so a handler can change it.
void QdCheckBox::OnKeyDown(std::int16_t& key, int shift) { RaiseKey(*this, kKeyDown, key, shift); }
void QdCheckBox::OnKeyUp(std::int16_t& key, int shift) { RaiseKey(*this, kKeyUp, key, shift); }
void QdCheckBox::OnKeyPress(std::int16_t& key) { RaiseKeyPress(*this, kKeyPress, key); }

}  // namespace kaldrien
