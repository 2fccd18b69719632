/*
 * Decodes picture files through WIC into top-down 32-bit BGRA pixel arrays at a size chosen by the
 * caller. Decode is the shared path. It checks the file with PictureFileSound, joins an apartment
 * and opens the first frame, then asks the target callback for the output size. It prefers the
 * decoder's own scaling through DecoderScaled, converts to BGRA with AsBgra, and then either
 * copies rows in strips of 64 or hands a row reader to AverageDown. DecodePictureAtSize and
 * DecodePictureFile differ only in their target callback.
 */
#include "runtime/d3dx/image.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <functional>

#include "runtime/com/ptr.h"
#include "runtime/control/properties.h"

namespace rt::d3dx {

namespace {

// The decoder's own scaling (JPEG decoders offer it; MinGW's headers lack
// the interface).
struct __declspec(uuid("3B16811B-6A43-4ec9-B713-3D5A0C13B940")) ISourceTransform : public IUnknown {
    // Calls go through the vtable by slot, so these methods must stay in the interface's declared
    // order.
    virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                                 WICPixelFormatGUID* format, WICBitmapTransformOptions transform,
                                                 UINT stride, UINT bufferSize, BYTE* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) = 0;
};
// The same identifier as the uuid attribute above, written out so it can be passed to
// QueryInterface.
constexpr IID kIidSourceTransform = {0x3B16811B, 0x6A43, 0x4ec9, {0xB7, 0x13, 0x3D, 0x5A, 0x0C, 0x13, 0xB9, 0x40}};

// Joins a multithreaded apartment for the call when the thread has none.
class ApartmentForCall {
public:
    // When the thread already has a single-threaded apartment, CoInitializeEx fails, joined_ stays
    // false and nothing is undone; S_FALSE (already initialised) passes SUCCEEDED and so gets its
    // matching CoUninitialize.
    ApartmentForCall() : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ApartmentForCall() {
        if (joined_) CoUninitialize();
    }

private:
    bool joined_;
};

// Returns an empty pointer when no converter can be made or it cannot convert from the source's
// format; Decode treats that as not a picture.
rt::com::Ptr<IWICBitmapSource> AsBgra(IWICImagingFactory* factory, IWICBitmapSource* source) {
    rt::com::Ptr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return {};
    return rt::com::Ptr<IWICBitmapSource>(converter.get());
}

// When the decoder scales by itself: the picture at the smallest size it
// offers that is not below outW x outH, as a bitmap in memory.
rt::com::Ptr<IWICBitmapSource> DecoderScaled(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, UINT w,
                                             UINT h, UINT outW, UINT outH, UINT& scaledW, UINT& scaledH) {
    rt::com::Ptr<ISourceTransform> transform;
    if (FAILED(frame->QueryInterface(kIidSourceTransform, transform.PutVoid())) || !transform) return {};
    // GetClosestSize adjusts cw and ch in place, starting from the wanted size.
    UINT cw = outW, ch = outH;
    // The offered size is taken only if it covers the target on both sides, stays within the
    // picture and actually shrinks it; for a 4000x3000 picture wanted at 600x450, an offer of
    // 1000x750 passes and AverageDown later reduces it to 600x450.
    if (FAILED(transform->GetClosestSize(&cw, &ch)) || cw < outW || ch < outH || cw > w || ch > h ||
        (cw == w && ch == h))
        return {};
    // The requested format is only a starting value; GetClosestPixelFormat replaces it with the
    // format CopyPixels will actually write.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(transform->GetClosestPixelFormat(&format))) return {};
    rt::com::Ptr<IWICComponentInfo> info;
    rt::com::Ptr<IWICPixelFormatInfo> formatInfo;
    UINT bits = 0;
    if (FAILED(factory->CreateComponentInfo(format, info.Put())) ||
        FAILED(info->QueryInterface(IID_IWICPixelFormatInfo, formatInfo.PutVoid())) ||
        FAILED(formatInfo->GetBitsPerPixel(&bits)) || bits == 0)
        return {};
    // Rows are padded to a multiple of 4 bytes: 1000 pixels at 24 bits gives (24000 + 31) / 32 * 4
    // = 3000 bytes, and 3 pixels at 24 bits gives 12 rather than 9.
    const UINT stride = (cw * bits + 31) / 32 * 4;
    std::vector<BYTE> pixels(std::size_t(stride) * ch);
    if (FAILED(transform->CopyPixels(nullptr, cw, ch, &format, WICBitmapTransformRotate0, stride,
                                     UINT(pixels.size()), pixels.data())))
        return {};
    // The vector is freed on return, so the bitmap must hold the copy that CreateBitmapFromMemory
    // makes of it.
    rt::com::Ptr<IWICBitmap> bitmap;
    if (FAILED(factory->CreateBitmapFromMemory(cw, ch, format, stride, UINT(pixels.size()), pixels.data(),
                                               bitmap.Put())))
        return {};
    // The outputs are written only on success, so on any earlier return the caller's sourceW x
    // sourceH keeps the picture's own size.
    scaledW = cw, scaledH = ch;
    return rt::com::Ptr<IWICBitmapSource>(bitmap.get());
}

// target receives the picture's size and writes the output size. Every failure leaves the status
// NotAPicture; only a stop seen with cancel set becomes Cancelled.
DecodeOutcome Decode(const std::wstring& path, const std::function<void(UINT, UINT, UINT&, UINT&)>& target,
                     const std::atomic<bool>* cancel) {
    DecodeOutcome outcome;
    try {
        // A bitmap whose header lies about its data is not a picture.
        if (!rt::control::PictureFileSound(path)) return outcome;
        // Declared before every COM pointer, so those pointers are released before CoUninitialize
        // runs in its destructor.
        ApartmentForCall apartment;
        rt::com::Ptr<IWICImagingFactory> factory;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.PutVoid())))
            return outcome;
        rt::com::Ptr<IWICBitmapDecoder> decoder;
        if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand, decoder.Put())))
            return outcome;
        rt::com::Ptr<IWICBitmapFrameDecode> frame;
        // Only the first frame is decoded.
        if (FAILED(decoder->GetFrame(0, frame.Put()))) return outcome;
        UINT w = 0, h = 0;
        if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0) return outcome;
        UINT outW = 0, outH = 0;
        target(w, h, outW, outH);
        // A zero side from target means there is nothing to decode.
        if (outW == 0 || outH == 0) return outcome;

        UINT sourceW = w, sourceH = h;
        // Decoder scaling is tried only when a side shrinks; if it declines, the frame itself is
        // read at w x h.
        rt::com::Ptr<IWICBitmapSource> source =
            (outW < w || outH < h) ? DecoderScaled(factory.get(), frame.get(), w, h, outW, outH, sourceW, sourceH)
                                   : rt::com::Ptr<IWICBitmapSource>();
        if (!source) source = rt::com::Ptr<IWICBitmapSource>(frame.get());
        rt::com::Ptr<IWICBitmapSource> bgra = AsBgra(factory.get(), source.get());
        if (!bgra) return outcome;

        DecodedImage image;
        image.pictureWidth = w;
        image.pictureHeight = h;
        image.width = outW;
        image.height = outH;
        image.pixels.resize(std::size_t(outW) * outH);
        // Reads count rows from row y of the BGRA source into buffer, packed at sourceW * 4 bytes
        // per row; both branches below read through it.
        const auto rows = [&](std::uint32_t y, std::uint32_t count, std::uint32_t* buffer) {
            const WICRect rect{0, INT(y), INT(sourceW), INT(count)};
            return SUCCEEDED(bgra->CopyPixels(&rect, sourceW * 4, sourceW * 4 * count,
                                              reinterpret_cast<BYTE*>(buffer)));
        };
        bool done;
        // Same size: a straight copy in strips of 64 rows, checking cancel before each strip; for
        // outH = 150 the strips start at 0, 64 and 128 and hold 64, 64 and 22 rows.
        if (sourceW == outW && sourceH == outH) {
            done = true;
            for (UINT y = 0; done && y < outH; y += 64) {
                if (cancel && cancel->load(std::memory_order_relaxed)) done = false;
                else done = rows(y, std::min<UINT>(64, outH - y), image.pixels.data() + std::size_t(y) * outW);
            }
        } else {
            // Otherwise AverageDown reduces sourceW x sourceH to outW x outH through rows; a false
            // result is handled like a failed strip.
            done = AverageDown(sourceW, sourceH, outW, outH, image.pixels.data(), rows, cancel);
        }
        if (!done) {
            // A stop while cancel is set counts as cancelled; any other stop counts as not a
            // picture.
            if (cancel && cancel->load()) outcome.status = DecodeStatus::Cancelled;
            return outcome;
        }
        outcome.status = DecodeStatus::Decoded;
        outcome.image = std::move(image);
        return outcome;
    } catch (...) {
        outcome.image.reset();
        outcome.status = DecodeStatus::NotAPicture;
        return outcome;
    }
}

}  // namespace

