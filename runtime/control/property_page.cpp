/*
 * Implements an OLE property page whose fields are bound by name to dispatch properties, as laid
 * out by a PageDescription. The frame calls SetPageSite and SetObjects, and Activate builds a
 * child dialog with its labels, fields and a hidden status line; Load then fills the fields from
 * the first object (or its extender, or a sub-object reached through `desc_.through`). DialogProc
 * maps each field's WM_COMMAND notification to Edited, which sets `changed_` and `dirty_` and
 * tells the site. Apply reads each changed field once, puts it to every object, and keeps refused
 * fields changed and named in the status line. `hwnd_` is shared with DialogProc, which finds the
 * page through DWLP_USER and nulls `hwnd_` when the window goes.
 */
#include "runtime/control/property_page.h"

#include <cwctype>

#include "runtime/control/gdi.h"
#include "runtime/control/page_values.h"
#include "runtime/control/scale.h"

namespace rt::control {
namespace {

// Field i gets two ids: label 1000 + 2i and field 1001 + 2i, so field 3 has label 1006 and field
// 1007. DialogProc treats only ids at an odd offset from kFirstId as fields.
constexpr int kFirstId = 1000;   // label 1000 + 2i, field 1001 + 2i
// Below kFirstId, so DialogProc never takes the status line for a field.
constexpr int kStatusId = 999;   // the report of writes that failed
// Group box ids are also below kFirstId, so their notifications are ignored as fields.
constexpr int kGroupId = 900;    // group boxes 900 + g

int LabelId(size_t i) { return kFirstId + 2 * static_cast<int>(i); }
int FieldId(size_t i) { return LabelId(i) + 1; }

// The access key a caption marks with "&" ("&&" is a plain "&"), or 0.
wchar_t AccessKeyOf(const wchar_t* caption) {
    // A null caption gives 0. "&&" skips both characters, so "Fish && &Chips" gives 'C', "Save
    // &As" gives 'A', and a trailing "&" gives 0. Only the first single "&" counts.
    for (const wchar_t* p = caption; p && *p; ++p) {
        if (*p != L'&') continue;
        if (p[1] == L'&') {
            ++p;
            continue;
        }
        // Upper-cased so it matches the upper-cased WM_SYSCHAR key in TranslateAccelerator.
        return p[1] ? static_cast<wchar_t>(std::towupper(p[1])) : 0;
    }
    return 0;
}

// Looks up one name with no named arguments, in the user's default locale.
HRESULT DispIdOf(IDispatch* d, const wchar_t* name, DISPID* id) {
    LPOLESTR n = const_cast<LPOLESTR>(name);
    return d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, id);
}

// A property get with no arguments; `out` receives the value, and the callers pass a freshly
// cleared com::Variant.
HRESULT GetProperty(IDispatch* d, const wchar_t* name, VARIANT* out) {
    DISPID id = 0;
    HRESULT hr = DispIdOf(d, name, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none{};
    return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr);
}

// IDispatch needs the single argument of a property put named DISPID_PROPERTYPUT. The value is
// passed by pointer, and the callee may change it.
HRESULT PutProperty(IDispatch* d, const wchar_t* name, VARIANT* value) {
    DISPID id = 0;
    HRESULT hr = DispIdOf(d, name, &id);
    if (FAILED(hr)) return hr;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{value, &named, 1, 1};
    EXCEPINFO excep{};
    hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, &excep, nullptr);
    // The deferred fill-in runs before scode is read. The three strings Invoke filled in are freed
    // here; if scode is not a failure, DISP_E_EXCEPTION is returned as it is.
    if (hr == DISP_E_EXCEPTION) {
        // The member's own error, not the wrapper.
        if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
        if (FAILED(excep.scode)) hr = excep.scode;
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    return hr;
}

// Always eight upper-case hex digits, high nibble first, so E_INVALIDARG gives "0x80070057".
std::wstring ErrorText(HRESULT hr) {
    std::wstring code = L"0x";
    for (int shift = 28; shift >= 0; shift -= 4) code += L"0123456789ABCDEF"[(static_cast<DWORD>(hr) >> shift) & 0xF];
    return code;
}

}  // namespace

