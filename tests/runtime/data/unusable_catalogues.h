// Catalogue files the program cannot use, as users come with them: random
// bytes, a catalogue in write-ahead mode cut in half, one whose mytable
// lacks most fields, one with a page overwritten, one cut short whose
// header counts no pages, and one with a page overwritten whose last writes
// still lie in its write-ahead log (the last three pass the check of tables
// and fields).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/data/schema.h"
#include "runtime/data/sqlite_text.h"
#include "tests/runtime/data/raw_catalogue.h"
#include "tests/runtime/data/temp_folder.h"

namespace svtest {

struct UnusableCatalogue {
    const char* what;
    std::string bytes;
    rt::data::Error error;
    std::wstring missing;  // the table or field named
    std::string log;       // the write-ahead log beside the file ("-wal"); empty: none
};

// The file holds exactly `bytes` (a missing file holds none); on failure
// says where it first differs instead of printing both.
inline ::testing::AssertionResult HoldsBytes(const std::wstring& file, const std::string& bytes) {
    const std::string held = ReadBytes(file);
    if (held == bytes) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < held.size() && at < bytes.size() && held[at] == bytes[at]) ++at;
    return ::testing::AssertionFailure() << rt::data::Utf8(file) << " holds " << held.size() << " bytes, "
                                         << bytes.size() << " expected, first differing at byte " << at;
}

// The file of `c`, with its log beside it when it has one, laid at `file`.
inline void Lay(const std::wstring& file, const UnusableCatalogue& c) {
    WriteBytes(file, c.bytes);
    if (!c.log.empty()) WriteBytes(file + L"-wal", c.log);
}

// The first page of `table` in a catalogue file (0 when there is none),
// and the file's page size.
inline int RootPage(const std::wstring& file, const char* table) {
    const auto root = Raw(file, SQLITE_OPEN_READONLY)
                          .Column(std::string("SELECT rootpage FROM sqlite_master WHERE name='") + table + "'");
    return root.size() == 1 ? std::atoi(root[0].c_str()) : 0;
}
inline int PageSize(const std::wstring& file) {
    const auto size = Raw(file, SQLITE_OPEN_READONLY).Column("PRAGMA page_size");
    return size.size() == 1 ? std::atoi(size[0].c_str()) : 0;
}

// Noise for one page whose first byte is no kind of page, as a stray write
// or a failing disk leaves it.
inline std::string PageNoise(int pageSize) {
    std::string noise(static_cast<size_t>(pageSize), '\0');
    std::mt19937 random(11);
    for (char& c : noise) c = static_cast<char>(random());
    noise[0] = 0;
    return noise;
}

// Overwrites page `page` (from 1) of the file in place with noise, while
// the program may hold the file open; `size` is the page size, asked of the
// file when 0.
inline bool OverwritePage(const std::wstring& file, int page, int size = 0) {
    if (size == 0) size = PageSize(file);
    if (page < 1 || size <= 0) return false;
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const std::string noise = PageNoise(size);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(page - 1) * size;
    DWORD written = 0;
    const bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) &&
                    WriteFile(h, noise.data(), static_cast<DWORD>(noise.size()), &written, nullptr) &&
                    written == noise.size();
    CloseHandle(h);
    return ok;
}

// Damage after the program checked the file: the log folded into the file,
// then the first page of `table` overwritten. Overwriting the peers' table
// (IP), which no listing, import or batch reads, leaves damage that only a
// check of every page finds.
inline bool DamageAfterCheck(const std::wstring& file, const char* table) {
    Raw(file).Column("PRAGMA wal_checkpoint(TRUNCATE)");
    return OverwritePage(file, RootPage(file, table));
}

// A catalogue of `entries` entries in the journal mode given (WAL or
// DELETE), made in `file`; its bytes.
inline std::string WholeCatalogue(const std::wstring& file, const char* journal, int entries) {
    {
        Raw raw(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        raw.Exec("PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=" + std::string(journal) + ";" +
                 rt::data::Utf8(rt::data::CatalogueSchemaSql()) +
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(entries) +
                 ") INSERT INTO mytable (ID, 模型图片路径) SELECT i, 'D:\\pics\\' || i || '.jpg' FROM n;");
    }
    return ReadBytes(file);
}

// A writer changes the first 50 entries of a WholeCatalogue and leaves the
// changes in the write-ahead log, as a program that stopped before copying
// them into the file. Each row keeps its size: the log holds leaves and
// index pages, never the table's first page.
inline bool LeaveChangesInLog(const std::wstring& file) {
    Raw writer(file);
    writer.KeepLog();
    return writer.Exec("UPDATE mytable SET 模型图片路径 = replace(模型图片路径, 'pics', 'PICS') WHERE rowid <= 50");
}

// Made in `scratch`, an existing folder.
inline std::vector<UnusableCatalogue> UnusableCatalogues(const std::wstring& scratch) {
    std::string noise(1 << 20, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());

    const std::wstring whole = scratch + L"\\whole.mdb";
    const std::string full = WholeCatalogue(whole, "WAL", 2000);

    // The first page of mytable's rows overwritten (the engine's check:
    // "btreeInitPage() returns error code 11").
    const std::wstring overwrittenFile = scratch + L"\\overwritten.mdb";
    WholeCatalogue(overwrittenFile, "WAL", 2044);
    OverwritePage(overwrittenFile, RootPage(overwrittenFile, "mytable"));
    const std::string overwritten = ReadBytes(overwrittenFile);

    // With the rollback journal, cut in half, the header's page count 0: the
    // engine takes the pages from the file's size and finds the tables, but
    // their rows point past its end.
    std::string zeroCount = WholeCatalogue(scratch + L"\\rollback.mdb", "DELETE", 2000);
    zeroCount.resize(zeroCount.size() / 2);
    zeroCount.replace(28, 4, std::string(4, '\0'));

    // 50 changes left in the log, then the first page of mytable, which the
    // log does not hold, overwritten in the file: the damage shows through
    // the log.
    const std::wstring loggedFile = scratch + L"\\logged.mdb";
    WholeCatalogue(loggedFile, "WAL", 2000);
    const int root = RootPage(loggedFile, "mytable"), pageSize = PageSize(loggedFile);
    LeaveChangesInLog(loggedFile);
    OverwritePage(loggedFile, root, pageSize);  // asking the file its page size would open the log

    const std::wstring sparse = scratch + L"\\sparse.mdb";
    {
        Raw raw(sparse, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        raw.Exec("CREATE TABLE mytable (ID TEXT, 模型图片路径 TEXT, 收藏标记 INTEGER);"
                 "CREATE TABLE mylikepath (path TEXT); CREATE TABLE IP (IP TEXT, MANE TEXT);"
                 "INSERT INTO mytable VALUES ('1', 'D:\\pics\\a.jpg', 0), ('2', 'D:\\pics\\b.jpg', 1);");
    }
    return {
        {"random bytes", noise, rt::data::Error::NotDatabase, L""},
        {"cut in half", full.substr(0, full.size() / 2), rt::data::Error::Damaged, L""},
        {"mytable lacking most fields", ReadBytes(sparse), rt::data::Error::NoField, L"名称"},
        {"a page of mytable overwritten", overwritten, rt::data::Error::Damaged, L""},
        {"cut, with a page count of 0", zeroCount, rt::data::Error::Damaged, L""},
        {"a page of mytable overwritten, 50 changes in the log", ReadBytes(loggedFile), rt::data::Error::Damaged, L"",
         ReadBytes(loggedFile + L"-wal")},
    };
}

}  // namespace svtest
