// nxFrame: a group frame that holds other controls. From the top: a title
// band (flat or a ramp) with the caption and an optional picture (grey
// while disabled), a background below it (flat or a ramp), a border whose
// round corners also shape the window; transparent, only the title, the
// caption, the border and the picture stay. Enabled passes on to every
// control inside; the frame's own window stays enabled.
#pragma once

#include <string>
#include <type_traits>

#include "runtime/control/ole_font.h"
#include "tessavo/base/scaffold.h"
#include "tessavo/frame/picture_holder.h"

#include "Tessavo_h.h"

namespace tessavo {

class NxFrame final : public Scaffold<_nxFrame, &IID__nxFrame> {
public:
    static const rt::control::ControlClass kClass;
    NxFrame();

    STDMETHODIMP WindowProc(long hwnd, long msg, long wParam, long lParam, long* result) override {
        return PublicWindowProc(hwnd, msg, wParam, lParam, result);
    }
    STDMETHODIMP get_hDc(long* v) override { return Out(v, HandleValue(surface().hDC())); }
    STDMETHODIMP get_hwnd(long* v) override { return Out(v, HandleValue(hWnd())); }
    STDMETHODIMP get_BackStyle(BackStyleConstants* v) override { return Out(v, backStyle_); }
    STDMETHODIMP put_BackStyle(BackStyleConstants* v) override;
    STDMETHODIMP get_TextPosition(TextAlign* v) override { return Out(v, textPosition_); }
    STDMETHODIMP put_TextPosition(TextAlign* v) override { return Store(v, textPosition_, L"TextPosition"); }
    STDMETHODIMP get_Caption(BSTR* v) override { return OutString(v, caption_); }
    STDMETHODIMP put_Caption(BSTR* v) override;
    STDMETHODIMP get_ShowTitle(VARIANT_BOOL* v) override { return OutBool(v, showTitle_); }
    STDMETHODIMP put_ShowTitle(VARIANT_BOOL* v) override { return Store(v, showTitle_, L"ShowTitle"); }
    STDMETHODIMP get_TitleHeight(long* v) override { return Out(v, titleHeight_); }
    STDMETHODIMP put_TitleHeight(long* v) override { return Store(v, titleHeight_, L"TitleHeight"); }
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, fore_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_TitleColor1(OLE_COLOR* v) override { return Out(v, title1_); }
    STDMETHODIMP put_TitleColor1(OLE_COLOR* v) override { return Store(v, title1_, L"TitleColor1"); }
    STDMETHODIMP get_TitleColor2(OLE_COLOR* v) override { return Out(v, title2_); }
    STDMETHODIMP put_TitleColor2(OLE_COLOR* v) override { return Store(v, title2_, L"TitleColor2"); }
    STDMETHODIMP get_BackColor1(OLE_COLOR* v) override { return Out(v, back1_); }
    STDMETHODIMP put_BackColor1(OLE_COLOR* v) override { return Store(v, back1_, L"BackColor1"); }
    STDMETHODIMP get_BackColor2(OLE_COLOR* v) override { return Out(v, back2_); }
    STDMETHODIMP put_BackColor2(OLE_COLOR* v) override { return Store(v, back2_, L"BackColor2"); }
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font** v) override;
    STDMETHODIMP get_ShowBackGround(VARIANT_BOOL* v) override { return OutBool(v, showBack_); }
    STDMETHODIMP put_ShowBackGround(VARIANT_BOOL* v) override { return Store(v, showBack_, L"ShowBackGround"); }
    STDMETHODIMP get_TitleGradient(GradientConstants* v) override { return Out(v, titleGradient_); }
    STDMETHODIMP put_TitleGradient(GradientConstants* v) override {
        return Store(v, titleGradient_, L"TitleGradient");
    }
    STDMETHODIMP get_BackGradient(GradientConstants* v) override { return Out(v, backGradient_); }
    STDMETHODIMP put_BackGradient(GradientConstants* v) override { return Store(v, backGradient_, L"BackGradient"); }
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return OutBool(v, enabled_); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override { return Out(v, border_); }
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override { return Store(v, border_, L"BorderColor"); }
    STDMETHODIMP get_DisplayBorder(VARIANT_BOOL* v) override { return OutBool(v, displayBorder_); }
    STDMETHODIMP put_DisplayBorder(VARIANT_BOOL* v) override { return Store(v, displayBorder_, L"DisplayBorder"); }
    STDMETHODIMP get_BreakCorner(VARIANT_BOOL* v) override { return OutBool(v, breakCorner_); }
    STDMETHODIMP put_BreakCorner(VARIANT_BOOL* v) override { return Store(v, breakCorner_, L"BreakCorner"); }
    STDMETHODIMP get_Picture(::Picture** v) override { return picture_.Get(v); }
    STDMETHODIMP putref_Picture(::Picture** v) override;
    STDMETHODIMP get_RoundAngle(long* v) override { return Out(v, roundAngle_); }
    STDMETHODIMP put_RoundAngle(long* v) override { return Store(v, roundAngle_, L"RoundAngle"); }
    STDMETHODIMP get_BorderWidth(long* v) override { return Out(v, borderWidth_); }
    STDMETHODIMP put_BorderWidth(long* v) override { return Store(v, borderWidth_, L"BorderWidth"); }
    STDMETHODIMP get_PictureAlignment(PictureAlignment* v) override { return Out(v, pictureAlignment_); }
    STDMETHODIMP put_PictureAlignment(PictureAlignment* v) override {
        return Store(v, pictureAlignment_, L"PictureAlignment");
    }
    STDMETHODIMP get_DisplayPicture(VARIANT_BOOL* v) override { return OutBool(v, displayPicture_); }
    STDMETHODIMP put_DisplayPicture(VARIANT_BOOL* v) override { return Store(v, displayPicture_, L"DisplayPicture"); }
    STDMETHODIMP get_PictureOffsetX(long* v) override { return Out(v, offsetX_); }
    STDMETHODIMP put_PictureOffsetX(long* v) override { return Store(v, offsetX_, L"PictureOffsetX"); }
    STDMETHODIMP get_PictureOffsetY(long* v) override { return Out(v, offsetY_); }
    STDMETHODIMP put_PictureOffsetY(long* v) override { return Store(v, offsetY_, L"PictureOffsetY"); }
    STDMETHODIMP get_GrayPictureWhenDisabled(VARIANT_BOOL* v) override { return OutBool(v, grayWhenDisabled_); }
    STDMETHODIMP put_GrayPictureWhenDisabled(VARIANT_BOOL* v) override {
        return Store(v, grayWhenDisabled_, L"GrayPictureWhenDisabled");
    }
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return OutBool(v, unRefresh_); }
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override;
    STDMETHODIMP Refresh() override;

