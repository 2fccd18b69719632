/*
 * Creates edit, combo box and picture box child windows for a control and routes their
 * notifications back to handlers set on each Constituent. Create makes the window and attaches the
 * private life_ subclass. That subclass clears hwnd_ on WM_NCDESTROY, paints a picture box from
 * its Surface, and forwards focus and keystrokes to the parent through two registered messages. A
 * ConstituentSet holds raw pointers; Add and Remove keep each Constituent's set_ back-pointer in
 * step, so either side can be destroyed first. The owner's window procedure calls Route first,
 * which finds the sender by window handle and calls the matching handler.
 */
#include "runtime/control/constituent.h"

#include <algorithm>

#include "runtime/control/edit.h"
#include "runtime/control/module_class.h"

namespace rt::control {

namespace {

// A function-local static, so the name is built once and the c_str handed to RegisterClassW and
// CreateWindowExW stays valid for the life of the process.
const std::wstring& PictureClass() {
    static const std::wstring name = ModuleClassName(L"RtControlPictureBox");
    return name;
}

bool RegisterPictureClass() {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    // Plain default procedure: painting, erasing and sizing come from the life_ subclass that
    // Create attaches.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return DefWindowProcW(h, m, w, l);
    };
    wc.hInstance = ThisModule();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = PictureClass().c_str();
    if (RegisterClassW(&wc)) return true;
    // A second registration in the same process fails with ERROR_CLASS_ALREADY_EXISTS, which still
    // counts as success so every picture box after the first can be created.
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

// RegisterWindowMessageW gives the same id for the same string, so the owner's window procedure
// can compare against it; the static asks only once.
UINT ConstituentFocusMessage() {
    static const UINT id = RegisterWindowMessageW(L"RtControlConstituentFocus");
    return id;
}

UINT ConstituentKeyMessage() {
    static const UINT id = RegisterWindowMessageW(L"RtControlConstituentKey");
    return id;
}

// Destroy tears down the window and subclasses while the members are still whole; leaving the set
// afterwards keeps Route from holding a pointer to this object.
Constituent::~Constituent() {
    Destroy();
    if (set_) set_->Remove(this);
}

bool Constituent::Create(HWND owner, ConstituentKind kind, DWORD style, const RECT& r, UINT id,
                         DWORD exStyle) {
    // Calling Create again replaces any earlier window and surface.
    Destroy();
    if (!owner || !IsWindow(owner)) return false;
    const wchar_t* cls = nullptr;
    // make_unique or the first construction of the picture class name may throw; any exception
    // becomes a false return with no window made.
    try {
        switch (kind) {
        case ConstituentKind::Edit:
            cls = WC_EDITW;
            break;
        case ConstituentKind::ComboBox:
            cls = WC_COMBOBOXW;
            break;
        case ConstituentKind::PictureBox:
            if (!RegisterPictureClass()) return false;
            cls = PictureClass().c_str();
            // Only picture boxes get a Surface; its presence is what the life_ handler tests
            // before painting and sizing.
            surface_ = std::make_unique<Surface>();
            break;
        }
    } catch (...) {
        return false;
    }
    HWND hwnd = CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, owner,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ThisModule(),
                                nullptr);
    if (!hwnd) {
        // Drops the surface made for a picture box whose window could not be created.
        surface_.reset();
        return false;
    }
    hwnd_ = hwnd;
    id_ = id;
    kind_ = kind;
    if (kind == ConstituentKind::Edit) EditBox(hwnd).SetLimit(0);   // as the host's text box
    // Our own watch on the window: its end, and a picture box's painting.
    const bool picture = kind == ConstituentKind::PictureBox;
    // The handler captures this, so the Constituent must not move while the window lives; copying
    // is deleted.
    if (!life_.Attach(hwnd, [this](SubclassCall& c) {
            switch (c.msg) {
            case WM_NCDESTROY:
                // The window is ending: the surface lets go of it and hwnd_ becomes null, so
                // Destroy and Find stop using the handle.
                if (surface_) surface_->Detach();
                hwnd_ = nullptr;
                break;
            case WM_PAINT:
                if (surface_) {
                    surface_->HandlePaint();
                    c.handled = true;
                }
                break;
            case WM_ERASEBKGND:
                // Claimed with result 1, which means the background counts as erased; it is
                // watched only for picture boxes.
                c.handled = true;
                c.result = 1;
                break;
            case WM_SIZE:
                if (surface_) surface_->ResizeToClient();
                break;
            case WM_SETFOCUS:
                // After the window has the focus, the parent hears of it so the control can
                // UI-activate.
                if (HWND owner = GetParent(c.hwnd)) SendMessageW(owner, ConstituentFocusMessage(), 0, 0);
                break;
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_CHAR:
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP: {
                HWND owner = GetParent(c.hwnd);
                if (!owner) break;
                // The key is packed as a MSG so the owner's preview can read and rewrite it. A
                // result of 1 swallows the key; any other result lets it continue with whatever
                // wParam the preview left, for example a changed character code.
                MSG key{c.hwnd, c.msg, c.wParam, c.lParam, 0, {}};
                if (SendMessageW(owner, ConstituentKeyMessage(), 0, reinterpret_cast<LPARAM>(&key)) == 1) {
                    c.handled = true;
                    c.result = 0;
                } else {
                    c.wParam = key.wParam;
                }
                break;
            }
            }
        })) {
        DestroyWindow(hwnd);
        hwnd_ = nullptr;
        surface_.reset();
        return false;
    }
    // Focus and window end are seen after the window's own handling; keys are seen before it, so a
    // consumed key never reaches the edit or combo box.
    life_.Watch(WM_NCDESTROY, Phase::After);
    life_.Watch(WM_SETFOCUS, Phase::After);
    for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP}) life_.Watch(m, Phase::Before);
    // Painting and erasing are taken before the default procedure; size is handled after it, so
    // the client rectangle is already the new one.
    if (picture) {
        life_.Watch(WM_PAINT, Phase::Before);
        life_.Watch(WM_ERASEBKGND, Phase::Before);
        life_.Watch(WM_SIZE, Phase::After);
        // The surface is attached only once every watch is in place.
        surface_->Attach(hwnd);
    }
    return true;
}

