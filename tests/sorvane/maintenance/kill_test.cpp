// A process killed in the middle of an import or a migration leaves a
// catalogue that passes the engine's integrity check with whole entries
// only, and running the same import or migration again adds exactly what
// is missing.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "runtime/data/data.h"
#include "sorvane/catalogue/statements.h"
#include "sorvane/maintenance/batch.h"
#include "sorvane/maintenance/import.h"
#include "sorvane/maintenance/migration.h"
#include "tests/runtime/data/temp_folder.h"
#include "tests/support/test_paths.h"

namespace mnt = sorvane::maintenance;
namespace cat = sorvane::catalogue;

namespace {

// Enough picture files that the run passes many yields, so the kill falls after the first
// committed batch and before the last file; the static_assert below checks both ends.
constexpr int kFiles = 6000;
// Killed at this yield, with the first batch committed and the next open.
constexpr int kKillAt = 90;
// The child stops at yield kKillAt, so the kKillAt - 1 yields before it (89 here) each followed
// kRowsPerYield handed-over rows. Part of that count sits in the batch left open at the kill,
// which is why the tests expect fewer entries kept than this.
constexpr int kInsertedBefore = (kKillAt - 1) * mnt::Batch::kRowsPerYield;
// Compile-time guard on the scenario: more than one whole batch must be handed over, or nothing
// need be committed and kept could be zero, and fewer than kFiles, or the rerun would have nothing
// to add.
static_assert(kInsertedBefore > mnt::Batch::kRows && kInsertedBefore < kFiles);

// A fixed day, passed as a callable to ImportFolder and as a string to MigrateCatalogue, so both
// runs fill the date field from the same value whatever the clock says.
std::wstring Today() { return L"2026/12/14"; }

// Progress sink that drops every phase caption and counter update, so MigrateCatalogue can run
// here without the progress window.
struct NoProgress : mnt::MigrationProgress {
    void SetPhase(const std::wstring&) override {}
    void shuaxinjindu(int, int) override {}
};

// One small file per picture, named p0.jpg up to p5999.jpg; only the kFiles distinct names matter
// to the import, not the content.
void MakePictures(const std::wstring& folder) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kFiles; ++i) svtest::WriteBytes(folder + L"\\p" + std::to_wstring(i) + L".jpg", "x");
}

// Starts the child, waits until it reached the yield, and kills it there.
void RunAndKill(const std::wstring& mode, const std::wstring& catalogue, const std::wstring& from) {
    // Named events are system-wide, so the name combines this process's ID with a per-call
    // counter, keeping names apart between the two tests and between test processes running at
    // once.
    static int counter = 0;
    const std::wstring name = L"SvMaintenanceKill-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++counter);
    // Manual-reset and created unsignalled; the child gets the name on its command line and
    // signals the event when it reaches the kill yield.
    HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(reached, nullptr);
    // Child arguments in order: mode, quoted catalogue path, quoted source path, event name, and
    // the yield at which to signal.
    std::wstring command = L"\"" + svtest::ExeDir() + L"\\maintenance_kill_child.exe\" " + mode + L" \"" +
                           catalogue + L"\" \"" + from + L"\" " + name + L" " + std::to_wstring(kKillAt);
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    // No handles are inherited (FALSE), so the child reaches the event only through its name.
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // Waiting on the child's process handle as well means a child that exits or crashes early ends
    // the wait with WAIT_OBJECT_0 + 1 and fails the expectation below, instead of running into the
    // timeout.
    HANDLE waits[] = {reached, pi.hProcess};
    // A bound against a hang, not a time the test measures.
    const DWORD w = WaitForMultipleObjects(2, waits, FALSE, 240000);
    EXPECT_EQ(w, WAIT_OBJECT_0) << "the child reached the yield";
    // Terminated whatever the wait returned, so no child outlives the test and keeps files in the
    // temporary folder open.
    TerminateProcess(pi.hProcess, 9);
    // The checks below open the catalogue file, so the test waits until the process is fully gone
    // and its file handles are released.
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(reached);
}

