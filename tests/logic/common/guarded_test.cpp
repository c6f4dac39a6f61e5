// A guarded call: what it throws stays inside, whatever it is.
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/guarded.h"

using lumivale::guarded;

TEST(Guarded, RunsTheCallAndKeepsWhatItThrowsInside) {
    int runs = 0;
    guarded([&] { ++runs; });
    guarded([&] {
        ++runs;
        throw std::runtime_error("failed");
    });
    guarded([&] {
        ++runs;
        throw 7;  // not even an exception type
    });
    EXPECT_EQ(runs, 3);
    static_assert(noexcept(guarded([] { throw 1; })));

    EXPECT_EQ(guarded([] { return 5; }, -1), 5);
    EXPECT_EQ(guarded([]() -> int { throw std::logic_error("failed"); }, -1), -1);
}
