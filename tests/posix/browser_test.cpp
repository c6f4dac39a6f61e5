// The xdg-open launcher. Built into the Qt word window's test program, on
// the virtual display that runs it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/browser.h"
#include "tests/x11/window_x11_support.h"

using lumivale::posix::XdgBrowser;
using namespace lumivale::x11test;
namespace fs = std::filesystem;

namespace {

// Runs XdgBrowser against a scripted xdg-open placed first on PATH, so that a test can read back
// exactly what was launched. SetUp writes the script and TearDown restores PATH and deletes the
// scratch folder. Between them, a test calls open(), waits for the file the script leaves, and
// looks through /proc for children of this process that were not reaped. PATH belongs to the whole
// process, so these tests cannot share it with others running in parallel threads.
struct BrowserTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("lumivale-browser-" + std::to_string(::getpid()));
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    void SetUp() override {
        fs::create_directories(dir / "bin");
        // A stand-in for xdg-open that records how many arguments it got and each.
        std::ofstream(dir / "bin" / "xdg-open")
            << "#!/bin/sh\n{ echo \"$#\"; for a; do echo \"$a\"; done; } > \"" << (dir / "record.tmp").string()
            << "\"\nmv \"" << (dir / "record.tmp").string() << "\" \"" << (dir / "record").string() << "\"\n";
        // The temporary stream closed the script at the end of the statement above; Linux refuses
        // to run a file still open for writing.
        fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
        ::setenv("PATH", ((dir / "bin").string() + ":" + old_path).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path.c_str(), 1);
        fs::remove_all(dir);
    }
    static int zombie_children() {
        int zombies = 0;
        DIR* proc = ::opendir("/proc");
        while (dirent* e = proc ? ::readdir(proc) : nullptr) {
            std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
            std::string text;
            // Entries without a readable stat file are passed over, as are processes that ended
            // after the listing.
            if (!std::getline(stat, text)) continue;
            // pid (comm) state ppid ...
            std::istringstream rest(text.substr(text.rfind(')') + 2));
            char state = 0;
            int ppid = 0;
            rest >> state >> ppid;
            if (ppid == ::getpid() && state == 'Z') ++zombies;
        }
        if (proc) ::closedir(proc);
        return zombies;
    }
};

TEST_F(BrowserTest, StartsXdgOpenWithTheAddressAsOneArgumentAndLeavesNoZombie) {
    // Through a shell, the space would split this address, the semicolon would start touch, and
    // $(id) would be replaced by its output.
    const std::string url = "https://example.org/a b;touch " + (dir / "pwned").string() + " $(id)";
    XdgBrowser().open(url);
    // The script renames its finished record into place, so once the name exists both lines can be
    // read.
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "record"); }));
    std::ifstream record(dir / "record");
    std::string count, arg;
    std::getline(record, count);
    std::getline(record, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    // An exited child stays in state Z until its parent waits for it, so the count is polled.
    EXPECT_TRUE(wait_until([] { return zombie_children() == 0; }));
}

TEST_F(BrowserTest, WithoutXdgOpenNothingHappens) {
    ::setenv("PATH", (dir / "nowhere").string().c_str(), 1);
    // PATH now names just a missing folder, which hides an installed xdg-open too.
    XdgBrowser().open("https://example.org/");
    EXPECT_EQ(zombie_children(), 0);
}

}  // namespace
