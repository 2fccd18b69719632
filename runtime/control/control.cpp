/*
 * Implements an OLE control object: one Control answers the embedding, in-place, view,
 * persistence, property-page and connection-point interfaces. It owns a child window whose
 * procedure calls the control's hooks, such as Paint, Resize, Show, Hide and AccessKeyPress.
 * DoVerb leads to InPlaceActivate, which creates the window, sizes the Surface holding the image
 * and reports UI activation to the site and frames; Close and InPlaceDeactivate undo this in
 * reverse. The size is kept in HIMETRIC in extent_ and mirrored in pixels by the surface. Entry
 * objects and messageWindow_ guard handlers against the object or its window disappearing while
 * they run.
 */
#include "runtime/control/control.h"

#include "runtime/control/entry.h"
#include "runtime/control/frame.h"
#include "runtime/control/ole_stream.h"
#include "runtime/control/propbag.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <utility>
#include <vector>

namespace rt::control {
namespace {

constexpr wchar_t kWindowClass[] = L"RtControlWindow";
// A Resize that calls SetSize nests RunResize; nested calls at depths 0 to 7 run Resize, so the
// ninth nested call returns without running it.
constexpr int kMaxResizeDepth = 8;   // self-sizing that never settles stops here

// LOGPIXELSX selects the horizontal DPI; any other axis value selects the vertical one.
int ScreenDpi(int axis) { return axis == LOGPIXELSX ? ScreenDpiX() : ScreenDpiY(); }

// Posted from WM_PARENTNOTIFY so the surface rebuilds its shape after a child window has settled.
UINT ShapeUpdateMessage() {
    static const UINT id = RegisterWindowMessageW(L"RtControlUpdateShape");
    return id;
}

// 1440 twips and 2540 HIMETRIC units are both one inch, so 1440 becomes 2540 and 720 becomes 1270;
// MulDiv rounds.
LONG TwipsToHimetric(LONG twips) { return MulDiv(twips, 2540, 1440); }

// Once per process for every apartment thread (the lock keeps two first
// activations from registering at the same time).
bool EnsureWindowClass() {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    WNDCLASSEXW wc{};
    if (GetClassInfoExW(com::ThisModule(), kWindowClass, &wc)) {
        // The same procedure address means this load of the module has already registered the
        // class.
        if (wc.lpfnWndProc == &Control::WndProc) return true;
        // Left by an earlier load of this module at the same address.
        UnregisterClassW(kWindowClass, com::ThisModule());
    }
    // GetClassInfoExW may have filled wc, so it is cleared and no field of the old class carries
    // over.
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Control::WndProc;
    wc.hInstance = com::ThisModule();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    // On failure GetLastError holds the reason, which InPlaceActivate turns into an HRESULT.
    return RegisterClassExW(&wc) != 0;
}

// Maps ambient DISPIDs to the names AmbientChanged receives; any other id gives an empty name.
const wchar_t* AmbientName(DISPID id) {
    switch (id) {
    case DISPID_AMBIENT_BACKCOLOR: return L"BackColor";
    case DISPID_AMBIENT_DISPLAYNAME: return L"DisplayName";
    case DISPID_AMBIENT_FONT: return L"Font";
    case DISPID_AMBIENT_FORECOLOR: return L"ForeColor";
    case DISPID_AMBIENT_LOCALEID: return L"LocaleID";
    case DISPID_AMBIENT_USERMODE: return L"UserMode";
    case DISPID_AMBIENT_UIDEAD: return L"UIDead";
    case DISPID_AMBIENT_DISPLAYASDEFAULT: return L"DisplayAsDefault";
    case DISPID_AMBIENT_PALETTE: return L"Palette";
    default: return L"";
    }
}

// A property get with no arguments. Any failure, including a null dispatch, gives an empty
// Variant, which callers such as UserMode and BackColor read as no value.
com::Variant GetProperty(IDispatch* d, DISPID id) {
    com::Variant v;
    if (!d) return v;
    DISPPARAMS none{};
    if (FAILED(d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, v.Put(),
                         nullptr, nullptr)))
        return com::Variant();
    return v;
}

// Returns DISPID_UNKNOWN for a null object or an unknown name, and Extender::Get passes that on to
// GetProperty.
DISPID IdOfName(IDispatch* d, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    if (!d || FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) return DISPID_UNKNOWN;
    return id;
}

}  // namespace

// ---- Ambient and Extender ------------------------------------------------

com::Variant Ambient::Get(DISPID id) const { return GetProperty(d_.get(), id); }

bool Ambient::UserMode() const {
    const com::Variant v = Get(DISPID_AMBIENT_USERMODE);
    // A container that gives no UserMode counts as run mode; a value that does not convert also
    // reads as true.
    return v.vt() == VT_EMPTY ? true : v.ToBool(true);
}
std::wstring Ambient::DisplayName() const { return Get(DISPID_AMBIENT_DISPLAYNAME).ToString(); }
bool Ambient::DisplayAsDefault() const { return Get(DISPID_AMBIENT_DISPLAYASDEFAULT).ToBool(false); }
OleColour Ambient::BackColor() const {
    const com::Variant v = Get(DISPID_AMBIENT_BACKCOLOR);
    // With no ambient value the default is 0x8000000F, a system colour in colour.h's 0x800000nn
    // form, which is resolved later through the system colour table.
    return v.vt() == VT_EMPTY ? 0x8000000Fu : static_cast<OleColour>(v.ToLong());
}
OleColour Ambient::ForeColor() const {
    const com::Variant v = Get(DISPID_AMBIENT_FORECOLOR);
    return v.vt() == VT_EMPTY ? 0x80000012u : static_cast<OleColour>(v.ToLong());
}
FontDesc Ambient::Font() const {
    const com::Variant v = Get(DISPID_AMBIENT_FONT);
    // Only object values with a non-null pointer are tried; FontDescOf may still reject them, and
    // the default FontDesc is returned then.
    if ((v.vt() == VT_DISPATCH || v.vt() == VT_UNKNOWN) && v.get()->punkVal) {
        if (auto f = FontDescOf(v.get()->punkVal)) return *f;
    }
    return FontDesc{};
}

com::Variant Extender::Get(const wchar_t* name) const {
    return GetProperty(d_.get(), IdOfName(d_.get(), name));
}

HRESULT Extender::Put(const wchar_t* name, const com::Variant& value) {
    // Sets a property by name through the container's extender: E_NOINTERFACE without one,
    // DISP_E_UNKNOWNNAME when the name is missing.
    if (!d_) return E_NOINTERFACE;
    const DISPID id = IdOfName(d_.get(), name);
    if (id == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
    com::Variant arg(value);
    DISPID put = DISPID_PROPERTYPUT;
    // A property put passes the value as its one named argument, DISPID_PROPERTYPUT.
    DISPPARAMS dp{arg.get(), &put, 1, 1};
    // Object values are assigned with DISPATCH_PROPERTYPUTREF, all others with
    // DISPATCH_PROPERTYPUT.
    const WORD flags = (arg.vt() == VT_DISPATCH || arg.vt() == VT_UNKNOWN) ? DISPATCH_PROPERTYPUTREF
                                                                          : DISPATCH_PROPERTYPUT;
    return d_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, nullptr, nullptr, nullptr);
}

