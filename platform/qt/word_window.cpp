#include "platform/qt/word_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdint>

#include "common/guarded.h"
#include "platform/geometry.h"
#include "platform/qt/desktop.h"
#include "platform/qt/label_look.h"
#include "platform/qt/layer_shell_path.h"
#include "platform/qt/x11_connection.h"
#include "platform/wayland/layer_shell.h"
#include "platform/x11/front_watch.h"
#include "platform/x11/stacking_watch.h"
#include "platform/x11/window_hints.h"
#include "window/raise_budget.h"

namespace lumivale::qt {

namespace {

// A label that reports each press of the left and the right button once;
// the second press of a double click arrives as a double-click event.
class PressLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> left;
    std::function<void(ScreenPoint)> right;

protected:
    void mousePressEvent(QMouseEvent* event) override { pressed(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { pressed(event); }

private:
    void pressed(QMouseEvent* event) {
        event->accept();
        const QPoint where = event->globalPosition().toPoint();
        // Nothing may escape into Qt's event dispatch.
        if (event->button() == Qt::LeftButton && left)
            guarded(left);
        else if (event->button() == Qt::RightButton && right)
            guarded([&] { right(ScreenPoint{where.x(), where.y()}); });
    }
};

class QtTextLabel final : public TextLabel {
public:
    explicit QtTextLabel(PressLabel* label) : label_(label) {}

    void set_text(const std::string& text) override {
        // The label's accessible name is its text while no name is set, and
        // setText() sends the name-changed event itself: a screen reader
        // following the window hears each new word once.
        if (label_) label_->setText(QString::fromStdString(text));
    }
    void set_font(const std::string& family, int points) override {
        if (label_) set_label_font(label_, family, points * label_scale());
    }
    void set_padding(int pad_x, int pad_y) override {
        const double f = label_scale();
        const int x = static_cast<int>(std::lround(pad_x * f)), y = static_cast<int>(std::lround(pad_y * f));
        if (label_) label_->setContentsMargins(x, y, x, y);
    }
    void on_left_press(std::function<void()> handler) override {
        if (label_) label_->left = std::move(handler);
    }
    void on_right_press(std::function<void(ScreenPoint)> handler) override {
        if (label_) label_->right = std::move(handler);
    }

private:
    QPointer<PressLabel> label_;
};

// A rectangle in the X server's pixels as Qt's pixels: about the origin of
// the screen that holds the most of it, by that screen's scale factor (Qt
// keeps a screen's top-left corner as the device has it).
ScreenRect from_device(const ScreenRect& r) {
    QScreen* best = nullptr;
    std::int64_t most = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const double f = screen->devicePixelRatio();
        const std::int64_t right = g.x() + std::lround(g.width() * f), bottom = g.y() + std::lround(g.height() * f);
        const std::int64_t w = std::min<std::int64_t>(right, r.right) - std::max(g.x(), r.left);
        const std::int64_t h = std::min<std::int64_t>(bottom, r.bottom) - std::max(g.y(), r.top);
        const std::int64_t shared = w > 0 && h > 0 ? w * h : 0;
        if (shared > most) {
            best = screen;
            most = shared;
        }
    }
    if (!best || best->devicePixelRatio() <= 0) return r;
    const QPoint o = best->geometry().topLeft();
    const double f = best->devicePixelRatio();
    const auto scale = [f](std::int32_t v, int origin) {
        return static_cast<std::int32_t>(std::lround(origin + (v - origin) / f));
    };
    return {scale(r.left, o.x()), scale(r.top, o.y()), scale(r.right, o.x()), scale(r.bottom, o.y())};
}

// Tells the logic when the window in front changes what it says of itself
// (full-screen or not, where it stands), once after a burst of notices.
class FrontFollower final : public QAbstractNativeEventFilter {
public:
    explicit FrontFollower(xcb_connection_t* c) : watch_(c) {
        check_.setSingleShot(true);
        check_.setInterval(0);
        QObject::connect(&check_, &QTimer::timeout, &check_, [this] { look(); });
        if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
    }
    ~FrontFollower() override {
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" && watch_.changed(static_cast<const xcb_generic_event_t*>(message)) &&
            !check_.isActive())
            check_.start();
        return false;  // Qt handles it as before
    }

