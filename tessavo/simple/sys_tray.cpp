/*
 * Shows icons in the notification area through Shell_NotifyIconW and keeps one Record per host ID
 * in records_. Initialize creates a hidden window, stores this in its user data and installs
 * NotifyProc, which passes the registered callback message and the TaskbarCreated broadcast to
 * OnNotify. OnNotify either raises mouse events or re-adds every filled record. AddToTray fills a
 * record from the current Icon and tip; RemoveFromTray and RemoveAll delete filled records from
 * the shell. The destructor clears the window's user data before destroying it, so that NotifyProc
 * finds no owner.
 */
#include "tessavo/simple/sys_tray.h"

#include "runtime/control/entry.h"
#include "tessavo/base/scaffold.h"
#include "tessavo/base/classes.h"

namespace tessavo {
namespace {

using rt::com::Ref;

// DISPIDs of the mouse events raised for tray icons.
constexpr DISPID kMouseUp = 1, kMouseDown = 2, kMouseDblClick = 3, kMouseMove = 4;
constexpr int kFaceTwips = 450;
// 127 units of tip text plus the terminating zero fill the 128-unit szTip field.
constexpr size_t kTipUnits = 127;
constexpr wchar_t kWindowClass[] = L"TessavoTrayNotify";

// Registered once per process through the function static; every nxSysTray window uses the same
// message id.
UINT CallbackMessage() {
    static const UINT m = RegisterWindowMessageW(L"Tessavo.nxSysTray.Notify");
    return m;
}
// The shell broadcasts this registered message when the taskbar is created again.
UINT TaskbarCreated() {
    static const UINT m = RegisterWindowMessageW(L"TaskbarCreated");
    return m;
}

// The class is registered on the first call only; a class that already exists also counts as
// success. If registration fails, every later call returns nullptr without trying again.
HWND CreateNotifyWindow(void* owner) {
    static const bool registered = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = rt::com::ThisModule();
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered) return nullptr;
    // Top-level (never shown) so that the shell's broadcasts reach it.
    HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             rt::com::ThisModule(), nullptr);
    // The owner pointer is what NotifyProc reads back from the user data.
    if (w) SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return w;
}

}  // namespace

std::wstring TrayTip(const std::wstring& text) {
    // Example: 130 units with a high surrogate at index 126 gives n = 127, then 126, and the tip
    // becomes 126 units plus one blank. Text of 127 units or fewer is never cut.
    size_t n = std::min(text.size(), kTipUnits);
    if (n == kTipUnits && n < text.size() && IS_HIGH_SURROGATE(text[n - 1])) --n;   // keep pairs whole
    std::wstring tip = text.substr(0, n);
    tip.resize(kTipUnits, L' ');
    return tip;
}

const rt::control::ControlClass NxSysTray::kClass{
    &CLSID_nxSysTray, &IID__nxSysTray, &DIID___nxSysTray, kMiscInvisible, {4800, 3600}, kSysTrayPages, {}, L"nxSysTray",
    TESSAVO_BITMAP_SYSTRAY};

NxSysTray::NxSysTray() : FixedFace(kClass, kFaceTwips, kFaceTwips) {}

NxSysTray::~NxSysTray() {
    RemoveAll();
    if (notify_) {
        // The user data is cleared before DestroyWindow, so any message that arrives during
        // destruction finds no owner.
        SetWindowLongPtrW(notify_, GWLP_USERDATA, 0);
        DestroyWindow(notify_);
    }
}

void NxSysTray::Initialize() {
    notify_ = CreateNotifyWindow(this);
    // The class procedure is DefWindowProcW. Messages before this swap get default handling, and
    // the swap comes after the user data is set.
    if (notify_) SetWindowLongPtrW(notify_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NxSysTray::NotifyProc));
}

