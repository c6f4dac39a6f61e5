// The OS layer: program path and whole-file replacement.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        // A folder name outside ASCII, as under a Japanese user name.
        path = fs::temp_directory_path() / (L"lumivale-語彙-" + std::to_wstring(::GetCurrentProcessId()));
        fs::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

TEST(Process, ExecutablePathIsThisProgram) {
    const fs::path p = lumivale::executable_path();
    EXPECT_TRUE(p.is_absolute());
    EXPECT_EQ(p.filename(), fs::path(L"win32_tests.exe"));
    EXPECT_TRUE(fs::is_regular_file(p));
}

TEST(Process, ReplaceFileContentsCreatesAndReplacesWholeFiles) {
    ScratchFolder dir;
    const fs::path target = dir.path / L"設定.json";
    lumivale::replace_file_contents(target, "first\r\n");
    EXPECT_EQ(read_all(target), "first\r\n");
    lumivale::replace_file_contents(target, std::string("x\0y", 3));
    EXPECT_EQ(read_all(target), std::string("x\0y", 3));
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path)) ++files;
    EXPECT_EQ(files, 1);
}

TEST(Process, ReplaceFileContentsFailsLoudlyWhereNothingCanBeWritten) {
    ScratchFolder dir;
    EXPECT_THROW(lumivale::replace_file_contents(dir.path / L"missing" / L"x.json", "data"), std::runtime_error);
}
