/*
 * Owner-drawn list box control. Rows are NxListItem objects in an NxFastCollection (coll_, kept
 * alive through collObject_), and sel_ and chk_ hold the selection and check flags of positions
 * 1..listCount_; Add, RemoveItem, Clear and SortRoutine change all of these and the bar range
 * together. Draw paints the rows from topIndex_ on, with icons, border and check column, and Paint
 * runs it only while isPainted_, isLoading_ and unRefresh_ are all false. In the file, folder and
 * drive modes Refill rebuilds the rows from file_enum, and the vertical bar moves topIndex_
 * through BarChange and BarScroll.
 */
#include "tessavo/listbox/list_box.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>

#include "runtime/control/codepage.h"
#include "tessavo/listbox/file_enum.h"
#include "tessavo/base/classes.h"

namespace tessavo {
namespace {

using rt::com::Ref;
using rt::control::OleColour;

constexpr CommonEvents kEvents = CommonFrom(6);
// Property pages, in the order the list box names them.
const CLSID kListBoxPages[] = {CLSID_propAll, CLSID_CFontPropPage, CLSID_CColorPropPage, CLSID_propListBoxVScroll};

// DISPIDs of the item events RaiseItem fires; the shared mouse, wheel, hover and leave events come
// from kEvents.
constexpr DISPID kItemClick = 1, kItemDblClick = 2, kItemUnCheck = 3, kItemChek = 4;

std::wstring LibraryFolder() {
    // The folder of the loaded module, without its final separator; a path with no separator gives
    // an empty folder. It serves as the default Path.
    std::wstring p = rt::com::ModulePath();
    const size_t slash = p.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash);
}

// The check column's glyph: a framed box, light grey to white inside,
// with an orange inner frame on the hot row and a green tick when checked.
void DrawGlyph(HDC dc, int x, int y, bool checked, bool hot) {
    // The glyph is a 13-pixel box; its inside rows 1 to 11 step from shade 223 (i = 1) to 255 (i =
    // 11), lighter toward the bottom.
    for (int i = 1; i < 12; ++i) {
        const int shade = 220 + (35 * i) / 11;
        rt::control::Brush b{CreateSolidBrush(RGB(shade, shade, shade))};
        RECT r{x + 1, y + i, x + 12, y + i + 1};
        FillRect(dc, &r, b.get());
    }
    {
        rt::control::Brush frame{CreateSolidBrush(RGB(28, 81, 128))};
        RECT r{x, y, x + 13, y + 13};
        FrameRect(dc, &r, frame.get());
    }
    if (hot) {
        rt::control::Brush light{CreateSolidBrush(RGB(255, 200, 120))};
        rt::control::Brush dark{CreateSolidBrush(RGB(230, 130, 20))};
        RECT a{x + 1, y + 1, x + 12, y + 12}, b{x + 2, y + 2, x + 11, y + 11};
        FrameRect(dc, &a, light.get());
        FrameRect(dc, &b, dark.get());
    }
    if (checked) {
        const COLORREF green = RGB(33, 161, 33);
        // Each point starts a 3-pixel vertical run, so the tick, descending to (5,8) and rising to
        // (9,4), is three pixels thick.
        const POINT tick[] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
        for (const POINT& p : tick)
            for (int d = 0; d < 3; ++d) SetPixelV(dc, x + p.x, y + p.y + d, green);
    }
}

}  // namespace

// ---- the control --------------------------------------------------------

const rt::control::ControlClass NxListBox::kClass{
    &CLSID_nxListBox, &IID__nxListBox, &DIID___nxListBox, kMiscStatus, {3780, 3210}, kListBoxPages, {},
    L"nxListBox", TESSAVO_BITMAP_LISTBOX};

NxListBox::NxListBox()
    : WindowScaffold(kClass, kEvents, LeaveHandling::Plain), font_([this] {
          // The font callback keeps the surface font in step and zeroes lineHeight_ so
          // LineHeightTwips measures again with the new font.
          surface().SetFont(font_.desc());
          lineHeight_ = 0;
      }) {
    // Not loading: a client may use a list that no container initialises.
    isPainted_ = true;
    isLoading_ = false;
    // The collection starts with one reference, adopted by collObject_; coll_ is a raw pointer to
    // the same object for the calls that are not on its COM interface.
    auto* c = new NxFastCollection();
    collObject_ = rt::com::Ptr<IDispatch>::Adopt(static_cast<_clsFastCollection*>(c));
    coll_ = c;
    path_ = LibraryFolder();
    surface().SetBackColour(back_);
    surface().SetForeColour(fore_);
}

NxListBox::~NxListBox() = default;

HRESULT NxListBox::Changed(const wchar_t* name) {
    // Every repainting setter ends here: repaint first, then the change notification.
    return rt::com::Guard([&] {
        Repaint();
        PropertyChanged(name);
        return S_OK;
    });
}

HRESULT NxListBox::SetFlag(bool& member, const VARIANT_BOOL* v, const wchar_t* name) {
    if (!v) return E_POINTER;
    member = *v != VARIANT_FALSE;
    return Changed(name);
}

HRESULT NxListBox::SetFileFlag(bool& member, const VARIANT_BOOL* v, const wchar_t* name) {
    if (!v) return E_POINTER;
    const bool before = member;
    member = *v != VARIANT_FALSE;
    PropertyChanged(name);
    // The list is rebuilt only in a file, folder or drive mode and only when the value really
    // changed; the notification goes out either way, and nothing is repainted otherwise.
    if (listType_ != SimpleList && member != before) return rt::com::Guard([&] { Refill(); return S_OK; });
    return S_OK;
}

HRESULT NxListBox::SetColour(OleColour& member, const OLE_COLOR* v, const wchar_t* name, bool repaint) {
    if (!v) return E_POINTER;
    // An invalid colour is refused with CTL_E_INVALIDPROPERTYVALUE and the member keeps its old
    // value.
    if (!rt::control::IsValidOleColour(*v)) return rt::com::Error(CTL_E_INVALIDPROPERTYVALUE, L"Invalid property value", IID__nxListBox);
    member = *v;
    if (!repaint) {
        PropertyChanged(name);
        return S_OK;
    }
    return Changed(name);
}

STDMETHODIMP NxListBox::put_SelColor(OLE_COLOR* v) { return SetColour(selColor_, v, L"SelColor"); }
STDMETHODIMP NxListBox::put_ForeColor(OLE_COLOR* v) {
    // repaint is false so the surface's fore colour is set before Changed repaints; repainting
    // inside SetColour would draw with the old colour.
    const HRESULT hr = SetColour(fore_, v, L"ForeColor", false);
    if (SUCCEEDED(hr)) {
        surface().SetForeColour(fore_);
        return Changed(L"ForeColor");
    }
    return hr;
}
STDMETHODIMP NxListBox::put_BackColor(OLE_COLOR* v) {
    const HRESULT hr = SetColour(back_, v, L"BackColor", false);
    // No repaint here; Draw sets the surface back colour from back_ again on its next run.
    if (SUCCEEDED(hr)) surface().SetBackColour(back_);
    return hr;
}
STDMETHODIMP NxListBox::put_BorderColor(OLE_COLOR* v) { return SetColour(border_, v, L"BorderColor"); }
STDMETHODIMP NxListBox::put_BorderSelColor(OLE_COLOR* v) { return SetColour(borderSel_, v, L"BorderSelColor"); }

STDMETHODIMP NxListBox::putref_Font(Font** v) {
    if (!v) return E_POINTER;
    const HRESULT hr = font_.Set(*v);
    // When the font holder rejects the object, the font stays as it was and a "Not a font" error
    // is returned.
    if (FAILED(hr)) return rt::com::Error(hr, L"Not a font", IID__nxListBox);
    return Changed(L"Font");
}

