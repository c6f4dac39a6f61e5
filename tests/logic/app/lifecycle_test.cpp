// Start, run and stop, and the contract of post_to_ui.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/fake_platform.h"

using namespace lumivale;
using namespace lumivale::testing;

TEST(Controller, ConstructsWithNoFiles) {
    Harness h;
    auto& tray = h.start();
    EXPECT_EQ(LumivaleTray::display_word(tray.current_entry()), "—");
    EXPECT_EQ(tray.interval_seconds.load(), 30);
}

TEST(Lifecycle, ConstructorShowsNothingAndStartsTwoThreads) {
    Harness h;
    h.write_words(R"({"words":[{"word":"光","url":"https://a/"}]})");
    auto& tray = h.start();
    EXPECT_TRUE(h.fake.ui.root_created);
    EXPECT_FALSE(tray.icon);
    EXPECT_EQ(h.fake.ui.windows_created, 0);
    EXPECT_EQ(h.fake.threads.started(), 2u);  // refresh and timer
    EXPECT_EQ(h.fake.ui.pending(), 0u);
}

TEST(Lifecycle, NoRootWindowEndsAtStart) {
    Harness h;
    h.fake.ui.fail_root = true;
    EXPECT_THROW(h.start(), std::runtime_error);
}

TEST(Lifecycle, NoTrayIconEndsWithFailure) {
    Harness h;
    h.fake.tray.fail = true;
    auto& tray = h.start();
    EXPECT_EQ(tray.run(), 1);
}

TEST(Lifecycle, RunShowsTheFirstWordAndQuitEndsIt) {
    Harness h;
    h.write_words(R"({"words":[{"word":" 光 ","url":"https://a/"},{"word":"影","url":"https://b/"}]})");
    auto& tray = h.start();
    const std::string first = LumivaleTray::display_word(tray.current_entry());
    EXPECT_TRUE(first == "光" || first == "影");
    // Posted before the loop runs: carried out once it does.
    tray.post_to_ui([&] { tray.pick_next(); });
    int status = -1;
    std::thread ui([&] { status = tray.run(); });
    // The tray thread's "終了", twice.
    tray.quit();
    tray.quit();
    ui.join();
    EXPECT_EQ(status, 0);
    ASSERT_NE(h.fake.tray.icon, nullptr);
    EXPECT_EQ(h.fake.tray.icon->name, "Lumivale");
    // Whether the refresh that the second pick posts comes before the
    // shutdown depends on when the loop starts; either word is right.
    const std::string second = LumivaleTray::display_word(tray.current_entry());
    EXPECT_NE(second, first);
    EXPECT_TRUE(h.fake.tray.icon->title == "Lumivale — " + first ||
                h.fake.tray.icon->title == "Lumivale — " + second)
        << h.fake.tray.icon->title;
    EXPECT_TRUE(h.fake.tray.icon->stopped);
    EXPECT_EQ(std::count(h.fake.tray.icon->calls.begin(), h.fake.tray.icon->calls.end(), "stop"), 1);
    EXPECT_TRUE(h.fake.ui.destroyed());
    EXPECT_TRUE(tray.stopped.load());
    EXPECT_EQ(tray.recent_ids.size(), 2u);
}

// A tray thread that cannot be joined or detached once it has ended.
TEST(Lifecycle, QuitEndsTheLoopWhenStoppingTheIconFails) {
    Harness h;
    h.fake.tray.fail_stop = true;
    auto& tray = h.start();
    int status = -1;
    std::thread ui([&] { status = tray.run(); });
    tray.quit();
    ui.join();
    EXPECT_EQ(status, 0);
    ASSERT_NE(h.fake.tray.icon, nullptr);
    EXPECT_TRUE(h.fake.tray.icon->stopped);
    EXPECT_TRUE(h.fake.ui.destroyed());
}

TEST(Lifecycle, EmptyListRunsWithDash) {
    Harness h;
    auto& tray = h.start();
    std::thread ui([&] { tray.run(); });
    tray.quit();
    ui.join();
    ASSERT_NE(h.fake.tray.icon, nullptr);
    EXPECT_EQ(h.fake.tray.icon->title, "Lumivale — —");
}

TEST(PostToUi, RunsLaterInOrderAndSurvivesFailures) {
    Harness h;
    auto& tray = h.start();
    std::vector<int> ran;
    tray.post_to_ui([&] {
        ran.push_back(1);
        // Posted from the UI thread: runs after this function, not inside it.
        tray.post_to_ui([&] { ran.push_back(4); });
        ran.push_back(2);
    });
    tray.post_to_ui([&] {
        throw std::runtime_error("abandoned here");
        ran.push_back(99);
    });
    tray.post_to_ui([&] { ran.push_back(3); });
    EXPECT_TRUE(ran.empty());  // nothing runs inline
    h.fake.ui.run_pending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

TEST(PostToUi, FromManyThreadsKeepsEachThreadsOrder) {
    Harness h;
    auto& tray = h.start();
    std::vector<std::pair<int, int>> ran;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) tray.post_to_ui([&ran, t, i] { ran.emplace_back(t, i); });
        });
    for (auto& t : threads) t.join();
    h.fake.ui.run_pending();
    ASSERT_EQ(ran.size(), 800u);
    std::vector<int> next(4, 0);
    for (auto [t, i] : ran) EXPECT_EQ(i, next[static_cast<std::size_t>(t)]++);
}

TEST(PostToUi, NothingRunsAfterTheRootIsDestroyed) {
    Harness h;
    auto& tray = h.start();
    bool ran = false;
    tray.post_to_ui([&] { ran = true; });  // queued at the destruction
    tray.quit();
    h.fake.ui.run_pending();  // runs _shutdown only; the rest is dropped
    EXPECT_TRUE(h.fake.ui.destroyed());
    tray.post_to_ui([&] { ran = true; });  // after it
    h.fake.ui.run_pending();
    EXPECT_TRUE(ran);  // posted before quit: ran before _shutdown
    ran = false;
    tray.post_to_ui([&] { ran = true; });
    h.fake.ui.run_pending();
    EXPECT_FALSE(ran);
}

TEST(PostToUi, WorkQueuedBehindShutdownIsDropped) {
    Harness h;
    auto& tray = h.start();
    bool ran = false;
    tray.quit();
    tray.post_to_ui([&] { ran = true; });
    h.fake.ui.run_pending();
    EXPECT_FALSE(ran);
}
