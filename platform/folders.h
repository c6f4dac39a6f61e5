// Where the program, its settings and its shared data are, and the
// temporary folder.
// Provided by each edition's small OS layer (platform/posix, platform/win32).
#pragma once

#include <filesystem>
#include <optional>

namespace lumivale {

// Full path of the running executable, links resolved.
std::filesystem::path executable_path();

// The system's folder for per-user settings, the one that holds a folder
// of the program's own; nothing when the environment names none.
std::optional<std::filesystem::path> user_settings_root();

// Where an installed program finds its shared data, given the folder of its
// executable; nothing where shared data lives beside the executable only.
std::optional<std::filesystem::path> installed_data_dir(const std::filesystem::path& program_dir);

// True when `path` lies in the system's folder for temporary files (on
// Windows the one where a program opened inside a zip is unpacked).
bool in_temporary_folder(const std::filesystem::path& path);

}  // namespace lumivale
