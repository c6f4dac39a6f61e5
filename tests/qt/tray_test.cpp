// The Qt tray adapter on a real X display with a notification area (trayer):
// run under scripts/with-x-display. The pointer is driven with xdotool.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <sstream>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include "platform/picture.h"
#include "platform/platform.h"
#include "platform/qt/tray.h"
#include "platform/tray_icon.h"
#include "tests/qt/test_access.h"
#include "tests/support/fake_platform.h"
#include "tray/icon.h"

using namespace lumivale;
using lumivale::qt::QtTrayFactory;
using lumivale::qt::QtTrayIcon;
using Access = lumivale::qt::TestAccess;
using namespace lumivale::testing;

namespace {

std::string run_command(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe)) out += buf.data();
    ::pclose(pipe);
    return out;
}

void xdotool(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

void click(QPoint global, int button) {
    std::ostringstream s;
    s << "mousemove --sync " << global.x() << " " << global.y() << " click " << button;
    xdotool(s.str());
}

// The window that the tray adapter made for the icon.
WId icon_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys") return w->winId();
    return 0;
}

// True when `window` sits inside trayer's panel in the X window tree.
bool embedded_in_tray(WId window) {
    if (!window) return false;
    std::ostringstream id;
    id << "0x" << std::hex << window << " ";
    std::istringstream tree(run_command("xwininfo -root -tree"));
    std::string line;
    std::size_t panel_indent = std::string::npos;
    while (std::getline(tree, line)) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos) continue;
        if (line.find("(\"panel\" \"trayer\")") != std::string::npos) {
            panel_indent = indent;
            continue;
        }
        if (panel_indent == std::string::npos) continue;
        if (indent <= panel_indent && line.find("child") == std::string::npos) {
            panel_indent = std::string::npos;
            continue;
        }
        if (line.compare(indent, id.str().size(), id.str()) == 0) return true;
    }
    return false;
}

// Where X put a window, in root coordinates; Qt does not follow the reparenting.
QRect screen_geometry(WId window) {
    std::istringstream in(run_command("xdotool getwindowgeometry --shell " + std::to_string(window)));
    std::map<std::string, int> v;
    std::string line;
    while (std::getline(in, line))
        if (auto eq = line.find('='); eq != std::string::npos)
            v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
}

QAction* action_named(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

// Compares a QMenu with the menu value it was built from, entry by entry.
void expect_same(QMenu& qmenu, const Menu& menu) {
    const QList<QAction*> actions = qmenu.actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(menu.items.size()));
    QAction* expected_default = nullptr;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        QAction* a = actions[static_cast<qsizetype>(i)];
        SCOPED_TRACE(item.label);
        EXPECT_EQ(a->isSeparator(), item.separator);
        if (item.separator) continue;
        EXPECT_EQ(a->text().toStdString(), item.label);
        EXPECT_EQ(a->isEnabled(), item.enabled);
        EXPECT_FALSE(a->isCheckable());
        if (item.is_default) expected_default = a;
        ASSERT_EQ(a->menu() != nullptr, item.submenu != nullptr);
        if (item.submenu) expect_same(*a->menu(), *item.submenu);
    }
    EXPECT_EQ(qmenu.defaultAction(), expected_default);
}

// A controller on fakes for everything but the tray, to build menus from.
struct Controller {
    Controller() {
        dirs.write(dirs.program / "words.json", R"({"words": [{"word": "語彙", "url": "https://u/1"}]})");
        tray.emplace(bundle, dirs.places());
    }
    ~Controller() {
        tray->stopped = true;
        fake.clock.release_all();
        fake.threads.join_all();
    }
    FakePlatform fake;
    ScratchDirs dirs;
    QtTrayFactory factory;
    Platform bundle{.ui = fake.ui,
                    .tray = factory,
                    .text = fake.text,
                    .login = &fake.login,
                    .taskbar = nullptr,
                    .browser = fake.browser,
                    .http = fake.http,
                    .clock = fake.clock,
                    .random = fake.random,
                    .threads = fake.threads,
                    .desktop = nullptr};
    std::optional<LumivaleTray> tray;
};

QtTrayIcon& qt_tray(std::unique_ptr<TrayIcon>& icon) { return dynamic_cast<QtTrayIcon&>(*icon); }

TEST(QtTray, MenuIsBuiltWholeFromTheValue) {
    Controller c;
    const Menu first = c.tray->_build_menu();
    auto icon = c.factory.create("Lumivale", make_icon(c.fake.text, "語彙"), "Lumivale — 語彙", first);
    ASSERT_TRUE(icon);
    QSystemTrayIcon& sys = Access::system_icon(qt_tray(icon));
    EXPECT_EQ(sys.toolTip().toStdString(), "Lumivale — 語彙");
    EXPECT_FALSE(sys.icon().isNull());
    QMenu* shown = sys.contextMenu();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->actions().size(), 15);
    expect_same(*shown, first);
    EXPECT_EQ(shown->actions()[0]->text(), QString::fromUtf8("語彙"));
    EXPECT_EQ(shown->defaultAction(), nullptr);
    EXPECT_EQ(action_named(*shown, "表示間隔")->menu()->defaultAction()->text(), QString::fromUtf8("30 秒"));
    EXPECT_EQ(action_named(*shown, "表示位置")->menu()->defaultAction()->text(),
              QString::fromUtf8("タスクバー直上"));

