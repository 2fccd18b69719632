// Resizing a control and redrawing it, at 200, 800, 1600, 8000 and 32767
// pixels square, for every control class of both libraries, beside a bare
// child window resized and painted the same way: the median time of a resize
// (through IOleInPlaceObject::SetObjectRects; SetWindowPos for the bare
// window) plus a full redraw of the window, interleaved run by run, and the
// growth of the process's committed memory. A control draws no more than the
// virtual screen shows: on a screen of 3200 x 2400 (bench/on-large-screen)
// 8000 should cost within 3.5x of 1600 (the image's pixels grow 3x), and 800
// within 5x of the bare window. Arguments: class names to measure (all when
// none).
#include <windows.h>
#include <ole2.h>
#include <olectl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/class_factory.h"
#include "tests/runtime/control/testctl/test_container.h"
#include "tests/support/long_text.h"

namespace {

using bench::Median;

// One control class to measure: the library file loaded from the benchmark's own folder, the class
// name that Wanted and Named match against, and the CLSID as text for CLSIDFromString.
struct ClassRow {
    const wchar_t* library;
    const wchar_t* name;
    const wchar_t* clsid;
};

// The rows are measured and printed in this order; both libraries' classes sit in one table, so a
// name picks its row whichever library it comes from.
constexpr ClassRow kClasses[] = {
    {L"Tessavo.ocx", L"nxOptionButton", L"{E7366F7F-620B-492C-A94E-F0FCE25ECCBC}"},
    {L"Tessavo.ocx", L"nxCheck", L"{37054797-C686-4B56-BF0B-807CFF3129C0}"},
    {L"Tessavo.ocx", L"nxLabel", L"{682BAF1A-C5FB-4F5E-9949-1F001F666502}"},
    {L"Tessavo.ocx", L"nxTimer", L"{EE79BD0A-44FF-46D8-9A9E-96B6E752005E}"},
    {L"Tessavo.ocx", L"nxMouseKeyEvents", L"{5AD3BFF9-648E-4381-A339-785709D24FB7}"},
    {L"Tessavo.ocx", L"nxBar", L"{C3E31732-321F-4CB9-A719-2BD8F7CEAB7F}"},
    {L"Tessavo.ocx", L"nxSysTray", L"{24EEE5B9-8CC4-4287-8C94-724FA5804634}"},
    {L"Tessavo.ocx", L"nxFrame", L"{72FC0DC7-D0E9-42E9-BF75-C8B7A68BC37B}"},
    {L"Tessavo.ocx", L"nxCommand", L"{2F3696C6-1B48-4D90-9BE7-9ECBBBB109F9}"},
    {L"Tessavo.ocx", L"nxToggleButton", L"{060E8DC8-B1F0-4F4E-9D72-48D2BBBEEE47}"},
    {L"Tessavo.ocx", L"nxHScroll", L"{B48F29B8-D0DA-4633-8E08-3C08D2F6BD30}"},
    {L"Tessavo.ocx", L"nxVScroll", L"{340E898B-FC2D-4148-9596-1F46FEC5E29D}"},
    {L"Tessavo.ocx", L"nxUpDown", L"{D61D10CE-E5B1-4DF2-BE8C-74CE3A2131E3}"},
    {L"Tessavo.ocx", L"nxListBox", L"{DB463C7B-843A-4F2F-A39E-DAADA0970072}"},
    {L"Tessavo.ocx", L"nxTextBox", L"{93CAC4EF-27A8-4937-BB24-EA2609C1790F}"},
    {L"Kaldrien.ocx", L"Qd_CheckBox", L"{345073ED-273D-40A2-A918-8DF59213AD05}"},
    {L"Kaldrien.ocx", L"Qd_OptionButton", L"{623E994C-8866-469D-9144-D10843863114}"},
    {L"Kaldrien.ocx", L"Qd_Button", L"{227FB83F-6C30-47B0-9287-EE93E259AD81}"},
    {L"Kaldrien.ocx", L"Qd_DTPicker", L"{9B767748-9592-4455-AB95-72223452949B}"},
    {L"Kaldrien.ocx", L"VH_Scroll", L"{DFC792F5-D3AC-4CA4-8BE0-6B9C03A67C23}"},
    {L"Kaldrien.ocx", L"Qd_ComboBox_Text", L"{8EBC368B-5F12-4E1B-8F6D-E9AAB49018DA}"},
    {L"Kaldrien.ocx", L"Qd_Frame", L"{351F824E-4D0A-45A1-B129-FF90B47AF12E}"},
    {L"Kaldrien.ocx", L"cMenu", L"{90F2F4E1-7171-4603-A58B-B57F5DC6B1FD}"},
    {L"Kaldrien.ocx", L"QQ2009Menu", L"{42B693B5-B515-497F-B196-9F69FF283B83}"},
    {L"Kaldrien.ocx", L"ucGradContainer", L"{6B072A71-9050-4563-AAA5-02E35AB90B5E}"},
    {L"Kaldrien.ocx", L"ucHorizontal3DLine", L"{027FCEA7-81DF-40A8-8D2C-2BDD631A75FD}"},
    {L"Kaldrien.ocx", L"ucVertical3DLine", L"{306FA021-2B14-45DF-BA18-EE24BA13CF5D}"},
    {L"Kaldrien.ocx", L"ImageCom", L"{C322C5A5-D2FA-46B6-90F6-D15AE5DFD113}"},
    {L"Kaldrien.ocx", L"KeyCmd", L"{CF49B0E8-B34B-4CBF-A23E-F39F5D66EE7B}"},
    {L"Kaldrien.ocx", L"PasswordBox", L"{9A553C4E-4BDD-4397-B56A-949E759A98FF}"},
};

// Square sizes in pixels, tried in this order for each class; every size after the first starts
// from a control shrunk back to 100 x 100.
constexpr int kSizes[] = {200, 800, 1600, 8000, 32767};
// Indexes into kSizes used by the checks after measuring, so they must be kept in step with kSizes
// if a size is added or removed.
constexpr int k800 = 1, k1600 = 2, k8000 = 3;
// An odd count gives Interleaved a true middle: of 9 sorted times it returns index 4, the fifth.
constexpr int kRuns = 9;

// Committed private memory now and at its peak, in MB (Wine reports it as
// the page file usage).
struct Memory {
    double now, peak;
};
// Takes the larger of PrivateUsage and PagefileUsage so that either way of reporting committed
// memory is counted; the peak comes only from PeakPagefileUsage. Both are divided by 1,048,576.
Memory PrivateMB() {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    // cb must give the size of the extended structure, or PrivateUsage is not filled.
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    constexpr double kMB = 1024.0 * 1024.0;
    return {static_cast<double>(std::max(pmc.PrivateUsage, pmc.PagefileUsage)) / kMB,
            static_cast<double>(pmc.PeakPagefileUsage) / kMB};
}

// Each call returns a new factory reference, which the caller releases once its control is closed.
IClassFactory* FactoryOf(const ClassRow& row) { return bench::FactoryOf(row.library, row.clsid); }

// Setting a caption and redrawing the control at 300 x 200 pixels: one that
// fills the control (4,000 characters) and a megabyte (512K characters; the
// text itself is copied on its way in and measured for the layout).
struct CaptionRow {
    // Null when Named finds no such class, which makes CaptionFigures fail.
    const ClassRow* cls;
    // The dispatch ID of the class's caption property, set through IDispatch::Invoke as a property
    // put.
    DISPID caption;
};

// Linear search with a case-sensitive compare; returns null when no row has the name.
const ClassRow* Named(const wchar_t* name) {
    for (const ClassRow& row : kClasses)
        if (!lstrcmpW(row.name, name)) return &row;
    return nullptr;
}

// Fails at once if any class cannot be made, sited or activated; otherwise succeeds when at least
// one row got both timings above zero.
bool CaptionFigures() {
    const CaptionRow rows[] = {
        {Named(L"nxLabel"), 0x6803000A},
        {Named(L"nxOptionButton"), 0x6803000A},
        {Named(L"Qd_CheckBox"), 0x68030004},
        {Named(L"Qd_Button"), 0x68030008},
    };
    std::printf("# Caption set and drawn at 300 x 200 pixels, median of 5\n");
    std::printf("%-16s %12s %12s %8s\n", "class", "4000 ch ms", "512K ch ms", "ratio");
    int measured = 0;
    for (const CaptionRow& row : rows) {
        IClassFactory* factory = row.cls ? FactoryOf(*row.cls) : nullptr;
        if (!factory) return false;
        // -1 stands for not measured and is printed as it is.
        double fills = -1, megabyte = -1;
        {
            // The container and control live in this block, so the control is closed before its
            // factory is released.
            testctl::Container box;
            rt::com::Ptr<IDispatch> control;
            factory->CreateInstance(nullptr, IID_IDispatch, control.PutVoid());
            if (!control || FAILED(box.Site(control.get())) || FAILED(box.Activate({0, 0, 300, 200}))) return false;
            const HWND hwnd = box.ControlWindow();
            // Times setting `text` as the caption and redrawing: one BSTR of the whole text is
            // kept for all runs and freed only after the median is taken.
            auto timeOf = [&](const std::wstring& text) {
                BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
                VARIANT v{};
                v.vt = VT_BSTR;
                v.bstrVal = b;
                DISPID put = DISPID_PROPERTYPUT;
                // A property put needs its single argument named DISPID_PROPERTYPUT, or Invoke
                // does not treat it as the new value.
                DISPPARAMS dp{&v, &put, 1, 1};
                int step = 0;
                const double t = 1000 * Median(5, [&] {
                    // Two texts in turn, so each run draws a changed caption.
                    v.bstrVal = step++ % 2 ? b : SysAllocStringLen(text.data(), static_cast<UINT>(text.size() - 1));
                    // Runs alternate: step 0 sets a new BSTR one character shorter, freed right
                    // after the call; step 1 sets `b`. The result of Invoke is not checked, so a
                    // rejected put is still timed.
                    control->Invoke(row.caption, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &dp, nullptr,
                                    nullptr, nullptr);
                    if (v.bstrVal != b) SysFreeString(v.bstrVal);
                    // RDW_UPDATENOW paints before returning and GdiFlush sends batched GDI work,
                    // so the drawing falls inside the timed run.
                    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                    GdiFlush();
                });
                SysFreeString(b);
                return t;
            };
            fills = timeOf(svtest::Words(4000));
            megabyte = timeOf(svtest::Words(512 * 1024));
            box.Close();
        }
        factory->Release();
        // The ratio is printed even for a row that was not measured; such a row only fails to
        // count.
        if (fills > 0 && megabyte > 0) ++measured;
        std::printf("%-16ls %12.1f %12.1f %7.2fx\n", row.cls->name, fills, megabyte, megabyte / fills);
    }
    return measured > 0;
}

// A bare child window: it fills what it is asked to paint, nothing more.
LRESULT CALLBACK BareProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Fills just the invalid rectangle white, so the bare window's cost grows with the area
    // repainted.
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(h, &ps);
        return 0;
    }
    // Returning 1 reports the background as erased, so no separate erase adds to the bare window's
    // time.
    if (m == WM_ERASEBKGND) return 1;
    return DefWindowProcW(h, m, w, l);
}

