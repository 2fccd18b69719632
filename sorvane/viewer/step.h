// One step of a handler: a failure (an exception) abandons only that step,
// and nothing escapes into a window procedure or a timer. No Windows headers.
#pragma once

#include <type_traits>

namespace sorvane::viewer {

// True when the step ran through and, for a step that answers, answered true.
template <class F>
bool Try(F&& f) noexcept {
    try {
        if constexpr (std::is_same_v<decltype(f()), bool>) {
            return f();
        } else {
            f();
            return true;
        }
    } catch (...) {
        return false;
    }
}

}  // namespace sorvane::viewer
