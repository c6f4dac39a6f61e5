// The real program on a virtual display with a notification area: where its
// word window stands for each display mode, what it shows, and its clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/geometry.h"
#include "platform/qt/word_window.h"
#include "platform/word_window.h"
#include "tests/x11/window_x11_support.h"

using namespace lumivale;
using lumivale::qt::make_qt_word_window;
using namespace lumivale::x11test;
namespace fs = std::filesystem;

namespace {

enum class Mode { overlay, taskbar };

struct Style {
    int points, pad_x, pad_y;
};
// These numbers must agree with what the program uses in each mode, since expect_showing()
// compares size and pixels exactly.
Style style_of(Mode mode) { return mode == Mode::taskbar ? Style{11, 8, 2} : Style{14, 14, 6}; }

Size screen() {
    const QRect r = QGuiApplication::primaryScreen()->geometry();
    return {r.width(), r.height()};
}

// Where the window belongs on a display whose window manager, if any,
// reserves no panel: the taskbar is a zero-thickness strip along the bottom,
// so both modes put the window at the bottom centre.
std::pair<int, int> expected_place(Mode, Size window) {
    // On a 1280x800 screen a 100x40 window belongs at (590, 760). The lower bound of 0 keeps a
    // window larger than the screen at its left or top edge.
    const Size s = screen();
    return {std::max(0, (s.width - window.width) / 2), std::max(0, s.height - window.height)};
}

QImage grab(unsigned long id) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(static_cast<WId>(id))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The same adapter in this process, showing `text` in `mode`'s style: what
// the program's window must look like, pixel for pixel.
struct Reference {
    QImage image;
    Size size;
};

Reference reference(const std::string& text, Mode mode) {
    QWidget root;
    auto window = make_qt_word_window(&root);
    window->set_undecorated();
    window->set_topmost();
    window->set_background("#282830");
    const Style st = style_of(mode);
    TextLabel& label =
        window->create_label({text, "Yu Gothic UI", st.points, "#282830", "#f5e6c8", st.pad_x, st.pad_y});
    (void)label;
    Reference r;
    r.size = window->fitted_size();
    window->place(0, 60, r.size);
    const auto id = root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).front()->winId();
    // Painted once it is mapped and exposed.
    wait_until([&] {
        r.image = grab(id);
        return !r.image.isNull() && r.image.pixelColor(1, 1) == QColor("#282830");
    });
    return r;
}

