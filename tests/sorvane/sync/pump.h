// Runs the window thread's messages until a condition holds.
#pragma once

#include <windows.h>

#include <functional>

#include "runtime/forms/form.h"

namespace synctest {

// Until `done` or a generous limit (a guard against a hang, never a timing
// assertion); false at the limit.
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 20000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > limitMs) return false;
        rt::forms::DoEvents();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
    return true;
}

}  // namespace synctest
