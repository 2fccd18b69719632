// The loops: DoEvents (one bounded pass), Busy (long loops that pump), the
// modal loop of Show and the program's loop.
#include <algorithm>
#include <set>
#include <utility>

#include "runtime/forms/controls.h"
#include "runtime/forms/form_internal.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {
namespace {

constexpr UINT kPassEnd = WM_APP + 0x44;

// Marks the end of a DoEvents pass among the posted messages.
HWND PassWindow() {
    static HWND hwnd = CreateHelperWindow(L"RtFormsPass", DefWindowProcW, 0, HWND_MESSAGE);
    return hwnd;
}

// Dispatches one message with the forms' keyboard handling.
void DispatchOne(MSG& m) {
    Form* f = Form::FromWindow(m.hwnd);
    if (f && f->PreTranslate(m)) return;
    TranslateMessage(&m);
    DispatchMessageW(&m);
}

}  // namespace

bool DoEvents() {
    static WPARAM pass = 0;
    const WPARAM mine = ++pass;
    HWND marker = PassWindow();
    const DWORD start = GetTickCount();
    bool markerPosted = PostMessageW(marker, kPassEnd, mine, 0) != FALSE;
    MSG m;
    auto quit = [&](const MSG& q) {
        PostQuitMessage(static_cast<int>(q.wParam));
        return false;
    };
    // Posted messages up to the marker; those posted meanwhile wait for the
    // next pass. A pass nested in a handler may meet an outer pass's marker:
    // it notes it, and the outer pass ends its posted messages there.
    static std::set<WPARAM> metByInner;
    while (markerPosted && !metByInner.erase(mine) &&
           PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) {
        if (m.message == WM_QUIT) return quit(m);
        if (m.hwnd == marker && m.message == kPassEnd) {
            if (m.wParam == mine) break;
            metByInner.insert(m.wParam);
            continue;
        }
        DispatchOne(m);
    }
    // Input that arrived before the call.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT)) {
        if (m.message == WM_QUIT || static_cast<LONG>(m.time - start) > 0) break;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) break;
        if (m.message == WM_QUIT) return quit(m);
        DispatchOne(m);
    }
    // Paint, each window once.
    std::set<HWND> painted;
    while (PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
        if (m.message == WM_QUIT || !painted.insert(m.hwnd).second) break;
        if (!PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) break;
        if (m.message == WM_QUIT) return quit(m);
        DispatchMessageW(&m);
    }
    // Timers, each at most once: a timer whose handler outlasts its interval
    // is due again at once and waits for the next pass.
    std::set<std::pair<HWND, WPARAM>> ticked;
    // (The system hands WM_QUIT to any filter: each loop looks for it.)
    while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        if (m.message == WM_QUIT) return quit(m);
        if (!ticked.insert({m.hwnd, m.wParam}).second) break;
        DispatchMessageW(&m);
    }
    // The end of the program asked for during the pass.
    if (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return quit(m);
    return true;
}

int RunMessageLoop() {
    MSG m;
    while (true) {
        const BOOL r = GetMessageW(&m, nullptr, 0, 0);
        if (r == 0) return static_cast<int>(m.wParam);
        if (r < 0) return -1;
        DispatchOne(m);
    }
}

// ---------------------------------------------------------------- modal

void Form::RunModal() {
    for (Form* f : LoadedForms())
        if (f != this && f->hwnd_ && IsWindowEnabled(f->hwnd_)) {
            EnableWindow(f->hwnd_, FALSE);
            modalDisabled_.push_back(f->hwnd_);
        }
    ++modalDepth_;
    MSG m;
    while (hwnd_ && IsWindowVisible(hwnd_)) {
        const BOOL r = GetMessageW(&m, nullptr, 0, 0);
        if (r <= 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        DispatchOne(m);
    }
    --modalDepth_;
    EndModal();
    modalReturn_ = nullptr;
    if (!hwnd_ && deleteOnUnload_ && modalDepth_ == 0) ScheduleDelete(this);
}

// The forms a modal Show disabled come back before the modal form hides or
// goes, so the system can activate one; then the one it came from is active.
void Form::EndModal() {
    for (HWND w : modalDisabled_)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    modalDisabled_.clear();
}

// ---------------------------------------------------------------- Busy

Form::Busy::Busy(Form& form, std::vector<Control*> disable)
    : form_(form), disabled_(std::move(disable)), scope_(std::make_shared<DispatchScope>()) {
    ++form_.busy_;
    for (Control* c : disabled_) {
        alive_.push_back(c->LifeToken());
        if (c->busyDisables_++ == 0) {
            c->enabledBeforeBusy_ = c->Enabled();
            c->SetEnabled(false);
        }
    }
}

Form::Busy::~Busy() {
    for (size_t i = disabled_.size(); i > 0; --i) {
        Control* c = disabled_[i - 1];
        if (alive_[i - 1].expired()) continue;  // unloaded during the loop
        if (--c->busyDisables_ == 0) c->SetEnabled(c->enabledBeforeBusy_);
    }
    if (--form_.busy_ == 0 && form_.closePending_) {
        form_.closePending_ = false;
        form_.Unload(form_.pendingMode_);
    }
}

bool Form::Busy::Pump() {
    if (!DoEvents()) return false;
    return !form_.closePending_ && form_.IsLoaded();
}

}  // namespace rt::forms