LRESULT CALLBACK NxSysTray::NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<NxSysTray*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Only these two messages reach the control; any exception from a handler is swallowed so that
    // it does not leave the window procedure.
    if (self && (msg == CallbackMessage() || msg == TaskbarCreated())) {
        rt::control::Entry entry;   // a handler that releases the control cannot delete it under us
        try {
            self->OnNotify(msg, wParam, lParam);
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void NxSysTray::OnNotify(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == TaskbarCreated()) {
        // The broadcast is ignored unless PreventFromCrash was set at load in run mode.
        if (watchTaskbar_) ReAddAll();
        return;
    }
    // wParam carries the icon's uID and lParam the mouse message.
    long id = static_cast<long>(wParam);
    const UINT mouse = static_cast<UINT>(lParam);
    if (mouse == WM_MOUSEMOVE) {
        long button = 0;
        // A move always reports button 0.
        Raise(kMouseMove, {Ref(button), Ref(id)});
        return;
    }
    // The nine messages from WM_LBUTTONDOWN to WM_MBUTTONDBLCLK come in down/up/double-click
    // triples for left, right and middle. For WM_RBUTTONUP, i = 4, which gives button 2 and
    // kMouseUp.
    if (mouse < WM_LBUTTONDOWN || mouse > WM_MBUTTONDBLCLK) return;
    static constexpr long kButtons[] = {1, 2, 4};
    static constexpr DISPID kEvents[] = {kMouseDown, kMouseUp, kMouseDblClick};
    const UINT i = mouse - WM_LBUTTONDOWN;
    long button = kButtons[i / 3];
    HWND container = hWnd() ? GetParent(hWnd()) : nullptr;
    // The host's top-level window is brought to the front before the event, but only when the
    // control has a window with a parent.
    if (container) SetForegroundWindow(GetAncestor(container, GA_ROOT));
    Raise(kEvents[i % 3], {Ref(button), Ref(id)});
}

STDMETHODIMP NxSysTray::WindowProc(long hwnd, long msg, long wParam, long lParam, long* result) {
    // The notify window's callback message carries the mouse message in lParam.
    const HWND h = WindowOf(hwnd);
    // Messages for the notify window are passed with CallbackMessage as an extra argument; other
    // messages pass only when they belong to the control's own window.
    if (h && h == notify_) return PassPlain(h, msg, wParam, lParam, result, CallbackMessage());
    return PassPlain(h && h == hWnd() ? h : nullptr, msg, wParam, lParam, result);
}

STDMETHODIMP NxSysTray::get_IsInTray(long* id, VARIANT_BOOL* v) {
    if (!id) return E_POINTER;
    auto it = records_.find(*id);
    // IsInTray is False for an unknown ID and for a record the shell did not accept.
    return OutBool(v, it != records_.end() && it->second.shown);
}

STDMETHODIMP NxSysTray::get_BalloonTipString(BSTR* v) { return OutString(v, tip_); }

STDMETHODIMP NxSysTray::put_BalloonTipString(BSTR* v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&] {
        tip_ = FromBstr(*v);
        PropertyChanged(L"BalloonTipString");
        return S_OK;
    });
}

STDMETHODIMP NxSysTray::get_Icon(Picture** v) {
    if (!v) return E_POINTER;
    *v = nullptr;
    // With no icon, the caller gets nullptr and S_OK.
    return icon_.get() ? icon_.get()->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(v)) : S_OK;
}

STDMETHODIMP NxSysTray::putref_Icon(Picture** v) {
    if (!v) return E_POINTER;
    return rt::com::Guard([&]() -> HRESULT {
        rt::com::Ptr<IPicture> pic;
        // A null argument clears the icon; an object that is not a picture is refused before icon_
        // changes.
        if (*v && FAILED((*v)->QueryInterface(IID_IPicture, pic.PutVoid())))
            return rt::com::Error(CTL_E_INVALIDPICTURE, L"Not a picture", IID__nxSysTray);
        // Icons already in the tray keep the handle copied when they were added.
        const HRESULT hr = icon_.Set(pic.get());
        if (FAILED(hr)) return rt::com::Error(hr, L"Invalid property value", IID__nxSysTray);
        PropertyChanged(L"Icon");
        return S_OK;
    });
}

