#include "platform/qt/qt_word_window.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace lumivale {

namespace {

// A label that reports each press of the left and the right button once;
// the second press of a double click arrives as a double-click event.
class PressLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> left, right;

protected:
    void mousePressEvent(QMouseEvent* event) override { pressed(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { pressed(event); }

private:
    void pressed(QMouseEvent* event) {
        event->accept();
        const std::function<void()>& handler =
            event->button() == Qt::LeftButton ? left : event->button() == Qt::RightButton ? right : none_;
        if (!handler) return;
        // Nothing may escape into Qt's event dispatch.
        try {
            handler();
        } catch (...) {
        }
    }
    std::function<void()> none_;
};

void set_colours(QWidget* widget, const std::string& background, const std::string& foreground) {
    QPalette palette = widget->palette();
    if (!background.empty()) {
        palette.setColor(QPalette::Window, QColor(QString::fromStdString(background)));
        widget->setAutoFillBackground(true);
    }
    if (!foreground.empty()) palette.setColor(QPalette::WindowText, QColor(QString::fromStdString(foreground)));
    widget->setPalette(palette);
}

class QtTextLabel final : public TextLabel {
public:
    explicit QtTextLabel(PressLabel* label) : label_(label) {}

    void set_text(const std::string& text) override {
        if (label_) label_->setText(QString::fromStdString(text));
    }
    void set_font(const std::string& family, int points) override {
        if (!label_) return;
        // A missing family gives way to fontconfig's substitute.
        QFont font(QString::fromStdString(family));
        font.setPointSize(points);
        label_->setFont(font);
    }
    void set_padding(int pad_x, int pad_y) override {
        if (label_) label_->setContentsMargins(pad_x, pad_y, pad_x, pad_y);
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

class QtWordWindow final : public WordWindow {
public:
    explicit QtWordWindow(QWidget* root)
        // A window of its own although its owner stays hidden; Qt::Tool keeps
        // it out of the task list and the window switcher.
        : window_(new QWidget(root, Qt::Tool | Qt::WindowDoesNotAcceptFocus)) {
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->setFocusPolicy(Qt::NoFocus);
        window_->setWindowTitle(QStringLiteral("Lumivale"));
    }

    ~QtWordWindow() override {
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

    TextLabel& create_label(const LabelSpec& spec) override {
        auto* label = new PressLabel(window_);
        // Words come from outside: never read them as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setFocusPolicy(Qt::NoFocus);
        set_colours(label, spec.background, spec.foreground);
        label_ = std::make_unique<QtTextLabel>(label);
        label_->set_font(spec.family, spec.points);
        label_->set_padding(spec.pad_x, spec.pad_y);
        label_->set_text(spec.text);
        // No margin and no stretch: the window always takes the label's size.
        auto* layout = new QHBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(label);
        return *label_;
    }

    void layout_now() override {
        if (!window_) return;
        if (QLayout* layout = window_->layout()) layout->activate();
        window_->adjustSize();
        window_->show();
    }

    Size size() override {
        if (!window_) return {};
        return {window_->width(), window_->height()};
    }

    void move_to(int x, int y) override {
        if (window_) window_->move(x, y);
    }

private:
    QPointer<QWidget> window_;
    std::unique_ptr<QtTextLabel> label_;
};

}  // namespace

std::unique_ptr<WordWindow> make_qt_word_window(QWidget* root) { return std::make_unique<QtWordWindow>(root); }

}  // namespace lumivale