    c.tray->interval_seconds = 45;
    c.tray->display_mode = DisplayMode::taskbar;
    c.tray->open_at_login = true;
    const Menu second = c.tray->_build_menu();
    icon->set_menu(second);
    EXPECT_EQ(sys.contextMenu(), shown);  // not taken up yet
    icon->update_menu();
    QMenu* now = sys.contextMenu();
    EXPECT_EQ(now, shown);  // the same shape: written into the menu the icon has
    expect_same(*now, second);
    EXPECT_EQ(now->defaultAction(), action_named(*now, "ログイン時に開く"));
    EXPECT_EQ(action_named(*now, "表示間隔")->menu()->defaultAction(), nullptr);
    EXPECT_EQ(action_named(*now, "表示位置")->menu()->defaultAction()->text(), QString::fromUtf8("タスクバー上"));

    // Another shape: a new menu.
    Menu third = second;
    third.items.pop_back();
    icon->set_menu(third);
    icon->update_menu();
    ASSERT_NE(sys.contextMenu(), shown);
    expect_same(*sys.contextMenu(), third);

    icon->set_title("Lumivale — —");
    EXPECT_EQ(sys.toolTip().toStdString(), "Lumivale — —");
}

TEST(QtTray, AMenuWrittenInPlaceRunsItsNewActions) {
    std::atomic<int> ran{0};
    auto menu_with = [&](const std::string& label, int value) {
        Menu menu;
        MenuItem word;
        word.label = "語彙";
        word.enabled = false;
        menu.items.push_back(word);
        menu.items.push_back(MenuItem::make_separator());
        MenuItem next;
        next.label = label;
        next.action = [&ran, value] { ran = value; };
        menu.items.push_back(next);
        return menu;
    };
    QtTrayFactory factory;
    FakeTextRenderer text;
    auto icon = factory.create("Lumivale", make_icon(text, "語彙"), "Lumivale — 語彙", menu_with("次の語", 1));
    QSystemTrayIcon& sys = Access::system_icon(qt_tray(icon));
    icon->run_detached();
    QMenu* shown = sys.contextMenu();
    icon->set_menu(menu_with("次へ", 2));
    icon->update_menu();
    ASSERT_EQ(sys.contextMenu(), shown);
    QAction* next = shown->actions()[2];
    EXPECT_EQ(next->text(), QString::fromUtf8("次へ"));
    next->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran != 0; }, 20000));
    EXPECT_EQ(ran, 2);
    icon->stop();
}

TEST(QtTray, AmpersandInAWordIsShownAsIs) {
    Menu menu;
    MenuItem item;
    item.label = "R&D";
    item.enabled = false;
    menu.items.push_back(item);
    QtTrayFactory factory;
    auto icon = factory.create("Lumivale", Picture(64, 64, Rgba{}), "t", menu);
    EXPECT_EQ(Access::system_icon(qt_tray(icon)).contextMenu()->actions()[0]->text(), QString("R&&D"));
}

