#include "platform/std_adapters.h"

#include <chrono>
#include <thread>

#include "common/guarded.h"
namespace lumivale {

bool SystemClock::sleep_seconds(int seconds) {
    // The steady clock: a change of the wall clock neither shortens nor
    // stretches the sleep. One futex wait until the deadline or the wake.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::unique_lock lock(lock_);
    const bool woken = woken_cv_.wait_until(lock, deadline, [this] { return woken_; });
    woken_ = false;
    return woken;
}

void SystemClock::wake() {
    {
        std::lock_guard lock(lock_);
        woken_ = true;
    }
    woken_cv_.notify_all();
}

SystemRandom::SystemRandom() {
    // A different sequence on every run.
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    engine_.seed(seed);
}

std::size_t SystemRandom::uniform(std::size_t n) {
    std::lock_guard lock(lock_);
    // The distribution includes both ends, so n = 3 gives 0, 1 or 2; n must be at least 1.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
}

void DetachedThreads::start_detached(std::function<void()> body) {
    std::thread([body = std::move(body)] { guarded(body); }).detach();
}

}  // namespace lumivale
