// One program per per-user folder: the claim a start makes.
// Provided by each edition's small OS layer (platform/posix, platform/win32).
#pragma once

#include <filesystem>

namespace lumivale {

// Where a start stands towards the one program allowed per per-user folder.
enum class OneProgram {
    first,         // this process holds the claim until it ends
    another_runs,  // a running process holds it
    unknown,       // the claim could not be asked for
};

// Claims the per-user folder `folder` for this process. The system drops
// the claim when the process ends, however it ends. Asking again from the
// same process answers another_runs.
OneProgram claim_one_program(const std::filesystem::path& folder);

// Says that this process, which holds the claim of claim_one_program, is
// ending. A start that finds the claim held by a process that has said so
// waits for that end (five seconds at most) and then claims. Nothing when
// this process holds no claim.
void mark_one_program_ending();

}  // namespace lumivale
