// nxMouseKeyEvents: the key and mouse input of a window the host names
// (ControlHwnd), raised as events. The window must be a live window of the
// caller's thread; it is subclassed (runtime WindowSubclass) until ControlHwnd
// changes, the control terminates or the window is destroyed, whichever
// comes first. Invisible at run time, fixed at 660 x 585 twips.
#pragma once

#include "runtime/control/subclass.h"
#include "tessavo/base/fixed_face.h"
#include "tessavo/base/scaffold.h"

#include "Tessavo_h.h"

namespace tessavo {

class NxMouseKeyEvents : public FixedFace<_nxMouseKeyEvents, &IID__nxMouseKeyEvents> {
public:
    static const rt::control::ControlClass kClass;
    NxMouseKeyEvents();

    STDMETHODIMP WindowProc(long hwnd, long msg, long wParam, long lParam, long* result) override;
    STDMETHODIMP LaunchKeyMouseEvents() override;
    STDMETHODIMP get_ControlHwnd(long* v) override { return Out(v, controlHwnd_); }
    STDMETHODIMP put_ControlHwnd(long* v) override;

protected:
    void Terminate() override;

private:
    void Unwatch();
    void OnMessage(rt::control::SubclassCall& c);

    long controlHwnd_ = 0;
    MouseEvents mouse_;
    rt::control::WindowSubclass subclass_;
};

// Shift state of the keyboard as key events carry it: 1 Shift, 2 Ctrl, 4 Alt.
int KeyShiftState();

}  // namespace tessavo
