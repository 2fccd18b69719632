// nxListBox: the owner-drawn list of nxListItem rows with per-row selected
// and checked flags, a check column, icons, sorting, ANSI text files and a
// file, folder or drive list mode; a vertical bar along its right edge.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/control/ole_font.h"
#include "tessavo/base/scaffold.h"
#include "tessavo/listbox/items.h"
#include "tessavo/listbox/list_bar.h"
#include "tessavo/listbox/list_scroll.h"
#include "tessavo/listbox/list_rules.h"

namespace tessavo {

// The published list box. The scroll bar reaches it through the private BarEvents base:
// PrivateListBar::Create calls BarChange and BarScroll on the object it is given. bar_ is a
// member, so the bar never outlives the box it reports to.
class NxListBox : public WindowScaffold<_nxListBox, &IID__nxListBox>, private BarEvents {
public:
    static const rt::control::ControlClass kClass;
    NxListBox();
    ~NxListBox() override;

    STDMETHODIMP get_VScroll(_nxPrivateScroll** v) override;
    STDMETHODIMP put_VScroll(_nxPrivateScroll** v) override;
    STDMETHODIMP get_SelColor(OLE_COLOR* v) override { return Out(v, selColor_); }
    STDMETHODIMP put_SelColor(OLE_COLOR* v) override;
    STDMETHODIMP get_ForeColor(OLE_COLOR* v) override { return Out(v, fore_); }
    STDMETHODIMP put_ForeColor(OLE_COLOR* v) override;
    STDMETHODIMP get_BackColor(OLE_COLOR* v) override { return Out(v, back_); }
    STDMETHODIMP put_BackColor(OLE_COLOR* v) override;
    STDMETHODIMP get_Font(Font** v) override { return font_.Get(v); }
    STDMETHODIMP putref_Font(Font** v) override;
    STDMETHODIMP get_Enabled(VARIANT_BOOL* v) override { return OutBool(v, enabled_); }
    STDMETHODIMP put_Enabled(VARIANT_BOOL* v) override;
    STDMETHODIMP get_DisplayBorder(VARIANT_BOOL* v) override { return OutBool(v, displayBorder_); }
    // Display and style flags share SetFlag and pass the property's name. The five file-list flags
    // (icons, entire path, hidden, system and read-only files) go through the separate
    // SetFileFlag.
    STDMETHODIMP put_DisplayBorder(VARIANT_BOOL* v) override { return SetFlag(displayBorder_, v, L"DisplayBorder"); }
    STDMETHODIMP get_BorderColor(OLE_COLOR* v) override { return Out(v, border_); }
    STDMETHODIMP put_BorderColor(OLE_COLOR* v) override;
    STDMETHODIMP get_List(long* index, BSTR* v) override;
    STDMETHODIMP put_List(long* index, BSTR* v) override;
    // Returns the stored listCount_, not a count read from coll_.
    STDMETHODIMP get_ListCount(long* v) override { return Out(v, listCount_); }
    STDMETHODIMP get_ListIndex(long* v) override { return Out(v, listIndex_); }
    STDMETHODIMP put_ListIndex(long* v) override;
    STDMETHODIMP get_MultiSelect(VARIANT_BOOL* v) override { return OutBool(v, multiSelect_); }
    STDMETHODIMP put_MultiSelect(VARIANT_BOOL* v) override;
    STDMETHODIMP get_NewIndex(long* v) override { return Out(v, newIndex_); }
    // sel_.count() covers rows 1..rows only. A flag that a press on no row sets on the spare entry
    // 0 therefore never shows up in SelCount.
    STDMETHODIMP get_SelCount(long* v) override { return Out(v, sel_.count()); }
    STDMETHODIMP get_Selected(long* index, VARIANT_BOOL* v) override;
    STDMETHODIMP get_Checked(long* index, VARIANT_BOOL* v) override;
    STDMETHODIMP put_Selected(long* index, VARIANT_BOOL* v) override;
    STDMETHODIMP put_Checked(long* index, VARIANT_BOOL* v) override;
    STDMETHODIMP get_Sorted(SortOrder* v) override { return Out(v, sorted_); }
    STDMETHODIMP put_Sorted(SortOrder* v) override;
    STDMETHODIMP get_TopIndex(long* v) override { return Out(v, topIndex_); }
    STDMETHODIMP put_TopIndex(long* v) override;
    STDMETHODIMP get_StyleCheckBox(VARIANT_BOOL* v) override { return OutBool(v, styleCheck_); }
    STDMETHODIMP put_StyleCheckBox(VARIANT_BOOL* v) override { return SetFlag(styleCheck_, v, L"StyleCheckBox"); }
    STDMETHODIMP get_Item(long* index, _nxListItem** v) override;
    STDMETHODIMP putref_Item(long* index, _nxListItem** v) override;
    STDMETHODIMP get_UnRefreshControl(VARIANT_BOOL* v) override { return OutBool(v, unRefresh_); }
    STDMETHODIMP put_UnRefreshControl(VARIANT_BOOL* v) override;
    STDMETHODIMP get_DisplayVScroll(VARIANT_BOOL* v) override { return OutBool(v, displayVScroll_); }
    STDMETHODIMP put_DisplayVScroll(VARIANT_BOOL* v) override;
    // The same rule as SelCount, applied to chk_.
    STDMETHODIMP get_CheckCount(long* v) override { return Out(v, chk_.count()); }
    STDMETHODIMP get_Alignment(TextAlign* v) override { return Out(v, alignment_); }
    STDMETHODIMP put_Alignment(TextAlign* v) override;
    STDMETHODIMP get_ListItems(_clsFastCollection** v) override;
    STDMETHODIMP putref_ListItems(_clsFastCollection** v) override;
    STDMETHODIMP get_FullRowSelect(VARIANT_BOOL* v) override { return OutBool(v, fullRow_); }
    STDMETHODIMP put_FullRowSelect(VARIANT_BOOL* v) override { return SetFlag(fullRow_, v, L"FullRowSelect"); }
    STDMETHODIMP get_BorderSelColor(OLE_COLOR* v) override { return Out(v, borderSel_); }
    STDMETHODIMP put_BorderSelColor(OLE_COLOR* v) override;
    STDMETHODIMP get_AcceptAutoSort(VARIANT_BOOL* v) override { return OutBool(v, autoSort_); }
    STDMETHODIMP put_AcceptAutoSort(VARIANT_BOOL* v) override;
    STDMETHODIMP get_ListType(ListBoxType* v) override { return Out(v, listType_); }
    STDMETHODIMP put_ListType(ListBoxType* v) override;
    STDMETHODIMP get_Path(BSTR* v) override { return OutString(v, path_); }
    STDMETHODIMP put_Path(BSTR* v) override;
    STDMETHODIMP get_DisplayFileIcons(VARIANT_BOOL* v) override { return OutBool(v, displayIcons_); }
    STDMETHODIMP put_DisplayFileIcons(VARIANT_BOOL* v) override { return SetFileFlag(displayIcons_, v, L"DisplayFileIcons"); }
    STDMETHODIMP get_DisplayEntirePath(VARIANT_BOOL* v) override { return OutBool(v, entirePath_); }
    STDMETHODIMP put_DisplayEntirePath(VARIANT_BOOL* v) override { return SetFileFlag(entirePath_, v, L"DisplayEntirePath"); }
    STDMETHODIMP get_UseDefautItemSettings(VARIANT_BOOL* v) override { return OutBool(v, useDefault_); }
    STDMETHODIMP put_UseDefautItemSettings(VARIANT_BOOL* v) override { return SetFlag(useDefault_, v, L"UseDefautItemSettings"); }
    STDMETHODIMP get_IconSize(IconSize* v) override { return Out(v, iconSize_); }
    STDMETHODIMP put_IconSize(IconSize* v) override;
    STDMETHODIMP get_ShowHiddenFiles(VARIANT_BOOL* v) override { return OutBool(v, showHidden_); }
    STDMETHODIMP put_ShowHiddenFiles(VARIANT_BOOL* v) override { return SetFileFlag(showHidden_, v, L"ShowHiddenFiles"); }
    STDMETHODIMP get_ShowSystemFiles(VARIANT_BOOL* v) override { return OutBool(v, showSystem_); }
    STDMETHODIMP put_ShowSystemFiles(VARIANT_BOOL* v) override { return SetFileFlag(showSystem_, v, L"ShowSystemFiles"); }
    STDMETHODIMP get_ShowReadOnlyFiles(VARIANT_BOOL* v) override { return OutBool(v, showReadOnly_); }
    STDMETHODIMP put_ShowReadOnlyFiles(VARIANT_BOOL* v) override { return SetFileFlag(showReadOnly_, v, L"ShowReadOnlyFiles"); }

