#include "platform/qt/qt_text_renderer.h"

#include <cerrno>
#include <utility>
#include <cstring>
#include <functional>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include "platform/posix/env.h"

namespace lumivale {

namespace fs = std::filesystem;

namespace {

class QtFont : public Font {
public:
    // The outline of `text` with the left end of its baseline at (0, 0).
    // The last one is kept: a picture measures its label, then draws it.
    const QPainterPath& outline(const QString& text) const {
        if (!last_ || last_text_ != text) {
            last_path_ = make_outline(text);
            last_text_ = text;
            last_ = true;
        }
        return last_path_;
    }

private:
    virtual QPainterPath make_outline(const QString& text) const = 0;
    mutable bool last_ = false;
    mutable QString last_text_;
    mutable QPainterPath last_path_;
};

// A font read straight from its file: the file found is the one drawn with.
class FileFont final : public QtFont {
public:
    explicit FileFont(QRawFont raw) : raw_(std::move(raw)) {}

private:
    QPainterPath make_outline(const QString& text) const override {
        QPainterPath path;
        const QList<quint32> glyphs = raw_.glyphIndexesForString(text);
        const QList<QPointF> advances = raw_.advancesForGlyphIndexes(glyphs);
        QPointF pen(0, 0);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            path.addPath(raw_.pathForGlyph(glyphs[i]).translated(pen));
            if (i < advances.size()) pen += advances[i];
        }
        return path;
    }
    QRawFont raw_;
};

// A family from the font database; characters it lacks come from the
// database's fallback fonts.
class FamilyFont final : public QtFont {
public:
    explicit FamilyFont(QFont font) : font_(std::move(font)) {}

private:
    QPainterPath make_outline(const QString& text) const override {
        QPainterPath path;
        path.addText(0, 0, font_, text);
        return path;
    }
    QFont font_;
};

std::vector<fs::path> font_folders() {
    std::vector<fs::path> out;
    const std::string home = env_text("HOME");
    // Relative entries are invalid in these variables and are skipped.
    const std::string data_home = env_text("XDG_DATA_HOME");
    if (!data_home.empty() && fs::path(data_home).is_absolute())
        out.push_back(fs::path(data_home) / "fonts");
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

const QtFont& qt_font(const Font& font) { return dynamic_cast<const QtFont&>(font); }

bool is_folder(const fs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace {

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

void FontFileIndex::watch_folders(const std::vector<fs::path>& folders) {
    if (fd_ >= 0) ::close(fd_);
    watches_.clear();
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    bool complete = true;
    auto add = [&](const std::string& folder, std::uint32_t events, const std::string& only) {
        const int wd = ::inotify_add_watch(fd_, folder.c_str(), events | IN_MASK_ADD);
        if (wd < 0) {
            complete = false;
            return;
        }
        Watch& watch = watches_[wd];
        if (only.empty())
            watch.every_name = true;
        else
            watch.names.insert(only);
    };
    found_.clear();
    // Depth first, each folder entered where it is met, links to folders not
    // followed; a folder that may not be read is passed over. Plain system
    // calls: the library's directory walk keeps more of itself in memory.
    std::function<bool(const std::string&)> walk = [&](const std::string& dir) {
        add(dir, FOLDER_EVENTS, {});
        DIR* handle = ::opendir(dir.c_str());
        if (!handle) return errno == EACCES;
        bool whole = true;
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
                whole = walk(path) && whole;
                continue;
            }
            // The first file of a name, in the order of the folders.
            if (!names_font_file(name) || found_.count(name)) continue;
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found_.emplace(name, path);
        }
        ::closedir(handle);
        return whole;
    };
    for (const fs::path& folder : folders) {
        if (!is_folder(folder)) {
            fs::path missing = folder;
            while (missing.has_relative_path() && !is_folder(missing.parent_path())) missing = missing.parent_path();
            if (missing.has_relative_path())
                add(missing.parent_path().string(), PARENT_EVENTS, missing.filename().string());
            continue;
        }
        if (!walk(folder.string())) complete = false;
    }
    if (!complete) {
        // Part of the folders unwatched: their answers cannot be kept.
        ::close(fd_);
        fd_ = -1;
        watches_.clear();
    }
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

void QtTextRenderer::forget_if_changed() {
    if (!index_.changed()) return;
    raw_fonts_.clear();
    families_.clear();
}

std::unique_ptr<Font> QtTextRenderer::find_truetype(const std::string& name, int pixel_size) {
    const std::lock_guard hold(lock_);
    if (names_font_file(name)) {
        const auto file = index_.find(name);
        forget_if_changed();
        if (!file) return nullptr;
        // Read from the file once; a font that cannot be read is asked for
        // again only after a change.
        const auto key = std::make_pair(file->string(), pixel_size);
        auto at = raw_fonts_.find(key);
        if (at == raw_fonts_.end())
            at = raw_fonts_.emplace(key, QRawFont(QString::fromStdString(key.first), pixel_size)).first;
        if (!at->second.isValid()) return nullptr;
        return std::make_unique<FileFont>(at->second);
    }
    forget_if_changed();
    auto known = families_.find(name);
    if (known == families_.end())
        known = families_.emplace(name, QFontDatabase::families().contains(QString::fromStdString(name),
                                                                           Qt::CaseSensitive)).first;
    if (!known->second) return nullptr;
    const QString family = QString::fromStdString(name);
    QFont font(family);
    font.setFamilies({family});
    font.setPixelSize(pixel_size);
    return std::make_unique<FamilyFont>(font);
}

std::unique_ptr<Font> QtTextRenderer::default_font() { return std::make_unique<FamilyFont>(QGuiApplication::font()); }

InkBox QtTextRenderer::measure(const Font& font, const std::string& text) {
    const QRectF r = qt_font(font).outline(QString::fromStdString(text)).boundingRect();
    if (r.isEmpty()) return {};
    // Whole pixels that hold all of the ink.
    const QRect whole = r.toAlignedRect();
    return InkBox{whole.left(), whole.top(), whole.left() + whole.width(), whole.top() + whole.height()};
}

void QtTextRenderer::draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
                          Rgba colour) {
    if (picture.width <= 0 || picture.height <= 0) return;
    QImage image(picture.rgba.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888);
    const QPainterPath& outline = qt_font(font).outline(QString::fromStdString(text));
    const QColor ink(colour.r, colour.g, colour.b, colour.a);
    auto fill = [&](QImage& target) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(x, y);
        painter.fillPath(outline, ink);
    };
    // Qt 6 hands antialiased fills into straight-alpha images to its thread
    // pool, whose threads then stay for good with a tick every 15 to 120 s.
    // Fills into premultiplied ARGB32 stay on this thread; on an opaque
    // picture (the icon) they give the same bytes.
    bool opaque = true;
    for (std::size_t i = 3; i < picture.rgba.size() && opaque; i += 4) opaque = picture.rgba[i] == 255;
    if (!opaque) {
        fill(image);
        return;
    }
    QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    fill(premultiplied);
    const QImage back = premultiplied.convertToFormat(QImage::Format_RGBA8888);
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(picture.rgba.data() + static_cast<std::size_t>(row) * picture.width * 4, back.constScanLine(row),
                    static_cast<std::size_t>(picture.width) * 4);
}

}  // namespace lumivale
