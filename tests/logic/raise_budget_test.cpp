#include "window/raise_budget.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using lumivale::RaiseBudget;

TEST(RaiseBudget, AFightIsGivenUpUntilTheNextPlacement) {
    RaiseBudget budget;
    auto t = RaiseBudget::Clock::time_point{} + 1h;
    for (int i = 0; i < RaiseBudget::kMaxRaises; ++i) {
        EXPECT_TRUE(budget.try_raise(t + i * 100ms)) << i;
    }
    EXPECT_FALSE(budget.try_raise(t + 600ms));
    // Given up: not even after the span has passed.
    EXPECT_FALSE(budget.try_raise(t + 1h));
    EXPECT_TRUE(budget.spent());
    budget.reset();
    EXPECT_TRUE(budget.try_raise(t + 1h));
}

TEST(RaiseBudget, RaisesSpreadOverTimeAreNeverRefused) {
    RaiseBudget budget;
    auto t = RaiseBudget::Clock::time_point{} + 1h;
    // One click on the panel every half span, for a long time.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(budget.try_raise(t + i * (RaiseBudget::kSpan / 2))) << i;
    }
    EXPECT_FALSE(budget.spent());
}