    STDMETHODIMP AddItem(BSTR caption, _nxListItem* item, BSTR key, long index) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP InvertSelection() override;
    STDMETHODIMP InvertChecks() override;
    STDMETHODIMP RemoveItem(long index) override;
    STDMETHODIMP SelectAll() override;
    STDMETHODIMP UnSelectAll(VARIANT_BOOL refresh) override;
    STDMETHODIMP CheckAll() override;
    STDMETHODIMP SortItems(SortOrder type) override;
    STDMETHODIMP UnCheckAll() override;
    STDMETHODIMP Refresh() override;
    STDMETHODIMP FillByFile(BSTR file) override;
    STDMETHODIMP SaveToFile(BSTR file) override;

protected:
    void InitProperties() override;
    void ReadProperties(rt::control::PropertyReader& in) override;
    void WriteProperties(rt::control::PropertyWriter& out) override;
    void Resize() override;
    void Paint() override;
    void Terminate() override;
    void Draw() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    using WindowScaffold::WindowProc;   // the published member, callable by name too
    void OnMouseDown(const rt::control::MouseArgs& a) override;
    void OnMouseMove(const rt::control::MouseArgs& a) override;
    // Losing focus does nothing here. The override is empty and does not call the base class's
    // version.
    void OnLostFocus() override {}

private:
    HRESULT SetFlag(bool& member, const VARIANT_BOOL* v, const wchar_t* name);
    HRESULT SetFileFlag(bool& member, const VARIANT_BOOL* v, const wchar_t* name);
    HRESULT SetColour(rt::control::OleColour& member, const OLE_COLOR* v, const wchar_t* name, bool repaint = true);
    HRESULT Changed(const wchar_t* name);   // repaint request and PropertyChanged

