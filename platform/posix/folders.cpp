// Where the per-user and the shared files live on Linux.
#include <algorithm>
#include <system_error>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/posix/env.h"

namespace lumivale {

namespace fs = std::filesystem;

std::optional<fs::path> user_settings_root() {
    const std::string appdata = posix::env_text("APPDATA");
    if (!appdata.empty()) return fs::path(appdata);
    // Beside an installed executable nothing can be written: use the
    // user's configuration folder.
    const std::string xdg = posix::env_text("XDG_CONFIG_HOME");
    if (!xdg.empty()) return fs::path(xdg);
    const std::string home = posix::env_text("HOME");
    if (!home.empty()) return fs::path(home) / ".config";
    return std::nullopt;
}

std::string_view text_line_end() { return "\n"; }

bool in_temporary_folder(const fs::path& path) {
    // TMPDIR when set, else /tmp; links resolved, as in the program's path.
    std::error_code ec;
    const fs::path temp = fs::canonical(fs::temp_directory_path(ec), ec);
    if (ec || temp.empty()) return false;
    const fs::path normal = path.lexically_normal();
    return std::mismatch(temp.begin(), temp.end(), normal.begin(), normal.end()).first == temp.end();
}

std::optional<fs::path> installed_data_dir(const fs::path& program_dir) {
    // Installed as <prefix>/bin/lumivale with <prefix>/share/lumivale.
    if (program_dir.filename() != "bin") return std::nullopt;
    return program_dir.parent_path() / "share" / "lumivale";
}

}  // namespace lumivale
