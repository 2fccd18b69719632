// A COM control on a form: created by class id or ProgID, its block as its
// property bag, activated in place in its container's window, with a site,
// an extender and an event sink (site.cpp).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/forms/form.h"

namespace rt::forms {

class ControlSite;
class EventSink;

class ComControl : public Control {
public:
    ComControl(Form& form, Control* container, const Block& block);
    ~ComControl() override;

    // Creates, loads the stored properties and activates the control; on
    // failure `error` says why.
    HRESULT Create(std::wstring* error);

    // The control's own members, late-bound.
    Dispatch& Object() { return object_; }
    IOleObject* OleObject() const { return ole_.get(); }
    DWORD MiscStatus() const { return misc_; }

    // Writes the control's properties (WriteProperties) into `out`.
    bool SaveProperties(Block* out);

    HWND ContainerWindow() const;
    // A simple-frame control (OLEMISC_SIMPLEFRAME) is a container: the
    // controls of its block live in its window, and their notifications
    // reach them through its site's ISimpleFrameSite (FilterChildMessage).
    bool IsContainer() const override { return (misc_ & OLEMISC_SIMPLEFRAME) != 0; }
    HWND ClientWindow() const override { return IsContainer() ? hwnd_ : nullptr; }
    ScaleMode InnerScale() const override;
    LRESULT FilterChildMessage(UINT msg, WPARAM wp, LPARAM lp, bool* handled);
    void AmbientChanged(DISPID id) override;
    void SetVisible(bool v) override;
    bool CanFocus() const override;
    void SetFocus() override;
    bool HandlesAccessKey(WPARAM vk) const override;
    bool OnAccessKey() override;
    bool Press(const MSG& key) override;
    bool ActsAsButton() const override { return true; }
    bool Mnemonic(const MSG& m) override;
    bool TranslateKey(MSG& m) override;
    std::optional<Variant> GetProperty(const std::wstring& name) override;
    bool SetProperty(const std::wstring& name, const Variant& value) override;
    void Destroy() override;

    // For the site and the extender.
    std::optional<Variant> AmbientProperty(DISPID id);
    void AcceptRect(const RECT& r);
    std::optional<Variant> InvokeById(DISPID id, const std::vector<Variant>& args);
    bool PutById(DISPID id, const Variant& value);

protected:
    void ApplyRect() override;

private:
    void Advise();
    HRESULT Activate();
    void Release();

    Block block_;
    com::Ptr<IOleObject> ole_;
    com::Ptr<IOleInPlaceObject> inplace_;
    com::Ptr<IOleInPlaceActiveObject> active_;
    com::Ptr<IOleControl> control_;
    com::Ptr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    DWORD misc_ = 0;
    com::Ptr<ControlSite> site_;
    com::Ptr<EventSink> sink_;
    Dispatch object_;
};

}  // namespace rt::forms
