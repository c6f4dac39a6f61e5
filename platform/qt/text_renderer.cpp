#include "platform/qt/text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QtMath>

#include <fontconfig/fontconfig.h>

#include "common/program.h"
#include "tray/names.h"

namespace lumivale::qt {

namespace {

// The family fontconfig gives for `family` in Japanese text, when the face it
// gives has Japanese: what the toolkit draws the word window with where the
// family is missing. Empty where no installed face has Japanese.
std::string japanese_substitute(const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return {};
    std::string found;
    FcLangSet* langs = nullptr;
    FcChar8* name = nullptr;
    if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang &&
        FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        found = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
    return found;
}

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

// Glyphs fitted to the pixel grid at their size, for pictures too small for
// outlines: drawn by the font engine as text, at whole pixels, and measured
// from what that drawing leaves, so that measure and draw agree.
class HintedFont final : public Font {
public:
    explicit HintedFont(QRawFont raw) : raw_(std::move(raw)) {}
    explicit HintedFont(QFont font) : font_(std::move(font)) {}

    // Draws `text` with the left end of its baseline at (x, y), whole pixels.
    void draw(QPainter& painter, const QString& text, int x, int y) const {
        if (raw_) {
            QGlyphRun run;
            run.setRawFont(*raw_);
            const QList<quint32> glyphs = raw_->glyphIndexesForString(text);
            const QList<QPointF> advances = raw_->advancesForGlyphIndexes(glyphs);
            QList<QPointF> positions;
            QPointF pen(0, 0);
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                positions.push_back(pen);
                if (i < advances.size()) pen += advances[i];
            }
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            painter.drawGlyphRun(QPointF(x, y), run);
        } else {
            painter.setFont(font_);
            painter.drawText(QPoint(x, y), text);
        }
    }
    // Room enough around the origin for any ink of `text`.
    QRect room(const QString& text) const {
        const int em = raw_ ? qCeil(raw_->pixelSize()) : std::max(1, font_.pixelSize());
        return QRect(-2 * em, -2 * em, (static_cast<int>(text.size()) + 4) * em, 4 * em);
    }

private:
    std::optional<QRawFont> raw_;
    QFont font_;
};

const QtFont& qt_font(const Font& font) { return dynamic_cast<const QtFont&>(font); }

// Draws in premultiplied ARGB32: Qt 6 hands antialiased drawing into
// straight-alpha images to its thread pool, whose threads then stay for good
// with a tick every 15 to 120 s. On an opaque picture (the icon) the result
// is the same.
template <typename Paint>
void paint_into(Picture& picture, Paint paint) {
    QImage image(picture.rgba.data(), picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888);
    bool opaque = true;
    for (std::size_t i = 3; i < picture.rgba.size() && opaque; i += 4) opaque = picture.rgba[i] == 255;
    if (!opaque) {
        paint(image);
        return;
    }
    QImage premultiplied = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    paint(premultiplied);
    const QImage back = premultiplied.convertToFormat(QImage::Format_RGBA8888);
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(picture.rgba.data() + static_cast<std::size_t>(row) * picture.width * 4, back.constScanLine(row),
                    static_cast<std::size_t>(picture.width) * 4);
}

QFont hinted(QFont font) {
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace

void QtTextRenderer::forget_if_changed() {
    if (!index_.changed()) return;
    raw_fonts_.clear();
    hinted_raw_fonts_.clear();
    families_.clear();
}

const QRawFont* QtTextRenderer::file_font(RawFonts& fonts, const std::string& name, int pixel_size,
                                          QFont::HintingPreference hinting) {
    const auto file = index_.find(name);
    forget_if_changed();
    if (!file) return nullptr;
    // Read from the file once for each size; a font that cannot be read is
    // asked for again only after a change.
    const auto key = std::make_pair(file->string(), pixel_size);
    auto at = fonts.find(key);
    if (at == fonts.end())
        at = fonts.emplace(key, QRawFont(QString::fromStdString(key.first), pixel_size, hinting)).first;
    return at->second.isValid() ? &at->second : nullptr;
}

std::unique_ptr<Font> QtTextRenderer::find_truetype(const std::string& name, int pixel_size) {
    const std::lock_guard hold(lock_);
    if (names_font_file(name)) {
        const QRawFont* raw = file_font(raw_fonts_, name, pixel_size, QFont::PreferDefaultHinting);
        return raw ? std::make_unique<FileFont>(*raw) : nullptr;
    }
    forget_if_changed();
    auto known = families_.find(name);
    if (known == families_.end()) {
        auto in_database = [](const std::string& f) {
            return !f.empty() && QFontDatabase::families().contains(QString::fromStdString(f), Qt::CaseSensitive);
        };
        std::string family = in_database(name) ? name : std::string();
        // The Windows family the program names has no Linux copy: it gets
        // the system's Japanese face, so the label keeps its size.
        if (family.empty() && name == WORD_FONT_FAMILY) {
            family = japanese_substitute(name);
            if (!in_database(family)) family.clear();
        }
        known = families_.emplace(name, family).first;
    }
    if (known->second.empty()) return nullptr;
    const QString family = QString::fromStdString(known->second);
    QFont font(family);
    font.setFamilies({family});
    font.setPixelSize(pixel_size);
    return std::make_unique<FamilyFont>(font);
}

std::unique_ptr<Font> QtTextRenderer::default_font() {
    return std::make_unique<FamilyFont>(QGuiApplication::font());
}

std::unique_ptr<Font> QtTextRenderer::find_hinted(const std::string& name, int pixel_size) {
    if (pixel_size <= 0) return nullptr;
    if (names_font_file(name)) {
        const std::lock_guard hold(lock_);
        const QRawFont* raw = file_font(hinted_raw_fonts_, name, pixel_size, QFont::PreferFullHinting);
        return raw ? std::make_unique<HintedFont>(*raw) : nullptr;
    }
    // The family as find_truetype finds it, hinted.
    if (!find_truetype(name, pixel_size)) return nullptr;
    const std::lock_guard hold(lock_);
    const auto known = families_.find(name);
    if (known == families_.end() || known->second.empty()) return nullptr;
    const QString family = QString::fromStdString(known->second);
    QFont font(family);
    font.setFamilies({family});
    font.setPixelSize(pixel_size);
    return std::make_unique<HintedFont>(hinted(font));
}

std::unique_ptr<Font> QtTextRenderer::default_font_hinted(int pixel_size) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, pixel_size));
    return std::make_unique<HintedFont>(hinted(font));
}

