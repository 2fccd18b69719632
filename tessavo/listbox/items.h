// nxListItem (the record of one list-box row) and clsFastCollection (the
// 1-based growable array of object references that holds the rows).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>

#include "runtime/com/object.h"
#include "runtime/com/ptr.h"
#include "tessavo/listbox/list_rules.h"

#include "Tessavo_h.h"

namespace tessavo {

// Asked of an object to learn whether it is one of this library's items or
// collections: QueryInterface hands out the object itself (with a reference).
// {5E0C8A51-2B7D-4C4E-9A57-3F9D6B21C0A4}, {5E0C8A52-...}
inline constexpr IID kIID_ListItemSelf{0x5e0c8a51, 0x2b7d, 0x4c4e, {0x9a, 0x57, 0x3f, 0x9d, 0x6b, 0x21, 0xc0, 0xa4}};
inline constexpr IID kIID_CollectionSelf{0x5e0c8a52, 0x2b7d, 0x4c4e, {0x9a, 0x57, 0x3f, 0x9d, 0x6b, 0x21, 0xc0, 0xa4}};

class NxListItem final : public rt::com::Object<_nxListItem, &IID__nxListItem, &CLSID_nxListItem> {
public:
    NxListItem() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP get_tagString1(BSTR* v) override;
    STDMETHODIMP put_tagString1(BSTR v) override;
    STDMETHODIMP get_tagString2(BSTR* v) override;
    STDMETHODIMP put_tagString2(BSTR v) override;
    STDMETHODIMP get_tagLong(long* v) override;
    STDMETHODIMP put_tagLong(long v) override;
    STDMETHODIMP get_BackColor(long* v) override;
    STDMETHODIMP put_BackColor(long* v) override;
    STDMETHODIMP get_Checked(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Checked(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Font(Font** v) override;
    STDMETHODIMP putref_Font(Font** v) override;
    STDMETHODIMP get_ForeColor(long* v) override;
    STDMETHODIMP put_ForeColor(long* v) override;
    STDMETHODIMP get_Icon(VARIANT* v) override;
    STDMETHODIMP put_Icon(VARIANT* v) override;
    STDMETHODIMP putref_Icon(VARIANT* v) override;
    STDMETHODIMP get_Index(long* v) override;
    STDMETHODIMP put_Index(long* v) override;
    STDMETHODIMP get_Key(BSTR* v) override;
    STDMETHODIMP put_Key(BSTR* v) override;
    STDMETHODIMP get_Selected(VARIANT_BOOL* v) override;
    STDMETHODIMP put_Selected(VARIANT_BOOL* v) override;
    STDMETHODIMP get_Text(BSTR* v) override;
    STDMETHODIMP put_Text(BSTR* v) override;
    STDMETHODIMP get_Height(long* v) override;
    STDMETHODIMP put_Height(long* v) override;
    STDMETHODIMP get_Alignment(TextAlign* v) override;
    STDMETHODIMP put_Alignment(TextAlign* v) override;
    STDMETHODIMP get_pxlIconHeight(long* v) override;
    STDMETHODIMP put_pxlIconHeight(long* v) override;
    STDMETHODIMP get_pxlIconWidth(long* v) override;
    STDMETHODIMP put_pxlIconWidth(long* v) override;
    STDMETHODIMP get_SelColor(long* v) override;
    STDMETHODIMP put_SelColor(long* v) override;
    STDMETHODIMP get_BorderSelColor(long* v) override;
    STDMETHODIMP put_BorderSelColor(long* v) override;
    STDMETHODIMP get_pctType(long* v) override;
    STDMETHODIMP put_pctType(long* v) override;

    // The row's data, read and written directly by the list box.
    std::wstring tag1, tag2, key, text;
    long tagLong = 0;
    long backColor = 0xFFFFFF, foreColor = 0;
    bool checked = false, selected = false;
    rt::com::Ptr<IFontDisp> font;
    rt::com::Variant icon;
    long index = 0;
    long height = 255;
    long alignment = 0;
    long iconHeight = 16, iconWidth = 16;
    long selColor = 0xFFDDBC, borderSelColor = 0xFA8919;
    long pctType = 0;

    // The icon taken as a number (a picture gives its handle); 0 when empty.
    long long IconNumber() const;
};

class NxFastCollection final
    : public rt::com::Object<_clsFastCollection, &IID__clsFastCollection, &CLSID_clsFastCollection> {
public:
    struct Entry {
        IDispatch* object = nullptr;   // one reference owned by the slot
        NxListItem* item = nullptr;    // the same object when it is one of our items
    };

    NxFastCollection() = default;
    ~NxFastCollection() override;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP Add(IDispatch** obj, long index) override;
    STDMETHODIMP Remove(long* index) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP Item(long* index, IDispatch** result) override;
    STDMETHODIMP get_Count(long* v) override;

    // For the list box.
    int count() const { return slots_.count(); }
    int capacity() const { return slots_.capacity(); }
    NxListItem* ItemAt(int i) const { return slots_.at(i).item; }
    IDispatch* ObjectAt(int i) const { return slots_.at(i).object; }
    // Takes a reference to obj (may be null) and puts it at `index` (or the end).
    HRESULT Insert(IDispatch* obj, int index);
    void RemoveAt(int index);
    void ClearAll();
    // New entry k is old entry order[k-1].
    void Permute(const std::vector<int>& order) { slots_.Permute(order); }

private:
    list::Slots<Entry> slots_;
};

// Our item behind an object, or null (no reference kept).
NxListItem* ItemOf(IUnknown* object);
NxFastCollection* CollectionOf(IUnknown* object);

}  // namespace tessavo