    // Items and rows.
    NxListItem* ItemAt(int p) const { return coll_ ? coll_->ItemAt(p) : nullptr; }
    // A position with no item counts as 0 twips; that happens when there is no collection yet or
    // ItemAt finds nothing. The walks in list_rules also ask for position count+1, so a 0 there
    // adds nothing to their running totals.
    int HeightAt(int p) const {
        const NxListItem* i = ItemAt(p);
        return i ? static_cast<int>(i->height) : 0;
    }
    // Wraps HeightAt as a list::HeightOf for the Windows-free walks such as HitRow. The function
    // captures this, so it must not be kept beyond the life of the box.
    list::HeightOf Heights() const {
        return [this](int p) { return HeightAt(p); };
    }
    HRESULT Add(const std::wstring& caption, NxListItem* given, const std::wstring& key, long index);
    void SortRoutine(long type);
    void RaiseItem(DISPID id, int position);
    void RaiseMouse(DISPID id, long button, WPARAM wParam, LPARAM lParam);
    void StartListSubclass();

    // Drawing.
    void DrawRow(NxListItem& item, double y, int position);
    void DrawIcon(NxListItem& item, double y);
    void CheckColumn(int rows, bool present);
    void DrawBorder();
    double LineHeightTwips();

    // File lists.
    void Refill();
    IPictureDisp* CachedIcon(const std::wstring& path);

    // The bar.
    void BarChange(long long value) override;
    // Called for the bar's event 12; that event's arguments are not passed on.
    void BarScroll() override;
    void SetBarMax(long long v);
    void LayoutBar();
    void EnsureBar();

    rt::control::SharedFont font_;
    double lineHeight_ = 0;            // twips of one line in the surface's font; 0: measure again
    // coll_ is the typed collection pointer that ItemAt reads. When it is null, ItemAt gives null
    // and every row height is 0.
    rt::com::Ptr<IDispatch> collObject_;
    NxFastCollection* coll_ = nullptr;
    // One flag per row, numbered from 1, with entry 0 spare. Their counts cover only the real rows
    // and are what SelCount and CheckCount report.
    list::RowFlags sel_, chk_;
    // Rows are numbered from 1, as in RowFlags. topIndex_ starts at the first row and listIndex_
    // at -1, outside every row.
    long listCount_ = 0, newIndex_ = 0, listIndex_ = -1, topIndex_ = 1;
    // anchor_ starts at row 1. hoverRow_ starts at 0, which is no row in the numbering that starts
    // at 1.
    int anchor_ = 1, hoverRow_ = 0;
    // Colours use OLE_COLOR's 0x00BBGGRR layout; for example, back_ 0xFFFFFF is white and fore_ 0
    // is black.
    rt::control::OleColour back_ = 0xFFFFFF, fore_ = 0, border_ = 0xC56A31;
    rt::control::OleColour selColor_ = 0xFFDDBC, borderSel_ = 0xFA8919;
    bool enabled_ = true, displayBorder_ = true, multiSelect_ = true, styleCheck_ = false;
    bool displayVScroll_ = true, fullRow_ = true, useDefault_ = false, autoSort_ = false;
    bool displayIcons_ = true, entirePath_ = false, showHidden_ = true, showSystem_ = true, showReadOnly_ = true;
    SortOrder sorted_ = Alphabetical;
    TextAlign alignment_ = vbLeftJustify;
    ListBoxType listType_ = SimpleList;
    IconSize iconSize_ = Size16;
    std::wstring path_;
    bool firstFillDone_ = false, subclassed_ = false, refilling_ = false, hover_ = false;
    int visibleRows_ = 0;
    // Empty until a scroll value is stored, so a first value of 0 stays distinct from having none.
    std::optional<long long> lastScroll_;
    // Holds at most 256 icons. Adding a 257th distinct key drops the entry least recently found or
    // added, and its Ptr is destroyed with it.
    list::LruCache<rt::com::Ptr<IPictureDisp>> icons_{256};   // shell icons by key
    // Null until a bar is made; the bar is destroyed with the box.
    std::unique_ptr<PrivateListBar> bar_;
    bool barSetup_ = false;   // the bar's own events are not the user's while it is set up
    // The settings the bar takes when it is made (loaded, or given before).
    rt::com::Ptr<scroll::NxPrivateScroll> pendingScroll_ = scroll::NxPrivateScroll::New();
};

}  // namespace tessavo
