// GDI objects left behind, for leak tests: GetGuiResources counts nothing
// under Wine.
#pragma once

#include <windows.h>

#include <algorithm>

namespace svtest {

// The highest GDI handle index in use, probed by making 200 brushes (the
// table hands out freed entries first, so objects that leak push it up).
inline int GdiHighWater() {
    HBRUSH probes[200];
    int top = 0;
    for (HBRUSH& b : probes) {
        b = CreateSolidBrush(RGB(1, 2, 3));
        top = std::max(top, static_cast<int>(reinterpret_cast<UINT_PTR>(b) & 0xFFFF));
    }
    for (HBRUSH b : probes) DeleteObject(b);
    return top;
}

}  // namespace svtest
