// A fresh temporary folder for one test, removed with everything in it.
#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace svtest {

// Each instance gets its own folder under the user's temp folder, named from the process id and a
// per-process counter, so the third folder made in process 4120 is "svdata-4120-3". Any folder of
// that name left by an earlier run with the same process id is removed before it is created again.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"svdata-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing when a file inside is still
        // held open.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    // Joins with a backslash: folder / L"a.mdb" gives path() + L"\\a.mdb".
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// A missing or unreadable file gives an empty string, because the stream fails to open and the
// iterator starts at its end.
inline std::string ReadBytes(const std::wstring& file) {
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncation drops any longer earlier contents, so the file holds exactly these bytes.
inline void WriteBytes(const std::wstring& file, const std::string& bytes) {
    std::ofstream out(std::filesystem::path(file), std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace svtest
