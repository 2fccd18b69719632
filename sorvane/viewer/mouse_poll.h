// The polled mouse: one read of the device every tick turned into one-shot
// events (wheel, presses, releases, drags) at the pointer's position
// relative to the main window, and the wheel's paging rules. No Windows
// headers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace sorvane::viewer {

// One read of the device: wheel movement since the previous read (positive:
// turned away from the user) and the button bytes (pressed = exactly 128).
struct MouseState {
    std::int32_t wheel = 0;
    std::array<std::uint8_t, 4> buttons{};
};

// Where the state comes from (DirectInput, or a test's script). Nothing
// when the device cannot be read this tick.
class MouseSource {
public:
    virtual ~MouseSource() = default;
    virtual std::optional<MouseState> Read() = 0;
};

struct PointerPos {
    std::int32_t x = 0, y = 0;
    bool operator==(const PointerPos&) const = default;
};

struct WheelEvent {
    PointerPos at;
    bool up = false;
    bool operator==(const WheelEvent&) const = default;
};

struct DragEvent {
    PointerPos from, to;
    bool operator==(const DragEvent&) const = default;
};

// The events of one poll; each at most once.
struct MouseEvents {
    std::optional<PointerPos> leftPress, rightPress, leftRelease, rightRelease;
    std::optional<DragEvent> leftDrag, rightDrag;
    std::optional<WheelEvent> wheel;
    bool operator==(const MouseEvents&) const = default;
};

// The screen position in pixels relative to the main window: its outer
// corner (twips) in pixels, less the frame's 8 and the title's 30, rounded.
PointerPos PointerInWindow(std::int32_t screenX, std::int32_t screenY, double windowLeftTwips,
                           double windowTopTwips, double twipsPerPixelX, double twipsPerPixelY);

// Button tracking across polls.
class MousePoller {
public:
    // Reads `source` only when one of the program's windows is in front;
    // otherwise returns no event and keeps the held buttons as they are.
    MouseEvents Poll(bool active, PointerPos pointer, MouseSource& source);
    // The same, asking `pointer` for the position only when an event needs
    // it (a wheel step, a button going down or up).
    MouseEvents PollReadingPointer(bool active, const std::function<PointerPos()>& pointer, MouseSource& source);

private:
    struct Button {
        bool held = false;
        PointerPos down;
    };
    static void Track(Button& b, bool pressed, PointerPos at, std::optional<PointerPos>& press,
                      std::optional<PointerPos>& release, std::optional<DragEvent>& drag);
    Button left_, right_;
};

// The wheel pages the grid only inside x 231..999, y 1..639.
bool WheelOverGrid(PointerPos p);

// The scroll value after one wheel step: one LargeChange back (up) or on,
// kept within min..max.
std::int32_t ScrollAfterWheel(std::int32_t value, std::int32_t largeChange, std::int32_t min, std::int32_t max,
                              bool up);

}  // namespace sorvane::viewer
