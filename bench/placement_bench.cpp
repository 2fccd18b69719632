// Placing and releasing many controls in one host window: 25, 50, 100 and
// 200 of a class activated in place side by side (with their first paint),
// then closed in the order they were placed: one at a time with the
// messages that follow each (the host repaints where it was), and all
// together before the messages run (as a form that unloads); either until
// the messages that follow the last have run. Shaped controls
// (a window region: Qd_Frame, a transparent nxLabel) beside opaque nxLabel;
// the shaped ones should stay within 5x of the opaque ones at 200. Each
// repaint of the host clips it by every remaining sibling's region: shaped
// controls have the host repaint what they uncover once per burst of
// releases. Arguments: how many (e.g. 200) to measure only that count.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "bench/class_factory.h"
#include "tests/support/recording_container.h"

namespace {

struct Row {
    const wchar_t* label;
    const wchar_t* library;
    const wchar_t* clsid;
    int backStyle;   // put before activation; -1: left as a new instance has it
};

constexpr Row kRows[] = {
    {L"nxLabel opaque", L"Tessavo.ocx", L"{682BAF1A-C5FB-4F5E-9949-1F001F666502}", 1},
    {L"nxLabel transparent", L"Tessavo.ocx", L"{682BAF1A-C5FB-4F5E-9949-1F001F666502}", 0},
    {L"Qd_Frame", L"Kaldrien.ocx", L"{351F824E-4D0A-45A1-B129-FF90B47AF12E}", -1},
};

IClassFactory* FactoryOf(const Row& row) { return bench::FactoryOf(row.library, row.clsid); }

// Runs the messages waiting; true when there were any.
bool Pump() {
    MSG msg;
    bool any = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        any = true;
    }
    return any;
}

// Runs messages until none has come for a fifth of a second (a repaint the
// controls put off to the end of a burst comes meanwhile); the time when the
// last of them had run.
double Settle() {
    double last = bench::Now();
    for (;;) {
        if (Pump()) last = bench::Now();
        if (bench::Now() - last > 0.2) return last;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool PutLong(IUnknown* control, const wchar_t* name, long value) {
    rt::com::Ptr<IDispatch> d = rt::com::Ptr<IUnknown>(control).As<IDispatch>(IID_IDispatch);
    DISPID id = 0;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    if (!d || FAILED(d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id))) return false;
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&v, &put, 1, 1};
    return SUCCEEDED(d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr,
                               nullptr));
}

struct Figures {
    double place = -1, release = -1, together = -1;
};

// `count` controls of `row` in one host: 20 to a row of 80 x 50 pixel cells.
Figures Measure(IClassFactory* factory, const Row& row, int count, bool together) {
    Figures f;
    svtest::RecordingContainer box(1700, 700);
    std::vector<svtest::RecordingSite*> sites;
    double t0 = bench::Now();
    for (int i = 0; i < count; ++i) {
        rt::com::Ptr<IUnknown> control;
        if (FAILED(factory->CreateInstance(nullptr, IID_IUnknown, control.PutVoid())) || !control) return f;
        const int x = (i % 20) * 80, y = (i / 20) * 50;
        const std::wstring name = L"C" + std::to_wstring(i);
        svtest::RecordingSite& site = box.Add(name.c_str(), control.get(), {x + 4, y + 4, x + 80, y + 50});
        if (row.backStyle >= 0 && !PutLong(control.get(), L"BackStyle", row.backStyle)) return f;
        if (FAILED(site.DoVerb(OLEIVERB_INPLACEACTIVATE)) || !site.ControlWindow()) return f;
        sites.push_back(&site);
        Pump();
    }
    UpdateWindow(box.window());
    Pump();
    f.place = bench::Now() - t0;
    t0 = bench::Now();
    for (svtest::RecordingSite* site : sites) {
        site->Close();
        if (!together) Pump();
    }
    (together ? f.together : f.release) = Settle() - t0;
    return f;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    OleInitialize(nullptr);
    std::vector<int> counts = {25, 50, 100, 200};
    if (argc > 1) counts = {_wtoi(argv[1])};
    std::printf("# Controls placed in one host window (activated, first paint) and released in placing order\n");
    std::printf("%-22s %6s %10s %10s %10s %12s\n", "class", "count", "place s", "release s", "together s",
                "ms each");
    int measured = 0;
    std::vector<double> opaqueAt(counts.size(), 0), opaqueTogether(counts.size(), 0);
    for (const Row& row : kRows) {
        IClassFactory* factory = FactoryOf(row);
        if (!factory) {
            std::fprintf(stderr, "FAILED: no %ls from %ls\n", row.label, row.library);
            return 1;
        }
        for (size_t i = 0; i < counts.size(); ++i) {
            Figures f = Measure(factory, row, counts[i], false);
            f.together = Measure(factory, row, counts[i], true).together;
            if (f.place < 0 || f.together < 0) {
                std::fprintf(stderr, "FAILED: %ls was not placed\n", row.label);
                return 1;
            }
            ++measured;
            const double total = f.place + f.release, unload = f.place + f.together;
            if (&row == &kRows[0]) {
                opaqueAt[i] = total;
                opaqueTogether[i] = unload;
            }
            std::printf("%-22ls %6d %10.2f %10.2f %10.2f %12.2f", row.label, counts[i], f.place, f.release,
                        f.together, 1000 * total / counts[i]);
            if (&row != &kRows[0] && opaqueAt[i] > 0)
                std::printf("   %.1fx opaque, %.1fx placed and released together", total / opaqueAt[i],
                            unload / opaqueTogether[i]);
            std::printf("\n");
            std::fflush(stdout);
        }
        factory->Release();
    }
    OleUninitialize();
    if (measured == 0) {
        std::fprintf(stderr, "FAILED: nothing was measured\n");
        return 1;
    }
    return 0;
}
