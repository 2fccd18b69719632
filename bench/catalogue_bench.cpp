// Listing speed and memory of the catalogue at 1,000 and 100,000 entries:
//   - the full listing through FillResultList against a bare SQLite loop
//     reading the same columns into strings;
//   - a prefix listing of one folder (1% of the entries) against the full one;
//   - one duplicate-path look-up;
//   - the memory of the 100,000-entry listing;
//   - the duplicate-path look-up through the control against a bare
//     prepared statement (bind, step, reset), alone and in one transaction;
//   - 10,000 inserts and 10,000 deletes by folder in one transaction against
//     the same statements run bare in one transaction;
//   - a Like listing that reads every row against the bare scan;
//   - the first open for writing (tables, fields and every page checked)
//     and the page check of a bulk write, against PRAGMA quick_check bare.
#include <windows.h>
#include <psapi.h>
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
#include "runtime/data/data.h"
#include "runtime/data/dialect.h"
#include "runtime/data/schema.h"
#include "runtime/data/sqlite_text.h"
#include "sorvane/catalogue/fill.h"
#include "sorvane/catalogue/statements.h"

namespace {

using sorvane::catalogue::ModuleState;

using bench::BareLoop;
using bench::kBareSql;
using bench::Median;
using bench::Now;

size_t TextBytes(const sorvane::catalogue::ResultList& list) {
    size_t bytes = 0;
    for (int i = 1; i <= list.Count(); ++i)
        for (int s = 0; s < sorvane::catalogue::ResultRecord::kSlots; ++s) bytes += list.Slot(i, s).size() * 2;
    return bytes;
}

// The same loop keeping nothing: one row of strings reused (the engine's own
// cost and the copies, without storing a listing).
size_t BareLoopReused(sqlite3* db) {
    std::array<std::wstring, 18> row;
    size_t rows = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kBareSql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 17; ++c) {
            const auto* p = static_cast<const wchar_t*>(sqlite3_column_text16(st, c));
            row[static_cast<size_t>(c)].assign(p ? p : L"", p ? static_cast<size_t>(sqlite3_column_bytes16(st, c)) / 2 : 0);
        }
        const size_t cut = row[10].rfind(L'\\');
        row[17] = cut == std::wstring::npos ? row[10] : row[10].substr(cut + 1);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

struct Figures {
    double fill = 0, bare = 0, bareReused = 0, prefix = 0, prefix10 = 0, lookup = 0;
    double ratio = 0, ratioReused = 0;
    int prefixRows = 0, prefix10Rows = 0;
};

std::wstring CatalogueFile(const std::wstring& folder, int n) {
    return folder + L"\\bench-" + std::to_wstring(n) + L".mdb";
}

// Seconds of one look-up of an existing picture path, over `count` paths
// spread through the catalogue.
double Lookups(rt::data::Data& data, int n, int count, int round) {
    int found = 0;
    const double t0 = Now();
    for (int k = 0; k < count; ++k) {
        const int i = static_cast<int>((static_cast<long long>(k + round * count) * 7919) % n);
        data.SetRecordSource(sorvane::catalogue::SelectPictureDuplicate(bench::PicturePath(i)));
        data.Refresh();
        if (!data.Recordset()->Eof()) ++found;
    }
    const double t = (Now() - t0) / count;
    if (found != count) std::printf("  !! %d of %d look-ups found their entry\n", found, count);
    return t;
}

Figures Measure(const std::wstring& folder, int n, bool memory) {
    Figures f;
    const std::wstring file = CatalogueFile(folder, n);
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::wstring error;
    const double g0 = Now();
    if (!bench::GenerateCatalogue(file, n, &error)) {
        std::fwprintf(stderr, L"generation failed: %ls\n", error.c_str());
        std::exit(1);
    }
    std::printf("catalogue of %d entries generated in %.2f s\n", n, Now() - g0);

    rt::data::Data data1;
    data1.SetDatabaseName(file);
    ModuleState state;
    const auto all = sorvane::catalogue::SelectAll(L"mytable");

    if (memory) {
        PROCESS_MEMORY_COUNTERS_EX before{};
        GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&before), sizeof before);
        const long long heapBefore = bench::HeapBytes();
        bench::ResetHeapPeak();
        sorvane::catalogue::FillResultList(data1, all, state);
        const long long heapPeak = bench::HeapPeak() - heapBefore;
        const long long heapAfter = bench::HeapBytes() - heapBefore;
        PROCESS_MEMORY_COUNTERS_EX after{};
        GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&after), sizeof after);
        const size_t listBytes = state.ResultList.MemoryBytes();
        const size_t text = TextBytes(state.ResultList);
        std::printf("memory of the %d-entry listing:\n", n);
        std::printf("  heap peak while listing    %8.1f MB (record set and result list together)\n",
                    static_cast<double>(heapPeak) / 1048576.0);
        std::printf("  result list kept           %8.1f MB (heap after the listing %.1f MB)\n",
                    static_cast<double>(listBytes) / 1048576.0, static_cast<double>(heapAfter) / 1048576.0);
        std::printf("  of which text              %8.1f MB; beyond the text %.0f bytes per record\n",
                    static_cast<double>(text) / 1048576.0,
                    static_cast<double>(listBytes - text) / state.ResultList.Count());
        std::printf("  process peak working set   %8.1f MB (before the listing %.1f MB)\n",
                    static_cast<double>(after.PeakWorkingSetSize) / 1048576.0,
                    static_cast<double>(before.WorkingSetSize) / 1048576.0);
    }

    // The listing and the two bare loops run in turn, so a changing load on
    // the machine weighs on all three alike; the ratios are medians of the
    // ratios of each round.
    const int runs = n <= 1000 ? 41 : 9;
    sqlite3* raw = nullptr;
    // The same connection settings as the control's.
    sqlite3_open_v2(rt::data::Utf8(file).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(raw, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    size_t bareRows = 0;
    std::vector<double> fill, bare, reused, ratio, ratioReused;
    for (int r = 0; r <= runs; ++r) {
        const double t0 = Now();
        sorvane::catalogue::FillResultList(data1, all, state);
        const double t1 = Now();
        bareRows = BareLoop(raw);
        const double t2 = Now();
        BareLoopReused(raw);
        const double t3 = Now();
        if (r == 0) continue;  // warm-up
        fill.push_back(t1 - t0);
        bare.push_back(t2 - t1);
        reused.push_back(t3 - t2);
        ratio.push_back((t1 - t0) / (t2 - t1));
        ratioReused.push_back((t1 - t0) / (t3 - t2));
    }
    sqlite3_close(raw);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    f.fill = median(fill);
    f.bare = median(bare);
    f.bareReused = median(reused);
    f.ratio = median(ratio);
    f.ratioReused = median(ratioReused);
    if (state.ResultList.Count() != n) std::printf("  !! full listing gave %d records\n", state.ResultList.Count());
    if (bareRows != static_cast<size_t>(n)) std::printf("  !! bare loop gave %zu rows\n", bareRows);

    const auto prefix = *sorvane::catalogue::SelectPicturesUnder(bench::TopFolder(7));
    f.prefix = Median(runs * 3, [&] { sorvane::catalogue::FillResultList(data1, prefix, state); });
    f.prefixRows = state.ResultList.Count();
    // A listing of 10 rows at either size: the top folder of the small
    // catalogue, one sub-folder of the large one.
    const auto ten = *sorvane::catalogue::SelectPicturesUnder(n <= 1000 ? bench::TopFolder(7)
                                                                        : bench::SubFolder(7, 3));
    f.prefix10 = Median(runs * 3, [&] { sorvane::catalogue::FillResultList(data1, ten, state); });
    f.prefix10Rows = state.ResultList.Count();

    return f;
}


// A bare connection with the control's settings.
sqlite3* OpenBare(const std::wstring& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(rt::data::Utf8(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-16384; PRAGMA mmap_size=1073741824; PRAGMA synchronous=FULL", nullptr,
                 nullptr, nullptr);
    return db;
}

sqlite3_stmt* PrepareBare(sqlite3* db, const std::wstring& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare16_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        std::printf("  !! cannot prepare: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

void BindText(sqlite3_stmt* st, int i, const std::wstring& text) {
    sqlite3_bind_text16(st, i, text.c_str(), static_cast<int>(text.size() * 2), SQLITE_STATIC);
}

double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The engine text the control runs for a statement.
std::wstring EngineSql(const rt::data::Statement& st) {
    rt::data::EngineQuery q;
    rt::data::TranslateSelect(st, q);
    return q.sql;
}

struct VersusFigures {
    double ours = 0, bare = 0, ratio = 0;
};

// Times of the control and of the bare statements, round by round; the
// first round warms up and is left out. The ratio is the median of the
// rounds' ratios.
class Rounds {
public:
    void Add(int round, double ours, double bare) {
        if (round == 0) return;
        ours_.push_back(ours);
        bare_.push_back(bare);
        ratios_.push_back(ours / bare);
    }
    VersusFigures Result() const { return {MedianOf(ours_), MedianOf(bare_), MedianOf(ratios_)}; }

private:
    std::vector<double> ours_, bare_, ratios_;
};

void PrintVersus(const char* what, const VersusFigures& f, const char* unit, double scale, const char* goal) {
    std::printf("%-52s %9.2f %s %9.2f %s %7.2fx   %s\n", what, f.ours * scale, unit, f.bare * scale, unit, f.ratio,
                goal);
}

// The duplicate-path look-up: the control (statement, Refresh, Eof) against
// the same engine statement bare (bind, step, reset); rounds in turn, the
// ratio the median of the rounds' ratios. `batch`: inside one transaction.
VersusFigures LookupVersusBare(const std::wstring& file, int n, bool batch) {
    const int count = 500;
    rt::data::Data data;
    data.SetDatabaseName(file);
    sqlite3* db = OpenBare(file);
    sqlite3_stmt* bare = PrepareBare(db, EngineSql(sorvane::catalogue::SelectPictureDuplicate(L"x")));
    Rounds rounds;
    for (int round = 0; round < 16; ++round) {
        if (batch) data.BeginTrans();
        double t0 = Now();
        int found = 0;
        for (int k = 0; k < count; ++k) {
            const int i = static_cast<int>((static_cast<long long>(k + round * count) * 7919) % n);
            data.SetRecordSource(sorvane::catalogue::SelectPictureDuplicate(bench::PicturePath(i)));
            data.Refresh();
            found += !data.Recordset()->Eof();
        }
        const double a = (Now() - t0) / count;
        if (batch) data.CommitTrans();
        if (batch) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        t0 = Now();
        for (int k = 0; k < count; ++k) {
            const int i = static_cast<int>((static_cast<long long>(k + round * count) * 7919) % n);
            const std::wstring path = bench::PicturePath(i);
            BindText(bare, 1, path);
            found += sqlite3_step(bare) == SQLITE_ROW;
            sqlite3_reset(bare);
        }
        const double b = (Now() - t0) / count;
        if (batch) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (found != 2 * count) std::printf("  !! %d of %d look-ups found their entry\n", found, 2 * count);
        rounds.Add(round, a, b);
    }
    sqlite3_finalize(bare);
    sqlite3_close(db);
    return rounds.Result();
}

// The values of one inserted entry, in the fields' order.
std::vector<rt::data::Value> EntryValues(int i) {
    std::vector<rt::data::Value> v;
    const auto fields = rt::data::CatalogueTables()[0].fields;
    const std::wstring picture = L"F:\\新导入\\" + std::to_wstring(i / 100) + L"\\" + std::to_wstring(i) + L".jpg";
    const rt::data::Value zero(0), zeroText(L"0"), empty(L""), id(std::to_wstring(900000 + i)), path(picture);
    for (size_t k = 0; k < fields.size(); ++k) {
        if (fields[k].number) v.push_back(zero);
        else if (k == 0) v.push_back(id);
        else if (k == 16 || k == 17) v.push_back(path);
        else v.push_back(k % 3 ? zeroText : empty);
    }
    return v;
}

// 10,000 inserts in one transaction: AddNew, 31 fields, Update on a record
// set against the statement the control runs for each (the insert) bare.
// Each round is rolled back.
VersusFigures InsertsVersusBare(const std::wstring& file) {
    const int count = 10000;
    const auto fields = rt::data::CatalogueTables()[0].fields;
    std::vector<std::vector<rt::data::Value>> rows;
    for (int i = 0; i < count; ++i) rows.push_back(EntryValues(i));
    std::wstring names, marks;
    for (size_t k = 0; k < fields.size(); ++k) {
        names += (k ? L", " : L"") + rt::data::QuoteIdentifier(fields[k].name);
        marks += k ? L", ?" : L"?";
    }
    rt::data::Data data;
    data.SetDatabaseName(file);
    sqlite3* db = OpenBare(file);
    sqlite3_stmt* insert = PrepareBare(db, L"INSERT INTO \"mytable\" (" + names + L") VALUES (" + marks + L")");
    Rounds rounds;
    for (int round = 0; round < 4; ++round) {
        data.BeginTrans();
        double t0 = Now();
        data.SetRecordSource(sorvane::catalogue::SelectPictureDuplicate(L"F:\\新导入\\none.jpg"));
        data.Refresh();
        auto rs = data.Recordset();
        for (const auto& row : rows) {
            rs->AddNew();
            for (size_t k = 0; k < row.size(); ++k) rs->SetValue(static_cast<int>(k), row[k]);
            if (!rs->Update()) std::printf("  !! insert failed\n");
        }
        const double a = Now() - t0;
        data.Rollback();
        rs.reset();
        data.Recordset()->Close();

        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        t0 = Now();
        for (const auto& row : rows) {
            for (size_t k = 0; k < row.size(); ++k) {
                const int at = static_cast<int>(k) + 1;
                if (row[k].kind() == rt::data::Value::Kind::Integer) sqlite3_bind_int64(insert, at, row[k].integer());
                else BindText(insert, at, row[k].text());
            }
            if (sqlite3_step(insert) != SQLITE_DONE) std::printf("  !! bare insert failed\n");
            sqlite3_reset(insert);
        }
        const double b = Now() - t0;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        rounds.Add(round, a / count, b / count);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return rounds.Result();
}

// 10,000 deletes by folder (ten model folders of 1,000 entries) in one
// transaction: the folder's listing then Delete on each row, against the
// same listing and delete statements bare. Each round is rolled back.
VersusFigures DeletesVersusBare(const std::wstring& file) {
    rt::data::Data data;
    data.SetDatabaseName(file);
    sqlite3* db = OpenBare(file);
    const auto fields = rt::data::CatalogueTables()[0].fields;
    const auto listing = [](int f) { return *sorvane::catalogue::SelectModelsUnder(bench::TopFolder(f)); };
    rt::data::EngineQuery q;
    rt::data::TranslateSelect(listing(0), q);
    sqlite3_stmt* select = PrepareBare(db, q.sql);
    std::wstring guard = L"DELETE FROM \"mytable\" WHERE rowid = ?";
    for (const auto& f : fields) guard += L" AND " + rt::data::QuoteIdentifier(f.name) + L" IS ?";
    sqlite3_stmt* del = PrepareBare(db, guard);
    Rounds rounds;
    int deleted = 0;
    for (int round = 0; round < 4; ++round) {
        data.BeginTrans();
        double t0 = Now();
        int n = 0;
        for (int f = 10; f < 20; ++f) {
            data.SetRecordSource(listing(f));
            data.Refresh();
            for (auto rs = data.Recordset(); !rs->Eof(); rs->MoveNext()) n += rs->Delete();
        }
        const double a = Now() - t0;
        data.Rollback();
        data.Recordset()->Close();

        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        t0 = Now();
        int m = 0;
        std::vector<std::wstring> texts;
        std::vector<std::int64_t> ids;
        std::vector<int> types;
        for (int f = 10; f < 20; ++f) {
            const std::wstring pattern = rt::data::LikePattern(bench::TopFolder(f) + L"*");
            BindText(select, 1, pattern);
            texts.clear();
            ids.clear();
            types.clear();
            while (sqlite3_step(select) == SQLITE_ROW) {
                ids.push_back(sqlite3_column_int64(select, 0));
                for (int c = 1; c <= static_cast<int>(fields.size()); ++c) {
                    types.push_back(sqlite3_column_type(select, c));
                    const auto* p = static_cast<const wchar_t*>(sqlite3_column_text16(select, c));
                    texts.emplace_back(p ? p : L"", p ? static_cast<size_t>(sqlite3_column_bytes16(select, c)) / 2 : 0);
                }
            }
            sqlite3_reset(select);
            for (size_t r = 0; r < ids.size(); ++r) {
                sqlite3_bind_int64(del, 1, ids[r]);
                for (size_t c = 0; c < fields.size(); ++c) {
                    const size_t at = r * fields.size() + c;
                    const int index = static_cast<int>(c) + 2;
                    if (types[at] == SQLITE_NULL) sqlite3_bind_null(del, index);
                    else if (types[at] == SQLITE_INTEGER) sqlite3_bind_int64(del, index, std::stoll(texts[at]));
                    else BindText(del, index, texts[at]);
                }
                sqlite3_step(del);
                m += sqlite3_changes(db);
                sqlite3_reset(del);
            }
        }
        const double b = Now() - t0;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (n != m) std::printf("  !! the control deleted %d rows, the bare loop %d\n", n, m);
        deleted = n;
        rounds.Add(round, a / n, b / m);
    }
    std::printf("  (deletes by folder: %d rows a round)\n", deleted);
    sqlite3_finalize(select);
    sqlite3_finalize(del);
    sqlite3_close(db);
    return rounds.Result();
}

// A Like listing that reads every row ("*椅*" on the keywords): Refresh
// against the same engine statement stepped bare, reading nothing.
VersusFigures LikeScanVersusBare(const std::wstring& file, int* rows) {
    rt::data::Data data;
    data.SetDatabaseName(file);
    const auto st = rt::data::Statement(L"select * from mytable where 关键词 like ").Bind(L"*椅*");
    sqlite3* db = OpenBare(file);
    rt::data::EngineQuery q;
    rt::data::TranslateSelect(st, q);
    sqlite3_stmt* bare = PrepareBare(db, q.sql);
    Rounds rounds;
    for (int round = 0; round < 8; ++round) {
        double t0 = Now();
        data.SetRecordSource(st);
        data.Refresh();
        *rows = data.Recordset()->RecordCount();
        const double a = Now() - t0;
        t0 = Now();
        BindText(bare, 1, q.params[0].text());
        int m = 0;
        while (sqlite3_step(bare) == SQLITE_ROW) ++m;
        sqlite3_reset(bare);
        const double b = Now() - t0;
        if (m != *rows) std::printf("  !! the control listed %d rows, the bare scan %d\n", *rows, m);
        rounds.Add(round, a, b);
    }
    sqlite3_finalize(bare);
    sqlite3_close(db);
    return rounds.Result();
}

// The first open of the catalogue for writing (a fresh control each round)
// and the page check a bulk write runs, against PRAGMA quick_check on a
// bare connection.
void OpenAndCheckVersusBare(const std::wstring& file) {
    Rounds open, check;
    for (int round = 0; round < 8; ++round) {
        rt::data::Data data;
        data.SetDatabaseName(file);
        double t0 = Now();
        if (!data.Open()) std::printf("  !! the catalogue did not open\n");
        const double a = Now() - t0;
        t0 = Now();
        if (!data.CheckPages()) std::printf("  !! the page check failed\n");
        const double c = Now() - t0;
        sqlite3* db = OpenBare(file);
        t0 = Now();
        sqlite3_stmt* st = PrepareBare(db, L"PRAGMA quick_check");
        if (sqlite3_step(st) != SQLITE_ROW || std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != "ok")
            std::printf("  !! the bare check failed\n");
        sqlite3_finalize(st);
        const double b = Now() - t0;
        sqlite3_close(db);
        open.Add(round, a, b);
        check.Add(round, c, b);
    }
    PrintVersus("first open for writing, 100,000 entries", open.Result(), "ms", 1e3, "");
    PrintVersus("  page check before a bulk write", check.Result(), "ms", 1e3, "");
}

}  // namespace

// "catalogue_bench versus" runs only the comparisons with bare statements,
// "catalogue_bench check" only the open and the page check.
int main(int argc, char** argv) {
    const bool versusOnly = argc > 1 && std::string(argv[1]) == "versus";
    double lookupRatio = 0;
    const std::wstring folder = bench::WorkFolder(L"bench");
    if (argc > 1 && std::string(argv[1]) == "check") {
        if (!bench::GenerateCatalogue(CatalogueFile(folder, 100000), 100000)) return 1;
        OpenAndCheckVersusBare(CatalogueFile(folder, 100000));
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        return 0;
    }

    if (versusOnly) {
        for (const int n : {100000, 1000})
            if (!bench::GenerateCatalogue(CatalogueFile(folder, n), n)) return 1;
    } else {
    // The 100,000-entry catalogue first, so the memory figure starts from a
    // fresh process.
    Figures big = Measure(folder, 100000, true);
    Figures small = Measure(folder, 1000, false);

    // Look-ups on both catalogues in turn, rounds of 200 each; the ratio is
    // the median of the rounds' ratios.
    {
        rt::data::Data smallData, bigData;
        smallData.SetDatabaseName(CatalogueFile(folder, 1000));
        bigData.SetDatabaseName(CatalogueFile(folder, 100000));
        Lookups(smallData, 1000, 50, 99);  // warm-up
        Lookups(bigData, 100000, 50, 99);
        std::vector<double> smallTimes, bigTimes, ratios;
        for (int round = 0; round < 15; ++round) {
            const double ts = Lookups(smallData, 1000, 200, round);
            const double tb = Lookups(bigData, 100000, 200, round);
            smallTimes.push_back(ts);
            bigTimes.push_back(tb);
            ratios.push_back(tb / ts);
        }
        for (auto* v : {&smallTimes, &bigTimes, &ratios}) std::sort(v->begin(), v->end());
        small.lookup = smallTimes[7];
        big.lookup = bigTimes[7];
        lookupRatio = ratios[7];
    }

    std::printf("\n%-44s %12s %12s\n", "", "1,000", "100,000");
    std::printf("%-44s %9.2f ms %9.2f ms\n", "FillResultList(select * from mytable)", small.fill * 1e3, big.fill * 1e3);
    std::printf("%-44s %9.2f ms %9.2f ms\n", "bare SQLite loop, same columns", small.bare * 1e3, big.bare * 1e3);
    std::printf("%-44s %11.2fx %11.2fx   (goal <= 1.5x)\n", "  ratio", small.ratio, big.ratio);
    std::printf("%-44s %9.2f ms %9.2f ms\n", "bare loop into one reused row (keeps nothing)", small.bareReused * 1e3,
                big.bareReused * 1e3);
    std::printf("%-44s %11.2fx %11.2fx\n", "  ratio", small.ratioReused, big.ratioReused);
    std::printf("%-44s %9.3f ms %9.3f ms   (%d and %d rows)\n", "prefix listing of one folder (1%)",
                small.prefix * 1e3, big.prefix * 1e3, small.prefixRows, big.prefixRows);
    std::printf("%-44s %11.4f %11.4f\n", "  prefix / full listing", small.prefix / small.fill, big.prefix / big.fill);
    std::printf("%-44s %9.3f ms %9.3f ms   (%d and %d rows)\n", "prefix listing of 10 rows", small.prefix10 * 1e3,
                big.prefix10 * 1e3, small.prefix10Rows, big.prefix10Rows);
    std::printf("%-44s %9.1f us %9.1f us\n", "duplicate-path look-up", small.lookup * 1e6, big.lookup * 1e6);
    std::printf("%-44s %23.2fx   (goal <= 3x)\n", "  look-up 100,000 / 1,000", lookupRatio);
    }

    std::printf("\n%-52s %12s %12s %8s\n", "", "control", "bare", "ratio");
    PrintVersus("duplicate-path look-up, 1,000 entries", LookupVersusBare(CatalogueFile(folder, 1000), 1000, false),
                "us", 1e6, "(goal <= 2x)");
    PrintVersus("duplicate-path look-up, 100,000 entries",
                LookupVersusBare(CatalogueFile(folder, 100000), 100000, false), "us", 1e6, "(goal <= 2x)");
    PrintVersus("  the same in one transaction, 1,000", LookupVersusBare(CatalogueFile(folder, 1000), 1000, true),
                "us", 1e6, "(goal <= 2x)");
    PrintVersus("  the same in one transaction, 100,000",
                LookupVersusBare(CatalogueFile(folder, 100000), 100000, true), "us", 1e6, "(goal <= 2x)");
    PrintVersus("10,000 inserts in one transaction, per row", InsertsVersusBare(CatalogueFile(folder, 100000)), "us",
                1e6, "(goal <= 1.25x)");
    PrintVersus("10,000 deletes by folder in one transaction, per row",
                DeletesVersusBare(CatalogueFile(folder, 100000)), "us", 1e6, "(goal <= 1.25x)");
    int likeRows = 0;
    const VersusFigures like = LikeScanVersusBare(CatalogueFile(folder, 100000), &likeRows);
    PrintVersus("Like listing over 100,000 entries ('*椅*')", like, "ms", 1e3, "");
    std::printf("  (%d rows listed)\n", likeRows);
    OpenAndCheckVersusBare(CatalogueFile(folder, 100000));

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