// Returns SQLite's first integrity_check row, which is "ok" for a sound file or the first problem
// found; "cannot open" stays when the open, the prepare or the first step fails.
std::string IntegrityCheck(const std::wstring& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open16(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    // Closed even after a failed open, since sqlite3_open16 can still hand back a connection that
    // has to be released; closing a null handle does nothing.
    sqlite3_close(db);
    return result;
}

// Stored entries, each checked whole (every field written), with no picture
// path or ID twice.
size_t CheckEntries(const std::wstring& file) {
    // Read through the program's own data layer, the way the application itself would see the
    // catalogue after the kill.
    rt::data::Data d;
    d.SetDatabaseName(file);
    d.SetRecordSource(cat::SelectAll(L"mytable"));
    EXPECT_TRUE(d.Refresh());
    std::set<std::wstring> pictures, ids;
    auto rs = d.Recordset();
    for (; !rs->Eof(); rs->MoveNext()) {
        for (int i = 0; i < rs->FieldCount(); ++i) {
            rt::data::Value v;
            // A null field would mean an entry written only in part, which a committed batch must
            // never hold.
            EXPECT_TRUE(rs->Read(i, v) && !v.IsNull()) << "a whole entry";
        }
        std::wstring picture, id;
        rs->Fields(L"模型图片路径").Text(picture);
        rs->Fields(L"ID").Text(id);
        // set::insert reports false in .second when the path was already present, so a second copy
        // of any picture fails here.
        EXPECT_TRUE(pictures.insert(picture).second) << "no picture twice";
        EXPECT_TRUE(ids.insert(id).second) << "no ID twice";
    }
    // With every duplicate already failing above, the distinct picture count is the number of rows
    // the catalogue holds.
    return pictures.size();
}

TEST(Killed, AnImportKilledWithABatchOpenLosesOnlyThatBatch) {
    svtest::TempFolder root;
    MakePictures(root / L"pics");
    const std::wstring catalogue = root / L"mydata.mdb";
    RunAndKill(L"import", catalogue, root / L"pics");
    EXPECT_EQ(IntegrityCheck(catalogue), "ok");
    const size_t kept = CheckEntries(catalogue);
    // Fewer than the handed-over rows means the rows of the uncommitted batch were rolled back
    // rather than kept in part.
    EXPECT_LT(kept, static_cast<size_t>(kInsertedBefore)) << "the open batch was not stored";
    EXPECT_GT(kept, 0u);

    rt::data::Data data;
    data.SetDatabaseName(catalogue);
    cat::ModuleState state;
    // The same import run again in this process, against the killed catalogue; the yield callback
    // always returns true, so the run goes on to the end.
    const auto r = mnt::ImportFolder(data, state, mnt::ImportKind::Model, root / L"pics", L"", Today, [] { return true; });
    EXPECT_TRUE(r.failure.empty());
    // Worked case: if 80 batches' rows survived, the rerun must add exactly kFiles minus that
    // count, skipping every stored picture and duplicating none.
    EXPECT_EQ(r.added, static_cast<int>(kFiles - kept)) << "exactly the missing entries";
    EXPECT_EQ(CheckEntries(catalogue), static_cast<size_t>(kFiles));
}

TEST(Killed, AMigrationKilledWithABatchOpenLosesOnlyThatBatch) {
    svtest::TempFolder root;
    const std::wstring source = root / L"old.mdb";
    {
        rt::data::Data data;  // a catalogue, made by the control
        data.SetDatabaseName(source);
        // Refreshing a query through the data layer is what creates the file with the catalogue's
        // tables, so the direct insert into mytable below finds its table.
        data.SetRecordSource(cat::SelectAll(L"IP"));
        ASSERT_TRUE(data.Refresh());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open16(source.c_str(), &db), SQLITE_OK);
    // A recursive CTE counts i from 1 to kFiles and inserts one source row per i, with ID i and
    // the distinct path D:\pics\p<i>.jpg.
    const std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                             std::to_string(kFiles) +
                             ") INSERT INTO mytable (ID, 模型图片路径) SELECT i, 'D:\\pics\\p' || i || '.jpg' FROM n";
    EXPECT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::wstring catalogue = root / L"mydata.mdb";
    RunAndKill(L"migrate", catalogue, source);
    EXPECT_EQ(IntegrityCheck(catalogue), "ok");
    const size_t kept = CheckEntries(catalogue);
    EXPECT_LT(kept, static_cast<size_t>(kInsertedBefore));
    EXPECT_GT(kept, 0u);

    rt::data::Data data;
    data.SetDatabaseName(catalogue);
    std::int32_t nextId = 0;
    NoProgress progress;
    // The rerun starts from nextId 0 and fills it with the numbers it hands out.
    const auto r = mnt::MigrateCatalogue(source, data, nextId, Today(), progress, [] { return true; });
    EXPECT_TRUE(r.failure.empty());
    EXPECT_EQ(r.stored, static_cast<int>(kFiles - kept));
    // present counts the source rows already in the catalogue, so stored + present must equal
    // kFiles.
    EXPECT_EQ(r.present, static_cast<int>(kept));
    EXPECT_EQ(CheckEntries(catalogue), static_cast<size_t>(kFiles));
}

}  // namespace
