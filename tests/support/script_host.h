// Driving registered classes by name from the system's script host: a
// script (JScript or VBScript) written to a temporary file and run by
// cscript.exe in a process of its own; what it echoes comes back as text.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/test_paths.h"

namespace svtest {

struct ScriptRun {
    bool started = false;     // cscript ran
    bool timedOut = false;    // and was ended after the time-out
    DWORD exitCode = 1;
    std::string output;       // stdout and stderr, in the console's code page
};

// Runs `source` with cscript; `extension` chooses the language (".js" or
// ".vbs"). Call with the server registered (RESOURCE_LOCK registry).
inline ScriptRun RunScript(const std::wstring& source, const wchar_t* extension = L".js", DWORD timeoutMs = 60000) {
    ScriptRun run;
    wchar_t dir[MAX_PATH];
    wchar_t file[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, dir) || !GetTempFileNameW(dir, L"scr", 0, file)) return run;
    DeleteFileW(file);
    const std::wstring path = std::wstring(file) + extension;

    // The script file in the ANSI code page (the script host reads nothing
    // else): write other characters as \uXXXX escapes (JScript) or ChrW.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, source.data(), static_cast<int>(source.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string ansi(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, source.data(), static_cast<int>(source.size()), ansi.data(), bytes, nullptr,
                        nullptr);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) return run;
    DWORD written = 0;
    const bool ok = WriteFile(h, ansi.data(), static_cast<DWORD>(ansi.size()), &written, nullptr) != FALSE;
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(path.c_str());
        return run;
    }

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        DeleteFileW(path.c_str());
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    std::wstring command = L"cscript.exe //nologo \"" + path + L"\"";
    PROCESS_INFORMATION pi{};
    run.started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &si, &pi) != FALSE;
    CloseHandle(writeEnd);
    if (run.started) {
        // Read until the script ends (the pipe closes) or the time runs out.
        const ULONGLONG end = GetTickCount64() + timeoutMs;
        char buffer[4096];
        for (;;) {
            DWORD available = 0;
            if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;   // closed
            if (available) {
                DWORD got = 0;
                if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
                run.output.append(buffer, got);
                continue;
            }
            if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) {
                // Drain what is left.
                while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available) {
                    DWORD got = 0;
                    if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
                    run.output.append(buffer, got);
                }
                break;
            }
            if (GetTickCount64() > end) {
                run.timedOut = true;
                TerminateProcess(pi.hProcess, 1);
                WaitForSingleObject(pi.hProcess, 5000);
                break;
            }
        }
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(readEnd);
    DeleteFileW(path.c_str());
    return run;
}

}  // namespace svtest
