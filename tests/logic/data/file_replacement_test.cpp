// The settings and the cache written by whole-file replacement, as the
// writers' own processes run them. A process killed in the middle of writing
// leaves whole files behind. The writer honours what writing into the file
// itself would meet: a file the user may not write stays as it is, a
// replaced file keeps its mode, and a linked file is replaced where the link
// leads. Those writes run in a child without root's right to write anywhere,
// as a user's program runs.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <thread>

#include "data/local_files.h"
#include "tests/logic/data/tools/crash_writer.h"
#include "tests/support/fake_platform.h"

extern char** environ;

using namespace lumivale;
using namespace lumivale::testing;
namespace fs = std::filesystem;

namespace {

// Saves the interval in a child process; its exit status (0 saved, 2 not).
int save_as_user(int interval) {
    char tool[] = LUMIVALE_TOOL_settings_writer;
    std::string value = std::to_string(interval);
    char setpriv[] = "/usr/bin/setpriv";
    char inh[] = "--inh-caps=-dac_override,-dac_read_search";
    char bounding[] = "--bounding-set=-dac_override,-dac_read_search";
    char* as_root[] = {setpriv, inh, bounding, tool, value.data(), nullptr};
    char* as_user[] = {tool, value.data(), nullptr};
    char** argv = ::geteuid() == 0 ? as_root : as_user;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode;
}

std::size_t entries_in(const fs::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

const std::string OLD = R"({"intervalSeconds": 15})";

}  // namespace

TEST(FileMarks, AFileTheUserMayNotWriteStaysAsItIs) {
    for (const mode_t mode : {0444, 0400, 0000}) {
        ScratchDirs dirs;
        const fs::path file = dirs.user() / "settings.json";
        dirs.write(file, OLD);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        EXPECT_EQ(save_as_user(60), 2) << std::oct << mode;
        EXPECT_EQ(mode_of(file) & 07777, mode) << std::oct << mode;
        ::chmod(file.c_str(), 0600);
        EXPECT_EQ(ScratchDirs::read(file), OLD) << std::oct << mode;
        EXPECT_EQ(entries_in(dirs.user()), 1u) << "no temporary file is left";
    }
}

TEST(FileMarks, AReplacedFileKeepsItsMode) {
    for (const mode_t mode : {0600, 0640, 0664, 0604}) {
        ScratchDirs dirs;
        const fs::path file = dirs.user() / "settings.json";
        dirs.write(file, OLD);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        EXPECT_EQ(save_as_user(60), 0) << std::oct << mode;
        EXPECT_EQ(mode_of(file) & 07777, mode) << std::oct << mode;
        EXPECT_EQ(interval_from_settings(*parse_strict_json(ScratchDirs::read(file))), 60);
    }
}

TEST(FileMarks, ALinkedFileIsReplacedWhereTheLinkLeads) {
    ScratchDirs dirs;
    const fs::path real = dirs.root / "dotfiles" / "lumivale-settings.json";
    dirs.write(real, OLD);
    fs::create_directories(dirs.user());
    const fs::path link = dirs.user() / "settings.json";
    // Relative, as a user's dotfile manager makes them.
    fs::create_symlink(fs::path("..") / ".." / "dotfiles" / "lumivale-settings.json", link);
    ASSERT_EQ(ScratchDirs::read(link), OLD);

    EXPECT_EQ(save_as_user(60), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("..") / ".." / "dotfiles" / "lumivale-settings.json");
    EXPECT_EQ(interval_from_settings(*parse_strict_json(ScratchDirs::read(real))), 60);
    EXPECT_EQ(entries_in(real.parent_path()), 1u) << "no temporary file is left beside the target";
    EXPECT_EQ(entries_in(dirs.user()), 1u);
    // The link to a read-only file: neither is touched.
    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    EXPECT_EQ(save_as_user(120), 2);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(interval_from_settings(*parse_strict_json(ScratchDirs::read(real))), 60);
}

TEST(FileMarks, AReadOnlyFolderFailsAsBefore) {
    ScratchDirs dirs;
    const fs::path file = dirs.user() / "settings.json";
    dirs.write(file, OLD);
    ASSERT_EQ(::chmod(dirs.user().c_str(), 0555), 0);
    EXPECT_EQ(save_as_user(60), 2);
    ::chmod(dirs.user().c_str(), 0755);
    EXPECT_EQ(ScratchDirs::read(file), OLD);
}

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
