// The control base: one class every control of ours derives from.
//
// Declaring a control (its IDL has a dual interface _X, a source
// dispinterface __X and a coclass X marked `control`):
//
//   class X final : public rt::control::ControlOf<_X, &IID__X> {
//   public:
//       static const rt::control::ControlClass kClass;  // see below
//       X() : ControlOf(kClass) {}
//       STDMETHODIMP get_Value(long* v) override;       // the IDL members
//   protected:
//       void ReadProperties(rt::control::PropertyReader& in) override;
//   };
//   // class description: {&CLSID_X, &IID__X, &DIID___X, OLEMISC_..., {4800, 3600},
//   //                      pages, stored keys, L"X" (ProgID <library>.X), toolbox bitmap id}
//   // class-table row (runtime/com/server.h), one line in the server:
//   //   rt::control::ClassRow<X>()
//
// IDispatch comes from the module's type library (names in any case, optional
// arguments, values for by-reference parameters, records); a member reports a
// failure with `return rt::com::Error(hr, L"text", IID__X);` and wraps code
// that may throw in rt::com::Guard.
//
// Lifecycle (override what the control needs; the base calls them in this
// order): Initialize, InitProperties (new instance) or ReadProperties (stored
// properties), Resize, Show, Paint, Hide, WriteProperties (on save),
// Terminate (the last reference goes). AmbientChanged(name) when the host
// reports an ambient change; AccessKeyPress(key) for an access key. None of
// them may let an exception out (the base catches and drops it).
//
// Window: hWnd() once in-place active, a child of the container's window;
//   controls marked OLEMISC_INVISIBLEATRUNTIME get a hidden one at run time.
//   WindowProc(msg, wp, lp) sees every message: do the control's own action,
//   then return Control::WindowProc(...), which routes constituents, raises
//   the input events (override the InputEvents members: OnMouseDown,
//   OnKeyPress ...) and calls DefWindowProc.
// Surface: surface() is the persistent image with hDC, scale, colours, font
//   and drawing (surface.h); Paint draws on it, Refresh() shows it on screen
//   and to view sinks; IViewObject2::Draw gives the container what the
//   window shows (a transparent control only its mask's pixels), scaled to
//   the bounds in any target (bitmaps, metafiles, flipped mappings).
// Size: WidthTwips/HeightTwips; SetSize(w, h) in twips asks the container
//   for a new size and may be called inside Resize (Resize runs again).
//   The extent follows the rectangle of activation and SetObjectRects; the
//   container's clip rectangle becomes part of the window region.
// Events: Raise(dispid, {Ref(x), Val(y)}) calls every sink of the source
//   dispinterface synchronously (runtime/com/events.h); x holds what the
//   last handler wrote. Objects and strings go by reference through a
//   ByRefArg (a handler may replace or release them). Once a handler destroys the window (or closes the
//   control) while one of its messages is handled, the rest of that
//   message raises nothing and leaves the window alone.
//   PropertyChanged(L"Name") tells the container (IPropertyNotifySink, by
//   the member's DISPID) and marks the control dirty.
// Lifetime: every entry from the system (window procedure, Timer tick,
//   WindowSubclass and constituent notifications, ChildControl events) and
//   every call of a member of the dual interface, through IDispatch::Invoke
//   or through the interface's own table, keeps the control alive until it
//   returns (entry.h; Guarded below).
// Stored properties: a table of the class's stored keys (ControlClass::stored,
//   stored.h) that the base resets, reads and writes in its order before
//   InitProperties, ReadProperties and WriteProperties; those write out
//   what the table cannot hold with PropertyReader/PropertyWriter
//   (properties.h). The same for property bags and streams
//   (IPersistStreamInit keeps a bag's entries).
// Font objects: SharedFont (ole_font.h) follows the host's IFont.
// Ambient and extender: ambient().UserMode() etc. read the site's ambient
//   properties; extender() is the host's extender object (Name, Left, Top,
//   Width, Height, Visible, Enabled, Tag, ToolTipText, Container, Parent),
//   read and written by name.
// Activation: the verbs SHOW, INPLACEACTIVATE, UIACTIVATE (and PRIMARY)
//   show the window when it is hidden; UIACTIVATE also focuses it (again on
//   every call). HIDE UI-deactivates, then hides. Show and Hide run whenever
//   the window's visibility changes, whoever calls ShowWindow. Taking the
//   focus (a click, Tab, SetFocus) UI-activates a control that can take it.
// Focus and keys: SetCanGetFocus(false) keeps the focus away; SetAccessKeys
//   (L"g") gives the container Alt+G, which focuses the control (when it can
//   take the focus) and arrives as AccessKeyPress('G'). An access key is a
//   letter, a digit or a character a key of the keyboard layout types
//   ("-"): it is matched by that key (PressesAccessKey, input.h), so F-keys
//   and numpad keys never press one. As the container's
//   default or cancel control (ambient DisplayAsDefault for the default), it
//   gets Enter or Escape as AccessKeyPress(13) or (27), the focus unmoved.
//   SetKeyInterest(DLGC_WANTARROWS | DLGC_WANTTAB | ...) declares the keys
//   the control handles itself in OnKeyDown: the base answers WM_GETDLGCODE
//   with them (dialog-style containers, IsDialogMessage) and, as the
//   UI-active object, takes them in TranslateAccelerator (containers that
//   move the focus with Tab and arrows themselves).
// Constituents: constituents() routes child windows (constituent.h);
//   ChildControl (ole_child.h) hosts a control of ours inside this one.
//   The focus landing on a constituent (or an inner ChildControl)
//   UI-activates the control, the focus left where it landed.
//   SetKeyPreview(true): keys typed in a constituent raise OnKeyDown,
//   OnKeyPress and OnKeyUp first; a code set to 0 there never reaches it.
// Containment: a class marked OLEMISC_SIMPLEFRAME holds what the host
//   places in its window (frame.h): notifications of contained windows
//   reach their own site, ContainedControls() lists them and
//   SetContainedEnabled passes Enabled on.
// Shape: surface().SetShape(region) (surface.h), never SetWindowRgn.
// Pop-up: PopUp(screen rectangle) lifts the control's own window out of its
//   container onto the desktop (top-most tool window, not activated); the
//   container's layout (SetObjectRects) leaves it where it is until
//   PopDown() puts it back, hidden. Separate pop-ups: popup.h.
// Timers and subclassing: Timer (timers.h), WindowSubclass (subclass.h).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "runtime/com/dispatch.h"
#include "runtime/com/events.h"
#include "runtime/com/object.h"
#include "runtime/com/ptr.h"
#include "runtime/com/server.h"
#include "runtime/control/constituent.h"
#include "runtime/control/entry.h"
#include "runtime/control/input.h"
#include "runtime/control/properties.h"
#include "runtime/control/stored.h"
#include "runtime/control/surface.h"