// Uses the site's locale when it gives one, else the thread's. An empty or multi-character
// separator, or a failed lookup, falls back to '.', since the number helpers take a single
// character.
wchar_t PropertyPage::Decimal() const {
    LCID lcid = 0;
    if (!site_ || FAILED(site_->GetLocaleID(&lcid))) lcid = GetThreadLocale();
    wchar_t sep[8] = {};
    if (!GetLocaleInfoW(lcid, LOCALE_SDECIMAL, sep, 8) || !sep[0] || sep[1]) return L'.';
    return sep[0];
}

// What the fields are read from and written to for `object`: the object
// itself, or the container's extender of it.
HRESULT PropertyPage::Target(IUnknown* object, com::Ptr<IDispatch>* to) const {
    // When extenderOfFirst is not set, the object's own IDispatch is used. Otherwise the chain
    // runs object, IOleObject, client site, IOleControlSite, extended control.
    if (!desc_.extenderOfFirst) return object->QueryInterface(IID_IDispatch, to->PutVoid());
    com::Ptr<IOleObject> ole;
    HRESULT hr = object->QueryInterface(IID_IOleObject, ole.PutVoid());
    if (FAILED(hr)) return hr;
    com::Ptr<IOleClientSite> site;
    hr = ole->GetClientSite(site.Put());
    // GetClientSite may succeed with no site; that case and a null extender both become
    // E_NOINTERFACE, so a success always leaves `*to` non-null.
    if (FAILED(hr) || !site) return FAILED(hr) ? hr : E_NOINTERFACE;
    com::Ptr<IOleControlSite> control;
    hr = site->QueryInterface(IID_IOleControlSite, control.PutVoid());
    if (FAILED(hr)) return hr;
    hr = control->GetExtendedControl(to->Put());
    return SUCCEEDED(hr) && !*to ? E_NOINTERFACE : hr;
}

// An empty text hides the status line; other text shows it without activating it.
void PropertyPage::Report(const std::wstring& text) {
    if (!hwnd_) return;
    HWND status = GetDlgItem(hwnd_, kStatusId);
    SetWindowTextW(status, text.c_str());
    ShowWindow(status, text.empty() ? SW_HIDE : SW_SHOWNA);
}

// One change flag per field. The vector is sized once here; SetObjects clears the flags without
// resizing.
PropertyPage::PropertyPage(const PageDescription& description)
    : desc_(description), changed_(description.fields.size(), false) {}

// Destroys any window and font the page still holds.
PropertyPage::~PropertyPage() { Deactivate(); }

STDMETHODIMP PropertyPage::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // IPropertyPage2 derives from IPropertyPage, so one pointer serves all three interface ids.
    if (riid == IID_IUnknown || riid == IID_IPropertyPage || riid == IID_IPropertyPage2) {
        *ppv = static_cast<IPropertyPage2*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PropertyPage::Release() {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

STDMETHODIMP PropertyPage::SetPageSite(IPropertyPageSite* site) {
    // Replaces any earlier site; passing null drops it.
    site_ = com::Ptr<IPropertyPageSite>(site);
    return S_OK;
}

// The description's size is in twips and is converted with the screen's twips per pixel on each
// axis.
SIZE PropertyPage::PixelSize() const {
    return {PixelsOfTwips(desc_.size.cx, ScreenTwipsPerPixelX()), PixelsOfTwips(desc_.size.cy, ScreenTwipsPerPixelY())};
}

STDMETHODIMP PropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info) return E_POINTER;
    // The title is copied with its terminator into task memory that the caller frees.
    const size_t bytes = (wcslen(desc_.caption) + 1) * sizeof(wchar_t);
    auto* title = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!title) return E_OUTOFMEMORY;
    memcpy(title, desc_.caption, bytes);
    info->cb = sizeof *info;
    info->pszTitle = title;
    info->size = PixelSize();
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