STDMETHODIMP NxListBox::put_Enabled(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    enabled_ = *v != VARIANT_FALSE;
    // The window is enabled in step; WindowProc and OnMouseDown also ignore input while enabled_
    // is false, and DrawRow greys the texts.
    if (HWND h = hWnd()) EnableWindow(h, enabled_);
    return Changed(L"Enabled");
}

STDMETHODIMP NxListBox::get_List(long* index, BSTR* v) {
    if (!index) return E_POINTER;
    const NxListItem* i = ItemAt(*index);
    // A position with no item reads as an empty string rather than an error.
    return OutString(v, i ? i->text : std::wstring());
}

STDMETHODIMP NxListBox::put_List(long* index, BSTR* v) {
    if (!index || !v) return E_POINTER;
    return rt::com::Guard([&] {
        // A position with no item changes nothing but still repaints.
        if (NxListItem* i = ItemAt(*index)) i->text = FromBstr(*v);
        Repaint();
        return S_OK;
    });
}

STDMETHODIMP NxListBox::put_ListIndex(long* v) {
    if (!v) return E_POINTER;
    // Stored as given, with no range check.
    listIndex_ = *v;
    return Changed(L"ListIndex");
}

STDMETHODIMP NxListBox::put_MultiSelect(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    multiSelect_ = *v != VARIANT_FALSE;
    PropertyChanged(L"MultiSelect");
    return S_OK;
}

STDMETHODIMP NxListBox::get_Selected(long* index, VARIANT_BOOL* v) {
    if (!index) return E_POINTER;
    return OutBool(v, sel_.Get(*index));
}
STDMETHODIMP NxListBox::get_Checked(long* index, VARIANT_BOOL* v) {
    if (!index) return E_POINTER;
    return OutBool(v, chk_.Get(*index));
}
STDMETHODIMP NxListBox::put_Selected(long* index, VARIANT_BOOL* v) {
    if (!index || !v) return E_POINTER;
    // Flags are written without repainting; a Refresh or a later draw shows them.
    sel_.Set(*index, *v != VARIANT_FALSE);
    return S_OK;
}
STDMETHODIMP NxListBox::put_Checked(long* index, VARIANT_BOOL* v) {
    if (!index || !v) return E_POINTER;
    chk_.Set(*index, *v != VARIANT_FALSE);
    return S_OK;
}

STDMETHODIMP NxListBox::put_Sorted(SortOrder* v) {
    if (!v) return E_POINTER;
    sorted_ = *v;
    PropertyChanged(L"Sorted");
    return rt::com::Guard([&] {
        // SortRoutine returns at once while isPainted_ is true, so it is cleared first to let the
        // sort run; SortRoutine sets it again.
        isPainted_ = false;
        SortRoutine(sorted_);
        Repaint();
        return S_OK;
    });
}

STDMETHODIMP NxListBox::put_TopIndex(long* v) {
    if (!v) return E_POINTER;
    topIndex_ = *v;
    return Changed(L"TopIndex");
}

STDMETHODIMP NxListBox::get_Item(long* index, _nxListItem** v) {
    if (!index || !v) return E_POINTER;
    *v = nullptr;
    NxListItem* i = ItemAt(*index);
    if (!i) return S_OK;
    // sel_ and chk_ hold the live flags, so they are copied into the item before it is handed out,
    // since the item's own fields may be stale. A position with no item gives null with S_OK.
    i->checked = chk_.Get(*index);
    i->selected = sel_.Get(*index);
    *v = i;
    i->AddRef();
    return S_OK;
}

STDMETHODIMP NxListBox::putref_Item(long* index, _nxListItem** v) {
    if (!index || !v) return E_POINTER;
    // Only the given item's selected and checked flags are taken, for position *index; Nothing
    // passes this check and changes no flags, while a foreign object is refused.
    if (NxListItem* given = ItemOf(*v)) {
        sel_.Set(*index, given->selected);
        chk_.Set(*index, given->checked);
    } else if (*v) {
        return rt::com::Error(DISP_E_TYPEMISMATCH, L"Not a list item", IID__nxListBox);
    }
    return rt::com::Guard([&] {
        Repaint();
        return S_OK;
    });
}

STDMETHODIMP NxListBox::put_UnRefreshControl(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    unRefresh_ = *v != VARIANT_FALSE;
    PropertyChanged(L"UnRefreshControl");
    return S_OK;
}

STDMETHODIMP NxListBox::put_DisplayVScroll(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    displayVScroll_ = *v != VARIANT_FALSE;
    // SW_SHOWNA shows the bar without activating it.
    if (bar_ && bar_->hwnd()) ShowWindow(bar_->hwnd(), displayVScroll_ ? SW_SHOWNA : SW_HIDE);
    return Changed(L"DisplayVScroll");
}

STDMETHODIMP NxListBox::put_Alignment(TextAlign* v) {
    if (!v) return E_POINTER;
    alignment_ = *v;
    return Changed(L"Alignment");
}

STDMETHODIMP NxListBox::get_ListItems(_clsFastCollection** v) {
    if (!v) return E_POINTER;
    *v = coll_;
    // The caller gets its own reference to the same collection the control draws from.
    if (coll_) coll_->AddRef();
    return S_OK;
}

STDMETHODIMP NxListBox::putref_ListItems(_clsFastCollection** v) {
    if (!v) return E_POINTER;
    // Only this library's collections are accepted, since the control reads their entries
    // directly.
    NxFastCollection* c = CollectionOf(*v);
    if (!c) return rt::com::Error(DISP_E_TYPEMISMATCH, L"Not an item collection", IID__nxListBox);
    // Assigning collObject_ takes a reference to the new collection and drops the control's
    // reference to the previous one; coll_ then points at the new one.
    collObject_ = static_cast<_clsFastCollection*>(c);
    coll_ = c;
    return Changed(L"ListItems");
}

STDMETHODIMP NxListBox::put_AcceptAutoSort(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    autoSort_ = *v != VARIANT_FALSE;
    PropertyChanged(L"AcceptAutoSort");
    // Turning the option on sorts the existing rows at once in the current order.
    if (autoSort_) return rt::com::Guard([&] { SortRoutine(sorted_); return S_OK; });
    return S_OK;
}

STDMETHODIMP NxListBox::put_ListType(ListBoxType* v) {
    if (!v) return E_POINTER;
    listType_ = *v;
    PropertyChanged(L"ListType");
    // Every change of type rebuilds the list; in SimpleList mode Refill only clears it.
    return rt::com::Guard([&] { Refill(); return S_OK; });
}

STDMETHODIMP NxListBox::put_Path(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        const std::wstring p = FromBstr(*v);
        const bool changed = p != path_;
        path_ = p;
        PropertyChanged(L"Path");
        // The path is always stored and notified, but the list is rebuilt only when it differs
        // from the previous path and the list shows files, folders or drives.
        if (listType_ != SimpleList && changed) Refill();
        return S_OK;
    });
}

STDMETHODIMP NxListBox::put_IconSize(IconSize* v) {
    if (!v) return E_POINTER;
    const bool changed = *v != iconSize_;
    iconSize_ = *v;
    PropertyChanged(L"IconSize");
    if (listType_ != SimpleList && changed) return rt::com::Guard([&] { Refill(); return S_OK; });
    return S_OK;
}

// ---- item operations ------------------------------------------------------

double NxListBox::LineHeightTwips() {
    // Cached height of "A" in the surface font; 0 or less means not yet measured, and the font
    // callback resets it to 0.
    if (lineHeight_ <= 0) lineHeight_ = surface().TextHeight(L"A");
    return lineHeight_;
}

