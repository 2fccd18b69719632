// The bulk import of a generated tree of 10,000 pictures into an empty
// catalogue and into one of 100,000 entries, and the migration of 100,000
// entries into an empty catalogue, each against a bare loop in the same run
// that does the same work through SQLite in one transaction: the same walk,
// duplicate test, ID probe and insert of 31 bound values. The import yields
// once per file as the program does. Goal: at least 80% of the bare rate.
#include <windows.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/catalogue_gen.h"
#include "runtime/data/sqlite_text.h"
#include "runtime/forms/form.h"
#include "sorvane/maintenance/import.h"
#include "sorvane/maintenance/migration.h"

namespace {

namespace mnt = sorvane::maintenance;

// Ours and bare use the same counts and the same kToday, so both write the same rows.
constexpr int kPictures = 10000;
constexpr int kEntries = 100000;
const std::wstring kToday = L"2026/12/14";

// Progress calls do nothing, so the migration is timed without any display work.
struct NoProgress : mnt::MigrationProgress {
    void SetPhase(const std::wstring&) override {}
    void shuaxinjindu(int, int) override {}
};

using rt::data::Utf8;

// The bare add: duplicate test, ID probe by 100, insert; true when added.
class BareAdder {
public:
    // Prepares three statements once and reuses them for every row: path lookup, ID lookup and
    // insert.
    explicit BareAdder(sqlite3* db) : db_(db) {
        sqlite3_prepare_v2(db, "SELECT 1 FROM mytable WHERE 模型图片路径=?1", -1, &dup_, nullptr);
        sqlite3_prepare_v2(db, "SELECT 1 FROM mytable WHERE ID=?1", -1, &probe_, nullptr);
        std::string sql =
            "INSERT INTO mytable (模型图片路径, 模型所在文件夹, ID, 名称, 模型风格, 类型, 模型加入日期, 模型生产日期, "
            "复杂度, 使用次数, 查看次数, 推荐使用指数, max版本, 点数, 面数, 物体个数, 模型大小, 关键词, "
            "关联我的模型_公司, 关联我的模型_日期, 关联我的模型_其他, 材质标记, 最后使用日期, 收藏标记, 常用标记, "
            "模型指定标记, 扩展1, 扩展2, 扩展3, 扩展4, 扩展5) VALUES (";
        // Appends "?1", then ",?2" and so on, giving "?1,?2,...,?31" to match the 31 named
        // columns.
        for (int i = 1; i <= 31; ++i) sql += (i > 1 ? ",?" : "?") + std::to_string(i);
        sql += ")";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &insert_, nullptr);
    }
    ~BareAdder() {
        sqlite3_finalize(dup_);
        sqlite3_finalize(probe_);
        sqlite3_finalize(insert_);
    }
    // Texts for fields 1..31 but the ID (index 2), numbers at 21, 23, 24.
    bool Add(std::vector<std::wstring>& fields, int& nextId) {
        // A path already in mytable leaves both the row and nextId unchanged.
        if (Found(dup_, fields[0])) return false;
        ++nextId;
        while (Found(probe_, std::to_wstring(nextId))) nextId += 100;
        fields[2] = std::to_wstring(nextId);
        for (int i = 0; i < 31; ++i) {
            // SQLite parameters count from 1, hence i + 1; _wtoi turns non-numeric text into 0.
            if (i == 21 || i == 23 || i == 24)
                sqlite3_bind_int(insert_, i + 1, _wtoi(fields[static_cast<size_t>(i)].c_str()));
            else
                sqlite3_bind_text16(insert_, i + 1, fields[static_cast<size_t>(i)].c_str(), -1, SQLITE_STATIC);
        }
        // The step's result is not checked. Reset readies the statement for the next row and keeps
        // its bindings.
        sqlite3_step(insert_);
        sqlite3_reset(insert_);
        return true;
    }

private:
    bool Found(sqlite3_stmt* st, const std::wstring& v) {
        sqlite3_bind_text16(st, 1, v.c_str(), -1, SQLITE_STATIC);
        // One step is enough, because any row means the value exists.
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_reset(st);
        return found;
    }
    sqlite3* db_;
    sqlite3_stmt *dup_ = nullptr, *probe_ = nullptr, *insert_ = nullptr;
};

