// The display side of the harness: a Direct3D 8 device comes up on a window of
// the test display and renders a frame that can be read back.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d8.h>

namespace {

using Direct3DCreate8Fn = IDirect3D8*(WINAPI*)(UINT);

// Loads d3d8.dll and finds Direct3DCreate8 by name at run time, so the device test needs no
// Direct3D import library; each ASSERT ends the test at the first step that fails.
TEST(Direct3D, DeviceClearsTheBackBufferAndItReadsBack) {
    HMODULE d3d8 = LoadLibraryW(L"d3d8.dll");
    ASSERT_NE(d3d8, nullptr);
    auto create = reinterpret_cast<Direct3DCreate8Fn>(
        reinterpret_cast<void*>(GetProcAddress(d3d8, "Direct3DCreate8")));
    ASSERT_NE(create, nullptr);
    IDirect3D8* d3d = create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);

    HWND hwnd = CreateWindowExW(0, L"STATIC", L"d3d", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    // A windowed device renders in the desktop's format, so the back buffer takes the adapter's
    // current display mode format rather than a fixed one.
    pp.BackBufferFormat = mode.Format;
    pp.hDeviceWindow = hwnd;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 40, 10), 1.0f, 0),
              D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image), D3D_OK);
    ASSERT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes per row, so Pitch / 4 is the row length in 32-bit pixels; this reads
    // column 10 of row 10, which assumes a 4-byte pixel format.
    const DWORD pixel = static_cast<const DWORD*>(locked.pBits)[10 * locked.Pitch / 4 + 10];
    image->UnlockRect();
    // The top byte of an X8R8G8B8 pixel is undefined, so only the low 24 bits are compared;
    // 0xC8280A is red 200, green 40, blue 10 as cleared.
    EXPECT_EQ(pixel & 0xFFFFFF, 0xC8280Au);

    image->Release();
    back->Release();
    device->Release();
    d3d->Release();
    DestroyWindow(hwnd);
}

}  // namespace
