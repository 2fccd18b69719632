// A Direct3D 8 device on a visible top-level window of the test display, and
// the back buffer read back into memory (GetBackBuffer + CopyRects), for
// tests that check rendered pixels before Present.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <vector>

namespace svtest {

class BackBufferPixels {
public:
    // Copies the device's back buffer; empty when it cannot be read.
    explicit BackBufferPixels(IDirect3DDevice8* device) {
        IDirect3DSurface8* back = nullptr;
        // On a null device or a failed call the object stays empty, with width and height 0, so At
        // returns 0xFF000000 everywhere.
        if (!device || FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) return;
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        IDirect3DSurface8* image = nullptr;
        // The back buffer is not locked itself: it is copied into a lockable image surface of the
        // same size and format, and that copy is read.
        if (SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image))) {
            if (SUCCEEDED(device->CopyRects(back, nullptr, 0, image, nullptr))) {
                D3DLOCKED_RECT locked{};
                if (SUCCEEDED(image->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                    // Width and height are set only after the lock succeeded, so a failure at any
                    // earlier step leaves empty() true.
                    width_ = int(desc.Width);
                    height_ = int(desc.Height);
                    pixels_.resize(std::size_t(width_) * height_);
                    for (int y = 0; y < height_; ++y) {
                        // Rows are stepped by Pitch rather than width times four, because locked
                        // rows may be padded. Each pixel is read as a 32-bit word with its top
                        // byte dropped, leaving 0xRRGGBB for a format such as X8R8G8B8.
                        const auto* row = reinterpret_cast<const std::uint32_t*>(
                            static_cast<const BYTE*>(locked.pBits) + std::size_t(y) * locked.Pitch);
                        for (int x = 0; x < width_; ++x) pixels_[std::size_t(y) * width_ + x] = row[x] & 0xFFFFFF;
                    }
                    image->UnlockRect();
                }
            }
            image->Release();
        }
        // This releases the reference GetBackBuffer added, on every path past the first check.
        back->Release();
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    // 0xRRGGBB; 0xFF000000 outside the buffer.
    std::uint32_t At(int x, int y) const {
        // Stored pixels are masked to 24 bits, so this value never equals one. For any 24-bit
        // colour, a rectangle reaching past the edge counts no outside pixels.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFF000000u;
        return pixels_[std::size_t(y) * width_ + x];
    }
    // Pixels of a rectangle [left, right) x [top, bottom) with colour c.
    int Count(int left, int top, int right, int bottom, std::uint32_t c) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += At(x, y) == c;
        return n;
    }
    // Pixels of a rectangle that are dark (each channel below 0x80).
    int CountDark(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::uint32_t p = At(x, y);
                // The first test keeps outside pixels from counting as dark. For example 0x404040
                // counts, but 0x408040 does not, since green 0x80 is not below 0x80.
                n += p < 0xFF000000u && ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
            }
        return n;
    }

    // Writes the pixels as a 24-bit BMP (for looking at a frame).
    bool SaveBmp(const wchar_t* path) const {
        if (empty()) return false;
        // Each BMP row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to
        // 16.
        const int stride = (width_ * 3 + 3) & ~3;
        BITMAPFILEHEADER fh{};
        // A negative height makes the BMP top-down, so rows are written in the buffer's order
        // starting at y 0.
        BITMAPINFOHEADER ih{sizeof(ih), width_, -height_, 1, 24};
        // 0x4D42 is "BM" stored as a little-endian word.
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof(fh) + sizeof(ih);
        fh.bfSize = fh.bfOffBits + DWORD(stride) * height_;
        HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        WriteFile(f, &fh, sizeof(fh), &written, nullptr);
        WriteFile(f, &ih, sizeof(ih), &written, nullptr);
        std::vector<BYTE> row(stride);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const std::uint32_t p = At(x, y);
                // 24-bit BMP pixels are blue, green, red in that order, which is the low byte of
                // 0xRRGGBB first.
                row[x * 3] = BYTE(p), row[x * 3 + 1] = BYTE(p >> 8), row[x * 3 + 2] = BYTE(p >> 16);
            }
            // The padding bytes past width*3 are never overwritten, so they stay zero from the
            // vector's initialisation.
            WriteFile(f, row.data(), stride, &written, nullptr);
        }
        CloseHandle(f);
        return true;
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Direct3D 8 from d3d8.dll (no import library), released on destruction.
class Direct3D {
public:
    Direct3D() {
        module_ = LoadLibraryW(L"d3d8.dll");
        using CreateFn = IDirect3D8*(WINAPI*)(UINT);
        // When the DLL or its export is missing, d3d_ stays null; TestDevice checks for that.
        if (module_)
            if (auto create = reinterpret_cast<CreateFn>(
                    reinterpret_cast<void*>(GetProcAddress(module_, "Direct3DCreate8"))))
                d3d_ = create(D3D_SDK_VERSION);
    }
    ~Direct3D() {
        if (d3d_) d3d_->Release();
    }
    Direct3D(const Direct3D&) = delete;
    Direct3D& operator=(const Direct3D&) = delete;
    IDirect3D8* get() const { return d3d_; }

private:
    HMODULE module_ = nullptr;
    IDirect3D8* d3d_ = nullptr;
};

// A windowed device with a back buffer of width x height on its own window.
class TestDevice {
public:
    TestDevice(int width, int height) {
        RECT r{0, 0, width, height};
        // This grows the rectangle to the window's outer size, so the client area matches the back
        // buffer of width x height.
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        hwnd_ = CreateWindowExW(0, L"STATIC", L"d3d", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        // The window exists even without Direct3D; device_ then stays null and operator bool is
        // false.
        if (!d3d_.get() || !hwnd_) return;
        D3DDISPLAYMODE mode{};
        if (FAILED(d3d_.get()->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return;
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        // A windowed Direct3D 8 device needs its back buffer in the display's current format.
        pp.BackBufferFormat = mode.Format;
        pp.BackBufferWidth = width;
        pp.BackBufferHeight = height;
        pp.hDeviceWindow = hwnd_;
        // On failure device_ stays null, which callers see through operator bool.
        d3d_.get()->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &pp, &device_);
    }
    // The device is released before its window goes; d3d_ is destroyed after this body runs.
    ~TestDevice() {
        if (device_) device_->Release();
        if (hwnd_) DestroyWindow(hwnd_);
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    IDirect3DDevice8* get() const { return device_; }
    IDirect3DDevice8* operator->() const { return device_; }
    explicit operator bool() const { return device_ != nullptr; }
    HWND window() const { return hwnd_; }

private:
    // d3d_ is declared before the other members, so it is constructed before the constructor body
    // uses it.
    Direct3D d3d_;
    HWND hwnd_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
};

}  // namespace svtest
