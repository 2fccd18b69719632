// The design the option button and the check box share: a 13 x 13 glyph
// from a strip of six cells, a caption beside it, a focus rectangle, the
// same properties and stored keys, keyboard and mouse handling. Each class
// gives its user action (select or toggle), its glyph shape, its event
// numbers and the order of its drawing steps.
#pragma once

#include "runtime/control/gdi.h"
#include "runtime/control/ole_font.h"
#include "tessavo/base/scaffold.h"
#include "tessavo/buttons/glyphs.h"

#include "Tessavo_h.h"

namespace tessavo {

// The strip of a shape as a bitmap, made once per process and kept.
HBITMAP GlyphBitmap(GlyphShape shape);

// The caption rectangle (pixels) and DrawText alignment of both controls.
struct CaptionLayout {
    RECT rect;
    UINT format;
};
CaptionLayout LayoutCaption(double scaleWidth, double scaleHeight, int twipsX, int twipsY, int lineHeight,
                            long alignment);

template <typename Itf, const IID* Iid>
class GlyphButton : public Scaffold<Itf, Iid> {
public:
    // ---- members shared by both dispatch interfaces -------------------
    STDMETHODIMP WindowProc(long hwnd, long msg, long wParam, long lParam, long* result) override {
        return this->PublicWindowProc(hwnd, msg, wParam, lParam, result);
    }
    STDMETHODIMP get_hDc(long* v) override { return Out(v, HandleValue(this->surface().hDC())); }
    STDMETHODIMP get_hwnd(long* v) override { return Out(v, HandleValue(this->hWnd())); }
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
    STDMETHODIMP putref_Font(Font* v) override {
        const HRESULT hr = font_.Set(v);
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
    STDMETHODIMP get_Value(CheckValue* v) override { return Out(v, value_); }
    STDMETHODIMP get_Alignment(TextAlign* v) override { return Out(v, alignment_); }
    STDMETHODIMP put_Alignment(TextAlign* v) override {
        if (!v) return E_POINTER;
        alignment_ = *v;
        return Changed(L"Alignment");
    }
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return OutBool(v, this->unRefresh_); }
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override {
        if (!v) return E_POINTER;
        this->unRefresh_ = *v != VARIANT_FALSE;
        this->PropertyChanged(L"UnRefreshControl");
        return S_OK;
    }
    STDMETHODIMP Refresh() override {
        return rt::com::Guard([&] {
            this->RefreshNow();
            return S_OK;
        });
    }

protected:
    struct Design {
        GlyphShape shape;
        bool focusBeforeGlyph;     // the option button draws its focus rectangle first
        bool clearsPicture;        // ... and removes the surface's picture
    };

    GlyphButton(const rt::control::ControlClass& cls, CommonEvents events, Design design)
        : Scaffold<Itf, Iid>(cls, events, LeaveHandling::LeaveSeen),
          design_(design),
          font_([this] {
              this->surface().SetFont(font_.desc());
              this->Repaint();
          }) {}

    // Left press, double-click or Space.
    virtual void UserAction() = 0;

