#include "platform/qt/qt_text_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>
#include <vector>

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
    virtual QPainterPath outline(const QString& text) const = 0;
};

// A font read straight from its file: the file found is the one drawn with.
class FileFont final : public QtFont {
public:
    explicit FileFont(QRawFont raw) : raw_(std::move(raw)) {}
    QPainterPath outline(const QString& text) const override {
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

private:
    QRawFont raw_;
};

// A family from the font database; characters it lacks come from the
// database's fallback fonts.
class FamilyFont final : public QtFont {
public:
    explicit FamilyFont(QFont font) : font_(std::move(font)) {}
    QPainterPath outline(const QString& text) const override {
        QPainterPath path;
        path.addText(0, 0, font_, text);
        return path;
    }

private:
    QFont font_;
};

bool is_font_file_name(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "ttf" || ext == "ttc" || ext == "otf" || ext == "otc";
}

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

}  // namespace

std::optional<fs::path> find_font_file(const std::string& file_name) {
    for (const fs::path& folder : font_folders()) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() != file_name) continue;
            std::error_code file_ec;
            if (fs::is_regular_file(it->path(), file_ec)) return it->path();
        }
    }
    return std::nullopt;
}

std::unique_ptr<Font> QtTextRenderer::load_truetype(const std::string& name, int pixel_size) {
    if (is_font_file_name(name)) {
        const auto file = find_font_file(name);
        if (!file) throw FontNotFound(name);
        QRawFont raw(QString::fromStdString(file->string()), pixel_size);
        if (!raw.isValid()) throw FontNotFound(name);
        return std::make_unique<FileFont>(std::move(raw));
    }
    const QString family = QString::fromStdString(name);
    if (!QFontDatabase::families().contains(family, Qt::CaseSensitive)) throw FontNotFound(name);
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
    return InkBox{static_cast<int>(std::floor(r.left())), static_cast<int>(std::floor(r.top())),
                  static_cast<int>(std::ceil(r.right())), static_cast<int>(std::ceil(r.bottom()))};
}

void QtTextRenderer::draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
                          Rgba colour) {
    if (picture.width <= 0 || picture.height <= 0) return;
    QImage image(picture.rgba.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(x, y);
    painter.fillPath(qt_font(font).outline(QString::fromStdString(text)), QColor(colour.r, colour.g, colour.b, colour.a));
}

}  // namespace lumivale
