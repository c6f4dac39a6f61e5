// Reading and replacing whole files.
// Provided by each edition's small OS layer (platform/posix, platform/win32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace lumivale {

// True when `path` names a regular file, links followed.
bool is_regular_file_at(const std::filesystem::path& path);

// The whole content of the file at `path`, or nothing when it cannot be
// opened or read, or when it holds more than `limit` bytes: such a file is
// never read whole (its size is asked first, and at most limit + 1 bytes are
// read, for a file that grows meanwhile).
std::optional<std::string> read_file_contents(const std::filesystem::path& path, std::size_t limit);

// The same with no bound of the caller's (less one, so that limit + 1 does
// not wrap).
inline std::optional<std::string> read_file_contents(const std::filesystem::path& path) {
    return read_file_contents(path, std::numeric_limits<std::size_t>::max() - 1);
}

// Writes `bytes` to a temporary file beside `target`, flushes it to disk and
// renames it over `target`, so `target` is always either the old or the new
// whole file. Throws std::runtime_error on failure.
void replace_file_contents(const std::filesystem::path& target, const std::string& bytes);

// Removes the temporary files that earlier writes of `target` left beside
// it ("<name>.tmp-<process id>", then "-<thread id>" on Windows) when their
// writer, as `may_run` says, runs no longer: a write cut short by a crash
// leaves its file behind. This process's own are kept. Never throws.
void remove_orphaned_temporaries(const std::filesystem::path& target,
                                 const std::function<bool(std::uint64_t)>& may_run = process_may_run);

// How a line ends in the text files the program writes.
std::string_view text_line_end();

}  // namespace lumivale
