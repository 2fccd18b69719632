// The control libraries beside the program (Tessavo.ocx, Kaldrien.ocx):
// each library's classes are registered with COM for this process only, so
// the window definitions create them by class identifier without any
// machine-wide registration.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace sorvane::app {

class ControlServers {
public:
    // Loads each library found in `folder` and registers the class objects
    // of every class its type library lists. A missing library or class is
    // skipped (the form then leaves those controls out and logs them).
    // Needs COM initialised on this thread.
    explicit ControlServers(const std::wstring& folder,
                            const std::vector<std::wstring>& libraries = {L"Tessavo.ocx", L"Kaldrien.ocx"});
    ~ControlServers();
    ControlServers(const ControlServers&) = delete;
    ControlServers& operator=(const ControlServers&) = delete;

    // Class objects registered.
    size_t Count() const { return cookies_.size(); }

private:
    void Register(HMODULE module, const std::wstring& path);

    std::vector<HMODULE> modules_;
    std::vector<DWORD> cookies_;
};

}  // namespace sorvane::app
