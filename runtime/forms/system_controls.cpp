// The timer, the status bar, and the factory of intrinsic controls.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "runtime/forms/controls_internal.h"
#include "runtime/forms/picture.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {

// ---------------------------------------------------------------- Timer

Timer::Timer(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    // The stored interval is clamped: 70000 becomes 65535, and -5 becomes 0 (no timer).
    interval_ = static_cast<int>(std::clamp<std::int64_t>(block.Int(L"Interval", 0), 0, 65535));
    visible_ = false;
    tabStop = false;
    // Restart does nothing until the form has a window.
    Restart();
}

Timer::~Timer() = default;

void Timer::Destroy() {
    // The form's timer is removed before the base teardown so no tick can reach a destroyed
    // control.
    if (id_) form_.RemoveTimer(id_);
    id_ = 0;
    Control::Destroy();
}

void Timer::Restart() {
    if (!form_.hWnd()) return;
    // The old id is removed before a new one is added, so a timer never holds two form timers.
    if (id_) {
        form_.RemoveTimer(id_);
        id_ = 0;
    }
    // A disabled timer or a zero interval leaves no form timer at all, so SetInterval(0) stops
    // ticking.
    if (enabled_ && interval_ > 0) {
        id_ = form_.AddTimer(this, static_cast<UINT>(interval_));
    }
}

void Timer::SetInterval(int ms) {
    // Unlike the constructor, which clamps, an out-of-range value here is ignored and the old
    // interval stays.
    if (ms < 0 || ms > 65535) return;
    interval_ = ms;
    Restart();
}

void Timer::SetEnabled(bool on) {
    if (on == enabled_) return;  // enabling a running timer does not restart it
    enabled_ = on;
    Restart();
}

void Timer::Tick() {
    // No tick while the previous Timer event still runs (a handler that
    // pumps would otherwise re-enter itself every interval).
    if (!enabled_ || interval_ <= 0 || running_) return;
    running_ = true;
    Raise(L"Timer");
    running_ = false;
}

std::optional<Variant> Timer::GetProperty(const std::wstring& name) {
    if (UpperKey(name) == L"INTERVAL") return Variant(interval_);
    return Control::GetProperty(name);
}

bool Timer::SetProperty(const std::wstring& name, const Variant& value) {
    if (UpperKey(name) == L"INTERVAL") {
        const auto i = value.ToInt32();
        // False for a value that is not an integer or lies outside 0..65535, so the caller can
        // report the failed assignment.
        if (!i || *i < 0 || *i > 65535) return false;
        SetInterval(*i);
        return true;
    }
    return Control::SetProperty(name, value);
}

// ---------------------------------------------------------------- StatusBar

StatusBar::StatusBar(Form& form, Control* container, const Block& block) : Control(form, container, block) {
    tabStop = false;
    // CCS_BOTTOM makes the bar place itself along the bottom of its parent.
    CreateChildWindow(STATUSCLASSNAMEW, block.String(L"SimpleText"), CCS_BOTTOM);
    if (hwnd_ && block.Find(L"Height")) {
        // The defined height: the bar adds its borders to the minimum it is
        // given, so the minimum is the height less what it added.
        const int wanted = TwipsToPixels(block.Number(L"Height", 0), TwipsPerPixelY());
        // Sets the minimum, lets the bar lay itself out again, and returns the outer height it
        // actually took.
        auto heightFor = [this](int minimum) {
            SendMessageW(hwnd_, SB_SETMINHEIGHT, minimum, 0);
            SendMessageW(hwnd_, WM_SIZE, 0, 0);
            RECT r;
            GetWindowRect(hwnd_, &r);
            return static_cast<int>(r.bottom - r.top);
        };
        // Example: wanted 30 px, the bar comes out at 34, so added is 4 and a second pass with 26
        // gives 30. A border thicker than the wanted height keeps the first result.
        const int added = heightFor(wanted) - wanted;
        if (added > 0 && wanted > added) heightFor(wanted - added);
    }
    const auto widths = block.FindAll(L"PanelWidth");
    const auto texts = block.FindAll(L"Panel");
    // The number of panels follows the texts. A missing or non-integer width falls back to 100 px.
    for (size_t i = 0; i < texts.size(); ++i) {
        int w = 100;
        if (i < widths.size())
            if (auto* n = std::get_if<std::int64_t>(widths[i])) w = TwipsToPixels(static_cast<double>(*n), TwipsPerPixelX());
        auto* s = std::get_if<std::wstring>(texts[i]);
        panels_.emplace_back(s ? *s : std::wstring(), w);
    }
    Relayout();
}

