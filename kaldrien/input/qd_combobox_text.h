// Qd_ComboBox_Text: Kaldrien's skinned text box, optionally with a drop
// button that opens a list of preset texts. A composite: a borderless edit
// (the text), a hidden drop-down combo box (it only holds the list and
// shows it under the control), a picture box (the drop button), and two
// borders and a line painted on the control's surface. A 50 ms timer polls
// the cursor for the hover look and MouseEnter / MouseLeave.
//
// The constituent windows are made once they are needed: on the control's
// own window when it has one, else under a hidden holder window (a
// windowless life); they move to the control's window when it comes (their
// text, list and selection move along). While they do not exist, what they
// hold waits in `pending_` (before the first ones, and after the control's
// window took them along).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kaldrien/input/combo_layout.h"
#include "runtime/com/ptr.h"
#include "runtime/control/constituent.h"
#include "kaldrien/input/member_util.h"
#include "runtime/control/control.h"
#include "runtime/control/gdi.h"
#include "runtime/control/ole_font.h"
#include "runtime/control/timers.h"

#include "Kaldrien_h.h"

namespace kaldrien {

class Qd_ComboBox_Text : public rt::control::ControlOf<_Qd_ComboBox_Text, &IID__Qd_ComboBox_Text> {
public:
    static const rt::control::ControlClass kClass;
    static constexpr DWORD kMiscStatus = members::kMiscStatus;
    // Border colours: outer idle and under the cursor, inner, top line.
    static constexpr rt::control::OleColour kOuterIdle = 0xFFF8D9;
    static constexpr rt::control::OleColour kOuterHover = 0xFFE485;
    static constexpr rt::control::OleColour kInner = 0xD5A554;
    static constexpr rt::control::OleColour kLine = 0xEADECF;

    Qd_ComboBox_Text();
    ~Qd_ComboBox_Text() override;

    STDMETHODIMP OpenCombo(long* chWnd) override;
    STDMETHODIMP GetDropdownWidth(long* result) override;
    STDMETHODIMP SetDropdownWidth(long* newWidthPixel, VARIANT_BOOL* result) override;
    STDMETHODIMP get_ComboxText(ButtonType* v) override;
    STDMETHODIMP put_ComboxText(ButtonType* v) override;
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_Alignment(QdComAlignment* v) override;
    STDMETHODIMP put_Alignment(QdComAlignment* v) override;
    STDMETHODIMP get_Font(Font** v) override;
    STDMETHODIMP putref_Font(Font* v) override;
    STDMETHODIMP get_FontSize(float* v) override;
    STDMETHODIMP put_FontSize(float* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_PasswordChar(BSTR* v) override;
    STDMETHODIMP put_PasswordChar(BSTR* v) override;
    STDMETHODIMP get_hWnd(long* v) override;
    STDMETHODIMP AddItem(BSTR item, VARIANT index) override;
    STDMETHODIMP RemoveItem(VARIANT index) override;
    STDMETHODIMP get_ListCount(long* v) override;
    STDMETHODIMP get_ListIndex(long* v) override;
    STDMETHODIMP get_list(short index, BSTR* v) override;
    STDMETHODIMP put_list(short index, BSTR* v) override;
    STDMETHODIMP get_ItemData(short index, long* v) override;
    STDMETHODIMP put_ItemData(short index, long* v) override;
    STDMETHODIMP get_LinkItem(BSTR* v) override;
    STDMETHODIMP put_LinkItem(BSTR* v) override;
    STDMETHODIMP get_SelText(BSTR* v) override;
    STDMETHODIMP put_SelText(BSTR* v) override;
    STDMETHODIMP get_Text(BSTR* v) override;
    STDMETHODIMP put_Text(BSTR* v) override;
    STDMETHODIMP get_ToolTipText(BSTR* v) override;
    STDMETHODIMP put_ToolTipText(BSTR* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP get_ChWnd(long* v) override;
    STDMETHODIMP DataBind(IDispatch** source, BSTR* field, VARIANT* result) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override { Layout(); }
    void Show() override;
    void Paint() override { Render(); }
    void Terminate() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnMouseMove(const rt::control::MouseArgs& a) override;
    void OnMouseUp(const rt::control::MouseArgs& a) override;
    void OnDblClick() override;
    void OnKeyDown(std::int16_t& keyCode, int shift) override;
    void OnKeyPress(std::int16_t& keyAscii) override;
    void OnKeyUp(std::int16_t& keyCode, int shift) override;

private:
    bool buttonVisible() const { return look_ == ComBox; }
    // (Re)creates the constituents under `parent` (when elsewhere, or
    // `afresh`), keeping their text, selection and list. The list (a combo
    // box, the costliest to make) only comes along when it was there: it is
    // made when first asked for (List()).
    void MoveConstituents(HWND parent, bool afresh = false);
    void KeepContents();   // what the constituents hold, into pending_
    void MakeList(HWND parent);   // from pending_, placed; throws when it cannot be made
    void MakeButton(HWND parent);   // throws when it cannot be made
    // Moves the constituents where the layout puts them (`all`: else the list
    // alone); the current layout unless one is given.
    void PlaceConstituents(bool all, const combo::Layout* given = nullptr);
    // The constituents, made where they belong when they do not exist yet
    // (null when they cannot be made).
    HWND Edit();
    HWND List();
    HWND Holder();
    HWND Home();   // the control's window, else the holder
    void WireConstituents();
    void WireButton();
    void Layout();
    void Render();
    void ShowPicture(int index);
    void ApplyFont();
    void ApplyTooltip();
    void SetText(const std::wstring& text);
    std::wstring TextNow() const;
    void Pick();
    void TakeHoverRect();
    void HoverTick();
    void EndHover();
    // A constituent's mouse message as the event: its button, or the mask.
    void RaiseMouse(DISPID id, int button, WPARAM wParam, LPARAM lParam);
    HRESULT ListIndexError() const;
    HRESULT SetColour(rt::control::OleColour* fields[], int count, const OLE_COLOR* v, const wchar_t* name);

    std::int32_t look_ = ComBox;
    HWND holder_ = nullptr;   // parent of the constituents while the control has no window
    rt::control::Constituent text_, list_, button_;
    RECT listPlaced_{};       // where Layout last put the list (window-relative pixels)
    struct Pending {
        std::wstring text = L"Text1", listText = L"Combo1";
        DWORD selStart = 0, selEnd = 0;
        std::vector<std::pair<std::wstring, LRESULT>> items;   // text, item data
        LRESULT current = CB_ERR;
    } pending_;
    int shown_ = 0;           // the drop button's picture
    long droppedWidth_ = -1;  // set by SetDropdownWidth (else the list's own width)
    rt::control::OleColour outer_ = kOuterIdle;
    rt::control::OleColour surfaceBack_ = 0x00FFFFFF, buttonBack_ = 0x00FFFFFF, textBack_ = 0x80000005;
    rt::control::OleColour fore_ = 0x80000008;
    rt::control::Brush textBrush_;
    short alignment_ = Left_Justify;
    std::wstring passwordChar_, toolTip_, linkItem_;
    bool enabled_ = true;
    bool settingText_ = false;
    HWND tooltip_ = nullptr;
    rt::control::SharedFont font_;
    float fontSize_ = 9;   // as given: the font object keeps the size it realised
    rt::control::Timer hover_;
    RECT hoverRect_{};
    POINT cursorPos_{};
    rt::com::Ptr<IDispatch> dataSource_;
    std::wstring dataField_;
};

}  // namespace kaldrien
