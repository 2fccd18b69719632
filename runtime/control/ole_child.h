// A control inside a control: the outer control is the container of an
// ActiveX control of ours (a constituent control), and receives its events.
//
//   rt::control::ChildControl inner_;
//   inner_.Create(CLSID_Bar, hWnd(), {0, 0, 100, 17},
//                 [this](DISPID id, DISPPARAMS& args) { OnBarEvent(id, args); });
//   inner_.object()   // IDispatch for late-bound get/put/call
//
// The inner control gets a site with the ambient UserMode the outer control
// passes, no extender, and in-place activation in `parent`; it is sited and
// initialised (InitNew, or Load from a property bag) before activation.
// Events of its default source interface arrive synchronously at onEvent,
// by-reference arguments included. Destroy (or the destructor) closes it.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <functional>

#include "runtime/com/ptr.h"
#include "runtime/com/server.h"

namespace rt::control {

class ChildControl {
public:
    using EventHandler = std::function<void(DISPID id, DISPPARAMS& args)>;

    ChildControl() = default;
    ~ChildControl();
    ChildControl(const ChildControl&) = delete;
    ChildControl& operator=(const ChildControl&) = delete;

    // By class identifier (the registry), or by a creator of this module's
    // class table (no registry needed).
    HRESULT Create(REFCLSID clsid, HWND parent, const RECT& pixels, EventHandler onEvent,
                   IPropertyBag* stored = nullptr, bool userMode = true);
    HRESULT Create(com::CreateFn create, HWND parent, const RECT& pixels, EventHandler onEvent,
                   IPropertyBag* stored = nullptr, bool userMode = true);
    void Destroy();

    IDispatch* object() const { return dispatch_.get(); }
    HWND hwnd() const;
    HRESULT Move(const RECT& pixels);

private:
    class Site;
    HRESULT Start(IUnknown* control, HWND parent, const RECT& pixels, EventHandler onEvent,
                  IPropertyBag* stored, bool userMode);

    Site* site_ = nullptr;
    com::Ptr<IOleObject> object_;
    com::Ptr<IDispatch> dispatch_;
};

}  // namespace rt::control
