// The wheel and foreground tracking of the main window: Timer2 notes whether
// the main window or the main viewer is in front, Timer3 polls the system
// mouse (DirectInput 8, shared and read in the background) and a wheel step
// pages the grid (pointer over it) or steps the main viewer. A mouse that
// cannot be made or read raises no event and never ends the program; a lost
// device is acquired again at the next poll.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/catalogue/paging.h"
#include "sorvane/viewer/form3.h"
#include "sorvane/viewer/mouse_device.h"
#include "sorvane/viewer/mouse_poll.h"

namespace sorvane::viewer {

class MouseWheel {
public:
    // `form` is the main window with VH_Scroll1, Timer2 and Timer3; `paging`
    // loads the page VH_Scroll1 shows (may be null).
    MouseWheel(rt::forms::Form& form, catalogue::Paging* paging, Form3& viewer, catalogue::ModuleState& state);
    ~MouseWheel();


    // Makes the DirectInput mouse; false (and no events) when it cannot.
    bool InitMouseInput();
    // Timer2.
    void TrackForeground();
    // Timer3.
    void PollMouse();
    void OnMouseWheel(std::int32_t x, std::int32_t y, bool up);

    // Replaces the device (tests); null goes back to the DirectInput mouse.
    void SetMouseSource(MouseSource* source) { override_ = source; }
    // The window in front and the pointer's screen position (tests replace).
    std::function<HWND()> foregroundWindow;
    std::function<POINT()> cursorPos;

private:
    rt::forms::Form& form_;
    catalogue::Paging* paging_;
    Form3& viewer_;
    catalogue::ModuleState& state_;
    std::unique_ptr<DirectInputMouse> device_;
    MouseSource* override_ = nullptr;
    MousePoller poller_;
    rt::forms::HandlerGroup handlers_;  // last: unbinds first
};

}  // namespace sorvane::viewer
