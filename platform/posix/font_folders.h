// Font files by name in the user's and the system's font folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumivale::posix {

struct TestAccess;

// Font files by name in the font folders. The folders are walked once and
// watched (inotify); they are walked again only after something in them
// changed, so a refresh with nothing new reads no folder. Without a watch
// every lookup walks.
class FontFileIndex {
public:
    FontFileIndex();
    ~FontFileIndex();
    FontFileIndex(const FontFileIndex&) = delete;
    FontFileIndex& operator=(const FontFileIndex&) = delete;

    // The first file named exactly `file_name` below $XDG_DATA_HOME/fonts,
    // ~/.local/share/fonts, ~/.fonts and each $XDG_DATA_DIRS entry's fonts.
    std::optional<std::filesystem::path> find(const std::string& file_name);
    // True once when a folder changed since the last call: answers kept
    // elsewhere from these folders are stale then. Reads no folder.
    bool changed();

private:
    friend struct TestAccess;
    void watch_folders(const std::vector<std::filesystem::path>& folders);
    // A fresh inotify instance in place of the last one, watching nothing yet.
    bool open_watch();
    void close_watch();
    // False when the watch cannot be had. With `only`, just the events about
    // that entry of `folder` count.
    bool add_watch(const std::string& folder, std::uint32_t events, const std::string& only);
    // Walks `dir` and the folders below it, watching each and taking their
    // font files; false when part of it is left unwatched or unread.
    bool index_folder(const std::string& dir);
    // Watches for a missing folder to appear; false when that cannot be had.
    bool await_folder(const std::filesystem::path& folder);
    bool drain();

    int fd_ = -1;
    struct Watch {
        bool every_name = false;
        std::set<std::string> names;  // otherwise only these entries matter
    };
    std::map<int, Watch> watches_;
    std::vector<std::filesystem::path> folders_;
    // File name -> its path, as plain text: a path object keeps its parts
    // apart, several times the memory for every font file on the system.
    std::map<std::string, std::string> found_;
    bool stale_ = true;
    bool changed_ = false;
    long walks_ = 0;  // how many times the folders were walked
};

}  // namespace lumivale::posix