STDMETHODIMP NxSysTray::get_PreventFromCrash(VARIANT_BOOL* v) { return OutBool(v, preventFromCrash_); }

STDMETHODIMP NxSysTray::put_PreventFromCrash(VARIANT_BOOL* v) {
    if (!v) return E_POINTER;
    preventFromCrash_ = *v != VARIANT_FALSE;   // takes effect at the next load
    PropertyChanged(L"PreventFromCrash");
    return S_OK;
}

STDMETHODIMP NxSysTray::AddToTray(long id) {
    // Negative IDs are ignored without an error.
    if (id < 0) return S_OK;
    return rt::com::Guard([&] {
        // operator[] makes a new empty record for a new ID; an existing record is refilled and
        // added again.
        Record& r = records_[id];
        if (!icon_.get()) return S_OK;   // remembered: shown by a later refresh once filled
        OLE_HANDLE handle = 0;
        icon_.get()->get_Handle(&handle);
        // The structure is zeroed first, so every field not set below is zero.
        r.data = NOTIFYICONDATAW{};
        r.data.cbSize = sizeof(NOTIFYICONDATAW);
        r.data.hWnd = notify_;
        r.data.uID = static_cast<UINT>(id);
        r.data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        r.data.uCallbackMessage = CallbackMessage();
        // The OLE_HANDLE is widened through UINT_PTR to make the HICON.
        r.data.hIcon = reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle));
        const std::wstring tip = TrayTip(tip_);
        std::copy(tip.begin(), tip.end(), r.data.szTip);
        // The zero goes at index 127, the field's last unit.
        r.data.szTip[tip.size()] = 0;
        r.filled = true;
        // If NIM_ADD fails for a record that is already shown, shown stays true.
        r.shown = Shell_NotifyIconW(NIM_ADD, &r.data) || r.shown;
        return S_OK;
    });
}

STDMETHODIMP NxSysTray::RemoveFromTray(long id) {
    auto it = records_.find(id);
    if (it == records_.end()) return S_OK;
    // Only filled records were ever given to the shell, so only they are deleted from it; the
    // record is erased either way.
    if (it->second.filled) Shell_NotifyIconW(NIM_DELETE, &it->second.data);
    records_.erase(it);
    return S_OK;
}

void NxSysTray::ReAddAll() {
    for (auto& [id, r] : records_)
        if (r.filled) r.shown = Shell_NotifyIconW(NIM_ADD, &r.data) != FALSE;
}

STDMETHODIMP NxSysTray::RefreshAllIcons2(VARIANT* result) {
    // The result is left VT_EMPTY.
    if (result) VariantInit(result);
    ReAddAll();
    return S_OK;
}

void NxSysTray::RemoveAll() {
    for (auto& [id, r] : records_)
        if (r.filled) Shell_NotifyIconW(NIM_DELETE, &r.data);
    // The IDs are forgotten as well, so IsInTray is False for all of them afterwards.
    records_.clear();
}

void NxSysTray::InitProperties() {
    tip_.clear();
    icon_.Reset();
    preventFromCrash_ = true;
}

void NxSysTray::ReadProperties(rt::control::PropertyReader& in) {
    tip_ = in.ReadString(L"BalloonTipString", L"");
    icon_.Read(in, L"Icon");
    preventFromCrash_ = in.ReadBool(L"PreventFromCrash", true);
    // Fixed at load: a put of PreventFromCrash later does not change it, and InitProperties leaves
    // it false.
    watchTaskbar_ = preventFromCrash_ && ambient().UserMode();
}

void NxSysTray::WriteProperties(rt::control::PropertyWriter& out) {
    out.WriteString(L"BalloonTipString", tip_, L"");
    icon_.Write(out, L"Icon");
    out.WriteBool(L"PreventFromCrash", preventFromCrash_, true);
}


// Once Terminate has run, records_ is empty, so the destructor only destroys the window.
void NxSysTray::Terminate() { RemoveAll(); }


}  // namespace tessavo
