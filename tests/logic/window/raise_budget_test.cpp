#include "window/raise_budget.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using lumivale::RaiseBudget;

namespace {
const RaiseBudget::Clock::time_point t0 = RaiseBudget::Clock::time_point{} + 1h;
}

// Six clicks on a panel 200 ms apart: five raises pass, the sixth is refused
// and the budget comes back a moment after the burst, once and for all.
TEST(RaiseBudget, ABurstIsSpentAndComesBack) {
    RaiseBudget budget;
    for (int i = 0; i < RaiseBudget::kMaxRaises; ++i) EXPECT_TRUE(budget.try_raise(t0 + i * 200ms)) << i;
    EXPECT_EQ(budget.refilled_at(), std::nullopt);
    const auto last_click = t0 + RaiseBudget::kMaxRaises * 200ms;
    EXPECT_FALSE(budget.try_raise(last_click));
    const auto back = budget.refilled_at();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t0 + RaiseBudget::kSpan);  // the first raise of the burst leaves the span
    EXPECT_LE(*back - last_click, 3s);
    EXPECT_FALSE(budget.try_raise(*back - 1ms));
    EXPECT_TRUE(budget.try_raise(*back));

    // Nothing covered it again: later clicks get a whole burst again.
    const auto later = *back + RaiseBudget::kCalm;
    for (int i = 0; i < RaiseBudget::kMaxRaises; ++i) EXPECT_TRUE(budget.try_raise(later + i * 200ms)) << i;
}

// Windows that cover the word once each, a few seconds apart (panels that
// start, move or are clicked), are each answered at once, also right after a
// burst has been spent.
TEST(RaiseBudget, CoversOneAtATimeAreAnsweredAtOnce) {
    RaiseBudget budget;
    for (int i = 0; i <= RaiseBudget::kMaxRaises; ++i) budget.try_raise(t0 + i * 100ms);
    ASSERT_TRUE(budget.refilled_at());
    auto t = *budget.refilled_at();
    ASSERT_TRUE(budget.try_raise(t));
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(budget.try_raise(t + i * 3s)) << i;
}

// A window that raises itself whenever it is covered: each raise the budget
// allows is undone at once, and the caller looks again when it comes back.
TEST(RaiseBudget, AContestGetsAFewRaisesAMinute) {
    RaiseBudget budget;
    std::vector<RaiseBudget::Clock::time_point> raised;
    auto now = t0;
    const auto end = t0 + 10min;
    while (now < end) {
        if (budget.try_raise(now)) {
            raised.push_back(now);
            now += 1ms;  // the other window is back over it
            continue;
        }
        const auto back = budget.refilled_at();
        ASSERT_TRUE(back);
        ASSERT_GT(*back, now);
        now = *back;
    }
    const auto in_minute = [&](int m) {
        int n = 0;
        for (const auto& t : raised) n += t >= t0 + m * 1min && t < t0 + (m + 1) * 1min;
        return n;
    };
    EXPECT_LE(in_minute(0), RaiseBudget::kMaxRaises + 5);
    for (int m = 1; m < 10; ++m) EXPECT_LE(in_minute(m), 3) << "minute " << m;
    EXPECT_GE(in_minute(9), 1);  // never given up for good
}

TEST(RaiseBudget, RaisesSpreadOverTimeAreNeverRefused) {
    RaiseBudget budget;
    // One click on the panel every half span, for a long time.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(budget.try_raise(t0 + i * (RaiseBudget::kSpan / 2))) << i;
    }
    EXPECT_EQ(budget.refilled_at(), std::nullopt);
}