sqlite3* Open(const std::wstring& file) {
    sqlite3* db = nullptr;
    sqlite3_open16(file.c_str(), &db);
    // With synchronous=FULL every COMMIT waits for the data to reach the disk.
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return db;
}

// Reads only files directly in folder, in FindFirstFileW order, all in one transaction; BEGIN
// IMMEDIATE takes the write lock at once.
int BareImport(const std::wstring& catalogue, const std::wstring& folder) {
    sqlite3* db = Open(catalogue);
    int added = 0, nextId = 0;
    {
        BareAdder adder(db);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        WIN32_FIND_DATAW d;
        HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &d);
        std::vector<std::wstring> fields(31);
        do {
            if (d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM)) continue;
            const std::wstring name = d.cFileName;
            const size_t dot = name.rfind(L'.');
            // Keeps names whose last extension is jpg in any case: p3.JPG passes, while p3.jpeg
            // and a name without a dot do not.
            if (dot == std::wstring::npos || _wcsicmp(name.c_str() + dot + 1, L"jpg") != 0) continue;
            // Field 0 is the picture path, field 1 the same path without its extension, and field
            // 2 is left for Add to fill with the ID.
            fields = {folder + L"\\" + name, folder + L"\\" + name.substr(0, dot), L"", L"", L"欧式", L"家具", kToday,
                      kToday, L"简单", L"0", L"0", L"0", L"10", L"0", L"0", L"0", L"0", L"", L"", L"", L"", L"0", L"",
                      L"0", L"0", L"0", L"0", L"0", L"0", L"0", L"0"};
            if (adder.Add(fields, nextId)) ++added;
        } while (FindNextFileW(h, &d));
        FindClose(h);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return added;
}