namespace rt::control {

// The static facts of one control class.
struct ControlClass {
    const CLSID* clsid;
    const IID* dispatch;             // the default (dual) interface
    const IID* events;               // the default source dispinterface, or null
    DWORD miscStatus;                // OLEMISC_* flags
    SIZE extent;                     // default size in twips
    std::span<const CLSID> pages{};  // property pages, in order
    std::span<const StoredKey> stored{};  // stored keys, in the order they are written (stored.h)
    const wchar_t* name = nullptr;   // object name: the class-table row's, its ProgID "<library>.<name>"
    int toolboxBitmap = 0;           // bitmap resource id of the toolbox picture
};

// The site's ambient properties, each with the value a host without it implies.
class Ambient {
public:
    explicit Ambient(IDispatch* ambient) : d_(ambient) {}
    bool UserMode() const;           // true: the host runs (not designing)
    std::wstring DisplayName() const;
    bool DisplayAsDefault() const;
    OleColour BackColor() const;     // button face
    OleColour ForeColor() const;     // button text
    FontDesc Font() const;           // the host's font, or the surface default
    com::Variant Get(DISPID id) const;  // any other ambient (VT_EMPTY when absent)

private:
    com::Ptr<IDispatch> d_;
};

// The host's extender object, late-bound by name. Empty when the host has none.
class Extender {
public:
    explicit Extender(IDispatch* ext) : d_(ext) {}
    bool exists() const { return static_cast<bool>(d_); }
    com::Variant Get(const wchar_t* name) const;                   // VT_EMPTY on failure
    HRESULT Put(const wchar_t* name, const com::Variant& value);
    std::wstring Name() const { return Get(L"Name").ToString(); }
    IDispatch* object() const { return d_.get(); }

private:
    com::Ptr<IDispatch> d_;
};

// An event argument passed by reference as the platform passes one: the
// argument holds a reference (or a copy) of its own, a handler may assign it
// (a script frees what it overwrites), and whatever it holds when the raise
// is done is released once, with the ByRefArg.
//
//   ByRefArg item(itemDispatch);                 // an object, AddRef'd
//   Raise(kItemClick, {item.Ref()});
//   ByRefArg caption(L"File");                   // a string, copied
//   Raise(kClicked, {caption.Ref()});  use(caption.Text());
//   ByRefArg right(value);                       // a VARIANT, copied
class ByRefArg {
public:
    explicit ByRefArg(IDispatch* object);       // VT_BYREF | VT_DISPATCH
    explicit ByRefArg(std::wstring_view text);  // VT_BYREF | VT_BSTR
    explicit ByRefArg(const VARIANT& value);    // VT_BYREF | VT_VARIANT
    ~ByRefArg();
    ByRefArg(const ByRefArg&) = delete;
    ByRefArg& operator=(const ByRefArg&) = delete;

