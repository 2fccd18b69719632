// nxFrame: a group frame that holds other controls. From the top: a title
// band (flat or a ramp) with the caption and an optional picture (grey
// while disabled), a background below it (flat or a ramp), a border whose
// round corners also shape the window; transparent, only the title, the
// caption, the border and the picture stay. Enabled passes on to every
// control inside; the frame's own window stays enabled.
#pragma once

#include "tessavo/frame/face_base.h"

#include "Tessavo_h.h"

namespace tessavo {

class NxFrame : public FaceBase<_nxFrame, &IID__nxFrame> {
public:
    static const rt::control::ControlClass kClass;
    NxFrame();

    STDMETHODIMP get_BackStyle(BackStyleConstants* v) override { return Out(v, backStyle_); }
    STDMETHODIMP put_BackStyle(BackStyleConstants* v) override;
    STDMETHODIMP put_Caption(BSTR* v) override;
    STDMETHODIMP get_ShowTitle(VARIANT_BOOL* v) override { return OutBool(v, showTitle_); }
    STDMETHODIMP put_ShowTitle(VARIANT_BOOL* v) override { return Store(v, showTitle_, L"ShowTitle"); }
    STDMETHODIMP get_TitleHeight(long* v) override { return Out(v, titleHeight_); }
    STDMETHODIMP put_TitleHeight(long* v) override { return Store(v, titleHeight_, L"TitleHeight"); }
    STDMETHODIMP get_TitleColor1(OLE_COLOR* v) override { return Out(v, title1_); }
    STDMETHODIMP put_TitleColor1(OLE_COLOR* v) override { return Store(v, title1_, L"TitleColor1"); }
    STDMETHODIMP get_TitleColor2(OLE_COLOR* v) override { return Out(v, title2_); }
    STDMETHODIMP put_TitleColor2(OLE_COLOR* v) override { return Store(v, title2_, L"TitleColor2"); }
    STDMETHODIMP get_ShowBackGround(VARIANT_BOOL* v) override { return OutBool(v, showBack_); }
    STDMETHODIMP put_ShowBackGround(VARIANT_BOOL* v) override { return Store(v, showBack_, L"ShowBackGround"); }
    STDMETHODIMP get_TitleGradient(GradientConstants* v) override { return Out(v, titleGradient_); }
    STDMETHODIMP put_TitleGradient(GradientConstants* v) override {
        return Store(v, titleGradient_, L"TitleGradient");
    }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_DisplayBorder(VARIANT_BOOL* v) override { return OutBool(v, displayBorder_); }
    STDMETHODIMP put_DisplayBorder(VARIANT_BOOL* v) override { return Store(v, displayBorder_, L"DisplayBorder"); }
    STDMETHODIMP get_RoundAngle(long* v) override { return Out(v, roundAngle_); }
    STDMETHODIMP put_RoundAngle(long* v) override { return Store(v, roundAngle_, L"RoundAngle"); }
    STDMETHODIMP get_BorderWidth(long* v) override { return Out(v, borderWidth_); }
    STDMETHODIMP put_BorderWidth(long* v) override { return Store(v, borderWidth_, L"BorderWidth"); }
    STDMETHODIMP Refresh() override;

protected:
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Draw() override;

private:
    void SetEnabled(bool on);
    // The border; true when its round outline became the window's shape.
    bool DrawBorder();
    void PlacePicture();

    BackStyleConstants backStyle_ = Opaque;
    long titleHeight_ = 0, roundAngle_ = 0, borderWidth_ = 0;
    rt::control::OleColour title1_ = 0, title2_ = 0;
    GradientConstants titleGradient_ = None;
    bool showTitle_ = false, showBack_ = false, displayBorder_ = false;
};

}  // namespace tessavo