// The new list is built before the swap, so a failed allocation leaves the previous objects in
// place. After that, the change flags, dirty state and report are cleared and the fields reload
// from the new first object.
STDMETHODIMP PropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count && !objects) return E_POINTER;
    try {
        std::vector<com::Ptr<IUnknown>> list;
        for (ULONG i = 0; i < count; ++i) list.emplace_back(objects[i]);
        objects_.swap(list);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    changed_.assign(changed_.size(), false);
    dirty_ = false;
    Report(L"");
    Load();
    return S_OK;
}

STDMETHODIMP PropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    // Tearing down first means a second Activate replaces the window and font instead of leaking
    // them.
    Deactivate();
    // An empty child dialog that takes part in its parent's Tab order.
    struct {
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } tmpl{};
    tmpl.t.style = WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;
    tmpl.t.dwExtendedStyle = WS_EX_CONTROLPARENT;
    // `this` arrives as the WM_INITDIALOG lParam, where DialogProc stores it.
    hwnd_ = CreateDialogIndirectParamW(com::ThisModule(), &tmpl.t, parent, &PropertyPage::DialogProc,
                                       reinterpret_cast<LPARAM>(this));
    if (!hwnd_) return HRESULT_FROM_WIN32(GetLastError());
    // The page's font: Tahoma 8.25 pt.
    const int dpi = ScreenDpiY();
    // The height is 8.25 points in pixels, negated to request character height; at 96 dpi
    // MulDiv(825, 96, 7200) gives 11. If creation fails, the fields keep the system font, because
    // `create` checks `font_`.
    font_ = CreateFontW(-MulDiv(825, dpi, 7200), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
    CreateFields();
    // The window is placed before Load, and Load runs only after CreateFields so every field
    // window exists.
    if (rect) Move(rect);
    Load();
    return S_OK;
}

void PropertyPage::CreateFields() {
    const double tx = ScreenTwipsPerPixelX(), ty = ScreenTwipsPerPixelY();
    HINSTANCE instance = com::ThisModule();
    // Converts a twips rectangle to pixels, passes the control id as the menu handle and applies
    // the page font.
    auto create = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id, const TwipsRect& r,
                      DWORD exStyle = 0) {
        HWND w = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style,
                                 PixelsOfTwips(r.left, tx), PixelsOfTwips(r.top, ty), PixelsOfTwips(r.width, tx),
                                 PixelsOfTwips(r.height, ty), hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 instance, nullptr);
        if (w && font_) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return w;
    };
    for (size_t g = 0; g < desc_.groups.size(); ++g)
        create(L"Button", desc_.groups[g].caption, BS_GROUPBOX, kGroupId + static_cast<int>(g), desc_.groups[g].place);
    for (size_t n = 0; n < desc_.fields.size(); ++n) {
        // tabOrder gives the creation order: {2, 0, 1} creates field 2 first. Positions past its
        // end use their own index, and out-of-range entries are skipped.
        const size_t i = n < desc_.tabOrder.size() ? static_cast<size_t>(desc_.tabOrder[n]) : n;
        if (i >= desc_.fields.size()) continue;
        const PageField& f = desc_.fields[i];
        // The label comes first, so its access key focuses the field after it.
        if (f.kind != FieldKind::Check)
            create(L"Static", f.label, SS_LEFT, LabelId(i), {f.labelLeft, f.place.top, f.labelWidth, 255});
        switch (f.kind) {
            case FieldKind::Text:
            case FieldKind::Number:
                create(L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, FieldId(i), f.place, WS_EX_CLIENTEDGE);
                break;
            case FieldKind::Check:
                // BS_3STATE does not toggle itself; DialogProc switches it between checked and
                // unchecked, so the indeterminate state comes only from Load.
                create(L"Button", f.label, WS_TABSTOP | BS_3STATE | BS_MULTILINE, FieldId(i), f.place);
                break;
            case FieldKind::List: {
                TwipsRect dropped = f.place;
                // The drop-down grows by 255 twips per entry, at most eight, plus 60: 3 entries
                // add 825 twips and 12 add 2100.
                dropped.height += 255 * static_cast<int>(f.entries.size() < 8 ? f.entries.size() : 8) + 60;
                HWND combo = create(L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, FieldId(i), dropped);
                for (const wchar_t* e : f.entries) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
                break;
            }
        }
    }
    TwipsRect status = desc_.status;
    // The default status rectangle starts 3360 twips in and 240 down, and ends 120 twips short of
    // the right edge and 240 short of the bottom.
    if (status.width <= 0) status = {3360, 240, desc_.size.cx - 3480, desc_.size.cy - 480};
    HWND report = create(L"Static", L"", SS_LEFT, kStatusId, status);
    // Stays hidden until Report gives it text.
    ShowWindow(report, SW_HIDE);
}

