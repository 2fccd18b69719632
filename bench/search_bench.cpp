// The listings on 100,000 entries, from the button's click to the count and
// the first page of records read as the grid reads them: "全部显示" and a
// keyword filter of the search form. Goals: within 300 ms of the click, and
// the listing holding under 16 MB (the C++ heap the listing keeps once the
// first page is shown, and its peak during the click). The bare SQLite loop
// that reads every row into strings is printed beside them for scale.
#include <windows.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/heap_count.h"
#include "bench/catalogue_gen.h"
#include "runtime/data/sqlite_text.h"
#include "runtime/forms/controls.h"
#include "sorvane/catalogue/listings.h"

namespace {

using bench::BareLoop;
using bench::Median;
namespace cat = sorvane::catalogue;

const char kWindow[] =
    "Begin Form Main\n"
    "    ScaleMode = 3\n"
    "    Begin CommandButton zelbutton3\n    End\n"
    "    Begin CommandButton Command1\n    End\n"
    "    Begin TextBox Text5\n    End\n"
    "    Begin CheckBox Check7\n        Value = 1\n    End\n"
    "    Begin CheckBox Check14\n        Value = 1\n    End\n"
    "    Begin CheckBox Check18\n        Value = 1\n    End\n"
    "    Begin CheckBox Check19\n        Value = 1\n    End\n"
    "    Begin CheckBox Option19\n        Value = 1\n    End\n"
    "    Begin CheckBox Option2\n        Value = 1\n    End\n"
    "End\n";

// Shows the first page as the grid does: the count, then the slots it draws
// of the nine records of page 0.
class FirstPage : public cat::Paging {
public:
    explicit FirstPage(cat::ModuleState& state) : state_(state) {}
    void ResetPaging() override {}
    void ShowPage() override {
        count = state_.ResultList.Count();
        shown = 0;
        for (int i = 1; i <= std::min(count, 9); ++i) {
            for (int s : {cat::kSlotId, cat::kSlotName, cat::kSlotType, cat::kSlotStyle, cat::kSlotKeywords,
                          cat::kSlotPicture, cat::kSlotModel, cat::kSlotFileName})
                shown += state_.ResultList.Slot(i, s).size();
        }
    }
    int count = 0;
    size_t shown = 0;  // characters read

private:
    cat::ModuleState& state_;
};

class BenchForm : public rt::forms::Form {
public:
    BenchForm() : Form(rt::forms::ParseDefinition(kWindow, L"bench.frm")) {}
};

}  // namespace

int main() {
    const std::wstring folder = bench::WorkFolder(L"search-bench");
    const std::wstring file = folder + L"\\mydata.mdb";
    const int n = 100000;
    std::error_code left;  // a folder of an earlier run with the same process id
    std::filesystem::remove(file, left);
    if (!bench::GenerateCatalogue(file, n)) return 1;

    rt::forms::SetQuitWhenNoFormLeft(false);
    rt::data::Data data1;
    data1.SetDatabaseName(file);
    cat::ModuleState state;
    FirstPage page(state);
    BenchForm form;
    cat::Listings listings(form, page, data1, state, folder);
    if (!form.Load()) return 1;
    auto& all = form.Ctl<rt::forms::CommandButton>(L"zelbutton3");
    auto& search = form.Ctl<rt::forms::CommandButton>(L"Command1");
    form.Ctl<rt::forms::TextBox>(L"Text5").SetText(L"沙发");

    sqlite3* db = nullptr;
    sqlite3_open_v2(rt::data::Utf8(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);

    struct Case {
        const char* what;
        rt::forms::CommandButton& button;
        std::string where;
    };
    const Case cases[] = {
        {"全部显示", all, ""},
        {"keyword 沙发 (模糊查询)", search, " WHERE 关键词 LIKE '%沙发%'"},
    };
    constexpr double kGoalMs = 300;
    constexpr double kGoalMb = 16;
    int missed = 0;
    std::printf("listings of %d entries, click to count and first page (median of 7 runs):\n", n);
    for (const Case& c : cases) {
        size_t bareRows = 0;
        const double listed = Median(7, [&] { c.button.Click(); });
        const double bare = Median(3, [&] { bareRows = BareLoop(db, c.where); });
        // Memory: what the listing keeps with its first page shown, and its
        // peak during the click, from an empty list.
        state.ResultList.Empty();
        const long long before = bench::HeapBytes();
        bench::ResetHeapPeak();
        c.button.Click();
        const double keptMb = static_cast<double>(bench::HeapBytes() - before) / (1 << 20);
        const double peakMb = static_cast<double>(bench::HeapPeak() - before) / (1 << 20);
        const double listMb = static_cast<double>(state.ResultList.MemoryBytes()) / (1 << 20);
        std::printf("  %-26s %7d rows  click to first page %7.1f ms (goal %.0f)  kept %5.2f MB, peak %5.2f MB, "
                    "list %5.2f MB (goal %.0f)  bare loop of every row %7.1f ms\n",
                    c.what, page.count, listed * 1000, kGoalMs, keptMb, peakMb, listMb, kGoalMb, bare * 1000);
        if (page.count == 0 || page.shown == 0) {
            std::printf("  !! nothing was listed or shown\n");
            ++missed;
        }
        if (static_cast<size_t>(page.count) != bareRows) {
            std::printf("  !! the listing and the bare loop disagree on the rows (%zu)\n", bareRows);
            ++missed;
        }
        if (listed * 1000 > kGoalMs || keptMb > kGoalMb || peakMb > kGoalMb) ++missed;
    }
    // The info panel's edits find the listed records of one entry by its ID.
    all.Click();
    size_t found = 0;
    const double find = Median(3, [&] { found = state.ResultList.Find(cat::kSlotId, L"50000").size(); });
    std::printf("  finding the records of one ID in the listing of every entry: %.1f ms (%zu found)\n", find * 1000,
                found);
    if (found != 1) ++missed;
    sqlite3_close(db);
    form.Unload();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return missed ? 2 : 0;
}
