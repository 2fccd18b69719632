// Simple-frame containment: what a control that holds other controls (the
// host places them inside its window) needs besides its own drawing.
//
// A control class marked OLEMISC_SIMPLEFRAME is a container. The base then:
// - gives every notification a contained window sends to the control's
//   window (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM, WM_DELETEITEM,
//   WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM, WM_HSCROLL/WM_VSCROLL of a
//   scroll bar) first to the site's ISimpleFrameSite::PreMessageFilter, and
//   to PostMessageFilter after the control's own handling; a notification
//   neither the site nor a constituent takes goes on to the container's
//   window (a container without ISimpleFrameSite gets those of the windows
//   it placed inside the control as its own);
// - lists what the host placed inside it (ContainedControls: the late-bound
//   view of each, from the site's IOleContainer) and passes Enabled on
//   (SetContainedEnabled);
// - moves the focus among its child windows with Tab while it is the
//   UI-active object (TranslateAccelerator), and hands Tab back to the
//   container after the last one.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <vector>

#include "runtime/com/ptr.h"

namespace rt::control {

// The child window a notification message comes from, or null when `msg`
// is no notification of a child.
HWND NotificationSender(UINT msg, WPARAM wParam, LPARAM lParam);

// The late-bound views (extender, or the object itself when it has none) of
// the objects the container of `site` lists whose Container is the control
// whose window is `self`.
std::vector<com::Ptr<IDispatch>> ContainedControlsOf(IOleClientSite* site, HWND self);

}  // namespace rt::control
