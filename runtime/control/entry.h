// Entries from the system into control code: the control window procedure,
// timer ticks, subclass and constituent notifications, events of an inner
// control and font notifications, and calls through a control's
// IDispatch::Invoke, each run inside an Entry. While one runs on
// a thread, a control whose last reference goes is not destroyed: the
// outermost Entry takes that reference over and releases it when it returns,
// so control code still on the stack never runs on a deleted object.
#pragma once

#include <unknwn.h>

namespace rt::control {

class Entry {
public:
    Entry();
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    // Takes over `last` (its last reference, for Release when the outermost
    // Entry ends). False when no Entry runs on this thread (release now).
    static bool Defer(IUnknown* last);
};

}  // namespace rt::control
