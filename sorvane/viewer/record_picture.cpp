#include "sorvane/viewer/record_picture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "sorvane/grid/grid.h"

namespace sorvane::viewer {
namespace {

constexpr UINT_PTR kTimer = 1;
constexpr UINT kTimerMs = 10;
constexpr const wchar_t* kWindowClass = L"SorvaneRecordPicture";

grid::DecodePool::Decoder g_decoder = nullptr;

// A top-down DIB of the decoded pixels, drawn over white.
rt::com::Ptr<IPicture> PictureOf(const rt::d3dx::DecodedImage& image) {
    if (image.width == 0 || image.height == 0 || image.pixels.size() < std::size_t(image.width) * image.height)
        return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = LONG(image.width);
    info.bmiHeader.biHeight = -LONG(image.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return {};
    }
    auto* out = static_cast<std::uint32_t*>(bits);
    const std::size_t count = std::size_t(image.width) * image.height;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = image.pixels[i], a = p >> 24;
        if (a == 0xFF) {
            out[i] = p;
            continue;
        }
        std::uint32_t q = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t c = (p >> shift) & 0xFF;
            q |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
        }
        out[i] = q;
    }
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof(desc);
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    rt::com::Ptr<IPicture> picture;
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, picture.PutVoid()))) {
        DeleteObject(bitmap);
        return {};
    }
    return picture;
}

bool RegisterWindowClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

}  // namespace

std::size_t RecordPictureByteLimit() { return grid::kDefaultCacheBudget - grid::kDefaultCacheBudget / 4; }

void UseRecordPictureDecoder(grid::DecodePool::Decoder decoder) { g_decoder = decoder; }

RecordPictureLoader::~RecordPictureLoader() {
    if (window_) DestroyWindow(window_);
    pool_.reset();
}

void RecordPictureLoader::Request(const std::wstring& path, std::uint32_t maxWidth, std::uint32_t maxHeight,
                                  Done done) {
    if (!pool_)
        pool_ = std::make_unique<grid::DecodePool>(1, RecordPictureByteLimit(),
                                                   g_decoder ? g_decoder : &rt::d3dx::DecodePictureAtSize);
    if (!window_ && RegisterWindowClass(&WindowProc)) {
        window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    if (!window_) throw std::runtime_error("no window for the picture's arrival");
    ++generation_;
    pool_->DropOlderThan(generation_);
    done_ = std::move(done);
    grid::DecodeJob job;
    job.generation = generation_;
    job.path = path;
    job.maxWidth = std::max<std::uint32_t>(1, maxWidth);
    job.maxHeight = std::max<std::uint32_t>(1, maxHeight);
    pool_->Submit({std::move(job)}, true);
    SetTimer(window_, kTimer, kTimerMs, nullptr);
}

void RecordPictureLoader::Cancel() {
    done_ = nullptr;
    if (!pool_) return;
    ++generation_;
    pool_->DropOlderThan(generation_);
    TakeResults();
}

LRESULT CALLBACK RecordPictureLoader::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp == kTimer)
        if (auto* self = reinterpret_cast<RecordPictureLoader*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
            self->TakeResults();
            return 0;
        }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void RecordPictureLoader::TakeResults() {
    std::vector<grid::DecodeResult> results = pool_->Take();
    RecordPicture arrived;
    bool ours = false;
    for (grid::DecodeResult& r : results) {
        if (r.job.generation == generation_ && done_) {
            ours = true;
            if (r.end == grid::DecodeEnd::Decoded && r.image) {
                arrived.picture = PictureOf(*r.image);
                arrived.pictureWidth = r.image->pictureWidth;
                arrived.pictureHeight = r.image->pictureHeight;
            }
        }
        r.image.reset();
        pool_->Release(r.reserved);
    }
    if (ours) {
        Done done = std::exchange(done_, nullptr);
        if (window_ && !done_) KillTimer(window_, kTimer);
        done(arrived);  // may request again
    } else if (!done_ && window_) {
        KillTimer(window_, kTimer);
    }
}

}  // namespace sorvane::viewer
