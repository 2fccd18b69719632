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

#include "bench/catalogue_gen.h"
#include "runtime/data/sqlite_text.h"
#include "runtime/forms/controls.h"
#include "sorvane/catalogue/listings.h"

namespace {

double Now() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

double Median(int runs, const std::function<void()>& f) {
    f();
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const double t0 = Now();
        f();
        times.push_back(Now() - t0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

constexpr const char* kColumns =
    "SELECT ID, 名称, 类型, 模型风格, 复杂度, 推荐使用指数, 模型加入日期, 模型生产日期, max版本, 关键词, "
    "模型图片路径, 模型所在文件夹, 最后使用日期, 收藏标记, 常用标记, 材质标记, 模型指定标记 FROM mytable";

// The same columns into strings, kept, with the picture's file name.
size_t BareLoop(sqlite3* db, const std::string& where) {
    std::vector<std::array<std::wstring, 18>> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (kColumns + where).c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < 17; ++c) {
            const auto* p = static_cast<const wchar_t*>(sqlite3_column_text16(st, c));
            if (p) row[static_cast<size_t>(c)].assign(p, static_cast<size_t>(sqlite3_column_bytes16(st, c)) / 2);
        }
        const size_t cut = row[10].rfind(L'\\');
        row[17] = cut == std::wstring::npos ? row[10] : row[10].substr(cut + 1);
    }
    sqlite3_finalize(st);
    return rows.size();
}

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
