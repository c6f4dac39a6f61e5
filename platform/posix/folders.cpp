// Where the per-user and the shared files live on Linux.
#include "platform/platform.h"
#include "platform/posix/env.h"

namespace lumivale {

namespace fs = std::filesystem;

std::optional<fs::path> user_settings_root() {
    const std::string appdata = env_text("APPDATA");
    if (!appdata.empty()) return fs::path(appdata);
    // Beside an installed executable nothing can be written: use the
    // user's configuration folder.
    const std::string xdg = env_text("XDG_CONFIG_HOME");
    if (!xdg.empty()) return fs::path(xdg);
    const std::string home = env_text("HOME");
    if (!home.empty()) return fs::path(home) / ".config";
    return std::nullopt;
}

std::string_view text_line_end() { return "\n"; }

std::optional<fs::path> installed_data_dir(const fs::path& program_dir) {
    // Installed as <prefix>/bin/lumivale with <prefix>/share/lumivale.
    if (program_dir.filename() != "bin") return std::nullopt;
    return program_dir.parent_path() / "share" / "lumivale";
}

}  // namespace lumivale