protected:
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Draw() override;

private:
    template <typename T, typename V>
    HRESULT Store(V* v, T& field, const wchar_t* name) {
        if (!v) return E_POINTER;
        if constexpr (std::is_same_v<V, VARIANT_BOOL>) field = *v != VARIANT_FALSE;
        else field = static_cast<T>(*v);
        return Changed(name);
    }
    HRESULT Changed(const wchar_t* name) {
        PropertyChanged(name);
        Repaint();
        return S_OK;
    }
    void SetEnabled(bool on);
    // The border; true when its round outline became the window's shape.
    bool DrawBorder();
    void PlacePicture();

    rt::control::SharedFont font_;
    PictureHolder picture_;
    std::wstring caption_;
    BackStyleConstants backStyle_ = Opaque;
    TextAlign textPosition_ = vbCenter;
    long titleHeight_ = 0, roundAngle_ = 0, borderWidth_ = 0, offsetX_ = 0, offsetY_ = 0;
    rt::control::OleColour fore_ = 0, title1_ = 0, title2_ = 0, back1_ = 0, back2_ = 0, border_ = 0;
    GradientConstants titleGradient_ = None, backGradient_ = None;
    PictureAlignment pictureAlignment_ = PictureAlignment_Left_Justify;
    bool showTitle_ = false, showBack_ = false, enabled_ = false, displayBorder_ = false, breakCorner_ = false;
    bool displayPicture_ = false, grayWhenDisabled_ = false;
};

}  // namespace tessavo
