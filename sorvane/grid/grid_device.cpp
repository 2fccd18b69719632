/*
 * Makes and keeps the grid's Direct3D 8 device and its sprite. The Direct3D object comes from a
 * start thread (begun by StartDirect3DEarly or StartDirect3D), which TakeStarted waits for and
 * takes over, or else EnumerateAdapters makes it on the calling thread. CreateD3DDevice builds
 * windowed presentation parameters from the adapter's desktop format, gets the creation behaviour
 * from FormatTable and tries the requested type, falling back from hardware to the reference type
 * before ending the program. When frames go through GDI, the device sits on a hidden popup window
 * and Present first copies the locked back buffer into the box. ReadyForFrame resets a device once
 * the system lets it, reusing the stored parameters.
 */
#include "sorvane/grid/grid_device.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "runtime/forms/services.h"

namespace sorvane::grid {

namespace {

// Adapts IDirect3D8 to the integer-typed AdapterQueries that FormatTable asks, casting adapters,
// types and formats back to the Direct3D enums.
class Direct3DQueries : public AdapterQueries {
public:
    explicit Direct3DQueries(IDirect3D8* d3d) : d3d_(d3d) {}
    std::uint32_t AdapterCount() override { return d3d_->GetAdapterCount(); }
    std::uint32_t ModeCount(std::uint32_t a) override { return d3d_->GetAdapterModeCount(a); }
    std::optional<std::uint32_t> ModeFormat(std::uint32_t a, std::uint32_t i) override {
        D3DDISPLAYMODE mode{};
        // A mode that cannot be enumerated gives no format, not a zero format.
        if (FAILED(d3d_->EnumAdapterModes(a, i, &mode))) return std::nullopt;
        return std::uint32_t(mode.Format);
    }
    bool CheckDeviceType(std::uint32_t a, std::int32_t t, std::uint32_t f, bool windowed) override {
        // The same format is checked for display and back buffer, as CreateD3DDevice uses the
        // desktop format for the back buffer.
        return SUCCEEDED(d3d_->CheckDeviceType(a, D3DDEVTYPE(t), D3DFORMAT(f), D3DFORMAT(f), windowed));
    }
    std::optional<bool> HardwareTransformAndLighting(std::uint32_t a, std::int32_t t) override {
        D3DCAPS8 caps{};
        // Failed caps give "unknown", which is kept apart from caps that lack hardware transform
        // and lighting.
        if (FAILED(d3d_->GetDeviceCaps(a, D3DDEVTYPE(t), &caps))) return std::nullopt;
        return (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    }

private:
    IDirect3D8* d3d_;
};

constexpr const wchar_t* kHiddenClass = L"SorvaneGridDevice";

// A top-level window that is never shown, client size width x height.
HWND MakeHiddenWindow(int width, int height) {
    // The class is registered once per process, on the first call. If that registration fails, the
    // atom stays 0 and every later call returns null.
    static const ATOM atom = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kHiddenClass;
        return RegisterClassExW(&wc);
    }();
    if (!atom) return nullptr;
    // WS_POPUP without WS_VISIBLE and with no border: never shown, and its client area equals the
    // given width x height.
    return CreateWindowExW(WS_EX_TOOLWINDOW, kHiddenClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Only used to time the copy into the window.
double Seconds() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(f.QuadPart);
}

}  // namespace

bool RunningUnderWine() {
    // ntdll is loaded in every process, so GetModuleHandleW is enough and loads nothing.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

GridDevice::GridDevice() : GridDevice(Options{}) {}

GridDevice::GridDevice(Options options) : options_(std::move(options)) {
    if (!options_.endProgram) options_.endProgram = [] { ExitProcess(0); };
    if (!options_.createDevice)
        options_.createDevice = [](IDirect3D8* d3d, UINT a, D3DDEVTYPE t, HWND w, DWORD b, D3DPRESENT_PARAMETERS* pp,
                                   IDirect3DDevice8** device) { return d3d->CreateDevice(a, t, w, b, pp, device); };
    // An explicit copyThroughGdi wins; otherwise copying is on only under Wine.
    copy_ = options_.copyThroughGdi.value_or(RunningUnderWine());
}

GridDevice::~GridDevice() {
    // A start thread still running is joined first, so its module and object are taken and
    // released here. After that, the sprite goes before the device and the device before the
    // Direct3D object.
    TakeStarted();
    sprite_.reset();
    device_.Reset();
    d3d_.Reset();
    if (hidden_) DestroyWindow(hidden_);
    // d3d8.dll stays loaded: textures released later still call into it.
}

bool GridDevice::InitD3D(HWND window, UINT adapter, D3DDEVTYPE type) {
    try {
        // EnumerateAdapters' result is not checked here: CreateD3DDevice itself returns false
        // without a Direct3D object. Any exception becomes false.
        EnumerateAdapters();
        return CreateD3DDevice(window, adapter, type);
    } catch (...) {
        return false;
    }
}

namespace {
using CreateFn8 = IDirect3D8*(WINAPI*)(UINT);

CreateFn8 CreateFunction(HMODULE module) {
    return module ? reinterpret_cast<CreateFn8>(reinterpret_cast<void*>(GetProcAddress(module, "Direct3DCreate8")))
                  : nullptr;
}
}  // namespace

// What a start thread loads and makes; the thread's creator frees it once the
// thread ended.
struct GridDevice::Started {
    HANDLE thread = nullptr;
    HMODULE module = nullptr;
    IDirect3D8* d3d = nullptr;

    // Returns null when no thread could be started; the Direct3D object is then made later, on the
    // caller's thread, by EnumerateAdapters.
    static Started* Start() {
        auto* started = new Started;
        started->thread = CreateThread(
            nullptr, 0,
            [](void* p) -> DWORD {
                auto* s = static_cast<Started*>(p);
                // The thread writes only into its own Started, which TakeStarted reads after
                // waiting for it.
                s->module = LoadLibraryW(L"d3d8.dll");
                if (CreateFn8 create = CreateFunction(s->module)) s->d3d = create(D3D_SDK_VERSION);
                return 0;
            },
            started, 0, nullptr);
        if (!started->thread) {
            delete started;
            return nullptr;
        }
        return started;
    }
};

namespace {
// Started by StartDirect3DEarly; the first GridDevice that starts takes it.
std::atomic<GridDevice::Started*> g_early{nullptr};
}  // namespace

void StartDirect3DEarly() {
    // Does nothing while an earlier early start has not yet been taken.
    if (!g_early.load()) g_early.store(GridDevice::Started::Start());
}

void GridDevice::StartDirect3D() {
    // Nothing to start when a thread is pending or the object exists. An early thread is taken
    // rather than starting a second one.
    if (starter_ || d3d_) return;
    starter_ = g_early.exchange(nullptr);
    if (!starter_) starter_ = Started::Start();
}

void GridDevice::TakeStarted() {
    if (!starter_) return;
    Started* started = std::exchange(starter_, nullptr);
    // The wait makes module and d3d final before they are read.
    WaitForSingleObject(started->thread, INFINITE);
    CloseHandle(started->thread);
    if (!module_) module_ = started->module;
    else if (started->module) FreeLibrary(started->module);   // the same library: one reference less
    if (started->d3d) {
        // Adopt takes over the reference the create function returned. An object from a second
        // source is released instead of replacing the first.
        if (!d3d_) d3d_ = rt::com::Ptr<IDirect3D8>::Adopt(started->d3d);
        else started->d3d->Release();
    }
    delete started;
}

bool GridDevice::EnumerateAdapters() {
    TakeStarted();
    // With no start thread, or one that failed, the library is loaded and the object made here.
    if (!d3d_) {
        if (!module_) module_ = LoadLibraryW(L"d3d8.dll");
        const CreateFn8 create = CreateFunction(module_);
        if (!create) return false;
        d3d_ = rt::com::Ptr<IDirect3D8>::Adopt(create(D3D_SDK_VERSION));
        if (!d3d_) return false;
    }
    return true;
}

bool GridDevice::TryCreate(UINT adapter, D3DDEVTYPE type, HWND window) {
    // Drops any earlier device and sprite, so a failed hardware attempt leaves nothing behind for
    // the reference attempt.
    sprite_.reset();
    device_.Reset();
    D3DPRESENT_PARAMETERS pp = pp_;  // CreateDevice may write the chosen sizes back
    if (FAILED(options_.createDevice(d3d_.get(), adapter, type, hidden_ ? hidden_ : window, behaviour_, &pp,
                                     device_.Put())) ||
        !device_) {
        device_.Reset();
        return false;
    }
    // The sizes CreateDevice filled in are kept, so Reset reuses them.
    pp_ = pp;
    sprite_ = std::make_unique<rt::d3dx::Sprite>(device_.get());
    return true;
}

bool GridDevice::CreateD3DDevice(HWND window, UINT adapter, D3DDEVTYPE type) {
    if (!d3d_) return false;
    D3DDISPLAYMODE desktop{};
    if (FAILED(d3d_->GetAdapterDisplayMode(adapter, &desktop))) return false;
    pp_ = D3DPRESENT_PARAMETERS{};
    // Zero sizes let the windowed device take its window's client size.
    pp_.BackBufferWidth = 0;
    pp_.BackBufferHeight = 0;
    pp_.BackBufferFormat = desktop.Format;
    pp_.BackBufferCount = 1;
    pp_.MultiSampleType = D3DMULTISAMPLE_NONE;
    pp_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp_.hDeviceWindow = window;
    pp_.Windowed = TRUE;
    pp_.EnableAutoDepthStencil = TRUE;
    pp_.AutoDepthStencilFormat = D3DFMT_D16;
    if (copy_) {
        // The box's client size, on a hidden window of that size whose back
        // buffer can be read.
        RECT client{};
        GetClientRect(window, &client);
        target_ = window;
        // A zero-size box gives a 1x1 window and back buffer. The hidden window is made only once,
        // so a later call keeps its first size. If it cannot be made, the device stays on the box
        // itself.
        if (!hidden_) hidden_ = MakeHiddenWindow(std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
        if (hidden_) {
            pp_.hDeviceWindow = hidden_;
            pp_.BackBufferWidth = UINT(std::max<LONG>(client.right, 1));
            pp_.BackBufferHeight = UINT(std::max<LONG>(client.bottom, 1));
            pp_.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        }
    }
    // The reference type falls back with the hardware type's flags: no other
    // type or format needs checking.
    Direct3DQueries queries(d3d_.get());
    behaviour_ = DWORD(FormatTable::CreationBehaviourOf(queries, adapter, std::int32_t(type),
                                                        std::uint32_t(desktop.Format)));
    type_ = type;
    if (TryCreate(adapter, type, window)) return true;
    // Only a hardware request falls back; a failing reference request ends the program at once.
    if (type == D3DDEVTYPE_HAL) {
        rt::forms::services().ShowMessage(window, kNoHardwareMessage, kProgramTitle, rt::forms::MsgButtons::Ok,
                                          rt::forms::MsgIcon::Information);
        type_ = D3DDEVTYPE_REF;
        if (TryCreate(adapter, D3DDEVTYPE_REF, window)) return true;
    }
    rt::forms::services().ShowMessage(window, kNoDeviceMessage, kProgramTitle, rt::forms::MsgButtons::Ok,
                                      rt::forms::MsgIcon::Critical);
    // Returns only when a test's endProgram does.
    options_.endProgram();
    return false;
}

void GridDevice::Present() {
    if (!device_) return;
    // The copy comes before Present: with the discard swap effect, the back buffer's contents are
    // undefined after it.
    if (copy_ && target_ && hidden_) CopyToWindow();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
}

void GridDevice::CopyToWindow() {
    const double start = Seconds();
    IDirect3DSurface8* back = nullptr;
    // Without a back buffer the frame is presented uncopied, and lastCopy_ keeps its previous
    // value.
    if (FAILED(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back) return;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    const bool read = SUCCEEDED(back->GetDesc(&desc)) &&
                      (desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
                      SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    if (read) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        // Rows may be padded, so the DIB's width is the pitch in pixels; only desc.Width columns
        // are drawn. Example: width 1000 with pitch 4096 gives a DIB 1024 wide, of which 1000
        // columns are shown.
        info.bmiHeader.biWidth = locked.Pitch / 4;
        info.bmiHeader.biHeight = -LONG(desc.Height);  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // The box's own children (its scroll bar) stay as they are.
        if (HDC dc = GetDCEx(target_, nullptr, DCX_CACHE | DCX_CLIPCHILDREN)) {
            SetDIBitsToDevice(dc, 0, 0, desc.Width, desc.Height, 0, 0, 0, desc.Height, locked.pBits, &info,
                              DIB_RGB_COLORS);
            ReleaseDC(target_, dc);
        }
        back->UnlockRect();
    }
    back->Release();
    lastCopy_ = Seconds() - start;
}

bool GridDevice::ReadyForFrame() {
    if (!device_) return false;
    const HRESULT hr = device_->TestCooperativeLevel();
    // D3D_OK draws. DEVICENOTRESET draws only if the reset succeeds. Any other result, such as a
    // lost device, skips the frame.
    if (hr == D3D_OK) return true;
    if (hr == D3DERR_DEVICENOTRESET) return Reset();
    return false;  // still lost: wait
}

bool GridDevice::Reset() {
    if (!device_) return false;
    // Everything the grid keeps is in the managed pool or made per frame, so
    // nothing has to be released first; the sprite sets its states anew on
    // every Begin.
    D3DPRESENT_PARAMETERS pp = pp_;
    // Reset gets a copy, so pp_ stays as the device was created.
    if (FAILED(device_->Reset(&pp))) return false;
    ++resets_;
    return true;
}

}  // namespace sorvane::grid
