// Adapters that need nothing beyond the standard library; both editions use them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <random>

#include "platform/clock.h"
#include "platform/random.h"
#include "platform/threads.h"

namespace lumivale {

class SystemClock final : public Clock {
public:
    bool sleep_seconds(int seconds) override;
    void wake() override;

private:
    std::mutex lock_;
    std::condition_variable woken_cv_;
    // Stays set until a sleep takes it, so a wake() with nobody asleep is not lost: the next
    // sleep_seconds() returns true at once. Several wakes before that sleep count as one.
    bool woken_ = false;
};

class SystemRandom final : public Random {
public:
    SystemRandom();
    std::size_t uniform(std::size_t n) override;

private:
    // Each draw changes the engine's state, so threads that share it take turns.
    std::mutex lock_;
    std::mt19937_64 engine_;
};

class DetachedThreads final : public Threads {
public:
    void start_detached(std::function<void()> body) override;
};

}  // namespace lumivale
