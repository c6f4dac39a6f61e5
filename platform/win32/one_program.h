// The name of the mutex that stands for one per-user folder.
#pragma once

#include <filesystem>
#include <string>

namespace lumivale::win32 {

// "Local\Lumivale-" and a hash of the folder's full path, the same for every
// spelling of it that differs only in case or in a trailing separator.
std::wstring one_program_mutex_name(const std::filesystem::path& folder);

}  // namespace lumivale::win32
