#include "platform/std_adapters.h"

#include <chrono>
#include <thread>

#include "common/guarded.h"
namespace lumivale {

void SystemClock::sleep_seconds(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

SystemRandom::SystemRandom() {
    // A different sequence on every run.
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    engine_.seed(seed);
}

std::size_t SystemRandom::uniform(std::size_t n) {
    std::lock_guard lock(lock_);
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
}

void DetachedThreads::start_detached(std::function<void()> body) {
    std::thread([body = std::move(body)] { guarded(body); }).detach();
}

}  // namespace lumivale
