// The design the option button and the check box share: a 13 x 13 glyph
// from a strip of six cells, a caption beside it, a focus rectangle, the
// same properties and stored keys, keyboard and mouse handling. Each class
// gives its user action (select or toggle), its glyph shape, its event
// numbers and the order of its drawing steps.
#pragma once

#include "tessavo/base/captioned.h"
#include "tessavo/buttons/glyphs.h"

namespace tessavo {

// The strip of a shape as a bitmap, made once per process and kept.
HBITMAP GlyphBitmap(GlyphShape shape);

// The caption rectangle (pixels) and DrawText alignment of both controls.
struct CaptionLayout {
    RECT rect;
    UINT format;
};
CaptionLayout LayoutCaption(double scaleWidth, double scaleHeight, double twipsX, double twipsY, int lineHeight,
                            long alignment);

template <typename Itf, const IID* Iid>
class GlyphButton : public Captioned<Itf, Iid> {
public:
    STDMETHODIMP get_Value(CheckValue* v) override { return Out(v, value_); }

protected:
    struct Design {
        GlyphShape shape;
        bool focusBeforeGlyph;     // the option button draws its focus rectangle first
        bool clearsPicture;        // ... and removes the surface's picture
    };

    GlyphButton(const rt::control::ControlClass& cls, CommonEvents events, Design design)
        : Captioned<Itf, Iid>(cls, events, LeaveHandling::LeaveSeen, true), design_(design) {
        this->SetKeyInterest(DLGC_WANTARROWS);   // arrows move the focus our way
    }

    // Left press, double-click or Space.
    virtual void UserAction() = 0;

    void ApplyNewInstance() {
        Captioned<Itf, Iid>::ApplyNewInstance();
        value_ = 0;
    }
    void WriteCommon(rt::control::PropertyWriter& out) {
        for (const wchar_t* key : {L"BackColor", L"BackStyle", L"Caption", L"Font", L"ForeColor", L"Enabled"})
            this->WriteKey(out, key);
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
        this->BeginDraw();
        if (design_.clearsPicture) s.SetPicture(nullptr);
        if (design_.focusBeforeGlyph && hasFocus_) GotFocusHandler();
        DrawGlyph();
        if (!design_.focusBeforeGlyph && hasFocus_) GotFocusHandler();
        const CaptionLayout layout =
            LayoutCaption(s.ScaleWidth(), s.ScaleHeight(), s.scale().twipsPerPixelX,
                          s.scale().twipsPerPixelY, this->GetLineHeight(), this->alignment_);
        this->DrawCaption(layout.rect, layout.format);
        this->ApplyBackStyle();
        this->Present();
    }
    void DrawGlyph() {
        rt::control::Surface& s = this->surface();
        const int cell = GlyphCell(this->enabled_, value_, this->mouse_.hovering());
        const int y = GlyphTop(s.ScaleHeight(), s.scale().twipsPerPixelY);
        HDC mem = CreateCompatibleDC(s.hDC());
        if (!mem) return;
        HGDIOBJ old = SelectObject(mem, GlyphBitmap(design_.shape));
        BitBlt(s.hDC(), 0, y, kGlyphSize, kGlyphSize, mem, cell * kGlyphSize, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    void GotFocusHandler() {
        if (!this->enabled_) {
            this->MoveFocus(true);
            return;
        }
        hasFocus_ = true;
        rt::control::Surface& s = this->surface();
        const rt::control::PixelRect f = FocusPixels(s.ScaleHeight(), s.TextWidth(this->caption_),
                                                     s.scale().twipsPerPixelX, s.scale().twipsPerPixelY,
                                                     this->GetLineHeight());
        RECT r{f.left, f.top, f.right, f.bottom};
        DrawFocusRect(s.hDC(), &r);
        this->ApplyBackStyle();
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
    long value_ = 0;
    bool hasFocus_ = false;
};

}  // namespace tessavo
