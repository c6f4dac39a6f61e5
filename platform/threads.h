// The seam that starts background threads.
#pragma once

#include <functional>

namespace lumivale {

// Starts background threads. The product detaches them; the fakes keep
// track so that tests can wait for them.
class Threads {
public:
    virtual ~Threads() = default;
    virtual void start_detached(std::function<void()> body) = 0;
};

}  // namespace lumivale
