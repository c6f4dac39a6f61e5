// The one-program claim of each edition's OS layer, asked from this process.
// The real program's second start is tested in the edition's program tests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "common/one_program_name.h"
#include "platform/one_program.h"

using namespace lumivale;
namespace fs = std::filesystem;

TEST(OneProgram, TheFirstClaimHoldsAndAnotherForTheSameFolderIsRefused) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path base = fs::temp_directory_path() / ("lumivale-one-program-" + std::to_string(stamp));
    const fs::path folder = base / "user" / "Lumivale";

    // The folder need not exist yet: this is the first start of all.
    EXPECT_EQ(claim_one_program(folder), OneProgram::first);
    EXPECT_EQ(claim_one_program(folder), OneProgram::another_runs);
    EXPECT_EQ(claim_one_program(folder), OneProgram::another_runs);
    // Another user's folder is claimed on its own.
    EXPECT_EQ(claim_one_program(base / "other" / "Lumivale"), OneProgram::first);
    fs::remove_all(base);
}

TEST(OneProgram, AFolderThatCannotBeMadeIsClaimedAllTheSame) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path base = fs::temp_directory_path() / ("lumivale-one-program-file-" + std::to_string(stamp));
    // A file where the folder's parent should be: nothing can be written there.
    fs::create_directories(base);
    { std::ofstream(base / "appdata") << "x"; }
    const fs::path folder = base / "appdata" / "Lumivale";
    EXPECT_EQ(claim_one_program(folder), OneProgram::first);
    EXPECT_EQ(claim_one_program(folder), OneProgram::another_runs);
    fs::remove_all(base);
}

// A running program and a newer one must find each other: the hash of a
// folder's spelling stays what it has been, for the bytes of a POSIX path
// and the UTF-16 units of a Windows one.
TEST(OneProgramName, TheHashOfAFolderStaysAsItWas) {
    const struct {
        std::string_view path;
        const char* hash;
    } posix[] = {
        {"/home/ann/.config/Lumivale", "dd4da4d8018d2600"},
        {"/home/\xe5\xb1\xb1\xe7\x94\xb0/.config/Lumivale", "d62ef5e8c803ecdf"},  // 山田
        {"/", "af63a24c860189fe"},
        {"", "cbf29ce484222325"},
    };
    for (const auto& row : posix) EXPECT_EQ(one_program_hash(row.path), row.hash) << row.path;
    const struct {
        std::u16string_view path;
        const char* hash;
    } windows[] = {
        {u"c:\\users\\ann\\appdata\\roaming\\lumivale", "3d81f9e5ca8d0ad6"},
        {u"c:\\users\\\u5c71\u7530\\appdata\\roaming\\lumivale", "8cea930080b70c44"},
        {u"d:\\lumivale", "5f52e9a392adfb7a"},
    };
    for (const auto& row : windows) EXPECT_EQ(one_program_hash(row.path), row.hash);
    EXPECT_EQ(ONE_PROGRAM_ENDING_SUFFIX, "-ending");
    EXPECT_EQ(ONE_PROGRAM_ENDING_WAIT, std::chrono::seconds(5));
}
