// How often the word window may put itself back over a window that covered
// it. It limits the rate, not the total. A burst passes (each click on a
// panel raises the panel), and once the burst is spent the budget comes
// back: a window still covered then is raised once more. Another window that
// raises itself whenever it is covered would otherwise trade places with ours
// for ever; while it keeps doing so, ours raises once a pause, and the pause
// doubles up to half a minute.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>

namespace lumivale {

class RaiseBudget {
public:
    using Clock = std::chrono::steady_clock;
    // The burst: this many raises within kSpan.
    static constexpr int kMaxRaises = 5;
    static constexpr std::chrono::milliseconds kSpan{2000};
    // The pauses of a contest, after the first raise the refill allows.
    static constexpr std::chrono::milliseconds kFirstPause{4000};
    static constexpr std::chrono::milliseconds kLongestPause{30000};
    // A raise that nothing undid for this long ends the contest: a window
    // that raises itself when covered does so at once, while a panel raised
    // by a click, or started, covers the word once.
    static constexpr std::chrono::milliseconds kCalm{2000};

    // True when one more raise may happen at `now`, and counts it.
    bool try_raise(Clock::time_point now) {
        if (contest_ && !undone_ && now - last_raise_ >= kCalm) *this = RaiseBudget{};
        if (contest_) {
            if (now < resume_) {
                undone_ = true;
                return false;
            }
            undone_ = false;
            last_raise_ = now;
            resume_ = now + pause_;
            pause_ = std::min<std::chrono::milliseconds>(pause_ * 2, kLongestPause);
            return true;
        }
        std::size_t live = 0;
        Clock::time_point oldest = now;
        for (const auto& t : recent_) {
            if (t == Clock::time_point{} || now - t >= kSpan) continue;
            ++live;
            oldest = std::min(oldest, t);
        }
        if (live >= static_cast<std::size_t>(kMaxRaises)) {
            // Spent: the next raise once the oldest of the burst leaves the span.
            contest_ = true;
            undone_ = true;
            resume_ = oldest + kSpan;
            pause_ = kFirstPause;
            return false;
        }
        recent_[next_] = now;
        next_ = (next_ + 1) % kMaxRaises;
        last_raise_ = now;
        return true;
    }

    // After a refused raise: when one is allowed again, for the caller to
    // look once more then. Nothing while raises are allowed.
    std::optional<Clock::time_point> refilled_at() const {
        if (!contest_) return std::nullopt;
        return resume_;
    }

private:
    Clock::time_point recent_[kMaxRaises]{};
    std::size_t next_ = 0;
    bool contest_ = false;
    bool undone_ = false;  // covered again since the last raise
    Clock::time_point resume_{};
    Clock::time_point last_raise_{};
    std::chrono::milliseconds pause_ = kFirstPause;
};

}  // namespace lumivale
