// The one-program claim of each edition's OS layer, asked from this process.
// The real program's second start is tested in the edition's program tests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"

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