    VARIANT Ref();                       // the argument for Raise
    IDispatch* Object() const;           // what it holds now (not AddRef'd), or null
    std::wstring Text() const;           // what it holds now as text
    const VARIANT& Value() const { return held_; }

private:
    VARIANT held_;
    bool variant_ = false;
};

class Control : public IOleObject,
                public IOleInPlaceObject,
                public IOleInPlaceActiveObject,
                public IOleControl,
                public IViewObject2,
                public IPersistPropertyBag,
                public IPersistStreamInit,
                public IProvideClassInfo2,
                public IConnectionPointContainer,
                public ISpecifyPropertyPages,
                public ISupportErrorInfo,
                protected InputEvents {
public:
    // The dual interface whose members Guarded runs inside an Entry (none here;
    // ControlOf names its own).
    using Interface = IUnknown;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // ---- services for the control ------------------------------------
    HWND hWnd() const { return hwnd_; }
    Surface& surface() { return surface_; }
    InputRouter& input() { return input_; }
    ConstituentSet& constituents() { return constituents_; }
    Ambient ambient() const;
    Extender extender() const;
    const ControlClass& controlClass() const { return class_; }

    void Refresh();                          // surface to screen and view sinks
    bool SetSize(int widthTwips, int heightTwips);
    int WidthTwips() const;
    int HeightTwips() const;
    void Raise(DISPID id, std::initializer_list<VARIANT> args = {});
    void PropertyChanged(const wchar_t* name);
    void SetCanGetFocus(bool can) { canGetFocus_ = can; }
    bool canGetFocus() const { return canGetFocus_; }
    void SetAccessKeys(const std::wstring& keys);
    void SetKeyInterest(UINT dialogCodes) { keyInterest_ = dialogCodes; }
    UINT keyInterest() const { return keyInterest_; }
    bool loading() const { return loading_; }
    bool uiActive() const { return uiActive_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }
    bool keyPreview() const { return keyPreview_; }

    // Containment (classes marked OLEMISC_SIMPLEFRAME).
    bool isSimpleFrame() const { return (class_.miscStatus & OLEMISC_SIMPLEFRAME) != 0; }
    std::vector<com::Ptr<IDispatch>> ContainedControls() const;
    // Sets Enabled of every contained control, ignoring any failure; with a
    // container that lists none, enables or disables the child windows that
    // are not constituents.
    void SetContainedEnabled(bool enabled);

    // The control's own window as a pop-up at `screen` pixels; false
    // without a window.
    bool PopUp(const RECT& screen);
    // Back into the container's window (or `parent`), hidden, at the place
    // the container gave last.
    void PopDown(HWND parent = nullptr);
    bool poppedUp() const { return popped_; }

protected:
    explicit Control(const ControlClass& cls);
    virtual ~Control();

    // ---- lifecycle -------------------------------------------------------
    virtual void Initialize() {}
    virtual void InitProperties() {}
    virtual void ReadProperties(PropertyReader&) {}
    virtual void WriteProperties(PropertyWriter&) {}
    virtual void Resize() {}
    virtual void Show() {}
    virtual void Hide() {}
    virtual void Paint() {}
    virtual void AmbientChanged(const std::wstring& name) {}
    virtual void AccessKeyPress(short key) {}
    virtual void Terminate() {}
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // The dual interface and IDispatch of the derived class (ControlOf).
    virtual void* QueryDispatch(REFIID riid) = 0;

public:
    // ---- IUnknown (shared by every interface) --------------------------
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override;
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** d) override;
    STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                        LPCRECT pos) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** e) override;
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) override;
    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) override;
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override;
    STDMETHODIMP Unadvise(DWORD cookie) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** e) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    STDMETHODIMP GetWindow(HWND* hwnd) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override;
    STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG msg) override;
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
    STDMETHODIMP OnMnemonic(MSG* msg) override;
    STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
    STDMETHODIMP FreezeEvents(BOOL freeze) override;

    // IViewObject, IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target,
                      HDC targetDC, HDC dc, LPCRECTL bounds, LPCRECTL wBounds,
                      BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR), ULONG_PTR arg) override;
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override;
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE*, LPSIZEL size) override;

    // IPersist, IPersistPropertyBag, IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    STDMETHODIMP InitNew() override;
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
    STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;
    STDMETHODIMP IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    STDMETHODIMP Load(LPSTREAM stream) override;
    STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

    // IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** info) override;
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** e) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** cp) override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    // ISupportErrorInfo
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

    // Creation for the class table: constructs, runs Initialize, asks for riid.
    template <typename T>
    friend HRESULT Create(REFIID riid, void** ppv);

    // The procedure of the control window class (routes to WindowProc).
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);

