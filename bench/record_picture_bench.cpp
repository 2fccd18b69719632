// The info panel's picture and the viewer on large pictures: a click that
// fills the panel and a viewer opening, each with
//  - a 20000x20000 PNG (2.5 MB on disk; its decode passes the byte limit),
//  - a 6000x4000 PNG (within it),
// measured as the longest the window thread was busy with one call or one
// message until the picture showed (or was refused), the working set's
// highest lift above where it started meanwhile (sampled every 2 ms on a
// thread of its own), and what stays held afterwards (and after the viewer
// closed). Goals: no stall over 100 ms, a lift of at most the decode share
// of the grid's budget.
#include <windows.h>

#include <cstdio>
#include <psapi.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "bench/bench_common.h"
#include "runtime/data/data.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/module_state.h"
#include "sorvane/grid/grid.h"
#include "sorvane/viewer/form3.h"
#include "sorvane/viewer/grid_pointer.h"
#include "sorvane/viewer/opening.h"
#include "tests/support/black_png.h"

namespace {

namespace cat = sorvane::catalogue;
namespace viewer = sorvane::viewer;
using bench::Now;

const char kWindow[] =
    "Begin Form Main\n"
    "    Width = 9000\n"
    "    Height = 6000\n"
    "    Begin PictureBox Picture1\n        ScaleMode = 3\n        Width = 4000\n        Height = 3000\n    End\n"
    "    Begin PictureBox Picture2\n        Left = 4200\n        Width = 2535\n        Height = 1815\n"
    "        Begin Image Image2\n            Stretch = True\n            Width = 2535\n            Height = 1815\n"
    "        End\n    End\n"
    "    Begin CheckBox Option12\n        Top = 4000\n        Value = 0\n    End\n"
    "End\n";

class BenchForm : public rt::forms::Form {
public:
    BenchForm() : Form(rt::forms::ParseDefinition(kWindow, L"record_picture_bench.frm")) {}
};

std::size_t WorkingSet() {
    PROCESS_MEMORY_COUNTERS c{sizeof(c)};
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c));
    return c.WorkingSetSize;
}

// Still decoding: what a build without background decoding lacks is never busy.
template <class T>
bool Loading(const T& x) {
    if constexpr (requires { x.PictureLoading(); }) return x.PictureLoading();
    else return false;
}

struct Figures {
    double call = 0, stall = 0, took = 0;  // seconds
    double lift = 0, held = 0;             // MB
    UINT longest = 0;                      // the message of the longest stall (0: the call)
};

// Runs `act`, then the messages until `busy` ends (60 s at most).
template <class Act, class Busy>
Figures Measure(Act&& act, Busy&& busy) {
    Figures f;
    const std::size_t start = WorkingSet();
    std::atomic<bool> sampling{true};
    std::atomic<std::size_t> highest{start};
    std::thread sampler([&] {
        while (sampling) {
            const std::size_t now = WorkingSet();
            if (now > highest) highest = now;
            Sleep(2);
        }
    });
    const double t0 = Now();
    act();
    f.call = f.stall = Now() - t0;
    MSG msg;
    while (busy() && Now() - t0 < 60) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            const double m0 = Now();
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (Now() - m0 > f.stall) {
                f.stall = Now() - m0;
                f.longest = msg.message;
            }
        }
    }
    f.took = Now() - t0;
    sampling = false;
    sampler.join();
    f.lift = double(highest - start) / 1048576.0;
    f.held = (double(WorkingSet()) - double(start)) / 1048576.0;
    return f;
}

void Print(const char* what, const Figures& f) {
    std::printf("  %-34s call %7.1f ms, longest stall %7.1f ms, shown after %7.1f ms, working set lift %7.1f MB, "
                "held %7.1f MB (longest: %s)\n",
                what, f.call * 1e3, f.stall * 1e3, f.took * 1e3, f.lift, f.held,
                f.longest == 0 ? "the call" : f.longest == WM_TIMER ? "a timer" : f.longest == WM_PAINT ? "painting"
                                                                                                    : "a message");
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    rt::forms::SetQuitWhenNoFormLeft(false);
    const std::wstring folder = bench::WorkFolder(L"record-picture");
    struct Picture {
        const char* name;
        std::wstring path;
        std::uint32_t w, h;
    } pictures[] = {
        {"20000x20000 PNG", folder + L"\\huge.png", 20000, 20000},
        {"6000x4000 PNG", folder + L"\\large.png", 6000, 4000},
    };
    for (const Picture& p : pictures) {
        const std::string bytes = svtest::BlackPng(p.w, p.h);
        HANDLE file = CreateFileW(p.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &wrote, nullptr);
        CloseHandle(file);
    }

    BenchForm form;
    if (!form.Load()) {
        std::fprintf(stderr, "the bench form did not load\n");
        return 1;
    }
    form.Show();
    cat::ModuleState state;
    rt::data::Data data1;
    viewer::Opening opening(form, data1, state);
    viewer::Form3 form3(rt::forms::DefinitionFromResource(L"FORM3"), state, opening);
    viewer::GridPointer pointer(form, state, opening, form3);

    std::printf("record pictures: decode limit %.0f MB (the grid's default budget %.0f MB)\n",
                double(sorvane::grid::kDefaultCacheBudget - sorvane::grid::kDefaultCacheBudget / 4) / 1048576.0,
                double(sorvane::grid::kDefaultCacheBudget) / 1048576.0);
    int measured = 0;
    for (const Picture& p : pictures) {
        state.ResultList.Empty();
        const int i = state.ResultList.Append();
        state.ResultList.SetSlot(i, cat::kSlotPicture, p.path);
        std::printf("%s (%.1f MB on disk):\n", p.name, double(std::filesystem::file_size(p.path)) / 1048576.0);

        const Figures panel = Measure([&] { pointer.ShowRecordInfo(i); }, [&] { return Loading(pointer); });
        Print("info panel (a click on its cell)", panel);
        ++measured;
        // The panel lets its picture go before the viewer's run.
        state.ResultList.SetSlot(i, cat::kSlotPicture, L"");
        Measure([&] { pointer.ShowRecordInfo(i); }, [&] { return Loading(pointer); });
        state.ResultList.SetSlot(i, cat::kSlotPicture, p.path);

        const Figures view = Measure([&] { form3.ShowRecordOf(i, i); }, [&] { return Loading(form3); });
        Print("viewer (a right click)", view);
        ++measured;
        const std::size_t before = WorkingSet();
        form3.Unload();
        std::printf("  %-34s held after Esc %.1f MB above before the opening\n", "viewer",
                    view.held + (double(WorkingSet()) - double(before)) / 1048576.0);
    }
    form.Unload();
    if (measured == 0) {
        std::fprintf(stderr, "nothing measured\n");
        return 1;
    }
    return 0;
}