    FrontState state() {
        reported_ = read();
        return reported_;
    }
    void on_change(std::function<void()> handler) { changed_ = std::move(handler); }

    // Runs a pending look at once: before the window puts itself back on
    // top, the logic has had its say on what came in front.
    void settle() {
        if (!check_.isActive()) return;
        check_.stop();
        look();
    }

    // The logic hears of a change since it last asked.
    void look() {
        if (read() != reported_ && changed_) guarded(changed_);
    }

private:
    FrontState read() {
        FrontState state;
        if (const std::optional<x11::FrontWatch::Front> f = watch_.read()) {
            state.front = from_device(ScreenRect{f->left, f->top, f->right, f->bottom});
            state.front_full_screen = f->full_screen;
        }
        return state;
    }

    x11::FrontWatch watch_;
    FrontState reported_;
    std::function<void()> changed_;
    QTimer check_;
};

// Puts the window back on top when a window that overlaps it, such as a
// panel raised by a click, comes to stand above it, between placements.
// Within the raise budget: another window that also raises itself when
// covered would otherwise trade places with it for ever. A raise the budget
// refuses is tried once more when the budget comes back, so that a burst of
// clicks never leaves the word buried.
class RaiseWatch final : public QAbstractNativeEventFilter {
public:
    RaiseWatch(xcb_connection_t* c, QWidget* window, FrontFollower* front)
        : window_(window), front_(front), watch_(c, static_cast<xcb_window_t>(window->winId())) {
        // A burst of restacks, one look at the stacking order.
        check_.setSingleShot(true);
        check_.setInterval(0);
        QObject::connect(&check_, &QTimer::timeout, &check_, [this] { look(); });
        // Armed only by a refused raise, and fires once.
        retry_.setSingleShot(true);
        retry_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { look(); });
        if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
    }
    ~RaiseWatch() override {
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" && watch_.restacked(static_cast<const xcb_generic_event_t*>(message)) &&
            !check_.isActive())
            check_.start();
        return false;  // Qt handles it as before
    }

    // A placement's own raise, the way the watch raises: it leaves the
    // budget as it is.
    void raise_now() { watch_.raise(); }

private:
    void look() {
        // Full-screen work that came in front may take the window off the
        // screen first: it is never put back over it.
        if (front_) front_->settle();
        if (!window_ || !window_->isVisible() || !watch_.covered()) return;
        const auto now = RaiseBudget::Clock::now();
        // The window manager restacks a managed window in its own time: until
        // our last raise has had its moment, the window still looks covered,
        // and those looks are one with it, not raises of their own.
        if (now < settled_) {
            retry_.start(milliseconds_until(settled_, now));
            return;
        }
        if (budget_.try_raise(now)) {
            settled_ = now + kSettle;
            retry_.stop();
            watch_.raise();
            return;
        }
        if (const auto at = budget_.refilled_at()) retry_.start(milliseconds_until(*at, now));
    }

    // Rounded up: a look a moment early would only be put off again.
    static int milliseconds_until(RaiseBudget::Clock::time_point at, RaiseBudget::Clock::time_point now) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - now) + std::chrono::milliseconds(1);
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(1, wait.count()));
    }

    static constexpr std::chrono::milliseconds kSettle{100};

    QPointer<QWidget> window_;
    FrontFollower* front_;
    x11::StackingWatch watch_;
    RaiseBudget budget_;
    QTimer check_;
    QTimer retry_;
    RaiseBudget::Clock::time_point settled_{};
};

// Puts the window back where it was placed when the window manager moves it
// right after a placement. Openbox keeps a window that grows downwards with
// its top edge in place inside the room the panels leave: a word a pixel
// taller than the last, centred on the panel, went above it until the next
// word. A move alone it leaves be. Once a placement, so that a window
// manager that insists has the last word.
class PlacementKeeper final : public QObject {
public:
    explicit PlacementKeeper(QWidget* window) : window_(window) { window->installEventFilter(this); }

