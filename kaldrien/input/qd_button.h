// Qd_Button: a push button painted row by row with a gradient in one of four
// looks, with an icon, a caption with its access key and a two-ring border.
#pragma once

#include "Kaldrien_h.h"
#include "kaldrien/input/button_layout.h"
#include "kaldrien/input/common.h"
#include "runtime/control/control.h"

namespace kaldrien {

// The button control. Its members read and write the fields below, and most visible changes pass
// through Repaint or OverlayTwice.
class QdButton : public rt::control::ControlOf<_Qd_Button, &IID__Qd_Button> {
public:
    static const rt::control::ControlClass kClass;
    QdButton();

    STDMETHODIMP get_Caption(BSTR* v) override;
    STDMETHODIMP put_Caption(BSTR* v) override;
    STDMETHODIMP textX(VARIANT* result) override;
    STDMETHODIMP textY(VARIANT* result) override;
    STDMETHODIMP DrawControlUP(long* icoSize, VARIANT* result) override;
    STDMETHODIMP get_Font(Font** v) override;
    STDMETHODIMP putref_Font(Font* v) override;
    STDMETHODIMP get_FillColor(OLE_COLOR* v) override { return Out(v, fill_); }
    STDMETHODIMP put_FillColor(OLE_COLOR* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return Out(v, Bool(enabled_)); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_hWnd(long* v) override { return Out(v, Handle32(hWnd())); }
    STDMETHODIMP get_Icon(Picture** v) override;
    STDMETHODIMP putref_Icon(Picture* v) override;
    STDMETHODIMP get_IconAlign(isbAlign* v) override { return Out(v, iconAlign_); }
    STDMETHODIMP put_IconAlign(isbAlign* v) override;
    STDMETHODIMP get_CaptionAlign(isbAlign* v) override { return Out(v, captionAlign_); }
    STDMETHODIMP put_CaptionAlign(isbAlign* v) override;
    STDMETHODIMP get_IconSize(long* v) override;
    STDMETHODIMP put_IconSize(long* v) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Show() override;
    // A press of the caption's access key raises Click, as a mouse click does.
    void AccessKeyPress(short) override { Raise(1); }

    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnMouseUp(const rt::control::MouseArgs& a) override;
    void OnMouseMove(const rt::control::MouseArgs& a) override;
    void OnClick() override { Raise(1); }

private:
    void PaintRows(const std::vector<FaceRow>& rows);
    void Overlay(long& icoSize);
    void OverlayTwice();             // as through reading IconSize, then directly
    void Repaint(ButtonLook look);   // the look, then the overlay twice
    void HoverTick(bool inside, POINT cursor);
    void ApplyEnabled();

    // Also the source of the access keys, through FindAccessKey.
    std::wstring caption_;
    rt::control::StoredPicture icon_;
    rt::control::StoredPicture back_;   // the surface's picture, as read
    // iconSize_ is in pixels; Overlay turns a copy into twips by multiplying it by 15.
    long iconAlign_ = 0, captionAlign_ = 0, iconSize_ = 16;
    // The caption's text colour, set only when valid.
    rt::control::OleColour fill_ = 0;
    bool enabled_ = true;
    // Declared after the fields, and so constructed after them; its callback changes the surface's
    // font.
    ControlFont font_;
    // Constructed last. Its tick calls HoverTick, which reads enabled_ and the surface.
    HoverPoll hover_;
};

}  // namespace kaldrien
