// A property page described by a table: the page class that control
// libraries create their pages from.
//
//   const rt::control::PageField kCheckFields[] = {
//       {rt::control::FieldKind::Text, L"&Caption", L"Caption", {1200, 240, 1935, 285}},
//       {rt::control::FieldKind::Number, L"&Value", L"Value", {1200, 600, 1935, 285}},
//       {rt::control::FieldKind::Check, L"&Enabled", L"Enabled", {120, 960, 3015, 255}},
//       {rt::control::FieldKind::List, L"&Alignment", L"Alignment", {1200, 1320, 1935, 315},
//        kAlignmentEntries},
//   };
//   const rt::control::PageDescription kPropCheck{&CLSID_propCheck, L"General", {4800, 3600},
//                                                 &IID__nxCheck, kCheckFields};
//   // class-table row: {&CLSID_propCheck, L"propCheck", &rt::control::CreatePage<kPropCheck>, rt::com::kPublic}
//   // and the control names the page in its ControlClass::pages (ISpecifyPropertyPages).
//
// Places are in twips (converted with PixelsOfTwips at the screen's DPI).
// Text, Number and List fields have their label at Left 120 on the same row
// (labelWidth twips wide, 255 high); a Check field's label is its own
// caption. "&" in a label marks its access key, which focuses the field.
// The page loads its fields from the first selected object, tells the frame
// through IPropertyPageSite::OnStatusChange when the user edits one (loading
// marks nothing), and Apply writes the fields the user changed, and only
// those, to every selected object that has the page's dispatch interface,
// by property name through IDispatch. A write the object refuses is named
// on the page, its field stays changed and the page dirty, and Apply
// returns the first such error. Numbers are shown and read with the decimal
// separator of the site's locale (IPropertyPageSite::GetLocaleID, else the
// thread's).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "runtime/com/object.h"
#include "runtime/com/ptr.h"
#include "runtime/com/server.h"

namespace rt::control {

enum class FieldKind {
    Text,    // single-line text box: a string property
    Number,  // single-line text box: a number (the page's locale's decimal separator both ways)
    Check,   // check box: a Boolean property (grayed shows 2, applies True)
    List,    // drop-down list: entry i stands for the value i + listOffset (16-bit)
};

struct TwipsRect {
    int left, top, width, height;
};

struct PageField {
    FieldKind kind;
    const wchar_t* label;          // label caption; a Check field's own caption
    const wchar_t* property;       // the property's name
    TwipsRect place;               // the field, in twips
    std::span<const wchar_t* const> entries{};   // List: entries in value order
    int listOffset = 0;            // List: the value of entry 0
    int labelWidth = 975;          // twips
    bool loadOnly = false;         // shown, never applied
    std::span<const int> values{}; // List: the value of each entry (instead of the offset)
    int labelLeft = 120;           // twips
};

// A titled group box drawn behind fields (fields keep page coordinates).
struct PageGroup {
    const wchar_t* caption;
    TwipsRect place;
};

struct PageDescription {
    const CLSID* clsid;
    const wchar_t* caption;        // the tab title
    SIZE size;                     // client area in twips
    const IID* kind;               // objects without it are skipped; null: all
    std::span<const PageField> fields;
    bool stopApplyAtError = false; // else a refused write is skipped
    // Fields that are settings of the object this property holds (a
    // settings object): loaded from one read of it; applied by reading it
    // from each selected object, writing the fields into it and assigning
    // it back. Null: the fields are the objects' own properties.
    const wchar_t* through = nullptr;
    // The order of the fields for Tab (indexes into fields); empty: table order.
    std::span<const int> tabOrder{};
    // The fields are properties of the container's extender of the first
    // selected object only (IOleControlSite::GetExtendedControl).
    bool extenderOfFirst = false;
    std::span<const PageGroup> groups{};
    // Where the page reports writes that failed; empty: a column right of
    // the fields (Left 3360 to the page's right edge).
    TwipsRect status{};
};

class PropertyPage final : public IPropertyPage2 {
public:
    explicit PropertyPage(const PageDescription& description);
    PropertyPage(const PropertyPage&) = delete;
    PropertyPage& operator=(const PropertyPage&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override;

    // IPropertyPage
    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT cmdShow) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    STDMETHODIMP IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG* msg) override;
    // IPropertyPage2
    STDMETHODIMP EditProperty(DISPID id) override;

private:
    ~PropertyPage();
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
    void CreateFields();
    void Load();
    bool LoadField(size_t index, IDispatch* from);
    bool FieldValue(size_t index, VARIANT* value) const;
    void Edited(size_t index);
    HWND FieldWindow(size_t index) const;
    wchar_t Decimal() const;
    HRESULT Target(IUnknown* object, com::Ptr<IDispatch>* to) const;
    void Report(const std::wstring& text);
    SIZE PixelSize() const;

    const PageDescription& desc_;
    std::atomic<ULONG> refs_{1};
    com::ObjectCounter alive_;
    com::Ptr<IPropertyPageSite> site_;
    std::vector<com::Ptr<IUnknown>> objects_;
    std::vector<bool> changed_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    bool dirty_ = false, loading_ = false;
};

// Creator for the class table.
template <const PageDescription& D>
HRESULT CreatePage(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    PropertyPage* page = new (std::nothrow) PropertyPage(D);
    if (!page) return E_OUTOFMEMORY;
    const HRESULT hr = page->QueryInterface(riid, ppv);
    page->Release();
    return hr;
}

}  // namespace rt::control
