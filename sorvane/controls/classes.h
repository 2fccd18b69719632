// Sorvane's own COM controls: the program's class table and the start-up
// registration that lets window definitions create them by class identifier.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "runtime/com/server.h"

namespace sorvane {

// One row per control class of the program.
std::span<const rt::com::ClassEntry> ControlClasses();

// Registers every creatable class's class object with COM for this process
// (no registry needed); the window definitions then create the controls by
// class identifier. Revoke when the program ends.
class ControlRegistration {
public:
    ControlRegistration();   // needs COM initialised on this thread
    ~ControlRegistration();
    ControlRegistration(const ControlRegistration&) = delete;
    ControlRegistration& operator=(const ControlRegistration&) = delete;

    // S_OK, or the first failure.
    HRESULT result() const { return result_; }

private:
    std::vector<DWORD> cookies_;
    HRESULT result_ = S_OK;
};

}  // namespace sorvane