STDMETHODIMP PropertyPage::Deactivate() {
    // DestroyWindow sends WM_NCDESTROY, which also nulls `hwnd_`. If the frame already destroyed
    // the window, `hwnd_` is null here.
    if (hwnd_) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    if (font_) DeleteObject(font_);
    font_ = nullptr;
    return S_OK;
}

STDMETHODIMP PropertyPage::Show(UINT cmdShow) {
    // Show and Move need the window made by Activate.
    if (!hwnd_) return E_UNEXPECTED;
    ShowWindow(hwnd_, static_cast<int>(cmdShow));
    return S_OK;
}

STDMETHODIMP PropertyPage::Move(LPCRECT rect) {
    if (!hwnd_) return E_UNEXPECTED;
    if (!rect) return E_POINTER;
    MoveWindow(hwnd_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

// Null while the page is inactive or when no child has that field's id.
HWND PropertyPage::FieldWindow(size_t index) const { return hwnd_ ? GetDlgItem(hwnd_, FieldId(index)) : nullptr; }

void PropertyPage::Load() {
    // Only the first object's values are shown; Apply writes to all of them.
    if (!hwnd_ || objects_.empty() || !objects_[0]) return;
    com::Ptr<IDispatch> from;
    if (FAILED(Target(objects_[0].get(), &from))) return;
    // With `through` set, the fields read from the dispatch object held in that property. Anything
    // else there leaves every field as it was.
    if (desc_.through) {
        com::Variant held;
        if (FAILED(GetProperty(from.get(), desc_.through, held.Put())) || held.vt() != VT_DISPATCH ||
            !held.get()->pdispVal)
            return;
        from = held.get()->pdispVal;
    }
    // Setting edit text sends EN_CHANGE; without this flag, loading would mark every field changed
    // and the page dirty.
    loading_ = true;
    // A field the first object cannot give (no such property, a value the
    // list has no entry for) keeps what it showed; the others load.
    for (size_t i = 0; i < desc_.fields.size(); ++i) LoadField(i, from.get());
    loading_ = false;
}

bool PropertyPage::LoadField(size_t index, IDispatch* from) {
    const PageField& f = desc_.fields[index];
    HWND w = FieldWindow(index);
    com::Variant value;
    if (!w || FAILED(GetProperty(from, f.property, value.Put()))) return false;
    VARIANT* v = value.get();
    switch (f.kind) {
        case FieldKind::Text:
            // The value is converted in place; if conversion fails, the field is left untouched.
            if (FAILED(VariantChangeType(v, v, 0, VT_BSTR))) return false;
            SetWindowTextW(w, v->bstrVal ? v->bstrVal : L"");
            return true;
        case FieldKind::Number:
            if (FAILED(VariantChangeType(v, v, 0, VT_R8))) return false;
            SetWindowTextW(w, NumberText(v->dblVal, Decimal()).c_str());
            return true;
        case FieldKind::Check:
            if (FAILED(VariantChangeType(v, v, 0, VT_I2))) return false;
            SendMessageW(w, BM_SETCHECK, static_cast<WPARAM>(CheckStateOfValue(v->iVal)), 0);
            return true;
        case FieldKind::List: {
            if (FAILED(VariantChangeType(v, v, 0, VT_I2))) return false;
            // Without a value list the entry is the value minus listOffset, so offset 1 and value
            // 3 select entry 2. With a list, the entry is the last index holding the value; -1
            // stays -1 (no selection), and any other unmatched value becomes -2, which is
            // rejected.
            int entry = v->iVal - f.listOffset;
            if (!f.values.empty()) {
                entry = v->iVal == -1 ? -1 : -2;
                for (size_t e = 0; e < f.values.size(); ++e)
                    if (f.values[e] == v->iVal) entry = static_cast<int>(e);
            }
            // A value of -1 clears the selection; anything else outside the entries leaves the
            // field as it was.
            if (entry < -1 || entry >= static_cast<int>(f.entries.size())) return false;
            SendMessageW(w, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
            return true;
        }
    }
    return false;
}

bool PropertyPage::FieldValue(size_t index, VARIANT* value) const {
    const PageField& f = desc_.fields[index];
    HWND w = FieldWindow(index);
    if (!w) return false;
    switch (f.kind) {
        case FieldKind::Text:
        case FieldKind::Number: {
            const int n = GetWindowTextLengthW(w);
            std::wstring text(static_cast<size_t>(n) + 1, L'\0');
            // The buffer is trimmed to what GetWindowTextW actually copied.
            text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), n + 1)));
            if (f.kind == FieldKind::Number) {
                value->vt = VT_R8;
                // Only the leading number of the text is taken, using the locale's decimal
                // character.
                value->dblVal = LeadingNumber(text, Decimal());
            } else {
                value->vt = VT_BSTR;
                // Empty text gives an empty string, not null. A failed allocation means the field
                // is not written.
                value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
                if (!value->bstrVal) return false;
            }
            return true;
        }
        case FieldKind::Check:
            value->vt = VT_BOOL;
            value->boolVal = ValueOfCheckState(static_cast<int>(SendMessageW(w, BM_GETCHECK, 0, 0))) ? VARIANT_TRUE
                                                                                                   : VARIANT_FALSE;
            return true;
        case FieldKind::List: {
            // With no selection CB_GETCURSEL gives -1, which becomes -1 + listOffset without a
            // value list, or -1 with one.
            const int entry = static_cast<int>(SendMessageW(w, CB_GETCURSEL, 0, 0));
            value->vt = VT_I2;
            if (f.values.empty()) value->iVal = static_cast<SHORT>(entry + f.listOffset);
            else value->iVal = static_cast<SHORT>(entry >= 0 && static_cast<size_t>(entry) < f.values.size()
                                                      ? f.values[static_cast<size_t>(entry)] : -1);
            return true;
        }
    }
    return false;
}

