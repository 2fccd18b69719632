// The preview grid's page loading on the display, with pages of nine
// generated 2000x1500 JPEG pictures, driven tick by tick as Timer1 does:
//  (a) a new page to its first complete frame (decodes and uploads) against
//      the same nine pictures decoded at box size in parallel in the same
//      run; goal within 1.3x; and the longest window-thread stall (one tick
//      or one page request) meanwhile; goal under 30 ms;
//  (b) a page seen before: complete within one tick;
//  (c) process CPU (all threads) per drawn frame against a bare Clear +
//      Present, the copy into the window where frames go through GDI, and
//      at rest (ticks with nothing changing); goals under 1 ms beyond the
//      bare frame, under 3 ms for the copy, under 1% of a core at rest;
//  (d) the process's peak working set against the budget, paging through
//      every page, and with a 20000x15000 picture on a page;
//  (e) "全部显示" on 100,000 entries up to the first frame of page 0.
#include <windows.h>

#include <cstdio>
#include <psapi.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "bench/catalogue_gen.h"
#include "runtime/d3dx/image.h"
#include "runtime/d3dx/texture.h"
#include "runtime/data/data.h"
#include "runtime/forms/controls.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/fill.h"
#include "sorvane/catalogue/result_list.h"
#include "sorvane/grid/grid.h"
#include "tests/support/picture_files.h"

namespace {

namespace cat = sorvane::catalogue;
namespace grid = sorvane::grid;
using bench::Median;
using bench::Now;

const char kWindow[] =
    "Begin Form Main\n"
    "    ScaleMode = 3\n"
    "    Width = 11500\n"
    "    Height = 10000\n"
    "    Begin StatusBar StatusBar1\n        Panel = \"\"\n        Panel = \"\"\n"
    "        Panel = \"\"\n        Panel = \"\"\n    End\n"
    "    Begin PictureBox Picture1\n        ScaleMode = 3\n        Width = 11280\n        Height = 9360\n"
    "        Begin Timer Timer1\n            Interval = 0\n        End\n    End\n"
    "    Begin CheckBox Option15\n        Value = 1\n    End\n"
    "    Begin CheckBox Check13\n        Value = 1\n    End\n"
    "End\n";

class BenchForm : public rt::forms::Form {
public:
    BenchForm() : Form(rt::forms::ParseDefinition(kWindow, L"grid_bench.frm")) {}
};

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto s = [](FILETIME f) { return double((std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7; };
    return s(kernel) + s(user);
}

double WorkingSetMb(bool peak) {
    PROCESS_MEMORY_COUNTERS c{sizeof(c)};
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c));
    return double(peak ? c.PeakWorkingSetSize : c.WorkingSetSize) / 1048576.0;
}

// Ticks every 10 ms as Timer1 does until `done` holds (or `limit` seconds
// pass); the longest tick is noted in `stall`.
int lateTicks = 0;  // ticks of the last TickUntil over 30 ms
sorvane::grid::Grid::TickTimes worstTick;  // of the longest tick noted
double worstCopy = 0;

template <class Done>
double TickUntil(grid::Grid& g, Done&& done, double& stall, double limit = 120) {
    lateTicks = 0;
    const double start = Now();
    double next = start;
    while (!done()) {
        if (Now() - start > limit) return -1;
        const double t0 = Now();
        g.RenderGrid();
        const double took = Now() - t0;
        if (took > stall) {
            stall = took;
            worstTick = g.LastTick();
            worstCopy = g.LastTick().frame > 0 ? g.Device().LastCopySeconds() : 0;
        }
        lateTicks += took > 0.030;
        next += 0.010;
        const double wait = next - Now();
        if (wait > 0) Sleep(DWORD(wait * 1000));
        else next = Now();
    }
    return Now() - start;
}

double ThreadCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto s = [](FILETIME f) { return double((std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7; };
    return s(kernel) + s(user);
}

void ListPictures(cat::ModuleState& state, const std::vector<std::wstring>& pictures) {
    state.ResultList.Empty();
    for (const std::wstring& p : pictures) {
        const int i = state.ResultList.Append();
        state.ResultList.SetSlot(i, cat::kSlotPicture, p);
        state.ResultList.SetSlot(i, cat::kSlotFileName, p.substr(p.rfind(L'\\') + 1));
    }
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    rt::forms::SetQuitWhenNoFormLeft(false);
    const std::wstring folder = bench::WorkFolder(L"grid-bench");
    std::filesystem::create_directories(folder + L"\\Img");
    {
        // The decoration pictures beside the benchmark, when the build drew them.
        wchar_t exe[MAX_PATH];
        const std::wstring self(exe, GetModuleFileNameW(nullptr, exe, MAX_PATH));
        const std::wstring img = self.substr(0, self.find_last_of(L'\\')) + L"\\Img\\";
        std::error_code ec;
        for (const wchar_t* name : {L"IMG1.png", L"IMG2.png", L"IMG3.png"})
            std::filesystem::copy_file(img + name, folder + L"\\Img\\" + name, ec);
    }

    // Five pages of nine pictures, each with its own colour pattern.
    const int kPages = 5;
    std::vector<std::wstring> pictures;
    for (int i = 0; i < kPages * 9; ++i) {
        const std::wstring path = folder + L"\\pic" + std::to_wstring(i) + L".jpg";
        if (!svtest::WritePicture(path, 2000, 1500, svtest::PictureKind::Jpeg, [i](int x, int y) {
                return 0xFF000000u | (std::uint32_t((x * 255) / 2000) << 16) | (std::uint32_t((y * 255) / 1500) << 8) |
                       std::uint32_t((i * 37) & 0xFF);
            })) {
            std::printf("cannot write JPEG pictures\n");
            return 1;
        }
        pictures.push_back(path);
    }

    BenchForm form;
    if (!form.Load()) return 1;
    form.Show();
    cat::ModuleState state;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("grid_bench: %u cores, pages of 9 JPEG pictures of 2000x1500\n", cores);

    // (a) new pages, each in a fresh grid (empty cache): requested, then
    // ticked until a frame shows all nine pictures; the limit decodes the
    // same nine files at box size on all cores.
    std::vector<double> cold, limit;
    double stall = 0;
    int ticksOver30 = 0;
    std::vector<double> startups;  // device, fonts, decoration pictures, GDI+
    IDirect3DDevice8* device = nullptr;
    for (int p = 0; p < kPages; ++p) {
        grid::Grid g(form, grid::Grid::Options{folder}, state);
        const double s0 = Now();
        g.StartGrid();
        startups.push_back(Now() - s0);
        device = g.Device().Device();
        if (!device) {
            std::printf("no Direct3D device\n");
            return 1;
        }
        ListPictures(state, pictures);
        // The pool of textures is made while nothing loads, after start-up.
        double ignored = 0;
        TickUntil(g, [&] { return g.Cache().texturesMade >= 9; }, ignored, 10);
        // Complete once a frame was drawn in a tick that found the page
        // complete (the tick fills textures before it draws).
        const std::uint64_t framesBefore = g.FramesDrawn();
        const double t0 = Now();
        g.LoadPageTextures(p);
        stall = std::max(stall, Now() - t0);
        if (g.PageComplete()) {
            std::printf("page %d complete before any decode\n", p);
            return 1;
        }
        const double took = TickUntil(g, [&] { return g.PageComplete() && g.FramesDrawn() > framesBefore; }, stall);
        ticksOver30 += lateTicks;
        if (took < 0) {
            std::printf("a page never completed\n");
            return 1;
        }
        cold.push_back(took);

        const double t1 = Now();
        std::vector<std::thread> workers;
        std::atomic<int> next{0};
        for (unsigned w = 0; w < cores; ++w)
            workers.emplace_back([&] {
                CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                for (int k; (k = next++) < 9;) rt::d3dx::DecodePictureAtSize(pictures[p * 9 + k], 220, 150);
                CoUninitialize();
            });
        for (std::thread& t : workers) t.join();
        limit.push_back(Now() - t1);
    }
    std::sort(cold.begin(), cold.end());
    std::sort(limit.begin(), limit.end());
    const double coldMs = cold[cold.size() / 2] * 1e3, limitMs = limit[limit.size() / 2] * 1e3;
    const double firstStartup = startups.front();
    std::sort(startups.begin(), startups.end());
    std::printf("    grid start-up (device on %s, fonts, pictures, GDI+): %.1f ms median, first %.1f ms\n",
                grid::RunningUnderWine() ? "a hidden window" : "Picture1", startups[startups.size() / 2] * 1e3,
                firstStartup * 1e3);
    std::printf("(a) new page to its first complete frame: %.1f ms (median of %d); the nine decoded at box size in "
                "parallel: %.1f ms; ratio %.2f (goal <= 1.3)\n",
                coldMs, kPages, limitMs, coldMs / limitMs);
    std::printf("    in fresh grids (each a new device: its first frames compile its shaders): longest "
                "window-thread stall %.1f ms; ticks over 30 ms: "
                "%d; the longest: %.1f ms taking in and filling textures, %.1f ms drawing, of which %.1f ms "
                "rendering new texts and %.1f ms copying into Picture1\n",
                stall * 1e3, ticksOver30, worstTick.textures * 1e3, worstTick.frame * 1e3, worstTick.texts * 1e3,
                worstCopy * 1e3);

    {
        // Page changes on a device that has drawn before: pages 2 and 4
        // after page 0 (page 1 and 3 are what is prepared ahead), ticked.
        grid::Grid g(form, grid::Grid::Options{folder}, state);
        g.StartGrid();
        ListPictures(state, pictures);
        double warmStall = 0, ignored = 0;
        int late = 0;
        g.LoadPageTextures(0);
        TickUntil(g, [&] { return g.PageComplete() && g.Cache().texturesMade >= 27; }, ignored, 60);
        for (int i = 0; i < 10; ++i) TickUntil(g, [] { return true; }, ignored);
        std::vector<double> changes;
        for (int p : {2, 4}) {
            const std::uint64_t framesBefore = g.FramesDrawn();
            const double t0 = Now();
            g.LoadPageTextures(p);
            warmStall = std::max(warmStall, Now() - t0);
            changes.push_back(
                TickUntil(g, [&] { return g.PageComplete() && g.FramesDrawn() > framesBefore; }, warmStall));
            late += lateTicks;
            TickUntil(g, [&] { return g.Cache().decodes >= std::uint64_t(9 * (p + 2)); }, ignored, 30);
        }
        std::printf("    page changes 0 -> 2 -> 4 on a device that has drawn: %.0f and %.0f ms to the complete frame; "
                    "longest window-thread stall %.1f ms (goal < 30 ms), ticks over 30 ms: %d; the longest: %.1f ms "
                    "textures, %.1f ms drawing (%.1f ms new texts, %.1f ms copy)\n",
                    changes[0] * 1e3, changes[1] * 1e3, warmStall * 1e3, late, worstTick.textures * 1e3,
                    worstTick.frame * 1e3, worstTick.texts * 1e3, worstCopy * 1e3);
    }
    {
        grid::Grid g(form, grid::Grid::Options{folder}, state);
        g.StartGrid();
        ListPictures(state, pictures);
        g.LoadPageTextures(0);
        g.FinishLoading(true);
        g.LoadPageTextures(1);
        g.FinishLoading(true);
        // (b) back to a page seen before, and forward again: complete at once.
        int incomplete = 0;
        const double warm = Median(21, [&] {
            g.LoadPageTextures(0);
            incomplete += !g.PageComplete();
            g.RenderGrid();
            g.LoadPageTextures(1);
            incomplete += !g.PageComplete();
            g.RenderGrid();
        }) / 2;
        std::printf("(b) page seen before, requested and drawn: %.3f ms (goal < 10 ms, one tick); pages not complete "
                    "at once: %d\n",
                    warm * 1e3, incomplete);

        // (c) drawn frames: process CPU per frame, every thread.
        state.HoverCell = 5;
        for (int i = 0; i < 20; ++i) {
            g.Invalidate();
            g.RenderGrid();
        }
        const int frames = 300;
        double copy = 0;
        const double c0 = ProcessCpuSeconds(), w0 = Now();
        for (int i = 0; i < frames; ++i) {
            g.Invalidate();
            g.RenderGrid();
            copy += g.Device().LastCopySeconds();
        }
        const double cpu = (ProcessCpuSeconds() - c0) / frames, wall = (Now() - w0) / frames;
        if (g.FramesDrawn() < std::uint64_t(frames)) {
            std::printf("frames were not drawn\n");
            return 1;
        }
        // The same device presenting a cleared frame: what Wine's Direct3D
        // costs with nothing of ours.
        IDirect3DDevice8* d = g.Device().Device();
        const double b0 = ProcessCpuSeconds();
        for (int i = 0; i < frames; ++i) {
            d->BeginScene();
            d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0);
            d->EndScene();
            d->Present(nullptr, nullptr, nullptr, nullptr);
        }
        const double bare = (ProcessCpuSeconds() - b0) / frames;
        std::printf("(c) one drawn grid frame: %.3f ms CPU (all threads), %.3f ms wall; a bare Clear + Present: "
                    "%.3f ms CPU; beyond it %.3f ms (goal < 1 ms)\n",
                    cpu * 1e3, wall * 1e3, bare * 1e3, (cpu - bare) * 1e3);
        if (g.Device().CopiesThroughGdi())
            std::printf("    of which copying the frame into Picture1 through GDI: %.3f ms wall (goal < 3 ms)\n",
                        copy / frames * 1e3);
        // At rest: the hover frame off (it pulses), ticks as Timer1 gives them.
        form.Ctl<rt::forms::CheckBox>(L"Check13").SetValue(0);
        g.RenderGrid();
        const std::uint64_t drawn = g.FramesDrawn();
        const double r0 = ProcessCpuSeconds(), rt0 = ThreadCpuSeconds();
        double restStall = 0;
        const double restTook = TickUntil(g, [&, end = Now() + 3.0] { return Now() >= end; }, restStall);
        const double rest = (ProcessCpuSeconds() - r0) / restTook, restThread = (ThreadCpuSeconds() - rt0) / restTook;
        std::printf("    at rest: %.2f%% of one core over %.1f s of 10 ms ticks (the window thread %.2f%%), %llu "
                    "frames drawn (goal < 1%%)\n",
                    rest * 100, restTook, restThread * 100, static_cast<unsigned long long>(g.FramesDrawn() - drawn));
        form.Ctl<rt::forms::CheckBox>(L"Check13").SetValue(1);
    }

    // (d) every page visited, then back: memory within the budget.
    std::printf("    working set before the memory runs: %.0f MB (peak so far %.0f MB)\n", WorkingSetMb(false),
                WorkingSetMb(true));
    for (std::size_t budget : {std::size_t(64) << 20, grid::kDefaultCacheBudget}) {
        grid::Grid g(form, grid::Grid::Options{folder, budget}, state);
        g.StartGrid();
        ListPictures(state, pictures);
        std::vector<double> loads;
        for (int p : {0, 1, 2, 3, 4, 0, 1}) {
            const double t0 = Now();
            g.LoadPageTextures(p);
            g.FinishLoading(true);
            loads.push_back(Now() - t0);
        }
        const auto c = g.Cache();
        std::printf("(d) budget %zu MB: peak %.1f MB counted (textures and decodes), %zu of %zu textures of %zu KB, "
                    "%llu decodes for 7 page visits; working set now %.0f MB, process peak %.0f MB; the visits took",
                    budget >> 20, c.peakBytes / 1048576.0, std::size_t(c.texturesMade), c.maxTextures,
                    c.textureBytes >> 10, static_cast<unsigned long long>(c.decodes), WorkingSetMb(false),
                    WorkingSetMb(true));
        for (double t : loads) std::printf(" %.0f", t * 1e3);
        std::printf(" ms (each with the next page prepared)\n");
    }
    {
        // A 20000 x 15000 picture among the nine of a page, budget 64 MB.
        const std::wstring huge = folder + L"\\huge.png";
        const double h0 = Now();
        if (svtest::WriteHugePicture(huge, 20000, 15000)) {
            const double written = Now() - h0;
            std::vector<std::wstring> page(pictures.begin(), pictures.begin() + 9);
            page[4] = huge;
            grid::Grid g(form, grid::Grid::Options{folder, std::size_t(64) << 20}, state);
            g.StartGrid();
            ListPictures(state, page);
            const double before = WorkingSetMb(false);
            double hugeStall = 0;
            const double t0 = Now();
            g.LoadPageTextures(0);
            hugeStall = Now() - t0;
            worstTick = {};
            double peak = before;
            const double took = TickUntil(g, [&] {
                peak = std::max(peak, WorkingSetMb(false));
                return g.PageComplete();
            }, hugeStall);
            std::printf("(d) a page with a 20000x15000 PNG (written in %.1f s), budget 64 MB: complete in %.0f ms, "
                        "longest stall %.1f ms (%.1f ms textures, %.1f ms drawing, %.1f ms of it new texts), working set %.0f MB before, %.0f MB at most while loading (goal: "
                        "no more than the budget + 64 MB above the start), counted peak %.1f MB\n",
                        written, took * 1e3, hugeStall * 1e3, worstTick.textures * 1e3, worstTick.frame * 1e3, worstTick.texts * 1e3, before, peak, g.Cache().peakBytes / 1048576.0);
        }
    }

    // (e) "全部显示" on 100,000 entries: the listing, the paging reset and the
    // first frame of page 0 (whose nine pictures are the bench's JPEGs).
    {
        const std::wstring file = folder + L"\\mydata.mdb";
        if (bench::GenerateCatalogue(file, 100000)) {
            rt::data::Data data;
            data.SetDatabaseName(file);
            grid::Grid g(form, grid::Grid::Options{folder}, state);
            g.StartGrid();
            double filling = 0;
            auto listAll = [&] {
                const double f0 = Now();
                cat::FillResultList(data, L"select * from mytable", state);
                filling = Now() - f0;
                for (int i = 1; i <= 9; ++i) state.ResultList.SetSlot(i, cat::kSlotPicture, pictures[i - 1]);
                g.ResetPaging();
                g.ShowPage();
                g.FinishLoading();
                g.RenderGrid();
            };
            const double t0 = Now();
            listAll();
            const double first = Now() - t0;
            const double again = Median(5, listAll);
            std::printf("(e) 全部显示 on %d entries to the first frame: %.0f ms cold, %.0f ms with page 0 cached, "
                        "of which filling ResultList %.0f ms\n",
                        state.ResultList.Count(), first * 1e3, again * 1e3, filling * 1e3);
        }
    }
    form.Unload();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