class Program : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("lumivale-window-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    pid_t pid = 0;

    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            // With WNOHANG, waitpid() returns 0 while the program still runs and its id once it
            // has ended, which also collects it. Only if SIGTERM brings no exit in time is it
            // killed and waited for without a limit.
            if (!wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
        }
        // Last, so that the program can no longer write into the directory being removed.
        fs::remove_all(dir);
    }

    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // Starts a copy of the program beside `words_json`, with its own APPDATA
    // and HOME, and a recording xdg-open first on PATH.
    void start(const std::string& words_json, const std::string& settings_json = "") {
        fs::create_directories(dir / "program");
        fs::copy_file(LUMIVALE_EXE, dir / "program" / "lumivale");
        write(dir / "program" / "words.json", words_json);
        if (!settings_json.empty()) write(dir / "appdata" / "Lumivale" / "settings.json", settings_json);
        fs::create_directories(dir / "appdata");
        fs::create_directories(dir / "home");
        write(dir / "bin" / "xdg-open", "#!/bin/sh\necho \"$#|$1\" >> \"" + (dir / "opened").string() + "\"\n");
        fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);

        ASSERT_EQ(
            spawn_with(pid, (dir / "program" / "lumivale").string(),
                       {"PATH=" + (dir / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""),
                        "APPDATA=" + (dir / "appdata").string(), "HOME=" + (dir / "home").string()}),
            0);
    }

    // The program's word window (not one of this process's references).
    XWindow word_window() {
        XWindow found;
        wait_until([&] {
            for (const XWindow& w : mapped_windows_named("Lumivale")) {
                // The references carry the same title, so the window is matched by its owner's
                // process id, which xprop prints after "= ". If none turns up in time, the default
                // XWindow with id 0 is returned.
                const std::string pid_line = capture("xprop -id " + std::to_string(w.id) + " _NET_WM_PID");
                if (pid_line.find("= " + std::to_string(pid)) != std::string::npos) {
                    found = w;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // Waits until the program's window shows `text` in `mode`'s style where
    // the placement puts it; fails the test with what was seen otherwise.
    XWindow expect_showing(const std::string& text, Mode mode) {
        const Reference ref = reference(text, mode);
        // Plain names, not a structured binding: clang before 16 cannot
        // capture one in a lambda.
        const auto place = expected_place(mode, ref.size);
        const int x = place.first, y = place.second;
        XWindow w;
        QImage seen;
        const bool ok = wait_until([&] {
            w = word_window();
            if (w.id == 0 || w.width != ref.size.width || w.height != ref.size.height || w.x != x || w.y != y)
                return false;
            seen = grab(w.id);
            return seen == ref.image;
        });
        EXPECT_TRUE(ok) << "wanted \"" << text << "\" " << ref.size.width << "x" << ref.size.height << "+" << x
                        << "+" << y << ", saw " << w.width << "x" << w.height << "+" << w.x << "+" << w.y
                        << (seen.isNull() ? "" : " with other pixels");
        return w;
    }

    // Which of `texts` the window shows in `mode`, or -1.
    int showing_which(const std::vector<std::string>& texts, Mode mode) {
        std::vector<Reference> refs;
        // All references are finished before the program's window is examined, so none of them is
        // on the screen during the comparison.
        for (const auto& t : texts) refs.push_back(reference(t, mode));
        int which = -1;
        wait_until([&] {
            const XWindow w = word_window();
            if (w.id == 0) return false;
            const QImage seen = grab(w.id);
            // Images of different sizes are unequal, so no separate size check is needed. Should
            // two references look the same, the later index wins.
            for (std::size_t i = 0; i < refs.size(); ++i)
                if (seen == refs[i].image) which = static_cast<int>(i);
            return which >= 0;
        });
        return which;
    }

    // Before the first launch the file doesn't exist, and the result is an empty list.
    std::vector<std::string> opened() {
        std::vector<std::string> lines;
        std::ifstream in(dir / "opened");
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // Waits for exactly n lines, not for at least n, so a surplus launch already recorded makes it
    // fail.
    bool opened_count_is(std::size_t n) {
        return wait_until([&] { return opened().size() == n; });
    }

    // extra is put straight before the button number and must end in a space: "--repeat 2 --delay
    // 60 " with button 1 gives "xdotool click --repeat 2 --delay 60 1". The pointer goes by the
    // geometry in w, so w has to be looked up again after the window changes.
    static void click(const XWindow& w, int button, const std::string& extra = "") {
        move_pointer(w.x + w.width / 2, w.y + w.height / 2);
        run("xdotool click " + extra + std::to_string(button));
    }

    // Gives the whole settings text, not just the mode, and an empty string while there is no
    // file. Callers search it for the key and value with the exact spacing the program writes.
    std::string saved_mode() {
        std::ifstream in(dir / "appdata" / "Lumivale" / "settings.json");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text;
    }
};

// The second word has a space on each side, while the tests expect it without them, so the program
// has to trim it.
const char* TWO_WORDS = R"({"words": [
  {"word": "日本語", "url": "https://example.org/nihongo?a=1&b=2"},
  {"word": " 語彙 ", "url": "https://example.org/goi"}]})";
// An hour between words, so no timed change can replace the word during a test.
const char* QUIET = R"({"intervalSeconds": 3600})";

// Keys that walk the tray menu by position, so moving an entry means changing these strings. Right
// enters the submenu at its first entry, which is why overlay takes one more Down than taskbar.
const std::string TAKE_TASKBAR = "Down Down Down Right Return";
const std::string TAKE_OVERLAY = "Down Down Down Right Down Return";
const std::string NEXT_WORD = "Down Down Return";

TEST_F(Program, ShowsTheWordFollowsItAndOpensItsPageOnALeftPress) {
    start(TWO_WORDS, QUIET);
    const std::vector<std::string> words{"日本語", "語彙"};
    const std::vector<std::string> urls{"1|https://example.org/nihongo?a=1&b=2", "1|https://example.org/goi"};
    // Either word may come first, so the test finds out which one it is and derives the rest from
    // that index.
    const int first = showing_which(words, Mode::overlay);
    ASSERT_GE(first, 0) << "the window shows neither word";
    const XWindow w = expect_showing(words[first], Mode::overlay);

    click(w, 1);
    ASSERT_TRUE(opened_count_is(1));

    // A right press does nothing: no page, no menu, no new word. The left
    // press after it shows that it has been handled.
    click(w, 3);
    click(w, 1);
    ASSERT_TRUE(opened_count_is(2));
    EXPECT_EQ(opened().back(), urls[first]);
    expect_showing(words[first], Mode::overlay);

    // "次の語": with two words the other one comes next.
    const int second = 1 - first;
    const QImage next = reference(words[second], Mode::overlay).image;
    // While the window can't be found its id is 0, for which Qt grabs the whole screen; that
    // differs in size from the reference, so the condition just stays false.
    ASSERT_TRUE(tray_menu(NEXT_WORD, [&] { return grab(word_window().id) == next; }));
    const XWindow w2 = expect_showing(words[second], Mode::overlay);
    click(w2, 1, "--repeat 2 --delay 60 ");
    ASSERT_TRUE(opened_count_is(4));
    EXPECT_EQ(opened()[2], urls[second]);
    EXPECT_EQ(opened()[3], urls[second]);
}

TEST_F(Program, SwitchesDisplayModeThroughTheTrayMenu) {
    start(R"({"words": [{"word": "単語", "url": "https://example.org/tango"}]})", QUIET);
    expect_showing("単語", Mode::overlay);

    ASSERT_TRUE(tray_menu(TAKE_TASKBAR,
                          [&] { return saved_mode().find("\"displayMode\": \"taskbar\"") != std::string::npos; }));
    const XWindow on_bar = expect_showing("単語", Mode::taskbar);
    click(on_bar, 1);
    ASSERT_TRUE(opened_count_is(1));
    EXPECT_EQ(opened().back(), "1|https://example.org/tango");

    ASSERT_TRUE(tray_menu(TAKE_OVERLAY,
                          [&] { return saved_mode().find("\"displayMode\": \"overlay\"") != std::string::npos; }));
    expect_showing("単語", Mode::overlay);
}

TEST_F(Program, StartsInTheModeChosenBefore) {
    // The mode is already in the settings file at the start and the menu is never used, so only
    // reading it back can give the taskbar style.
    start(R"({"words": [{"word": "語", "url": "https://example.org/go"}]})",
          R"({"intervalSeconds": 3600, "openAtLogin": false, "displayMode": "taskbar"})");
    expect_showing("語", Mode::taskbar);
}

TEST_F(Program, ShowsADashWithoutWordsAndOpensNothing) {
    start(R"({"words": []})", QUIET);
    const XWindow w = expect_showing("—", Mode::overlay);
    // That nothing opens can't be waited for as an event, so a passing run spends the full two
    // seconds after these clicks.
    click(w, 1);
    click(w, 3);
    // Give a launch every chance to show up.
    EXPECT_FALSE(wait_until([&] { return !opened().empty(); }, std::chrono::seconds(2)));
}

// An address of 100,000 characters, as an endpoint may serve it: a left
// press opens nothing, and the program goes on showing the word.
TEST_F(Program, AnOverlongAddressIsNotOpened) {
    start(R"({"words": [{"word": "語彙", "url": "https://)" + std::string(100'000, 'a') + R"("}]})", QUIET);
    const XWindow w = expect_showing("語彙", Mode::overlay);
    click(w, 1);
    // Give a launch every chance to show up.
    EXPECT_FALSE(wait_until([&] { return !opened().empty(); }, std::chrono::seconds(2)));
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended";
    expect_showing("語彙", Mode::overlay);
}

TEST_F(Program, AWordLongerThanTheScreenIsCutToFitIt) {
    std::string word;
    for (int i = 0; i < 10'000; ++i) word += "語";
    start(R"({"words": [{"word": ")" + word + R"(", "url": "https://example.org/long"}]})", QUIET);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    XWindow w;
    ASSERT_TRUE(wait_until([&] {
        w = word_window();
        return w.id != 0 && w.width > screen.width() / 2;
    }))
        << "no word window wider than half the screen: " << w.width;
    EXPECT_LE(w.width, screen.width() - 32);
    EXPECT_GE(w.x, screen.x());
    EXPECT_LE(w.x + w.width, screen.x() + screen.width());
    // It can still be reached: a left press opens the page.
    click(w, 1);
    ASSERT_TRUE(opened_count_is(1));
    EXPECT_EQ(opened().back(), "1|https://example.org/long");
}

}  // namespace
