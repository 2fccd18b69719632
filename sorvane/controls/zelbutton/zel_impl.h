// The zelbutton class: state, members and drawing (zelbutton.cpp holds the
// interface, lifecycle and input; zel_draw.cpp the primitives, layout and
// pictures; zel_looks.cpp the fourteen looks).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/control/control.h"
#include "runtime/control/ole_font.h"
#include "runtime/control/subclass.h"
#include "sorvane/controls/button_common.h"
#include "sorvane/controls/zelbutton/zel_logic.h"
#include "sorvane/controls/zelbutton/zelbutton.h"

#include "Zelbutton_h.h"

namespace sorvane::zel {

using rt::control::OleColour;

class Zelbutton : public rt::control::ControlOf<_zelbutton, &IID__zelbutton> {
public:
    Zelbutton();
    ~Zelbutton() override;

    // ---- _zelbutton ----
    STDMETHODIMP Subclass_WndProc(VARIANT_BOOL bBefore, VARIANT_BOOL* bHandled, long* lReturn, long* lHwnd,
                                  long* uMsg, long* wParam, long* lParam) override;
    STDMETHODIMP SetPopupMenu(VARIANT* Menu, long* Align, VARIANT Flags, VARIANT DefaultMenu) override;
    STDMETHODIMP UnsetPopupMenu() override;
    STDMETHODIMP OpenWebsite(BSTR sAddress) override;
    STDMETHODIMP About() override;
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP put_BackColor(OLE_COLOR v) override;
    STDMETHODIMP get_ButtonStyle(long* v) override;
    STDMETHODIMP put_ButtonStyle(long v) override;
    STDMETHODIMP get_Caption(BSTR* v) override;
    STDMETHODIMP put_Caption(BSTR v) override;
    STDMETHODIMP get_CaptionAlign(long* v) override;
    STDMETHODIMP put_CaptionAlign(long v) override;
    STDMETHODIMP get_DropDownSymbol(long* v) override;
    STDMETHODIMP put_DropDownSymbol(long v) override;
    STDMETHODIMP get_DropDownSeparator(VARIANT_BOOL* v) override;
    STDMETHODIMP put_DropDownSeparator(VARIANT_BOOL v) override;
    STDMETHODIMP get_DisabledPictureMode(long* v) override;
    STDMETHODIMP put_DisabledPictureMode(long v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL v) override;
    STDMETHODIMP get_Font(IFontDisp** v) override;
    STDMETHODIMP putref_Font(IFontDisp* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP put_ForeColor(OLE_COLOR v) override;
    STDMETHODIMP get_ForeColorHover(OLE_COLOR* v) override;
    STDMETHODIMP put_ForeColorHover(OLE_COLOR v) override;
    STDMETHODIMP get_HandPointer(VARIANT_BOOL* v) override;
    STDMETHODIMP put_HandPointer(VARIANT_BOOL v) override;
    STDMETHODIMP get_hWnd(long* v) override;
    STDMETHODIMP get_MaskColor(OLE_COLOR* v) override;
    STDMETHODIMP put_MaskColor(OLE_COLOR v) override;
    STDMETHODIMP get_Mode(long* v) override;
    STDMETHODIMP put_Mode(long v) override;
    STDMETHODIMP get_MouseIcon(IPictureDisp** v) override;
    STDMETHODIMP putref_MouseIcon(IPictureDisp* v) override;
    STDMETHODIMP get_MousePointer(short* v) override;
    STDMETHODIMP put_MousePointer(short v) override;
    STDMETHODIMP get_PictureNormal(IPictureDisp** v) override;
    STDMETHODIMP putref_PictureNormal(IPictureDisp* v) override;
    STDMETHODIMP get_PictureHot(IPictureDisp** v) override;
    STDMETHODIMP putref_PictureHot(IPictureDisp* v) override;
    STDMETHODIMP get_PictureDown(IPictureDisp** v) override;
    STDMETHODIMP putref_PictureDown(IPictureDisp* v) override;
    STDMETHODIMP get_PictureAlign(long* v) override;
    STDMETHODIMP put_PictureAlign(long v) override;
    STDMETHODIMP get_PictureShadow(VARIANT_BOOL* v) override;
    STDMETHODIMP put_PictureShadow(VARIANT_BOOL v) override;
    STDMETHODIMP get_PictureEffectOnOver(long* v) override;
    STDMETHODIMP put_PictureEffectOnOver(long v) override;
    STDMETHODIMP get_PictureEffectOnDown(long* v) override;
    STDMETHODIMP put_PictureEffectOnDown(long v) override;
    STDMETHODIMP get_PicturePushOnHover(VARIANT_BOOL* v) override;
    STDMETHODIMP put_PicturePushOnHover(VARIANT_BOOL v) override;
    STDMETHODIMP get_PictureOpacity(unsigned char* v) override;
    STDMETHODIMP put_PictureOpacity(unsigned char v) override;
    STDMETHODIMP get_PictureOpacityOnOver(unsigned char* v) override;
    STDMETHODIMP put_PictureOpacityOnOver(unsigned char v) override;
    STDMETHODIMP get_RightToLeft(VARIANT_BOOL* v) override;
    STDMETHODIMP put_RightToLeft(VARIANT_BOOL v) override;
    STDMETHODIMP get_CaptionEffects(long* v) override;
    STDMETHODIMP put_CaptionEffects(long v) override;
    STDMETHODIMP get_ShowFocusRect(VARIANT_BOOL* v) override;
    STDMETHODIMP put_ShowFocusRect(VARIANT_BOOL v) override;
    STDMETHODIMP get_UseMaskColor(VARIANT_BOOL* v) override;
    STDMETHODIMP put_UseMaskColor(VARIANT_BOOL v) override;
    STDMETHODIMP get_Value(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Value(VARIANT_BOOL v) override;
    STDMETHODIMP get_TooltipTitle(BSTR* v) override;
    STDMETHODIMP put_TooltipTitle(BSTR v) override;
    STDMETHODIMP get_ToolTip(BSTR* v) override;
    STDMETHODIMP put_ToolTip(BSTR v) override;
    STDMETHODIMP get_TooltipBackColor(OLE_COLOR* v) override;
    STDMETHODIMP put_TooltipBackColor(OLE_COLOR v) override;
    STDMETHODIMP put_ToolTipIcon(long* v) override;
    STDMETHODIMP get_ToolTipIcon(long* v) override;
    STDMETHODIMP get_ToolTipType(long* v) override;
    STDMETHODIMP put_ToolTipType(long v) override;
    STDMETHODIMP get_ColorScheme(long* v) override;
    STDMETHODIMP put_ColorScheme(long v) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Show() override;
    void Hide() override;
    void Paint() override;
    void AmbientChanged(const std::wstring& name) override;
    void AccessKeyPress(short key) override;
    void Terminate() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnMouseMove(const rt::control::MouseArgs& a) override;
    void OnMouseUp(const rt::control::MouseArgs& a) override;
    void OnDblClick() override;
    void OnKeyDown(std::int16_t& keyCode, int shift) override;
    void OnKeyUp(std::int16_t& keyCode, int shift) override;
    void OnKeyPress(std::int16_t& keyAscii) override;
    void OnGotFocus() override;
    void OnLostFocus() override;

private:
    // The shape of a window region, to give the window a new one only when
    // it changes.
    struct RegionKey {
        int kind = -1, a = 0, b = 0, w = 0, h = 0;
        HWND window = nullptr;
        bool operator==(const RegionKey&) const = default;
    };

    // What a renderer draws with: the stored look, or look 2 standing in for
    // an unthemed look 13.
    struct Look {
        int state = 0;
        int look = 0;
        int scheme = 0;
        Rgb base = 0;
        OleColour fore = 0;
        bool showFocus = false;
    };

    // ---- state and input (zelbutton.cpp) ----
    void SetState(int s);
    void Changed(const wchar_t* name);
    void StoreRedrawNotify(const wchar_t* name);
    void ApplyFont();
    void SetFontDesc(const rt::control::FontDesc& d);
    void SetAccessKey();
    void ResetOptionGroup();
    void Activation(bool active);
    void MouseLeft();
    void RuntimeSetup();
    void RequestMouseLeave();
    void ShowToolTip();
    void ShowDropDownMenu();
    void ApplyColorScheme();
    void SetDefaultColorScheme();
    bool IsThemed();
    void ShowHand();
    void ResizeHandling();
    bool IsSet() const { return mode_ != 0 && value_; }
    HRESULT SetStatePicture(rt::control::StoredPicture& slot, IPictureDisp* v, const wchar_t* name);

    // ---- drawing (zel_draw.cpp) ----
public:
    void RedrawButton();   // when shown (else the next paint draws)
    void DrawButton();
private:
    void RefreshSize();
    void SetButtonRegion(int look);
    void ApplyRegion(HRGN rgn, const RegionKey& key);
    Rgb Tc(OleColour c) const;   // TranslateColor: -1 when it names no colour
    void DrawLine(int x1, int y1, int x2, int y2, Rgb c);
    void FrameRectangle(int x, int y, int w, int h, Rgb c);
    void FillRectangle(Rgb c, const RECT& r);
    void Fill(Rgb c) { FillRectangle(c, RECT{0, 0, w_, h_}); }
    void SetCornerPixels(Rgb c);
    void DrawGradient(int x, int y, int w, int h, Rgb c1, Rgb c2, int direction = 1);
    void FocusRect(int l, int t, int r, int b);
    void DrawCaptionAndPicture(const Look& k);
    void DrawCaptionText(const Box& r, Rgb c, int dx, int dy);
    void DrawDropDownSymbol(const Box& r, long symbol);
    IPicture* CurrentPicture(int state) const;
    void DrawButtonPicture(IPicture* pic, int pw, int ph, POINT at, std::optional<Rgb> shadow, const Look& k);
    void PicturePass(IPicture* pic, int pw, int ph, const Box& place, const Look& k);

    // ---- looks (zel_looks.cpp) ----
    void DrawThemedLook(const Look& k);
    void DrawEdgeLook(const Look& k);
    void DrawLook2(const Look& k);
    void DrawLook3(const Look& k);
    void DrawLook4(const Look& k);
    void DrawLook5(const Look& k);
    void DrawLook6(Look k);
    void DrawLook7(const Look& k);
    void DrawLook8(const Look& k);
    void DrawLook9(Look k);
    void DrawLook10(const Look& k);

    // ---- stored properties ----
    long style_ = 1;
    bool showFocus_ = false;
    bool enabled_ = true;
    OleColour back_ = 0x8000000F;
    std::wstring caption_;
    OleColour fore_ = 0x80000012;
    OleColour foreHover_ = 0x80000012;
    long mode_ = 0;
    bool value_ = false;
    bool hand_ = false;
    rt::control::StoredPicture mouseIcon_, picNormal_, picHot_, picDown_;
    long picAlign_ = 1;
    long effOver_ = 1, effDown_ = 2;
    bool pushOnHover_ = false, picShadow_ = false;
    unsigned char opacity_ = 255, opacityOver_ = 255;
    long disabledMode_ = 0;
    long captionEffects_ = 0;
    bool useMask_ = true;
    OleColour mask_ = 0xE0E0E0;
    long captionAlign_ = 1;
    controls::TipProperties tip_{.back = 0x80000018};
    bool rtl_ = false;
    long dropSymbol_ = 0;
    bool dropSeparator_ = false;
    long scheme_ = 0;
    rt::control::SharedFont font_;
    // The font as set: the font object may report the face the system
    // realised instead of the name it was given.
    rt::control::FontDesc fontDesc_{L"Tahoma", 8.25};
    rt::control::FontDesc fontReported_;
    bool settingFont_ = false;

    // ---- run-time state ----
    int state_ = 0;
    bool held_ = false, over_ = false, focus_ = false, spaceHeld_ = false;
    bool active_ = false, default_ = false;
    controls::MenuState menuState_;
    HMENU menu_ = nullptr;
    long menuAlign_ = 0, menuFlags_ = 0;
    std::optional<UINT> menuDefault_;
    rt::control::MouseArgs lastDown_;
    int w_ = 0, h_ = 0;
    HCURSOR handCursor_ = nullptr;
    HWND tooltip_ = nullptr;
    bool wantSetup_ = false, setupDone_ = false;
    bool watchLeave_ = false, watchTheme_ = false, watchSysColour_ = false;
    rt::control::WindowSubclass formSub_;
    std::optional<bool> themed_;
    ChannelTables tables_;
    bool redrawing_ = false;
    // The region last given to the window (a new one only when it changes)
    // and the open theme of look 13 (closed when the theme changes).
    RegionKey region_;
    HANDLE theme_ = nullptr;
    std::vector<std::uint32_t> gradient_;
    void CloseTheme();
};

}  // namespace sorvane::zel
