// nxTextBox: three edit windows (single line, wrapped, scrolled sideways)
// of which one is shown, framed by a border, with an optional legend
// caption or line-number gutter on the left and the library's private bars
// in place of the edits' own.
//
// The edits exist from creation on: until the control has a window of its
// own they live in a hidden holder window, then move into the control's
// window (and back when it goes). Editing commands and the selection act
// on the shown edit only; a switch carries the text and the selection over.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "runtime/control/constituent.h"
#include "runtime/control/ole_font.h"
#include "tessavo/base/scaffold.h"
#include "tessavo/textbox/real_bars.h"

#include "Tessavo_h.h"

namespace tessavo {

// Private inheritance keeps BarHost out of the public interface: only this class and its friends
// can treat it as a bar host, and it receives the bars' callbacks through BarChange, BarScroll and
// BarMouseUp below.
class NxTextBox : public WindowScaffold<_nxTextBox, &IID__nxTextBox>, private text::BarHost {
public:
    static const rt::control::ControlClass kClass;
    NxTextBox();
    ~NxTextBox() override;

    STDMETHODIMP get_Text(BSTR* v) override;
    // Setters take their value through a pointer, as the interface declares them. put_Text is not
    // inline, unlike the simple getters, so that assignment can reach the edit windows.
    STDMETHODIMP put_Text(BSTR* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, foreColour_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, backColour_); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_LegendFont(Font** v) override;
    STDMETHODIMP putref_LegendFont(Font** v) override;
    STDMETHODIMP get_Font(Font** v) override;
    STDMETHODIMP putref_Font(Font** v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return OutBool(v, enabled_); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Alignment(TextAlign* v) override { return Out(v, alignment_); }
    STDMETHODIMP put_Alignment(TextAlign* v) override;
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return OutBool(v, unRefresh_); }
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override;
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override { return Out(v, borderColour_); }
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override;
    STDMETHODIMP get_Locked(VARIANT_BOOL* v) override { return OutBool(v, locked_); }
    STDMETHODIMP put_Locked(VARIANT_BOOL* v) override;
    STDMETHODIMP get_MaxLength(long* v) override { return Out(v, maxLength_); }
    STDMETHODIMP put_MaxLength(long* v) override;
    // MultiLine has no field of its own and is read off the active edit: index 0 reports false and
    // any other index reports true. Putting it therefore means choosing a different edit, not
    // setting a flag.
    STDMETHODIMP get_MultiLine(VARIANT_BOOL* v) override { return OutBool(v, activeEdit_ != 0); }
    STDMETHODIMP put_MultiLine(VARIANT_BOOL* v) override;
    // The password character is kept as a string. An empty string means no password mode, which is
    // the test IsPassword applies.
    STDMETHODIMP get_PassWordChar(BSTR* v) override { return OutString(v, passwordChar_); }
    STDMETHODIMP put_PassWordChar(BSTR* v) override;
    STDMETHODIMP get_DisplayBorder(VARIANT_BOOL* v) override { return OutBool(v, displayBorder_); }
    STDMETHODIMP put_DisplayBorder(VARIANT_BOOL* v) override;
    STDMETHODIMP get_ScrollBars(ScrollBarsSetting* v) override { return Out(v, scrollBars_); }
    STDMETHODIMP put_ScrollBars(ScrollBarsSetting* v) override;
    STDMETHODIMP get_SelStart(long* v) override;
    STDMETHODIMP put_SelStart(long* v) override;
    STDMETHODIMP get_SelLength(long* v) override;
    STDMETHODIMP put_SelLength(long* v) override;
    STDMETHODIMP get_SelText(BSTR* v) override;
    STDMETHODIMP put_SelText(BSTR* v) override;

    STDMETHODIMP get_LegendText(BSTR* v) override { return OutString(v, legendText_); }
    STDMETHODIMP put_LegendText(BSTR* v) override;
    STDMETHODIMP get_LegendAlignmentX(TextAlign* v) override { return Out(v, alignX_); }
    STDMETHODIMP put_LegendAlignmentX(TextAlign* v) override;
    STDMETHODIMP get_LegendAlignmentY(TextAlign* v) override { return Out(v, alignY_); }
    STDMETHODIMP put_LegendAlignmentY(TextAlign* v) override;
    STDMETHODIMP get_LegendAutosize(VARIANT_BOOL* v) override { return OutBool(v, autosize_); }
    STDMETHODIMP put_LegendAutosize(VARIANT_BOOL* v) override;
    STDMETHODIMP get_LegendBackColor1(OLE_COLOR* v) override { return Out(v, back1_); }
    STDMETHODIMP put_LegendBackColor1(OLE_COLOR* v) override;
    STDMETHODIMP get_LegendBackColor2(OLE_COLOR* v) override { return Out(v, back2_); }
    STDMETHODIMP put_LegendBackColor2(OLE_COLOR* v) override;
    STDMETHODIMP get_LegendGradient(GradientConstants* v) override { return Out(v, gradient_); }
    STDMETHODIMP put_LegendGradient(GradientConstants* v) override;
    STDMETHODIMP get_LegendForeColor(OLE_COLOR* v) override { return Out(v, legendFore_); }
    STDMETHODIMP put_LegendForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_LegendType(LegendTypeConstants* v) override { return Out(v, legendType_); }
    STDMETHODIMP put_LegendType(LegendTypeConstants* v) override;
    STDMETHODIMP get_LegendWidth(long* v) override { return Out(v, legendWidth_); }
    STDMETHODIMP put_LegendWidth(long* v) override;
    STDMETHODIMP get_LegendOrientation(OrientationsConstants* v) override { return Out(v, orientation_); }
    STDMETHODIMP put_LegendOrientation(OrientationsConstants* v) override;

