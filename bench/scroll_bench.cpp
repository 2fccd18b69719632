// Tessavo's vertical scroll bar: the time of a full redraw at 17 x 200
// pixels beside a bare GDI baseline of the same size in the same run (one
// FillRect and one DrawText), and the CPU time per pointer move of a thumb
// dragged over the whole track of a bar with Max 1,000,000. The goals: the
// redraw within 20x of the baseline and under 1 ms; under 1 ms of CPU per
// move. Fails when it measured nothing.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "runtime/com/ptr.h"
#include "tests/runtime/control/testctl/test_container.h"

#include "Tessavo_h.h"

namespace {

constexpr int kWidth = 17, kHeight = 200;
constexpr int kRuns = 2000;
const CLSID kVScroll = {0x340E898B, 0xFC2D, 0x4148, {0x95, 0x96, 0x1F, 0x46, 0xFE, 0xC5, 0xE2, 0x9D}};
const IID kVScrollItf = {0x156FC28E, 0xA776, 0x4EFA, {0xB6, 0x41, 0x0B, 0x30, 0xFC, 0xCD, 0xC0, 0xDF}};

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

double Baseline() {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = SelectObject(dc, dib);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    const double t = Median([&] {
        RECT r{0, 0, kWidth, kHeight};
        FillRect(dc, &r, brush);
        DrawTextW(dc, L"50", -1, &r, DT_CENTER);
        GdiFlush();
    });
    DeleteObject(brush);
    SelectObject(dc, oldBmp);
    DeleteObject(dib);
    DeleteDC(dc);
    return t;
}

// The same, then shown in a window of that size as a control shows its
// image (the window's DC, one BitBlt): what presenting costs here.
double BaselineShown(HWND window) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = SelectObject(dc, dib);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    const double t = Median([&] {
        RECT r{0, 0, kWidth, kHeight};
        FillRect(dc, &r, brush);
        DrawTextW(dc, L"50", -1, &r, DT_CENTER);
        HDC target = GetDC(window);
        BitBlt(target, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
        ReleaseDC(window, target);
        GdiFlush();
    });
    DeleteObject(brush);
    SelectObject(dc, oldBmp);
    DeleteObject(dib);
    DeleteDC(dc);
    return t;
}

double ThreadCpuSeconds() {
    FILETIME c, e, k, u;
    GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u);
    auto s = [](FILETIME t) { return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7; };
    return s(k) + s(u);
}

// A bar of the library, in the test container, made through its factory.
struct HostedBar {
    testctl::Container box;
    rt::com::Ptr<_nxVScroll> bar;
    HWND hwnd = nullptr;
    HostedBar(HMODULE lib, RECT pos) {
        auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
            reinterpret_cast<void*>(GetProcAddress(lib, "DllGetClassObject")));
        rt::com::Ptr<IClassFactory> factory;
        rt::com::Ptr<IUnknown> unk;
        if (!get || FAILED(get(kVScroll, IID_IClassFactory, factory.PutVoid()))) return;
        factory->CreateInstance(nullptr, IID_IUnknown, unk.PutVoid());
        if (!unk) return;
        box.Site(unk.get(), true);
        box.Activate(pos);
        bar = unk.As<_nxVScroll>(kVScrollItf);
        long h = 0;
        if (bar) bar->get_hwnd(&h);
        hwnd = reinterpret_cast<HWND>(static_cast<LONG_PTR>(h));
    }
};

CY Whole(long long n) {
    CY c;
    c.int64 = n * 10000;
    return c;
}

}  // namespace

int main() {
    OleInitialize(nullptr);
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path = path.substr(0, path.rfind(L'\\') + 1) + L"Tessavo.ocx";
    HMODULE lib = LoadLibraryW(path.c_str());
    int status = 0;
    {
        const double base = Baseline();
        HostedBar tall(lib, {10, 10, 10 + kWidth, 10 + kHeight});
        if (!tall.bar || !tall.hwnd) {
            std::printf("no scroll bar could be made: nothing measured\n");
            return 1;
        }
        const double redraw = Median([&] {
            tall.bar->Refresh();
            GdiFlush();
        });
        std::printf("Tessavo scroll bars: redraw of nxVScroll, %d x %d pixels, median of %d (microseconds)\n",
                    kWidth, kHeight, kRuns);
        HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                     tall.box.window(), nullptr, nullptr, nullptr);
        const double shown = BaselineShown(plain);
        DestroyWindow(plain);
        std::printf("baseline FillRect+DrawText %9.1f\n", base);
        std::printf("the same shown in a window %9.1f\n", shown);
        std::printf("nxVScroll full redraw      %9.1f (%.1fx the baseline, %.1fx the shown baseline)\n", redraw,
                    redraw / base, redraw / shown);

        // The drag: a bar 600 pixels long, Max 1,000,000, the thumb taken at
        // its top and moved one pixel at a time to the end and back.
        HostedBar drag(lib, {10, 10, 10 + kWidth, 610});
        if (!drag.bar) return 1;
        CY max = Whole(1000000), zero = Whole(0);
        drag.bar->put_Max(&max);
        drag.bar->put_Value(&zero);
        const int top = 19, bottom = 600 - 20;
        long moves = 0;
        bool reachedMax = false, reachedMin = false;
        const double cpu0 = ThreadCpuSeconds(), wall0 = static_cast<double>(GetTickCount());
        for (int pass = 0; pass < 10; ++pass) {
            SendMessageW(drag.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, top));
            for (int y = top + 1; y <= bottom; ++y, ++moves)
                SendMessageW(drag.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, y));
            CY v{};
            drag.bar->get_Value(&v);
            reachedMax |= v.int64 == max.int64;
            for (int y = bottom - 1; y >= top; --y, ++moves)
                SendMessageW(drag.hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, y));
            drag.bar->get_Value(&v);
            reachedMin |= v.int64 == 0;
        }
        const double cpu = ThreadCpuSeconds() - cpu0, wall = (GetTickCount() - wall0) / 1000.0;
        if (moves == 0 || !reachedMax || !reachedMin) {
            std::printf("the drag did not run over the whole track: nothing measured\n");
            status = 1;
        } else {
            std::printf("thumb drag, Max 1,000,000, %ld moves: %.1f us CPU per move (%.1f us wall)\n", moves,
                        cpu * 1e6 / moves, wall * 1e6 / moves);
        }
    }
    FreeLibrary(lib);
    OleUninitialize();
    return status;
}