DecodeOutcome DecodePictureAtSize(const std::wstring& path, std::uint32_t maxWidth, std::uint32_t maxHeight,
                                  const std::atomic<bool>* cancel) {
    return Decode(
        path,
        [&](UINT w, UINT h, UINT& outW, UINT& outH) {
            outW = std::min<UINT>(w, maxWidth);
            outH = std::min<UINT>(h, maxHeight);
        },
        cancel);
}

std::optional<DecodedImage> DecodePictureFile(const std::wstring& path, const TextureLimits& limits) {
    // With no cancel flag, only Decoded or NotAPicture can come back; any failure shows up as an
    // empty optional.
    DecodeOutcome outcome = Decode(
        path,
        [&](UINT w, UINT h, UINT& outW, UINT& outH) {
            const TextureFit fit = FitTexture(w, h, limits);
            outW = fit.contentWidth;
            outH = fit.contentHeight;
        },
        nullptr);
    return std::move(outcome.image);
}

std::optional<PictureHeader> ReadPictureFileHeader(const std::wstring& path) {
    // Opened with all sharing modes, so other readers, writers and deleters of the file are not
    // blocked.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    // Each read is positioned through OVERLAPPED offsets on the synchronous handle; a failed read
    // reports 0 bytes, which the header parser treats as a short read.
    const auto read = [file](std::uint64_t offset, void* buffer, std::size_t size) -> std::size_t {
        OVERLAPPED at{};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD got = 0;
        return ReadFile(file, buffer, DWORD(size), &got, &at) ? got : 0;
    };
    std::optional<PictureHeader> header;
    // An exception from the parser yields no header, and the handle is closed either way.
    try {
        header = ReadPictureHeader(read);
    } catch (...) {
    }
    CloseHandle(file);
    return header;
}

}  // namespace rt::d3dx
