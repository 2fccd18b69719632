// The lifetime of forms and controls: the unload state machine, its guards
// against re-entry, and destruction deferred until no handler runs.
//
// Every handler runs inside a DispatchScope (and so does a busy loop). An
// unload retires the form's controls: their windows go at once, the objects
// when the depth is back at zero and a posted message comes round. Forms
// deleted on unload go the same way, and never while their modal loop runs.
#include <algorithm>

#include "runtime/forms/controls.h"
#include "runtime/forms/form_internal.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {
namespace {

constexpr UINT kCollect = WM_APP + 0x42;
constexpr UINT kQuitCheck = WM_APP + 0x43;

int g_depth = 0;
bool g_collectPosted = false;

struct Retired {
    const Form* form;
    std::unique_ptr<Control> control;
};
std::vector<Retired>& Graveyard() {
    static std::vector<Retired> list;
    return list;
}
std::vector<Form*>& DoomedForms() {
    static std::vector<Form*> list;
    return list;
}

HWND LifetimeWindow();

void PostCollect() {
    if (g_collectPosted) return;
    g_collectPosted = PostMessageW(LifetimeWindow(), kCollect, 0, 0) != FALSE;
}

}  // namespace

// Friend of Form: reads its modal depth.
struct Lifetime {
    static void Collect() {
        g_collectPosted = false;
        if (g_depth > 0) return;  // the scope that closes last posts again
        std::vector<Retired> controls;
        controls.swap(Graveyard());
        controls.clear();  // destructors may retire nothing new: their forms are unloaded
        std::vector<Form*> forms;
        for (Form* f : DoomedForms())
            if (f->modalDepth_ == 0) forms.push_back(f);
        auto& doomed = DoomedForms();
        for (Form* f : forms) doomed.erase(std::remove(doomed.begin(), doomed.end(), f), doomed.end());
        for (Form* f : forms) delete f;
    }
    static void QuitCheck();
};

namespace {

LRESULT CALLBACK LifetimeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    try {
        if (msg == kCollect) {
            Lifetime::Collect();
            return 0;
        }
        if (msg == kQuitCheck) {
            Lifetime::QuitCheck();
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND LifetimeWindow() {
    static HWND hwnd = CreateHelperWindow(L"RtFormsLifetime", LifetimeProc, 0, HWND_MESSAGE);
    return hwnd;
}

bool g_quitWhenEmpty = true;

}  // namespace

void Lifetime::QuitCheck() {
    if (g_quitWhenEmpty && LoadedForms().empty()) PostQuitMessage(0);
}

std::vector<Form*>& LoadedForms() {
    static std::vector<Form*> forms;
    return forms;
}

void SetQuitWhenNoFormLeft(bool on) { g_quitWhenEmpty = on; }

void ScheduleQuitCheck() {
    if (g_quitWhenEmpty) PostMessageW(LifetimeWindow(), kQuitCheck, 0, 0);
}

DispatchScope::DispatchScope() { ++g_depth; }

DispatchScope::~DispatchScope() {
    if (--g_depth == 0 && (!Graveyard().empty() || !DoomedForms().empty())) PostCollect();
}

int DispatchDepth() { return g_depth; }

void RetireControls(const Form* form, std::vector<std::unique_ptr<Control>> controls) {
    for (auto& c : controls) Graveyard().push_back({form, std::move(c)});
    PostCollect();
}

void PurgeRetired(const Form* form) {
    std::vector<std::unique_ptr<Control>> mine;
    auto& all = Graveyard();
    for (auto& r : all)
        if (r.form == form) mine.push_back(std::move(r.control));
    all.erase(std::remove_if(all.begin(), all.end(), [](const Retired& r) { return !r.control; }), all.end());
}

void ScheduleDelete(Form* form) {
    auto& doomed = DoomedForms();
    if (std::find(doomed.begin(), doomed.end(), form) == doomed.end()) doomed.push_back(form);
    PostCollect();
}

void CancelDelete(Form* form) {
    auto& doomed = DoomedForms();
    doomed.erase(std::remove(doomed.begin(), doomed.end(), form), doomed.end());
}

// ---------------------------------------------------------------- unloading

bool Form::Unload(UnloadMode mode) {
    if (!hwnd_) return true;
    if (querying_ || unloading_) return false;  // asked again from its own QueryUnload or Unload
    if (busy_ > 0) {
        if (!closePending_) pendingMode_ = mode;
        closePending_ = true;
        return false;
    }
    const std::weak_ptr<void> load = alive_;
    querying_ = true;
    std::vector<Variant> q{Variant(static_cast<short>(0)), Variant(static_cast<short>(mode))};
    Deliver(L"Form", -1, L"QueryUnload", q);
    if (load.expired()) return !hwnd_;
    if (q[0].ToInt32().value_or(0) != 0) {
        querying_ = false;
        return false;
    }
    std::vector<Variant> u{Variant(static_cast<short>(0))};
    Deliver(L"Form", -1, L"Unload", u);
    querying_ = false;
    if (load.expired()) return !hwnd_;
    if (u[0].ToInt32().value_or(0) != 0) return false;
    FinishUnload();
    return true;
}

void Form::FinishUnload() {
    unloading_ = true;
    if (modalDepth_ > 0) EndModal();
    alive_.reset();
    urlRequests_.clear();
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) (*it)->Destroy();
    for (auto& [id, c] : timers_) KillTimer(hwnd_, id);
    timers_.clear();
    RetireControls(this, std::move(controls_));
    controls_.clear();
    if (tips_) DestroyWindow(tips_);
    tips_ = nullptr;
    tipsPosted_ = false;
    HWND h = hwnd_;
    lastFocus_ = nullptr;
    closePending_ = false;
    auto& loaded = LoadedForms();
    loaded.erase(std::remove(loaded.begin(), loaded.end(), this), loaded.end());
    if (h) DestroyWindow(h);
    hwnd_ = nullptr;
    if (font_) DeleteObject(font_);  // its controls' windows, which used it, are gone
    font_ = nullptr;
    ForgetSurface(this);
    unloading_ = false;
    if (modalReturn_ && IsWindow(modalReturn_)) SetActiveWindow(modalReturn_);
    modalReturn_ = nullptr;
    if (loaded.empty()) ScheduleQuitCheck();
    if (deleteOnUnload_) ScheduleDelete(this);
}

}  // namespace rt::forms
