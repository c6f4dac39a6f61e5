// More of the small OS layer (platform/posix, platform/win32): a read with a
// size bound, and the end of the one-program claim.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lumivale {

// The whole content of the file at `path`, as read_file_contents gives it,
// or nothing when the file holds more than `limit` bytes: such a file is
// never read whole (its size is asked first, and at most limit + 1 bytes
// are read, for a file that grows meanwhile).
std::optional<std::string> read_file_contents(const std::filesystem::path& path, std::size_t limit);

// Says that this process, which holds the claim of claim_one_program, is
// ending. A start that finds the claim held by a process that has said so
// waits for that end (five seconds at most) and then claims. Nothing when
// this process holds no claim.
void mark_one_program_ending();

}  // namespace lumivale
