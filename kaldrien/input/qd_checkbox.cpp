#include "kaldrien/input/qd_checkbox.h"

namespace kaldrien {
namespace {

enum : DISPID { kClick = 1, kKeyDown, kKeyPress, kKeyUp, kMouseMove, kMouseUp, kMouseDown, kMouseLeave };
constexpr int kCaptionHeight = 180;
constexpr rt::control::OleColour kWindow = 0x80000005, kWindowText = 0x80000008;

}  // namespace

const rt::control::ControlClass QdCheckBox::kClass{
    &CLSID_Qd_CheckBox, &IID__Qd_CheckBox, &DIID___Qd_CheckBox,
    kControlMisc,
    {4800, 1935}};

QdCheckBox::QdCheckBox()
    : ControlOf(kClass),
      box_(kCheckStrip, kCaptionHeight, true),
      font_([this](const rt::control::FontDesc& f) {
          surface().SetFont(f);
          Redraw();
      }),
      hover_(100, [this](bool inside, POINT p) { HoverTick(inside, p); }) {}

void QdCheckBox::Initialize() {
    surface().SetScaleMode(1);
    surface().SetBackColour(0x00FFFFFF);
    surface().SetForeColour(kWindowText);
    box_.caption = L"Check1";
    box_.place.captionWidth = 585;
    box_.stripBack = 0x8000000F;   // the picture box default: button face
}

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
    f.size = in.ReadSingle(L"FontSize", 9);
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

void QdCheckBox::Resize() {
    if (hWnd()) EnableWindow(hWnd(), enabled_);
    box_.Layout(surface());
    Redraw();
}

void QdCheckBox::Show() {
    if (hWnd()) EnableWindow(hWnd(), enabled_);
}

void QdCheckBox::Redraw() {
    Paint();
    Refresh();
}

void QdCheckBox::ShowFrame(int frame) {
    box_.frame = frame;
    Redraw();
}

void QdCheckBox::SetValue(long v) {
    value_ = v;
    ShowFrame(CheckFrame(value_, enabled_));
}

void QdCheckBox::SetEnabled(bool on) {
    enabled_ = on;
    if (hWnd()) EnableWindow(hWnd(), on);
    if (!on) hover_.Stop();   // no hover look while disabled
    ShowFrame(CheckFrame(value_, enabled_));
}

STDMETHODIMP QdCheckBox::put_value(state* v) {
    if (!v) return E_POINTER;
    SetValue(*v);
    PropertyChanged(L"Value");
    return S_OK;
}

STDMETHODIMP QdCheckBox::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    SetEnabled(*v != VARIANT_FALSE);
    PropertyChanged(L"Enabled");
    return S_OK;
}

STDMETHODIMP QdCheckBox::put_BackColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    const bool ok = rt::control::IsValidOleColour(*v);
    if (ok) {
        box_.boxBack = *v;
        surface().SetBackColour(*v);
        box_.stripBack = *v;
        Redraw();
    }
    PropertyChanged(L"BackColor");
    return ok ? S_OK : rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__Qd_CheckBox);
}

STDMETHODIMP QdCheckBox::putref_CheckPicture(Picture* v) {
    const HRESULT hr = box_.SetPicture(v);
    if (SUCCEEDED(hr)) Redraw();
    PropertyChanged(L"CheckPicture");
    return SUCCEEDED(hr) ? S_OK : rt::com::Error(hr, L"Not a picture", IID__Qd_CheckBox);
}

STDMETHODIMP QdCheckBox::put_CheckAlignment(PAlignment* v) {
    if (!v) return E_POINTER;
    box_.Align(surface(), *v);
    Redraw();
    PropertyChanged(L"CheckAlignment");
    return S_OK;
}

STDMETHODIMP QdCheckBox::put_Caption(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        box_.caption = InString(v);
        Redraw();
        PropertyChanged(L"Caption");
        return S_OK;
    });
}

STDMETHODIMP QdCheckBox::put_FontSize(float* v) {
    if (!v) return E_POINTER;
    const bool ok = *v > 0 && *v <= 2160;
    if (ok) {
        rt::control::FontDesc f = font_.desc();
        f.size = *v;
        font_.SetDesc(f);
    }
    PropertyChanged(L"FontSize");
    return ok ? S_OK : rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__Qd_CheckBox);
}

STDMETHODIMP QdCheckBox::putref_Font(Font* v) {
    const HRESULT hr = font_.Set(v);
    PropertyChanged(L"Font");
    return SUCCEEDED(hr) ? S_OK : rt::com::Error(hr, L"Not a font", IID__Qd_CheckBox);
}

STDMETHODIMP QdCheckBox::put_ForeColor(OLE_COLOR* v) {
    if (!v) return E_POINTER;
    const bool ok = surface().SetForeColour(*v);
    if (ok) Redraw();
    PropertyChanged(L"ForeColor");
    return ok ? S_OK : rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__Qd_CheckBox);
}

void QdCheckBox::RaiseMouseOf(DISPID id, const rt::control::MouseArgs& a) {
    double x = 0, y = 0;
    const auto& sc = surface().scale();
    box_.HitTest(surface(), sc.ToPixelX(a.x), sc.ToPixelY(a.y), x, y);
    RaiseMouse(*this, id, a.button, a.shift, x, y);
}

void QdCheckBox::OnMouseDown(const rt::control::MouseArgs& a) { RaiseMouseOf(kMouseDown, a); }
void QdCheckBox::OnMouseUp(const rt::control::MouseArgs& a) { RaiseMouseOf(kMouseUp, a); }

void QdCheckBox::OnMouseMove(const rt::control::MouseArgs& a) {
    hover_.Start(hWnd());
    RaiseMouseOf(kMouseMove, a);
}

void QdCheckBox::OnClick() {
    SetValue(value_ != 0 ? 0 : 1);
    PropertyChanged(L"Value");
    Raise(kClick);
}

void QdCheckBox::OnKeyDown(std::int16_t& key, int shift) { RaiseKey(*this, kKeyDown, key, shift); }
void QdCheckBox::OnKeyUp(std::int16_t& key, int shift) { RaiseKey(*this, kKeyUp, key, shift); }
void QdCheckBox::OnKeyPress(std::int16_t& key) {
    short k = key;
    Raise(kKeyPress, {rt::com::Ref(k)});
    key = k;
}

void QdCheckBox::HoverTick(bool inside, POINT cursor) {
    if (!enabled_) {   // disabled meanwhile: no hover look, no hover events
        hover_.Stop();
        return;
    }
    const int frame = CheckHoverFrame(value_, inside);
    if (frame != box_.frame) ShowFrame(frame);
    if (inside) return;
    hover_.Stop();
    RaisePoint(*this, kMouseLeave, cursor);
}

}  // namespace kaldrien