HRESULT NxListBox::Add(const std::wstring& caption, NxListItem* given, const std::wstring& key, long index) {
    const int n = listCount_ + 1;
    // An index outside 1..n appends: with listCount_ 5, index 3 gives p = 3, while index 0, -1 or
    // 9 give p = 6.
    const int p = index >= 1 && index <= n ? static_cast<int>(index) : n;
    // hold owns a newly made item until the collection has taken its own reference, and drops it
    // when Add returns.
    rt::com::Ptr<IDispatch> hold;
    NxListItem* item = given;
    if (!item) {
        auto* made = new NxListItem();
        hold = rt::com::Ptr<IDispatch>::Adopt(static_cast<_nxListItem*>(made));
        item = made;
        item->backColor = static_cast<long>(back_);
        item->checked = false;
        rt::com::Ptr<IFontDisp> f;
        font_.Get(f.Put());
        item->font = f;
        item->foreColor = static_cast<long>(fore_);
        item->key = key;
        item->selected = false;
        item->text = caption;
        // One line height per text line plus 50 twips: two lines at 195 twips per line give 440.
        item->height = RoundToInt(list::LineCount(caption) * LineHeightTwips() + 50);
        item->alignment = alignment_;
        item->selColor = static_cast<long>(selColor_);
        item->borderSelColor = static_cast<long>(borderSel_);
        // With index -1 the stored index is the collection's next position; any other index is
        // stored as given, even when p was clamped to the end.
        item->index = index == -1 ? coll_->count() + 1 : index;
    } else {
        item->index = index == -1 ? n : index;
    }
    // A given item is inserted as it is, its text and other fields untouched, which lets Refill
    // pass an empty caption; with index -1 the collection appends.
    const HRESULT hr = coll_->Insert(static_cast<_nxListItem*>(item), index == -1 ? -1 : p);
    // A failed insert leaves listCount_, the flags and the bar as they were.
    if (FAILED(hr)) return hr;
    listCount_ = n;
    // New rows enter the flag arrays at the same position p as in the collection, taking the given
    // item's flags, or false for a new item.
    sel_.Insert(p, given ? given->selected : false);
    chk_.Insert(p, given ? given->checked : false);
    newIndex_ = item->index;
    if (bar_) {
        // The range change is bracketed by SetUnRefresh so the bar does not redraw halfway.
        bar_->SetUnRefresh(true);
        bar_->SetMax(n + 1);
        bar_->SetUnRefresh(false);
    }
    if (autoSort_) {
        isPainted_ = false;
        SortRoutine(sorted_);
    }
    RefreshNow();
    return S_OK;
}

STDMETHODIMP NxListBox::AddItem(BSTR caption, _nxListItem* item, BSTR key, long index) {
    NxListItem* given = nullptr;
    if (item) {
        // A foreign object is refused before anything changes; a null item makes Add build a new
        // one.
        given = ItemOf(item);
        if (!given) return rt::com::Error(DISP_E_TYPEMISMATCH, L"Not a list item", IID__nxListBox);
    }
    return rt::com::Guard([&] { return Add(FromBstr(caption), given, FromBstr(key), index); });
}

STDMETHODIMP NxListBox::Clear() {
    return rt::com::Guard([&] {
        // Reset(0) empties both flag arrays ahead of the collection.
        sel_.Reset(0);
        chk_.Reset(0);
        coll_->ClearAll();
        listCount_ = 0;
        // Nothing is left to show above row 1 or to stand on.
        topIndex_ = 1;
        listIndex_ = -1;
        // With lastScroll_ empty, the next BarChange compares against 0 and so redraws for any
        // value but 0.
        lastScroll_.reset();
        if (bar_) {
            bar_->SetMax(1);
            bar_->SetBlockVS();
            bar_->SetValue(1);
        }
        RefreshNow();
        return S_OK;
    });
}

STDMETHODIMP NxListBox::RemoveItem(long index) {
    // An index outside 1..listCount_ is ignored with S_OK.
    if (index < 1 || index > listCount_) return S_OK;
    return rt::com::Guard([&] {
        // The collection and both flag arrays lose the same position, so later rows stay aligned.
        coll_->RemoveAt(static_cast<int>(index));
        sel_.Remove(static_cast<int>(index));
        chk_.Remove(static_cast<int>(index));
        --listCount_;
        if (bar_) bar_->SetMax(listCount_);
        RefreshNow();
        return S_OK;
    });
}

STDMETHODIMP NxListBox::InvertSelection() {
    sel_.Invert();
    return rt::com::Guard([&] { RefreshNow(); return S_OK; });
}
STDMETHODIMP NxListBox::InvertChecks() {
    chk_.Invert();
    return rt::com::Guard([&] { RefreshNow(); return S_OK; });
}
STDMETHODIMP NxListBox::SelectAll() {
    sel_.SetAll(true);
    return rt::com::Guard([&] { RefreshNow(); return S_OK; });
}
STDMETHODIMP NxListBox::CheckAll() {
    chk_.SetAll(true);
    return rt::com::Guard([&] { RefreshNow(); return S_OK; });
}
STDMETHODIMP NxListBox::UnSelectAll(VARIANT_BOOL refresh) {
    sel_.Reset(listCount_);
    // A false refresh lets a caller clear the selection now and redraw once later.
    if (refresh == VARIANT_FALSE) return S_OK;
    return rt::com::Guard([&] { RefreshNow(); return S_OK; });
}
STDMETHODIMP NxListBox::UnCheckAll() {
    chk_.Reset(listCount_);
    return rt::com::Guard([&] { RefreshNow(); return S_OK; });
}

STDMETHODIMP NxListBox::SortItems(SortOrder type) {
    return rt::com::Guard([&] {
        isPainted_ = false;
        SortRoutine(type);
        RefreshNow();
        return S_OK;
    });
}

void NxListBox::SortRoutine(long type) {
    // Nothing happens for DoNotSort, while loading, on an empty list, or while isPainted_ is true,
    // which is why callers clear isPainted_ first.
    if (type == DoNotSort || isPainted_ || isLoading_ || listCount_ == 0) return;
    const int c = coll_->count();
    // Views into each item's text, which no step of the sort changes; a missing item sorts as an
    // empty text.
    std::vector<std::wstring_view> texts(static_cast<size_t>(c));
    for (int i = 1; i <= c; ++i) {
        const NxListItem* item = coll_->ItemAt(i);
        texts[static_cast<size_t>(i - 1)] = item ? std::wstring_view(item->text) : std::wstring_view();
    }
    std::vector<int> order = list::SortOrderOf(texts, type == Alphabetical);
    // SortOrderOf's zero-based order becomes the one-based order Permute takes (new entry k is old
    // entry order[k-1]): {1,0,2} becomes {2,1,3}, so new entry 1 is old entry 2.
    for (int& o : order) ++o;
    coll_->Permute(order);
    // The flags go with their items.
    if (c <= listCount_) {
        // Done only when the collection holds no more entries than listCount_, the range the flag
        // arrays cover.
        sel_.Permute(order);
        chk_.Permute(order);
    }
    isPainted_ = true;
}

// ---- text files -------------------------------------------------------

