// A call that no exception leaves: where one would end the process (out of
// a thread's body), unwind through the system's frames (a window procedure)
// or cut a loop short (the rest of a pass of posted functions), the failing
// call is abandoned and everything else goes on.
#pragma once

#include <utility>

namespace lumivale {

template <class F>
void guarded(F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
    } catch (...) {
    }
}

// The same for a call with an answer: `failed` when it throws.
template <class F, class R>
R guarded(F&& fn, R failed) noexcept {
    try {
        return std::forward<F>(fn)();
    } catch (...) {
        return failed;
    }
}

}  // namespace lumivale