STDMETHODIMP PropertyPage::Apply() {
    // Nothing has been edited since the last load or successful apply, so no object is touched.
    if (!dirty_) return S_OK;
    HRESULT first = S_OK;
    try {
        // The values first: the same for every object.
        std::vector<com::Variant> values(desc_.fields.size());
        // Each field is read once and the same value goes to every object. A field whose value
        // cannot be read is no longer changed.
        for (size_t i = 0; i < values.size(); ++i)
            if (changed_[i] && !FieldValue(i, values[i].Put())) changed_[i] = false;
        // Fields some object refused stay changed; the report names them.
        std::vector<HRESULT> failed(desc_.fields.size(), S_OK);
        auto fail = [&](size_t i, HRESULT hr) {
            if (SUCCEEDED(failed[i])) failed[i] = hr;
            if (SUCCEEDED(first)) first = hr;
        };
        // A control released by a write must not vanish under the loop.
        std::vector<com::Ptr<IUnknown>> objects = objects_;
        // The extender belongs to the first object, so an extender page writes only that one.
        if (desc_.extenderOfFirst && objects.size() > 1) objects.resize(1);
        bool stopped = false;
        for (const com::Ptr<IUnknown>& object : objects) {
            if (!object || stopped) continue;
            com::Ptr<IUnknown> kind;
            // Objects without the page's interface are skipped and do not count as failures.
            if (desc_.kind && FAILED(object->QueryInterface(*desc_.kind, kind.PutVoid()))) continue;
            com::Ptr<IDispatch> owner;
            HRESULT hr = Target(object.get(), &owner);
            // Only in extender mode does a missing target count against every changed field;
            // otherwise the object is skipped.
            if (FAILED(hr)) {
                if (desc_.extenderOfFirst)
                    for (size_t i = 0; i < values.size(); ++i)
                        if (changed_[i]) fail(i, hr);
                continue;
            }
            com::Ptr<IDispatch> to = owner;
            com::Variant held;
            if (desc_.through) {
                hr = GetProperty(owner.get(), desc_.through, held.Put());
                if (FAILED(hr) || held.vt() != VT_DISPATCH || !held.get()->pdispVal) {
                    // Returns at once, leaving the report, change flags and dirty state as they
                    // were.
                    if (desc_.stopApplyAtError) return FAILED(hr) ? hr : E_UNEXPECTED;
                    continue;
                }
                to = held.get()->pdispVal;
            }
            for (size_t i = 0; i < values.size() && !stopped; ++i) {
                // Load-only fields are shown but never written.
                if (!changed_[i] || desc_.fields[i].loadOnly) continue;
                // Each put gets its own copy, so a callee that changes its argument cannot change
                // what the next object gets.
                com::Variant value = values[i];   // a member may change what it is given
                hr = PutProperty(to.get(), desc_.fields[i].property, value.get());
                if (FAILED(hr)) {
                    fail(i, hr);
                    // With stopApplyAtError, the first refusal ends both this loop and the object
                    // loop.
                    stopped = desc_.stopApplyAtError;
                }
            }
            // The sub-object is put back into the owner's `through` property so the owner takes in
            // the changes.
            if (desc_.through && !stopped) {
                hr = PutProperty(owner.get(), desc_.through, held.get());
                if (FAILED(hr) && desc_.stopApplyAtError) return hr;
            }
        }
        std::wstring report;
        bool left = false;
        for (size_t i = 0; i < values.size(); ++i) {
            if (SUCCEEDED(failed[i])) {
                // After a stop, fields that did not fail stay changed, so the next Apply writes
                // them all again. The report reads, for example, "Not applied: Caption (0x…),
                // Width (0x…)".
                if (!stopped) changed_[i] = false;   // a stopped page writes all again
                continue;
            }
            left = true;
            report += (report.empty() ? L"Not applied: " : L", ") + std::wstring(desc_.fields[i].property) + L" (" +
                      ErrorText(failed[i]) + L")";
        }
        // The page stays dirty while any field was refused.
        dirty_ = left;
        Report(report);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // Tells the site the page still has unapplied changes.
    if (dirty_ && site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
    // The first failure from any object and field, or S_OK.
    return first;
}

void PropertyPage::Edited(size_t index) {
    // Ignores the notifications that Load's own updates cause.
    if (loading_) return;
    changed_[index] = true;
    dirty_ = true;
    if (site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE);
}

STDMETHODIMP PropertyPage::TranslateAccelerator(MSG* msg) {
    if (!msg) return E_POINTER;
    // A hidden or inactive page takes no keys.
    if (!hwnd_ || !IsWindowVisible(hwnd_)) return S_FALSE;
    if (msg->message == WM_SYSCHAR) {
        // An access key of the page focuses its field (a check box also
        // toggles); any other goes to the frame.
        const wchar_t key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(msg->wParam)));
        for (size_t i = 0; i < desc_.fields.size(); ++i) {
            // A zero key never matches; a check box's access key comes from its own text.
            if (!key || AccessKeyOf(desc_.fields[i].label) != key) continue;
            HWND w = FieldWindow(i);
            if (!w || !IsWindowEnabled(w)) continue;
            SetFocus(w);
            // BM_CLICK goes through DialogProc's BN_CLICKED path, so the box toggles and is marked
            // edited. A list only takes focus, while an edit selects all of its text.
            if (desc_.fields[i].kind == FieldKind::Check) SendMessageW(w, BM_CLICK, 0, 0);
            else if (desc_.fields[i].kind != FieldKind::List) SendMessageW(w, EM_SETSEL, 0, -1);
            return S_OK;
        }
        return S_FALSE;
    }
    HWND focus = GetFocus();
    // Only a plain Tab key-down with focus inside the page is handled here.
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_TAB || !focus || !IsChild(hwnd_, focus)) return S_FALSE;
    // Ctrl+Tab and Alt+Tab are left to the frame.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return S_FALSE;
    // Tab moves among the page's fields; past the last (or before the
    // first) the frame moves on to its own controls.
    const bool back = GetKeyState(VK_SHIFT) < 0;
    HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    // The last tab stop is found by going backwards from the first, which wraps round.
    HWND last = GetNextDlgTabItem(hwnd_, first, TRUE);
    HWND at = focus;
    while (at && GetParent(at) != hwnd_) at = GetParent(at);   // the edit inside a combo box
    // At either end the frame gets the key, so focus leaves the page for the frame's controls.
    if (!first || (!back && at == last) || (back && at == first)) return S_FALSE;
    return IsDialogMessageW(hwnd_, msg) ? S_OK : S_FALSE;
}

