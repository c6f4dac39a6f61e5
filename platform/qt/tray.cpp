#include "platform/qt/tray.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>

#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "common/guarded.h"
#include "platform/qt/status_item.h"
#include "platform/qt/x11_connection.h"
#include "platform/x11/properties.h"
#include "tray/names.h"

namespace lumivale::qt {

// The icon of a factory between its run_detached() and stop(); GUI thread only.
struct RunningIcon {
    QtTrayIcon* icon = nullptr;
};

// Runs posted actions one at a time, in order, on one thread of its own.
class TrayThread : public std::enable_shared_from_this<TrayThread> {
public:
    void start() {
        std::lock_guard lock(lock_);
        if (started_ || ending_) return;
        started_ = true;
        // The thread holds the queue alive, even past the icon.
        thread_ = std::thread([self = shared_from_this()] { self->loop(); });
        id_ = thread_.get_id();
    }

    void post(std::function<void()> fn) {
        {
            std::lock_guard lock(lock_);
            if (!started_ || ending_) return;
            queue_.push_back(std::move(fn));
        }
        cv_.notify_one();
    }

    // Lets the running action finish, drops the rest and ends the thread.
    void end() {
        {
            std::lock_guard lock(lock_);
            ending_ = true;
            queue_.clear();
        }
        cv_.notify_one();
        if (!thread_.joinable()) return;
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }

    std::thread::id id() const {
        std::lock_guard lock(lock_);
        return id_;
    }

    bool running() const {
        std::lock_guard lock(lock_);
        return started_ && !ending_;
    }

private:
    void loop() {
        while (true) {
            std::function<void()> fn;
            {
                std::unique_lock lock(lock_);
                cv_.wait(lock, [&] { return ending_ || !queue_.empty(); });
                if (ending_) return;
                fn = std::move(queue_.front());
                queue_.pop_front();
            }
            // A failing action is abandoned; the next one runs as usual.
            guarded(fn);
        }
    }

    mutable std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::thread thread_;
    std::thread::id id_;
    bool started_ = false;
    bool ending_ = false;
};

namespace {

QString menu_text(const std::string& label) { return QString::fromStdString(menu_item_text(label)); }

using MenuActions = std::vector<std::shared_ptr<std::function<void()>>>;

// An entry's choice and whether it is in force, kept on its QAction.
constexpr const char* IN_FORCE = "lumivaleInForce";

void keep_choice(QAction& action, const MenuItem& item) {
    action.setData(static_cast<int>(item.choice));
    action.setProperty(IN_FORCE, item.is_default);
}

// A D-Bus host draws the menu itself and has no default mark: there the
// choices in force are checked instead, as radio or check entries (an
// exclusive group makes a radio). Menus that Qt draws keep the default mark
// alone.
void show_choices(QMenu& qmenu, bool checked_marks) {
    for (QAction* action : qmenu.actions()) {
        if (action->menu()) {
            show_choices(*action->menu(), checked_marks);
            continue;
        }
        if (action->data().toInt() == static_cast<int>(MenuItem::Choice::none)) continue;
        const bool on = checked_marks && action->property(IN_FORCE).toBool();
        if (action->isCheckable() != checked_marks) action->setCheckable(checked_marks);
        if (action->isChecked() != on) action->setChecked(on);
    }
}

void fill_menu(QMenu& qmenu, const Menu& menu, const std::weak_ptr<TrayThread>& thread, MenuActions& actions) {
    QActionGroup* radios = nullptr;
    for (const MenuItem& item : menu.items) {
        if (item.separator) {
            qmenu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.submenu) {
            QMenu* sub = qmenu.addMenu(menu_text(item.label));
            fill_menu(*sub, *item.submenu, thread, actions);
            action = sub->menuAction();
        } else {
            action = qmenu.addAction(menu_text(item.label));
            auto fn = std::make_shared<std::function<void()>>(item.action);
            actions.push_back(fn);
            // Whatever Qt passes along is ignored; the work goes to the tray thread.
            QObject::connect(action, &QAction::triggered, action, [thread, fn, action] {
                // Qt has turned the mark of a checkable entry over; the
                // marks say only what the program holds to be in force.
                if (action->isCheckable())
                    if (auto* menu = qobject_cast<QMenu*>(action->parent())) show_choices(*menu, true);
                if (!*fn) return;
                if (auto t = thread.lock()) t->post(*fn);
            });
            keep_choice(*action, item);
            if (item.choice == MenuItem::Choice::radio) {
                if (!radios) radios = new QActionGroup(&qmenu);
                radios->addAction(action);
            }
        }
        action->setEnabled(item.enabled);
        if (item.is_default) qmenu.setDefaultAction(action);
    }
}

bool same_shape(const QMenu& qmenu, const Menu& menu) {
    const QList<QAction*> actions = qmenu.actions();
    if (actions.size() != static_cast<qsizetype>(menu.items.size())) return false;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        const QAction& action = *actions[static_cast<qsizetype>(i)];
        if (item.separator != action.isSeparator() || bool(item.submenu) != (action.menu() != nullptr)) return false;
        if (item.submenu && !same_shape(*action.menu(), *item.submenu)) return false;
        if (!item.submenu && !item.separator && action.data().toInt() != static_cast<int>(item.choice)) return false;
    }
    return true;
}

// Writes `menu` into a QMenu of its shape; Qt hears of each entry that changed.
void write_menu(QMenu& qmenu, const Menu& menu, const MenuActions& actions, std::size_t& next) {
    const QList<QAction*> entries = qmenu.actions();
    QAction* default_action = nullptr;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        if (item.separator) continue;
        QAction* action = entries[static_cast<qsizetype>(i)];
        const QString text = menu_text(item.label);
        if (action->text() != text) action->setText(text);
        if (action->isEnabled() != item.enabled) action->setEnabled(item.enabled);
        if (item.submenu) {
            write_menu(*action->menu(), *item.submenu, actions, next);
        } else {
            *actions[next++] = item.action;
            keep_choice(*action, item);
        }
        if (item.is_default) default_action = action;
    }
    if (qmenu.defaultAction() != default_action) qmenu.setDefaultAction(default_action);
}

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