// ---- construction and IUnknown -------------------------------------------

Control::Control(const ControlClass& cls)
    : class_(cls),
      events_(static_cast<IConnectionPointContainer*>(this), cls.events ? *cls.events : IID_NULL),
      propNotify_(static_cast<IConnectionPointContainer*>(this), IID_IPropertyNotifySink),
      input_(*this, [this] { return surface_.scale(); }) {
    // The class extent is in twips and extent_ in HIMETRIC. The surface starts at the matching
    // pixel size: for example 1440×720 twips at 96 DPI gives 2540×1270 HIMETRIC, which gives 96×48
    // pixels.
    extent_.cx = TwipsToHimetric(cls.extent.cx);
    extent_.cy = TwipsToHimetric(cls.extent.cy);
    int w = 0, h = 0;
    ExtentToPixels(w, h);
    surface_.Resize(w, h);
}

Control::~Control() {
    // The accelerator table made by SetAccessKeys is owned here.
    if (accel_) DestroyAcceleratorTable(accel_);
}

// Runs a hook and swallows any exception, so a failing hook never unwinds through COM or the
// window procedure.
void Control::CallSafely(void (Control::*fn)()) {
    try {
        (this->*fn)();
    } catch (...) {
        // A notification that fails leaves the control as it was.
    }
}

STDMETHODIMP Control::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    void* p = nullptr;
    // IUnknown is given as the IOleObject pointer, the same one that Release, Entry::Defer and the
    // property frame use, so identity comparisons agree.
    if (riid == IID_IUnknown) p = static_cast<IOleObject*>(this);
    else if (riid == IID_IOleObject) p = static_cast<IOleObject*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) p = static_cast<IOleInPlaceObject*>(this);
    else if (riid == IID_IOleInPlaceActiveObject) p = static_cast<IOleInPlaceActiveObject*>(this);
    else if (riid == IID_IOleControl) p = static_cast<IOleControl*>(this);
    else if (riid == IID_IViewObject || riid == IID_IViewObject2) p = static_cast<IViewObject2*>(this);
    else if (riid == IID_IPersist || riid == IID_IPersistPropertyBag) p = static_cast<IPersistPropertyBag*>(this);
    else if (riid == IID_IPersistStreamInit) p = static_cast<IPersistStreamInit*>(this);
    else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2) p = static_cast<IProvideClassInfo2*>(this);
    else if (riid == IID_IConnectionPointContainer) p = static_cast<IConnectionPointContainer*>(this);
    else if (riid == IID_ISpecifyPropertyPages && !class_.pages.empty()) p = static_cast<ISpecifyPropertyPages*>(this);
    else if (riid == IID_ISupportErrorInfo) p = static_cast<ISupportErrorInfo*>(this);
    else p = QueryDispatch(riid);
    *ppv = p;
    // A null from QueryDispatch also ends here as E_NOINTERFACE, with *ppv set to null.
    if (!p) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) Control::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) Control::Release() {
    const ULONG n = --refs_;
    if (n != 0) return n;
    refs_ = 1;   // calls made while closing must not free the object again
    // Control code may still run below a system entry: the entry releases it.
    if (Entry::Defer(static_cast<IOleObject*>(this))) return 0;
    // terminated_ makes Close and Terminate run at most once, even when a deferred release comes
    // back here.
    if (!terminated_) {
        terminated_ = true;
        Close(OLECLOSE_NOSAVE);
        CallSafely(&Control::Terminate);
    }
    // Sinks and the site are dropped only after Terminate, so events and site calls still work
    // while it runs.
    events_.Clear();
    propNotify_.Clear();
    site_.Reset();
    delete this;
    return 0;
}

Ambient Control::ambient() const {
    com::Ptr<IDispatch> d;
    // Ambient properties are read through the client site's IDispatch; without a site every read
    // comes back empty.
    if (site_) site_->QueryInterface(IID_IDispatch, d.PutVoid());
    return Ambient(d.get());
}

Extender Control::extender() const {
    com::Ptr<IOleControlSite> cs;
    com::Ptr<IDispatch> ext;
    // The extender comes from IOleControlSite::GetExtendedControl; without it the Extender holds
    // null and Put returns E_NOINTERFACE.
    if (site_ && SUCCEEDED(site_->QueryInterface(IID_IOleControlSite, cs.PutVoid())))
        cs->GetExtendedControl(ext.Put());
    return Extender(ext.get());
}

// ---- services --------------------------------------------------------------

void Control::Raise(DISPID id, std::initializer_list<VARIANT> args) {
    // The window of the message being handled is gone: no more of its events.
    const bool windowGone = messageWindow_ && messageWindow_ != hwnd_;
    // The event is dropped when events are frozen, when the class has no event interface, or when
    // the window being handled is no longer hwnd_.
    if (freeze_ > 0 || !class_.events || windowGone) {
        // Frozen: the event is dropped; values passed in are still owned here.
        for (VARIANT v : args)
            if (!(v.vt & VT_BYREF)) VariantClear(&v);
        return;
    }
    events_.Raise(id, args);
}

// Holds one reference to the object for the ByRefArg's lifetime; Ref gives handlers a pointer to
// it so they can replace it.
ByRefArg::ByRefArg(IDispatch* object) {
    VariantInit(&held_);
    held_.vt = VT_DISPATCH;
    held_.pdispVal = object;
    if (object) object->AddRef();
}

