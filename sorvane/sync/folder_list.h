// The distinct folders of the catalogue's picture paths, in the order first
// met in row order: what a folder-list request is answered with and what the
// synchronisation window lists as the local folders. Kept between requests
// and read anew only when the catalogue changed, which the engine's data
// version tells (it moves with every commit of any other connection, the
// program's own included). A connection of its own, only reading; the paths
// are read from the picture-path index, a fraction of the table's pages. No
// Windows headers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sorvane::sync {

// Collects the folder of each picture path (its text before the last "\",
// "" for a path without one), each folder once, exact comparison; the paths
// may come in any order, each with its place in row order.
class FolderCollector {
public:
    void Add(std::wstring_view path, std::int64_t row);
    // The folders in the order of their first rows.
    std::vector<std::wstring> Take();

private:
    std::unordered_map<std::wstring, std::int64_t> first_;
    std::wstring key_;
};

class FolderList {
public:
    using Folders = std::vector<std::wstring>;

    FolderList() = default;
    ~FolderList();
    FolderList(const FolderList&) = delete;
    FolderList& operator=(const FolderList&) = delete;

    // The folders of the catalogue in `file`, read anew when the file or its
    // content changed since the last read. Null when the catalogue cannot
    // be read (then nothing is kept).
    std::shared_ptr<const Folders> Current(const std::wstring& file);
    // How often the catalogue was read.
    int Reads() const { return reads_; }

private:
    bool Open(const std::wstring& file);
    void Close();
    std::optional<std::int64_t> Version();
    std::shared_ptr<const Folders> Read();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* version_ = nullptr;
    sqlite3_stmt* paths_ = nullptr;
    std::wstring file_;
    std::int64_t seen_ = 0;
    std::shared_ptr<const Folders> folders_;
    int reads_ = 0;
};

}  // namespace sorvane::sync
