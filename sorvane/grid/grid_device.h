// The grid's Direct3D 8 device and sprite on Picture1: the display formats
// of every adapter, the device made windowed with the hardware type first and
// the reference rasterizer as fall-back (each failure with its message), and
// the program's end when neither can be made. A lost device is reset when
// the system allows it again.
//
// Under Wine a device on a child window never reaches the screen: there the
// device lives on a hidden top-level window the size of the picture box,
// with a lockable back buffer, and each frame is copied into the box through
// GDI before it is presented.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <functional>
#include <memory>
#include <optional>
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
        // Whether frames are copied into the window through GDI (default:
        // under Wine).
        std::optional<bool> copyThroughGdi;
    };

    GridDevice();
    explicit GridDevice(Options options);
    ~GridDevice();
    GridDevice(const GridDevice&) = delete;
    GridDevice& operator=(const GridDevice&) = delete;

    // Enumerates, then creates the device on `window`; true when made.
    bool InitD3D(HWND window, UINT adapter, D3DDEVTYPE type);
    // Makes the Direct3D object (the formats are checked as the device is
    // created: only the desktop format of the type asked for); true when
    // there is one. One started by StartDirect3D is waited for and taken.
    bool EnumerateAdapters();
    // Starts making the Direct3D object on a thread of its own: loading the
    // Direct3D libraries is slow, and the caller has other work meanwhile.
    void StartDirect3D();
    bool CreateD3DDevice(HWND window, UINT adapter, D3DDEVTYPE type);

    IDirect3DDevice8* Device() const { return device_.get(); }
    rt::d3dx::Sprite* Sprite() const { return sprite_.get(); }
    D3DDEVTYPE DeviceType() const { return type_; }
    DWORD Behaviour() const { return behaviour_; }

    // Shows the finished back buffer: copied into the window first when
    // frames go through GDI, then presented.
    void Present();
    bool CopiesThroughGdi() const { return copy_; }
    // The device's own window: the hidden one when frames are copied.
    HWND DeviceWindow() const { return pp_.hDeviceWindow; }
    // Seconds the last copy into the window took.
    double LastCopySeconds() const { return lastCopy_; }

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
    void TakeStarted();   // waits for StartDirect3D's thread, takes what it made
    void CopyToWindow();

    Options options_;
    HMODULE module_ = nullptr;
    rt::com::Ptr<IDirect3D8> d3d_;
    rt::com::Ptr<IDirect3DDevice8> device_;
    std::unique_ptr<rt::d3dx::Sprite> sprite_;
    D3DDEVTYPE type_ = D3DDEVTYPE_HAL;
    DWORD behaviour_ = 0;
    D3DPRESENT_PARAMETERS pp_{};
    int resets_ = 0;
    bool copy_ = false;
    HWND target_ = nullptr;  // the window frames are copied into
    HWND hidden_ = nullptr;  // the device's window then
    double lastCopy_ = 0;
public:
    struct Started;   // a thread making the Direct3D object

private:
    Started* starter_ = nullptr;   // StartDirect3D's
};

// Starts making the Direct3D object at once, for the first GridDevice that
// calls StartDirect3D to take (the program calls it first thing, once, on
// its window thread).
void StartDirect3DEarly();

// Whether this process runs under Wine (ntdll exports wine_get_version).
bool RunningUnderWine();

}  // namespace sorvane::grid
