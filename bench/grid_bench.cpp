// The preview grid's page loading on the display, with pages of nine
// generated 2000x1500 JPEG pictures:
//  (a) a cold page load (decode, textures, cells) against the same nine
//      pictures decoded in parallel on all cores by the same decoder, in the
//      same run (the limit); goal within 1.3x;
//  (b) a page shown again from the cache; goal within one 10 ms tick;
//  (c) CPU time of one grid frame; goal under 1 ms;
//  (d) the cache's peak memory against its budget;
//  (e) "全部显示" on 100,000 entries up to the first frame of page 0.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "bench/catalogue_gen.h"
#include "runtime/d3dx/image.h"
#include "runtime/d3dx/texture.h"
#include "runtime/data/data.h"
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
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"sorvane-grid-bench-" + std::to_wstring(GetCurrentProcessId());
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

    // (a) cold page loads, each in a fresh grid (empty cache), page p of the
    // list; the limit decodes the same nine files on all cores.
    std::vector<double> cold, limit;
    IDirect3DDevice8* device = nullptr;
    for (int p = 0; p < kPages; ++p) {
        grid::Grid g(form, grid::Grid::Options{folder}, state);
        g.StartGrid();
        device = g.Device().Device();
        if (!device) {
            std::printf("no Direct3D device\n");
            return 1;
        }
        ListPictures(state, pictures);
        const double t0 = Now();
        g.LoadPageTextures(p);
        g.FinishLoading();
        cold.push_back(Now() - t0);

        const rt::d3dx::TextureLimits limits = rt::d3dx::LimitsOf(device);
        const double t1 = Now();
        std::vector<std::thread> workers;
        std::atomic<int> next{0};
        for (unsigned w = 0; w < cores; ++w)
            workers.emplace_back([&] {
                CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                for (int k; (k = next++) < 9;) rt::d3dx::DecodePictureFile(pictures[p * 9 + k], limits);
                CoUninitialize();
            });
        for (std::thread& t : workers) t.join();
        limit.push_back(Now() - t1);
    }
    std::sort(cold.begin(), cold.end());
    std::sort(limit.begin(), limit.end());
    const double coldMs = cold[cold.size() / 2] * 1e3, limitMs = limit[limit.size() / 2] * 1e3;
    std::printf("(a) cold page load: %.1f ms; parallel decode of the same pictures: %.1f ms; ratio %.2f (goal <= 1.3)\n",
                coldMs, limitMs, coldMs / limitMs);
    {
        // Of which the window thread's share: nine textures from decoded pictures.
        grid::Grid g(form, grid::Grid::Options{folder}, state);
        g.StartGrid();
        IDirect3DDevice8* d = g.Device().Device();
        std::vector<rt::d3dx::DecodedImage> images;
        for (int k = 0; k < 9; ++k)
            if (auto image = rt::d3dx::DecodePictureFile(pictures[k], rt::d3dx::LimitsOf(d))) images.push_back(*image);
        const double t0 = Now();
        for (const auto& image : images) rt::d3dx::CreateTexture(d, image);
        std::printf("    nine textures made from decoded pictures on the window thread: %.1f ms\n", (Now() - t0) * 1e3);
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
            g.LoadPageTextures(1);
            incomplete += !g.PageComplete();
        }) / 2;
        std::printf("(b) cached page shown again: %.3f ms (goal < 10 ms); loads that had to wait: %d\n", warm * 1e3,
                    incomplete);

        // (c) one frame: CPU time of the window thread per RenderGrid.
        state.HoverCell = 5;
        for (int i = 0; i < 20; ++i) g.RenderGrid();
        const int frames = 300;
        const double c0 = ThreadCpuSeconds(), w0 = Now();
        for (int i = 0; i < frames; ++i) g.RenderGrid();
        const double cpu = (ThreadCpuSeconds() - c0) / frames, wall = (Now() - w0) / frames;
        // The same device presenting a cleared frame: what Wine's Direct3D
        // costs the thread with nothing of ours.
        IDirect3DDevice8* d = g.Device().Device();
        const double b0 = ThreadCpuSeconds();
        for (int i = 0; i < frames; ++i) {
            d->BeginScene();
            d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0);
            d->EndScene();
            d->Present(nullptr, nullptr, nullptr, nullptr);
        }
        const double bare = (ThreadCpuSeconds() - b0) / frames;
        std::printf("(c) one grid frame: %.3f ms CPU, %.3f ms wall; a bare Clear + Present: %.3f ms CPU "
                    "(goal < 1 ms CPU)\n",
                    cpu * 1e3, wall * 1e3, bare * 1e3);
    }

    // (d) every page visited, then back: the cache within its budget.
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
        std::printf("(d) budget %zu MB: peak %.1f MB, now %.1f MB in %zu pictures; %llu decodes and %llu new textures "
                    "for 7 page visits; the visits took",
                    budget >> 20, c.peakBytes / 1048576.0, c.bytes / 1048576.0, c.entries,
                    static_cast<unsigned long long>(c.decodes), static_cast<unsigned long long>(c.texturesMade));
        for (double t : loads) std::printf(" %.0f", t * 1e3);
        std::printf(" ms (each with the next page prepared)\n");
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
