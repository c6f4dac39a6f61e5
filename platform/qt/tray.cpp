#include "platform/qt/tray.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QWidget>

#include "common/guarded.h"
#include "platform/qt/focus_holder.h"
#include "platform/qt/picture_icon.h"
#include "platform/qt/status_item.h"
#include "platform/qt/tray_menu.h"
#include "platform/qt/tray_thread.h"
#include "platform/qt/xwayland.h"

namespace lumivale::qt {

// The icon of a factory between its run_detached() and stop(); GUI thread only.
struct RunningIcon {
    QtTrayIcon* icon = nullptr;
};

QtTrayIcon::QtTrayIcon(const std::string& name, const IconPictures& picture, const std::string& title,
                       const Menu& menu, std::shared_ptr<RunningIcon> running)
    : icon_(std::make_unique<QSystemTrayIcon>()), thread_(std::make_shared<TrayThread>()),
      running_(std::move(running)) {
    icon_->setObjectName(QString::fromStdString(name));
    // A D-Bus tray shows the application's name as the item's title. Set
    // before the program's first window, which takes its X class from it.
    QCoreApplication::setApplicationName(QString::fromStdString(name));
    set_picture(picture);
    set_title(title);
    set_menu(menu);
    update_menu();
    // A left click activates the icon, which does what the controller says,
    // at the pointer. An X notification area reports it from the press; a
    // D-Bus host calls the item's Activate, which Qt reports the same way
    // without the position.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && !stopped_ && activation_opens_menu())
                             popup_menu(QCursor::pos());
                     });
}

QtTrayIcon::~QtTrayIcon() {
    stop();
    delete shown_;
}

void QtTrayIcon::set_title(const std::string& title) {
    // The title is text. Qt's own tooltip renders a text that looks like
    // markup as rich text, and so do many StatusNotifierItem hosts (some
    // through Pango, which knows no <p>). Such a title goes with its markup
    // escaped and nothing around it: an escaped '<' is what makes Qt read
    // it as rich text again, which then shows it letter for letter. A title
    // that reads as rich only through an "&lt;" of its own, and so has no
    // '<' to escape, goes as a Qt paragraph.
    const QString text = QString::fromStdString(title);
    QString tip = text;
    if (Qt::mightBeRichText(text)) {
        tip = text.toHtmlEscaped();
        if (!Qt::mightBeRichText(tip)) tip = Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
    }
    icon_->setToolTip(tip);
}

void QtTrayIcon::set_picture(const IconPictures& pictures) {
    icon_->setIcon(to_icon(pictures));
    sides_.clear();
    for (const Picture& p : pictures.pictures) sides_.push_back(p.width);
    watch_area();
}

void QtTrayIcon::on_picture_sides_change(std::function<void()> handler) {
    sides_changed_ = std::move(handler);
    check_area_side();
}

namespace {
// Tells of each resize of the window it watches.
class ResizeWatch final : public QObject {
public:
    ResizeWatch(QObject& watched, std::function<void()> resized) : QObject(&watched), resized_(std::move(resized)) {
        watched.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) resized_();
        return false;
    }

private:
    std::function<void()> resized_;
};
}  // namespace

// The window Qt gives an X notification area for the icon, made when the
// icon is shown on one (again when a panel comes back).
void QtTrayIcon::watch_area() {
    if (area_window_ || on_bus_) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys") {
            area_window_ = w;
            area_watch_ = new ResizeWatch(*w, [this] { check_area_side(); });
            break;
        }
    check_area_side();
}

void QtTrayIcon::check_area_side() {
    if (stopped_) return;
    const QRect area = area_geometry();
    if (area.isEmpty() || !sides_changed_) return;
    const int side = qRound(std::min(area.width(), area.height()) * qApp->devicePixelRatio());
    // Once for each new side: the next picture is drawn there.
    if (side == asked_side_ || std::find(sides_.begin(), sides_.end(), side) != sides_.end()) return;
    asked_side_ = side;
    sides_changed_();
}

void QtTrayIcon::set_menu(const Menu& menu) { pending_ = menu; }

