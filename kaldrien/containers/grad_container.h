// ucGradContainer: a container of other controls with a gradient header
// (caption, icon) over a gradient body, rounded corners and a border. It
// collapses to its header and expands back (by method or by a double-click
// on the header), can be dragged by its header, offers twelve colour themes
// and, transparent, shows its container's image under itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kaldrien/input/common.h"
#include "runtime/com/ptr.h"
#include "runtime/control/control.h"

#include "Kaldrien_h.h"

namespace kaldrien {

// The get_/put_ pairs expose the stored fields below. Show and Paint both run DrawContainer, so
// every repaint draws the whole surface again from those fields.
class ucGradContainer : public rt::control::ControlOf<_ucGradContainer, &IID__ucGradContainer> {
public:
    // One static descriptor shared by every instance of the control.
    static const rt::control::ControlClass kClass;
    ucGradContainer();

    // Setters receive the new value through a pointer, like the getters. The shared helpers
    // SetColour, Store and SetAngle take a const pointer to match.
    STDMETHODIMP get_AutoResize(VARIANT_BOOL* v) override;
    STDMETHODIMP put_AutoResize(VARIANT_BOOL* v) override;
    STDMETHODIMP get_AutoResizeOn(AutoResizeEvent* v) override;
    STDMETHODIMP put_AutoResizeOn(AutoResizeEvent* v) override;
    STDMETHODIMP get_BackAngle(float* v) override;
    STDMETHODIMP put_BackAngle(float* v) override;
    STDMETHODIMP get_BackColor1(OLE_COLOR* v) override;
    STDMETHODIMP put_BackColor1(OLE_COLOR* v) override;
    STDMETHODIMP get_BackColor2(OLE_COLOR* v) override;
    STDMETHODIMP put_BackColor2(OLE_COLOR* v) override;
    STDMETHODIMP get_BackMiddleOut(VARIANT_BOOL* v) override;
    STDMETHODIMP put_BackMiddleOut(VARIANT_BOOL* v) override;
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override;
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override;
    STDMETHODIMP get_BorderWidth(short* v) override;
    STDMETHODIMP put_BorderWidth(short* v) override;
    STDMETHODIMP get_Caption(BSTR* v) override;
    STDMETHODIMP put_Caption(BSTR* v) override;
    STDMETHODIMP get_CaptionAlignment(enum CaptionAlignment* v) override;
    STDMETHODIMP put_CaptionAlignment(enum CaptionAlignment* v) override;
    STDMETHODIMP get_CaptionColor(OLE_COLOR* v) override;
    STDMETHODIMP put_CaptionColor(OLE_COLOR* v) override;
    STDMETHODIMP get_CaptionFont(Font** v) override;
    // Font and picture properties are set by reference through putref_, so the control is given an
    // object rather than a copied value.
    STDMETHODIMP putref_CaptionFont(Font* v) override;
    STDMETHODIMP get_CurveBottomLeft(long* v) override;
    STDMETHODIMP put_CurveBottomLeft(long* v) override;
    STDMETHODIMP get_CurveBottomRight(long* v) override;
    STDMETHODIMP put_CurveBottomRight(long* v) override;
    STDMETHODIMP get_CurveTopLeft(long* v) override;
    STDMETHODIMP put_CurveTopLeft(long* v) override;
    STDMETHODIMP get_CurveTopRight(long* v) override;
    STDMETHODIMP put_CurveTopRight(long* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    // No put_Expanded is declared; ExpandContainer and CollapseContainer change the state instead.
    STDMETHODIMP get_Expanded(VARIANT_BOOL* v) override;
    STDMETHODIMP get_HeaderAngle(float* v) override;
    STDMETHODIMP put_HeaderAngle(float* v) override;
    STDMETHODIMP get_HeaderColor1(OLE_COLOR* v) override;
    STDMETHODIMP put_HeaderColor1(OLE_COLOR* v) override;
    STDMETHODIMP get_HeaderColor2(OLE_COLOR* v) override;
    STDMETHODIMP put_HeaderColor2(OLE_COLOR* v) override;
    STDMETHODIMP get_HeaderHeight(long* v) override;
    STDMETHODIMP put_HeaderHeight(long* v) override;
    STDMETHODIMP get_Icon(Picture** v) override;
    STDMETHODIMP putref_Icon(Picture* v) override;
    STDMETHODIMP get_HeaderMiddleOut(VARIANT_BOOL* v) override;
    STDMETHODIMP put_HeaderMiddleOut(VARIANT_BOOL* v) override;
    STDMETHODIMP get_HeaderVisible(VARIANT_BOOL* v) override;
    STDMETHODIMP put_HeaderVisible(VARIANT_BOOL* v) override;
    STDMETHODIMP get_IconSize(IconSizeEnum* v) override;
    STDMETHODIMP put_IconSize(IconSizeEnum* v) override;
    STDMETHODIMP get_Theme(XPThemes* v) override;
    STDMETHODIMP put_Theme(XPThemes* v) override;
    STDMETHODIMP get_Movable(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Movable(VARIANT_BOOL* v) override;
    STDMETHODIMP get_IconAlignment(IconAlignmentOptions* v) override;
    STDMETHODIMP put_IconAlignment(IconAlignmentOptions* v) override;
    STDMETHODIMP get_Transparent(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Transparent(VARIANT_BOOL* v) override;
    STDMETHODIMP get_hWnd(long* v) override;
    STDMETHODIMP get_hDc(long* v) override;
    STDMETHODIMP get_Picture(Picture** v) override;
    STDMETHODIMP putref_Picture(Picture* v) override;
    STDMETHODIMP ExpandContainer() override;
    STDMETHODIMP CollapseContainer() override;
    STDMETHODIMP Refresh() override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Show() override { DrawContainer(); }
    void Paint() override { DrawContainer(); }
    // Receives raw window messages as well as the mouse and key hooks below.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // A header drag spans a down, several moves and an up. Whatever must last between those calls
    // is kept in the run-time fields.
    void OnMouseDown(const rt::control::MouseArgs& m) override;
    void OnMouseUp(const rt::control::MouseArgs& m) override;
    void OnMouseMove(const rt::control::MouseArgs& m) override;
    void OnClick() override;
    void OnDblClick() override;
    // keyCode and keyAscii are non-const references, so a handler may change or clear the key.
    void OnKeyDown(std::int16_t& keyCode, int shift) override;
    void OnKeyPress(std::int16_t& keyAscii) override;
    void OnKeyUp(std::int16_t& keyCode, int shift) override;

private:
    // Drawing.
    void DrawContainer();
    void Redraw();                  // DrawContainer, then the image to the screen
    void ResizeTo(int heightTwips); // a height change that always repaints
    // DrawContainer's parts. Each one draws into the control's own image, not straight to the
    // screen.
    void DrawBody();
    void DrawHeader();
    void DrawBorder();
    // Used when Transparent is set. containerDC_ holds the device context this copy reads from.
    void CopyContainerBackground();
    // The result goes into gradientPixels_, whose buffer is reused from one call to the next.
    void DrawGradient(int x, int y, int w, int h, rt::control::OleColour c1, rt::control::OleColour c2,
                      float angle, bool middleOut);
    // theme_ selects a row of gradient::ThemeColours, which accepts only 0 to 11.
    void ApplyTheme();
    void SetCaptionFontDesc(const rt::control::FontDesc& f);

    // Setters' shared steps.
    HRESULT SetColour(rt::control::OleColour& field, const OLE_COLOR* v, const wchar_t* name);
    // T is the field type and V is the COM type it arrives as, for example a VARIANT_BOOL stored
    // into a bool. repaint chooses whether the change redraws.
    template <typename T, typename V>
    HRESULT Store(T& field, const V* v, const wchar_t* name, bool repaint);
    HRESULT SetAngle(float& field, const float* v, const wchar_t* name);
    HRESULT SetPicture(rt::control::StoredPicture& field, Picture* v, const wchar_t* name);
    void DoubleClicked();

    // Stored properties.
    float headerAngle_ = 90, backAngle_ = 90;
    // gradient::IconPlace reads 0 as the icon's own size; any other value sizes the icon from
    // headerHeight_.
    long iconSize_ = 0;
    rt::control::OleColour header2_ = 0, header1_ = 0, back2_ = 0, back1_ = 0, border_ = 0, captionColour_ = 0;
    std::wstring caption_;
    // gradient::CaptionPlace reads 2 as centred and 0 as left; other values place the caption at
    // the right.
    long captionAlignment_ = 0;
    // The icon's size and the caption's vertical centre are both derived from this height.
    long headerHeight_ = 25;
    ControlFont captionFont_;
    bool captionFontSet_ = true;   // false: set to Nothing, no header drawn
    bool quietFont_ = false;       // our own change of the font object
    rt::control::StoredPicture icon_;
    bool enabled_ = false;
    // The icon's offset from the side grows with this width.
    short borderWidth_ = 1;
    bool backMiddleOut_ = true, headerMiddleOut_ = true, headerVisible_ = true;
    long curveTopLeft_ = 0, curveTopRight_ = 0, curveBottomLeft_ = 0, curveBottomRight_ = 0;
    long theme_ = 0;
    bool expanded_ = true;
    bool autoResize_ = true;
    // Holds an AutoResizeEvent value.
    long autoResizeOn_ = 1;
    bool movable_ = false;
    // 0 puts the icon at the left; other values put it at the right.
    long iconAlignment_ = 0;
    bool transparent_ = false;
    rt::control::StoredPicture picture_;
    long savedHeight_ = 0;   // twips, the height before the latest collapse

    // Run-time state.
    float lastY_ = 0;
    // The mouse button from the latest button-down.
    short lastButton_ = 0;
    bool buttonIsDown_ = false;
    HDC containerDC_ = nullptr;   // found by the latest transparent paint
    IPicture* shownPicture_ = nullptr;   // the picture the surface has as its background
    int resizes_ = 0;
    std::vector<std::uint32_t> gradientPixels_;   // DrawGradient's, kept for the next drawing
};

}  // namespace kaldrien
