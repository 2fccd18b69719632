// What shaped child windows uncover as they go, repainted once per burst.
//
// A parent that clips its children works out what it shows against every
// visible sibling's region at each paint (and at each erase): repainting it
// once per child that goes costs the siblings' shapes once per child.
// RepaintUncovered adds a rectangle of a parent (client coordinates) to that
// parent's pending area; kUncoveredDelayMs after the first rectangle of a
// burst, each parent that is still a window has its pending area invalidated
// and erased, with the children beneath: one paint of the parent for every
// window that went meanwhile. Per thread, through the thread's message loop.
// While a repaint is pending the module holds a server lock (DllCanUnloadNow
// says no), and a module freed all the same repaints the pending area of the
// thread that frees it first: no timer of its code outlives it. A thread that
// ends with a repaint pending does it as it ends. Parents gone meanwhile are
// skipped. Without a timer or memory the area is invalidated at once.
#pragma once

#include <windows.h>

namespace rt::control {

constexpr UINT kUncoveredDelayMs = 30;

void RepaintUncovered(HWND parent, const RECT& r);
// This thread's pending repaints, done now (nothing left pending).
void RepaintUncoveredNow();
bool UncoveredPending();   // on this thread

}  // namespace rt::control
