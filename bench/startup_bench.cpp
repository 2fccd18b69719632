// Start-up of Sorvane.exe, from the process's creation to its shown main
// window, against a minimal Win32 program that opens one window, in the same
// run: each started alternately in a copy of the program folder (with the
// catalogue beside the benchmark, when there is one), median of the runs.
//   startup_bench [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_common.h"

namespace {

std::wstring Folder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return p.substr(0, p.rfind(L'\\'));
}

struct Search {
    DWORD pid;
    const wchar_t* caption;
    HWND found;
};

HWND ShownWindow(DWORD pid, const wchar_t* caption) {
    Search s{pid, caption, nullptr};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            wchar_t text[64] = {};
            GetWindowTextW(h, text, 64);
            if (owner != s->pid || !IsWindowVisible(h) || std::wcscmp(text, s->caption) != 0) return TRUE;
            s->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Seconds from CreateProcess to the shown window; negative when it never
// showed. The program is closed again and waited for.
double TimeToWindow(const std::wstring& exe, const std::wstring& folder, const wchar_t* caption) {
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const double t0 = bench::Now();
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) return -1;
    HWND window = nullptr;
    double elapsed = -1;
    while (bench::Now() - t0 < 120) {
        if ((window = ShownWindow(pi.dwProcessId, caption))) {
            elapsed = bench::Now() - t0;
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return elapsed;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? std::max(1, static_cast<int>(std::wcstol(argv[1], nullptr, 10))) : 7;
    namespace fs = std::filesystem;
    const fs::path bin = Folder();
    const fs::path folder = fs::temp_directory_path() / (L"sv_startup_" + std::to_wstring(GetCurrentProcessId()));
    std::error_code error;
    fs::create_directories(folder, error);
    for (const wchar_t* file : {L"Sorvane.exe", L"Tessavo.ocx", L"Kaldrien.ocx", L"minimal_window.exe"})
        if (!error) fs::copy_file(bin / file, folder / file, fs::copy_options::overwrite_existing, error);
    if (!error) fs::copy(bin / L"Img", folder / L"Img", fs::copy_options::recursive, error);
    if (error) {
        std::fwprintf(stderr, L"startup_bench: cannot copy the program beside %ls\n", bin.c_str());
        fs::remove_all(folder, error);
        return 1;
    }
    std::error_code none;
    const bool withCatalogue = fs::copy_file(bin / L"mydata.mdb", folder / L"mydata.mdb", none);

    // One warm-up start of each, then alternate.
    const std::wstring minimalExe = folder / L"minimal_window.exe", sorvaneExe = folder / L"Sorvane.exe";
    TimeToWindow(minimalExe, folder, L"Minimal window");
    TimeToWindow(sorvaneExe, folder, L"Sorvane V1.0.0.4");
    std::vector<double> minimal, sorvane;
    for (int r = 0; r < runs; ++r) {
        const double m = TimeToWindow(minimalExe, folder, L"Minimal window");
        const double s = TimeToWindow(sorvaneExe, folder, L"Sorvane V1.0.0.4");
        if (m >= 0) minimal.push_back(m);
        if (s >= 0) sorvane.push_back(s);
    }
    fs::remove_all(folder, error);
    if (minimal.empty() || sorvane.empty()) {
        std::fwprintf(stderr, L"startup_bench: a window never showed\n");
        return 1;
    }
    const double m = Median(minimal), s = Median(sorvane);
    std::wprintf(L"start-up to a shown main window, median of %d runs (%ls catalogue)\n", runs,
                 withCatalogue ? L"with the demo" : L"with an empty");
    std::wprintf(L"  minimal Win32 window  %8.1f ms\n", m * 1000);
    std::wprintf(L"  Sorvane.exe           %8.1f ms  (%.1fx)\n", s * 1000, s / m);
    return 0;
}