InkBox QtTextRenderer::measure(const Font& font, const std::string& text) {
    if (const auto* grid = dynamic_cast<const HintedFont*>(&font)) {
        // What drawing at the origin leaves, in whole pixels.
        const QString label = QString::fromStdString(text);
        const QRect room = grid->room(label);
        QImage scratch(room.size(), QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
        {
            QPainter painter(&scratch);
            painter.setPen(Qt::white);
            grid->draw(painter, label, -room.left(), -room.top());
        }
        int left = room.width(), top = room.height(), right = 0, bottom = 0;
        for (int y = 0; y < scratch.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int x = 0; x < scratch.width(); ++x)
                if (qAlpha(line[x]) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        }
        if (right <= left) return {};
        return InkBox{left + room.left(), top + room.top(), right + room.left(), bottom + room.top()};
    }
    const QRectF r = qt_font(font).outline(QString::fromStdString(text)).boundingRect();
    if (r.isEmpty()) return {};
    // Whole pixels that hold all of the ink.
    const QRect whole = r.toAlignedRect();
    return InkBox{whole.left(), whole.top(), whole.left() + whole.width(), whole.top() + whole.height()};
}

void QtTextRenderer::draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
                          Rgba colour) {
    if (picture.width <= 0 || picture.height <= 0) return;
    const QColor ink(colour.r, colour.g, colour.b, colour.a);
    if (const auto* grid = dynamic_cast<const HintedFont*>(&font)) {
        const QString label = QString::fromStdString(text);
        paint_into(picture, [&](QImage& target) {
            QPainter painter(&target);
            painter.setPen(ink);
            grid->draw(painter, label, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        });
        return;
    }
    const QPainterPath& outline = qt_font(font).outline(QString::fromStdString(text));
    paint_into(picture, [&](QImage& target) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(x, y);
        painter.fillPath(outline, ink);
    });
}

}  // namespace lumivale::qt