// Whether the X server is Xwayland, where the compositor gives X the
// keyboard, and the clicks outside X windows, only while an X window has the
// focus. Xwayland names its outputs XWAYLAND0, XWAYLAND1, ...; newer ones
// also have an extension of that name.
bool on_xwayland() {
    xcb_connection_t* c = x11_connection();
    if (!c) return false;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
    static constexpr char NAME[] = "XWAYLAND";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof NAME - 1, NAME), nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

// Whether the pointer is over an X window. Over a Wayland surface Xwayland
// puts it on the root, at the place where it left.
bool pointer_on_x_window() {
    xcb_connection_t* c = x11_connection();
    if (!c) return true;
    const xcb_screen_t* screen = x11::first_screen(c);
    if (!screen) return true;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
    const bool on = !reply || reply->child != XCB_NONE;
    std::free(reply);
    return on;
}

// A menu that is open when it is replaced stays until it closes.
void retire(QMenu* menu) {
    if (!menu) return;
    if (menu->isVisible())
        QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    else
        menu->deleteLater();
}

}  // namespace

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
        if (menu_closing()) {
            press_after_close_ = where;
            close_wait_->start();
            return true;
        }
        hold_focus(*shown_, where);
    }
    shown_->popup(where);
    return true;
}

// The focus holder is hidden, yet Qt has not heard that the focus has left
// it: it hears so a little later, and then closes whatever popup is open as
// the program losing the focus. A menu opened meanwhile would close at once.
bool QtTrayIcon::menu_closing() const {
    if (!focus_ || focus_->isVisible()) return false;
    const QWindow* now = QGuiApplication::focusWindow();
    return now && (now == focus_->windowHandle() || (focus_menu_ && now == focus_menu_->windowHandle()));
}

void QtTrayIcon::open_after_close() {
    if (!press_after_close_) return;
    const QPoint where = *press_after_close_;
    press_after_close_.reset();
    close_wait_->stop();
    // At once, even if Qt still has not heard: the press was waited on once.
    if (stopped_ || !shown_) return;
    hold_focus(*shown_, where);
    shown_->popup(where);
}

// Under Xwayland a menu opened while no X window has the focus gets no key
// and hears of no click outside X windows: it could not be dismissed. For as
// long as it is open, a window of the program's own, unseen, spread over the
// screen's free room beneath the menu, takes the focus: Escape reaches the
// menu, and a click on that room lands on an X window and so closes it, as
// does the focus going elsewhere (a panel's menu, another window brought
// forward with the keyboard). The compositor's own surfaces (a top bar, a
// panel) stand above it and X hears nothing of a click there, but it does
// see the pointer leave every X window: the menu closes when the pointer
// stays out for a moment. Hidden with the menu, the window hands the focus
// back to where the compositor had it.
void QtTrayIcon::hold_focus(QMenu& menu, const QPoint& where) {
    if (!focus_) {
        focus_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        focus_->setWindowTitle(QStringLiteral("Lumivale"));
        focus_->setAttribute(Qt::WA_TranslucentBackground);
        focus_->setWindowOpacity(0.0);
        // Should the news of the focus leaving never come, the press is not
        // lost.
        close_wait_ = new QTimer(focus_.get());
        close_wait_->setSingleShot(true);
        close_wait_->setInterval(1000);
        QObject::connect(close_wait_, &QTimer::timeout, focus_.get(), [this] { open_after_close(); });
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, focus_.get(), [this](QWindow* now) {
            // Once Qt is done with the change, which may close popups.
            if (press_after_close_ && !menu_closing())
                QTimer::singleShot(0, focus_.get(), [this] { open_after_close(); });
            if (now == focus_->windowHandle()) {
                focus_held_ = true;
            } else if (focus_held_) {
                focus_held_ = false;
                if (focus_menu_ && focus_menu_->isVisible()) focus_menu_->hide();
            }
        });
        auto* watch = new QTimer(focus_.get());
        watch->setInterval(100);
        QObject::connect(watch, &QTimer::timeout, focus_.get(), [this, watch] {
            if (!focus_menu_ || !focus_menu_->isVisible()) {
                watch->stop();
                return;
            }
            pointer_away_ = pointer_on_x_window() ? 0 : pointer_away_ + 1;
            if (pointer_away_ >= 3) focus_menu_->hide();
        });
        focus_watch_ = watch;
    }
    if (focus_menu_ != &menu) {
        if (focus_menu_) QObject::disconnect(focus_menu_, &QMenu::aboutToHide, focus_.get(), nullptr);
        focus_menu_ = &menu;
        QObject::connect(&menu, &QMenu::aboutToHide, focus_.get(), [this] {
            focus_held_ = false;
            focus_watch_->stop();
            focus_->hide();
        });
        QObject::connect(&menu, &QObject::destroyed, focus_.get(), [this, gone = &menu] {
            if (focus_menu_ == gone) focus_menu_ = nullptr;
        });
    }
    const QScreen* screen = QGuiApplication::screenAt(where);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // The free room, not the whole monitor: a window as large as the monitor
    // would count as full-screen and hide the panels.
    focus_->setGeometry(screen ? screen->availableGeometry() : QRect(where, QSize(1, 1)));
    focus_->show();
    focus_->activateWindow();
    pointer_away_ = 0;
    focus_watch_->start();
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
