// The writer honours what writing into the file itself would meet: a file
// the user may not write stays as it is, a replaced file keeps its mode, and
// a linked file is replaced where the link leads. The writes run in a child
// without root's right to write anywhere, as a user's program runs.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "data/local_files.h"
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
#endif