TEST(QtTray, MarkupInAWordIsShownAsText) {
    // As the controller hands it over: the tab inside the word already a space.
    const std::string word = "<b>x</b>&<img src=file:///etc/passwd> z";
    Menu menu;
    MenuItem item;
    item.label = word;
    item.enabled = false;
    menu.items.push_back(item);
    QtTrayFactory factory;
    auto icon = factory.create("Lumivale", Picture(64, 64, Rgba{}), "Lumivale — " + word, menu);
    QSystemTrayIcon& sys = Access::system_icon(qt_tray(icon));
    EXPECT_EQ(sys.contextMenu()->actions()[0]->text(),
              QString::fromStdString("<b>x</b>&&<img src=file:///etc/passwd> z"));
    // Escaped, with nothing around it (a Pango host knows no <p>), and read
    // back as rich text by Qt's tooltip, which then shows it letter for
    // letter: no bold, no picture.
    const QString tip = sys.toolTip();
    EXPECT_EQ(tip, QString::fromStdString("Lumivale — " + word).toHtmlEscaped());
    const auto shown_as = [](const QString& tip) {
        if (!Qt::mightBeRichText(tip)) return tip.toStdString();
        QTextDocument shown;
        shown.setHtml(tip);
        return shown.toPlainText().toStdString();
    };
    EXPECT_EQ(shown_as(tip), "Lumivale — " + word);
    // A title without markup stays as it is, '&' and all; one that reads as
    // rich only through its own "&lt;" still shows as written.
    for (const std::string title : {"Lumivale — R&D", "Lumivale — a > b", "Lumivale — &lt;b&gt;"}) {
        icon->set_title(title);
        EXPECT_EQ(shown_as(sys.toolTip()), title) << sys.toolTip().toStdString();
    }
    icon->set_title("Lumivale — R&D");
    EXPECT_EQ(sys.toolTip(), QString::fromUtf8("Lumivale — R&D"));
}

// Everything a user does with the icon on screen, in one run of the display.
TEST(QtTray, OnScreenEmbedsOpensRunsOnTheTrayThreadAndStops) {
    std::mutex lock;
    std::optional<std::thread::id> ran_on;
    Menu menu;
    auto add = [&](std::string label, std::function<void()> action) {
        MenuItem i;
        i.label = std::move(label);
        i.action = std::move(action);
        menu.items.push_back(std::move(i));
    };
    add("語彙", nullptr);
    menu.items.back().enabled = false;
    menu.items.push_back(MenuItem::make_separator());
    add("次の語", [&] {
        std::lock_guard l(lock);
        ran_on = std::this_thread::get_id();
    });
    add("終了", [] {});

    QtTrayFactory factory;
    FakeTextRenderer text;
    auto icon = factory.create("Lumivale", make_icon(text, "語彙"), "Lumivale — 語彙", menu);
    QtTrayIcon& tray_icon = qt_tray(icon);
    QSystemTrayIcon& sys = Access::system_icon(tray_icon);
    icon->run_detached();
    EXPECT_TRUE(Access::tray_thread_running(tray_icon));

    // Embedded in the notification area.
    ASSERT_TRUE(QTest::qWaitFor([&] { return embedded_in_tray(icon_window()); }, 30000));
    const QRect on_screen = screen_geometry(icon_window());
    ASSERT_FALSE(on_screen.isEmpty());

    // A right click opens the menu.
    QPointer<QMenu> opened = sys.contextMenu();
    click(on_screen.center(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened && opened->isVisible(); }, 20000));

    // A menu replaced while open stays open, and is let go once it closes.
    icon->set_menu(menu);
    icon->update_menu();
    EXPECT_TRUE(opened->isVisible());
    EXPECT_NE(sys.contextMenu(), opened.data());

    // Picking an item runs its action on the tray thread.
    QAction* next = action_named(*opened, "次の語");
    ASSERT_NE(next, nullptr);
    click(opened->mapToGlobal(opened->actionGeometry(next).center()), 1);
    auto ran = [&] {
        std::lock_guard l(lock);
        return ran_on.has_value();
    };
    ASSERT_TRUE(QTest::qWaitFor(ran, 20000));
    {
        std::lock_guard l(lock);
        EXPECT_NE(*ran_on, std::this_thread::get_id());
        EXPECT_EQ(*ran_on, Access::tray_thread_id(tray_icon));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.isNull(); }, 20000));

    // A disabled item does nothing.
    QPointer<QMenu> second = sys.contextMenu();
    click(on_screen.center(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second && second->isVisible(); }, 20000));
    EXPECT_FALSE(second->actions()[0]->isEnabled());
    xdotool("key Escape");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second->isVisible(); }, 20000));

    // Stopping removes the icon and ends the tray thread.
    const WId window = icon_window();
    icon->stop();
    EXPECT_FALSE(sys.isVisible());
    EXPECT_FALSE(Access::tray_thread_running(tray_icon));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !embedded_in_tray(window); }, 20000));
    {
        std::lock_guard l(lock);
        ran_on.reset();
    }
    next = action_named(*second, "次の語");
    next->trigger();  // too late: nothing runs any more
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran());
}

