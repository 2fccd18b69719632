// The members the frame and the push buttons share, on their different
// dispatch interfaces: WindowProc, hDc, hwnd, the caption's text position
// and colour, the font, the face colours and gradient, Enabled (read), the
// border's colour and round corners, the picture with its alignment,
// offsets and grey copy, and UnRefreshControl. A Let stores the value,
// tells the container and repaints; an object that is no picture or no font
// is refused with an error. UnRefreshControl is only stored.
#pragma once

#include <string>
#include <type_traits>

#include "runtime/control/ole_font.h"
#include "tessavo/base/scaffold.h"
#include "tessavo/frame/picture_holder.h"

#include "Tessavo_h.h"

namespace tessavo {

// The property layer shared by the frame and the push buttons: each getter copies a field out, and
// each plain setter goes through Store, which writes the field and then calls Changed to notify
// the container and repaint. Subclasses add put_Caption, put_Enabled and their own fields, and
// call InitPicture, ReadPicturePlacement and WritePicturePlacement from their load and save paths.
template <typename Itf, const IID* Iid>
class FaceBase : public WindowScaffold<Itf, Iid> {
public:
    STDMETHODIMP get_TextPosition(TextAlign* v) override { return Out(v, textPosition_); }
    STDMETHODIMP put_TextPosition(TextAlign* v) override { return Store(v, textPosition_, L"TextPosition"); }
    STDMETHODIMP get_Caption(BSTR* v) override { return OutString(v, caption_); }
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, fore_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override {
        if (!v) return E_POINTER;
        fore_ = *v;
        // The surface gets the colour at once, so the next text drawn uses it even before Changed
        // repaints.
        this->surface().SetForeColour(*v);
        return Changed(L"ForeColor");
    }
    STDMETHODIMP get_BackColor1(OLE_COLOR* v) override { return Out(v, back1_); }
    STDMETHODIMP put_BackColor1(OLE_COLOR* v) override { return Store(v, back1_, L"BackColor1"); }
    STDMETHODIMP get_BackColor2(OLE_COLOR* v) override { return Out(v, back2_); }
    STDMETHODIMP put_BackColor2(OLE_COLOR* v) override { return Store(v, back2_, L"BackColor2"); }
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font** v) override {
        if (!v) return E_POINTER;
        const HRESULT hr = font_.Set(*v);
        // The error carries this interface's IID, so the caller sees which control refused the
        // object.
        if (FAILED(hr)) return rt::com::Error(hr, L"Not a font", *Iid);
        // No Repaint here: the callback given to font_ in the constructor sets the surface font
        // and repaints.
        this->PropertyChanged(L"Font");
        return S_OK;
    }
    STDMETHODIMP get_BackGradient(GradientConstants* v) override { return Out(v, backGradient_); }
    STDMETHODIMP put_BackGradient(GradientConstants* v) override { return Store(v, backGradient_, L"BackGradient"); }
    // Only the getter lives here; each subclass supplies its own put_Enabled.
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return OutBool(v, enabled_); }
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override { return Out(v, border_); }
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override { return Store(v, border_, L"BorderColor"); }
    STDMETHODIMP get_BreakCorner(VARIANT_BOOL* v) override { return OutBool(v, breakCorner_); }
    STDMETHODIMP put_BreakCorner(VARIANT_BOOL* v) override { return Store(v, breakCorner_, L"BreakCorner"); }
    STDMETHODIMP get_Picture(::Picture** v) override { return picture_.Get(v); }
    STDMETHODIMP putref_Picture(::Picture** v) override {
        if (!v) return E_POINTER;
        return rt::com::Guard([&]() -> HRESULT {
            const HRESULT hr = picture_.Set(*v);
            // An invalid picture and any other failure get different messages; on success Changed
            // notifies and repaints.
            if (hr == CTL_E_INVALIDPICTURE) return rt::com::Error(hr, L"Not a picture", *Iid);
            if (FAILED(hr)) return rt::com::Error(hr, L"Invalid property value", *Iid);
            return Changed(L"Picture");
        });
    }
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
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return OutBool(v, this->unRefresh_); }
    // Goes to the scaffold's PutUnRefresh rather than Store, so no Changed or repaint follows
    // here.
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override { return this->PutUnRefresh(v); }

protected:
    FaceBase(const rt::control::ControlClass& cls, CommonEvents events, LeaveHandling leave)
        : WindowScaffold<Itf, Iid>(cls, events, leave), font_([this] {
              this->surface().SetFont(font_.desc());
              this->Repaint();
          }) {}

    // A Let of a plain stored property: the value, then Changed.
    template <typename T, typename V>
    HRESULT Store(V* v, T& field, const wchar_t* name) {
        if (!v) return E_POINTER;
        // Any nonzero VARIANT_BOOL counts as true, so 1 gives true just as VARIANT_TRUE (-1) does.
        if constexpr (std::is_same_v<V, VARIANT_BOOL>) field = *v != VARIANT_FALSE;
        else field = static_cast<T>(*v);
        return Changed(name);
    }
    // Always returns S_OK; every Let that reaches it notifies the container before repainting.
    HRESULT Changed(const wchar_t* name) {
        this->PropertyChanged(name);
        this->Repaint();
        return S_OK;
    }

    // No picture, placed by the defaults.
    void InitPicture() {
        // The result of Set is not checked here.
        picture_.Set(nullptr);
        pictureAlignment_ = PictureAlignment_Left_Justify;
        displayPicture_ = true;
        offsetX_ = offsetY_ = 0;
        grayWhenDisabled_ = true;
    }
    // The stored keys of the picture's placement, in their stored order.
    void ReadPicturePlacement(rt::control::PropertyReader& in) {
        // The defaults are alignment 0, display on, offsets 0 and grey on; the keys are read in
        // the order WritePicturePlacement writes them.
        pictureAlignment_ = static_cast<PictureAlignment>(in.ReadLong(L"PictureAlignment", 0));
        displayPicture_ = in.ReadBool(L"DisplayPicture", true);
        offsetX_ = in.ReadLong(L"PictureOffsetX", 0);
        offsetY_ = in.ReadLong(L"PictureOffsetY", 0);
        grayWhenDisabled_ = in.ReadBool(L"GrayPictureWhenDisabled", true);
    }
    void WritePicturePlacement(rt::control::PropertyWriter& out) {
        // Each write passes the same default that ReadPicturePlacement uses for that key.
        out.WriteLong(L"PictureAlignment", pictureAlignment_, 0);
        out.WriteBool(L"DisplayPicture", displayPicture_, true);
        out.WriteLong(L"PictureOffsetX", offsetX_, 0);
        out.WriteLong(L"PictureOffsetY", offsetY_, 0);
        out.WriteBool(L"GrayPictureWhenDisabled", grayWhenDisabled_, true);
    }

    rt::control::SharedFont font_;
    PictureHolder picture_;
    std::wstring caption_;
    TextAlign textPosition_ = vbCenter;
    rt::control::OleColour fore_ = 0, back1_ = 0, back2_ = 0, border_ = 0;
    GradientConstants backGradient_ = None;
    PictureAlignment pictureAlignment_ = PictureAlignment_Left_Justify;
    long offsetX_ = 0, offsetY_ = 0;
    // These defaults hold until a subclass's load path sets them.
    bool enabled_ = false, breakCorner_ = false, displayPicture_ = false, grayWhenDisabled_ = false;
};

}  // namespace tessavo
