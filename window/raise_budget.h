// How often the word window may put itself back over a window that covered
// it. Another always-on-top window that also raises itself when covered
// would otherwise trade places with ours for ever; after a few raises in a
// short time the window gives up until its next placement.
#pragma once

#include <chrono>
#include <cstddef>

namespace lumivale {

class RaiseBudget {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxRaises = 5;
    static constexpr std::chrono::milliseconds kSpan{2000};

    // True when one more raise may happen at `now`, and counts it. Once
    // more than kMaxRaises fall within kSpan, false until reset().
    bool try_raise(Clock::time_point now) {
        if (spent_) return false;
        std::size_t live = 0;
        for (auto& t : recent_) {
            if (t != Clock::time_point{} && now - t < kSpan) ++live;
        }
        if (live >= static_cast<std::size_t>(kMaxRaises)) {
            spent_ = true;
            return false;
        }
        recent_[next_] = now;
        next_ = (next_ + 1) % kMaxRaises;
        return true;
    }

    // A new placement: the window may raise itself again.
    void reset() { *this = RaiseBudget{}; }

    bool spent() const { return spent_; }

private:
    Clock::time_point recent_[kMaxRaises]{};
    std::size_t next_ = 0;
    bool spent_ = false;
};

}  // namespace lumivale
