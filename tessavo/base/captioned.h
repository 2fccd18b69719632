// The painted controls with a caption (option button, check box, label):
// the members their dispatch interfaces share (WindowProc, hDc, hwnd,
// BackStyle, Caption, ForeColor, BackColor, Font, Enabled, Alignment,
// UnRefreshControl, Refresh), their stored keys and the see-through back
// style. Colours turn into RGB values when the control paints.
#pragma once

#include <string>

#include "runtime/control/gdi.h"
#include "runtime/control/ole_font.h"
#include "tessavo/base/scaffold.h"

#include "Tessavo_h.h"

namespace tessavo {

template <typename Itf, const IID* Iid>
class Captioned : public WindowScaffold<Itf, Iid> {
public:
    STDMETHODIMP get_BackStyle(BackStyleConstants* v) override { return Out(v, backStyle_); }
    STDMETHODIMP put_BackStyle(BackStyleConstants* v) override {
        if (!v) return E_POINTER;
        if (!this->surface().SetBackStyle(*v)) return Invalid();
        backStyle_ = *v;
        return Changed(L"BackStyle");
    }
    STDMETHODIMP get_Caption(BSTR* v) override { return OutString(v, caption_); }
    STDMETHODIMP put_Caption(BSTR* v) override {
        if (!v) return E_POINTER;
        return rt::com::Guard([&] {
            caption_ = FromBstr(*v);
            Changed(L"Caption");
            this->isPainted_ = true;
            return S_OK;
        });
    }
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, fore_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override {
        if (!v) return E_POINTER;
        if (!this->surface().SetForeColour(*v)) return Invalid();
        fore_ = *v;
        return Changed(L"ForeColor");
    }
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, back_); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override {
        if (!v) return E_POINTER;
        if (!this->surface().SetBackColour(*v)) return Invalid();
        back_ = *v;
        return Changed(L"BackColor");
    }
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font** v) override {
        if (!v) return E_POINTER;
        const HRESULT hr = font_.Set(*v);
        if (FAILED(hr)) return rt::com::Error(hr, L"Not a font", *Iid);
        this->PropertyChanged(L"Font");
        return S_OK;
    }
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return OutBool(v, enabled_); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override {
        if (!v) return E_POINTER;
        enabled_ = *v != VARIANT_FALSE;
        return Changed(L"Enabled");
    }
    STDMETHODIMP get_Alignment(TextAlign* v) override { return Out(v, alignment_); }
    STDMETHODIMP put_Alignment(TextAlign* v) override {
        if (!v) return E_POINTER;
        alignment_ = *v;
        return Changed(L"Alignment");
    }
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return OutBool(v, this->unRefresh_); }
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override { return this->PutUnRefresh(v); }
    STDMETHODIMP Refresh() override {
        return rt::com::Guard([&] {
            this->RefreshNow();
            return S_OK;
        });
    }

