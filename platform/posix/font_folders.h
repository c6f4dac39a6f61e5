// Font files by name in the user's and the system's font folders.
#pragma once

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