    STDMETHODIMP get_LeftMargin(long* v) override { return Out(v, leftMargin_); }
    STDMETHODIMP put_LeftMargin(long* v) override;
    STDMETHODIMP get_RightMargin(long* v) override { return Out(v, rightMargin_); }
    STDMETHODIMP put_RightMargin(long* v) override;
    // Both values are computed from the edit windows on every call rather than cached, so they
    // follow the text as it changes.
    STDMETHODIMP get_FirstVisibleLine(long* v) override { return Out(v, FirstVisible()); }
    STDMETHODIMP put_FirstVisibleLine(long* v) override;
    STDMETHODIMP get_LineCount(long* v) override { return Out(v, LineCount()); }
    STDMETHODIMP get_FirstChar(long lineIndex, VARIANT* v) override;
    STDMETHODIMP get_LineLength(long lineIndex, VARIANT charPos, VARIANT* v) override;
    STDMETHODIMP get_LineIndex(VARIANT charPos, long* v) override;
    STDMETHODIMP get_AuthorizedChars(BSTR* v) override { return OutString(v, authorized_); }
    STDMETHODIMP put_AuthorizedChars(BSTR* v) override;
    // Write-only: no matching getter is declared for LineNumber.
    STDMETHODIMP put_LineNumber(long* v) override;
    STDMETHODIMP get_VScroll(IDispatch** v) override;
    STDMETHODIMP put_VScroll(IDispatch** v) override;

    STDMETHODIMP Undo() override;
    STDMETHODIMP ClearUndoBuffer() override;
    STDMETHODIMP Copy() override;
    STDMETHODIMP Cut() override;
    STDMETHODIMP Paste() override;
    STDMETHODIMP EnsureCaretVisibility() override;
    STDMETHODIMP GetLineByCoords(VARIANT x, VARIANT y, long* result) override;
    STDMETHODIMP GetCharByCoords(VARIANT x, VARIANT y, long* result) override;
    STDMETHODIMP GetChar(long n, BSTR* result) override;
    STDMETHODIMP GetLine(long n, BSTR* result) override;
    STDMETHODIMP AppendLine(BSTR newLine) override;
    STDMETHODIMP Refresh() override;
    STDMETHODIMP RefreshNum(VARIANT_BOOL force) override;
    STDMETHODIMP gety(BSTR* result) override;

protected:
    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Terminate() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    using WindowScaffold::WindowProc;   // the published member, callable by name too
    void Draw() override;

private:
    friend struct TextBoxAccess;
    // HolderProc is static because a Win32 window procedure cannot carry a this pointer. It serves
    // holder_, the hidden window the edits sit in before the control has a window.
    static LRESULT CALLBACK HolderProc(HWND, UINT, WPARAM, LPARAM);

    // Constituents.
    void MakeEdits();
    void WireEdit(int index);
    void HomeEdits();               // into the control's window once it has one
    // i must lie in 0..2. The index is cast to size_t for std::array's operator[], which does no
    // bounds check.
    HWND Edit(int i) const { return edits_[static_cast<size_t>(i)].hwnd(); }
    HWND Active() const { return Edit(activeEdit_); }
    void ApplyEditFont();
    void ApplyBackBrush();

    // Text and switching.
    const std::wstring& Stored();
    void WriteEdit(int i, const std::wstring& text);
    // SwitchTo is how activeEdit_ changes, and it moves the text and selection from the old edit
    // to the new one. Assigning activeEdit_ directly would leave the newly shown edit without that
    // content.
    void SwitchTo(int edit);
    void ApplyAuthorizedChars();
    // PasteFiltered takes the target edit explicitly rather than always using Active(), so the
    // caller names which of the three windows receives the text.
    void PasteFiltered(HWND edit);
    bool IsPassword() const { return !passwordChar_.empty(); }

    // Layout and painting.
    void Layout();
    void RepaintGate();
    void PaintLegend();
    void PaintLineNumbers(bool force);
    bool RestoreSnapshot();
    // The two gradient painters differ in their width units. The vertical one takes a width in
    // twips as a double, the horizontal one a width in pixels as an int; mixing them up scales the
    // fill wrongly.
    void PaintGradientVertical(COLORREF c1, COLORREF c2, double widthTwips, double heightTwips, int y0);
    void PaintGradientHorizontal(COLORREF c1, COLORREF c2, int widthPx, double heightTwips, int y0);
    void TranslateColours();
    long CaptionWidth(const std::wstring& s);
    int MeasureLineHeight(HFONT font);

