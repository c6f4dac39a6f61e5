#include "platform/qt/status_item.h"

#include <cmath>

#include <QCoreApplication>
#include <QCursor>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QImage>
#include <QMetaClassInfo>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QtEndian>

#include "platform/geometry.h"
#include "platform/tray_icon.h"
#include "tray/menu_origin.h"

namespace lumivale::qt {

// The item's picture and tooltip as the protocol has them: (iiay), ARGB32
// in network byte order, and (sa(iiay)ss).
struct ItemPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using ItemPixmaps = QList<ItemPixmap>;
struct ItemToolTip {
    QString icon_name;
    ItemPixmaps icon;
    QString title;
    QString text;
};

QDBusArgument& operator<<(QDBusArgument& arg, const ItemPixmap& p) {
    arg.beginStructure();
    arg << p.width << p.height << p.argb;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, ItemPixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.argb;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const ItemToolTip& t) {
    arg.beginStructure();
    arg << t.icon_name << t.icon << t.title << t.text;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, ItemToolTip& t) {
    arg.beginStructure();
    arg >> t.icon_name >> t.icon >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

}  // namespace lumivale::qt

Q_DECLARE_METATYPE(lumivale::qt::ItemPixmap)
Q_DECLARE_METATYPE(lumivale::qt::ItemToolTip)

namespace lumivale::qt {

namespace {

constexpr const char* ITEM_INTERFACE = "org.kde.StatusNotifierItem";
constexpr const char* ITEM_PATH = "/StatusNotifierItem";

QDBusAbstractAdaptor* qt_adaptor(QObject& item) {
    for (QObject* child : item.children()) {
        auto* adaptor = qobject_cast<QDBusAbstractAdaptor*>(child);
        if (!adaptor) continue;
        const QMetaObject* meta = adaptor->metaObject();
        const int at = meta->indexOfClassInfo("D-Bus Interface");
        if (at >= 0 && qstrcmp(meta->classInfo(at).value(), ITEM_INTERFACE) == 0) return adaptor;
    }
    return nullptr;
}

ItemPixmap item_pixmap(const QIcon& icon, QSize size) {
    // At the size asked, whatever the screen's ratio: the host scales.
    const QImage image = icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    ItemPixmap p;
    p.width = image.width();
    p.height = image.height();
    p.argb.resize(static_cast<qsizetype>(p.width) * p.height * 4);
    auto* out = reinterpret_cast<uchar*>(p.argb.data());
    for (int y = 0; y < p.height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < p.width; ++x, out += 4) qToBigEndian(row[x], out);
    }
    return p;
}

}  // namespace

// QtDBus serves an interface from the last adaptor of the object that names
// it, so this one stands in front of Qt's. It answers from the icon itself
// and from Qt's adaptor what Qt's would, but ItemIsMenu; Qt's signals go out
// through it.
class MenuItemAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(lumivale::qt::ItemPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ none)
    Q_PROPERTY(lumivale::qt::ItemPixmaps OverlayIconPixmap READ nothing)
    Q_PROPERTY(QString AttentionIconName READ none)
    Q_PROPERTY(lumivale::qt::ItemPixmaps AttentionIconPixmap READ nothing)
    Q_PROPERTY(QString AttentionMovieName READ none)
    Q_PROPERTY(lumivale::qt::ItemToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    MenuItemAdaptor(QObject& item, QDBusAbstractAdaptor& qt, QDBusConnection connection, const QSystemTrayIcon& icon,
                    std::function<bool(ItemCall, QPoint)> open)
        : QDBusAbstractAdaptor(&item), qt_(qt), connection_(std::move(connection)), icon_(icon),
          open_(std::move(open)) {
        for (const char* signal : {"NewTitle()", "NewIcon()", "NewAttentionIcon()", "NewOverlayIcon()", "NewMenu()",
                                   "NewToolTip()", "NewStatus(QString)"}) {
            if (qt.metaObject()->indexOfSignal(signal) < 0) continue;
            const QByteArray name = QByteArray("2") + signal;  // as SIGNAL() writes it
            QObject::connect(&qt, name.constData(), this, name.constData());
        }
    }

    QString category() const { return qt_.property("Category").toString(); }
    QString id() const { return qt_.property("Id").toString(); }
    QString title() const { return qt_.property("Title").toString(); }
    QString status() const { return qt_.property("Status").toString(); }
    QString iconName() const { return qt_.property("IconName").toString(); }
    // Every size the picture is drawn at: the host takes the one it shows,
    // drawn for that size, instead of shrinking a large one.
    ItemPixmaps iconPixmap() const {
        ItemPixmaps out;
        if (icon_.icon().isNull()) return out;
        for (const QSize size : icon_.icon().availableSizes()) out.push_back(item_pixmap(icon_.icon(), size));
        return out;
    }
    QString none() const { return {}; }
    ItemPixmaps nothing() const { return {}; }
    ItemToolTip toolTip() const {
        ItemToolTip tip;
        tip.title = icon_.toolTip();
        return tip;
    }
    bool itemIsMenu() const { return true; }
    QDBusObjectPath menu() const { return qt_.property("Menu").value<QDBusObjectPath>(); }

public Q_SLOTS:
    void Activate(int x, int y, const QDBusMessage& call) { open(ItemCall::activate, x, y, call); }
    void ContextMenu(int x, int y, const QDBusMessage& call) { open(ItemCall::context_menu, x, y, call); }
    void SecondaryActivate(int x, int y) {
        QMetaObject::invokeMethod(&qt_, "SecondaryActivate", Q_ARG(int, x), Q_ARG(int, y));
    }
    void Scroll(int delta, const QString& orientation) {
        QMetaObject::invokeMethod(&qt_, "Scroll", Q_ARG(int, delta), Q_ARG(QString, orientation));
    }

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewMenu();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    // Where the program opens none, the call fails, and a host then shows
    // the exported menu itself, as it would for an item without Activate.
    void open(ItemCall what, int x, int y, const QDBusMessage& call) {
        if (open_ && open_(what, menu_point(x, y))) return;
        call.setDelayedReply(true);
        connection_.send(call.createErrorReply(QDBusError::NotSupported, QStringLiteral("The item is a menu.")));
    }

    QDBusAbstractAdaptor& qt_;
    QDBusConnection connection_;
    const QSystemTrayIcon& icon_;
    std::function<bool(ItemCall, QPoint)> open_;
};

namespace {

ScreenRect to_rect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

// At the pointer, as a click on the icon opens it; at the host's point only
// where that lies on a panel right by the pointer. Hosts pass points of
// their own (mate-panel a corner of the screen), and some none (0, 0).
QPoint menu_point(int x, int y) {
    const QPoint pointer = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return pointer;
    const QRect geometry = screen->geometry();
    // The host speaks in the device's pixels, Qt in its own.
    const double f = screen->devicePixelRatio();
    const QPoint asked(geometry.left() + static_cast<int>(std::lround((x - geometry.left()) / f)),
                       geometry.top() + static_cast<int>(std::lround((y - geometry.top()) / f)));
    const MenuPoint at = menu_origin({asked.x(), asked.y()}, {pointer.x(), pointer.y()}, to_rect(geometry),
                                     to_rect(screen->availableGeometry()));
    return {at.x, at.y};
}

StatusItem status_notifier_item() {
    // Qt keeps the item on a connection of its own, named as the item's bus
    // name would be, "org.kde.StatusNotifierItem-PID-N", N counting from 1
    // the icons Qt has made for the process (also those it makes to ask
    // whether a tray is there, which are gone again).
    const QString prefix = QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    for (int n = 1; n <= 1024; ++n) {
        const QDBusConnection connection(prefix + QString::number(n));
        if (!connection.isConnected()) continue;
        QObject* item = connection.objectRegisteredAt(QString::fromLatin1(ITEM_PATH));
        if (item && qt_adaptor(*item)) return {item, connection.name()};
    }
    return {};
}

void present_as_menu(const StatusItem& found, const QSystemTrayIcon& icon,
                     std::function<bool(ItemCall, QPoint)> open) {
    QObject& item = *found.item;
    if (item.findChild<MenuItemAdaptor*>(QString(), Qt::FindDirectChildrenOnly)) return;
    QDBusAbstractAdaptor* qt = qt_adaptor(item);
    if (!qt) return;
    qDBusRegisterMetaType<ItemPixmap>();
    qDBusRegisterMetaType<ItemPixmaps>();
    qDBusRegisterMetaType<ItemToolTip>();
    new MenuItemAdaptor(item, *qt, QDBusConnection(found.connection), icon, std::move(open));
}

}  // namespace lumivale::qt

#include "status_item.moc"