int BareMigration(const std::wstring& catalogue, const std::wstring& source) {
    sqlite3* src = nullptr;
    // The source is opened read-only, by its UTF-8 path.
    sqlite3_open_v2(Utf8(source).c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
    sqlite3* db = Open(catalogue);
    int added = 0, nextId = 0;
    {
        BareAdder adder(db);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(src,
                           "SELECT 模型图片路径, 模型所在文件夹, ID, 名称, 模型风格, 类型, 模型加入日期, 模型生产日期, "
                           "复杂度, 使用次数, 查看次数, 推荐使用指数, max版本, 点数, 面数, 物体个数, 模型大小, 关键词, "
                           "关联我的模型_公司, 关联我的模型_日期, 关联我的模型_其他, 材质标记, 最后使用日期, 收藏标记, "
                           "常用标记, 模型指定标记, 扩展1, 扩展2, 扩展3, 扩展4, 扩展5 FROM mytable",
                           -1, &st, nullptr);
        std::vector<std::wstring> fields(31);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 31; ++c) {
                // A NULL column comes back as a null pointer and becomes an empty string. The text
                // is copied before the next step can invalidate it.
                const auto* p = static_cast<const wchar_t*>(sqlite3_column_text16(st, c));
                fields[static_cast<size_t>(c)] = p ? p : L"";
            }
            // Add replaces the source's own ID in field 2 with a fresh one.
            if (adder.Add(fields, nextId)) ++added;
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    sqlite3_close(src);
    return added;
}

// Seconds of one run of `f` on a fresh copy of `original` (empty: a new
// catalogue), the copy not counted.
template <class F>
double OnCopy(const std::wstring& original, const std::wstring& target, F&& f) {
    // Removing the target and its -wal, -shm and -journal files keeps one run's leftovers out of
    // the next; CopyFileW with FALSE overwrites.
    for (const wchar_t* suffix : {L"", L"-wal", L"-shm", L"-journal"}) DeleteFileW((target + suffix).c_str());
    if (!original.empty()) CopyFileW(original.c_str(), target.c_str(), FALSE);
    const double t0 = bench::Now();
    f();
    return bench::Now() - t0;
}

// The median of three runs of each, taken in turn (the machine's load
// changes from run to run).
template <class Ours, class Bare>
void Report(const char* what, int n, const std::wstring& original, const std::wstring& target, Ours&& ours,
            Bare&& bare) {
    std::vector<double> a, b;
    // Ours and bare alternate within each round, and after sorting, element 1 is the median of
    // three.
    for (int r = 0; r < 3; ++r) {
        a.push_back(OnCopy(original, target, ours));
        b.push_back(OnCopy(original, target, bare));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Rates are rows per median second. The ratio is bare time over ours, which equals our rate
    // over bare's: ours 2.5 s and bare 2.0 s give 80.0%.
    std::printf("%-44s %7d rows  ours %8.0f/s  bare %8.0f/s  ratio %5.1f%%\n", what, n, n / a[1], n / b[1],
                100.0 * b[1] / a[1]);
    std::fflush(stdout);
}

}  // namespace

int main() {
    const std::wstring folder = bench::WorkFolder(L"import-bench");
    const std::wstring pictures = folder + L"\\pics";
    std::filesystem::create_directories(pictures);
    for (int i = 0; i < kPictures; ++i) {
        // Creates empty .jpg files for the import to find.
        HANDLE h = CreateFileW((pictures + L"\\p" + std::to_wstring(i) + L".jpg").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, 0, nullptr);
        CloseHandle(h);
    }
    const std::wstring big = folder + L"\\big.mdb";
    if (!bench::GenerateCatalogue(big, kEntries)) return 1;
    const std::wstring target = folder + L"\\target.mdb";

    // With pump false the callback returns true without calling DoEvents; with pump true it
    // returns DoEvents' result.
    auto importYielding = [&](bool pump) {
        rt::data::Data data;
        data.SetDatabaseName(target);
        sorvane::catalogue::ModuleState state;
        const auto r = mnt::ImportFolder(data, state, mnt::ImportKind::Model, pictures, L"", [] { return kToday; },
                                         [pump] { return !pump || rt::forms::DoEvents(); });
        // A short count is printed, but the run is still timed.
        if (r.added != kPictures) std::printf("import added %d\n", r.added);
    };
    auto import = [&] { importYielding(true); };
    auto bareImport = [&] {
        if (BareImport(target, pictures) != kPictures) std::printf("bare import short\n");
    };
    auto migrateYielding = [&](bool pump) {
        rt::data::Data data;
        data.SetDatabaseName(target);
        // IDs start from 0 in every run.
        std::int32_t nextId = 0;
        NoProgress progress;
        const auto r = mnt::MigrateCatalogue(big, data, nextId, kToday, progress,
                                             [pump] { return !pump || rt::forms::DoEvents(); });
        if (r.stored < kEntries) std::printf("migration stored %d: %ls\n", r.stored, r.failure.c_str());
    };
    auto migrate = [&] { migrateYielding(true); };
    auto bareMigrate = [&] {
        if (BareMigration(target, big) != kEntries) std::printf("bare migration short\n");
    };

    // An empty catalogue is made by the control itself on first use.
    const std::wstring empty = folder + L"\\empty.mdb";
    {
        rt::data::Data d;
        d.SetDatabaseName(empty);
        d.SetRecordSource(L"select * from IP");
        d.Refresh();
    }
    // The first two reports differ only in whether messages run during the import, and they share
    // the same bareImport baseline.
    Report("import 10,000 pictures, empty catalogue", kPictures, empty, target, import, bareImport);
    Report("the same without letting messages run", kPictures, empty, target, [&] { importYielding(false); },
           bareImport);
    Report("import 10,000 pictures, 100,000 entries", kPictures, big, target, import, bareImport);
    Report("migrate 100,000 entries, empty catalogue", kEntries, empty, target, migrate, bareMigrate);

    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing.
    std::filesystem::remove_all(folder, ec);
    return 0;
}
