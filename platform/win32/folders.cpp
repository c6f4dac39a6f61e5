// Where the per-user and the shared files live on Windows.
#include <cstdlib>

#include "platform/platform.h"

namespace lumivale {

namespace fs = std::filesystem;

std::optional<fs::path> user_settings_root() {
    // The UTF-16 environment: its ANSI copy cannot hold every user name.
    if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && *appdata) return fs::path(appdata);
    return std::nullopt;
}

std::string_view text_line_end() { return "\r\n"; }

// The shared data is installed beside the executable.
std::optional<fs::path> installed_data_dir(const fs::path&) { return std::nullopt; }

}  // namespace lumivale
