// The long batches of the 数据 tab on 100,000 entries, with messages let run
// between rows as on the main window and the whole catalogue listed (as
// after "全部显示"): the path rewrite of one folder of 1,000 entries, then
// the reset of the whole catalogue, each in one transaction. Goal: the reset
// within 5 s.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>

#include "bench/bench_common.h"
#include "bench/catalogue_gen.h"
#include "runtime/forms/form.h"
#include "sorvane/catalogue/fill.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/maintenance/bulk_edits.h"

namespace {

namespace cat = sorvane::catalogue;
namespace mnt = sorvane::maintenance;

class BenchForm : public rt::forms::Form {
public:
    BenchForm() : Form(rt::forms::ParseDefinition("Begin Form Main\nEnd\n", L"bench.frm")) {}
};

}  // namespace

int main() {
    const std::wstring folder = bench::WorkFolder(L"reset-bench");
    const std::wstring file = folder + L"\\mydata.mdb";
    const int n = 100000;
    std::error_code left;
    std::filesystem::remove(file, left);
    if (!bench::GenerateCatalogue(file, n)) return 1;

    rt::forms::SetQuitWhenNoFormLeft(false);
    BenchForm form;
    if (!form.Load()) return 1;

    int yields = 0;
    // Each batch gets a yield callback that counts its calls and returns true when messages are
    // not pumped, otherwise the result of Busy::Pump. The count is reset for every run, so the
    // printed yields belong to that batch alone.
    auto run = [&](const char* what, bool pump, const std::function<mnt::BatchResult(const mnt::Yield&)>& batch) {
        yields = 0;
        rt::forms::Form::Busy busy(form);
        const double t0 = bench::Now();
        const mnt::BatchResult r = batch([&] { return ++yields, !pump || busy.Pump(); });
        const double seconds = bench::Now() - t0;
        std::printf("  %-52s %6ld rows  %7.2f s  %5d yields%s\n", what, r.count, seconds, yields,
                    r.outcome == mnt::Outcome::Done ? "" : "  !! not done");
        // Only a batch that ends Done with at least one row gives its seconds. An empty or stopped
        // batch gives -1, which the exit code treats as nothing measured.
        return r.outcome == mnt::Outcome::Done && r.count > 0 ? seconds : -1.0;
    };
    // Each run on a fresh copy of the generated catalogue.
    int copies = 0;
    // Copies are numbered 1, 2, 3 within the run, so each target name is new and copy_file, called
    // without overwrite options, finds no file in the way.
    auto fresh = [&] {
        const std::wstring copy = folder + L"\\copy" + std::to_wstring(++copies) + L".mdb";
        std::filesystem::copy_file(file, copy);
        return copy;
    };
    std::printf("batches on %d entries, messages run between rows:\n", n);
    double rewrite = -1, reset = -1;
    // Three combinations run: listed with pumping, listed without, and unlisted with pumping. The
    // unlisted, unpumped case is skipped.
    for (const bool listed : {true, false}) {
        for (const bool pump : {true, false}) {
            if (!listed && !pump) continue;
            const std::wstring copy = fresh();
            // data1 fills the result list and work runs the batches, both on the same fresh copy.
            rt::data::Data data1, work;
            data1.SetDatabaseName(copy);
            work.SetDatabaseName(copy);
            cat::ModuleState state;
            if (listed) {
                if (!cat::FillResultList(data1, cat::SelectAll(L"mytable"), state)) return 1;
                // Reading the picture slot of records 1 to 9 touches the rows as the grid's first
                // page would before the batches start.
                for (int i = 1; i <= 9; ++i) state.ResultList.Slot(i, cat::kSlotPicture);  // the first page
            }
            const std::string how = std::string(listed ? "every entry listed" : "nothing listed") +
                                    (pump ? "" : ", no messages run");
            const std::wstring moved = bench::TopFolder(7);
            const double w = run(("rewrite of one folder, " + how).c_str(), pump, [&](const mnt::Yield& y) {
                // The folder from TopFolder(7) is passed without its last character.
                return mnt::MoveFolder(work, moved.substr(0, moved.size() - 1), L"E:\\moved", y);
            });
            const double r = run(("reset, " + how).c_str(), pump,
                                 [&](const mnt::Yield& y) { return mnt::EmptyCatalogue(work, y); });
            // Only the listed, pumped pair feeds the report and the exit code. The other runs are
            // printed for comparison.
            if (listed && pump) rewrite = w, reset = r;
            // The list is emptied before the next copy's fill.
            state.ResultList.Empty();
        }
    }
    std::printf("  reset with every entry listed: %.2f s (goal 5 s)\n", reset);
    form.Unload();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    // Exit code 2 covers both a missing measurement and a reset over the 5-second goal.
    if (rewrite < 0 || reset < 0) return 2;  // measured nothing
    return reset > 5.0 ? 2 : 0;
}