void Constituent::Destroy() {
    // The caller's subclass comes off before DestroyWindow. life_ stays attached through it so
    // WM_NCDESTROY still clears hwnd_ and detaches the surface, and only then is it removed.
    subclass_.Detach();
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    life_.Detach();
    // Cleared again for a window that was already gone, where no WM_NCDESTROY reached life_.
    hwnd_ = nullptr;
    surface_.reset();
}

ConstituentSet::~ConstituentSet() {
    // Members outlive the set: only their back-pointers are cleared, so their destructors do not
    // call Remove on a set that no longer exists.
    for (Constituent* c : items_) c->set_ = nullptr;
}

void ConstituentSet::Add(Constituent* c) {
    // Null pointers and members already in this set are ignored, so duplicates never enter items_;
    // a member of another set is moved here.
    if (!c || c->set_ == this) return;
    if (c->set_) c->set_->Remove(c);
    // If push_back throws, set_ stays null (the Remove above cleared it) and the constituent is
    // simply not routed.
    try {
        items_.push_back(c);
        c->set_ = this;
    } catch (...) {
    }
}

void ConstituentSet::Remove(Constituent* c) {
    if (!c) return;
    // Erase-remove drops every copy; set_ is cleared only when it points here, so removing from
    // the wrong set leaves the real membership alone.
    items_.erase(std::remove(items_.begin(), items_.end(), c), items_.end());
    if (c->set_ == this) c->set_ = nullptr;
}

Constituent* ConstituentSet::Find(HWND hwnd) const {
    // A null lookup returns at once, so a constituent whose window has ended (hwnd_ null) is never
    // matched.
    if (!hwnd) return nullptr;
    for (Constituent* c : items_)
        if (c->hwnd() == hwnd) return c;
    return nullptr;
}

bool ConstituentSet::Route(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    try {
        switch (msg) {
        case WM_COMMAND: {
            // For WM_COMMAND from a child control, lParam is the child window and HIWORD(wParam)
            // the notification code, such as EN_CHANGE.
            Constituent* c = Find(reinterpret_cast<HWND>(lParam));
            if (!c || !c->onCommand_) return false;
            // The handler is copied before the call, so it survives if it replaces itself through
            // OnCommand.
            auto handler = c->onCommand_;
            handler(HIWORD(wParam));
            result = 0;
            return true;
        }
        case WM_NOTIFY: {
            // lParam is the NMHDR; its hwndFrom names the sending window.
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            Constituent* c = header ? Find(header->hwndFrom) : nullptr;
            if (!c || !c->onNotify_) return false;
            auto handler = c->onNotify_;
            result = handler(*header);
            return true;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN: {
            // For WM_CTLCOLOR*, wParam is the child's DC and lParam the child window.
            Constituent* c = Find(reinterpret_cast<HWND>(lParam));
            if (!c || !c->onColour_) return false;
            auto handler = c->onColour_;
            HBRUSH brush = handler(reinterpret_cast<HDC>(wParam));
            // A null brush means default colours: returning false leaves the message to the
            // owner's usual handling.
            if (!brush) return false;
            result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

}  // namespace rt::control
