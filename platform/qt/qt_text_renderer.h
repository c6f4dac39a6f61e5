// Text for the tray picture, drawn with Qt. Both measure() and draw() place
// the left end of the text's baseline at the origin.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QRawFont>

#include "platform/platform.h"

namespace lumivale {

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
    // How many times the folders were walked.
    long walks() const { return walks_; }

private:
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
    long walks_ = 0;
};

class QtTextRenderer final : public TextRenderer {
public:
    // A font file (names_font_file) is looked up by exactly that name in the
    // user's and the system's font folders; anything else is a family that
    // the font database must hold exactly.
    std::unique_ptr<Font> find_truetype(const std::string& name, int pixel_size) override;
    // The application's font at its own size.
    std::unique_ptr<Font> default_font() override;
    InkBox measure(const Font& font, const std::string& text) override;
    void draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
              Rgba colour) override;

    // The font folders' index, for what it counts.
    const FontFileIndex& index() const { return index_; }

private:
    void forget_if_changed();

    std::mutex lock_;
    FontFileIndex index_;
    // Fonts read from their files, by path and size; the answers about
    // families. Both go when a font folder changes.
    std::map<std::pair<std::string, int>, QRawFont> raw_fonts_;
    std::map<std::string, bool> families_;
};

}  // namespace lumivale
