// The system mouse through DirectInput 8: shared (non-exclusive) and read in
// the background, without a window. A device whose input was lost (or never
// acquired) is acquired again at the next read.
#pragma once

#include <optional>

#include "sorvane/viewer/mouse_poll.h"

struct IDirectInput8W;
struct IDirectInputDevice8W;

namespace sorvane::viewer {

class DirectInputMouse final : public MouseSource {
public:
    DirectInputMouse() = default;
    ~DirectInputMouse() override;
    DirectInputMouse(const DirectInputMouse&) = delete;
    DirectInputMouse& operator=(const DirectInputMouse&) = delete;

    // Makes the device; false when DirectInput or the mouse is missing.
    bool Init();
    // Nothing when there is no device or it cannot be read now.
    std::optional<MouseState> Read() override;
    // Gives the device up as a lost focus does (tests).
    void Unacquire();

private:
    void Drop();
    IDirectInput8W* input_ = nullptr;
    IDirectInputDevice8W* device_ = nullptr;
};

}  // namespace sorvane::viewer
