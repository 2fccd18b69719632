#include "runtime/control/entry.h"

#include <vector>

namespace rt::control {
namespace {

struct EntryState {
    int depth = 0;
    std::vector<IUnknown*> deferred;
};

EntryState& State() {
    thread_local EntryState state;
    return state;
}

}  // namespace

Entry::Entry() { ++State().depth; }

Entry::~Entry() {
    EntryState& s = State();
    if (--s.depth > 0) return;
    // Releases run outside any entry; entries they cause defer and drain again.
    while (!s.deferred.empty()) {
        IUnknown* last = s.deferred.back();
        s.deferred.pop_back();
        last->Release();
    }
}

bool Entry::Defer(IUnknown* last) {
    EntryState& s = State();
    if (s.depth == 0) return false;
    try {
        s.deferred.push_back(last);
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace rt::control
