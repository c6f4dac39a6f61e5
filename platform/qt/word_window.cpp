#include "platform/qt/word_window.h"

#include <cmath>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "common/guarded.h"
#include "platform/qt/desktop.h"
#include "platform/qt/label_look.h"
#include "platform/qt/layer_shell_path.h"
#include "platform/qt/x11_connection.h"
#include "platform/wayland/layer_shell.h"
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
    std::function<void()> left, right;
    RightPressExtra right_extra;

protected:
    void mousePressEvent(QMouseEvent* event) override { pressed(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { pressed(event); }

private:
    void pressed(QMouseEvent* event) {
        event->accept();
        const std::function<void()>& handler =
            event->button() == Qt::LeftButton ? left : event->button() == Qt::RightButton ? right : none_;
        // Nothing may escape into Qt's event dispatch.
        if (handler) guarded(handler);
        // Without a notification area the tray menu is reached from here,
        // or the program could not be driven or ended at all.
        if (event->button() == Qt::RightButton && right_extra) right_extra(event->globalPosition().toPoint());
    }
    std::function<void()> none_;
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
    void on_right_press(std::function<void()> handler) override {
        if (label_) label_->right = std::move(handler);
    }

private:
    QPointer<PressLabel> label_;
};

// Puts the window back on top when a window that overlaps it, such as a
// panel raised by a click, comes to stand above it, between placements.
// At most a few times in a short while: another window that also raises
// itself when covered would otherwise trade places with it for ever.
class RaiseWatch final : public QAbstractNativeEventFilter {
public:
    RaiseWatch(xcb_connection_t* c, QWidget* window)
        : window_(window), watch_(c, static_cast<xcb_window_t>(window->winId())) {
        // A burst of restacks, one look at the stacking order.
        check_.setSingleShot(true);
        check_.setInterval(0);
        QObject::connect(&check_, &QTimer::timeout, &check_, [this] {
            if (window_ && watch_.covered() && budget_.try_raise(RaiseBudget::Clock::now())) watch_.raise();
        });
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

    // A new placement raises the window itself, and may raise it again.
    void placed() { budget_.reset(); }

private:
    QPointer<QWidget> window_;
    x11::StackingWatch watch_;
    RaiseBudget budget_;
    QTimer check_;
};

class QtWordWindow final : public WordWindow {
public:
    QtWordWindow(QWidget* root, RightPressExtra right_press_extra)
        // A window of its own although its owner stays hidden; Qt::Tool keeps
        // it out of the task list and the window switcher.
        : window_(new QWidget(root, Qt::Tool | Qt::WindowDoesNotAcceptFocus)),
          right_press_extra_(std::move(right_press_extra)) {
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->setFocusPolicy(Qt::NoFocus);
        window_->setWindowTitle(QStringLiteral("Lumivale"));
    }

    ~QtWordWindow() override {
        raise_watch_.reset();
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
        label->right_extra = right_press_extra_;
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
            if (c) raise_watch_ = std::make_unique<RaiseWatch>(c, window_);
        }
        // Back to the top of its layer at every placement, and between
        // placements whenever a window is raised over it.
        window_->raise();
        if (raise_watch_) raise_watch_->placed();
    }

private:
    QPointer<QWidget> window_;
    RightPressExtra right_press_extra_;
    std::unique_ptr<QtTextLabel> label_;
    std::unique_ptr<RaiseWatch> raise_watch_;
};

}  // namespace

std::unique_ptr<WordWindow> make_qt_word_window(QWidget* root, RightPressExtra right_press_extra) {
    // Where X11 cannot place it, the compositor's layer shell does.
    if (wayland::LayerShell* shell = layer_shell_path()) {
        wayland::RightPressAt at;
        if (right_press_extra) at = [extra = right_press_extra](int x, int y) { extra(QPoint(x, y)); };
        if (std::unique_ptr<WordWindow> window = shell->create_window(std::move(at))) return window;
    }
    return std::make_unique<QtWordWindow>(root, std::move(right_press_extra));
}

}  // namespace lumivale::qt
