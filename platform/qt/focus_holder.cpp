#include "platform/qt/focus_holder.h"

#include <QGuiApplication>
#include <QMenu>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/qt/xwayland.h"

namespace lumivale::qt {

FocusHolder::FocusHolder(std::function<void(const QPoint&)> reopen)
    : reopen_(std::move(reopen)),
      focus_(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)) {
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

FocusHolder::~FocusHolder() = default;

void FocusHolder::popup(QMenu& menu, const QPoint& where) {
    if (menu_closing()) {
        press_after_close_ = where;
        close_wait_->start();
        return;
    }
    open(menu, where);
}

// The focus holder is hidden, yet Qt has not heard that the focus has left
// it: it hears so a little later, and then closes whatever popup is open as
// the program losing the focus. A menu opened meanwhile would close at once.
bool FocusHolder::menu_closing() const {
    if (focus_->isVisible()) return false;
    const QWindow* now = QGuiApplication::focusWindow();
    return now && (now == focus_->windowHandle() || (focus_menu_ && now == focus_menu_->windowHandle()));
}

void FocusHolder::open_after_close() {
    if (!press_after_close_) return;
    const QPoint where = *press_after_close_;
    press_after_close_.reset();
    close_wait_->stop();
    // At once, even if Qt still has not heard: the press was waited on once.
    reopen_(where);
}

void FocusHolder::open(QMenu& menu, const QPoint& where) {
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
    menu.popup(where);
}

}  // namespace lumivale::qt
