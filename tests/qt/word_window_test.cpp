// The Qt word window on a virtual display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "platform/geometry.h"
#include "platform/qt/word_window.h"
#include "platform/word_window.h"
#include "tests/x11/window_x11_support.h"

using namespace lumivale;
using lumivale::qt::make_qt_word_window;
using namespace lumivale::x11test;

namespace {

// The last two numbers are the padding: 14 left and right, 6 above and below. The size test
// depends on them.
const LabelSetup OVERLAY{"", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6};

// Each test starts with a fresh hidden root, a window under it and one empty label. Members are
// destroyed in reverse order, so the window goes before the root unless a test resets the root
// first. The label pointer owns nothing.
struct QtWindowTest : ::testing::Test {
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    std::unique_ptr<WordWindow> window;
    TextLabel* label = nullptr;

    void SetUp() override {
        root->hide();
        window = make_qt_word_window(root.get());
        window->set_undecorated();
        window->set_topmost();
        window->set_background("#282830");
        label = &window->create_label(OVERLAY);
    }
    // Reaches the Qt widget through the root's direct children, since the tests hold it only as a
    // WordWindow. It dereferences root, so it can't be called once a test has reset that.
    QWidget* widget() const {
        const auto children = root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return children.isEmpty() ? nullptr : children.front();
    }
    QLabel* qlabel() const { return widget() ? widget()->findChild<QLabel*>() : nullptr; }
    // Placing the window is also what makes it visible; there is no separate call for that. The
    // fitted size is returned so that tests can compare it or find the window's centre.
    Size show(const std::string& text, int x = 100, int y = 200) {
        label->set_text(text);
        const Size size = window->fitted_size();
        window->place(x, y, size);
        return size;
    }
    // Polls until exactly one window of that name is mapped. On a timeout the XWindow comes back
    // as constructed, which callers can tell by an id of 0.
    XWindow on_screen() {
        XWindow found;
        wait_until([&] {
            auto all = mapped_windows_named("Lumivale");
            if (all.size() != 1) return false;
            found = all.front();
            return true;
        });
        return found;
    }
};

TEST_F(QtWindowTest, IsAFramelessTopmostToolWindowOwnedByTheHiddenRoot) {
    show("語");
    QWidget* w = widget();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), root.get());
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(w->isVisible());
    const Qt::WindowFlags flags = w->windowFlags();
    // The type is compared whole because Qt's window types share bits: a plain flags & Qt::Tool is
    // non-zero for an ordinary window too.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);

    const XWindow x = on_screen();
    ASSERT_NE(x.id, 0u);
    const std::string state = net_wm_state(x.id);
    for (const char* s : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_NE(state.find(s), std::string::npos) << s << " in " << state;
}