void StatusBar::AddPanel(const std::wstring& text, int widthPx) {
    panels_.emplace_back(text, widthPx);
    Relayout();
}

std::wstring StatusBar::PanelText(int i) const {
    // Panels are numbered from 1 here; any other index reads as empty text.
    if (i < 1 || i > PanelCount()) return {};
    return panels_[static_cast<size_t>(i - 1)].first;
}

void StatusBar::SetPanelText(int i, const std::wstring& text) {
    if (i < 1 || i > PanelCount()) return;
    panels_[static_cast<size_t>(i - 1)].first = text;
    // The status bar numbers its parts from 0, hence i - 1.
    if (hwnd_) SendMessageW(hwnd_, SB_SETTEXTW, i - 1, reinterpret_cast<LPARAM>(panels_[i - 1].first.c_str()));
}

void StatusBar::Relayout() {
    if (!hwnd_) return;
    // The bar is fitted to its parent first so the parts are set against its current width.
    SendMessageW(hwnd_, WM_SIZE, 0, 0);
    if (!panels_.empty()) {
        std::vector<int> edges;
        int x = 0;
        for (size_t i = 0; i < panels_.size(); ++i) {
            x += panels_[i].second;
            // Edges are cumulative right edges, and the last one is -1 to stretch to the bar's
            // end: widths 100, 150 and 80 give 100, 250, -1.
            edges.push_back(i + 1 == panels_.size() ? -1 : x);
        }
        SendMessageW(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        for (size_t i = 0; i < panels_.size(); ++i)
            SendMessageW(hwnd_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(panels_[i].first.c_str()));
    }
    RECT r;
    GetWindowRect(hwnd_, &r);
    // Stored in parent client coordinates, not screen ones.
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    rect_ = r;
}

std::optional<Variant> StatusBar::GetProperty(const std::wstring& name) {
    const std::wstring n = UpperKey(name);
    // Read back from the window text, not from the panels.
    if (n == L"SIMPLETEXT") return Variant(WindowText(hwnd_));
    return Control::GetProperty(name);
}

bool StatusBar::SetProperty(const std::wstring& name, const Variant& value) {
    const std::wstring n = UpperKey(name);
    if (n == L"SIMPLETEXT") {
        // Without a window the text is dropped, yet the assignment still reports success.
        if (hwnd_) SetWindowTextW(hwnd_, value.ToString().c_str());
        return true;
    }
    return Control::SetProperty(name, value);
}


// ---------------------------------------------------------------- factory

std::unique_ptr<Control> CreateIntrinsic(Form& form, Control* container, const Block& b) {
    // Class names match without regard to case. An unknown class gives null, leaving the caller to
    // try other kinds.
    const std::wstring c = UpperKey(b.className);
    if (c == L"PICTUREBOX") return std::make_unique<PictureBox>(form, container, b);
    if (c == L"FRAME") return std::make_unique<Frame>(form, container, b);
    if (c == L"LABEL") return std::make_unique<Label>(form, container, b);
    if (c == L"IMAGE") return std::make_unique<Image>(form, container, b);
    if (c == L"LINE") return std::make_unique<Line>(form, container, b);
    if (c == L"LISTBOX") return std::make_unique<ListBox>(form, container, b);
    if (c == L"COMBOBOX") return std::make_unique<ComboBox>(form, container, b);
    if (c == L"TEXTBOX") return std::make_unique<TextBox>(form, container, b);
    if (c == L"CHECKBOX") return std::make_unique<CheckBox>(form, container, b);
    if (c == L"COMMANDBUTTON") return std::make_unique<CommandButton>(form, container, b);
    if (c == L"TIMER") return std::make_unique<Timer>(form, container, b);
    if (c == L"STATUSBAR") return std::make_unique<StatusBar>(form, container, b);
    if (c == L"ALPHAIMAGE") return std::make_unique<AlphaImage>(form, container, b);
    return nullptr;
}


}  // namespace rt::forms
