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

#include "bench/gdi_baseline.h"
#include "tests/runtime/control/testctl/test_container.h"

#include "Tessavo_h.h"

namespace {

constexpr int kWidth = 120, kHeight = 32;
constexpr int kRuns = 2000;


// FillRect and DrawText into a 32-bit image; with `window`, the image is
// then shown in it as a control shows its own (GetDC, BitBlt, ReleaseDC).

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
    HMODULE lib = LoadLibraryW(path.c_str());
    auto get = lib ? reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
                         reinterpret_cast<void*>(GetProcAddress(lib, "DllGetClassObject")))
                   : nullptr;
    IClassFactory* factory = nullptr;
    if (!get || FAILED(get(CLSID_nxCommand, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
        std::fprintf(stderr, "FAILED: no nxCommand from %ls\n", path.c_str());
        return 1;
    }
    const double base = bench::BaselineMicros({kWidth, kHeight, L"Caption", RGB(0xFB, 0xFB, 0xFB), L"MS Sans Serif"});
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
        Picture* p = pic;
        button->putref_Picture(&p);
        pic->Release();
        long gradient = Horizontal;
        button->put_BackGradient(reinterpret_cast<GradientConstants*>(&gradient));
        redraw = bench::MedianMicros([&] {
            button->Refresh(VARIANT_TRUE);
            GdiFlush();
        });
        long hwnd = 0;
        button->get_hwnd(&hwnd);
        shown = bench::BaselineMicros({kWidth, kHeight, L"Caption", RGB(0xFB, 0xFB, 0xFB), L"MS Sans Serif", DT_CENTER, reinterpret_cast<HWND>(static_cast<LONG_PTR>(hwnd))});
        box.Close();
    }
    factory->Release();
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
