// ImageCom: the picture list combo. A one-line edit with an icon and a drop
// button whose drop-down panel lists items of an icon and one or two texts,
// painted with GDI+: the selected row tall on a blue highlight with a close
// button, its neighbours medium, the others small. The panel is a top-level
// tool window placed below the control (above it near the bottom of the
// work area of the control's monitor) with a Kaldrien scroll bar.
//
// The list window shows the part of the list in view; the rows keep the
// geometry of the whole list (Selected lays out every row, paints those in
// view).
#pragma once

#include <memory>
#include <string>

#include "Kaldrien_h.h"
#include "kaldrien/gdiplus/gdip.h"
#include "kaldrien/imagecombo/list_model.h"
#include "kaldrien/input/common.h"
#include "runtime/control/constituent.h"
#include "runtime/control/control.h"
#include "runtime/control/gdi.h"
#include "runtime/control/ole_child.h"
#include "runtime/control/popup.h"
#include "runtime/control/timers.h"

namespace kaldrien {

class ImageCom : public rt::control::ControlOf<_ImageCom, &IID__ImageCom> {
public:
    static const rt::control::ControlClass kClass;
    static constexpr int kHeightTwips = 390, kMinWidthTwips = 760;
    static constexpr rt::control::OleColour kOuterIdle = 0xFFF8D9, kOuterLit = 0xFFE485, kInner = 0xD5A554;
    static constexpr rt::control::OleColour kTopLine = 0xEADECF;

    ImageCom();
    ~ImageCom() override;

    STDMETHODIMP AddItem(BSTR text1, BSTR text2, long icon, VARIANT* result) override;
    STDMETHODIMP RemoveItem(long index, VARIANT* result) override;
    STDMETHODIMP Clear(VARIANT* result) override;
    STDMETHODIMP TextSelect_ID(BSTR* word, long* result) override;
    STDMETHODIMP Selected(long id, SelectText* result) override;
    STDMETHODIMP Draw_back() override;
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, back_); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Font(Font** v) override;
    STDMETHODIMP putref_Font(Font* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, fore_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_hDc(long* v) override { return Out(v, Handle32(surface().hDC())); }
    STDMETHODIMP get_hWnd(long* v) override { return Out(v, Handle32(hWnd())); }
    STDMETHODIMP get_Text(BSTR* v) override { return OutText(v, EditText()); }
    STDMETHODIMP put_Text(BSTR* v) override;
    STDMETHODIMP TextHeight(BSTR str, float* result) override;
    STDMETHODIMP TextWidth(BSTR str, float* result) override;
    STDMETHODIMP get_LastBackColor(OLE_COLOR* v) override { return Out(v, lastBack_); }
    STDMETHODIMP put_LastBackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_ListCount(long* v) override { return Out(v, items_.count()); }
    STDMETHODIMP get_ListIndex(long* v) override { return Out(v, listIndex_); }
    STDMETHODIMP put_ListIndex(long* v) override;
    STDMETHODIMP InitGdi(long* token, VARIANT_BOOL* result) override;
    STDMETHODIMP LoadImg(BSTR file, ImgStruct* img, VARIANT_BOOL* result) override;
    STDMETHODIMP DisposeImg(ImgStruct* img) override;
    STDMETHODIMP UnloadGDIPlus(long* token, VARIANT* result) override;
    STDMETHODIMP get_ClseToolTipText(BSTR* v) override { return OutText(v, closeTip_); }
    STDMETHODIMP put_ClseToolTipText(BSTR* v) override;
    STDMETHODIMP get_ShowText(ShowStr* v) override { return Out(v, showText_); }
    STDMETHODIMP put_ShowText(ShowStr* v) override;

    // For tests and benchmarks: the list window and the panel.
    HWND listWindow() const { return list_.hwnd(); }
    HWND panelWindow() const;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Terminate() override;

    void OnMouseMove(const rt::control::MouseArgs&) override { StartHover(); }
    void OnKeyPress(std::int16_t& keyAscii) override;
    void OnKeyUp(std::int16_t& keyCode, int shift) override;

private:
    class Panel;
    struct ListGdi;

    // Face.
    void EnsureParts();
    void Frame(rt::control::OleColour outer);
    void ButtonPicture(int index);
    void PlaceEdit();
    void StartHover();
    void HoverTick();
    void ButtonMessage(rt::control::SubclassCall& c);
    void EditMessage(rt::control::SubclassCall& c);
    void ApplyFont();
    std::wstring EditText() const;
    void SetEditText(const std::wstring& s);

    // Panel and list.
    bool EnsurePanel();
    void DropButtonDown(int button);
    void LayoutPanel(int panelWidth, int panelHeight);
    void ClosePanel(bool resetHot);
    void WatchTick();
    // Lays out the list with row `id` selected, paints it and raises
    // SelectClick (what Selected does, without its record).
    void Paint(long id);
    // Paints the rows in view between list-window rows bandTop and bandBottom.
    void Render(long id, int bandTop, int bandBottom);
    void PlaceClose(long id);
    void ApplyScroll();
    void SetScrollMax(long max);
    void SetScrollValue(long value);
    long ScrollValue() const;
    void ListMessage(rt::control::SubclassCall& c);
    void CloseMessage(rt::control::SubclassCall& c);
    void ComboMessage(rt::control::SubclassCall& c);
    void ScrollEvent(DISPID id);
    void PaintClose(int index);
    void Commit(long row);
    void ApplyCloseTip();

    imagecombo::Items items_;
    long listIndex_ = 0, hotIndex_ = 0, closeIndex_ = 0;
    bool keyMode_ = false;
    long showText_ = 0;
    rt::control::OleColour back_ = 0xFFFFFF, lastBack_ = 0xFFFFFF, fore_ = 0x80000008;
    bool enabled_ = true;
    std::wstring text_ = L"Text1", closeTip_;
    ControlFont font_;
    rt::control::Constituent edit_, icon_, button_, combo_;
    rt::control::Font editFont_;
    rt::control::Brush editBrush_;
    HWND tip_ = nullptr;
    rt::control::Timer hover_, watch_;
    RECT ctlRect_{}, btnRect_{}, dropRect_{};
    bool iconShown_ = false;
    unsigned layouts_ = 0;   // Resize's layouts so far

    std::unique_ptr<Panel> panel_;
    rt::control::Constituent list_, close_;
    rt::control::ChildControl scroll_;
    long scrollValue_ = 0, scrollMax_ = 100;
    int listTopPx_ = 0;   // how far the list is scrolled, in list pixels
    long shownId_ = 0;    // the row the list was last painted with selected
    std::unique_ptr<ListGdi> gdi_;
};

}  // namespace kaldrien
