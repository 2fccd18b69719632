/*
 * Implements the row record and the collection that holds a list's rows. NxListItem keeps each
 * property in a public field that the getters and setters copy to and from; most setters take a
 * pointer and answer E_POINTER when it is null. Both classes answer their own private IID with the
 * raw object, which ItemOf and CollectionOf use to tell this library's objects from foreign ones.
 * NxFastCollection stores Entry slots in list::Slots, each slot owning one reference that
 * RemoveAt, ClearAll and the destructor release, next to the item pointer worked out once at
 * insertion.
 */
#include "tessavo/listbox/items.h"

#include "runtime/control/members.h"

namespace tessavo {

using rt::control::FromBstr;
using rt::control::Out;
using rt::control::OutBool;
using rt::control::OutString;

namespace {

// Copies *v into member through a static_cast, for instance a TextAlign into a long field; a null
// v leaves member unchanged.
template <typename T, typename V>
HRESULT Store(T& member, const V* v) {
    if (!v) return E_POINTER;
    member = static_cast<T>(*v);
    return S_OK;
}

}  // namespace

STDMETHODIMP NxListItem::QueryInterface(REFIID riid, void** ppv) {
    // The private IID yields this, with one added reference, rather than an interface; every other
    // IID, and a null ppv, goes to the base class.
    if (ppv && riid == kIID_ListItemSelf) {
        AddRef();
        *ppv = this;
        return S_OK;
    }
    return Object::QueryInterface(riid, ppv);
}

STDMETHODIMP NxListItem::get_tagString1(BSTR* v) { return OutString(v, tag1); }
// The assignment builds a std::wstring from the BSTR and runs inside rt::com::Guard.
STDMETHODIMP NxListItem::put_tagString1(BSTR v) { return rt::com::Guard([&] { tag1 = FromBstr(v); return S_OK; }); }
STDMETHODIMP NxListItem::get_tagString2(BSTR* v) { return OutString(v, tag2); }
STDMETHODIMP NxListItem::put_tagString2(BSTR v) { return rt::com::Guard([&] { tag2 = FromBstr(v); return S_OK; }); }
STDMETHODIMP NxListItem::get_tagLong(long* v) { return Out(v, tagLong); }
STDMETHODIMP NxListItem::put_tagLong(long v) { tagLong = v; return S_OK; }
STDMETHODIMP NxListItem::get_BackColor(long* v) { return Out(v, backColor); }
// Any long is accepted as a colour; no range is checked.
STDMETHODIMP NxListItem::put_BackColor(long* v) { return Store(backColor, v); }
STDMETHODIMP NxListItem::get_Checked(VARIANT_BOOL* v) { return OutBool(v, checked); }
STDMETHODIMP NxListItem::put_Checked(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    // Any non-zero VARIANT_BOOL counts as checked.
    checked = *v != VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP NxListItem::get_Font(Font** v) {
    if (!v) return E_POINTER;
    *v = font.get();
    // A row without a font returns null with S_OK; otherwise the caller receives its own
    // reference.
    if (*v) (*v)->AddRef();
    return S_OK;
}
STDMETHODIMP NxListItem::putref_Font(Font** v) {
    if (!v) return E_POINTER;
    font = *v;
    return S_OK;
}
STDMETHODIMP NxListItem::get_ForeColor(long* v) { return Out(v, foreColor); }
STDMETHODIMP NxListItem::put_ForeColor(long* v) { return Store(foreColor, v); }
STDMETHODIMP NxListItem::get_Icon(VARIANT* v) {
    if (!v) return E_POINTER;
    // VariantCopy clears its destination first, so the out-parameter is initialised here to keep
    // whatever garbage it held from being freed.
    VariantInit(v);
    return VariantCopy(v, icon.get());
}
STDMETHODIMP NxListItem::put_Icon(VARIANT* v) {
    if (!v) return E_POINTER;
    rt::com::Variant copy;
    // VariantCopyInd dereferences a by-reference argument, so the row keeps its own value rather
    // than a pointer into the caller's variable; copying into a temporary first leaves the old
    // icon in place when the copy fails.
    const HRESULT hr = VariantCopyInd(copy.get(), v);
    if (FAILED(hr)) return hr;
    icon = std::move(copy);
    return S_OK;
}
// Object and value assignment store the icon the same way.
STDMETHODIMP NxListItem::putref_Icon(VARIANT* v) { return put_Icon(v); }
STDMETHODIMP NxListItem::get_Index(long* v) { return Out(v, index); }
STDMETHODIMP NxListItem::put_Index(long* v) { return Store(index, v); }
STDMETHODIMP NxListItem::get_Key(BSTR* v) { return OutString(v, key); }
STDMETHODIMP NxListItem::put_Key(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] { key = FromBstr(*v); return S_OK; });
}
STDMETHODIMP NxListItem::get_Selected(VARIANT_BOOL* v) { return OutBool(v, selected); }
STDMETHODIMP NxListItem::put_Selected(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    selected = *v != VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP NxListItem::get_Text(BSTR* v) { return OutString(v, text); }
STDMETHODIMP NxListItem::put_Text(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] { text = FromBstr(*v); return S_OK; });
}
STDMETHODIMP NxListItem::get_Height(long* v) { return Out(v, height); }
STDMETHODIMP NxListItem::put_Height(long* v) { return Store(height, v); }
STDMETHODIMP NxListItem::get_Alignment(TextAlign* v) { return Out(v, alignment); }
STDMETHODIMP NxListItem::put_Alignment(TextAlign* v) { return Store(alignment, v); }
STDMETHODIMP NxListItem::get_pxlIconHeight(long* v) { return Out(v, iconHeight); }
STDMETHODIMP NxListItem::put_pxlIconHeight(long* v) { return Store(iconHeight, v); }
STDMETHODIMP NxListItem::get_pxlIconWidth(long* v) { return Out(v, iconWidth); }
STDMETHODIMP NxListItem::put_pxlIconWidth(long* v) { return Store(iconWidth, v); }
STDMETHODIMP NxListItem::get_SelColor(long* v) { return Out(v, selColor); }
STDMETHODIMP NxListItem::put_SelColor(long* v) { return Store(selColor, v); }
STDMETHODIMP NxListItem::get_BorderSelColor(long* v) { return Out(v, borderSelColor); }
STDMETHODIMP NxListItem::put_BorderSelColor(long* v) { return Store(borderSelColor, v); }
STDMETHODIMP NxListItem::get_pctType(long* v) { return Out(v, pctType); }
STDMETHODIMP NxListItem::put_pctType(long* v) { return Store(pctType, v); }

