// What the benchmarks share: a clock, the median of timed runs, a work
// folder, and the bare
// SQLite loop that reads the columns of the row copy into kept strings.
#pragma once

#include <windows.h>
#include <sqlite3.h>

#include "bench/bench_clock.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// A folder of this run under the temporary folder ("sorvane-<what>-<pid>"),
// made if missing.
inline std::wstring WorkFolder(const wchar_t* what) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"sorvane-" + what + L"-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::create_directories(folder);
    return folder;
}


// The same columns the row copy reads, with nothing else.
inline constexpr const char* kBareSql =
    "SELECT ID, 名称, 类型, 模型风格, 复杂度, 推荐使用指数, 模型加入日期, 模型生产日期, max版本, 关键词, "
    "模型图片路径, 模型所在文件夹, 最后使用日期, 收藏标记, 常用标记, 材质标记, 模型指定标记 FROM mytable";

// Those columns of the rows `where` selects (" WHERE ..." or ""), into
// strings that are kept, with the picture's file name; the number of rows.
inline size_t BareLoop(sqlite3* db, const std::string& where = "") {
    std::vector<std::array<std::wstring, 18>> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (kBareSql + where).c_str(), -1, &st, nullptr);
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

}  // namespace bench