// Activated (Qt's Trigger: a left click), the icon asks what that does and
// does it: nothing, or its menu at the pointer; told to, it opens the menu
// anywhere.
TEST(QtTray, OnScreenActivatingDoesWhatItIsToldAndTheMenuOpensWhereAsked) {
    Menu menu;
    MenuItem item;
    item.label = "終了";
    item.action = [] {};
    menu.items.push_back(item);
    QtTrayFactory factory;
    FakeTextRenderer text;
    auto icon = factory.create("Lumivale", make_icon(text, "語彙"), "Lumivale — 語彙", menu);
    QSystemTrayIcon& sys = Access::system_icon(qt_tray(icon));
    int asked = 0;
    IconActivation answer = IconActivation::nothing;
    icon->on_activate([&] {
        ++asked;
        return answer;
    });
    icon->run_detached();
    ASSERT_TRUE(QTest::qWaitFor([&] { return embedded_in_tray(icon_window()); }, 30000));
    QPointer<QMenu> shown = sys.contextMenu();
    ASSERT_TRUE(shown);

    // As Qt reports a left click: asked and answered at once.
    emit sys.activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(shown->isVisible());

    answer = IconActivation::open_menu;
    emit sys.activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 20000));
    // The other reasons Qt reports ask nothing.
    emit sys.activated(QSystemTrayIcon::Context);
    EXPECT_EQ(asked, 2);
    xdotool("key Escape");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isVisible(); }, 20000));

    icon->open_menu_at({120, 140});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 20000));
    EXPECT_EQ(shown->geometry().topLeft(), QPoint(120, 140));
    xdotool("key Escape");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isVisible(); }, 20000));
    icon->stop();
}

// The notification area shows the picture drawn for the size of its icon
// window, not another one scaled; where none is drawn at that size, the icon
// asks for one, and the factory says that size, so that it is drawn there.
TEST(QtTray, OnScreenTheAreaShowsThePictureOfItsSize) {
    // Each side its own colour: what is on screen tells which one is shown.
    auto colour = [](int side) {
        return Rgba{static_cast<std::uint8_t>(side * 3), 40, static_cast<std::uint8_t>(255 - side), 255};
    };
    QtTrayFactory factory;
    auto icon = factory.create("Lumivale", Picture(64, 64, colour(64)), "Lumivale — 語彙", Menu{});
    int asked = 0;
    icon->on_picture_sides_change([&] { ++asked; });
    EXPECT_TRUE(factory.picture_sides().empty());  // not shown yet
    icon->run_detached();
    ASSERT_TRUE(QTest::qWaitFor([&] { return embedded_in_tray(icon_window()); }, 30000));
    QRect on_screen;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(on_screen = screen_geometry(icon_window())).isEmpty(); }, 20000));
    const int side = std::min(on_screen.width(), on_screen.height());
    ASSERT_NE(side, 64);
    // Qt learns of the window's size from X as it comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return factory.picture_sides() == std::vector<int>{side}; }, 20000))
        << "side " << side;
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 20000)) << "asked " << asked << " times";

    IconPictures pictures;
    for (int s : {16, side, 64}) pictures.pictures.emplace_back(s, s, colour(s));
    icon->set_picture(pictures);
    auto centre = [&] {
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, on_screen.center().x(), on_screen.center().y(), 1, 1)
                                .toImage();
        const QRgb c = shot.pixel(0, 0);
        return Rgba{static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                    static_cast<std::uint8_t>(qBlue(c)), 255};
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return centre() == colour(side); }, 20000))
        << "side " << side << ": shows " << int(centre().r) << "," << int(centre().g) << "," << int(centre().b);
    EXPECT_EQ(asked, 1);  // it has its picture now
    icon->stop();
}

}  // namespace
