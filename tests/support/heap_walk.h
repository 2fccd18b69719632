// Bytes in use in every heap of the process, counted by walking them: what
// GDI+, the system's libraries and a server's own allocations hold (Wine's
// GetGuiResources counts nothing).
#pragma once

#include <windows.h>

#include <algorithm>

namespace svtest {

inline SIZE_T HeapBytesInUse() {
    HANDLE heaps[64];
    const DWORD n = std::min<DWORD>(GetProcessHeaps(64, heaps), 64);
    SIZE_T busy = 0;
    for (DWORD i = 0; i < n; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY e{};
        while (HeapWalk(heaps[i], &e))
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += e.cbData;
        HeapUnlock(heaps[i]);
    }
    return busy;
}

}  // namespace svtest
