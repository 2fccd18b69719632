#include "runtime/d3dx/image.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include "runtime/com/ptr.h"

namespace rt::d3dx {

namespace {

// Joins a multithreaded apartment for the call when the thread has none.
class ApartmentForCall {
public:
    ApartmentForCall() : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ApartmentForCall() {
        if (joined_) CoUninitialize();
    }

private:
    bool joined_;
};

}  // namespace

std::optional<DecodedImage> DecodePictureFile(const std::wstring& path, const TextureLimits& limits) {
    try {
        ApartmentForCall apartment;
        rt::com::Ptr<IWICImagingFactory> factory;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.PutVoid())))
            return std::nullopt;
        rt::com::Ptr<IWICBitmapDecoder> decoder;
        if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand, decoder.Put())))
            return std::nullopt;
        rt::com::Ptr<IWICBitmapFrameDecode> frame;
        if (FAILED(decoder->GetFrame(0, frame.Put()))) return std::nullopt;
        UINT w = 0, h = 0;
        if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0) return std::nullopt;

        const TextureFit fit = FitTexture(w, h, limits);
        rt::com::Ptr<IWICBitmapSource> source(frame.get());
        if (fit.Resampled(w, h)) {
            rt::com::Ptr<IWICBitmapScaler> scaler;
            if (FAILED(factory->CreateBitmapScaler(scaler.Put())) ||
                FAILED(scaler->Initialize(source.get(), fit.contentWidth, fit.contentHeight,
                                          WICBitmapInterpolationModeFant)))
                return std::nullopt;
            source = rt::com::Ptr<IWICBitmapSource>(scaler.get());
        }
        rt::com::Ptr<IWICFormatConverter> converter;
        if (FAILED(factory->CreateFormatConverter(converter.Put())) ||
            FAILED(converter->Initialize(source.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                         nullptr, 0.0, WICBitmapPaletteTypeCustom)))
            return std::nullopt;

        DecodedImage image;
        image.pictureWidth = w;
        image.pictureHeight = h;
        image.width = fit.contentWidth;
        image.height = fit.contentHeight;
        image.pixels.resize(std::size_t(image.width) * image.height);
        const UINT stride = image.width * 4;
        if (FAILED(converter->CopyPixels(nullptr, stride, stride * image.height,
                                         reinterpret_cast<BYTE*>(image.pixels.data()))))
            return std::nullopt;
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace rt::d3dx
