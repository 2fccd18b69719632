// The control half both picture-strip boxes share: the strip box, the
// enabled state, the caption font and hover polling, with the members whose
// behaviour is the same in both (caption, colours, font, strip, alignment).
// Each box says which frame its state shows (StateFrame, HoverFrame).
#pragma once

#include "kaldrien/input/common.h"
#include "kaldrien/input/strip_box.h"
#include "runtime/control/control.h"

namespace kaldrien {

template <typename Itf, const IID* Iid>
class StripControl : public rt::control::ControlOf<Itf, Iid> {
protected:
    StripControl(const rt::control::ControlClass& cls, int pictureId, int captionHeightTwips, bool wrap)
        : rt::control::ControlOf<Itf, Iid>(cls),
          box_(pictureId, captionHeightTwips, wrap),
          font_([this](const rt::control::FontDesc& f) {
              this->surface().SetFont(f);
              Redraw();
          }),
          hover_(100, [this](bool inside, POINT p) { HoverTick(inside, p); }) {}

    virtual int StateFrame() const = 0;              // for the state and enabled state
    virtual int HoverFrame(bool inside) const = 0;   // while polling
    virtual DISPID LeaveEvent() const = 0;

    void Resize() override {
        ApplyEnabled();
        box_.Layout(this->surface());
        Redraw();
    }
    void Show() override { ApplyEnabled(); }
    void Paint() override { box_.Paint(this->surface()); }

    void Redraw() {
        Paint();
        this->Refresh();
    }
    void ShowFrame(int frame) {
        box_.frame = frame;
        Redraw();
    }
    void ApplyEnabled() {
        if (this->hWnd()) EnableWindow(this->hWnd(), enabled_);
    }
    void SetEnabled(bool on) {
        enabled_ = on;
        ApplyEnabled();
        if (!on) hover_.Stop();   // no hover look while disabled
        ShowFrame(StateFrame());
    }

    // ---- members alike in both boxes ----
    HRESULT LetEnabled(VARIANT_BOOL* v) {
        if (!v) return E_POINTER;
        SetEnabled(*v != VARIANT_FALSE);
        this->PropertyChanged(L"Enabled");
        return S_OK;
    }
    HRESULT LetCaption(BSTR* v) {
        if (!v) return E_POINTER;
        return rt::com::Guard([&] {
            box_.caption = InString(v);
            Redraw();
            this->PropertyChanged(L"Caption");
            return S_OK;
        });
    }
    // The surface, the box and the strip's background.
    HRESULT LetBackColor(OLE_COLOR* v) {
        if (!v) return E_POINTER;
        const bool ok = rt::control::IsValidOleColour(*v);
        if (ok) {
            box_.boxBack = *v;
            this->surface().SetBackColour(*v);
            box_.stripBack = *v;
            Redraw();
        }
        this->PropertyChanged(L"BackColor");
        return ok ? S_OK : InvalidValue(*Iid);
    }
    HRESULT LetForeColor(OLE_COLOR* v) {
        if (!v) return E_POINTER;
        const bool ok = this->surface().SetForeColour(*v);
        if (ok) Redraw();
        this->PropertyChanged(L"ForeColor");
        return ok ? S_OK : InvalidValue(*Iid);
    }
    HRESULT SetFontObject(Font* v) {
        const HRESULT hr = font_.Set(v);
        this->PropertyChanged(L"Font");
        return SUCCEEDED(hr) ? S_OK : rt::com::Error(hr, L"Not a font", *Iid);
    }
    HRESULT SetStrip(Picture* v, const wchar_t* name) {
        const HRESULT hr = box_.SetPicture(v);
        if (SUCCEEDED(hr)) Redraw();
        this->PropertyChanged(name);
        if (SUCCEEDED(hr)) return S_OK;
        return rt::com::Error(hr, hr == E_INVALIDARG ? L"Not a picture" : L"Invalid property value", *Iid);
    }
    HRESULT LetAlignment(long* v, const wchar_t* name) {
        if (!v) return E_POINTER;
        box_.Align(this->surface(), *v);
        Redraw();
        this->PropertyChanged(name);
        return S_OK;
    }

    // A mouse move over a part that polls.
    void StartHover() { hover_.Start(this->hWnd()); }

    StripBox box_;
    bool enabled_ = true;
    ControlFont font_;

private:
    void HoverTick(bool inside, POINT cursor) {
        if (!enabled_) {   // disabled meanwhile: no hover look, no hover events
            hover_.Stop();
            return;
        }
        const int frame = HoverFrame(inside);
        if (frame != box_.frame) ShowFrame(frame);
        if (inside) return;
        hover_.Stop();
        RaisePoint(*this, LeaveEvent(), cursor);
    }

    HoverPoll hover_;
};

}  // namespace kaldrien