protected:
    // `quiet`: a value the control cannot take is refused without an error
    // (the member succeeds and keeps its state), for the controls that raise
    // no errors of their own.
    Captioned(const rt::control::ControlClass& cls, CommonEvents events, LeaveHandling leave, bool quiet = false)
        : WindowScaffold<Itf, Iid>(cls, events, leave), quiet_(quiet), font_([this] {
              this->surface().SetFont(font_.desc());
              this->Repaint();
          }) {}

    HRESULT Changed(const wchar_t* name) {
        this->PropertyChanged(name);
        this->Repaint();
        return S_OK;
    }
    HRESULT Invalid() {
        return quiet_ ? S_OK : rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", *Iid);
    }

    // The Lets of a new instance shared by these controls.
    void ApplyNewInstance() {
        SetBack(0xFFFFFF);
        SetBackStyle(1);
        caption_ = L"Caption";
        rt::control::FontDesc f;
        f.name = this->ambient().Font().name;
        font_.SetDesc(f);
        SetFore(0);
        enabled_ = true;
        alignment_ = vbLeftJustify;
        this->unRefresh_ = false;
    }
    void SetBack(rt::control::OleColour c) {
        if (this->surface().SetBackColour(c)) back_ = c;
    }
    void SetFore(rt::control::OleColour c) {
        if (this->surface().SetForeColour(c)) fore_ = c;
    }
    void SetBackStyle(long s) {
        if (this->surface().SetBackStyle(s)) backStyle_ = static_cast<BackStyleConstants>(s);
    }
    // Reads one of the shared keys with its default.
    void ReadKey(rt::control::PropertyReader& in, const wchar_t* key) {
        const std::wstring k = key;
        if (k == L"BackColor") SetBack(in.ReadColour(key, 0xC0C0C0));
        else if (k == L"BackStyle") SetBackStyle(in.ReadLong(key, 1));
        else if (k == L"Caption") caption_ = in.ReadString(key, L"Caption");
        else if (k == L"Font") font_.SetDesc(in.ReadFont(key, this->ambient().Font()));
        else if (k == L"ForeColor") SetFore(in.ReadColour(key, 0));
        else if (k == L"Enabled") enabled_ = in.ReadBool(key, true);
        else if (k == L"Alignment") alignment_ = static_cast<TextAlign>(in.ReadLong(key, 0));
        else if (k == L"UnRefreshControl") this->unRefresh_ = in.ReadBool(key, false);
    }
    void WriteKey(rt::control::PropertyWriter& out, const wchar_t* key) {
        const std::wstring k = key;
        if (k == L"BackColor") out.WriteColour(key, back_, 0xC0C0C0);
        else if (k == L"BackStyle") out.WriteLong(key, backStyle_, 1);
        else if (k == L"Caption") out.WriteString(key, caption_, L"Caption");
        else if (k == L"Font") out.WriteFont(key, font_.desc(), this->ambient().Font());
        else if (k == L"ForeColor") out.WriteColour(key, fore_, 0);
        else if (k == L"Enabled") out.WriteBool(key, enabled_, true);
        else if (k == L"Alignment") out.WriteLong(key, alignment_, 0);
        else if (k == L"UnRefreshControl") out.WriteBool(key, this->unRefresh_, false);
    }
    // First steps of a paint: clear, the text colour, colours to RGB.
    void BeginDraw() {
        rt::control::Surface& s = this->surface();
        s.Cls();
        // A see-through control keeps its mask until the new face replaces
        // it: the window's region changes once, and only if the face did.
        if (backStyle_ != 0) s.SetMaskPicture(nullptr);
        s.SetForeColour(enabled_ ? fore_ : 0x99A8AC);
        back_ = Translated(back_);
        fore_ = Translated(fore_);
    }
    // The caption into r with DrawText flags, in the surface's colour and font.
    void DrawCaption(RECT r, UINT format) {
        rt::control::Surface& s = this->surface();
        const int oldMode = SetBkMode(s.hDC(), TRANSPARENT);
        const COLORREF oldColour = SetTextColor(s.hDC(), rt::control::ResolveColour(s.foreColour()));
        s.DrawShownText(caption_, r, format);
        SetTextColor(s.hDC(), oldColour);
        SetBkMode(s.hDC(), oldMode);
    }
    // Opaque, or see-through where the image still has the back colour.
    void ApplyBackStyle() {
        rt::control::Surface& s = this->surface();
        if (backStyle_ != 0) {
            s.SetBackStyle(1);
        } else {
            s.SetBackStyle(0);
            s.SetMaskColour(back_);
            s.SetMaskPictureFromImage();
        }
    }
    static UINT AlignmentFormat(long alignment) {
        return alignment == 0 ? DT_LEFT : alignment == 2 ? DT_CENTER : DT_RIGHT;
    }

    bool quiet_;
    rt::control::SharedFont font_;
    BackStyleConstants backStyle_ = Transparent;
    rt::control::OleColour fore_ = 0, back_ = 0;
    bool enabled_ = false;
    std::wstring caption_;
    TextAlign alignment_ = vbLeftJustify;
};

}  // namespace tessavo