// The window starts at 100 x 100, the same rectangle each control is activated at, so both begin
// every size from the same state.
HWND MakeBareChild(HWND parent) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BareChildBench";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 100, 100,
                           parent, nullptr, wc.hInstance, nullptr);
}

void Redraw(HWND hwnd) {
    // Unlike the caption timing, RDW_ERASE is included so the control's background erase is part
    // of the redraw.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
}

// Median seconds of `runs` runs of `a` and of `b`, taken in turn.
std::pair<double, double> Interleaved(int runs, const std::function<void()>& a, const std::function<void()>& b) {
    // One untimed run of each first, so a first-time cost at a new size lands in neither median.
    a();
    b();
    std::vector<double> ta, tb;
    // Each run times `a` then `b`, so a slowdown of the machine during the runs reaches both
    // medians alike.
    for (int r = 0; r < runs; ++r) {
        double t0 = bench::Now();
        a();
        ta.push_back(bench::Now() - t0);
        t0 = bench::Now();
        b();
        tb.push_back(bench::Now() - t0);
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[ta.size() / 2], tb[tb.size() / 2]};
}

// With no arguments every class is measured; otherwise only those whose names match an argument,
// ignoring case.
bool Wanted(const ClassRow& row, int argc, wchar_t** argv) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
        if (!lstrcmpiW(argv[i], row.name)) return true;
    return false;
}

