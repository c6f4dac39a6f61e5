// The OS layer: program path and whole-file replacement.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "platform/files.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    // Binary mode keeps "\r\n" as two bytes, so comparisons see exactly what is on disk. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Owns one folder for the length of a test. The process id keeps parallel runs apart, but tests
// within one process share the name, so each must remove the folder before the next one counts
// files in it.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        // A folder name outside ASCII, as under a Japanese user name.
        path = fs::temp_directory_path() / (L"lumivale-語彙-" + std::to_wstring(::GetCurrentProcessId()));
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        // The error_code overload does not throw for file system errors; an exception leaving a
        // destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

TEST(Process, ExecutablePathIsThisProgram) {
    const fs::path p = lumivale::executable_path();
    EXPECT_TRUE(p.is_absolute());
    // Tied to the name of the test binary: renaming the executable breaks this line.
    EXPECT_EQ(p.filename(), fs::path(L"win32_tests.exe"));
    EXPECT_TRUE(fs::is_regular_file(p));
}

TEST(Process, ReplaceFileContentsCreatesAndReplacesWholeFiles) {
    ScratchFolder dir;
    const fs::path target = dir.path / L"設定.json";
    lumivale::replace_file_contents(target, "first\r\n");
    EXPECT_EQ(read_all(target), "first\r\n");
    // The explicit length 3 keeps the bytes after the NUL; built from the bare literal, the string
    // would stop at "x". Three bytes over the earlier seven would also show a leftover tail.
    lumivale::replace_file_contents(target, std::string("x\0y", 3));
    EXPECT_EQ(read_all(target), std::string("x\0y", 3));
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path)) ++files;
    EXPECT_EQ(files, 1);
}

TEST(Process, ReplaceFileContentsFailsLoudlyWhereNothingCanBeWritten) {
    ScratchFolder dir;
    // The parent folder does not exist and must not be created on the way. A filesystem_error
    // would pass too, since it derives from runtime_error.
    EXPECT_THROW(lumivale::replace_file_contents(dir.path / L"missing" / L"x.json", "data"), std::runtime_error);
}

namespace {

// Counts direct entries, subfolders included, without descending into them.
int files_in(const fs::path& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
}

// Opens `p` as a scanner does: reading, sharing everything but deletion.
HANDLE hold(const fs::path& p) {
    // Without FILE_SHARE_DELETE, Windows refuses to delete or rename the file while this handle is
    // open. The caller closes the handle.
    return ::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TEST(Process, AReadOnlyFileStaysReadOnlyWithItsBytes) {
    ScratchFolder dir;
    const fs::path target = dir.path / L"settings.json";
    lumivale::replace_file_contents(target, "old");
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(lumivale::replace_file_contents(target, "new"), std::runtime_error);
    EXPECT_TRUE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(read_all(target), "old");
    EXPECT_EQ(files_in(dir.path), 1);
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Process, AReplaceWaitsBrieflyForAScanner) {
    ScratchFolder dir;
    const fs::path target = dir.path / L"settings.json";
    lumivale::replace_file_contents(target, "old");
    HANDLE scanner = hold(target);
    ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
    // The scanner lets go after 100 ms, while the replace waits.
    std::thread letting_go([scanner] {
        ::Sleep(100);
        ::CloseHandle(scanner);
    });
    // This catches whatever is thrown, so the join below is reached; destroying a thread still
    // joinable would call std::terminate.
    EXPECT_NO_THROW(lumivale::replace_file_contents(target, "new"));
    letting_go.join();
    EXPECT_EQ(read_all(target), "new");
    EXPECT_EQ(files_in(dir.path), 1);
}

TEST(Process, AReplaceGivesUpOnAFileHeldThroughout) {
    ScratchFolder dir;
    const fs::path target = dir.path / L"settings.json";
    lumivale::replace_file_contents(target, "old");
    HANDLE scanner = hold(target);
    ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
    // The handle is closed only after this call returns, so the replace has to stop retrying by
    // itself or the test hangs.
    EXPECT_THROW(lumivale::replace_file_contents(target, "new"), std::runtime_error);
    ::CloseHandle(scanner);
    EXPECT_EQ(read_all(target), "old");
    EXPECT_EQ(files_in(dir.path), 1) << "the temporary file is removed";
}

TEST(Process, ALinkedFileIsReplacedAtItsTargetAndStaysALink) {
    ScratchFolder dir;
    // The target gets its own folder, so the count at the end sees a temporary file left beside it
    // without counting the link.
    fs::create_directories(dir.path / L"dotfiles");
    const fs::path target = dir.path / L"dotfiles" / L"s.json";
    const fs::path link = dir.path / L"settings.json";
    lumivale::replace_file_contents(target, "old");
    // Wine reports success but leaves no link that reads as one.
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES ||
        !(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
        GTEST_SKIP() << "no symbolic links here";
    }
    lumivale::replace_file_contents(link, "new");
    // GetFileAttributesW describes the link itself, not its target. Renaming a new file over the
    // link would leave a plain file and clear this flag.
    EXPECT_TRUE(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << "still a link";
    EXPECT_EQ(read_all(target), "new");
    EXPECT_EQ(files_in(dir.path / L"dotfiles"), 1);
}