ByRefArg::ByRefArg(std::wstring_view text) {
    VariantInit(&held_);
    held_.vt = VT_BSTR;
    // SysAllocStringLen allocates even for empty text; a null result on failure reads as empty in
    // Text.
    held_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// variant_ marks this form: Ref then gives VT_BYREF|VT_VARIANT, so a handler may change the type
// as well as the value.
ByRefArg::ByRefArg(const VARIANT& value) : variant_(true) {
    VariantInit(&held_);
    // VariantCopyInd follows a by-reference input to its value; on failure held_ is reset to
    // empty.
    if (FAILED(VariantCopyInd(&held_, const_cast<VARIANT*>(&value)))) VariantInit(&held_);
}

ByRefArg::~ByRefArg() {
    // A handler may have left a null object or string: clear by hand.
    if (!variant_ && held_.vt == VT_DISPATCH) {
        if (held_.pdispVal) held_.pdispVal->Release();
        held_.vt = VT_EMPTY;
    } else if (!variant_ && held_.vt == VT_BSTR) {
        SysFreeString(held_.bstrVal);
        held_.vt = VT_EMPTY;
    }
    VariantClear(&held_);
}

VARIANT ByRefArg::Ref() {
    VARIANT v;
    VariantInit(&v);
    if (variant_) {
        v.vt = VT_BYREF | VT_VARIANT;
        v.pvarVal = &held_;
    } else {
        // A typed reference: a BSTR held_ gives VT_BYREF|VT_BSTR pointing at held_.bstrVal, so a
        // new string from a handler lands in held_.
        v.vt = VT_BYREF | held_.vt;
        v.byref = &held_.byref;   // every member of the union starts there
    }
    return v;
}

IDispatch* ByRefArg::Object() const { return held_.vt == VT_DISPATCH ? held_.pdispVal : nullptr; }

std::wstring ByRefArg::Text() const {
    // A BSTR is read with its stored length, so embedded nulls are kept. Other types are converted
    // with VariantChangeType, and a failed conversion gives an empty string.
    if (held_.vt == VT_BSTR) return held_.bstrVal ? std::wstring(held_.bstrVal, SysStringLen(held_.bstrVal)) : L"";
    VARIANT s;
    VariantInit(&s);
    std::wstring out;
    if (SUCCEEDED(VariantChangeType(&s, const_cast<VARIANT*>(&held_), 0, VT_BSTR)) && s.bstrVal)
        out.assign(s.bstrVal, SysStringLen(s.bstrVal));
    VariantClear(&s);
    return out;
}

void Control::PropertyChanged(const wchar_t* name) {
    // The control is marked dirty even when no sink listens.
    dirty_ = true;
    if (propNotify_.empty()) return;
    DISPID id = DISPID_UNKNOWN;
    com::Ptr<ITypeInfo> info;
    // The DISPID is looked up by name in the dispatch interface's type info; if the lookup fails,
    // sinks get DISPID_UNKNOWN.
    if (class_.dispatch && SUCCEEDED(com::ModuleTypeInfo(*class_.dispatch, info.Put()))) {
        LPOLESTR n = const_cast<LPOLESTR>(name);
        com::GetIDsOfNamesTypeInfo(info.get(), &n, 1, &id);
    }
    propNotify_.ForEach([id](IUnknown* sink) {
        static_cast<IPropertyNotifySink*>(sink)->OnChanged(id);
    });
}

void Control::Refresh() {
    // Only a created window's surface repaints, but view sinks hear of the change either way, so a
    // container drawing through Draw also updates.
    if (hwnd_) surface_.Refresh();
    if (viewSink_) viewSink_->OnViewChange(DVASPECT_CONTENT, -1);
}

void Control::ExtentToPixels(int& w, int& h) const {
    // HIMETRIC to pixels at 2540 per inch: for example 2540 at 120 DPI gives 120 pixels.
    w = MulDiv(extent_.cx, ScreenDpi(LOGPIXELSX), 2540);
    h = MulDiv(extent_.cy, ScreenDpi(LOGPIXELSY), 2540);
}

// Twips come from the surface's current pixels, not from extent_.
int Control::WidthTwips() const { return TwipsOfPixels(surface_.widthPixels(), surface_.scale().twipsPerPixelX); }
int Control::HeightTwips() const { return TwipsOfPixels(surface_.heightPixels(), surface_.scale().twipsPerPixelY); }

void Control::RunResize() {
    // The depth counts nested calls, so a Resize that resizes again recurses at most
    // kMaxResizeDepth deep.
    if (resizeDepth_ >= kMaxResizeDepth) return;
    ++resizeDepth_;
    CallSafely(&Control::Resize);
    --resizeDepth_;
}

void Control::ApplyPixelSize(int w, int h) {
    // An unchanged size calls no Resize at all, so the WM_SIZE that follows our own SetWindowPos
    // ends here.
    if (w == surface_.widthPixels() && h == surface_.heightPixels()) return;
    // The image follows once Resize has settled the size (or draws): a size
    // that Resize undoes costs no image.
    surface_.ResizeLater(w, h);
    RunResize();
    // Only the outermost call realizes the pending size; nested calls leave that to it.
    if (resizeDepth_ == 0) surface_.Realize();
}

bool Control::SetSize(int widthTwips, int heightTwips) {
    // Negative twips are refused; zero is allowed.
    if (widthTwips < 0 || heightTwips < 0) return false;
    const int w = PixelsOfTwips(widthTwips, surface_.scale().twipsPerPixelX);
    const int h = PixelsOfTwips(heightTwips, surface_.scale().twipsPerPixelY);
    // extent_ changes before the window moves, so a container calling GetExtent during
    // OnPosRectChange sees the new size.
    extent_.cx = TwipsToHimetric(widthTwips);
    extent_.cy = TwipsToHimetric(heightTwips);
    // Without a window only the surface is resized.
    if (!hwnd_) {
        ApplyPixelSize(w, h);
        return true;
    }
    RECT r{};
    GetWindowRect(hwnd_, &r);
    // The window rectangle in the parent's client coordinates; the top-left corner stays and only
    // the size changes.
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    r.right = r.left + w;
    r.bottom = r.top + h;
    // The container may answer with SetObjectRects; otherwise size ourselves.
    if (inPlaceSite_) inPlaceSite_->OnPosRectChange(&r);
    // OnPosRectChange may have deactivated the control and destroyed its window.
    if (!hwnd_) return true;
    RECT now{};
    GetClientRect(hwnd_, &now);
    // The window is moved only when the container did not already apply the size, which avoids a
    // second WM_SIZE.
    if (now.right != w || now.bottom != h)
        SetWindowPos(hwnd_, nullptr, r.left, r.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void Control::SetAccessKeys(const std::wstring& keys) {
    // Only characters a key types are access keys; each is offered as Alt+its key.
    accessKeys_.clear();
    // For example, keys "aB", if AccessKeyVk maps both characters, give accessKeys_ "AB" and two
    // Alt accelerator entries.
    std::vector<ACCEL> table;
    for (wchar_t c : keys) {
        const UINT vk = AccessKeyVk(c);
        if (!vk) continue;
        accessKeys_ += static_cast<wchar_t>(std::towupper(c));
        table.push_back({FALT | FVIRTKEY, static_cast<WORD>(vk), 0});
    }
    // The old table is destroyed before the new one is built; a failed creation leaves accel_ null
    // and the count 0, so GetControlInfo reports no accelerators.
    if (accel_) DestroyAcceleratorTable(std::exchange(accel_, nullptr));
    accelCount_ = 0;
    if (!table.empty()) {
        accel_ = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
        if (accel_) accelCount_ = static_cast<USHORT>(table.size());
    }
    com::Ptr<IOleControlSite> cs;
    if (site_ && SUCCEEDED(site_->QueryInterface(IID_IOleControlSite, cs.PutVoid())))
        cs->OnControlInfoChanged();
}

// ---- window ------------------------------------------------------------------

LRESULT CALLBACK Control::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the creation parameter, the Control passed by InPlaceActivate. hwnd_ is
    // set here before CreateWindowExW returns; earlier messages find no user data and go to
    // DefWindowProcW.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* c = static_cast<Control*>(cs->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
        c->hwnd_ = hwnd;
    }
    auto* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!c) return DefWindowProcW(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    Entry entry;   // a handler may release the control
    // messageWindow_ names the window of the message in progress. The outer value is restored
    // afterwards, so nested messages sent from a handler keep it right, and Raise uses it to drop
    // events of a window that has ended.
    const HWND outer = std::exchange(c->messageWindow_, hwnd);
    try {
        DWORD cookie = 0;
        bool filtered = false;
        // When FilterBefore returns true, the site or container has taken the message and
        // WindowProc is skipped.
        if (!c->FilterBefore(hwnd, msg, wParam, lParam, result, cookie, filtered)) {
            result = c->WindowProc(msg, wParam, lParam);
            // The post filter runs only when the pre filter ran and the window still belongs to
            // this control.
            if (filtered && c->hwnd_ == hwnd) c->FilterAfter(hwnd, msg, wParam, lParam, result, cookie);
        }
    } catch (...) {
        // Any exception gets default handling while the window still exists, and 0 once it is
        // gone.
        result = IsWindow(hwnd) ? DefWindowProcW(hwnd, msg, wParam, lParam) : 0;
    }
    c->messageWindow_ = outer;
    if (msg == WM_NCDESTROY) {
        // The user data is cleared, so any later message to this handle goes straight to
        // DefWindowProcW.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        c->surface_.Detach();
        c->hwnd_ = nullptr;
    }
    return result;
}

// Notifications of contained windows: the site's filter first; true when
// it (or the container's window, for a site without one) took the message.
bool Control::FilterBefore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD& cookie,
                           bool& filtered) {
    // Only a simple-frame control's own window passes on its children's notifications.
    if (!isSimpleFrame() || hwnd != hwnd_) return false;
    HWND from = NotificationSender(msg, wParam, lParam);
    // Messages with no sender are skipped, and so are those from the window itself, from deeper
    // descendants, or from constituents, which Route handles.
    if (!from || from == hwnd || GetParent(from) != hwnd || constituents_.Contains(from)) return false;
    com::Ptr<ISimpleFrameSite> frame;
    if (site_ && SUCCEEDED(site_->QueryInterface(IID_ISimpleFrameSite, frame.PutVoid())) && frame) {
        LRESULT r = 0;
        const HRESULT hr = frame->PreMessageFilter(hwnd, msg, wParam, lParam, &r, &cookie);
        // S_FALSE from PreMessageFilter means the site handled the message, so its result is
        // returned and WindowProc is skipped.
        if (hr == S_FALSE) {
            result = r;
            return true;
        }
        filtered = true;
        return false;
    }
    HWND container = GetParent(hwnd);
    // A site without the filter interface has notifications sent on to the container window,
    // except while the control is popped up.
    if (!container || popped_) return false;
    result = SendMessageW(container, msg, wParam, lParam);
    return true;
}