    // Line queries.
    long FirstVisible() const;
    long LineCount() const;
    long CaretStart() const;
    long LineIndexOf(long charPos) const;
    long FirstCharOf(long line) const;
    // Line and index are output parameters. The bool return tells whether a position was found, so
    // callers should not read the outputs when it is false.
    bool CharFromPoint(const VARIANT& x, const VARIANT& y, long& line, long& index);

    // Scrolling.
    int VisibleLines();
    void OnEditChange(int index);
    void SyncScroll();
    void ResyncHS();
    void OnVSChange(CY value);
    void OnHSChange(CY value);
    // The mask picks which SCROLLINFO fields are requested. The result is returned by value and
    // read from the window each time, so nothing here is cached.
    SCROLLINFO HScrollInfo(UINT mask) const;
    void RaiseScrolled(DISPID id, CY value);
    // The value arrives by reference, so an override can change the position before the bar uses
    // it. CY is the OLE currency type, a 64-bit integer scaled by 10000.
    void BarChange(bool vertical, CY& value) override;
    void BarScroll(bool vertical) override;
    void BarMouseUp(bool vertical) override;

    // Forwarded edit events.
    void RaiseEditMouse(DISPID id, short button, WPARAM wParam, LPARAM lParam);

    // Edit 0 is the single-line edit, which matches the MultiLine getter. The array is fixed at
    // three, so valid indices into it run 0..2.
    std::array<rt::control::Constituent, 3> edits_;
    // holder_ stays null until a holder window has been created.
    HWND holder_ = nullptr;
    // The bars are owned here through unique_ptr and are null until created. Code that reaches vs_
    // or hs_ must allow for that.
    std::unique_ptr<text::ChildBar<scroll::NxVScrollPrivate>> vs_;
    std::unique_ptr<text::ChildBar<scroll::NxHScrollPrivate>> hs_;

    std::wstring storedText_;
    int storedFrom_ = -1;   // the edit whose text is newer than storedText_, or -1
    // Starting at 0 means a new control begins on the single-line edit.
    int activeEdit_ = 0;
    // Being unsigned, the counter wraps to zero past its maximum instead of overflowing with
    // undefined behaviour.
    unsigned changes_ = 0;   // edit changes seen
    // settingUpBars_ is a guard flag: while it is true, bar callbacks raised by the control's own
    // configuration can be told apart from user scrolling.
    bool settingUpBars_ = false;
    ScrollBarsSetting scrollBars_ = vbSBNone;
    LegendTypeConstants legendType_ = NoLegend;
    long legendWidth_ = 250;
    int gutterSkip_ = 0;
    long lastGutterTopLine_ = 0;
    // These flags keep the two bars and the edits from feeding changes back to each other:
    // skipVSUpdate_ suppresses the vertical bar's update, and the hs* flags track an ongoing
    // horizontal drag.
    bool skipVSUpdate_ = false, hsDragging_ = false, hsChangeSuppressed_ = false;
    long lastFirstLine_ = 0;
    // hsLastValue_ starts at zero and holds the last horizontal position seen, against which a new
    // value is compared.
    CY hsLastValue_{};

    OLE_COLOR foreColour_ = 0, backColour_ = 0xFFFFFF, borderColour_ = 0xFF8080;
    bool enabled_ = true, locked_ = false, displayBorder_ = true;
    TextAlign alignment_ = vbLeftJustify;
    long maxLength_ = 0;
    std::wstring passwordChar_;
    // editLineHeight_ stays 0 until a line height has been measured with MeasureLineHeight.
    int editLineHeight_ = 0;
    rt::control::Brush backBrush_;

    std::wstring legendText_;
    TextAlign alignX_ = vbCenter, alignY_ = vbLeftJustify;
    bool autosize_ = false;
    OLE_COLOR back1_ = 0xEDD0BF, back2_ = 0xEDD0BF, legendFore_ = 0x8000000D;
    GradientConstants gradient_ = None;
    OrientationsConstants orientation_ = HorizontalLegend;
    // snapshot_ holds a saved bitmap of the painted legend. RestoreSnapshot reports through its
    // bool result whether it could repaint from it.
    rt::control::Bitmap snapshot_;

    long leftMargin_ = 0, rightMargin_ = 0;
    std::wstring authorized_;

    // The two SharedFont fields are the font objects handed out and replaced through the Font and
    // LegendFont properties.
    rt::control::SharedFont legendFont_;
    rt::control::SharedFont font_;
    // editFont_ is a separate Font held for the edit windows, so their font handle lives apart
    // from the shared object that scripts see.
    rt::control::Font editFont_;
};

}  // namespace tessavo
