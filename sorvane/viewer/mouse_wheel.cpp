#include "sorvane/viewer/mouse_wheel.h"

#include "sorvane/viewer/mouse_device.h"
#include "runtime/forms/try.h"

namespace sorvane::viewer {
namespace {

namespace cat = sorvane::catalogue;
using rt::forms::Variant;

}  // namespace

MouseWheel::MouseWheel(rt::forms::Form& form, cat::Paging* paging, Form3& viewer, cat::ModuleState& state)
    : foregroundWindow([] { return GetForegroundWindow(); }),
      cursorPos([] {
          POINT p{};
          GetCursorPos(&p);
          return p;
      }),
      form_(form),
      paging_(paging),
      viewer_(viewer),
      state_(state),
      handlers_(form) {
    handlers_.On(L"Timer2", L"Timer", [this](rt::forms::EventArgs&) { TrackForeground(); });
    handlers_.On(L"Timer3", L"Timer", [this](rt::forms::EventArgs&) { PollMouse(); });
}

MouseWheel::~MouseWheel() = default;

bool MouseWheel::InitMouseInput() {
    auto device = std::make_unique<DirectInputMouse>();
    bool made = false;
    rt::forms::Try([&] { made = device->Init(); });
    device_ = std::move(device);
    return made;
}

void MouseWheel::TrackForeground() {
    const HWND front = foregroundWindow();
    // A window that is not loaded has no handle: never equal to the front.
    state_.MainFormActive = front && front == form_.hWnd();
    state_.ViewerActive = front && front == viewer_.hWnd();
}

void MouseWheel::PollMouse() {
    const bool active = state_.MainFormActive || state_.ViewerActive;
    // The pointer is read only for a tick with an event (most have none).
    auto at = [&] {
        const POINT p = cursorPos();
        return PointerInWindow(p.x, p.y, form_.Left(), form_.Top(), rt::forms::TwipsPerPixelX(),
                               rt::forms::TwipsPerPixelY());
    };
    MouseSource* source = override_ ? override_ : device_.get();
    if (!source) return;
    MouseEvents events;
    rt::forms::Try([&] { events = poller_.PollReadingPointer(active, at, *source); });
    // Presses, releases and drags have no handler of their own.
    if (events.wheel) OnMouseWheel(events.wheel->at.x, events.wheel->at.y, events.wheel->up);
}

void MouseWheel::OnMouseWheel(std::int32_t x, std::int32_t y, bool up) {
    if (state_.MainFormActive) {
        if (!WheelOverGrid({x, y})) return;
        rt::forms::Try([&] {
            rt::forms::Control& bar = form_(L"VH_Scroll1");
            auto read = [&](const wchar_t* name) { return bar.GetProperty(name).value().ToInt32().value(); };
            const std::int32_t value =
                ScrollAfterWheel(read(L"value"), read(L"LargeChange"), read(L"Min"), read(L"Max"), up);
            bar.SetProperty(L"value", Variant(value));
        });
        // The page shown is loaded again also when the value stayed.
        if (paging_) rt::forms::Try([&] { paging_->ShowPage(); });
    } else if (state_.ViewerActive) {
        rt::forms::Try([&] { up ? viewer_.shangfan() : viewer_.xiafan(); });
    }
}

}  // namespace sorvane::viewer