TEST_F(QtWindowTest, MeasuresTheLabelAtOnceAndTakesSizeAndPositionTogether) {
    // Measured straight away, with no pass of the event loop.
    const Size one = show("語");
    ASSERT_NE(qlabel(), nullptr);
    EXPECT_EQ(one, (Size{qlabel()->sizeHint().width(), qlabel()->sizeHint().height()}));
    EXPECT_EQ(widget()->size(), QSize(one.width, one.height));
    EXPECT_EQ(qlabel()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(qlabel()->size(), widget()->size());
    const Size three = show("日本語");
    EXPECT_GT(three.width, one.width);
    EXPECT_EQ(three.height, one.height);

    // The spacing is added on both sides, and nothing else around the label.
    label->set_padding(0, 0);
    // With the fixture's padding gone, the differences are 2 × 14 = 28 across and 2 × 6 = 12 down.
    const Size bare = show("日本語");
    EXPECT_EQ(three.width - bare.width, 28);
    EXPECT_EQ(three.height - bare.height, 12);

    // The smaller style gives a smaller window.
    label->set_font("Yu Gothic UI", 11);
    label->set_padding(8, 2);
    const Size small = show("日本語", 37, 41);
    EXPECT_LT(small.width, three.width);
    EXPECT_LT(small.height, three.height);

    // The X window is where it was moved, at the fitted size.
    XWindow x;
    // The X server applies a move and resize some time after place returns, so this polls. x keeps
    // the last geometry seen, for the failure message.
    ASSERT_TRUE(wait_until([&] {
        auto all = mapped_windows_named("Lumivale");
        if (all.size() != 1) return false;
        x = all.front();
        return x.x == 37 && x.y == 41 && x.width == small.width && x.height == small.height;
    }))
        << x.width << "x" << x.height << "+" << x.x << "+" << x.y;
}

TEST_F(QtWindowTest, ReportsEachPressOnceAndTakesNoFocus) {
    int left = 0, right = 0;
    ScreenPoint right_at;
    label->on_left_press([&] { ++left; });
    label->on_right_press([&](ScreenPoint where) {
        ++right;
        right_at = where;
    });
    const Size size = show("日本語", 300, 300);
    // The window must be mapped before the pointer moves, or the clicks could land on whatever is
    // beneath.
    on_screen();
    const ScreenPoint pointer{300 + size.width / 2, 300 + size.height / 2};
    move_pointer(pointer.x, pointer.y);

    ASSERT_EQ(run("xdotool click 1"), 0);
    ASSERT_TRUE(wait_until([&] { return left == 1; }));
    // Both presses of a double click count, and only those.
    ASSERT_EQ(run("xdotool click --repeat 2 --delay 60 1"), 0);
    // 1 + 2 = 3. Qt reports the second press of a double click as a separate event type, so a
    // handler for plain presses alone would stop at 2.
    ASSERT_TRUE(wait_until([&] { return left == 3; }));
    ASSERT_EQ(run("xdotool click 3"), 0);
    ASSERT_TRUE(wait_until([&] { return right == 1; }));
    EXPECT_EQ(right_at, pointer);  // where on the screen the press was
    // The middle button is nobody's business; a last left press shows the
    // events before it have all been handled.
    ASSERT_EQ(run("xdotool click 2 click 1"), 0);
    ASSERT_TRUE(wait_until([&] { return left == 4; }));
    EXPECT_EQ(right, 1);
    EXPECT_FALSE(widget()->isActiveWindow());
}

TEST_F(QtWindowTest, AHandlerThatThrowsIsContained) {
    int after = 0;
    label->on_left_press([] { throw std::runtime_error("failed"); });
    label->on_right_press([&](ScreenPoint) { ++after; });
    const Size size = show("語", 300, 300);
    on_screen();
    move_pointer(300 + size.width / 2, 300 + size.height / 2);
    // The left press goes first, so the right handler can run only if event handling survived the
    // exception.
    ASSERT_EQ(run("xdotool click 1 click 3"), 0);
    ASSERT_TRUE(wait_until([&] { return after == 1; }));
}

TEST_F(QtWindowTest, DestroyingRemovesWindowAndLabelAtOnce) {
    show("語");
    on_screen();
    // A QPointer becomes null when its object is destroyed, so the checks after the reset touch no
    // freed memory. No event loop pass comes between, so a deferred deletion would fail them.
    QPointer<QWidget> w = widget();
    QPointer<QLabel> l = qlabel();
    ASSERT_TRUE(w && l);
    window.reset();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(l.isNull());
    EXPECT_TRUE(wait_until([] { return mapped_windows_named("Lumivale").empty(); }));
}

TEST_F(QtWindowTest, OutlivingItsRootDoesNoHarm) {
    show("語");
    // Qt deletes child widgets with their parent, so the WordWindow and its label now outlive the
    // widgets they drive. The calls below must cope with that.
    root.reset();  // takes the window with it
    label->set_text("x");
    EXPECT_EQ(window->fitted_size(), (Size{}));
    window->place(1, 1, Size{10, 10});
    window.reset();
}

TEST_F(QtWindowTest, ShowsMarkupAsPlainText) {
    show("<b>語</b>");
    ASSERT_NE(qlabel(), nullptr);
    // A QLabel left at its default format would detect the tags and render them as rich text.
    EXPECT_EQ(qlabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(qlabel()->text(), QStringLiteral("<b>語</b>"));
}

}  // namespace
