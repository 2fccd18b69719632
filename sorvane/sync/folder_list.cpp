#include "sorvane/sync/folder_list.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "runtime/data/sqlite_text.h"

namespace sorvane::sync {

void FolderCollector::Add(std::wstring_view path, std::int64_t row) {
    // A path without a backslash falls under the empty folder key; "D:\a\b.jpg" gives "D:\a".
    const size_t cut = path.rfind(L'\\');
    key_.assign(cut == std::wstring_view::npos ? std::wstring_view() : path.substr(0, cut));
    // key_ is a member buffer reused for every row; try_emplace inserts only for a new folder, and
    // otherwise the smaller rowid is kept.
    auto [it, added] = first_.try_emplace(key_, row);
    if (!added && row < it->second) it->second = row;
}

std::vector<std::wstring> FolderCollector::Take() {
    std::vector<std::pair<std::int64_t, std::wstring>> byRow;
    byRow.reserve(first_.size());
    for (auto& [folder, row] : first_) byRow.emplace_back(row, folder);
    first_.clear();
    std::sort(byRow.begin(), byRow.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::wstring> folders;
    folders.reserve(byRow.size());
    for (auto& entry : byRow) folders.push_back(std::move(entry.second));
    return folders;
}

FolderList::~FolderList() { Close(); }

void FolderList::Close() {
    sqlite3_finalize(version_);
    sqlite3_finalize(paths_);
    sqlite3_close_v2(db_);
    version_ = paths_ = nullptr;
    db_ = nullptr;
    file_.clear();
    folders_.reset();
}

bool FolderList::Open(const std::wstring& file) {
    Close();
    // With the busy timeout, a locked database is retried for up to 250 ms before a step fails.
    if (sqlite3_open_v2(rt::data::Utf8(file).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_busy_timeout(db_, 250) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &version_, nullptr) != SQLITE_OK ||
        // In the index's order, so that the index alone is read; rows with
        // the same path in row order. A catalogue without the index is
        // sorted by the engine instead.
        sqlite3_prepare_v2(db_, "SELECT rowid, 模型图片路径 FROM mytable ORDER BY 模型图片路径", -1, &paths_,
                           nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    file_ = file;
    return true;
}

std::optional<std::int64_t> FolderList::Version() {
    const int rc = sqlite3_step(version_);
    std::optional<std::int64_t> v;
    if (rc == SQLITE_ROW) v = sqlite3_column_int64(version_, 0);
    // The reset lets the same statement run again on the next call; any step result other than a
    // row gives nullopt.
    sqlite3_reset(version_);
    return v;
}

std::shared_ptr<const FolderList::Folders> FolderList::Read() {
    ++reads_;
    FolderCollector collector;
    int rc;
    try {
        while ((rc = sqlite3_step(paths_)) == SQLITE_ROW) {
            const void* text = sqlite3_column_text16(paths_, 1);
            collector.Add(rt::data::View16(text, text ? sqlite3_column_bytes16(paths_, 1) : 0),
                          sqlite3_column_int64(paths_, 0));
        }
    } catch (...) {  // out of memory
        rc = SQLITE_NOMEM;
    }
    sqlite3_reset(paths_);
    // Any result other than SQLITE_DONE, including a busy database or an allocation failure,
    // returns null rather than a partial list.
    if (rc != SQLITE_DONE) return nullptr;
    return std::make_shared<const Folders>(collector.Take());
}

std::shared_ptr<const FolderList::Folders> FolderList::Current(const std::wstring& file) {
    if (file != file_ && !Open(file)) return nullptr;
    const std::optional<std::int64_t> version = Version();
    // A failed version query closes the connection, so the next call reopens the file.
    if (!version) {
        Close();
        return nullptr;
    }
    // The cache is used only while a list is held and the version matches; after a failed read
    // folders_ is null, so the next call reads again.
    if (folders_ && *version == seen_) return folders_;
    folders_ = Read();
    seen_ = *version;
    return folders_;
}

}  // namespace sorvane::sync
