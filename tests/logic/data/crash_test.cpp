// A process killed in the middle of writing leaves whole files behind.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "data/local_files.h"
#include "tests/logic/data/tools/crash_writer.h"
#include "tests/support/fake_platform.h"

extern char** environ;

using namespace lumivale;
using namespace lumivale::testing;


TEST(CrashSafety, KilledWriterLeavesWholeFiles) {
    ScratchDirs dirs;  // APPDATA points into it; the child inherits that
    std::mt19937 random(std::random_device{}());
    for (int kill = 0; kill < 40; ++kill) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char path[] = LUMIVALE_TOOL_crash_writer;
        char* argv[] = {path, nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, path, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char ready[6] = {};
        ASSERT_EQ(::read(out[0], ready, 6), 6);  // both files written once
        ::close(out[0]);
        // A random moment within the next few writes.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));

        long settings_round = -1;
        long cache_round = -1;
        // Each file holds one whole round; rounds restart at 0 in every child.
        const std::string settings = ScratchDirs::read(dirs.places().settings());
        const std::string cache = ScratchDirs::read(dirs.places().words_cache());
        auto settings_value = parse_strict_json(settings);
        auto cache_value = parse_strict_json(cache);
        ASSERT_TRUE(settings_value) << "kill " << kill;
        ASSERT_TRUE(cache_value) << "kill " << kill;
        settings_round = (*settings_value)["intervalSeconds"].get<long>() - 10;
        cache_round = std::stol(member_text((*cache_value)[0], "word").substr(std::string("語彙").size()));
        EXPECT_EQ(settings, settings_text(crash_writer::settings(settings_round))) << "kill " << kill;
        EXPECT_EQ(cache, cache_text(crash_writer::cache(cache_round))) << "kill " << kill;
        // Settings are written first in each round.
        EXPECT_TRUE(settings_round == cache_round || settings_round == cache_round + 1) << "kill " << kill;
    }
    // What the killed writers left goes with the next write of each file.
    save_words_cache(dirs.places(), crash_writer::cache(0));
    save_settings(dirs.places(), crash_writer::settings(0));
    for (const auto& entry : std::filesystem::directory_iterator(dirs.user()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}
#endif