void Control::FilterAfter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD cookie) {
    com::Ptr<ISimpleFrameSite> frame;
    if (site_ && SUCCEEDED(site_->QueryInterface(IID_ISimpleFrameSite, frame.PutVoid())) && frame)
        frame->PostMessageFilter(hwnd, msg, wParam, lParam, &result, cookie);
}

// A key typed in a constituent, first for the control's key events.
LRESULT Control::PreviewKey(MSG& key) {
    // Without key preview, or without a window, the key goes on unchanged with result 0.
    if (!keyPreview_ || !hwnd_) return 0;
    WPARAM w = key.wParam;
    LRESULT r = 0;
    // input_ may rewrite the key code; the new wParam is written back into the MSG that the
    // constituent passed.
    const bool consumed = input_.Route(hwnd_, key.message, w, key.lParam, r);
    key.wParam = w;
    return consumed ? 1 : 0;
}

void Control::UIActivateHere() {
    // Does nothing when already UI-active, not in place, unable to take focus, or without an
    // in-place site or window.
    if (uiActive_ || !inPlace_ || !canGetFocus_ || !inPlaceSite_ || !hwnd_) return;
    uiActive_ = true;
    inPlaceSite_->OnUIActivate();
    // OnUIActivate may have reset inPlaceSite_, for example through SetClientSite.
    if (inPlaceSite_) TellFrames(static_cast<IOleInPlaceActiveObject*>(this));
    com::Ptr<IOleControlSite> cs;
    if (site_ && SUCCEEDED(site_->QueryInterface(IID_IOleControlSite, cs.PutVoid()))) cs->OnFocus(TRUE);
}

LRESULT Control::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_;
    LRESULT result = 0;
    // The registered messages are tested first because their ids are not constants a switch can
    // use.
    if (msg == ConstituentFocusMessage()) {
        UIActivateHere();
        return 0;
    }
    if (msg == ShapeUpdateMessage()) {
        surface_.UpdateShape();
        return 0;
    }
    // A return of 1 tells the constituent to swallow the key.
    if (msg == ConstituentKeyMessage()) return lParam ? PreviewKey(*reinterpret_cast<MSG*>(lParam)) : 0;
    // Constituents' notifications reach their handlers before this control's own handling.
    if (constituents_.Route(msg, wParam, lParam, result)) return result;
    switch (msg) {
    case WM_PARENTNOTIFY:
        // A child window came or went: the transparent mask keeps children,
        // built again once the new one is shown and placed.
        if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
            PostMessageW(hwnd, ShapeUpdateMessage(), 0, 0);
        break;
    case WM_ERASEBKGND:
        // Nonzero: erasing counts as done and is left to the paint.
        return 1;
    case WM_PAINT:
        // The control's Paint draws into the surface first; the surface then paints the window,
        // unless Paint has destroyed it.
        CallSafely(&Control::Paint);
        if (hwnd_ == hwnd) surface_.HandlePaint();
        return 0;
    case WM_SIZE:
        // A minimized window reports 0×0, which would shrink the surface to nothing.
        if (wParam != SIZE_MINIMIZED) {
            const int w = LOWORD(lParam), h = HIWORD(lParam);
            ApplyPixelSize(w, h);
        }
        break;
    case WM_MOUSEACTIVATE:
        // A control that cannot take the focus refuses activation by a click.
        if (!canGetFocus_) return MA_NOACTIVATE;
        break;
    case WM_GETDLGCODE:
        // keyInterest_ tells the dialog manager which keys this window wants.
        return keyInterest_;
    case WM_SHOWWINDOW:
        if (lParam == 0) VisibilityChanged(wParam != FALSE);   // ShowWindow, not the parent
        break;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // VisibilityChanged ignores repeats, so a change seen both here and at WM_SHOWWINDOW runs
        // Show or Hide only once.
        if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) VisibilityChanged(pos->flags & SWP_SHOWWINDOW);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!canGetFocus_) break;
        if (GetFocus() != hwnd) SetFocus(hwnd);   // WM_SETFOCUS UI-activates
        else if (!uiActive_ && inPlace_) InPlaceActivate(OLEIVERB_UIACTIVATE, nullptr, nullptr);
        break;
    case WM_SETFOCUS:
        if (!canGetFocus_) {
            // Hand the focus back to where it came from.
            if (wParam) SetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        } else {
            // Clicked or tabbed into: this control becomes the UI-active one.
            if (!uiActive_ && inPlace_) InPlaceActivate(OLEIVERB_UIACTIVATE, nullptr, nullptr);
            com::Ptr<IOleControlSite> cs;
            if (hwnd_ == hwnd && site_ && SUCCEEDED(site_->QueryInterface(IID_IOleControlSite, cs.PutVoid())))
                cs->OnFocus(TRUE);
        }
        break;
    case WM_KILLFOCUS: {
        com::Ptr<IOleControlSite> cs;
        if (site_ && SUCCEEDED(site_->QueryInterface(IID_IOleControlSite, cs.PutVoid())))
            cs->OnFocus(FALSE);
        break;
    }
    default:
        break;
    }
    // A handler (Resize, the site) may have destroyed the window or closed us.
    if (hwnd_ != hwnd) return 0;
    WPARAM w = wParam;
    // input_ sees the message last and may change wParam, which DefWindowProcW then receives.
    if (input_.Route(hwnd, msg, w, lParam, result)) return result;
    if (hwnd_ != hwnd) return 0;
    return DefWindowProcW(hwnd, msg, w, lParam);
}