private:
    HRESULT InPlaceActivate(LONG verb, HWND parent, LPCRECT pos);
    void TakeFocus();   // an access key: UI-activate and focus, if it may
    void ShowNow(bool show);
    HRESULT ShowPropertyPages(HWND parent);
    void VisibilityChanged(bool shown);
    void DestroyWindowNow();
    void ApplyPixelSize(int w, int h);
    void RunResize();
    void CallSafely(void (Control::*fn)());
    void TellFrames(IOleInPlaceActiveObject* active);
    void ExtentToPixels(int& w, int& h) const;
    void PixelsToExtent(int w, int h);
    void ApplyClip(const RECT& pos, const RECT& clip);
    void ResetStoredKeys();
    void ReadStoredKeys(PropertyReader& in);
    void WriteStoredKeys(PropertyWriter& out);
    void UIActivateHere();            // UI-active, the focus left where it is
    bool FilterBefore(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD& cookie,
                      bool& filtered);
    void FilterAfter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD cookie);
    bool TabAmongChildren(const MSG& msg);
    LRESULT PreviewKey(MSG& key);

    const ControlClass& class_;
    std::atomic<ULONG> refs_{1};
    com::ObjectCounter alive_;
    com::Ptr<IOleClientSite> site_;
    com::Ptr<IOleInPlaceSite> inPlaceSite_;
    com::Ptr<IOleAdviseHolder> adviseHolder_;
    com::Ptr<IAdviseSink> viewSink_;
    DWORD viewAspects_ = 0, viewFlags_ = 0;
    com::ConnectionPoint events_;
    com::ConnectionPoint propNotify_;
    HWND hwnd_ = nullptr;
    HWND messageWindow_ = nullptr;   // the window whose message is being handled
    SIZEL extent_{};                 // HIMETRIC
    Surface surface_;
    InputRouter input_;
    ConstituentSet constituents_;
    bool inPlace_ = false, uiActive_ = false, visible_ = false;
    bool initialised_ = false, loading_ = false, dirty_ = false, terminated_ = false;
    bool canGetFocus_ = true, painting_ = false;
    bool keyPreview_ = false, popped_ = false;
    RECT placed_{};                  // the container's last position (popped up)
    int resizeDepth_ = 0;
    int freeze_ = 0;
    UINT keyInterest_ = 0;           // DLGC_* codes
    std::wstring accessKeys_;
    HACCEL accel_ = nullptr;
    USHORT accelCount_ = 0;
};

// The IUnknown and IDispatch of a control class with dual interface Itf.
template <typename Itf, const IID* Iid>
class ControlOf : public Control, public com::Dispatch<Itf, Iid> {
public:
    using Interface = Itf;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return Control::QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return Control::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Control::Release(); }
    // A call through dispatch is an entry: a handler of an event it raises may
    // release the control's last reference, which then goes when it returns.
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override {
        Entry entry;
        return com::Dispatch<Itf, Iid>::Invoke(id, riid, lcid, flags, params, result, excep, argErr);
    }

protected:
    explicit ControlOf(const ControlClass& cls) : Control(cls) {}
    void* QueryDispatch(REFIID riid) override {
        if (riid == *Iid || riid == IID_IDispatch) return static_cast<Itf*>(this);
        return nullptr;
    }
};

// Guarded<Itf, T> is the control class T whose members of its dual
// interface Itf each run inside an Entry, so an early-bound caller is served
// as a dispatch caller is: a handler of an event a member raises may release
// the control's last reference, which then goes when the member returns.
// The build writes its specialisations from each type library's header
// (<library>_guards.h, cmake/entry_guards.py); Create<T> makes one, and
// fails to compile where that header is not included.
template <typename Itf, typename T>
class Guarded;
// A class without a dual interface of its own has no member to guard.
template <typename T>
class Guarded<IUnknown, T> : public T {};
template <typename T>
class Guarded<IDispatch, T> : public T {};

template <typename T>
HRESULT Create(REFIID riid, void** ppv) {
    using Made = Guarded<typename T::Interface, T>;
    return com::CreateReady<Made>(riid, ppv, [](Made& object) {
        object.CallSafely(&Control::ResetStoredKeys);
        object.CallSafely(&Control::Initialize);
        object.initialised_ = true;
    });
}

// The class-table row of a control class, from its class description
// (CLSID, name, misc status, toolbox bitmap): one line in the server.
inline com::ClassEntry ClassRow(const ControlClass& c, com::CreateFn create, unsigned flags = com::kPublicControl) {
    return {c.clsid, c.name, create, flags, c.miscStatus, c.toolboxBitmap};
}
template <typename T>
com::ClassEntry ClassRow(unsigned flags = com::kPublicControl) {
    return ClassRow(T::kClass, &Create<T>, flags);
}

}  // namespace rt::control
