// Start-up of Sorvane.exe, from the process's creation to its shown main
// window, against a minimal Win32 program that opens one window, in the same
// run: each started alternately in a copy of the program folder (build's
// program/, with its catalogue when there is one), median of the runs. Then
// the phases of the start-up, each run in a process of its own that loads the
// main window in-process (on a port of its own): the window definition, the
// control libraries, each control class's creation total, the load
// handler's phases (Direct3D, catalogue, settings, ...) and the showing.
// Runs on an X display (Direct3D), e.g.
//   WINEPREFIX=build/wine/app xvfb-run -a -s "-screen 0 1600x1200x24" wine build/bin/startup_bench.exe [runs]
// Port 7520 must be free: the program would otherwise show a message box and
// wait; the benchmark says so and stops.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "runtime/forms/form.h"
#include "sorvane/app/form1.h"
#include "sorvane/app/servers.h"
#include "sorvane/controls/classes.h"
#include "sorvane/grid/grid_device.h"

namespace {

namespace fs = std::filesystem;

const wchar_t kMainCaption[] = L"Sorvane V1.0.0.4";
const wchar_t kMinimalCaption[] = L"Minimal window";
// What waits once the main window shows: not part of the time to a shown window.
const wchar_t kFirstPaint[] = L"first paint (after the window shows)";

std::wstring Folder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return p.substr(0, p.rfind(L'\\'));
}

// A visible top-level window of the process: its main window by caption, or
// any message box (dialog class) with its text.
struct Search {
    DWORD pid;
    const wchar_t* caption;
    HWND found = nullptr;
    HWND messageBox = nullptr;
};

void FindWindows(Search& s) {
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner != s->pid || !IsWindowVisible(h)) return TRUE;
            wchar_t text[64] = {}, cls[16] = {};
            GetWindowTextW(h, text, 64);
            GetClassNameW(h, cls, 16);
            if (std::wcscmp(cls, L"#32770") == 0) s->messageBox = h;
            else if (std::wcscmp(text, s->caption) == 0) s->found = h;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
}

