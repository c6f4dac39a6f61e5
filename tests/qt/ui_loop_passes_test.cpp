// The Qt UI loop runs, in one pass, only the work queued when the pass began:
// work posted by posted work waits while the loop looks at its own sources.
// A process of its own, as it needs a QApplication of its own.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/ui_loop.h"

using namespace lumivale;
using lumivale::qt::QtUiLoop;

TEST(QtUiLoop, WorkThatPostsWorkLetsATimerInBetween) {
    QtUiLoop loop;
    ASSERT_TRUE(loop.create_root());
    std::vector<std::string> seen;
    // Due at once, but handled only when the loop gets back to its timers.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { seen.push_back("timer"); });

    constexpr int LINKS = 50;
    int links = 0;
    std::function<void()> link = [&] {
        seen.push_back("link");
        if (++links == LINKS)
            loop.destroy_root();
        else
            loop.post(link);
    };
    loop.post([&] {
        timer.start();
        loop.post(link);
    });
    loop.run();

    // A loop that ran posted work until none was left would run the whole
    // chain first.
    const auto at = std::find(seen.begin(), seen.end(), "timer");
    ASSERT_NE(at, seen.end());
    EXPECT_LT(at - seen.begin(), LINKS);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "link"), LINKS);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