STDMETHODIMP NxListBox::FillByFile(BSTR file) {
    return rt::com::Guard([&] {
        std::string bytes;
        HANDLE h = CreateFileW(FromBstr(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            LARGE_INTEGER size{};
            // Files of 0x7FFFFFFF bytes or more, or of unreadable size, give no text; a read that
            // fails keeps nothing, and a short read keeps what arrived.
            if (GetFileSizeEx(h, &size) && size.QuadPart < 0x7FFFFFFF) {
                bytes.resize(static_cast<size_t>(size.QuadPart));
                DWORD got = 0;
                if (!ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) got = 0;
                bytes.resize(got);
            }
            CloseHandle(h);
        }
        // A missing or unreadable file therefore adds no rows and still returns S_OK; the bytes
        // are decoded with the ANSI code page and split into lines.
        const std::vector<std::wstring> lines =
            list::SplitLines(rt::control::Decode(rt::control::kAnsiCodePage, bytes));
        // unRefresh_ stays set while the lines are added, so Paint skips the drawing each Add asks
        // for and the final RefreshNow draws the result once.
        unRefresh_ = true;
        for (const std::wstring& line : lines) Add(line, nullptr, std::wstring(), -1);
        unRefresh_ = false;
        RefreshNow();
        return S_OK;
    });
}

STDMETHODIMP NxListBox::SaveToFile(BSTR file) {
    return rt::com::Guard([&]() -> HRESULT {
        const std::wstring target = FromBstr(file);
        std::string bytes;
        // Every item is checked before the file is touched: a line break or a character the ANSI
        // code page cannot encode rejects the whole save, naming the item's position.
        for (int p = 1; p <= listCount_; ++p) {
            const NxListItem* item = ItemAt(p);
            const std::wstring text = item ? item->text : std::wstring();
            if (list::HoldsLineBreak(text))
                return rt::com::Error(E_INVALIDARG, L"Item " + std::to_wstring(p) + L" holds a line break", IID__nxListBox);
            const std::optional<std::string> ansi = rt::control::EncodeExact(rt::control::kAnsiCodePage, text);
            if (!ansi)
                return rt::com::Error(E_INVALIDARG,
                                      L"Item " + std::to_wstring(p) + L" holds characters the ANSI code page lacks",
                                      IID__nxListBox);
            bytes += *ansi;
            // Items are joined by CRLF with no break after the last: "a", "b", "c" give the 7
            // bytes "a\r\nb\r\nc".
            if (p < listCount_) bytes += "\r\n";
        }
        // The target is opened for writing first, so that a file the system
        // refuses to write (read-only, held open, a folder) is refused as it
        // is and stays untouched. The new text is then written to a copy
        // beside it and, once that is complete, into the target itself: its
        // attributes, permissions and hard links stay, and if writing it
        // fails halfway the copy still holds the new text.
        auto fail = [&](DWORD error, const std::wstring& what) {
            return rt::com::Error(error ? HRESULT_FROM_WIN32(error) : E_FAIL, what, IID__nxListBox);
        };
        // OPEN_ALWAYS creates a missing file; GetLastError, read straight after, reports
        // ERROR_ALREADY_EXISTS when it was there already.
        HANDLE out = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) return fail(GetLastError(), L"Cannot write " + target);
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        BY_HANDLE_FILE_INFORMATION info{};
        if (existed && GetFileInformationByHandle(out, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
            CloseHandle(out);   // a privileged process may open it; it is still not to be written
            return fail(ERROR_ACCESS_DENIED, L"Cannot write " + target);
        }
        LARGE_INTEGER oldSize{};
        // A size that cannot be read counts as 0, so no copy is made.
        if (!GetFileSizeEx(out, &oldSize)) oldSize.QuadPart = 0;
        auto writeAll = [&](HANDLE h) {
            DWORD written = 0;
            // An empty text counts as written; otherwise every byte must go out in one call.
            return bytes.empty() || (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                     written == bytes.size());
        };
        auto setSize = [](HANDLE h, LONGLONG size) {
            LARGE_INTEGER at{};
            at.QuadPart = size;
            // Moves to size and cuts the file there, which also extends it when size lies beyond
            // the end.
            return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
        };

        std::wstring copy;
        if (existed && oldSize.QuadPart > 0) {
            // A copy is made only when there is old text to lose; its name adds ".~", the process
            // id and ".tmp" to the target, and CREATE_ALWAYS replaces a leftover of the same name.
            copy = target + L".~" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
            HANDLE c = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                   nullptr);
            bool ok = c != INVALID_HANDLE_VALUE;
            // The copy is flushed to disk before the target is touched.
            ok = ok && writeAll(c) && FlushFileBuffers(c);
            const DWORD error = ok ? 0 : GetLastError();
            if (c != INVALID_HANDLE_VALUE) CloseHandle(c);
            if (!ok) {
                CloseHandle(out);
                // The half-made copy is removed; the target has not changed.
                DeleteFileW(copy.c_str());
                return fail(error, L"Cannot write " + target);
            }
        }
        // Room for a longer text first: a full disk leaves the old text whole.
        const LONGLONG newSize = static_cast<LONGLONG>(bytes.size());
        if (newSize > oldSize.QuadPart && !setSize(out, newSize)) {
            const DWORD error = GetLastError();
            // The old size is restored, any copy deleted and a file this call created removed, so
            // a full disk changes nothing.
            setSize(out, oldSize.QuadPart);
            CloseHandle(out);
            if (!copy.empty()) DeleteFileW(copy.c_str());
            if (!existed) DeleteFileW(target.c_str());
            return fail(error, L"Cannot write " + target);
        }
        LARGE_INTEGER start{};
        // Written from the start, then cut to the new length so a longer old text leaves no tail,
        // then flushed.
        bool ok = SetFilePointerEx(out, start, nullptr, FILE_BEGIN) && writeAll(out) && setSize(out, newSize) &&
                  FlushFileBuffers(out);
        const DWORD error = ok ? 0 : GetLastError();
        if (!ok && existed && copy.empty()) setSize(out, 0);   // it was empty before
        CloseHandle(out);
        if (!ok) {
            // A file created by this call is removed; otherwise, when a copy exists, the error
            // names it, since it holds the full new text.
            if (!existed) DeleteFileW(target.c_str());
            if (copy.empty()) return fail(error, L"Cannot write " + target);
            return fail(error, L"Cannot write " + target + L"; the new text is in " + copy);
        }
        // Only after a complete write is the copy deleted.
        if (!copy.empty()) DeleteFileW(copy.c_str());
        return S_OK;
    });
}

// ---- lifecycle ----------------------------------------------------------

void NxListBox::InitProperties() {
    // isLoading_ is held while the defaults are set, so SortRoutine, Refill and Paint all return
    // at once meanwhile.
    isLoading_ = true;
    back_ = 0xFFFFFF;
    surface().SetBackColour(back_);
    border_ = 0xC56A31;
    displayBorder_ = enabled_ = multiSelect_ = true;
    fore_ = 0;
    surface().SetForeColour(fore_);
    sorted_ = Alphabetical;
    styleCheck_ = unRefresh_ = false;
    listIndex_ = -1;
    displayVScroll_ = true;
    alignment_ = vbLeftJustify;
    selColor_ = 0xFFDDBC;
    rt::control::FontDesc f = font_.desc();
    // The font takes its name from the container's ambient font and keeps its other attributes.
    f.name = ambient().Font().name;
    font_.SetDesc(f);
    fullRow_ = true;
    borderSel_ = 0xFA8919;
    topIndex_ = 1;
    autoSort_ = false;
    listType_ = SimpleList;
    path_ = LibraryFolder();
    displayIcons_ = true;
    useDefault_ = entirePath_ = false;
    iconSize_ = Size16;
    showHidden_ = showReadOnly_ = showSystem_ = true;
    isLoading_ = false;
    isPainted_ = true;
    PaintGate();
    // A new instance in a running host takes input as a loaded one does.
    StartListSubclass();
}