HRESULT Control::InPlaceActivate(LONG verb, HWND parent, LPCRECT pos) {
    // Activation needs a client site.
    if (!site_) return E_UNEXPECTED;
    if (!inPlaceSite_ && FAILED(site_->QueryInterface(IID_IOleInPlaceSite, inPlaceSite_.PutVoid())))
        return E_NOINTERFACE;
    if (!inPlace_) {
        // Any answer but S_OK from CanInPlaceActivate ends activation before a window is made.
        if (inPlaceSite_->CanInPlaceActivate() != S_OK) return E_FAIL;
        inPlaceSite_->OnInPlaceActivate();
        inPlace_ = true;
    }
    if (!hwnd_) {
        HWND host = nullptr;
        // The parent window comes from the site, with the DoVerb parent as the fallback.
        if (FAILED(inPlaceSite_->GetWindow(&host)) || !host) host = parent;
        if (!host) return E_UNEXPECTED;
        com::Ptr<IOleInPlaceFrame> frame;
        com::Ptr<IOleInPlaceUIWindow> doc;
        RECT posRect{}, clipRect{};
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        const bool context =
            SUCCEEDED(inPlaceSite_->GetWindowContext(frame.Put(), doc.Put(), &posRect, &clipRect, &info));
        // An explicit position wins over the site's.
        const RECT r = pos ? *pos : posRect;
        // The container's size from now on, unless Resize asks for another.
        if (r.right > r.left && r.bottom > r.top) PixelsToExtent(r.right - r.left, r.bottom - r.top);
        if (!EnsureWindowClass()) return HRESULT_FROM_WIN32(GetLastError());
        HWND created = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                       r.left, r.top, r.right - r.left, r.bottom - r.top, host,
                                       nullptr, com::ThisModule(), this);
        if (!created) return HRESULT_FROM_WIN32(GetLastError());
        surface_.Attach(hwnd_);
        // A clip rectangle that hides part of the window becomes the window region; otherwise any
        // earlier clip is removed.
        if (context && !IsRectEmpty(&clipRect)) ApplyClip(r, clipRect);
        else surface_.SetClip(nullptr);   // none from an earlier activation
        RECT client{};
        GetClientRect(hwnd_, &client);
        // The surface follows the real client size, then Resize runs once.
        surface_.Resize(client.right, client.bottom);
        RunResize();
    }
    // Every activation verb shows a hidden window (not the run-time one of a
    // control invisible at run time).
    const bool hidden = (class_.miscStatus & OLEMISC_INVISIBLEATRUNTIME) && ambient().UserMode();
    // When WS_VISIBLE is absent, the window is shown without activation, which also fires Show.
    if (!hidden && hwnd_ && !(GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE)) ShowNow(true);
    // Only a control that cannot take the focus skips UI activation; OnUIActivate comes before the
    // frames hear of the active object.
    if (verb == OLEIVERB_UIACTIVATE && canGetFocus_ && hwnd_) {
        if (!uiActive_) {
            uiActive_ = true;
            inPlaceSite_->OnUIActivate();
            if (inPlaceSite_) TellFrames(static_cast<IOleInPlaceActiveObject*>(this));
        }
        // The focus already inside (a constituent): it stays there.
        if (hwnd_ && IsChild(hwnd_, GetFocus())) return S_OK;
        // Again on a second UIACTIVATE: the focus may have gone elsewhere.
        if (hwnd_ && GetFocus() != hwnd_) SetFocus(hwnd_);
    }
    return S_OK;
}

void Control::ShowNow(bool show) {
    if (!hwnd_) return;
    // SW_SHOWNA shows the window without taking activation.
    ShowWindow(hwnd_, show ? SW_SHOWNA : SW_HIDE);
    // WM_SHOWWINDOW has run Show or Hide; this only settles a missing one.
    if (hwnd_) VisibilityChanged((GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0);
}

void Control::VisibilityChanged(bool shown) {
    // Show and Hide run only on a real change.
    if (shown == visible_) return;
    visible_ = shown;
    CallSafely(shown ? &Control::Show : &Control::Hide);
}

void Control::TakeFocus() {
    // Nothing happens for a hidden, disabled or unfocusable control, or one without a window; the
    // focus stays where it is.
    if (!canGetFocus_ || !hwnd_ || !IsWindowVisible(hwnd_) || !IsWindowEnabled(hwnd_)) return;
    if (site_ && !uiActive_) InPlaceActivate(OLEIVERB_UIACTIVATE, nullptr, nullptr);
    if (hwnd_ && GetFocus() != hwnd_) SetFocus(hwnd_);
}

void Control::DestroyWindowNow() {
    if (!hwnd_) return;
    // Hide runs before the window goes, and may itself destroy it.
    VisibilityChanged(false);
    if (!hwnd_) return;
    surface_.HideShaped();
    if (hwnd_) DestroyWindow(hwnd_);   // WM_NCDESTROY detaches the surface
}

// ---- IOleObject ------------------------------------------------------------

STDMETHODIMP Control::SetClientSite(IOleClientSite* site) {
    // A different site makes the cached in-place site stale; the same site keeps it.
    if (site != site_.get()) inPlaceSite_.Reset();
    site_ = site;
    return S_OK;
}

STDMETHODIMP Control::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = site_.get();
    if (*site) (*site)->AddRef();
    return S_OK;
}

STDMETHODIMP Control::Close(DWORD saveOption) {
    return com::Guard([&] {
        // Only OLECLOSE_SAVEIFDIRTY saves; OLECLOSE_NOSAVE, which Release passes, and other
        // options just close.
        if (dirty_ && site_ && (saveOption == OLECLOSE_SAVEIFDIRTY)) site_->SaveObject();
        if (inPlace_ || hwnd_) InPlaceDeactivate();
        // Advise sinks hear of the close last, after the window is gone.
        if (adviseHolder_) adviseHolder_->SendOnClose();
        return S_OK;
    });
}

STDMETHODIMP Control::GetMoniker(DWORD, DWORD, IMoniker** m) {
    if (m) *m = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Control::GetClipboardData(DWORD, IDataObject** d) {
    if (d) *d = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP Control::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT pos) {
    return com::Guard([&]() -> HRESULT {
        // A site passed to DoVerb is adopted only when none is set yet.
        if (!site_ && site) SetClientSite(site);
        switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            return InPlaceActivate(verb, parent, pos);
        case OLEIVERB_HIDE:
            UIDeactivate();   // a hidden control is not the active one
            ShowNow(false);
            return S_OK;
        case OLEIVERB_PROPERTIES:
            return ShowPropertyPages(parent);
        default:
            // A negative verb not listed above is a standard verb this control lacks.
            if (verb < 0) return E_NOTIMPL;
            // An unknown positive verb does what the primary one does.
            const HRESULT hr = InPlaceActivate(OLEIVERB_PRIMARY, parent, pos);
            // OLEOBJ_S_INVALIDVERB is a success code: the caller learns that activation worked but
            // the verb was unknown.
            return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
        }
    });
}