    void placed(const QRect& asked) {
        asked_ = asked;
        may_correct_ = true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && may_correct_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize) && window_->geometry() != asked_) {
            may_correct_ = false;
            // After the window system's notice has been handled whole.
            QTimer::singleShot(0, this, [this] {
                if (window_ && window_->geometry() != asked_) window_->setGeometry(asked_);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QRect asked_;
    bool may_correct_ = false;
};

class QtWordWindow final : public WordWindow {
public:
    explicit QtWordWindow(QWidget* root)
        // A window of its own although its owner stays hidden; Qt::Tool keeps
        // it out of the task list and the window switcher.
        : window_(new QWidget(root, Qt::Tool | Qt::WindowDoesNotAcceptFocus)), keeper_(window_) {
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->setFocusPolicy(Qt::NoFocus);
        window_->setWindowTitle(QStringLiteral("Lumivale"));
        if (xcb_connection_t* c = x11_connection()) front_ = std::make_unique<FrontFollower>(c);
    }

    ~QtWordWindow() override {
        raise_watch_.reset();
        front_.reset();
        // Gone at once, label included; the root may have taken it already.
        delete window_.data();
    }

    void set_undecorated() override {
        if (window_) window_->setWindowFlag(Qt::FramelessWindowHint, true);
    }
    void set_topmost() override {
        if (window_) window_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    void set_background(const std::string& colour) override {
        if (window_) set_colours(window_, colour, {});
    }

    TextLabel& create_label(const LabelSetup& setup) override {
        auto* label = new PressLabel(window_);
        make_plain_line(label);
        label->setFocusPolicy(Qt::NoFocus);
        set_colours(label, setup.background, setup.foreground);
        label_ = std::make_unique<QtTextLabel>(label);
        label_->set_font(setup.family, setup.points);
        label_->set_padding(setup.pad_x, setup.pad_y);
        label_->set_text(setup.text);
        // No margin and no stretch: the label fills the window, which the
        // placement sizes to the label's hint. The layout leaves the window's
        // size alone, so that sizing it is never a second geometry change.
        auto* layout = new QHBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->addWidget(label);
        return *label_;
    }

    Size fitted_size() override {
        if (!window_) return {};
        // The layout's hint is computed afresh from the label's text, font
        // and margins; no pass of the event loop is needed.
        const QSize hint = window_->layout() ? window_->layout()->totalSizeHint() : window_->sizeHint();
        return {hint.width(), hint.height()};
    }

    void place(int x, int y, Size size) override {
        if (!window_) return;
        // One geometry change: the window is sized and moved together.
        keeper_.placed(QRect(x, y, size.width, size.height));
        window_->setGeometry(x, y, size.width, size.height);
        if (!window_->isVisible()) {
            xcb_connection_t* c = x11_connection();
            // Before mapping: Qt keeps these atoms when it adds its own.
            if (c) {
                const auto id = static_cast<xcb_window_t>(window_->winId());
                x11::skip_task_lists(c, id);
                x11::prefer_dock_type(c, id);
            }
            window_->show();
            if (c) raise_watch_ = std::make_unique<RaiseWatch>(c, window_, front_.get());
        }
        // Back to the top of its layer at every placement, and between
        // placements whenever a window is raised over it (within the raise
        // budget, which a placement leaves as it is: a contest goes on).
        if (raise_watch_)
            raise_watch_->raise_now();
        else
            window_->raise();
    }

    void hide() override {
        if (!window_ || !window_->isVisible()) return;
        raise_watch_.reset();
        window_->hide();
    }

    FrontState front_state() override { return front_ ? front_->state() : FrontState{}; }
    void on_front_change(std::function<void()> handler) override {
        front_changed_ = std::move(handler);
        if (front_) front_->on_change(front_changed_);
    }

private:
    QPointer<QWidget> window_;
    PlacementKeeper keeper_;
    std::function<void()> front_changed_;
    std::unique_ptr<FrontFollower> front_;
    std::unique_ptr<QtTextLabel> label_;
    std::unique_ptr<RaiseWatch> raise_watch_;
};

}  // namespace

std::unique_ptr<WordWindow> make_qt_word_window(QWidget* root) {
    // Where X11 cannot place it, the compositor's layer shell does.
    if (wayland::LayerShell* shell = layer_shell_path())
        if (std::unique_ptr<WordWindow> window = shell->create_window()) return window;
    return std::make_unique<QtWordWindow>(root);
}

}  // namespace lumivale::qt