STDMETHODIMP PropertyPage::EditProperty(DISPID id) {
    if (!hwnd_ || objects_.empty() || !objects_[0]) return E_UNEXPECTED;
    com::Ptr<IDispatch> d;
    if (FAILED(objects_[0]->QueryInterface(IID_IDispatch, d.PutVoid()))) return E_UNEXPECTED;
    for (size_t i = 0; i < desc_.fields.size(); ++i) {
        DISPID field = 0;
        // Names are resolved on the first object's own dispatch, not on its extender or through
        // object.
        if (SUCCEEDED(DispIdOf(d.get(), desc_.fields[i].property, &field)) && field == id) {
            SetFocus(FieldWindow(i));
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

INT_PTR CALLBACK PropertyPage::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // Stores the page pointer from CreateDialogIndirectParamW. Returning FALSE leaves focus
        // where it is.
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        return FALSE;
    }
    auto* page = reinterpret_cast<PropertyPage*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    // Before WM_INITDIALOG the stored pointer is null. The `hwnd_` check ignores messages once the
    // page no longer owns this window.
    if (!page || page->hwnd_ != hwnd) return FALSE;
    if (msg == WM_NCDESTROY) {   // the frame destroyed it with itself
        page->hwnd_ = nullptr;
        return FALSE;
    }
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Only field ids pass: labels (even offsets), group boxes and the status line (below kFirstId)
    // are ignored.
    if (id < kFirstId || (id - kFirstId) % 2 != 1) return FALSE;
    const size_t index = static_cast<size_t>((id - kFirstId) / 2);
    if (index >= page->desc_.fields.size()) return FALSE;
    const FieldKind kind = page->desc_.fields[index].kind;
    // The reference keeps the page alive until Edited returns, even if the site releases it during
    // the notification.
    page->AddRef();   // the site may let the page go while it hears of the edit
    if ((kind == FieldKind::Text || kind == FieldKind::Number) && code == EN_CHANGE) {
        page->Edited(index);
    } else if (kind == FieldKind::Check && code == BN_CLICKED) {
        HWND box = reinterpret_cast<HWND>(lParam);
        // Checked becomes unchecked; unchecked or indeterminate becomes checked.
        const bool checked = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        SendMessageW(box, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
        page->Edited(index);
    } else if (kind == FieldKind::List && code == CBN_SELCHANGE) {
        page->Edited(index);
    }
    page->Release();
    // Every field command returns TRUE, including codes this page does not act on.
    return TRUE;
}

}  // namespace rt::control
