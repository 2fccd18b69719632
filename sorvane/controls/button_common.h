// What Sorvane's two button controls share beyond the tooltip window: the
// numbers of their events, raising the mouse events, the arrow keys' focus
// move, running the pending messages before a click, pictures as stored
// properties and mouse icons, and the tooltip's stored properties.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <string>

#include "runtime/com/ptr.h"
#include "runtime/control/control.h"
#include "runtime/control/properties.h"
#include "sorvane/controls/button_tip.h"

namespace sorvane::controls {

// The events of both buttons' event interfaces.
enum ButtonEvent : DISPID {
    kClick = -600, kDblClick = -601, kKeyDown = -602, kKeyPress = -603, kKeyUp = -604,
    kMouseDown = -605, kMouseMove = -606, kMouseUp = -607, kMouseEnter = 1, kMouseLeave = 2,
};

// MouseDown/MouseMove/MouseUp(Button, Shift, X, Y), every argument by reference.
void RaiseMouseEvent(rt::control::Control& c, DISPID id, const rt::control::MouseArgs& a);

// Sends Tab (Shift+Tab when `backwards`) to the active window, whose
// container moves the focus in its own order.
void SendTabKeys(bool backwards);

// Dispatches the messages already queued for this thread, `most` at the
// most; a WM_QUIT met on the way is posted again and ends the run.
void DispatchPendingMessages(int most);

// The picture object behind `p`; null for none or no picture.
rt::com::Ptr<IPicture> PictureOf(IUnknown* p);
// Puts the picture behind `p` (PictureOf) into `slot`: S_OK, or the error
// (for `iid`) of a picture that cannot be stored; the slot is kept then.
HRESULT PutPicture(rt::control::StoredPicture& slot, IUnknown* p, REFIID iid);
// The cursor of an icon picture; null for any other picture or none.
HCURSOR IconCursorOf(IPicture* pic);

// A MouseIcon put: the icon picture becomes the custom cursor; the pointer
// goes back to the default without a picture, else to the custom one once
// `dropHand` (which turns the control's HandPointer off) ran.
template <typename DropHand>
void ApplyMouseIcon(rt::control::InputRouter& input, IPicture* pic, DropHand dropHand) {
    input.SetMouseIcon(IconCursorOf(pic));
    if (!pic) {
        input.SetMousePointer(0);
        return;
    }
    dropHand();
    input.SetMousePointer(99);
}

// The tooltip's stored properties.
struct TipProperties {
    std::wstring text, title;
    long icon = 0;                    // TTM_SETTITLE's icon
    long type = 0;                    // 1: a balloon
    rt::control::OleColour back = 0;  // 0: the system's tooltip colour

    void Read(rt::control::PropertyReader& in);
    // Its keys in their stored order.
    void Write(rt::control::PropertyWriter& out) const;
    // The tooltip to show (it refers to this object's text and title).
    ButtonTip Tip(bool rightToLeft) const;
};

}  // namespace sorvane::controls
