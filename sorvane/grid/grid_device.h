// The grid's Direct3D 8 device and sprite on Picture1: the display formats
// of every adapter, the device made windowed with the hardware type first and
// the reference rasterizer as fall-back (each failure with its message), and
// the program's end when neither can be made. A lost device is reset when
// the system allows it again.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <functional>
#include <memory>
#include <string>

#include "runtime/com/ptr.h"
#include "runtime/d3dx/sprite.h"
#include "sorvane/grid/format_table.h"

namespace sorvane::grid {

inline constexpr const wchar_t* kProgramTitle = L"Sorvane";
inline constexpr const wchar_t* kNoHardwareMessage = L"No hardware support found. Switching to reference rasterizer.";
inline constexpr const wchar_t* kNoDeviceMessage =
    L"No suitable device was found to initialize D3D. Application will now exit.";

class GridDevice {
public:
    using CreateFn = std::function<HRESULT(IDirect3D8* d3d, UINT adapter, D3DDEVTYPE type, HWND focus,
                                           DWORD behaviour, D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** device)>;
    struct Options {
        // Ends the program at once (default: ExitProcess(0)).
        std::function<void()> endProgram;
        // Device creation (default: IDirect3D8::CreateDevice); tests fail it.
        CreateFn createDevice;
    };

    GridDevice();
    explicit GridDevice(Options options);
    ~GridDevice();
    GridDevice(const GridDevice&) = delete;
    GridDevice& operator=(const GridDevice&) = delete;

    // Enumerates, then creates the device on `window`; true when made.
    bool InitD3D(HWND window, UINT adapter, D3DDEVTYPE type);
    bool EnumerateAdapters();
    bool CreateD3DDevice(HWND window, UINT adapter, D3DDEVTYPE type);

    IDirect3DDevice8* Device() const { return device_.get(); }
    rt::d3dx::Sprite* Sprite() const { return sprite_.get(); }
    D3DDEVTYPE DeviceType() const { return type_; }
    DWORD Behaviour() const { return behaviour_; }
    const FormatTable& Formats() const { return formats_; }

    // Before each frame: true when the device can draw. A lost device that
    // the system lets go again is reset here (and true is returned once it
    // is back); while it stays lost nothing is drawn.
    bool ReadyForFrame();
    // Resets the device with its presentation parameters; true on success.
    bool Reset();
    // How many times the device was reset.
    int Resets() const { return resets_; }

private:
    bool TryCreate(UINT adapter, D3DDEVTYPE type, HWND window);

    Options options_;
    HMODULE module_ = nullptr;
    rt::com::Ptr<IDirect3D8> d3d_;
    FormatTable formats_;
    rt::com::Ptr<IDirect3DDevice8> device_;
    std::unique_ptr<rt::d3dx::Sprite> sprite_;
    D3DDEVTYPE type_ = D3DDEVTYPE_HAL;
    DWORD behaviour_ = 0;
    D3DPRESENT_PARAMETERS pp_{};
    int resets_ = 0;
};

}  // namespace sorvane::grid
