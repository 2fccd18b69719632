// Constituent child windows of a control (edit, combo box, picture box)
// whose notifications reach the owning control.
//
//   Constituent edit;
//   edit.Create(controlHwnd, ConstituentKind::Edit, ES_AUTOHSCROLL, {0, 0, 80, 20}, 1);
//   edit.OnCommand([this](UINT code) { if (code == EN_CHANGE) RaiseChange(); });
//   constituents.Add(&edit);
//   // in the control's window procedure, first:
//   if (constituents.Route(msg, wp, lp, r)) return r;
//
// OnCommand receives the WM_COMMAND notification codes (EN_*, CBN_*, STN_*),
// OnNotify the WM_NOTIFY headers, OnColour the WM_CTLCOLOR* requests (return
// a brush the constituent owner keeps alive, or null for the default).
// subclass() gives the constituent's own messages (keys, mouse, focus) to the
// owner: attach it with a handler and watch what is needed.
// A picture box is a child window of ours with its own Surface: it shows the
// surface's image on WM_PAINT and follows its size; draw on surface().
// The window is destroyed with the Constituent (or by its parent first); a
// Constituent leaves the set it was added to when it is destroyed, so a
// control may recreate one at any time.
// Handlers' exceptions are caught in Route.
// The focus landing on a constituent tells the owner window
// (ConstituentFocusMessage: the control UI-activates), and each key typed in
// it goes first to the owner (ConstituentKeyMessage, lParam the MSG: the
// control's key preview may change its code, or consume it with result 1);
// a subclass the control attached itself sees the key before that.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <vector>

#include "runtime/control/subclass.h"
#include "runtime/control/surface.h"

namespace rt::control {

enum class ConstituentKind { Edit, ComboBox, PictureBox };

class ConstituentSet;

// Registered messages a constituent sends its owner window.
UINT ConstituentFocusMessage();
UINT ConstituentKeyMessage();

class Constituent {
public:
    using CommandHandler = std::function<void(UINT code)>;
    using NotifyHandler = std::function<LRESULT(NMHDR& header)>;
    using ColourHandler = std::function<HBRUSH(HDC dc)>;

    Constituent() = default;
    ~Constituent();
    Constituent(const Constituent&) = delete;
    Constituent& operator=(const Constituent&) = delete;

    // Creates the child window (WS_CHILD | WS_VISIBLE | style) at pixels
    // inside owner. False when the window cannot be made.
    bool Create(HWND owner, ConstituentKind kind, DWORD style, const RECT& pixels, UINT id,
                DWORD exStyle = 0);
    void Destroy();
    HWND hwnd() const { return hwnd_; }
    UINT id() const { return id_; }
    ConstituentKind kind() const { return kind_; }

    void OnCommand(CommandHandler h) { onCommand_ = std::move(h); }
    void OnNotify(NotifyHandler h) { onNotify_ = std::move(h); }
    void OnColour(ColourHandler h) { onColour_ = std::move(h); }

    WindowSubclass& subclass() { return subclass_; }
    Surface* surface() { return surface_.get(); }  // picture boxes only

private:
    friend class ConstituentSet;

    HWND hwnd_ = nullptr;
    UINT id_ = 0;
    ConstituentKind kind_ = ConstituentKind::Edit;
    CommandHandler onCommand_;
    NotifyHandler onNotify_;
    ColourHandler onColour_;
    WindowSubclass subclass_;
    WindowSubclass life_;  // our own: end of the window, picture box painting
    std::unique_ptr<Surface> surface_;
    ConstituentSet* set_ = nullptr;   // the set that routes to it
};

class ConstituentSet {
public:
    ConstituentSet() = default;
    ~ConstituentSet();
    ConstituentSet(const ConstituentSet&) = delete;
    ConstituentSet& operator=(const ConstituentSet&) = delete;

    void Add(Constituent* c);   // a constituent is in one set at a time
    void Remove(Constituent* c);
    bool Contains(HWND hwnd) const { return Find(hwnd) != nullptr; }
    // WM_COMMAND, WM_NOTIFY and WM_CTLCOLOR* sent by one of the set's windows
    // go to its handler; true when one took the message (result set).
    bool Route(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    Constituent* Find(HWND hwnd) const;
    std::vector<Constituent*> items_;
};

}  // namespace rt::control
