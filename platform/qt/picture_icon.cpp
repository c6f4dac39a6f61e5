#include "platform/qt/picture_icon.h"

#include <algorithm>

#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>

namespace lumivale::qt {

namespace {

// Gives the picture drawn for the size asked, or the next larger one scaled
// down, and keeps nothing else. A plain QIcon puts each scaled copy in the
// global pixmap cache under the source's key; with a new picture every tick
// those copies pile up, one a tick, until the cache's limit is reached.
class PictureIconEngine final : public QIconEngine {
public:
    explicit PictureIconEngine(QList<QImage> images) : images_(std::move(images)) {}

    // A square at the middle of the rect: an X notification area may give
    // the icon a window taller than wide.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const int side = std::min(rect.width(), rect.height());
        const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage& image = for_side(qRound(side * ratio));
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(square, image);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QImage& image = for_side(std::max(size.width(), size.height()));
        if (size == image.size()) return QPixmap::fromImage(image);
        return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const QImage& image : images_) sizes.push_back(image.size());
        return sizes;
    }
    QIconEngine* clone() const override { return new PictureIconEngine(images_); }
    QString key() const override { return QStringLiteral("LumivalePicture"); }
    bool isNull() override { return images_.isEmpty(); }

private:
    // The one drawn at `side`, else the smallest larger, else the largest
    // (the images are ordered by side).
    const QImage& for_side(int side) const {
        for (const QImage& image : images_)
            if (image.width() >= side) return image;
        return images_.back();
    }
    QList<QImage> images_;
};

}  // namespace

QIcon to_icon(const IconPictures& pictures) {
    QList<QImage> images;
    for (const Picture& picture : pictures.pictures) {
        if (picture.width <= 0 || picture.height <= 0) continue;
        const QImage image(picture.rgba.data(), picture.width, picture.height, picture.width * 4,
                           QImage::Format_RGBA8888);
        images.push_back(image.copy());
    }
    std::sort(images.begin(), images.end(), [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
    if (images.isEmpty()) return QIcon();
    return QIcon(new PictureIconEngine(std::move(images)));
}

}  // namespace lumivale::qt