void NxListBox::ReadProperties(rt::control::PropertyReader& in) {
    // Each key missing from the bag takes the default passed with it.
    isLoading_ = true;
    back_ = in.ReadColour(L"BackColor", 0xFFFFFF);
    surface().SetBackColour(back_);
    border_ = in.ReadColour(L"BorderColor", 0xC56A31);
    displayBorder_ = in.ReadBool(L"DisplayBorder", true);
    enabled_ = in.ReadBool(L"Enabled", true);
    fore_ = in.ReadColour(L"ForeColor", 0);
    surface().SetForeColour(fore_);
    multiSelect_ = in.ReadBool(L"MultiSelect", true);
    // Written with the default True so that every order is stored; a bag
    // without the key holds a list saved before: the order of a new one.
    sorted_ = static_cast<SortOrder>(in.ReadLong(L"Sorted", Alphabetical));
    styleCheck_ = in.ReadBool(L"StyleCheckBox", false);
    font_.SetDesc(in.ReadFont(L"Font", ambient().Font()));
    unRefresh_ = in.ReadBool(L"UnRefreshControl", false);
    listIndex_ = in.ReadInteger(L"ListIndex", -1);
    displayVScroll_ = in.ReadBool(L"DisplayVScroll", true);
    alignment_ = static_cast<TextAlign>(in.ReadLong(L"Alignment", 0));
    selColor_ = in.ReadColour(L"SelColor", 0xFFDDBC);
    fullRow_ = in.ReadBool(L"FullRowSelect", true);
    borderSel_ = in.ReadColour(L"BorderSelColor", 0xFA8919);
    topIndex_ = in.ReadInteger(L"TopIndex", 1);
    {
        // The bar's settings as stored; missing ones are those of a new
        // settings object.
        rt::com::Ptr<scroll::NxPrivateScroll> s = scroll::NxPrivateScroll::New();
        if (s) {
            ReadSettingsText(in.ReadString(L"VScroll", L""), *s.get());
            _nxPrivateScroll* p = s.get();
            // With a bar the settings go to it at once; otherwise they wait in pendingScroll_ for
            // EnsureBar.
            if (bar_) put_VScroll(&p);
            else pendingScroll_ = s;
        }
    }
    autoSort_ = in.ReadBool(L"AcceptAutoSort", false);
    listType_ = static_cast<ListBoxType>(in.ReadLong(L"ListType", 0));
    path_ = in.ReadString(L"Path", LibraryFolder());
    displayIcons_ = in.ReadBool(L"DisplayFileIcons", true);
    entirePath_ = in.ReadBool(L"DisplayEntirePath", false);
    iconSize_ = static_cast<IconSize>(in.ReadLong(L"IconSize", 16));
    useDefault_ = in.ReadBool(L"UseDefautItemSettings", false);
    showHidden_ = in.ReadBool(L"ShowHiddenFiles", true);
    showReadOnly_ = in.ReadBool(L"ShowReadOnlyFiles", true);
    showSystem_ = in.ReadBool(L"ShowSystemFiles", true);
    // isLoading_ is cleared first because Refill and Paint do nothing while it is set; Refill also
    // waits until the first Resize has set firstFillDone_.
    isLoading_ = false;
    if (listType_ != SimpleList) Refill();
    else RefreshNow();
    StartListSubclass();
}

void NxListBox::WriteProperties(rt::control::PropertyWriter& out) {
    // isLoading_ is set for the duration of the save, as in the other property passes.
    isLoading_ = true;
    out.WriteFont(L"Font", font_.desc(), ambient().Font());
    out.WriteColour(L"BackColor", back_, 0xFFFFFF);
    out.WriteColour(L"BorderColor", border_, 0xC56A31);
    out.WriteBool(L"DisplayBorder", displayBorder_, true);
    out.WriteBool(L"Enabled", enabled_, true);
    out.WriteColour(L"ForeColor", fore_, 0);
    out.WriteBool(L"MultiSelect", multiSelect_, true);
    out.WriteLong(L"Sorted", sorted_, -1);
    out.WriteBool(L"StyleCheckBox", styleCheck_, false);
    out.WriteBool(L"UnRefreshControl", unRefresh_, false);
    // ListIndex and TopIndex are stored as 16-bit integers, so values outside -32768..32767 do not
    // come back as they were.
    out.WriteInteger(L"ListIndex", static_cast<std::int16_t>(listIndex_), -1);
    out.WriteBool(L"DisplayVScroll", displayVScroll_, true);
    out.WriteLong(L"Alignment", alignment_, 0);
    out.WriteColour(L"SelColor", selColor_, 0xFFDDBC);
    out.WriteBool(L"FullRowSelect", fullRow_, true);
    out.WriteColour(L"BorderSelColor", borderSel_, 0xFA8919);
    out.WriteInteger(L"TopIndex", static_cast<std::int16_t>(topIndex_), 1);
    {
        // The live bar's settings when there is one, otherwise those waiting in pendingScroll_;
        // with neither, no VScroll key is written.
        rt::com::Ptr<scroll::NxPrivateScroll> s = bar_ && bar_->bar() ? SnapshotOf(*bar_->bar()) : pendingScroll_;
        if (s) out.WriteString(L"VScroll", SettingsText(*s.get()), L"");
    }
    out.WriteBool(L"UseDefautItemSettings", useDefault_, false);
    out.WriteBool(L"AcceptAutoSort", autoSort_, false);
    out.WriteLong(L"ListType", listType_, 0);
    out.WriteString(L"Path", path_, LibraryFolder());
    out.WriteBool(L"DisplayFileIcons", displayIcons_, true);
    out.WriteBool(L"DisplayEntirePath", entirePath_, false);
    out.WriteLong(L"IconSize", iconSize_, 16);
    out.WriteBool(L"ShowHiddenFiles", showHidden_, true);
    out.WriteBool(L"ShowReadOnlyFiles", showReadOnly_, true);
    out.WriteBool(L"ShowSystemFiles", showSystem_, true);
    isLoading_ = false;
}

void NxListBox::Resize() {
    // The control is kept at least 800 twips tall; SetSize makes Resize run again at the new
    // height.
    if (HeightTwips() < 800) {
        SetSize(WidthTwips(), 800);
        return;   // Resize runs again at the new size
    }
    // The bar is made on the first resize that finds a window and, once it exists, moved to the
    // right edge on every resize.
    EnsureBar();
    LayoutBar();
    Repaint();
    if (!firstFillDone_) {
        // The first fill waits for this point because Refill returns until firstFillDone_ is set.
        firstFillDone_ = true;
        // A simple list keeps what was added before it had a size.
        if (listType_ != SimpleList) Refill();
    }
}

void NxListBox::LayoutBar() {
    if (!bar_ || !bar_->hwnd()) return;
    const double tx = rt::control::ScreenTwipsPerPixelX();
    // The bar is 255 twips wide, converted to pixels, and placed at the right edge over the full
    // client height.
    const int w = PixelsOfTwips(255, tx);
    RECT rc{};
    GetClientRect(hWnd(), &rc);
    bar_->SetUnRefresh(true);
    MoveWindow(bar_->hwnd(), rc.right - w, 0, w, rc.bottom, TRUE);
    bar_->SetUnRefresh(false);
}

void NxListBox::Paint() {
    // Drawing is skipped while loading, while unRefresh_ batches changes, and while isPainted_ is
    // set.
    if (isPainted_ || isLoading_ || unRefresh_) return;
    Draw();
}

void NxListBox::Terminate() {
    // Input handling stops, every row reference is released, and the collection and bar are
    // dropped.
    subclassed_ = false;
    if (coll_) coll_->ClearAll();
    collObject_.Reset();
    coll_ = nullptr;
    bar_.reset();
}

void NxListBox::StartListSubclass() {
    // Only at run time: in design mode subclassed_ stays false and WindowProc passes every message
    // straight to the base class. ArmTracking asks for the hover and leave messages.
    if (!ambient().UserMode()) return;
    subclassed_ = true;
    hover_ = false;
    if (HWND h = hWnd()) MouseEvents::ArmTracking(h);
}

// ---- input ----------------------------------------------------------------

void NxListBox::RaiseItem(DISPID id, int position) {
    IDispatch* d = nullptr;
    // A position without an item passes Nothing as the Item argument.
    if (NxListItem* i = ItemAt(position)) d = static_cast<_nxListItem*>(i);
    rt::control::ByRefArg item(d);   // the handler may set Item to another object or Nothing
    Raise(id, {item.Ref()});
}

void NxListBox::RaiseMouse(DISPID id, long button, WPARAM wParam, LPARAM lParam) {
    const MouseMessage m = DecodeMouse(WM_MOUSEMOVE, static_cast<std::int32_t>(wParam),
                                       static_cast<std::int32_t>(lParam), rt::control::ScreenTwipsPerPixelX(),
                                       rt::control::ScreenTwipsPerPixelY());
    // Coordinates are in twips; Shift and Control come from the key flags in wParam, 1 when held,
    // and every argument is passed by reference.
    long b = button, x = m.x, y = m.y;
    short shift = (wParam & MK_SHIFT) ? 1 : 0, control = (wParam & MK_CONTROL) ? 1 : 0;
    Raise(id, {Ref(b), Ref(shift), Ref(control), Ref(x), Ref(y)});
}

