// Picture files for tests and benchmarks, written through WIC: BMP, PNG,
// JPEG or TIFF from a pixel function.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace svtest {

enum class PictureKind { Bmp, Png, Jpeg, Tiff };

// One frame being encoded into a file: Open makes the factory, stream,
// encoder and frame of the given size; the destructor releases them.
class PictureEncoder {
public:
    // The destructor releases in the reverse order Open creates these objects, and skips any
    // pointer Open never reached, so it also cleans up after an Open that failed partway.
    PictureEncoder() = default;
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;
    ~PictureEncoder() {
        if (options) options->Release();
        if (frame) frame->Release();
        if (encoder) encoder->Release();
        if (stream) stream->Release();
        if (factory) factory->Release();
    }

    // Each step runs only if the one before succeeded, so a failure stops the chain and leaves the
    // later members null. The frame is initialised with the encoder's default options, untouched.
    // After a true result the caller must set the pixel format and write the pixels before calling
    // Commit.
    bool Open(const std::wstring& path, const GUID& container, int width, int height) {
        return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
               SUCCEEDED(factory->CreateStream(&stream)) &&
               SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
               SUCCEEDED(factory->CreateEncoder(container, nullptr, &encoder)) &&
               SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
               SUCCEEDED(encoder->CreateNewFrame(&frame, &options)) && SUCCEEDED(frame->Initialize(options)) &&
               SUCCEEDED(frame->SetSize(width, height));
    }

    // Call this only after Open returned true, because it uses frame and encoder without checking
    // them. The frame is committed before the encoder, which finishes the file.
    bool Commit() { return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit()); }

    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
};

// Writes a width x height picture whose pixel (x, y) is colour(x, y) as
// 0xAARRGGBB. Returns false when WIC fails.
inline bool WritePicture(const std::wstring& path, int width, int height, PictureKind kind,
                         const std::function<std::uint32_t(int, int)>& colour) {
    // Rows run from the top and pixel (x, y) sits at y * width + x; a 3 x 2 picture fills six
    // entries.
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[std::size_t(y) * width + x] = colour(x, y);
    // Any kind that is not Bmp, Png or Tiff becomes JPEG.
    const GUID container = kind == PictureKind::Bmp   ? GUID_ContainerFormatBmp
                           : kind == PictureKind::Png ? GUID_ContainerFormatPng
                           : kind == PictureKind::Tiff ? GUID_ContainerFormatTiff
                                                      : GUID_ContainerFormatJpeg;
    bool ok = false;
    PictureEncoder out;
    if (out.Open(path, container, width, height)) {
        IWICBitmapFrameEncode* frame = out.frame;
        // This is only a request: SetPixelFormat may swap in the nearest format the encoder
        // supports, which is why the result is checked below and not the return value.
        WICPixelFormatGUID format = kind == PictureKind::Png ? GUID_WICPixelFormat32bppBGRA
                                                              : GUID_WICPixelFormat24bppBGR;
        frame->SetPixelFormat(&format);
        const bool alpha = IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA);
        const bool bgr24 = IsEqualGUID(format, GUID_WICPixelFormat24bppBGR);
        // When the encoder settles on some other format, nothing is written and the function
        // returns false.
        if (alpha || bgr24) {
            // 24-bit rows are padded to a multiple of 4 bytes, so a width of 5 gives 15 bytes,
            // rounded up to 16. 32-bit rows need no padding.
            const UINT stride = alpha ? width * 4 : (width * 3 + 3) & ~3u;
            std::vector<BYTE> rows(std::size_t(stride) * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t p = pixels[std::size_t(y) * width + x];
                    BYTE* d = rows.data() + std::size_t(y) * stride + x * (alpha ? 4 : 3);
                    // In 0xAARRGGBB the low byte is blue, so 0x00112233 is stored as 0x33, 0x22,
                    // 0x11 in BGR order.
                    d[0] = BYTE(p), d[1] = BYTE(p >> 8), d[2] = BYTE(p >> 16);
                    // Only the PNG path keeps alpha; the 24-bit formats drop the top byte.
                    if (alpha) d[3] = BYTE(p >> 24);
                }
            // All rows go out in one WritePixels call, and the buffer size passed is stride *
            // height.
            ok = SUCCEEDED(frame->WritePixels(height, stride, UINT(rows.size()), rows.data())) && out.Commit();
        }
    }
    return ok;
}

// A picture of one colour.
inline bool WriteSolidPicture(const std::wstring& path, int width, int height, std::uint32_t argb,
                              PictureKind kind = PictureKind::Bmp) {
    // The lambda ignores the position, so every pixel gets argb.
    return WritePicture(path, width, height, kind, [argb](int, int) { return argb; });
}

// A large PNG written strip by strip (never whole in memory): 24-bit, a
// gradient of the position.
inline bool WriteHugePicture(const std::wstring& path, int width, int height) {
    bool ok = false;
    PictureEncoder out;
    if (out.Open(path, GUID_ContainerFormatPng, width, height)) {
        IWICBitmapFrameEncode* frame = out.frame;
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        frame->SetPixelFormat(&format);
        const UINT stride = (UINT(width) * 3 + 3) & ~3u;
        // The buffer holds at most 64 rows, so memory stays at stride * 64 whatever the height.
        const int strip = 64;
        std::vector<BYTE> rows(std::size_t(stride) * strip);
        // The loop runs and Commit is reached only when the encoder accepted 24-bit BGR.
        ok = IsEqualGUID(format, GUID_WICPixelFormat24bppBGR);
        for (int y = 0; ok && y < height; y += strip) {
            // The last strip may be short: a height of 150 gives strips of 64, 64 and 22 rows.
            const int n = std::min(strip, height - y);
            for (int r = 0; r < n; ++r)
                for (int x = 0; x < width; ++x) {
                    BYTE* d = rows.data() + std::size_t(r) * stride + std::size_t(x) * 3;
                    // Blue follows the column and green the row, both wrapping every 256 pixels;
                    // red is fixed at 0x80.
                    d[0] = BYTE(x), d[1] = BYTE(y + r), d[2] = 0x80;
                }
            // Repeated WritePixels calls append rows after those already written, n rows and
            // stride * n bytes each time.
            ok = SUCCEEDED(frame->WritePixels(UINT(n), stride, stride * UINT(n), rows.data()));
        }
        // Commit runs only if every strip was written.
        ok = ok && out.Commit();
    }
    return ok;
}

}  // namespace svtest