// The container's property frame, or else one of our own over the pages.
HRESULT Control::ShowPropertyPages(HWND parent) {
    if (class_.pages.empty()) return E_NOTIMPL;
    com::Ptr<IOleControlSite> cs;
    // The container's frame is preferred; any failure falls through to a frame of our own.
    if (site_ && SUCCEEDED(site_->QueryInterface(IID_IOleControlSite, cs.PutVoid())) &&
        SUCCEEDED(cs->ShowPropertyFrame()))
        return S_OK;
    CAUUID pages{};
    HRESULT hr = GetPages(&pages);
    if (FAILED(hr)) return hr;
    Entry entry;   // the frame is modal: the container may let go meanwhile
    IUnknown* self = static_cast<IOleObject*>(this);
    const std::wstring caption = ambient().DisplayName();
    if (!parent && hwnd_) parent = GetParent(hwnd_);
    hr = OleCreatePropertyFrame(parent, 0, 0, caption.c_str(), 1, &self, pages.cElems, pages.pElems,
                                LOCALE_USER_DEFAULT, 0, nullptr);
    // The array from GetPages is ours to free once the modal frame has closed.
    CoTaskMemFree(pages.pElems);
    return hr;
}

STDMETHODIMP Control::EnumVerbs(IEnumOLEVERB** e) {
    if (!e) return E_POINTER;
    *e = nullptr;
    // Verbs come from the registry entries for the class id; when none are found the result is
    // OLEOBJ_E_NOVERBS.
    const HRESULT hr = OleRegEnumVerbs(*class_.clsid, e);
    if (SUCCEEDED(hr) && *e) return hr;
    *e = nullptr;
    return OLEOBJ_E_NOVERBS;
}

STDMETHODIMP Control::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

STDMETHODIMP Control::GetUserType(DWORD form, LPOLESTR* type) {
    return OleRegGetUserType(*class_.clsid, form, type);
}

STDMETHODIMP Control::SetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
    extent_ = *size;
    // With a window, the new extent waits for the container to place it through SetObjectRects;
    // only a windowless control resizes its surface at once.
    if (!hwnd_) {
        int w = 0, h = 0;
        ExtentToPixels(w, h);
        ApplyPixelSize(w, h);
    }
    return S_OK;
}

STDMETHODIMP Control::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    *size = extent_;
    return S_OK;
}

STDMETHODIMP Control::Advise(IAdviseSink* sink, DWORD* cookie) {
    // The advise holder is made on first use and kept.
    if (!adviseHolder_) {
        const HRESULT hr = CreateOleAdviseHolder(adviseHolder_.Put());
        if (FAILED(hr)) return hr;
    }
    return adviseHolder_->Advise(sink, cookie);
}