LRESULT NxListBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND h = hWnd();
    // The control's own handling runs only once subclassed, with a window and while enabled; the
    // message still reaches the base class afterwards.
    if (subclassed_ && h && enabled_) {
        const double ty = rt::control::ScreenTwipsPerPixelY();
        // The pointer's y coordinate in twips, used by the hit tests below.
        const double y = HiWord(static_cast<std::int32_t>(lParam)) * ty;
        switch (msg) {
        case WM_MOUSEMOVE: {
            // Tracking is renewed on each move so a new hover and leave can follow.
            MouseEvents::ArmTracking(h);
            long b = 0;
            // Later checks win: with left and right held b is 2, and with the middle button held
            // as well it is 4.
            if (wParam & MK_LBUTTON) b = 1;
            if (wParam & MK_RBUTTON) b = 2;
            if (wParam & MK_MBUTTON) b = 4;
            RaiseMouse(kEvents.move, b, wParam, lParam);
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // The row under the pointer goes to listIndex_ before MouseDown fires, so handlers and
            // OnMouseDown's check toggle see it.
            listIndex_ = list::HitRow(Heights(), topIndex_, listCount_, y);
            RaiseMouse(kEvents.down, msg == WM_LBUTTONDOWN ? 1 : msg == WM_RBUTTONDOWN ? 2 : 4, wParam, lParam);
            break;
        case WM_LBUTTONUP: RaiseMouse(kEvents.up, 1, wParam, lParam); break;
        case WM_RBUTTONUP: RaiseMouse(kEvents.up, 2, wParam, lParam); break;
        case WM_MBUTTONUP: RaiseMouse(kEvents.up, 4, wParam, lParam); break;
        case WM_LBUTTONDBLCLK:
            listIndex_ = list::HitRow(Heights(), topIndex_, listCount_, y);
            // ItemDblClick fires before DblClick; if its handler destroyed the window, nothing
            // more runs.
            RaiseItem(kItemDblClick, listIndex_);
            if (hWnd() != h) return 0;
            RaiseMouse(kEvents.dblClick, 1, wParam, lParam);
            break;
        case WM_RBUTTONDBLCLK: RaiseMouse(kEvents.dblClick, 2, wParam, lParam); break;
        case WM_MBUTTONDBLCLK: RaiseMouse(kEvents.dblClick, 4, wParam, lParam); break;
        case WM_MOUSEWHEEL: {
            // sens is 1 when the wheel turns toward the user (negative delta) and 0 otherwise.
            long sens = static_cast<short>(HIWORD(wParam)) < 0 ? 1 : 0;
            Raise(kEvents.wheel, {Ref(sens)});
            break;
        }
        case WM_PAINT:
            // Marks the window as painted; the message still goes on to the base class below.
            isPainted_ = true;
            break;
        case WM_MOUSEHOVER:
            // Hover fires once per entry into the window; WM_MOUSELEAVE clears hover_ again.
            if (!hover_) {
                Raise(kEvents.hover);
                hover_ = true;
                if (styleCheck_)
                    CheckColumn(list::FittingRows(Heights(), topIndex_, listCount_, HeightTwips()), true);
            }
            break;
        case WM_MOUSELEAVE:
            if (styleCheck_) {
                const int n = list::FittingRows(Heights(), topIndex_, listCount_, HeightTwips());
                // A listIndex_ of -1 matches no row, so the redrawn check column shows no hot
                // glyph.
                listIndex_ = -1;
                CheckColumn(n, true);
            }
            Raise(kEvents.leave);
            hover_ = false;
            break;
        default:
            break;
        }
        if (hWnd() != h) return 0;   // a handler destroyed the window
    }
    return rt::control::Control::WindowProc(msg, wParam, lParam);
}

void NxListBox::OnMouseDown(const rt::control::MouseArgs& a) {
    if (!enabled_) return;
    // A press within the first 255 twips toggles the check of listIndex_, the row WindowProc
    // hit-tested on button down, and raises ItemChek or ItemUnCheck for the new state.
    if (styleCheck_ && a.x < 255) {
        const int li = static_cast<int>(listIndex_);
        chk_.Set(li, !chk_.Get(li));
        RaiseItem(chk_.Get(li) ? kItemChek : kItemUnCheck, li);
    }
    const int r = list::HitRow(Heights(), topIndex_, listCount_, a.y);
    RaiseItem(kItemClick, r);
    // Bit 1 of a.shift is Shift and bit 2 is Control.
    const bool shift = (a.shift & 1) != 0, ctrl = (a.shift & 2) != 0;
    if (multiSelect_ && shift) {
        // Shift adds the range from the anchor to the clicked row to the selection: anchor 2 and a
        // Shift-click on row 5 select rows 2 to 5.
        const int lo = std::min(anchor_, r), hi = std::max(anchor_, r);
        for (int i = lo; i <= hi; ++i) sel_.Set(i, true);
    } else if (multiSelect_ && ctrl) {
        // Control toggles one row and leaves the anchor where it was.
        sel_.Set(r, !sel_.Get(r));
        RefreshNow();
        return;
    } else {
        sel_.Reset(listCount_);
    }
    // When r is 0 no row is selected here, so outside Shift and Control the click leaves the
    // selection empty.
    if (r != 0) sel_.Set(r, true);
    RefreshNow();
    anchor_ = r;
}

void NxListBox::OnMouseMove(const rt::control::MouseArgs& a) {
    if (!styleCheck_ || !enabled_) return;
    // The hovered row is topIndex_ plus the scan's offset; the check column is redrawn only when
    // that row changes.
    const list::HoverScan s = list::ScanHover(Heights(), topIndex_, listCount_, HeightTwips(), a.y);
    listIndex_ = topIndex_ + s.offset;
    if (listIndex_ != hoverRow_) CheckColumn(s.rows, true);
    hoverRow_ = static_cast<int>(listIndex_);
}

// ---- drawing ----------------------------------------------------------------

STDMETHODIMP NxListBox::Refresh() {
    return rt::com::Guard([&] { RefreshNow(); return S_OK; });
}

void NxListBox::Draw() {
    rt::control::Surface& s = surface();
    back_ = Translated(back_);
    fore_ = Translated(fore_);
    border_ = Translated(border_);
    s.SetBackColour(back_);
    s.SetForeColour(fore_);
    s.Cls();
    const int h = HeightTwips();
    // v rows fit from topIndex_ on; when the last row is among them the bar's maximum shrinks to
    // listCount_ + 1 - v, so with 20 rows, 8 fitting and topIndex_ 13 it becomes 13 and the bar
    // cannot scroll past the end.
    const int v = list::VisibleRows(Heights(), topIndex_, listCount_, h);
    if (topIndex_ + v >= listCount_ + 1) SetBarMax(listCount_ + 1 - v);
    visibleRows_ = v;
    // The bar is usable only while some rows do not fit.
    if (bar_) bar_->SetEnabled(v < listCount_);
    double y = 1;
    // The loop runs through topIndex_ + v inclusive, so a partly visible row at the bottom is
    // drawn too; rows stack from y = 1 by their own heights.
    for (long p = topIndex_; p <= topIndex_ + v && p <= listCount_; ++p) {
        NxListItem* item = ItemAt(static_cast<int>(p));
        if (!item) continue;
        DrawRow(*item, y, static_cast<int>(p));
        // The icon is drawn after the row so it sits on top of the row's fill.
        if (item->IconNumber() != 0) DrawIcon(*item, y);
        y += item->height;
    }
    if (displayBorder_) DrawBorder();
    if (styleCheck_) CheckColumn(v, false);
    Present();
}

