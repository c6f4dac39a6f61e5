#include "platform/posix/font_folders.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/env.h"
#include "tray/names.h"

namespace lumivale::posix {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> font_folders() {
    std::vector<fs::path> out;
    const std::string home = env_text("HOME");
    // Relative entries are invalid in these variables and are skipped.
    const std::string data_home = env_text("XDG_DATA_HOME");
    if (!data_home.empty() && fs::path(data_home).is_absolute()) out.push_back(fs::path(data_home) / "fonts");
    if (!home.empty()) {
        out.push_back(fs::path(home) / ".local/share/fonts");
        out.push_back(fs::path(home) / ".fonts");
    }
    std::string data_dirs = env_text("XDG_DATA_DIRS");
    if (data_dirs.empty()) data_dirs = "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= data_dirs.size()) {
        const std::size_t end = std::min(data_dirs.find(':', start), data_dirs.size());
        const fs::path dir = data_dirs.substr(start, end - start);
        if (dir.is_absolute()) out.push_back(dir / "fonts");
        start = end + 1;
    }
    return out;
}

bool is_folder(const fs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What changes a folder's answer: entries coming, going, renamed, rewritten
// or made unreadable, and the folder itself going.
constexpr std::uint32_t FOLDER_EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                        IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A folder that does not exist yet is watched through its nearest parent.
constexpr std::uint32_t PARENT_EVENTS = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

FontFileIndex::FontFileIndex() = default;

FontFileIndex::~FontFileIndex() {
    if (fd_ >= 0) ::close(fd_);
}

// Walks the folders afresh, watching each, and every parent a missing one
// would appear in. Where a watch cannot be had, none is kept.
void FontFileIndex::watch_folders(const std::vector<fs::path>& folders) {
    if (!open_watch()) return;
    found_.clear();
    bool complete = true;
    for (const fs::path& folder : folders)
        complete = (is_folder(folder) ? index_folder(folder.string()) : await_folder(folder)) && complete;
    // Part of the folders unwatched: their answers cannot be kept.
    if (!complete) close_watch();
}

bool FontFileIndex::open_watch() {
    close_watch();
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return fd_ >= 0;
}

void FontFileIndex::close_watch() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    watches_.clear();
}

bool FontFileIndex::add_watch(const std::string& folder, std::uint32_t events, const std::string& only) {
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), events | IN_MASK_ADD);
    if (wd < 0) return false;
    Watch& watch = watches_[wd];
    if (only.empty())
        watch.every_name = true;
    else
        watch.names.insert(only);
    return true;
}

// Depth first, each folder entered where it is met, links to folders not
// followed; a folder that may not be read is passed over. Plain system
// calls: the library's directory walk keeps more of itself in memory.
bool FontFileIndex::index_folder(const std::string& dir) {
    const bool watched = add_watch(dir, FOLDER_EVENTS, {});
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return watched && errno == EACCES;
    bool whole = watched;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(handle);
        if (!entry) {
            whole = whole && errno == 0;
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            folder = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder) {
            whole = index_folder(path) && whole;
            continue;
        }
        // The first file of a name, in the order of the folders.
        if (!names_font_file(name) || found_.count(name)) continue;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found_.emplace(name, path);
    }
    ::closedir(handle);
    return whole;
}

// Through its nearest parent that exists.
bool FontFileIndex::await_folder(const fs::path& folder) {
    fs::path missing = folder;
    while (missing.has_relative_path() && !is_folder(missing.parent_path())) missing = missing.parent_path();
    if (!missing.has_relative_path()) return true;
    return add_watch(missing.parent_path().string(), PARENT_EVENTS, missing.filename().string());
}

bool FontFileIndex::drain() {
    if (fd_ < 0) return true;
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto watch = watches_.find(event->wd);
            // Events in a parent only matter for the folders awaited there.
            if (watch != watches_.end() && !watch->second.every_name && event->len > 0 &&
                !watch->second.names.count(event->name))
                continue;
            any = true;
        }
    }
    return any;
}

std::optional<fs::path> FontFileIndex::find(const std::string& file_name) {
    std::vector<fs::path> folders = font_folders();
    if (drain() || folders != folders_) {
        stale_ = true;
        changed_ = true;
    }
    if (stale_) {
        ++walks_;
        folders_ = std::move(folders);
        watch_folders(folders_);
        stale_ = fd_ < 0;  // unwatched: walk again next time
    }
    const auto at = found_.find(file_name);
    if (at == found_.end()) return std::nullopt;
    return fs::path(at->second);
}

bool FontFileIndex::changed() {
    if (drain()) stale_ = changed_ = true;
    return std::exchange(changed_, false);
}

}  // namespace lumivale::posix
