// Redraw time of the RadeVuvadi button at 120 x 40 pixels in each face,
// beside a bare GDI baseline in the same run: one FillRect and one DrawText
// into a surface of the same size. Each figure is the median of many
// redraws. The button is hosted in the system's ATL host window; a redraw
// is IViewObject::Draw, which repaints the whole face and copies it once.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "runtime/com/ptr.h"
#include "runtime/com/server.h"
#include "sorvane/controls/radevuvadi/radevuvadi.h"

#include "RadeVuvadi_h.h"

namespace {

constexpr int kWidth = 120, kHeight = 40, kRuns = 3000;

// Runs 100 untimed warm-up redraws, then times kRuns redraws in microseconds; nth_element places
// only the middle element without a full sort, which with 3000 runs is index 1500, the upper of
// the two middle values.
double Median(const std::function<void()>& redraw) {
    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    for (int i = 0; i < 100; ++i) redraw();
    std::vector<double> us(kRuns);
    for (double& t : us) {
        QueryPerformanceCounter(&a);
        redraw();
        QueryPerformanceCounter(&b);
        t = 1e6 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(freq.QuadPart);
    }
    std::nth_element(us.begin(), us.begin() + kRuns / 2, us.end());
    return us[kRuns / 2];
}

// A single-row class table from which the factory for the button class is obtained.
const rt::com::ClassEntry kEntries[] = {
    rt::control::ClassRow(sorvane::radevuvadi::kClass, &sorvane::radevuvadi::Create),
};
const rt::com::ServerInfo kServer{&LIBID_SorvaneRadeVuvadi, 1, 0, L"Sorvane", L"Sorvane", kEntries};

}  // namespace

int wmain() {
    OleInitialize(nullptr);
    IUnknown* factory = nullptr;
    DWORD cookie = 0;
    // Registering the factory in this process lets the button class be created here without any
    // registry entries.
    if (FAILED(rt::com::GetClassObject(kServer, sorvane::radevuvadi::kClsid, IID_IClassFactory,
                                       reinterpret_cast<void**>(&factory))) ||
        FAILED(CoRegisterClassObject(sorvane::radevuvadi::kClsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                     &cookie))) {
        std::fprintf(stderr, "cannot register the class\n");
        return 1;
    }
    // Once registered, COM keeps its own reference to the factory, so this one can be released.
    factory->Release();
    HMODULE atl = LoadLibraryW(L"atl.dll");
    // Both ATL functions are looked up at run time; AtlAxWinInit registers the AtlAxWin window
    // class, and the program stops if either lookup or the initialisation fails.
    auto init = reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
    auto getControl = reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(
        reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")));
    if (!init || !getControl || !init()) {
        std::fprintf(stderr, "no ATL host window\n");
        return 1;
    }
    HWND top = CreateWindowExW(0, L"STATIC", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
    // An AtlAxWin window creates the control named by its window text, sized to the measured
    // surface.
    HWND ax = CreateWindowExW(0, L"AtlAxWin", L"{6D97FDE5-A378-4C8A-9FD2-969F9908AC54}", WS_CHILD | WS_VISIBLE, 0,
                              0, kWidth, kHeight, top, nullptr, nullptr, nullptr);
    rt::com::Ptr<IUnknown> unk;
    if (!ax || FAILED(getControl(ax, unk.Put()))) {
        std::fprintf(stderr, "the control was not created\n");
        return 1;
    }
    auto view = unk.As<IViewObject>(IID_IViewObject);
    auto inplace = unk.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
    HWND button = nullptr;
    // The control's own window receives the mouse messages that switch its face.
    inplace->GetWindow(&button);
    if (auto d = unk.As<IDispatch>(IID_IDispatch)) {
        LPOLESTR name = const_cast<LPOLESTR>(L"Caption");
        DISPID id = 0;
        d->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
        VARIANT v;
        v.vt = VT_BSTR;
        // The caption is the same string the bare GDI baseline draws, so both draw the same text.
        v.bstrVal = SysAllocString(L"\u786e\u5b9a OK");
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS dp{&v, &put, 1, 1};
        d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
        VariantClear(&v);
    }

    // The same surface for both: a 120 x 40 32-bit image in a memory DC.
    BITMAPINFO bi{};
    // A negative height makes the DIB top-down; 32 bits per pixel with no compression.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    // A negative height asks for a character height of 11 pixels rather than a cell height.
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    HBRUSH brush = CreateSolidBrush(RGB(232, 231, 234));
    RECT all{0, 0, kWidth, kHeight};

    // GdiFlush makes the batched GDI calls finish inside each timing rather than after it.
    const double baseline = Median([&] {
        FillRect(dc, &all, brush);
        RECT r = all;
        DrawTextW(dc, L"\u786e\u5b9a OK", -1, &r, DT_CENTER | DT_WORDBREAK);
        GdiFlush();
    });
    const RECTL bounds{0, 0, kWidth, kHeight};
    auto redraw = [&] {
        // Draws the whole content aspect into the memory DC over the full surface bounds.
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        GdiFlush();
    };
    struct Face { const char* name; std::function<void()> enter; };
    // Each face is entered by a synthesised message before it is measured: a mouse leave for
    // normal, a move to the centre point (60, 20) for hot, and a left button down there for
    // pressed.
    const Face faces[] = {
        {"normal", [&] { SendMessageW(button, WM_MOUSELEAVE, 0, 0); }},
        {"hot", [&] { SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(60, 20)); }},
        {"pressed", [&] { SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 20)); }},
    };
    std::printf("RadeVuvadi redraw, %d x %d pixels, median of %d\n", kWidth, kHeight, kRuns);
    std::printf("  bare GDI (FillRect + DrawText)  %8.2f us\n", baseline);
    for (const Face& f : faces) {
        f.enter();
        const double t = Median(redraw);
        // A face meets the goal only when its median is both under 1000 us and under 20 times the
        // baseline.
        std::printf("  RadeVuvadi %-8s              %8.2f us  %5.1fx baseline  %s\n", f.name, t, t / baseline,
                    (t < 1000 && t < 20 * baseline) ? "within goal" : "OVER GOAL (20x, 1 ms)");
    }
    // Releases the button left pressed by the last face.
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(60, 20));

    // The original font and bitmap go back into the DC before the created objects are deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(brush);
    DeleteObject(dib);
    DeleteDC(dc);
    // Drops the three pointers to the control before its host window is destroyed and the class
    // object revoked.
    view = {};
    inplace = {};
    unk = {};
    DestroyWindow(ax);
    DestroyWindow(top);
    CoRevokeClassObject(cookie);
    OleUninitialize();
    return 0;
}
