// Redraw time of one zelbutton per look at the main window's tab-button
// size (57 x 33 pixels), normal and hot, beside a bare GDI baseline in the
// same run: one FillRect and one DrawText into a surface of the same size.
// Prints the median of many redraws in microseconds and the ratio to the
// baseline. The goal: every look within 20x of the baseline and under 1 ms.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/gdi_baseline.h"
#include "runtime/control/propbag.h"
#include "sorvane/controls/zelbutton/zelbutton.h"
#include "tests/runtime/control/testctl/test_container.h"

#include "Zelbutton_h.h"

namespace {

constexpr int kWidth = 57, kHeight = 33;
constexpr int kRuns = 2000;



}  // namespace

int main() {
    OleInitialize(nullptr);
    const double base = bench::BaselineMicros({kWidth, kHeight, L"查询", GetSysColor(COLOR_BTNFACE), L"Tahoma", DT_CENTER | DT_WORDBREAK});
    std::printf("zelbutton redraw, %d x %d pixels, median of %d (microseconds)\n", kWidth, kHeight, kRuns);
    std::printf("%-22s %9.1f\n", "baseline FillRect+DrawText", base);
    double worst = 0;
    for (long look = 0; look <= 13; ++look) {
        testctl::Container box;
        rt::com::Ptr<IUnknown> unknown;
        sorvane::CreateZelbutton(IID_IUnknown, unknown.PutVoid());
        box.Site(unknown.get(), false);
        auto* bag = rt::control::MemoryPropertyBag::Create();
        const std::pair<const wchar_t*, rt::com::Variant> stored[] = {
            {L"ButtonStyle", rt::com::Variant(look)}, {L"Caption", rt::com::Variant(L"查询")},
            {L"ColorScheme", rt::com::Variant(look == 8 ? 3L : 2L)}, {L"BackColor", rt::com::Variant(16777152L)}};
        for (const auto& [k, v] : stored) bag->Append(k, *v.get());
        unknown.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr);
        bag->Release();
        box.Activate({10, 10, 10 + kWidth, 10 + kHeight});
        rt::com::Ptr<_zelbutton> zel = unknown.As<_zelbutton>(IID__zelbutton);
        long h = 0;
        zel->get_hWnd(&h);
        const HWND hwnd = reinterpret_cast<HWND>(static_cast<LONG_PTR>(h));
        OLE_COLOR fore = 0;
        zel->get_ForeColor(&fore);
        // A redraw as a property change makes it (and the image to the window).
        const double normal = bench::MedianMicros([&] {
            zel->put_ForeColor(fore);
            GdiFlush();
        });
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        const double hot = bench::MedianMicros([&] {
            zel->put_ForeColor(fore);
            GdiFlush();
        });
        worst = std::max({worst, normal, hot});
        std::printf("look %2ld  normal %7.1f (%4.1fx)  hot %7.1f (%4.1fx)\n", look, normal, normal / base, hot,
                    hot / base);
        box.Close();
    }
    std::printf("slowest look %.1f us = %.1fx the baseline\n", worst, worst / base);
    OleUninitialize();
    return 0;
}