// The caption and texts of a message box, for the report.
std::wstring MessageBoxText(HWND box) {
    std::wstring text;
    wchar_t buf[512] = {};
    GetWindowTextW(box, buf, 512);
    text = buf;
    EnumChildWindows(
        box,
        [](HWND h, LPARAM lp) -> BOOL {
            wchar_t cls[16] = {}, t[512] = {};
            GetClassNameW(h, cls, 16);
            if (_wcsicmp(cls, L"Static") != 0) return TRUE;
            GetWindowTextW(h, t, 512);
            if (*t) *reinterpret_cast<std::wstring*>(lp) += std::wstring(L": ") + t;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

struct Timing {
    double seconds = -1;     // to the shown window; negative when it never showed
    std::wstring messageBox;  // the text of a message box shown instead
};

// From CreateProcess to the shown window. The program is closed again and
// waited for; one that shows a message box is ended at once.
Timing TimeToWindow(const std::wstring& exe, const std::wstring& folder, const wchar_t* caption) {
    Timing result;
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const double t0 = bench::Now();
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        return result;
    Search s{pi.dwProcessId, caption};
    while (bench::Now() - t0 < 120) {
        FindWindows(s);
        if (s.messageBox) {
            result.messageBox = MessageBoxText(s.messageBox);
            break;
        }
        if (s.found) {
            result.seconds = bench::Now() - t0;
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (s.found && result.messageBox.empty()) PostMessageW(s.found, WM_CLOSE, 0, 0);
    else TerminateProcess(pi.hProcess, 1);
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// True when UDP port 7520, the one Sorvane.exe binds, is free.
bool SyncPortFree() {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return true;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    bool free = true;
    if (s != INVALID_SOCKET) {
        BOOL exclusive = TRUE;
        setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(7520);
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        free = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        closesocket(s);
    }
    WSACleanup();
    return free;
}

// ---------------------------------------------------------------- phases

// One start-up in this process: the phases in the order they first ran, with
// their seconds (summed where a phase runs more than once).
struct Phases {
    std::vector<std::wstring> order;
    std::map<std::wstring, double> seconds;
    std::map<std::wstring, int> count;
    void Add(const std::wstring& name, double s, int n = 1) {
        if (!seconds.count(name)) order.push_back(name);
        seconds[name] += s;
        count[name] += n;
    }
};

// Loads the main window from the program in `folder` as Sorvane.exe does,
// timing each phase, and writes "name<TAB>seconds<TAB>count" lines to `out`.
int RunPhases(const std::wstring& folder, const std::wstring& out) {
    Phases phases;
    sorvane::grid::StartDirect3DEarly();
    if (FAILED(OleInitialize(nullptr))) return 1;
    int code = 1;
    try {
        double mark = bench::Now();
        auto end = [&](const std::wstring& name) {
            const double now = bench::Now();
            phases.Add(name, now - mark);
            mark = now;
        };
        rt::forms::Block definition = rt::forms::DefinitionFromResource(L"FORM1");
        end(L"window definition");
        sorvane::ControlRegistration controls;
        sorvane::app::ControlServers servers(folder);
        end(L"control libraries");
        sorvane::app::Form1Options options{folder};
        options.syncPort = 0;
        double created = 0;
        Phases classes;
        struct Probe {
            Phases* classes;
            double* created;
        } probe{&classes, &created};
        rt::forms::SetCreationProbe(
            [](const std::wstring& cls, double s, void* context) {
                auto* p = static_cast<Probe*>(context);
                p->classes->Add(L"create " + cls, s);
                *p->created += s;
            },
            &probe);
        options.startupProbe = [&](const wchar_t* phase) {
            if (std::wcscmp(phase, L"controls") == 0) {
                rt::forms::SetCreationProbe(nullptr, nullptr);
                // The form's window and the controls: each class's total,
                // then the rest of the form's loading.
                const double now = bench::Now();
                phases.Add(L"form window, control placing", now - mark - created);
                for (const std::wstring& name : classes.order)
                    phases.Add(name, classes.seconds[name], classes.count[name]);
                mark = now;
                return;
            }
            end(phase);
        };
        sorvane::app::Form1 main(std::move(definition), std::move(options));
        end(L"subsystems");
        main.Show();
        end(L"showing");
        // What waits once the window shows (its controls' painting), without
        // the timers, whose ticks draw the grid from then on.
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        end(kFirstPaint);
        code = main.IsLoaded() ? 0 : 1;
        if (main.IsLoaded()) main.Unload();
    } catch (...) {
        code = 1;
    }
    rt::forms::SetCreationProbe(nullptr, nullptr);
    if (code == 0) {
        FILE* f = _wfopen(out.c_str(), L"w, ccs=UTF-8");
        if (!f) return 1;
        for (const std::wstring& name : phases.order)
            std::fwprintf(f, L"%ls\t%.9f\t%d\n", name.c_str(), phases.seconds[name], phases.count[name]);
        std::fclose(f);
    }
    OleUninitialize();
    return code;
}

// Runs this benchmark with --phases in a process of its own; false when it
// failed.
bool PhasesRun(const std::wstring& folder, Phases& all, std::map<std::wstring, std::vector<double>>& samples) {
    const std::wstring out = folder + L"\\phases.txt";
    DeleteFileW(out.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --phases \"" + folder + L"\" \"" + out + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        return false;
    if (WaitForSingleObject(pi.hProcess, 180000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    DWORD exit = 1;
    GetExitCodeProcess(pi.hProcess, &exit);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    FILE* f = _wfopen(out.c_str(), L"r, ccs=UTF-8");
    if (exit != 0 || !f) {
        if (f) std::fclose(f);
        return false;
    }
    wchar_t line[512];
    while (std::fgetws(line, 512, f)) {
        std::wstring l(line);
        const size_t a = l.find(L'\t'), b = l.find(L'\t', a + 1);
        if (a == std::wstring::npos || b == std::wstring::npos) continue;
        const std::wstring name = l.substr(0, a);
        const double s = std::wcstod(l.c_str() + a + 1, nullptr);
        const int n = static_cast<int>(std::wcstol(l.c_str() + b + 1, nullptr, 10));
        if (!all.seconds.count(name)) {
            all.order.push_back(name);
            all.count[name] = n;
        }
        all.seconds[name] = 0;
        samples[name].push_back(s);
    }
    std::fclose(f);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], L"--phases") == 0) return RunPhases(argv[2], argv[3]);
    const int runs = argc > 1 ? std::max(1, static_cast<int>(std::wcstol(argv[1], nullptr, 10))) : 5;
    const fs::path bin = Folder();
    const fs::path program = bin.parent_path() / L"program";
    if (!SyncPortFree()) {
        std::fwprintf(stderr,
                      L"startup_bench: UDP port 7520 is in use (another copy of Sorvane?); the program would "
                      L"show a message box and wait. Close it and run again.\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / (L"sv_startup_" + std::to_wstring(GetCurrentProcessId()));
    std::error_code error;
    fs::create_directories(folder, error);
    for (const wchar_t* file : {L"Sorvane.exe", L"Tessavo.ocx", L"Kaldrien.ocx"})
        if (!error) fs::copy_file(program / file, folder / file, fs::copy_options::overwrite_existing, error);
    if (!error) fs::copy_file(bin / L"minimal_window.exe", folder / L"minimal_window.exe", error);
    if (!error) fs::copy(program / L"Img", folder / L"Img", fs::copy_options::recursive, error);
    if (error) {
        std::fwprintf(stderr, L"startup_bench: cannot copy the program from %ls\n", program.c_str());
        fs::remove_all(folder, error);
        return 1;
    }
    std::error_code none;
    const bool withCatalogue = fs::copy_file(program / L"mydata.mdb", folder / L"mydata.mdb", none);
    const auto cleanUp = [&] { fs::remove_all(folder, error); };

    // One warm-up start of each, then alternate.
    const std::wstring minimalExe = folder / L"minimal_window.exe", sorvaneExe = folder / L"Sorvane.exe";
    std::vector<double> minimal, sorvane;
    for (int r = -1; r < runs; ++r) {
        const Timing m = TimeToWindow(minimalExe, folder, kMinimalCaption);
        const Timing s = TimeToWindow(sorvaneExe, folder, kMainCaption);
        if (!s.messageBox.empty()) {
            // As UTF-8 bytes: the C runtime's wide output stops at the first
            // character outside ASCII.
            const std::wstring text = L"startup_bench: Sorvane.exe showed a message box instead of starting (" +
                                      s.messageBox + L")\n";
            std::string bytes(text.size() * 4, '\0');
            bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr, nullptr));
            std::fwrite(bytes.data(), 1, bytes.size(), stderr);
            cleanUp();
            return 1;
        }
        if (r < 0) continue;
        if (m.seconds >= 0) minimal.push_back(m.seconds);
        if (s.seconds >= 0) sorvane.push_back(s.seconds);
    }
    if (minimal.empty() || sorvane.empty()) {
        std::fwprintf(stderr, L"startup_bench: a window never showed\n");
        cleanUp();
        return 1;
    }

    Phases phases;
    std::map<std::wstring, std::vector<double>> samples;
    int phaseRuns = 0;
    for (int r = 0; r < runs; ++r) phaseRuns += PhasesRun(folder, phases, samples) ? 1 : 0;
    cleanUp();
    if (phaseRuns == 0) {
        std::fwprintf(stderr, L"startup_bench: the main window could not be loaded in-process\n");
        return 1;
    }

    const double m = Median(minimal), s = Median(sorvane);
    std::wprintf(L"start-up to a shown main window, median of %d runs (%ls catalogue)\n", runs,
                 withCatalogue ? L"with the demo" : L"with an empty");
    std::wprintf(L"  minimal Win32 window  %8.1f ms\n", m * 1000);
    std::wprintf(L"  Sorvane.exe           %8.1f ms  (%.1fx)\n", s * 1000, s / m);
    std::wprintf(L"phases loaded in-process (port of its own), median of %d runs, ms:\n", phaseRuns);
    double total = 0;
    for (const std::wstring& name : phases.order) {
        const double median = Median(samples[name]);
        total += median;
        const int n = phases.count[name];
        if (n > 1)
            std::wprintf(L"  %-44ls %8.1f  (%d, %.2f each)\n", name.c_str(), median * 1000, n, median * 1000 / n);
        else
            std::wprintf(L"  %-44ls %8.1f\n", name.c_str(), median * 1000);
    }
    const double paint = Median(samples[kFirstPaint]);
    std::wprintf(L"  %-44ls %8.1f\n", L"sum to the shown window", (total - paint) * 1000);
    // The phases ran in runs of their own: on a machine whose load changes
    // meanwhile the difference means nothing, and is not shown.
    if (s > total - paint)
        std::wprintf(L"  %-44ls %8.1f  (Sorvane.exe less that sum)\n", L"process start, libraries",
                     (s - (total - paint)) * 1000);
    return 0;
}
