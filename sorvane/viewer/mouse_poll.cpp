/*
 * Turns one MouseSource read per poll into edge events. MousePoller keeps, for the left and right
 * buttons, whether each is held and where it went down. The pointer is read only when the wheel
 * moved or a button changed. PointerInWindow maps screen pixels into the main window, and
 * WheelOverGrid and ScrollAfterWheel are the wheel's paging rules.
 */
#include "sorvane/viewer/mouse_poll.h"

#include <cmath>

namespace sorvane::viewer {
namespace {

// Any button byte other than exactly 128 counts as up.
constexpr std::uint8_t kPressed = 128;
constexpr double kFrameX = 8, kTitleY = 30;

std::int32_t Round(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

}  // namespace

PointerPos PointerInWindow(std::int32_t screenX, std::int32_t screenY, double windowLeftTwips,
                           double windowTopTwips, double twipsPerPixelX, double twipsPerPixelY) {
    // For example, a window left edge of 1500 twips at 15 twips per pixel is 100 pixels, so screen
    // x 300 gives 300 - 100 - 8 = 192.
    return {Round(screenX - windowLeftTwips / twipsPerPixelX - kFrameX),
            Round(screenY - windowTopTwips / twipsPerPixelY - kTitleY)};
}

void MousePoller::Track(Button& b, bool pressed, PointerPos at, std::optional<PointerPos>& press,
                        std::optional<PointerPos>& release, std::optional<DragEvent>& drag) {
    // A press records where the button went down; the release pairs that point with the current
    // one as a drag.
    if (pressed && !b.held) {
        b.held = true;
        b.down = at;
        press = at;
    } else if (!pressed && b.held) {
        release = at;
        drag = DragEvent{b.down, at};
        // The reset clears the press point, so the next press starts fresh.
        b = Button{};
    }
}

MouseEvents MousePoller::Poll(bool active, PointerPos pointer, MouseSource& source) {
    return PollReadingPointer(active, [&] { return pointer; }, source);
}

MouseEvents MousePoller::PollReadingPointer(bool active, const std::function<PointerPos()>& read,
                                            MouseSource& source) {
    MouseEvents e;
    if (!active) return e;
    const std::optional<MouseState> s = source.Read();
    if (!s) return e;
    const bool leftDown = s->buttons[0] == kPressed, rightDown = s->buttons[1] == kPressed;
    // When nothing changed, the poll returns without reading the pointer.
    if (s->wheel == 0 && leftDown == left_.held && rightDown == right_.held) return e;
    const PointerPos pointer = read();
    if (s->wheel != 0) e.wheel = WheelEvent{pointer, s->wheel > 0};
    Track(left_, leftDown, pointer, e.leftPress, e.leftRelease, e.leftDrag);
    Track(right_, rightDown, pointer, e.rightPress, e.rightRelease, e.rightDrag);
    return e;
}

bool WheelOverGrid(PointerPos p) { return p.x > 230 && p.x < 1000 && p.y > 0 && p.y < 640; }

std::int32_t ScrollAfterWheel(std::int32_t value, std::int32_t largeChange, std::int32_t min, std::int32_t max,
                              bool up) {
    if (up) {
        // The sum is widened to 64 bits so it cannot overflow. For example, value 3, LargeChange
        // 10 and min 0 give 0.
        const std::int64_t v = static_cast<std::int64_t>(value) - largeChange;
        return v < min ? min : static_cast<std::int32_t>(v);
    }
    const std::int64_t v = static_cast<std::int64_t>(value) + largeChange;
    return v > max ? max : static_cast<std::int32_t>(v);
}

}  // namespace sorvane::viewer
