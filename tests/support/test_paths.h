// Paths the tests use: the folder of the running test (where the build puts
// the program and the libraries too) and fresh temporary folders.
#pragma once

#include <windows.h>

#include <string>

namespace svtest {

inline std::wstring ExeDir() {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring path(buf, n);
    return path.substr(0, path.find_last_of(L"\\/"));
}

}  // namespace svtest
