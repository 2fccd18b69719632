// cMenu: a one-level pop-up menu drawn with GDI+. The host fills it
// (BeginMenu, AddMenu, EndMenu) and shows it at a point or under a window;
// the control lifts its own window onto the desktop as a top-most tool
// window cut to a chamfered outline, follows the pointer with a 50 ms hover
// timer and polls the mouse buttons with a second 50 ms timer while shown
// (it never captures the mouse).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "kaldrien/gdiplus/gdip.h"
#include "kaldrien/menus/menu_layout.h"
#include "runtime/control/control.h"
#include "runtime/control/timers.h"

#include "Kaldrien_h.h"

namespace kaldrien {

class cMenu : public rt::control::ControlOf<_cMenu, &IID__cMenu> {
public:
    static const rt::control::ControlClass kClass;
    enum : DISPID {
        kMenuClicked = 1, kMenuMouseMove, kMenuMouseUp, kMenuMouseDown, kMenuOver, kMenuMoveItem,
        kKeyPress, kMenuCaptureChanged, kMenuRedraw, kMenuHide, kMouseLeave,
    };
    cMenu();

    STDMETHODIMP Redraw() override;
    STDMETHODIMP BeginMenu(long MenuWidth) override;
    STDMETHODIMP EndMenu() override;
    STDMETHODIMP AddMenu(long ItemID, MenuItemType ItemType, BSTR Caption, long Icon, long IconW,
                         long IconH) override;
    STDMETHODIMP Clear(VARIANT* result) override;
    STDMETHODIMP ShowMenu(long ParentHwnd, long X, long Y, VARIANT_BOOL Submenu) override;
    STDMETHODIMP HideMenu(long ParentHwnd) override;
    STDMETHODIMP LoadImg(BSTR ImgFile, ImgStruct* Img, VARIANT_BOOL* ok) override;
    STDMETHODIMP DisposeImg(ImgStruct* Img) override;
    STDMETHODIMP InitGdi(long* mToken, VARIANT_BOOL* ok) override;
    STDMETHODIMP UnloadGDIPlus(long* mToken, VARIANT* result) override;
    STDMETHODIMP get_NO_Off(VARIANT_BOOL* value) override;
    STDMETHODIMP put_NO_Off(VARIANT_BOOL value) override;
    STDMETHODIMP get_hWnd(long* value) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader&) override;
    void Resize() override;
    void Paint() override;
    void Terminate() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(const rt::control::MouseArgs& m) override;
    void OnKeyPress(std::int16_t& keyAscii) override;

private:
    // What EndMenu builds; released as a whole (GDI+ stays up while it lives).
    struct Drawing {
        gdip::Hold hold;
        gdip::Layer plain, base, hot;
        unsigned version = 0;       // of the items the layers show
        unsigned images = 0;        // of the picture table when they were drawn
        gdip::Brush textBrush, hotTextBrush;
        gdip::FontFamily textFamily, keyFamily;
        gdip::Font textFont, keyFont;
        gdip::StringFormat textFormat, keyFormat;
    };

    void Build();
    void ComposeLayers();
    void DrawCaption(Gdiplus::GpGraphics* g, const menus::MenuItem& m, const gdip::Brush& brush);
    void Render(bool announce = true);
    void DrawDesignFace();
    void HoverTick();
    void HoverStep();
    void ButtonTick();
    void ButtonStep();
    void Hide(HWND parent);
    void LeaveStep();
    void EndHover();
    bool Inside(POINT p) const;
    double CaptionWidth(const std::wstring& text) const;
    void RaiseOverAndMoveItem();
    void RaiseClicked(short button);

    menus::MenuItems items_;
    long hotId_ = -1, hotIndex_ = -1;
    long mouseX_ = 0, mouseY_ = 0;
    RECT menuRect_{};
    bool noOff_ = false;
    bool designMode_ = false;
    bool faceShown_ = true;      // the design face over the top-left corner until the first showing
    bool keyDown_[5] = {};
    int ticking_ = 0;            // inside a tick of a poll
    unsigned version_ = 0;       // counts changes of the items       // each polled key's state at the previous tick
    std::unique_ptr<Drawing> drawing_;
    rt::control::Timer hover_, buttons_;
};

}  // namespace kaldrien
