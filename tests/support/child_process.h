// Test processes that report through the test that starts them. Under Wine a
// process that faults exits with status 0 or 5 from run to run, so a child is
// judged as scripts/run-test judges a test: its standard output and error go
// to a file of its own, and a sound child exited with 0, printed GoogleTest's
// final summary and no report of an unhandled exception (the lines
// scripts/wine-faults looks for).
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace svtest {

// Why a child's run is not sound, or empty when it is: its exit status and
// what it printed.
inline std::string ChildRunFailure(DWORD exitCode, const std::string& output) {
    size_t ran = std::string::npos, passed = std::string::npos;
    for (size_t at = 0; at < output.size();) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        if (line.rfind("wine: Unhandled", 0) == 0 || line.rfind("Unhandled exception: ", 0) == 0)
            return "it faulted: " + line;
        if (line.rfind("[==========] ", 0) == 0 && line.find(" ran.") != std::string::npos) ran = at;
        if (line.rfind("[  PASSED  ] ", 0) == 0 && ran != std::string::npos) passed = at;
        at = end + 1;
    }
    if (passed == std::string::npos) return "it ended without its test summary";
    if (exitCode != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "it ended with status 0x%08lX", static_cast<unsigned long>(exitCode));
        return text;
    }
    return {};
}

// A file for a child's standard output and error: `Attach` before
// CreateProcess (which must inherit handles), `Started` after it.
class ChildOutput {
public:
    ChildOutput() {
        wchar_t dir[MAX_PATH], file[MAX_PATH];
        if (!GetTempPathW(MAX_PATH, dir) || !GetTempFileNameW(dir, L"out", 0, file)) return;
        path_ = file;
        handle_ = CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) handle_ = nullptr;
    }
    ~ChildOutput() {
        Started();
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

    // The handle is inheritable only until Started: children started
    // meanwhile by others do not keep it.
    void Attach(STARTUPINFOW& si) {
        if (!handle_) return;
        SetHandleInformation(handle_, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        si.dwFlags |= STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = handle_;
        si.hStdError = handle_;
    }
    void Started() {
        if (handle_) CloseHandle(handle_);
        handle_ = nullptr;
    }
    // What the child printed (read once it ended).
    std::string Read() const {
        std::string out;
        HANDLE f = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return out;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got) out.append(buffer, got);
        CloseHandle(f);
        return out;
    }

private:
    std::wstring path_;
    HANDLE handle_ = nullptr;
};

}  // namespace svtest
