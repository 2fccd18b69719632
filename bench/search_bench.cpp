// The listings on 100,000 entries, from the button's click to a filled
// ResultList: "全部显示" and a keyword filter of the search form, each against
// the bare SQLite loop reading the same columns of the same rows, in the
// same run. Goal: within 1.5 times the bare loop.
#include <windows.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/catalogue_gen.h"
#include "runtime/data/sqlite_text.h"
#include "runtime/forms/controls.h"
#include "sorvane/catalogue/listings.h"

namespace {

using bench::BareLoop;
using bench::Median;

const char kWindow[] =
    "Begin Form Main\n"
    "    ScaleMode = 3\n"
    "    Begin CommandButton zelbutton3\n    End\n"
    "    Begin CommandButton Command1\n    End\n"
    "    Begin TextBox Text5\n    End\n"
    "    Begin CheckBox Check7\n        Value = 1\n    End\n"
    "    Begin CheckBox Check14\n        Value = 1\n    End\n"
    "    Begin CheckBox Option19\n        Value = 1\n    End\n"
    "    Begin CheckBox Option2\n        Value = 1\n    End\n"
    "End\n";

class NoPaging : public sorvane::catalogue::Paging {
public:
    void ResetPaging() override {}
    void ShowPage() override {}
};

class BenchForm : public rt::forms::Form {
public:
    BenchForm() : Form(rt::forms::ParseDefinition(kWindow, L"bench.frm")) {}
};

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"sorvane-search-bench-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::create_directories(folder);
    const std::wstring file = folder + L"\\mydata.mdb";
    const int n = 100000;
    std::error_code left;  // a folder of an earlier run with the same process id
    std::filesystem::remove(file, left);
    if (!bench::GenerateCatalogue(file, n)) return 1;

    rt::forms::SetQuitWhenNoFormLeft(false);
    rt::data::Data data1;
    data1.SetDatabaseName(file);
    sorvane::catalogue::ModuleState state;
    NoPaging paging;
    BenchForm form;
    sorvane::catalogue::Listings listings(form, paging, data1, state, folder);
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
    int worse = 0;
    std::printf("listings of %d entries, click to filled ResultList (median of 7 runs):\n", n);
    for (const Case& c : cases) {
        size_t bareRows = 0;
        const double listed = Median(7, [&] { c.button.Click(); });
        const double bare = Median(7, [&] { bareRows = BareLoop(db, c.where); });
        const double ratio = listed / bare;
        std::printf("  %-26s %7d rows  listing %7.1f ms  bare loop %7.1f ms (%zu rows)  ratio %.2f%s\n", c.what,
                    state.ResultList.Count(), listed * 1000, bare * 1000, bareRows, ratio,
                    ratio <= 1.5 ? "" : "  (above 1.5)");
        if (ratio > 1.5) ++worse;
        if (static_cast<size_t>(state.ResultList.Count()) != bareRows) {
            std::printf("  !! the listing and the bare loop disagree on the rows\n");
            ++worse;
        }
    }
    sqlite3_close(db);
    form.Unload();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return worse ? 2 : 0;
}
