/*
 * Watches the window named by ControlHwnd. LaunchKeyMouseEvents checks that window, subclasses it
 * and starts the MouseEvents helper on it. OnMessage raises KeyDown or KeyUp for key messages,
 * stops the helper on WM_NCDESTROY and hands every other message to the helper. Unwatch detaches
 * the subclass and stops the helper; it runs before each new attach, on every ControlHwnd put and
 * at Terminate.
 */
#include "tessavo/simple/mouse_key_events.h"

#include "tessavo/base/classes.h"

namespace tessavo {
namespace {
// DISPIDs of the KeyDown and KeyUp events.
constexpr DISPID kKeyDown = 1, kKeyUp = 3;
constexpr int kWidthTwips = 660, kHeightTwips = 585;
}  // namespace

const rt::control::ControlClass NxMouseKeyEvents::kClass{
    &CLSID_nxMouseKeyEvents, &IID__nxMouseKeyEvents, &DIID___nxMouseKeyEvents, kMiscInvisibleNoUi, {4800, 3600},
    {}, {}, L"nxMouseKeyEvents", TESSAVO_BITMAP_MOUSEKEYEVENTS};

NxMouseKeyEvents::NxMouseKeyEvents()
    : FixedFace(kClass, kWidthTwips, kHeightTwips),
      mouse_(*this, CommonFrom(1), LeaveHandling::Plain, nullptr) {}

// Each bit is set while its key is down (negative GetKeyState); Shift held with Alt gives 1 | 4 =
// 5.
int KeyShiftState() {
    return (GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
           (GetKeyState(VK_MENU) < 0 ? 4 : 0);
}

STDMETHODIMP NxMouseKeyEvents::WindowProc(long hwnd, long msg, long wParam, long lParam, long* result) {
    const HWND h = WindowOf(hwnd);
    // Only the control's own window or the watched window is passed on; any other handle goes
    // through as nullptr.
    const bool ours = h && (h == hWnd() || (subclass_.attached() && h == subclass_.window()));
    return PassPlain(ours ? h : nullptr, msg, wParam, lParam, result);
}

STDMETHODIMP NxMouseKeyEvents::LaunchKeyMouseEvents() {
    return rt::com::Guard([&]() -> HRESULT {
        // Outside user mode, or with no ControlHwnd set, nothing is watched and the call still
        // succeeds.
        if (!ambient().UserMode() || controlHwnd_ == 0) return S_OK;
        const HWND target = WindowOf(controlHwnd_);
        if (subclass_.attached() && subclass_.window() == target) return S_OK;   // already watching it
        // The window must exist and belong to the calling thread; otherwise an E_INVALIDARG error
        // is returned and any current watch is kept.
        if (!IsWindow(target) || GetWindowThreadProcessId(target, nullptr) != GetCurrentThreadId())
            return rt::com::Error(E_INVALIDARG, L"ControlHwnd is not a window of this thread",
                                  IID__nxMouseKeyEvents);
        // Any earlier watch is dropped before the new window is attached.
        Unwatch();
        if (!subclass_.Attach(target, [this](rt::control::SubclassCall& c) { OnMessage(c); }))
            return rt::com::Error(E_FAIL, L"The window could not be watched", IID__nxMouseKeyEvents);
        // The handler sees every message before the window itself handles it.
        subclass_.Watch(rt::control::kAllMessages, rt::control::Phase::Before);
        mouse_.Start(target);
        return S_OK;
    });
}

void NxMouseKeyEvents::OnMessage(rt::control::SubclassCall& c) {
    switch (c.msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // The key code is the low word of wParam, and the shift state is sampled when the message
        // is handled.
        short code = static_cast<short>(c.wParam & 0xFFFF), shift = static_cast<short>(KeyShiftState());
        Raise(c.msg == WM_KEYDOWN ? kKeyDown : kKeyUp, {rt::com::Ref(code), rt::com::Ref(shift)});
        return;
    }
    case WM_NCDESTROY:
        mouse_.Stop();   // the subclass goes with the window
        return;
    default:
        mouse_.Dispatch(c.hwnd, c.msg, c.wParam, c.lParam);
        return;
    }
}

void NxMouseKeyEvents::Unwatch() {
    subclass_.Detach();
    mouse_.Stop();
}

STDMETHODIMP NxMouseKeyEvents::put_ControlHwnd(long* v) {
    if (!v) return E_POINTER;
    Unwatch();
    // Unwatch runs first, so the new window is not watched until LaunchKeyMouseEvents is called
    // again.
    controlHwnd_ = *v;
    PropertyChanged(L"ControlHwnd");
    return S_OK;
}


void NxMouseKeyEvents::Terminate() { Unwatch(); }


}  // namespace tessavo
