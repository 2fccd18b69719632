// Catalogue files the program cannot use, as users come with them: random
// bytes, a catalogue in write-ahead mode cut in half, and one whose mytable
// lacks most fields.
#pragma once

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
};

// Made in `scratch`, an existing folder.
inline std::vector<UnusableCatalogue> UnusableCatalogues(const std::wstring& scratch) {
    std::string noise(1 << 20, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());

    const std::wstring whole = scratch + L"\\whole.mdb";
    {
        Raw raw(whole, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        raw.Exec("PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=WAL;" + rt::data::Utf8(rt::data::CatalogueSchemaSql()) +
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                 "INSERT INTO mytable (ID, 模型图片路径) SELECT i, 'D:\\pics\\' || i || '.jpg' FROM n;");
    }
    const std::string full = ReadBytes(whole);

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
    };
}

}  // namespace svtest