long long NxListItem::IconNumber() const {
    const VARIANT& v = *icon.get();
    // VT_BYREF is masked off so a by-reference variant is classified by the type it points to.
    VARTYPE vt = v.vt & ~VT_BYREF;
    if (vt == VT_EMPTY || vt == VT_NULL) return 0;
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        // For a by-reference object the pointer is read through ppunkVal; a null at either level
        // counts as no icon.
        IUnknown* u = (v.vt & VT_BYREF) ? (v.ppunkVal ? *v.ppunkVal : nullptr) : v.punkVal;
        if (!u) return 0;
        rt::com::Ptr<IPicture> pic;
        if (FAILED(u->QueryInterface(IID_IPicture, pic.PutVoid())) || !pic) return 0;
        OLE_HANDLE h = 0;
        // If get_Handle fails h stays 0, which reads as no icon.
        pic->get_Handle(&h);
        return static_cast<long long>(h);
    }
    rt::com::Variant n;
    // Everything else, such as a number or numeric string, is converted to a 64-bit integer into
    // the separate variant n; a value that cannot convert gives 0. Refill stores the long 1 here
    // so the number is non-zero.
    if (FAILED(VariantChangeType(n.get(), const_cast<VARIANT*>(&v), 0, VT_I8))) return 0;
    return n.get()->llVal;
}

// Releases every reference the slots still hold.
NxFastCollection::~NxFastCollection() { ClearAll(); }

STDMETHODIMP NxFastCollection::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == kIID_CollectionSelf) {
        AddRef();
        *ppv = this;
        return S_OK;
    }
    return Object::QueryInterface(riid, ppv);
}

HRESULT NxFastCollection::Insert(IDispatch* obj, int index) {
    // ItemOf keeps no reference, so e.item stays valid only as long as the slot's own reference,
    // taken on the next line.
    Entry e{obj, ItemOf(obj)};
    if (obj) obj->AddRef();
    // If storing the slot throws, the reference just taken is given back and nothing is inserted.
    try {
        slots_.Insert(e, index);
    } catch (...) {
        if (obj) obj->Release();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void NxFastCollection::RemoveAt(int index) {
    const Entry e = slots_.Remove(index);
    // The object is released only after its slot is gone, so nothing left in slots_ points at an
    // object that may now be destroyed.
    if (e.object) e.object->Release();
}

void NxFastCollection::ClearAll() {
    slots_.Clear([](const Entry& e) {
        if (e.object) e.object->Release();
    });
}

STDMETHODIMP NxFastCollection::Add(IDispatch** obj, long index) {
    // A null obj pointer inserts an empty entry.
    return Insert(obj ? *obj : nullptr, static_cast<int>(index));
}
STDMETHODIMP NxFastCollection::Remove(long* index) {
    if (!index) return E_POINTER;
    RemoveAt(static_cast<int>(*index));
    return S_OK;
}
STDMETHODIMP NxFastCollection::Clear() {
    ClearAll();
    return S_OK;
}
STDMETHODIMP NxFastCollection::Item(long* index, IDispatch** result) {
    if (!index || !result) return E_POINTER;
    *result = slots_.at(static_cast<int>(*index)).object;
    if (*result) (*result)->AddRef();
    return S_OK;
}
STDMETHODIMP NxFastCollection::get_Count(long* v) { return Out(v, slots_.count()); }

NxListItem* ItemOf(IUnknown* object) {
    if (!object) return nullptr;
    void* p = nullptr;
    // The private IID answers only for an NxListItem, so any other object, or a failed query,
    // gives null.
    if (FAILED(object->QueryInterface(kIID_ListItemSelf, &p)) || !p) return nullptr;
    auto* item = static_cast<NxListItem*>(p);
    // The reference the query added is dropped at once: the caller borrows the pointer and must
    // keep another reference alive while using it.
    item->Release();
    return item;
}

NxFastCollection* CollectionOf(IUnknown* object) {
    if (!object) return nullptr;
    void* p = nullptr;
    if (FAILED(object->QueryInterface(kIID_CollectionSelf, &p)) || !p) return nullptr;
    auto* c = static_cast<NxFastCollection*>(p);
    // The same borrowing rule as ItemOf: no reference stays with the caller.
    c->Release();
    return c;
}

}  // namespace tessavo