STDMETHODIMP Control::Unadvise(DWORD cookie) {
    return adviseHolder_ ? adviseHolder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

STDMETHODIMP Control::EnumAdvise(IEnumSTATDATA** e) {
    if (!e) return E_POINTER;
    *e = nullptr;
    // Nothing advised yet: an empty enumerator all the same.
    if (!adviseHolder_) {
        const HRESULT hr = CreateOleAdviseHolder(adviseHolder_.Put());
        if (FAILED(hr)) return hr;
    }
    return adviseHolder_->EnumAdvise(e);
}

STDMETHODIMP Control::GetMiscStatus(DWORD aspect, DWORD* status) {
    if (!status) return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? class_.miscStatus : 0;
    return S_OK;
}

// ---- IOleInPlaceObject -------------------------------------------------------

STDMETHODIMP Control::GetWindow(HWND* hwnd) {
    if (!hwnd) return E_POINTER;
    *hwnd = hwnd_;
    // Returns a null handle and E_FAIL when no window exists.
    return hwnd_ ? S_OK : E_FAIL;
}

STDMETHODIMP Control::InPlaceDeactivate() {
    return com::Guard([&] {
        // UI deactivation comes first, then the window, then the site's OnInPlaceDeactivate, which
        // is InPlaceActivate in reverse.
        UIDeactivate();
        DestroyWindowNow();
        if (inPlace_) {
            inPlace_ = false;
            if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivate();
        }
        return S_OK;
    });
}

// Tells the container's frame and document window which object is UI-active.
void Control::TellFrames(IOleInPlaceActiveObject* active) {
    com::Ptr<IOleInPlaceFrame> frame;
    com::Ptr<IOleInPlaceUIWindow> doc;
    RECT pos{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    // Returns silently when the site gives no window context.
    if (FAILED(inPlaceSite_->GetWindowContext(frame.Put(), doc.Put(), &pos, &clip, &info))) return;
    if (frame) frame->SetActiveObject(active, nullptr);
    if (doc) doc->SetActiveObject(active, nullptr);
}

STDMETHODIMP Control::UIDeactivate() {
    // A second call does nothing.
    if (!uiActive_) return S_OK;
    uiActive_ = false;
    if (inPlaceSite_) {
        TellFrames(nullptr);
        // FALSE: the deactivation cannot be undone.
        inPlaceSite_->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

STDMETHODIMP Control::SetObjectRects(LPCRECT pos, LPCRECT clip) {
    if (!pos) return E_POINTER;
    return com::Guard([&] {
        const int w = pos->right - pos->left, h = pos->bottom - pos->top;
        // The extent follows the container's rectangle even while popped up, and placed_ remembers
        // it so PopDown returns there.
        PixelsToExtent(w, h);
        placed_ = *pos;
        if (popped_) return S_OK;   // the pop-up stays where it was shown
        if (hwnd_) SetWindowPos(hwnd_, nullptr, pos->left, pos->top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        if (hwnd_ && clip) ApplyClip(*pos, *clip);
        return S_OK;
    });
}

// Pixels to HIMETRIC: 96 pixels at 96 DPI gives 2540.
void Control::PixelsToExtent(int w, int h) {
    extent_.cx = MulDiv(w, 2540, ScreenDpi(LOGPIXELSX));
    extent_.cy = MulDiv(h, 2540, ScreenDpi(LOGPIXELSY));
}

// The part of the window the container's clip rectangle leaves visible
// (both in the container's coordinates) becomes part of the window region.
void Control::ApplyClip(const RECT& pos, const RECT& clip) {
    RECT visible{};
    IntersectRect(&visible, &pos, &clip);   // empty when they do not meet
    // A fully visible window gets no clip region at all.
    if (EqualRect(&visible, &pos)) {
        surface_.SetClip(nullptr);
        return;
    }
    // The region is in window coordinates. For example pos (100,50)-(200,150) clipped at x=160
    // gives (100,50)-(160,150), which becomes (0,0)-(60,100).
    OffsetRect(&visible, -pos.left, -pos.top);
    surface_.SetClip(&visible);
}

// ---- containment and pop-up ------------------------------------------------------

// Tab and Shift+Tab from one child window to the next that takes the focus;
// false after the last (the container moves on).
bool Control::TabAmongChildren(const MSG& msg) {
    // Only Tab key-downs from a descendant window count, not those of the control's own window.
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || !hwnd_ || msg.hwnd == hwnd_) return false;
    // Ctrl+Tab and Alt+Tab are left to others.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    HWND from = msg.hwnd;
    while (from && GetParent(from) != hwnd_) from = GetParent(from);
    if (!from) return false;
    const bool back = GetKeyState(VK_SHIFT) < 0;
    HWND to = GetNextDlgTabItem(hwnd_, from, back);
    if (!to || to == from) return false;
    // Wrapping round: past the last (or before the first) child.
    std::vector<HWND> order;
    for (HWND w = ::GetWindow(hwnd_, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) order.push_back(w);
    const auto at = [&](HWND w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    // With children A, B and C, Tab from C gets A back (index 0 < 2), so the result is false and
    // the container moves the focus on. Shift+Tab from A getting C is treated the same way.
    if (back ? at(to) > at(from) : at(to) < at(from)) return false;
    SetFocus(to);
    return true;
}

std::vector<com::Ptr<IDispatch>> Control::ContainedControls() const {
    try {
        // Any exception while building the list gives an empty one.
        return ContainedControlsOf(site_.get(), hwnd_);
    } catch (...) {
        return {};
    }
}

void Control::SetContainedEnabled(bool enabled) {
    const auto contained = ContainedControls();
    for (const auto& c : contained) {
        VARIANT v;
        v.vt = VT_BOOL;
        v.boolVal = enabled ? VARIANT_TRUE : VARIANT_FALSE;
        DISPID id = DISPID_UNKNOWN, put = DISPID_PROPERTYPUT;
        LPOLESTR n = const_cast<LPOLESTR>(L"Enabled");
        // Each contained control gets Enabled set by name through its IDispatch; those without
        // that name are skipped.
        if (FAILED(c->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) continue;
        DISPPARAMS dp{&v, &put, 1, 1};
        c->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
    }
    // When the container lists no contained controls, the direct child windows are enabled
    // instead, with constituents left alone.
    if (!contained.empty() || !hwnd_) return;
    for (HWND w = ::GetWindow(hwnd_, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (!constituents_.Contains(w)) EnableWindow(w, enabled);
}

bool Control::PopUp(const RECT& r) {
    if (!hwnd_) return false;
    if (!popped_) {
        RECT now{};
        GetWindowRect(hwnd_, &now);
        MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&now), 2);
        // placed_ keeps the container's last rectangle for PopDown; the current position is used
        // only when none was given.
        if (IsRectEmpty(&placed_)) placed_ = now;
        popped_ = true;
        // WS_EX_TOOLWINDOW keeps the pop-up off the taskbar, and WS_CHILD is swapped for WS_POPUP
        // before the window leaves its parent.
        SetWindowLongW(hwnd_, GWL_EXSTYLE, GetWindowLongW(hwnd_, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
        SetWindowLongW(hwnd_, GWL_STYLE, (GetWindowLongW(hwnd_, GWL_STYLE) & ~WS_CHILD) | WS_POPUP);
        SetParent(hwnd_, nullptr);
        surface_.SetClip(nullptr);   // the container's clip no longer applies
    }
    // Every call, first or not, moves the pop-up to r, topmost, and shows it without activation.
    SetWindowPos(hwnd_, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A handler running during SetWindowPos may have destroyed the window.
    return hwnd_ != nullptr;
}

void Control::PopDown(HWND parent) {
    if (!hwnd_ || !popped_) return;
    // With no parent given, the in-place site's window is used.
    if (!parent && inPlaceSite_) inPlaceSite_->GetWindow(&parent);
    popped_ = false;
    ShowWindow(hwnd_, SW_HIDE);
    if (!hwnd_) return;
    // Topmost is dropped before the window is put back under a parent.
    SetWindowPos(hwnd_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (parent) {
        SetWindowLongW(hwnd_, GWL_STYLE, (GetWindowLongW(hwnd_, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
        SetParent(hwnd_, parent);
    }
    // The window returns to placed_, the container's last rectangle, at the bottom of the Z order.
    SetWindowPos(hwnd_, HWND_BOTTOM, placed_.left, placed_.top, placed_.right - placed_.left,
                 placed_.bottom - placed_.top, SWP_NOACTIVATE);
}

// ---- IOleControl ---------------------------------------------------------------

STDMETHODIMP Control::GetControlInfo(CONTROLINFO* info) {
    if (!info) return E_POINTER;
    info->cb = sizeof *info;
    info->hAccel = accel_;
    // The count matches the table SetAccessKeys built, 0 when there is none.
    info->cAccel = accelCount_;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP Control::OnMnemonic(MSG* msg) {
    if (!msg) return E_POINTER;
    // Enter and Escape reach the control the container made its default or
    // cancel control; they leave the focus where it is.
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    const bool defaultCancel = keyDown && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
    // For Enter or Escape the key is the virtual key itself; otherwise the loop takes the first
    // access key the message presses or types.
    wchar_t key = defaultCancel ? static_cast<wchar_t>(msg->wParam) : 0;
    for (size_t i = 0; !key && i < accessKeys_.size(); ++i) {
        const wchar_t k = accessKeys_[i];
        if ((keyDown && PressesAccessKey(k, msg->wParam)) ||
            (character && IsAccessKey(std::wstring_view(&k, 1), static_cast<wchar_t>(msg->wParam))))
            key = k;
    }
    if (!key) return S_FALSE;
    Entry entry;   // a handler may release the control
    return com::Guard([&] {
        // Access keys move the focus here first; Enter and Escape do not.
        if (!defaultCancel) TakeFocus();
        AccessKeyPress(static_cast<short>(key));
        return S_OK;
    });
}

STDMETHODIMP Control::TranslateAccelerator(LPMSG msg) {
    // Only messages for this window or a descendant are considered; S_FALSE lets the container
    // process the rest.
    if (!msg || !hwnd_ || !msg->hwnd) return S_FALSE;
    if (msg->hwnd != hwnd_ && !IsChild(hwnd_, msg->hwnd)) return S_FALSE;
    // A key the focused window declared its own goes to it, not to the
    // container's navigation, default button or mnemonics.
    const auto codes = static_cast<unsigned>(
        SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
    // For keys the window does not claim, a simple frame may still move Tab among its children;
    // all other keys go to the container.
    if (!WantsDialogKey(codes, msg->message, msg->wParam))
        return isSimpleFrame() && TabAmongChildren(*msg) ? S_OK : S_FALSE;
    Entry entry;
    // Claimed keys are dispatched here, and S_OK tells the container not to process them again.
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return S_OK;
}

STDMETHODIMP Control::OnAmbientPropertyChange(DISPID id) {
    return com::Guard([&] {
        // An unknown DISPID reaches AmbientChanged as an empty name.
        AmbientChanged(AmbientName(id));
        return S_OK;
    });
}

STDMETHODIMP Control::FreezeEvents(BOOL freeze) {
    // Freezes nest, so each freeze needs its own unfreeze; an unfreeze at zero is ignored.
    if (freeze) ++freeze_;
    else if (freeze_ > 0) --freeze_;
    return S_OK;
}

// ---- IViewObject2 ----------------------------------------------------------------

STDMETHODIMP Control::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                           LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc || !bounds) return E_INVALIDARG;
    return com::Guard([&] {
        // Paint refreshes the surface image first, so a container drawing into its own DC gets the
        // current image scaled to bounds.
        CallSafely(&Control::Paint);
        const RECT r{bounds->left, bounds->top, bounds->right, bounds->bottom};
        surface_.DrawTo(dc, r);
        return S_OK;
    });
}

STDMETHODIMP Control::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** set) {
    if (set) *set = nullptr;
    // S_FALSE with a null set means no palette.
    return S_FALSE;
}

STDMETHODIMP Control::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    // A single view sink replaces any earlier one; Refresh calls its OnViewChange.
    viewAspects_ = aspects;
    viewFlags_ = flags;
    viewSink_ = sink;
    return S_OK;
}

STDMETHODIMP Control::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = viewAspects_;
    if (flags) *flags = viewFlags_;
    if (sink) {
        *sink = viewSink_.get();
        if (*sink) (*sink)->AddRef();
    }
    return S_OK;
}

STDMETHODIMP Control::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    return GetExtent(aspect, size);
}

// ---- persistence -------------------------------------------------------------------

STDMETHODIMP Control::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = *class_.clsid;
    return S_OK;
}

// The font default of the table's Font keys is the ambient font, asked for
// only when a Font key needs it.
void Control::ResetStoredKeys() {
    for (const StoredKey& k : class_.stored)
        if (k.kind != StoredKind::Font) k.set(*this, DefaultOf(k, FontDesc{}));
}

void Control::ReadStoredKeys(PropertyReader& in) {
    for (const StoredKey& k : class_.stored)
        k.set(*this, ReadStored(in, k, k.kind == StoredKind::Font ? ambient().Font() : FontDesc{}));
}

void Control::WriteStoredKeys(PropertyWriter& out) {
    for (const StoredKey& k : class_.stored)
        WriteStored(out, k, k.get(*this), k.kind == StoredKind::Font ? ambient().Font() : FontDesc{});
}

STDMETHODIMP Control::InitNew() {
    return com::Guard([&] {
        // loading_ is true only while the hooks run; dirty_ is cleared afterwards, so setters
        // called during initialization leave the control clean.
        loading_ = true;
        CallSafely(&Control::ResetStoredKeys);
        CallSafely(&Control::InitProperties);
        loading_ = false;
        dirty_ = false;
        return S_OK;
    });
}

STDMETHODIMP Control::Load(IPropertyBag* bag, IErrorLog* log) {
    if (!bag) return E_POINTER;
    return com::Guard([&] {
        PropertyReader in(bag, log);
        loading_ = true;
        // A read that throws stops reading, but the load still reports S_OK.
        try {
            ReadStoredKeys(in);
            ReadProperties(in);
        } catch (...) {
        }
        loading_ = false;
        dirty_ = false;
        return S_OK;
    });
}

STDMETHODIMP Control::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    if (!bag) return E_POINTER;
    return com::Guard([&] {
        PropertyWriter out(bag);
        WriteStoredKeys(out);
        WriteProperties(out);
        if (FAILED(out.result())) return out.result();  // not stored: stays dirty
        if (clearDirty) dirty_ = false;
        return S_OK;
    });
}

STDMETHODIMP Control::Load(LPSTREAM stream) {
    if (!stream) return E_POINTER;
    return com::Guard([&] {
        // The stream form goes through an in-memory bag: the stream is parsed into it, then loaded
        // as a property bag with no error log.
        MemoryPropertyBag* bag = MemoryPropertyBag::Create();
        if (!bag) return E_OUTOFMEMORY;
        // Adopt takes the creation reference, so the bag is released on every return.
        com::Ptr<IPropertyBag> owner = com::Ptr<IPropertyBag>::Adopt(bag);
        const HRESULT hr = LoadBagFromStream(stream, *bag);
        if (FAILED(hr)) return hr;
        return Load(bag, nullptr);
    });
}

STDMETHODIMP Control::Save(LPSTREAM stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    return com::Guard([&] {
        MemoryPropertyBag* bag = MemoryPropertyBag::Create();
        if (!bag) return E_OUTOFMEMORY;
        com::Ptr<IPropertyBag> owner = com::Ptr<IPropertyBag>::Adopt(bag);
        // The bag is filled with clearDirty passed on, then written to the stream.
        HRESULT hr = Save(bag, clearDirty, TRUE);
        if (SUCCEEDED(hr)) hr = SaveBagToStream(*bag, stream);
        return hr;
    });
}

STDMETHODIMP Control::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    size->QuadPart = 0;
    // The size of what Save would write now.
    com::Ptr<IStream> probe;
    // Saves into a scratch memory stream without clearing dirty_; that stream's size is the
    // answer, and 0 on any failure.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, probe.Put());
    if (SUCCEEDED(hr)) hr = Save(probe.get(), FALSE);
    STATSTG stat{};
    if (SUCCEEDED(hr)) hr = probe->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(hr)) size->QuadPart = stat.cbSize.QuadPart;
    return hr;
}

// ---- class information, connection points, pages, errors -----------------------------

STDMETHODIMP Control::GetClassInfo(ITypeInfo** info) { return com::ModuleTypeInfo(*class_.clsid, info); }

STDMETHODIMP Control::GetGUID(DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    // Only the default source interface is known; other kinds, or a class without events, give
    // GUID_NULL and E_INVALIDARG.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID || !class_.events) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = *class_.events;
    return S_OK;
}

STDMETHODIMP Control::EnumConnectionPoints(IEnumConnectionPoints** e) {
    // Without an event interface only the property-notify point is offered.
    return com::EnumPoints({class_.events ? &events_ : nullptr, &propNotify_}, e);
}

STDMETHODIMP Control::FindConnectionPoint(REFIID iid, IConnectionPoint** cp) {
    if (class_.events) return com::FindPoint({&events_, &propNotify_}, iid, cp);
    return com::FindPoint({&propNotify_}, iid, cp);
}

STDMETHODIMP Control::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (class_.pages.empty()) return S_OK;
    // The caller frees the array with CoTaskMemFree, as ShowPropertyPages does.
    auto* p = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * class_.pages.size()));
    if (!p) return E_OUTOFMEMORY;
    for (size_t i = 0; i < class_.pages.size(); ++i) p[i] = class_.pages[i];
    pages->cElems = static_cast<ULONG>(class_.pages.size());
    pages->pElems = p;
    return S_OK;
}

STDMETHODIMP Control::InterfaceSupportsErrorInfo(REFIID iid) {
    // Error info is supported only for the class's dispatch interface.
    return class_.dispatch && iid == *class_.dispatch ? S_OK : S_FALSE;
}

}  // namespace rt::control
