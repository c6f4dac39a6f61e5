/*
 * Work from any thread reaches the GUI thread as queued calls on a context object, and screens are
 * reported as rectangles whose right and bottom edges are exclusive. create_root() comes before
 * create_window(), which hands the root on; run() then blocks until destroy_root() quits the loop.
 * A flag set once turns away later posts and a later run().
 */
#include "platform/qt/ui_loop.h"

#include <algorithm>
#include <cstdint>

#include <QApplication>
#include <QMetaObject>
#include <QScreen>
#include <QWidget>

#include "platform/qt/desktop.h"
#include "platform/qt/word_window.h"

namespace lumivale::qt {

namespace {
// QApplication keeps references to these, so they must outlive it.
int qt_argc = 1;
char qt_name[] = "lumivale";
char* qt_argv[] = {qt_name, nullptr};
}  // namespace

QtUiLoop::QtUiLoop() : app_(std::make_unique<QApplication>(qt_argc, qt_argv)) {
    // The tray icon alone keeps the program alive; no window closing ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    context_ = new QObject();
}

QtUiLoop::~QtUiLoop() = default;

bool QtUiLoop::create_root() {
    root_ = new QWidget();
    root_->hide();
    return true;
}

void QtUiLoop::post(std::function<void()> fn) {
    std::lock_guard lock(lock_);
    if (destroyed_) return;
    // Queued on the main thread's context object: never inline, FIFO.
    QMetaObject::invokeMethod(
        context_,
        [this, fn = std::move(fn)] {
            // A call queued before destroy_root() can still be delivered after it; it is dropped
            // here.
            if (!destroyed_) fn();
        },
        Qt::QueuedConnection);
}

void QtUiLoop::run() {
    if (destroyed_) return;
    QApplication::exec();
}

void QtUiLoop::destroy_root() {
    {
        std::lock_guard lock(lock_);
        if (destroyed_) return;
        destroyed_ = true;
    }
    // Deleted with the lock released: a post() from a destructor would otherwise lock the same
    // mutex twice.
    delete root_;
    root_ = nullptr;
    QApplication::quit();
}

Size QtUiLoop::screen_size() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect r = screen->geometry();
    return {r.width(), r.height()};
}

ScreenRect QtUiLoop::screen_rect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect r = screen->geometry();
    // QRect::right() is left + width - 1, so the edge is added up instead: 1920 pixels from 0 end
    // at 1920.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

ScreenRect QtUiLoop::screen_rect_of(const ScreenRect& area) {
    // The primary screen stands when the area overlaps none. With two 1920-wide screens side by
    // side, an area from x 1900 to 2000, 50 high, shares 1000 and 4000 pixels, so the second wins;
    // on a tie the earlier one stays.
    ScreenRect best = screen_rect();
    std::int64_t most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const std::int64_t w = std::min<std::int64_t>(g.x() + g.width(), area.right) - std::max(g.x(), area.left);
        const std::int64_t h = std::min<std::int64_t>(g.y() + g.height(), area.bottom) - std::max(g.y(), area.top);
        if (w > 0 && h > 0 && w * h > most) {
            most = w * h;
            best = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
    }
    return best;
}

void QtUiLoop::on_screen_change(std::function<void()> handler) {
    if (destroyed_ || !handler) return;
    watch_screens(context_, std::move(handler));
}

std::unique_ptr<WordWindow> QtUiLoop::create_window() { return make_qt_word_window(root_); }

}  // namespace lumivale::qt
