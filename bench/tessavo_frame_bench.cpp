// A full redraw of Tessavo's command button at 120 x 32 pixels (its ramp,
// caption, a 16 x 16 picture, the border and the window shape, shown in the
// window) beside a bare GDI baseline in the same run: one FillRect and one
// DrawText into a surface of the same size. Prints the medians in
// microseconds and the ratio. The goal: within 20x and under 1 ms.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <initguid.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/runtime/control/testctl/test_container.h"

#include "Tessavo_h.h"

namespace {

// Size of the button and of the baseline's surface; kRuns is how many timed calls each median is
// taken over.
constexpr int kWidth = 120, kHeight = 32;
constexpr int kRuns = 2000;

// Runs `once` 50 times untimed, then 2,000 times timed with the performance counter, turning ticks
// into microseconds. nth_element puts the value of index 1,000 in place without a full sort; for
// this even count that is the upper of the two middle values.
double Median(const std::function<void()>& once) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    for (int i = 0; i < 50; ++i) once();   // warm-up
    std::vector<double> us(kRuns);
    for (double& t : us) {
        QueryPerformanceCounter(&a);
        once();
        QueryPerformanceCounter(&b);
        t = static_cast<double>(b.QuadPart - a.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
    }
    std::nth_element(us.begin(), us.begin() + kRuns / 2, us.end());
    return us[kRuns / 2];
}

// FillRect and DrawText into a 32-bit image; with `window`, the image is
// then shown in it as a control shows its own (GetDC, BitBlt, ReleaseDC).
double Baseline(HWND window = nullptr) {
    BITMAPINFO bi{};
    // The negative height makes a top-down 32-bit DIB of 120 x 32 pixels.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = SelectObject(dc, dib);
    // The font and brush are made once, outside the timed call, so only the fill, the text and the
    // optional copy are measured.
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Sans Serif");
    HGDIOBJ oldFont = SelectObject(dc, font);
    HBRUSH brush = CreateSolidBrush(RGB(0xFB, 0xFB, 0xFB));
    // TRANSPARENT keeps DrawText from filling the box behind the caption.
    SetBkMode(dc, TRANSPARENT);
    const double t = Median([&] {
        RECT r{0, 0, kWidth, kHeight};
        FillRect(dc, &r, brush);
        DrawTextW(dc, L"Caption", -1, &r, DT_CENTER);
        if (window) {
            HDC target = GetDC(window);
            BitBlt(target, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
            ReleaseDC(window, target);
            // ValidateRect clears the pending paint, so the window does not repaint itself over
            // the copied image.
            ValidateRect(window, nullptr);
        }
        // GdiFlush makes GDI's batched calls run inside the timed span rather than after it.
        GdiFlush();
    });
    // The old objects are selected back before the font and bitmap are deleted.
    DeleteObject(brush);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBmp);
    DeleteObject(dib);
    DeleteDC(dc);
    return t;
}

// Fills a 16 x 16 bitmap with one colour and wraps it in a picture object. The bitmap is
// deselected first, and fOwn TRUE hands its ownership to the picture, which deletes it when
// released. pic stays null if creation fails.
IPictureDisp* Picture16() {
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    HBRUSH brush = CreateSolidBrush(RGB(200, 40, 40));
    RECT r{0, 0, 16, 16};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    PICTDESC pd{sizeof(pd), PICTYPE_BITMAP};
    pd.bmp.hbitmap = bmp;
    IPictureDisp* pic = nullptr;
    OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&pic));
    return pic;
}

}  // namespace

int main() {
    OleInitialize(nullptr);
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"Tessavo.ocx";
    // The control is loaded from the executable's folder, and its class factory is fetched through
    // DllGetClassObject directly, with no registration needed.
    HMODULE lib = LoadLibraryW(path.c_str());
    auto get = lib ? reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
                         reinterpret_cast<void*>(GetProcAddress(lib, "DllGetClassObject")))
                   : nullptr;
    IClassFactory* factory = nullptr;
    if (!get || FAILED(get(CLSID_nxCommand, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        std::fprintf(stderr, "FAILED: no nxCommand from %ls\n", path.c_str());
        return 1;
    }
    // The windowless baseline is taken before the control exists.
    const double base = Baseline();
    double redraw = 0, shown = 0;
    {
        testctl::Container box;
        rt::com::Ptr<_nxCommand> button;
        factory->CreateInstance(nullptr, IID__nxCommand, button.PutVoid());
        if (!button) {
            std::fprintf(stderr, "FAILED: the button was not made\n");
            return 1;
        }
        box.Site(button.get(), true);
        box.Activate({10, 10, 10 + kWidth, 10 + kHeight});
        IPictureDisp* pic = Picture16();
        // putref_Picture takes a Picture**, so the interface is passed through a local pointer;
        // the bench's own reference is dropped right after.
        Picture* p = pic;
        button->putref_Picture(&p);
        pic->Release();
        long gradient = Horizontal;
        button->put_BackGradient(reinterpret_cast<GradientConstants*>(&gradient));
        // Each timed call is a full redraw followed by GdiFlush, the same as the baseline.
        redraw = Median([&] {
            button->Refresh(VARIANT_TRUE);
            GdiFlush();
        });
        long hwnd = 0;
        button->get_hwnd(&hwnd);
        // The same baseline again, now copied into the button's own window, gives the shown
        // figure.
        shown = Baseline(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hwnd)));
        box.Close();
    }
    factory->Release();
    // A zero or negative median means the clock measured nothing.
    if (base <= 0 || redraw <= 0 || shown <= 0) {
        std::fprintf(stderr, "FAILED: nothing was measured\n");
        return 1;
    }
    std::printf("# Tessavo frame and buttons: nxCommand full redraw, %d x %d pixels, ramp and picture, median of %d\n",
                kWidth, kHeight, kRuns);
    std::printf("baseline FillRect+DrawText %8.1f us\n", base);
    std::printf("baseline shown in a window  %8.1f us\n", shown);
    std::printf("nxCommand Refresh           %8.1f us  (%.1fx the baseline; goal within 20x and under 1000 us)\n",
                redraw, redraw / base);
    OleUninitialize();
    return 0;
}
