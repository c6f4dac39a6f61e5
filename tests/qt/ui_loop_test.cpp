// The Qt UI loop: posting from any thread, before and during the loop, and
// nothing after the root is destroyed. One QApplication per process, so one
// scenario drives the whole contract.
#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <thread>

#include "platform/qt/ui_loop.h"

using namespace lumivale;
using lumivale::qt::QtUiLoop;

TEST(QtUiLoop, PostingContract) {
    QtUiLoop loop;
    ASSERT_TRUE(loop.create_root());
    const auto ui_thread = std::this_thread::get_id();
    std::vector<int> ran;
    std::atomic<bool> off_ui_thread{false};

    loop.post([&] { ran.push_back(1); });  // before the loop runs
    std::thread([&] {
        for (int i = 2; i <= 4; ++i)
            loop.post([&, i] {
                ran.push_back(i);
                if (std::this_thread::get_id() != ui_thread) off_ui_thread = true;
            });
    }).join();
    loop.post([&] {
        ran.push_back(5);
        // From the UI thread: after this function returns.
        loop.post([&] {
            ran.push_back(7);
            loop.post([&] { ran.push_back(98); });  // still queued at the destruction
            loop.destroy_root();
            loop.post([&] { ran.push_back(99); });  // after the destruction
        });
        ran.push_back(6);
    });
    loop.post([&] { ran.push_back(8); });  // posted before 7 was
    loop.run();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 7}));
    EXPECT_FALSE(off_ui_thread.load());
    EXPECT_GT(loop.screen_size().width, 0);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