void NxListBox::DrawRow(NxListItem& item, double y, int position) {
    rt::control::Surface& s = surface();
    const double tx = s.scale().twipsPerPixelX, ty = s.scale().twipsPerPixelY;
    const double W = s.ScaleWidth(), SW = s.ScaleWidth();
    const int rPx = displayVScroll_ ? 19 : 0;
    const double rTw = displayVScroll_ ? 0 : RoundToInt(17 * tx);
    // R is the right edge in twips: the width less 255 for the bar and 30, with 17 pixels' worth
    // added back when the bar is hidden. A width of 3780 with the bar shown gives R = 3495.
    const double R = W - 255 - 30 + rTw;
    const bool hasIcon = item.IconNumber() != 0;
    // L is the text's left offset in pixels: 15 for the check column, plus the icon width and 2
    // when the row shows an icon.
    int L = styleCheck_ ? 15 : 0;
    if (hasIcon) L += static_cast<int>(item.iconWidth) + 2;
    double S = 0;
    // Without full-row selection, S moves the selection box right past the check column (230
    // twips) and the icon, so only the text area is highlighted.
    if (!fullRow_) {
        S = styleCheck_ ? 230 : 0;
        if (hasIcon) S = RoundToInt(S + tx * item.iconWidth + 80);
    }
    const double height = static_cast<double>(item.height);
    const OleColour back = Translated(static_cast<OleColour>(item.backColor));
    if (!sel_.Get(position)) {
        s.FilledBox(15, y + 30, R, y + height + 15, back);
    } else {
        // When the box starts right of the left edge, the uncovered part gets the row's back
        // colour first.
        if (S != 0) s.FilledBox(15, y + 30, R, y + height + 15, back);
        const OleColour frame = Translated(static_cast<OleColour>(item.borderSelColor));
        s.FilledBox(S + 15, y + 30, R, y + height + 15, Translated(static_cast<OleColour>(item.selColor)));
        // The four frame lines trace the box's top, right, bottom and left edges.
        s.Line(S + 15, y + 15, R, y + 15, frame);
        s.Line(R, y + 30, R, y + height + 15, frame);
        s.Line(R, y + height + 15, S + 15, y + height + 15, frame);
        s.Line(S + 15, y + height + 15, S + 15, y + 15, frame);
    }
    const HDC dc = s.hDC();
    // The item's own font object (the control's, unless a host gave another).
    HFONT rowFont = nullptr;
    if (item.font) {
        rt::com::Ptr<IFont> f = item.font.As<IFont>(IID_IFont);
        if (f) f->get_hFont(&rowFont);
    }
    HGDIOBJ oldFont = rowFont ? SelectObject(dc, rowFont) : nullptr;
    double lineTw = LineHeightTwips();
    // With the row's own font selected, its metrics give the line height; otherwise the cached
    // height of the control's font is used.
    if (rowFont) {
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        lineTw = tm.tmHeight * ty;
    }
    const double th = list::LineCount(item.text) * lineTw;
    // The text block is centred vertically: a 255-twip row with one 195-twip line at 15 twips per
    // pixel gives vpad = round(60 / 15 / 2) = 2 pixels.
    const int vpad = RoundToInt((height - th) / ty / 2);
    // The rectangle is in pixels; its right side stops 19 pixels short when the bar is shown.
    RECT text{L + 7, RoundToInt(y / ty + 1 + vpad), RoundToInt(SW / tx - 1 - rPx),
              RoundToInt(y / ty + 1 + vpad + th / ty)};
    // Alignment 0 is left, 2 is centred, and any other value is right.
    const UINT format = item.alignment == 0 ? DT_LEFT : item.alignment == 2 ? DT_CENTER : DT_RIGHT;
    // A disabled list shows its texts greyed.
    SetTextColor(dc, enabled_ ? Translated(static_cast<OleColour>(item.foreColor)) : GetSysColor(COLOR_GRAYTEXT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text, format);
    // Background mode and font are put back so the surface's state is unchanged for later drawing.
    SetBkMode(dc, oldMode);
    if (oldFont) SelectObject(dc, oldFont);
}

void NxListBox::DrawIcon(NxListItem& item, double y) {
    rt::control::Surface& s = surface();
    const double ty = s.scale().twipsPerPixelY;
    // The icon is centred on the row: for y = 1, a 255-twip row, 15 twips per pixel and a 16-pixel
    // icon, top = round(1/15 + 1 + 8.5 - 8) = 2.
    const int top = RoundToInt(y / ty + 1 + item.height / ty / 2 - item.iconHeight / 2.0);
    const int left = styleCheck_ ? 19 : 4;
    const HDC dc = s.hDC();
    // pctType 0 takes the icon number as an HBITMAP; a number that is not a bitmap handle draws
    // nothing, and the bitmap is copied unscaled.
    if (item.pctType == 0) {
        const HBITMAP bmp = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(item.IconNumber()));
        if (GetObjectType(bmp) != OBJ_BITMAP) return;
        HDC mem = CreateCompatibleDC(dc);
        if (!mem) return;
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(dc, left, top, item.iconWidth, item.iconHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        return;
    }
    // Any other pctType draws the shell icon of the path in tag1, scaled to the item's icon size.
    IPictureDisp* pic = CachedIcon(item.tag1);
    if (!pic) return;
    rt::com::Ptr<IPicture> p = rt::com::Ptr<IPictureDisp>(pic).As<IPicture>(IID_IPicture);
    OLE_HANDLE handle = 0;
    if (p) p->get_Handle(&handle);
    if (handle)
        DrawIconEx(dc, left, top, reinterpret_cast<HICON>(static_cast<INT_PTR>(handle)), item.iconWidth,
                   item.iconHeight, 0, nullptr, DI_NORMAL);
}

void NxListBox::CheckColumn(int rows, bool present) {
    // With no first item and an empty count there is no glyph to draw; a requested present still
    // happens.
    if (!ItemAt(1) && listCount_ < 1) {
        if (present) Present();
        return;
    }
    rt::control::Surface& s = surface();
    const double ty = s.scale().twipsPerPixelY;
    double y = 0;
    for (long p = topIndex_; p <= topIndex_ + rows; ++p) {
        NxListItem* item = ItemAt(static_cast<int>(p));
        if (!item) break;
        // Glyphs are placed from y = 0, 100 twips above each row's middle, then converted to
        // pixels; the hot glyph is the one on listIndex_.
        const int t = RoundToInt(y + item->height / 2.0 - 100);
        DrawGlyph(s.hDC(), 2, RoundToInt(t / ty), chk_.Get(static_cast<int>(p)), listIndex_ == p);
        y += item->height;
    }
    if (present) {
        // Presenting redraws the border the glyphs may overlap and refreshes the window.
        if (displayBorder_) DrawBorder();
        rt::control::Control::Refresh();
    }
}

void NxListBox::DrawBorder() {
    rt::control::Surface& s = surface();
    // A region covering the whole client area, framed one pixel wide in the border colour; both
    // GDI objects are deleted afterwards.
    HRGN rgn = CreateRectRgn(0, 0, RoundToInt(s.ScaleWidth() / s.scale().twipsPerPixelX),
                             RoundToInt(s.ScaleHeight() / s.scale().twipsPerPixelY));
    HBRUSH brush = CreateSolidBrush(Translated(border_));
    if (rgn && brush) FrameRgn(s.hDC(), rgn, brush, 1, 1);
    if (brush) DeleteObject(brush);
    if (rgn) DeleteObject(rgn);
}

// ---- file lists -----------------------------------------------------------

void NxListBox::Refill() {
    // Does nothing before the first Resize, while changes are batched or loading, or when already
    // refilling, which keeps Clear and Add from starting a nested refill.
    if (!firstFillDone_ || unRefresh_ || isLoading_ || refilling_) return;
    refilling_ = true;
    // Clear runs with unRefresh_ set so the emptied list is not drawn on its own.
    unRefresh_ = true;
    Clear();
    unRefresh_ = false;
    if (listType_ == SimpleList) {
        refilling_ = false;
        RefreshNow();
        return;
    }
    unRefresh_ = true;
    // Subfolders are never walked for the list; the show flags choose which attributes pass.
    const WalkOptions o{false, showSystem_, showHidden_, showReadOnly_};
    std::vector<std::wstring> entries = listType_ == FileListBox     ? ListFiles(path_, o)
                                        : listType_ == FolderListBox ? ListFolders(path_, o)
                                                                     : ListDrives();
    rt::com::Ptr<IFontDisp> ambientFont;
    // All icon rows share one font object built from the ambient font.
    if (displayIcons_) {
        rt::control::FontDesc d = ambient().Font();
        ambientFont = rt::com::Ptr<IFontDisp>::Adopt(
            reinterpret_cast<IFontDisp*>(rt::control::CreateFontObject(d)));
    }
    long number = 0;
    for (const std::wstring& e : entries) {
        ++number;
        std::wstring name = e;
        if (!entirePath_ && listType_ != DriveListBox) {
            std::vector<wchar_t> buf(e.begin(), e.end());
            buf.push_back(0);
            // PathStripPathW keeps only the last component: a path ending in "\data\a.txt" shows
            // as "a.txt".
            PathStripPathW(buf.data());
            name = buf.data();
        }
        if (displayIcons_) {
            auto* made = new NxListItem();
            rt::com::Ptr<IDispatch> hold = rt::com::Ptr<IDispatch>::Adopt(static_cast<_nxListItem*>(made));
            made->text = entirePath_ ? e : name;
            // A non-zero icon makes IconNumber non-zero so Draw calls DrawIcon, and pctType 1
            // sends that to the shell icon of tag1; tag2 keeps the cache key.
            made->icon = rt::com::Variant(1L);
            made->font = ambientFont;
            made->index = number;
            made->tag1 = e;
            made->pctType = 1;
            made->iconHeight = made->iconWidth = iconSize_ == Size16 ? 16 : 32;
            // 32-pixel icons get 500-twip rows; 16-pixel ones keep the item's default height.
            if (iconSize_ != Size16) made->height = 500;
            made->tag2 = list::IconKey(e, listType_, iconSize_);
            // The caption is empty because Add leaves a given item's text as it was set.
            Add(std::wstring(), made, std::wstring(), -1);
        } else {
            Add(entirePath_ ? e : name, nullptr, std::wstring(), -1);
        }
    }
    unRefresh_ = false;
    refilling_ = false;
    RefreshNow();
}

IPictureDisp* NxListBox::CachedIcon(const std::wstring& path) {
    const std::wstring key = list::IconKey(path, listType_, iconSize_);
    // Paths with the same IconKey share one picture; the cache owns it, so the pointer returned is
    // borrowed.
    if (rt::com::Ptr<IPictureDisp>* p = icons_.Find(key)) return p->get();
    rt::com::Ptr<IPictureDisp> pic = rt::com::Ptr<IPictureDisp>::Adopt(ShellIcon(path, iconSize_));
    // A failed lookup is not cached, so it is tried again on the next draw.
    if (!pic) return nullptr;
    return icons_.Add(key, pic).get();
}

// ---- the bar ------------------------------------------------------------

void NxListBox::EnsureBar() {
    // Made once, and only when the control has a window; a failed creation leaves bar_ null for
    // the next Resize to retry.
    if (bar_ || !hWnd()) return;
    auto b = std::make_unique<PrivateListBar>();
    RECT rc{};
    GetClientRect(hWnd(), &rc);
    const int w = PixelsOfTwips(255, rt::control::ScreenTwipsPerPixelX());
    // barSetup_ makes BarChange and BarScroll ignore what the bar reports while it is being
    // created and set up.
    barSetup_ = true;
    const bool userMode = ambient().UserMode();
    if (FAILED(b->Create(hWnd(), RECT{rc.right - w, 0, rc.right, rc.bottom}, userMode, *this)) || !b->bar()) {
        barSetup_ = false;
        return;
    }
    bar_ = std::move(b);
    bar_->SetUnRefresh(true);
    bar_->SetMin(1);
    bar_->SetMax(1);
    bar_->SetValue(1);
    // Stored settings are applied first, and the range and value set next from the list override
    // theirs: 20 items with 8 visible give a maximum of 13.
    if (pendingScroll_) ApplySettings(*bar_->bar(), *pendingScroll_.get());
    // The range of the items there are and the row shown at the top.
    bar_->SetMax(std::max<long long>(1, listCount_ + 1 - visibleRows_));
    bar_->SetValue(topIndex_);
    bar_->SetEnabled(visibleRows_ < listCount_);
    bar_->SetUnRefresh(false);
    barSetup_ = false;
    ShowWindow(bar_->hwnd(), displayVScroll_ ? SW_SHOWNA : SW_HIDE);
    // Key and mouse events from the bar are enabled only at run time.
    if (userMode) bar_->LaunchKeyMouseEvents();
    bar_->Refresh();
}

STDMETHODIMP NxListBox::get_VScroll(_nxPrivateScroll** v) {
    if (!v) return E_POINTER;
    *v = nullptr;
    return rt::com::Guard([&] {
        rt::com::Ptr<scroll::NxPrivateScroll> s;
        if (bar_ && bar_->bar()) {
            s = SnapshotOf(*bar_->bar());
        } else {
            // Before the bar exists, a new settings object is filled from the pending settings
            // through their text form, so changing it leaves the pending settings as they were.
            s = scroll::NxPrivateScroll::New();
            if (s && pendingScroll_) ReadSettingsText(SettingsText(*pendingScroll_.get()), *s.get());
        }
        if (!s) return E_OUTOFMEMORY;
        *v = s.get();
        s->AddRef();
        return S_OK;
    });
}

STDMETHODIMP NxListBox::put_VScroll(_nxPrivateScroll** v) {
    if (!v) return E_POINTER;
    // Nothing gives error code 91 and any object lacking the settings interface gives 13, each
    // with the message shown.
    if (!*v) return rt::com::Error(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 91), L"Object variable not set", IID__nxListBox);
    // A late-bound caller can hand any object: only a settings object is one.
    rt::com::Ptr<_nxPrivateScroll> settings;
    if (FAILED((*v)->QueryInterface(IID__nxPrivateScroll, settings.PutVoid())))
        return rt::com::Error(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 13), L"Type mismatch", IID__nxListBox);
    return rt::com::Guard([&]() -> HRESULT {
        if (!bar_ || !bar_->bar()) {
            // Without a bar the settings are copied through their text form into a new object, so
            // later changes to the caller's object do not reach it.
            rt::com::Ptr<scroll::NxPrivateScroll> s = scroll::NxPrivateScroll::New();
            if (!s) return E_OUTOFMEMORY;
            ReadSettingsText(SettingsText(*settings.get()), *s.get());
            pendingScroll_ = s;
            return S_OK;
        }
        bar_->SetUnRefresh(true);
        const HRESULT hr = ApplySettings(*bar_->bar(), *settings.get());
        bar_->SetUnRefresh(false);   // closed on an error too
        if (FAILED(hr)) return hr;
        bar_->Refresh();
        Repaint();
        PropertyChanged(L"VScroll");
        return S_OK;
    });
}

void NxListBox::SetBarMax(long long v) {
    if (bar_) bar_->SetMax(v);
}

void NxListBox::BarChange(long long value) {
    if (barSetup_) return;
    // Near the end the bar maximum is recomputed before topIndex_ follows the value.
    if (topIndex_ + visibleRows_ >= listCount_) SetBarMax(listCount_ + 1 - visibleRows_);
    topIndex_ = static_cast<long>(value);
    // Redraws only when the value differs from the previous event's; an empty lastScroll_ counts
    // as 0.
    if (topIndex_ != lastScroll_.value_or(0)) RefreshNow();
    lastScroll_ = value;
}

void NxListBox::BarScroll() {
    if (!bar_ || barSetup_) return;
    // While the thumb is dragged, the bar's live value moves the top row and redraws at once.
    topIndex_ = static_cast<long>(bar_->Value());
    RefreshNow();
}

}  // namespace tessavo