    HRESULT Changed(const wchar_t* name) {
        this->PropertyChanged(name);
        this->Repaint();
        return S_OK;
    }
    HRESULT Invalid() { return rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", *Iid); }

    // The Lets of a new instance (InitProperties), without the loading frame.
    void ApplyNewInstance() {
        SetBack(0xFFFFFF);
        SetBackStyle(1);
        caption_ = L"Caption";
        rt::control::FontDesc f;
        f.name = this->ambient().Font().name;
        font_.SetDesc(f);
        SetFore(0);
        enabled_ = true;
        value_ = 0;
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
    void WriteCommon(rt::control::PropertyWriter& out) {
        out.WriteColour(L"BackColor", back_, 0xC0C0C0);
        out.WriteLong(L"BackStyle", backStyle_, 1);
        out.WriteString(L"Caption", caption_, L"Caption");
        out.WriteFont(L"Font", font_.desc(), this->ambient().Font());
        out.WriteColour(L"ForeColor", fore_, 0);
        out.WriteBool(L"Enabled", enabled_, true);
        out.WriteLong(L"Value", value_, 0);
    }
    void EndRead() {
        this->isLoading_ = false;
        this->RefreshNow();
        this->StartSubclass();
    }

    // ---- drawing ------------------------------------------------------
    void Draw() override {
        rt::control::Surface& s = this->surface();
        s.Cls();
        s.SetMaskPicture(nullptr);
        if (design_.clearsPicture) s.SetPicture(nullptr);
        s.SetForeColour(enabled_ ? fore_ : 0x99A8AC);
        back_ = Translated(back_);
        fore_ = Translated(fore_);
        if (design_.focusBeforeGlyph && hasFocus_) GotFocusHandler();
        DrawGlyph();
        if (!design_.focusBeforeGlyph && hasFocus_) GotFocusHandler();
        const CaptionLayout layout =
            LayoutCaption(s.ScaleWidth(), s.ScaleHeight(), s.scale().twipsPerPixelX,
                          s.scale().twipsPerPixelY, this->GetLineHeight(), alignment_);
        RECT r = layout.rect;
        const int oldMode = SetBkMode(s.hDC(), TRANSPARENT);
        const COLORREF oldColour = SetTextColor(s.hDC(), rt::control::ResolveColour(s.foreColour()));
        DrawTextW(s.hDC(), caption_.c_str(), static_cast<int>(caption_.size()), &r, layout.format);
        SetTextColor(s.hDC(), oldColour);
        SetBkMode(s.hDC(), oldMode);
        ApplyBackStyle();
        this->Present();
    }
    void DrawGlyph() {
        rt::control::Surface& s = this->surface();
        const int cell = GlyphCell(enabled_, value_, this->mouse_.hovering());
        const int y = RoundEven(static_cast<float>((s.ScaleHeight() / s.scale().twipsPerPixelY - kGlyphSize) / 2));
        HDC mem = CreateCompatibleDC(s.hDC());
        if (!mem) return;
        HGDIOBJ old = SelectObject(mem, GlyphBitmap(design_.shape));
        BitBlt(s.hDC(), 0, y, kGlyphSize, kGlyphSize, mem, cell * kGlyphSize, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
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
    void GotFocusHandler() {
        if (!enabled_) {
            this->MoveFocus(true);
            return;
        }
        hasFocus_ = true;
        rt::control::Surface& s = this->surface();
        const int tpx = s.scale().twipsPerPixelX, tpy = s.scale().twipsPerPixelY;
        const int h = this->GetLineHeight();
        const int y = RoundEven((s.ScaleHeight() / tpy - h) / 2);
        const double w = s.TextWidth(caption_);
        RECT r{17, y - 1, RoundEven(w / tpx + 23), y + h + 2};
        DrawFocusRect(s.hDC(), &r);
        ApplyBackStyle();
    }

    // ---- input --------------------------------------------------------
    void LeftPressAction() override { UserAction(); }
    void HoverRepaint() override { this->RefreshNow(); }
    void LeaveRepaint() override { this->RefreshNow(); }
    void OnGotFocus() override {
        GotFocusHandler();
        if (hasFocus_) this->Present();
    }
    void OnLostFocus() override {
        hasFocus_ = false;
        this->Repaint();
    }
    void OnKeyDown(std::int16_t& code, int shift) override {
        switch (code) {
        case VK_SPACE: UserAction(); break;
        case VK_LEFT:
        case VK_UP: this->MoveFocus(false); break;
        case VK_RIGHT:
        case VK_DOWN: this->MoveFocus(true); break;
        default: break;
        }
        this->RefreshNow();
        RaiseKey(*this, this->events_.keyDown, code, shift);
    }

    Design design_;
    rt::control::SharedFont font_;
    BackStyleConstants backStyle_ = Transparent;
    rt::control::OleColour fore_ = 0, back_ = 0;
    bool enabled_ = false;
    long value_ = 0;
    std::wstring caption_;
    bool hasFocus_ = false;
    TextAlign alignment_ = vbLeftJustify;
};

}  // namespace tessavo
