// QQ2009Menu: a menu bar drawn on its own surface whose drop-downs cascade.
// Each level below the bar is a cMenu held inside the bar (level 0 the
// drop-down, level g + 1 opening beside an item of level g), filled from the
// definitions each time it opens, driven late bound; its events reach the
// host under the same names.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "kaldrien/gdiplus/gdip.h"
#include "kaldrien/menus/menu_layout.h"
#include "runtime/control/control.h"
#include "runtime/control/ole_child.h"
#include "runtime/control/timers.h"

#include "Kaldrien_h.h"

namespace kaldrien {

class QQ2009Menu : public rt::control::ControlOf<_QQ2009Menu, &IID__QQ2009Menu> {
public:
    static const rt::control::StoredKey kStored[];
    static const rt::control::ControlClass kClass;
    enum : DISPID {
        kMenuClicked = 1, kMenuMouseMove, kMenuMouseUp, kMenuMouseDown, kMenuOver, kMenuMoveItem,
        kMenuCaptureChanged, kMenuRedraw, kMenuHide, kMouseLeave,
    };
    QQ2009Menu();

    STDMETHODIMP InitGdi(long* mToken, VARIANT_BOOL* ok) override;
    STDMETHODIMP UnloadGDIPlus(long* mToken, VARIANT* result) override;
    STDMETHODIMP AddMenu(long ItemID, MenuItemType ItemType, long Grade, VARIANT FrontKey, BSTR Caption, long Icon,
                         long IconWidth, long IconHeight) override;
    STDMETHODIMP ShowMenu() override;
    STDMETHODIMP get_BackColor(OLE_COLOR* value) override;
    STDMETHODIMP put_BackColor(OLE_COLOR value) override;
    STDMETHODIMP get_hWnd(long* value) override;
    STDMETHODIMP get_hDc(long* value) override;
    STDMETHODIMP get_Picture(Picture** value) override;
    STDMETHODIMP putref_Picture(Picture* value) override;
    STDMETHODIMP LoadImg(BSTR ImgFile, ImgStruct* Img, VARIANT_BOOL* ok) override;
    STDMETHODIMP DisposeImg(ImgStruct* Img) override;

    // Levels made so far (for tests through the class; hosts see only events).
    long levels() const { return static_cast<long>(levels_.size()); }

protected:
    void Initialize() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Show() override;
    void Terminate() override;
    void OnMouseDown(const rt::control::MouseArgs& m) override;
    void OnMouseMove(const rt::control::MouseArgs& m) override;
    void OnMouseUp(const rt::control::MouseArgs& m) override;

private:
    enum class Look { Plain, Hover, Pressed };
    struct Level {
        rt::control::ChildControl menu;
        bool visible = false;   // the element's visibility flag as the bar keeps it
    };

    void PaintBar(Look look, double x = 0);
    void DrawHighlight(Gdiplus::GpGraphics* g, const menus::BarItem& item, Look look);
    void Tick();
    bool EnsureLevels(long count);
    long FillLevel(long k, const std::wstring& parent);
    void HideLevels(long from);
    void SetAllNoOff(bool on);
    void OnLevelEvent(long k, DISPID id, DISPPARAMS& args);
    void Forward(DISPID id, DISPPARAMS& args);
    // Bar item i; null when there is none (no items yet, or an index a
    // handler assigned outside the bar).
    menus::BarItem* BarItemAt(long i);
    void RaisePress(DISPID id, const rt::control::MouseArgs& m);
    double CaptionWidthLessAmpersand(const std::wstring& caption);

    // Late-bound members of a level.
    HRESULT LevelCall(long k, DISPID id, std::vector<VARIANT> args = {}, VARIANT* result = nullptr,
                      WORD flags = DISPATCH_METHOD);
    void LevelHide(long k);
    void LevelShow(long k, HWND parent, long x, long y, bool submenu);
    bool LevelNoOff(long k);
    void SetLevelNoOff(long k, bool on);
    HWND LevelWindow(long k);

    std::vector<menus::BarItem> bar_;
    menus::SubItemTable subs_;
    long levelCount_ = 0;
    long hotBarIndex_ = 0;
    long lastDropIndex_ = 0;
    bool downOnItem_ = false;
    bool dropOpen_ = false;
    RECT barWindowRect_{};
    POINT cursor_{};
    rt::control::OleColour back_ = 0x8000000F;
    rt::control::StoredPicture picture_;
    std::vector<std::unique_ptr<Level>> levels_;
    rt::control::Timer timer_;

    rt::control::OleColour backColour() const { return back_; }
    void SetStoredBackColour(rt::control::OleColour c);
};

}  // namespace kaldrien
