#include "runtime/control/entry.h"

#include <vector>

namespace rt::control {
namespace {

// Plain thread-locals only: a thread-local object with a destructor in a
// library breaks the heap at thread exit.
thread_local int t_depth = 0;
thread_local std::vector<IUnknown*>* t_deferred = nullptr;

}  // namespace

Entry::Entry() { ++t_depth; }

Entry::~Entry() {
    if (--t_depth > 0) return;
    // Releases run outside any entry; entries they cause defer and drain
    // again (and may free the list: look it up each time).
    while (t_deferred && !t_deferred->empty()) {
        IUnknown* last = t_deferred->back();
        t_deferred->pop_back();
        last->Release();
    }
    delete t_deferred;
    t_deferred = nullptr;
}

bool Entry::Defer(IUnknown* last) {
    if (t_depth == 0) return false;
    try {
        if (!t_deferred) t_deferred = new std::vector<IUnknown*>;
        t_deferred->push_back(last);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace rt::control
