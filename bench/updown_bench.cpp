// Redraw time of one nxUpDown (Refresh: the whole face drawn and shown), in
// both layouts and with a half idle, hovered and pressed, beside a bare GDI
// baseline in the same run: one FillRect and one DrawText into a surface of
// the same size. Prints the median of many redraws in microseconds and the
// ratio to the baseline, and what the copy of an image to the window costs
// by itself.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "runtime/com/ptr.h"
#include "tests/runtime/control/testctl/test_container.h"

#include "Tessavo_h.h"

namespace {

// The number of timed calls per median; Median also reads its middle element by this count.
constexpr int kRuns = 2000;
const CLSID kUpDown = {0xD61D10CE, 0xE5B1, 0x4DF2, {0xBE, 0x8C, 0x74, 0xCE, 0x3A, 0x21, 0x31, 0xE3}};
const IID kUpDownItf = {0xADB28CE8, 0x9A99, 0x4C76, {0x90, 0x62, 0x5E, 0x73, 0xE5, 0x72, 0xF0, 0x3D}};

// Microseconds of one call: 50 untimed warm-up calls, then kRuns timed ones.
double Median(const std::function<void()>& once) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    for (int i = 0; i < 50; ++i) once();  // warm-up
    std::vector<double> us(kRuns);
    for (double& t : us) {
        QueryPerformanceCounter(&a);
        once();
        QueryPerformanceCounter(&b);
        t = static_cast<double>(b.QuadPart - a.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
    }
    // nth_element places the middle value without a full sort. With 2000 runs that is index 1000,
    // the upper of the two middle values.
    std::nth_element(us.begin(), us.begin() + kRuns / 2, us.end());
    return us[kRuns / 2];
}

// The GDI reference: one FillRect and one centred DrawText of "50" into a 32-bit memory surface of
// the layout's size.
double Baseline(int width, int height) {
    BITMAPINFO bi{};
    // A negative height makes the DIB top-down.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = SelectObject(dc, dib);
    // The negative height asks for an 11-pixel character height rather than cell height.
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    // A transparent background keeps DrawText from filling behind the text, so only FillRect
    // paints the face.
    SetBkMode(dc, TRANSPARENT);
    const double t = Median([&] {
        RECT r{0, 0, width, height};
        FillRect(dc, &r, brush);
        DrawTextW(dc, L"50", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // GdiFlush makes batched GDI calls finish inside the timed interval; the control's redraw
        // below does the same.
        GdiFlush();
    });
    // The font and bitmap are selected out of the DC before they are deleted.
    DeleteObject(brush);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBmp);
    DeleteObject(dib);
    DeleteDC(dc);
    return t;
}

// Makes the control from the module's class factory. Returns null when the export is missing or
// either call fails.
rt::com::Ptr<IUnknown> Create(HMODULE library) {
    auto get = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    rt::com::Ptr<IClassFactory> factory;
    rt::com::Ptr<IUnknown> unknown;
    if (get && SUCCEEDED(get(kUpDown, IID_IClassFactory, factory.PutVoid())))
        factory->CreateInstance(nullptr, IID_IUnknown, unknown.PutVoid());
    return unknown;
}

}  // namespace

int main() {
    OleInitialize(nullptr);
    // Loaded by plain name, so the usual DLL search order applies.
    const HMODULE library = LoadLibraryW(L"Tessavo.ocx");
    if (!library) {
        std::printf("Tessavo.ocx did not load\n");
        return 1;
    }
    struct Size {
        const char* name;
        int width, height;
        Direction direction;
        POINT first, second;
    } sizes[] = {{"upright 17 x 34", 17, 34, Up_Down, {8, 8}, {8, 26}},
                 {"side by side 34 x 17", 34, 17, Left_Right, {8, 8}, {26, 8}}};
    std::printf("nxUpDown redraw (Refresh), median of %d (microseconds)\n", kRuns);
    int measured = 0;
    double worst = 0;
    for (const Size& s : sizes) {
        const double base = Baseline(s.width, s.height);
        testctl::Container box;
        rt::com::Ptr<IUnknown> unknown = Create(library);
        if (!unknown) {
            std::printf("no nxUpDown\n");
            return 1;
        }
        box.Site(unknown.get(), true);
        // Activated at the layout's width and height, 10 pixels in from the container's corner.
        box.Activate({10, 10, 10 + s.width, 10 + s.height});
        rt::com::Ptr<_nxUpDown> spin = unknown.As<_nxUpDown>(kUpDownItf);
        Direction d = s.direction;
        spin->put_Direction(&d);
        long h = 0;
        spin->get_hwnd(&h);
        // The handle comes back as a long and is widened back to a window handle.
        const HWND hwnd = reinterpret_cast<HWND>(static_cast<LONG_PTR>(h));
        auto redraw = [&] {
            spin->Refresh();
            GdiFlush();
        };
        // What showing the image costs by itself: the window's DC, one copy.
        const double present = Median([&] {
            // Copies the window's DC onto itself. ValidateRect drops any pending paint so it does
            // not run later inside another measurement.
            HDC wdc = GetDC(hwnd);
            BitBlt(wdc, 0, 0, s.width, s.height, wdc, 0, 0, SRCCOPY);
            ReleaseDC(hwnd, wdc);
            ValidateRect(hwnd, nullptr);
            GdiFlush();
        });
        const double idle = Median(redraw);
        // Order matters: the move makes the hovered state and the press the pressed state, and
        // each is measured after its message.
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(s.first.x, s.first.y));
        const double hovered = Median(redraw);
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(s.first.x, s.first.y));
        const double pressed = Median(redraw);
        // The button is released before the next layout's control is made.
        SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(s.first.x, s.first.y));
        measured += 3;
        worst = std::max({worst, idle, hovered, pressed});
        std::printf("%-22s baseline FillRect+DrawText %6.1f, copy to the window alone %6.1f\n", s.name, base,
                    present);
        std::printf("    idle %7.1f (%4.1fx)  hovered %7.1f (%4.1fx)  pressed %7.1f (%4.1fx)\n", idle, idle / base,
                    hovered, hovered / base, pressed, pressed / base);
        // The interfaces are released before the container closes.
        spin.Reset();
        unknown.Reset();
        box.Close();
    }
    // Fails when no layout produced a positive redraw time.
    if (measured == 0 || worst <= 0) {
        std::printf("nothing was measured\n");
        return 1;
    }
    std::printf("slowest redraw %.1f us\n", worst);
    OleUninitialize();
    return 0;
}
