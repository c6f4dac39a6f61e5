// Temporary files that writes cut short left beside their target.
#include <system_error>

#include "platform/files.h"
#include "platform/process.h"

namespace lumivale {

namespace fs = std::filesystem;

namespace {

// The writer's process id in the rest of a temporary file's name after
// "<name>.tmp-": digits, then on Windows "-" and the thread's digits.
std::optional<std::uint64_t> writer_of(const fs::path::string_type& rest) {
    std::size_t i = 0;
    std::uint64_t pid = 0;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        if (i >= 18) return std::nullopt;  // no process id is this long
        pid = pid * 10 + static_cast<std::uint64_t>(rest[i] - '0');
    }
    if (i == 0) return std::nullopt;
    if (i == rest.size()) return pid;
    if (rest[i] != '-' || i + 1 == rest.size()) return std::nullopt;
    for (++i; i < rest.size(); ++i)
        if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
    return pid;
}

}  // namespace

void remove_orphaned_temporaries(const fs::path& target, const std::function<bool(std::uint64_t)>& may_run) {
    try {
        fs::path::string_type prefix = target.filename().native();
        prefix += fs::path(".tmp-").native();
        const std::uint64_t self = this_process_id();
        std::error_code ec;
        for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path::string_type name = it->path().filename().native();
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
            const auto pid = writer_of(name.substr(prefix.size()));
            if (!pid || *pid == self) continue;
            std::error_code kind;
            if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
            if (may_run(*pid)) continue;
            std::error_code gone;
            fs::remove(it->path(), gone);
        }
    } catch (...) {
        // What is left now goes at a later write.
    }
}

}  // namespace lumivale
