// Wraps a DirectInput 8 object and a system-mouse device. Init makes both objects with the
// standard mouse format, shared background access and no window. A failed step drops both objects.
// Read returns the wheel delta and the four button bytes.
#define DIRECTINPUT_VERSION 0x0800
#include "sorvane/viewer/mouse_device.h"

#include <windows.h>
#include <dinput.h>

namespace sorvane::viewer {

DirectInputMouse::~DirectInputMouse() { Drop(); }

// Both pointers are nulled, so Drop may run again from Init, the destructor or a failed Init.
void DirectInputMouse::Drop() {
    if (device_) {
        device_->Unacquire();
        device_->Release();
        device_ = nullptr;
    }
    if (input_) {
        input_->Release();
        input_ = nullptr;
    }
}

bool DirectInputMouse::Init() {
    Drop();
    if (FAILED(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                  reinterpret_cast<void**>(&input_), nullptr)) ||
        FAILED(input_->CreateDevice(GUID_SysMouse, &device_, nullptr)) ||
        FAILED(device_->SetDataFormat(&c_dfDIMouse)) ||
        FAILED(device_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))) {
        Drop();
        return false;
    }
    device_->Acquire();  // a failure is retried at the next read
    return true;
}

std::optional<MouseState> DirectInputMouse::Read() {
    if (!device_) return std::nullopt;
    DIMOUSESTATE s{};
    HRESULT hr = device_->GetDeviceState(sizeof(s), &s);
    // The device is re-acquired once per read; if it still fails, this tick has no state.
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
        if (FAILED(device_->Acquire())) return std::nullopt;
        hr = device_->GetDeviceState(sizeof(s), &s);
    }
    if (FAILED(hr)) return std::nullopt;
    MouseState m;
    m.wheel = s.lZ;
    for (int i = 0; i < 4; ++i) m.buttons[static_cast<size_t>(i)] = s.rgbButtons[i];
    return m;
}

void DirectInputMouse::Unacquire() {
    if (device_) device_->Unacquire();
}

}  // namespace sorvane::viewer
