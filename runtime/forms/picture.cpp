/*
 * Loads pictures for forms: files through the OLE picture loader, GDI+ formats into a 32-bit
 * premultiplied DIB, and URLs on a detached worker thread. A URL fetch gives a heap UrlJob to the
 * worker, which downloads into the cache and posts the job to a hidden message-only window.
 * NotifyProc then takes ownership, loads the file and calls the job's callback, unless the caller
 * has dropped the request token.
 */
#include "runtime/forms/picture.h"

#include <gdiplus.h>
#include <urlmon.h>

#include <memory>
#include <thread>
#include <vector>

#include "runtime/control/gdi.h"
#include "runtime/forms/system_function.h"
#include "runtime/forms/window_util.h"

namespace rt::forms {
namespace {

constexpr UINT kDoneMessage = WM_APP + 0x41;

// One URL fetch, owned by the worker until posted and then by NotifyProc.
struct UrlJob {
    std::wstring url;
    std::wstring file;  // downloaded copy, "" on failure
    std::function<void(IPicture*)> done;
    std::weak_ptr<void> request;  // expired: the caller cancelled
};

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kDoneMessage) {
        // Owns the posted job from here, so it is freed on every path, including a cancelled
        // request and a throwing callback.
        std::unique_ptr<UrlJob> job(reinterpret_cast<UrlJob*>(lp));
        if (job->request.expired()) return 0;
        const auto pic = job->file.empty() ? com::Ptr<IPicture>() : LoadPictureFile(job->file);
        try {
            if (job->done) job->done(pic.get());
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND NotifyWindow() {
    // Created once, on first use; its messages, and so every callback, arrive on the thread that
    // made that first call.
    static HWND hwnd = CreateHelperWindow(L"RtFormsPictureNotify", NotifyProc, 0, HWND_MESSAGE);
    return hwnd;
}

bool StartGdiplus() {
    // GdiplusStartup runs once in this static initialiser; a failure is remembered, and later
    // calls return false without retrying.
    static const bool ok = [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput in;
        return Gdiplus::GdiplusStartup(&token, &in, nullptr) == Gdiplus::Ok;
    }();
    return ok;
}

}  // namespace

std::wstring ProgramFolder() {
    std::vector<wchar_t> buf(MAX_PATH);
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        // GetModuleFileNameW returns the buffer size when it cut the path short, so only a smaller
        // count is complete; otherwise the buffer doubles, 260 to 520 and so on.
        if (n < buf.size()) {
            std::wstring p(buf.data(), n);
            return p.substr(0, p.find_last_of(L"\\/"));
        }
        buf.resize(buf.size() * 2);
    }
}

std::wstring ResolvePicturePath(const std::wstring& file, const std::wstring& base) {
    // A drive letter or a leading slash counts as absolute; e.g. "pics\a.bmp" with an empty base
    // becomes the program folder plus "\pics\a.bmp".
    const bool absolute = (file.size() > 1 && file[1] == L':') || (!file.empty() && (file[0] == L'\\' || file[0] == L'/'));
    if (absolute) return file;
    return (base.empty() ? ProgramFolder() : base) + L"\\" + file;
}

com::Ptr<IPicture> LoadPictureFile(const std::wstring& path) {
    com::Ptr<IPicture> pic;
    if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return pic;
    if (FAILED(OleLoadPicturePath(const_cast<LPOLESTR>(path.c_str()), nullptr, 0, 0, IID_IPicture, pic.PutVoid())))
        pic.Reset();
    return pic;
}

SIZE PictureSizePixels(IPicture* picture) {
    SIZE s{0, 0};
    if (!picture) return s;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    // HIMETRIC is hundredths of a millimetre, 2540 to the inch: a width of 2540 at 96 DPI gives 96
    // pixels.
    s.cx = MulDiv(w, control::ScreenDpiX(), 2540);
    s.cy = MulDiv(h, control::ScreenDpiY(), 2540);
    return s;
}

void RenderPicture(HDC dc, IPicture* picture, const RECT& dest) {
    if (!picture) return;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    // The source starts at y = h with height -h because HIMETRIC y runs upward; the picture comes
    // out upright, stretched to dest.
    picture->Render(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, h, w, -h,
                    nullptr);
}

HBITMAP LoadAlphaBitmap(const std::wstring& path, SIZE* size) {
    if (size) *size = SIZE{0, 0};
    if (!StartGdiplus() || path.empty()) return nullptr;
    Gdiplus::GpBitmap* bmp = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromFile(path.c_str(), &bmp) != Gdiplus::Ok || !bmp) return nullptr;
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bmp, &w);
    Gdiplus::DllExports::GdipGetImageHeight(bmp, &h);
    void* bits = nullptr;
    HBITMAP dib = control::CreateDib32(static_cast<int>(w), static_cast<int>(h), &bits);
    if (dib) {
        Gdiplus::BitmapData data{};
        data.Width = w;
        data.Height = h;
        // With the user-input-buffer flag, the lock uses the DIB's own memory, four bytes per
        // pixel, so GDI+ writes the converted pixels straight into it.
        data.Stride = static_cast<INT>(w * 4);
        data.PixelFormat = PixelFormat32bppPARGB;
        data.Scan0 = bits;
        Gdiplus::GpRect rect(0, 0, static_cast<INT>(w), static_cast<INT>(h));
        if (Gdiplus::DllExports::GdipBitmapLockBits(
                bmp, &rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
            Gdiplus::DllExports::GdipBitmapUnlockBits(bmp, &data);
            if (size) *size = SIZE{static_cast<LONG>(w), static_cast<LONG>(h)};
        } else {
            DeleteObject(dib);
            dib = nullptr;
        }
    }
    Gdiplus::DllExports::GdipDisposeImage(bmp);
    return dib;
}

std::shared_ptr<void> LoadPictureFromUrlAsync(const std::wstring& url, std::function<void(IPicture*)> done) {
    auto request = std::make_shared<int>(0);
    auto* job = new UrlJob{url, L"", std::move(done), request};
    HWND notify = NotifyWindow();
    try {
        std::thread([job, notify] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            wchar_t file[MAX_PATH] = {};
            const auto download =
                SystemFunction<decltype(URLDownloadToCacheFileW)>(L"urlmon.dll", "URLDownloadToCacheFileW");
            // The function is looked up by name at run time; when it is not found, the file stays
            // empty and the callback gets null.
            if (download && SUCCEEDED(download(nullptr, job->url.c_str(), file, MAX_PATH, 0, nullptr)))
                job->file = file;
            CoUninitialize();
            // If the post fails, nothing else owns the job, so the worker frees it and no callback
            // runs.
            if (!PostMessageW(notify, kDoneMessage, 0, reinterpret_cast<LPARAM>(job))) delete job;
        }).detach();
    } catch (...) {
        // When the thread cannot start, the job is posted with an empty file, so the callback
        // still runs, with null.
        PostMessageW(notify, kDoneMessage, 0, reinterpret_cast<LPARAM>(job));
    }
    return request;
}

}  // namespace rt::forms
