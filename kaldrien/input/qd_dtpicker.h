// Qd_DTPicker: a one-line date text box in a blue double frame with a drop
// button that opens the month calendar panel.
#pragma once

#include <memory>

#include "Kaldrien_h.h"
#include "kaldrien/input/calendar_panel.h"
#include "kaldrien/input/common.h"
#include "kaldrien/input/date_layout.h"
#include "runtime/control/constituent.h"
#include "runtime/control/control.h"

namespace kaldrien {

// Property getters are inline and read the fields below through Out and OutText; setters, events
// and painting are defined out of line.
class QdDTPicker : public rt::control::ControlOf<_Qd_DTPicker, &IID__Qd_DTPicker> {
public:
    static const rt::control::ControlClass kClass;
    QdDTPicker();
    ~QdDTPicker() override;

    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, textBack_); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_Alignment(QdAlignment* v) override { return Out(v, alignment_); }
    STDMETHODIMP put_Alignment(QdAlignment* v) override;
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font* v) override;
    // The size is read from the font descriptor, so it follows any font set through putref_Font.
    STDMETHODIMP get_FontSize(float* v) override { return Out(v, font_.desc().size); }
    STDMETHODIMP put_FontSize(float* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, fore_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_PasswordChar(BSTR* v) override { return OutText(v, password_); }
    STDMETHODIMP put_PasswordChar(BSTR* v) override;
    // Handle32 narrows the window handle so it fits the long out parameter.
    STDMETHODIMP get_hWnd(long* v) override { return Out(v, Handle32(hWnd())); }
    STDMETHODIMP get_LinkItem(BSTR* v) override { return OutText(v, linkItem_); }
    STDMETHODIMP put_LinkItem(BSTR* v) override;
    STDMETHODIMP get_SelText(BSTR* v) override;
    STDMETHODIMP put_SelText(BSTR* v) override;
    // Goes through Text() rather than text_, since text_ only holds the text while the edit does
    // not exist.
    STDMETHODIMP get_Text(BSTR* v) override { return OutText(v, Text()); }
    STDMETHODIMP put_Text(BSTR* v) override;
    STDMETHODIMP get_value(DATE* v) override;
    STDMETHODIMP put_value(DATE* v) override;
    STDMETHODIMP get_ToolTipText(BSTR* v) override { return OutText(v, toolTip_); }
    STDMETHODIMP put_ToolTipText(BSTR* v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return Out(v, Bool(enabled_)); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP MoveDateCap(short* yearN, short* monthY, short* tDay, DATE* result) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    // Resize and Show both just re-run Layout, so the first showing and every size change place
    // the parts the same way.
    void Resize() override { Layout(); }
    void Show() override { Layout(); }
    void Paint() override;
    void Terminate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnMouseUp(const rt::control::MouseArgs& a) override;
    void OnMouseMove(const rt::control::MouseArgs& a) override;
    void OnDblClick() override;
    void OnKeyDown(std::int16_t& key, int shift) override;
    void OnKeyPress(std::int16_t& key) override;
    void OnKeyUp(std::int16_t& key, int shift) override;

private:
    // Each value indexes looks_, one button picture per state, so the three values must stay 0 to
    // 2 to match that array's size.
    enum Look { kNormal = 0, kHover = 1, kPressed = 2 };
    std::wstring Text() const;
    void SetText(const std::wstring& s);   // at most 255 characters; raises Change when the text differs
    void EnsureParts();
    void Layout();
    void Redraw();
    // Hit tests the drop button and returns through x and y the coordinates passed on with mouse
    // events.
    bool OverButton(const rt::control::MouseArgs& a, double& x, double& y) const;
    // With onlyIfOther set, asking for the look already in look_ can be skipped.
    void SetLook(Look look, bool onlyIfOther);
    void DropPress();
    void HoverTick(bool inside, POINT cursor);
    void EditMessage(rt::control::SubclassCall& c);
    void ApplyEditFont();
    void ApplyEditStyle();
    void UpdateToolTip();
    void Picked(DATE date);
    void ClosePanel();

    rt::control::Constituent edit_;
    // Once the edit exists, Text() reads the text from it, so this copy can be stale.
    std::wstring text_;              // the text while the edit does not exist
    rt::control::OleColour textBack_ = 0xFFFFFF, buttonBack_ = 0xFFFFFF, fore_ = 0x80000008;
    long alignment_ = 0;
    std::wstring password_, linkItem_, toolTip_, selText_;
    bool enabled_ = true;
    ControlFont font_;
    rt::control::Font editFont_;
    rt::control::Brush editBrush_;
    HWND tip_ = nullptr;
    // Indexed by Look: kNormal, kHover and kPressed give the three slots.
    rt::com::Ptr<IPicture> looks_[3];
    Look look_ = kNormal;
    rt::control::OleColour outer_ = 0;
    // Starts as the layout for kPickerMinWidth, so a layout exists before the first Layout call.
    PickerLayout layout_ = LayoutPicker(kPickerMinWidth);
    HoverPoll hover_;
    // Owned through unique_ptr, so destroying the picker also destroys any panel it still holds.
    std::unique_ptr<CalendarPanel> panel_;
};

// Date <-> text in the system's regional short-date form.
bool DateFromText(const std::wstring& text, DATE& date);
std::wstring ShortDateText(DATE date);
DATE Today();

}  // namespace kaldrien