void QtTrayIcon::update_menu() {
    if (!pending_) return;
    const Menu menu = std::move(*pending_);
    pending_.reset();
    // A new menu every tick cost more than the rest of the tray's update.
    if (shown_ && !shown_->isVisible() && same_shape(*shown_, menu)) {
        std::size_t next = 0;
        write_menu(*shown_, menu, actions_, next);
        show_choices(*shown_, on_bus_);
        return;
    }
    auto* qmenu = new QMenu();
    MenuActions actions;
    fill_menu(*qmenu, menu, thread_, actions);
    show_choices(*qmenu, on_bus_);
    QMenu* old = shown_;
    shown_ = qmenu;
    actions_ = std::move(actions);
    icon_->setContextMenu(shown_);
    retire(old);
}

void QtTrayIcon::run_detached() {
    if (stopped_) return;
    thread_->start();
    icon_->show();
    watch_area();
    if (running_) running_->icon = this;
    // On a D-Bus tray the host opens the exported menu itself, for either
    // button, once the item says it is a menu. A host that calls Activate
    // all the same gets the program's menu at the place it names; under
    // Xwayland, where that menu is a stranger to the compositor, the call is
    // refused, and the host shows the exported one.
    if (const StatusItem item = status_notifier_item(); item.item) {
        on_bus_ = true;
        present_as_menu(item, *icon_, [this](ItemCall call, QPoint where) {
            if (stopped_) return false;
            // Done, with nothing to open.
            if (call == ItemCall::activate && !activation_opens_menu()) return true;
            if (on_xwayland()) return false;
            return popup_menu(where);
        });
    }
    if (shown_) show_choices(*shown_, on_bus_);
}

void QtTrayIcon::stop() {
    if (stopped_) return;
    stopped_ = true;
    if (running_ && running_->icon == this) running_->icon = nullptr;
    if (shown_) shown_->hide();
    delete area_watch_;
    icon_->hide();
    thread_->end();
}

bool QtTrayIcon::in_notification_area() {
    // Qt embeds or registers the icon by itself whenever an area is there.
    return !stopped_ && QSystemTrayIcon::isSystemTrayAvailable();
}

std::optional<ScreenRect> QtTrayIcon::icon_rect() {
    // An X tray holds the icon as a window of ours, whose place Qt knows; a
    // D-Bus host draws the item itself and tells nobody where.
    const QRect r = area_geometry();
    if (r.isEmpty()) return std::nullopt;
    return ScreenRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect QtTrayIcon::area_geometry() const {
    if (stopped_ || on_bus_ || !icon_->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable()) return {};
    return icon_->geometry();
}

void QtTrayIcon::open_menu_at(ScreenPoint where) {
    if (!stopped_) popup_menu(QPoint(where.x, where.y));
}

void QtTrayIcon::on_activate(std::function<IconActivation()> decide) { activation_ = std::move(decide); }

bool QtTrayIcon::activation_opens_menu() const {
    return activation_ && guarded(activation_, IconActivation::nothing) == IconActivation::open_menu;
}

bool QtTrayIcon::popup_menu(const QPoint& where) {
    if (!shown_) return false;
    if (on_xwayland()) {
        if (!focus_)
            focus_ = std::make_unique<FocusHolder>([this](const QPoint& at) {
                if (stopped_ || !shown_) return;
                focus_->open(*shown_, at);
            });
        focus_->popup(*shown_, where);
        return true;
    }
    shown_->popup(where);
    return true;
}

std::thread::id QtTrayIcon::tray_thread_id() const { return thread_->id(); }

bool QtTrayIcon::tray_thread_running() const { return thread_->running(); }

QtTrayFactory::QtTrayFactory() : running_(std::make_shared<RunningIcon>()) {}

std::unique_ptr<TrayIcon> QtTrayFactory::create(const std::string& name, const IconPictures& pictures,
                                                const std::string& title, const Menu& menu) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return std::make_unique<QtTrayIcon>(name, pictures, title, menu, running_);
}

std::vector<int> QtTrayFactory::picture_sides() {
    // An X notification area gives the icon a window of its own size; a
    // D-Bus host picks among the pictures the item carries.
    if (!running_->icon || running_->icon->on_bus()) return {};
    const QRect area = running_->icon->area_geometry();
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    if (area.isEmpty()) return {};
    return {qRound(std::min(area.width(), area.height()) * ratio)};
}

}  // namespace lumivale::qt