// One size's results for one class; -1 in `ms` or `bare` means not measured.
struct Figure {
    double ms = -1;
    double bare = -1;  // the bare child window at the same size
    // Measured against the memory taken before the first size, so it is the growth since then, not
    // since the previous size.
    double mb = 0;     // growth while at that size
    double peak = 0;   // growth of the process's peak
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    OleInitialize(nullptr);
    // Printed with the size of a 32-bit image of it: 3200 x 2400 x 4 bytes is about 29.3 MB.
    const int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    std::printf("# Resize (SetObjectRects) and full redraw of a control beside a bare child window, median of %d,\n"
                "# interleaved; private memory growth\n", kRuns);
    std::printf("# virtual screen %d x %d pixels (an image of it: %.1f MB)\n", vw, vh,
                static_cast<double>(vw) * vh * 4 / (1024.0 * 1024.0));
    std::printf("%-18s %8s %10s %10s %8s %10s %10s\n", "class", "size", "ms", "bare ms", "x bare", "MB", "peak MB");
    // The parent of the bare window for the whole run; every class is compared against the same
    // bare window.
    testctl::Container bareBox;
    const HWND bare = MakeBareChild(bareBox.window());
    if (!bare) {
        std::fprintf(stderr, "FAILED: no bare child window\n");
        return 1;
    }
    int measured = 0, over = 0, overBare = 0;
    for (const ClassRow& row : kClasses) {
        if (!Wanted(row, argc, argv)) continue;
        IClassFactory* factory = FactoryOf(row);
        if (!factory) {
            std::fprintf(stderr, "FAILED: no %ls from %ls\n", row.name, row.library);
            return 1;
        }
        Figure figures[std::size(kSizes)];
        {
            testctl::Container box;
            rt::com::Ptr<IUnknown> control;
            factory->CreateInstance(nullptr, IID_IUnknown, control.PutVoid());
            if (!control || FAILED(box.Site(control.get())) || FAILED(box.Activate({0, 0, 100, 100}))) {
                std::fprintf(stderr, "FAILED: %ls was not made and activated\n", row.name);
                return 1;
            }
            // The in-place interface carries SetObjectRects, the resize being timed; a control
            // without it or without a window stops the whole run.
            rt::com::Ptr<IOleInPlaceObject> ip = control.As<IOleInPlaceObject>(IID_IOleInPlaceObject);
            const HWND hwnd = box.ControlWindow();
            if (!ip || !hwnd) {
                std::fprintf(stderr, "FAILED: %ls has no window\n", row.name);
                return 1;
            }
            // Taken once after activation, before any resizing, so each size's figures include
            // what earlier sizes left behind.
            const Memory before = PrivateMB();
            for (size_t i = 0; i < std::size(kSizes); ++i) {
                const int size = kSizes[i];
                int step = 0, bareStep = 0;
                const auto [ms, bareMs] = Interleaved(
                    kRuns,
                    [&] {
                        // One pixel off every other run, so each run is a real resize.
                        const int s = size - (step++ % 2);
                        const RECT r{0, 0, s, s};
                        // The position and clip rectangles are the same, so the whole control is
                        // visible at every size.
                        ip->SetObjectRects(&r, &r);
                        Redraw(hwnd);
                    },
                    [&] {
                        const int s = size - (bareStep++ % 2);
                        SetWindowPos(bare, nullptr, 0, 0, s, s, SWP_NOZORDER | SWP_NOACTIVATE);
                        Redraw(bare);
                    });
                figures[i].ms = 1000 * ms;
                figures[i].bare = 1000 * bareMs;
                const Memory at = PrivateMB();
                figures[i].mb = at.now - before.now;
                figures[i].peak = at.peak - before.peak;
                // Shrinking both windows back after reading memory keeps the next size's runs from
                // starting at the previous size.
                const RECT small{0, 0, 100, 100};
                ip->SetObjectRects(&small, &small);
                SetWindowPos(bare, nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
            }
            box.Close();
        }
        factory->Release();
        for (size_t i = 0; i < std::size(kSizes); ++i) {
            std::printf("%-18ls %8d %10.1f %10.1f %7.1fx %10.1f %10.1f\n", row.name, kSizes[i], figures[i].ms,
                        figures[i].bare, figures[i].ms / figures[i].bare, figures[i].mb, figures[i].peak);
            if (figures[i].ms > 0) ++measured;
        }
        // A ratio over 3.5 is counted, not failed: 10 ms at 1600 and 40 ms at 8000 give 4.0,
        // counted in `over`.
        const double ratio = figures[k8000].ms / figures[k1600].ms;
        const double atBare = figures[k800].ms / figures[k800].bare;
        over += ratio > 3.5;
        overBare += atBare > 5;
        std::printf("%-18ls 8000/1600 %.2fx%s; 800: %.1fx the bare window%s\n", row.name, ratio,
                    ratio > 3.5 ? "  (over 3.5x)" : "", atBare, atBare > 5 ? "  (over 5x)" : "");
    }
    // The caption figures run only when no class names were given; with arguments the short
    // circuit skips them. Either way they come before OLE is shut down, which they need.
    const bool captions = argc > 1 || CaptionFigures();
    DestroyWindow(bare);
    OleUninitialize();
    if (!captions) {
        std::fprintf(stderr, "FAILED: no caption was measured\n");
        return 1;
    }
    // Zero here also means that no class matched the arguments.
    if (measured == 0) {
        std::fprintf(stderr, "FAILED: nothing was measured\n");
        return 1;
    }
    // Classes over the limits are only reported; the run still exits with 0.
    std::printf("# %d class(es) over 3.5x at 8000, %d over 5x the bare window at 800\n", over, overBare);
    return 0;
}
