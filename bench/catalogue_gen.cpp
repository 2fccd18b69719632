/*
 * Builds the synthetic catalogue files the benchmarks run against, with deterministic folder and
 * picture paths that the benchmarks rebuild to find or list particular entries. WriteCatalogue
 * lets the control create the empty catalogue first, then reopens the file as a bare SQLite
 * connection. It inserts the rows through one prepared statement inside one transaction, and
 * commits only if every insert and the commit succeed. GenerateCatalogue supplies each row's
 * values from a fixed-seed generator, so the same n gives the same file on every run.
 */
#include "bench/catalogue_gen.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/data/data.h"
#include "runtime/data/schema.h"
#include "runtime/data/sqlite_text.h"

namespace bench {
namespace {

const wchar_t* const kWords[] = {L"木", L"桌", L"椅", L"沙发", L"床", L"柜", L"灯", L"欧式", L"中式", L"现代",
                                 L"古典", L"红木", L"布艺", L"皮革", L"金属", L"玻璃", L"大理石", L"吊灯", L"台灯",
                                 L"书架", L"茶几", L"餐桌", L"衣柜", L"窗帘"};
const wchar_t* const kKinds[] = {L"chair", L"table", L"sofa", L"bed", L"lamp", L"cabinet", L"desk", L"shelf"};
const wchar_t* const kStyles[] = {L"欧式", L"美式", L"古典", L"现代", L"中式"};
const wchar_t* const kTypes[] = {L"家具", L"装饰", L"灯具", L"厨卫", L"电器"};

// Years run 2008 to 2017, and days stop at 28 so that every month gives a real date; each call
// takes three draws from rng, so any change here shifts every later value.
std::wstring Date(std::mt19937& rng) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%04u/%02u/%02u", 2008 + rng() % 10, 1 + rng() % 12, 1 + rng() % 28);
    return buf;
}

}  // namespace

// The trailing backslash lets SubFolder and PicturePath append to it directly.
std::wstring TopFolder(int folder) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"D:\\3D模型库\\分类%02d\\", folder);
    return buf;
}

std::wstring SubFolder(int folder, int sub) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"款式%03d\\", sub);
    return TopFolder(folder) + buf;
}

// Entry i falls in top folder i % 100 and sub-folder (i / 100) % 100. For example, i = 12345 gives
// 分类45\款式023\table_012345.jpg. At 100,000 entries each top folder therefore holds 1,000 entries
// and each sub-folder 10.
std::wstring PicturePath(int i) {
    wchar_t buf[160];
    std::swprintf(buf, 160, L"%ls%ls_%06d.jpg", SubFolder(i % 100, (i / 100) % 100).c_str(), kKinds[i % 8], i);
    return buf;
}

// Refuses an existing file. `fill` writes row i into the Entry, and `savedFolders` become rows of
// mylikepath.
bool WriteCatalogue(const std::wstring& file, int n, const std::function<void(int, Entry&)>& fill,
                    const std::vector<std::wstring>& savedFolders, std::wstring* error) {
    auto fail = [&](const wchar_t* why) {
        if (error) *error = why;
        return false;
    };
    std::error_code exists;
    if (std::filesystem::exists(file, exists)) return fail(L"the catalogue file exists already");
    {  // the control makes the empty catalogue
        rt::data::Data data;
        data.SetDatabaseName(file);
        data.SetRecordSource(L"select * from mytable");
        // Refresh on the new file is what creates the empty tables.
        if (!data.Refresh()) return fail(L"cannot create the catalogue");
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(rt::data::Utf8(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return fail(L"cannot open the catalogue");
    }
    const auto fields = rt::data::CatalogueTables()[0].fields;
    std::wstring sql = L"INSERT INTO mytable VALUES (";
    for (size_t k = 0; k < fields.size(); ++k) sql += k ? L", ?" : L"?";
    sql += L")";
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* saved = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (sqlite3_prepare16_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK ||
        sqlite3_prepare16_v2(db, L"INSERT INTO mylikepath VALUES (?)", -1, &saved, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        sqlite3_close(db);
        return fail(L"cannot prepare the insert");
    }
    auto text = [](sqlite3_stmt* s, int index, const std::wstring& v) {
        // The text is copied because v is reused for the next row.
        sqlite3_bind_text16(s, index, v.c_str(), static_cast<int>(v.size() * 2), SQLITE_TRANSIENT);
    };
    bool ok = true;
    Entry v;
    // The loop stops at the first failed insert.
    for (int i = 0; i < n && ok; ++i) {
        // Every slot is cleared to empty, so slots that fill leaves alone go in as empty text, or
        // as 0 in number fields.
        v.fill(std::wstring());
        fill(i, v);
        for (size_t k = 0; k < fields.size() && k < v.size(); ++k) {
            const int index = static_cast<int>(k) + 1;
            // An empty or non-numeric value parses to 0.
            if (fields[k].number) sqlite3_bind_int(st, index, static_cast<int>(std::wcstol(v[k].c_str(), nullptr, 10)));
            else text(st, index, v[k]);
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    for (const std::wstring& folder : savedFolders) {
        if (!ok) break;
        text(saved, 1, folder);
        ok = sqlite3_step(saved) == SQLITE_DONE;
        sqlite3_reset(saved);
    }
    sqlite3_finalize(st);
    sqlite3_finalize(saved);
    // A failed commit also turns the result into failure.
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    return ok ? true : fail(L"insert failed");
}

bool GenerateCatalogue(const std::wstring& file, int n, std::wstring* error) {
    // The fixed seed makes the keywords, types and dates repeat from run to run.
    std::mt19937 rng(20261214);
    return WriteCatalogue(
        file, n,
        [&](int i, Entry& v) {
            // About one entry in five gets these values; for those entries the type and style take
            // no draw.
            const bool material = rng() % 5 == 0;
            const std::wstring picture = PicturePath(i);
            std::wstring keywords;
            for (unsigned w = 0, count = 1 + rng() % 4; w < count; ++w) {
                if (w) keywords += L' ';
                keywords += kWords[rng() % std::size(kWords)];
            }
            v[0] = std::to_wstring(i + 1);
            v[1] = material ? L"" : std::wstring(kKinds[i % 8]) + L" " + std::to_wstring(i);
            v[2] = material ? L"木材" : kTypes[rng() % 5];
            v[3] = material ? L"材质" : kStyles[rng() % 5];
            v[4] = L"简单";
            v[5] = v[6] = L"0";
            v[7] = std::to_wstring(rng() % 6);
            v[8] = Date(rng);
            v[9] = Date(rng);
            v[10] = L"10";
            v[11] = v[12] = v[13] = v[14] = L"0";
            v[15] = keywords;
            v[16] = picture;
            // For those other entries, slot 17 is the picture path without its four-character
            // ".jpg".
            v[17] = material ? picture : picture.substr(0, picture.size() - 4);
            v[21] = rng() % 3 == 0 ? Date(rng) : L"";
            v[22] = rng() % 20 == 0 ? L"1" : L"0";
            v[23] = rng() % 10 == 0 ? L"1" : L"0";
            v[24] = material ? L"1" : L"0";
            for (size_t k = 25; k < 31; ++k) v[k] = L"0";
        },
        {}, error);
}

}  // namespace bench
