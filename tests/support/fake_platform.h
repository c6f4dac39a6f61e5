// Fakes for every seam: they record what the logic asked of them, run posted
// work when the test says so, and let a test drive the timer without waiting.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/lumivale_tray.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/desktop_query.h"
#include "platform/geometry.h"
#include "platform/http_client.h"
#include "platform/login_store.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "platform/taskbar_query.h"
#include "platform/text_renderer.h"
#include "platform/threads.h"
#include "platform/tray_icon.h"
#include "platform/ui_loop.h"
#include "platform/word_window.h"

namespace lumivale::testing {

// ---- word window

struct WindowLog {
    std::mutex lock;
    std::vector<std::string> calls;  // in order: "undecorated", "topmost", "place 1,2 3x4", ...
    void add(std::string s) {
        std::lock_guard l(lock);
        calls.push_back(std::move(s));
    }
    std::vector<std::string> snapshot() {
        std::lock_guard l(lock);
        return calls;
    }
};

class FakeLabel final : public TextLabel {
public:
    explicit FakeLabel(WindowLog& log) : log_(log) {}
    void set_text(const std::string& t) override;
    void set_font(const std::string& family, int points) override;
    void set_padding(int pad_x, int pad_y) override;
    void on_left_press(std::function<void()> h) override { left = std::move(h); }
    void on_right_press(std::function<void(ScreenPoint)> h) override { right = std::move(h); }

    std::string text, family, background, foreground;
    int points = 0, pad_x = 0, pad_y = 0;
    std::function<void()> left;
    std::function<void(ScreenPoint)> right;

private:
    WindowLog& log_;
};

class FakeWordWindow final : public WordWindow {
public:
    explicit FakeWordWindow(WindowLog& log, bool* alive) : log_(log), alive_(alive) { *alive_ = true; }
    ~FakeWordWindow() override {
        *alive_ = false;
        log_.add("destroy");
    }
    void set_undecorated() override { log_.add("undecorated"); }
    void set_topmost() override { log_.add("topmost"); }
    void set_background(const std::string& c) override {
        background = c;
        log_.add("background " + c);
    }
    TextLabel& create_label(const LabelSetup& setup) override;
    // A stand-in for the toolkit's measuring: the size follows text, font and spacing.
    Size fitted_size() override;
    void place(int x, int y, Size size) override;
    void hide() override;
    FrontState front_state() override { return front; }
    void on_front_change(std::function<void()> handler) override { front_changed = std::move(handler); }

    std::unique_ptr<FakeLabel> label;
    FrontState front;                     // what front_state() answers
    std::function<void()> front_changed;  // what the controller registered
    bool shown = false;                   // placed since the last hide
    std::string background;
    Size fitted;                             // the last size measured
    Size placed;                             // the size the last placement gave
    std::vector<std::pair<int, int>> moves;  // every placement's position

private:
    WindowLog& log_;
    bool* alive_;
};

// ---- UI loop

class FakeUiLoop final : public UiLoop {
public:
    bool create_root() override;
    void post(std::function<void()> fn) override;
    // Runs the loop until the root is destroyed.
    void run() override;
    void destroy_root() override;
    Size screen_size() override { return screen; }
    ScreenRect screen_rect() override {
        return {screen_left, screen_top, screen_left + screen.width, screen_top + screen.height};
    }
    // The monitor, primary or one of `monitors`, that holds the most of
    // `area`; the primary one when none holds any of it.
    ScreenRect screen_rect_of(const ScreenRect& area) override;
    void on_screen_change(std::function<void()> handler) override { screen_changed = std::move(handler); }
    std::unique_ptr<WordWindow> create_window() override;

    // Runs what is queued, and what that posts, until the queue is empty.
    std::size_t run_pending();
    std::size_t pending();
    bool destroyed();

    bool fail_root = false;
    bool root_created = false;
    Size screen{1024, 768};
    int screen_left = 0, screen_top = 0;   // the primary screen's origin
    std::vector<ScreenRect> monitors;      // the other monitors on the desktop
    std::function<void()> screen_changed;  // what the controller registered
    WindowLog window_log;
    FakeWordWindow* window = nullptr;  // the last window created, while it lives
    bool window_alive = false;
    int windows_created = 0;

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    bool destroyed_ = false;
};

// ---- tray

class FakeTrayIcon final : public TrayIcon {
public:
    void set_title(const std::string& t) override;
    void set_picture(const IconPictures& p) override;
    void set_menu(const Menu& m) override;
    void update_menu() override;
    void run_detached() override;
    void stop() override;
    bool in_notification_area() override { return in_area.load(); }
    std::optional<ScreenRect> icon_rect() override { return rect; }
    void on_picture_sides_change(std::function<void()> handler) override;
    void open_menu_at(ScreenPoint where) override { menus_opened.push_back(where); }
    void on_activate(std::function<IconActivation()> decide) override { activation = std::move(decide); }

    std::atomic<bool> in_area{true};  // false: a desktop with no notification area
    std::optional<ScreenRect> rect;   // where an X tray shows it; UI thread only
    std::mutex lock;
    std::string name, title;
    Picture picture;        // the one at the icon's own side
    IconPictures pictures;  // all of them
    std::function<void()> sides_changed;
    std::function<IconActivation()> activation;
    std::vector<ScreenPoint> menus_opened;  // where open_menu_at() was asked; UI thread only
    Menu menu;
    int titles_set = 0, pictures_set = 0, menus_set = 0, menu_updates = 0;
    bool running = false, stopped = false, fail_stop = false;
    std::vector<std::string> calls;
};

class FakeTrayFactory final : public TrayFactory {
public:
    std::unique_ptr<TrayIcon> create(const std::string& name, const IconPictures& pictures, const std::string& title,
                                     const Menu& menu) override;
    std::vector<int> picture_sides() override;
    bool fail = false;
    bool fail_stop = false;  // the icon's stop() throws
    std::mutex lock;
    std::vector<int> sides;        // what picture_sides() answers
    FakeTrayIcon* icon = nullptr;  // owned by the controller
};

// ---- text

class FakeFont final : public Font {
public:
    explicit FakeFont(std::string n, int s, bool h = false) : name(std::move(n)), size(s), hinted(h) {}
    std::string name;  // "" for the default font
    int size;
    bool hinted;
};

class FakeTextRenderer final : public TextRenderer {
public:
    std::unique_ptr<Font> find_truetype(const std::string& name, int pixel_size) override;
    std::unique_ptr<Font> default_font() override;
    // As find_truetype and default_font, with the font marked hinted; the
    // default font at the size asked.
    std::unique_ptr<Font> find_hinted(const std::string& name, int pixel_size) override;
    std::unique_ptr<Font> default_font_hinted(int pixel_size) override;
    InkBox measure(const Font& font, const std::string& text) override;
    void draw(Picture& picture, const Font& font, const std::string& text, double x, double y, Rgba colour) override;

    std::mutex lock;
    std::set<std::string> available;  // names find_truetype finds
    std::vector<std::string> asked;   // names asked for, in order
    InkBox box{1, 6, 57, 33};
    std::map<int, InkBox> boxes;  // by font size, where it differs from box
    struct Drawn {
        std::string text, font;
        int font_size;
        bool hinted;
        int side;  // of the picture drawn on
        double x, y;
        Rgba colour;
    };
    std::vector<Drawn> drawn;
};

// ---- edges

// The login entry of a system like Windows: a command line, and a switch-off
// that the user sets elsewhere.
class FakeLoginStore final : public LoginStore {
public:
    // The launch path (launch_as when set) in double quotes; throws
    // LoginEntryError when no_launch_path.
    std::string command_for(const std::string& program) const override;
    bool registered() override;
    std::optional<std::string> registered_command() override;
    void register_command(const std::string& command) override;
    void unregister() override;
    bool switched_off() override;

    std::mutex lock;
    bool key_exists = true;  // false: the place of entries is missing (reads off, refuses writes)
    bool refuse_write = false;
    std::optional<std::string> launch_as;
    bool no_launch_path = false;
    std::optional<std::string> entry;  // the command registered; nothing: no entry
    bool switched_off_elsewhere = false;
    std::vector<std::string> calls;
};

class FakeTaskbar final : public TaskbarQuery {
public:
    AppBarAnswer query() override {
        ++queries;
        return answer;
    }
    AppBarAnswer answer;
    int queries = 0;
};

class FakeDesktop final : public DesktopQuery {
public:
    std::optional<ScreenAreas> primary_screen() override {
        ++queries;
        return answer;
    }
    std::optional<ScreenAreas> answer;
    int queries = 0;
};

class FakeBrowser final : public Browser {
public:
    void open(const std::string& url) override;
    std::vector<std::string> opened();

private:
    std::mutex lock_;
    std::vector<std::string> opened_;
};

class FakeHttp final : public HttpClient {
public:
    std::optional<HttpResponse> get(const std::string& url, std::chrono::seconds timeout) override;
    std::mutex lock;
    std::map<std::string, HttpResponse> answers;  // url -> answer; others fail
    std::vector<std::string> requested;
};

// Every sleep blocks until the test lets it end: tick() ends it, advance()
// moves a pretend clock on and ends the sleeps whose time has come, wake()
// cuts it short as the product's clock does.
class FakeClock final : public Clock {
public:
    bool sleep_seconds(int seconds) override;
    void wake() override;
    // Waits until `n` sleeps have begun in all.
    void wait_for_sleeps(std::size_t n);
    // Ends one sleep, now or the next one to begin, as if its time had come.
    void tick();
    // Moves the pretend clock on by `seconds`; call it while a sleep is
    // under way (after wait_for_sleeps), so that the sleep began before.
    void advance(int seconds);
    // Ends every sleep from now on.
    void release_all();
    std::vector<int> slept();
    // The pretend time, in seconds from the start, at which each sleep began.
    std::vector<long long> began();
    // The pretend time at which the sleep under way ends, if one is under way.
    std::optional<long long> sleeping_until();
    int wakes();  // wake() calls so far

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::vector<int> slept_;
    std::vector<long long> began_;
    long long now_ = 0;
    std::optional<long long> until_;
    int permits_ = 0;
    int wakes_ = 0;
    bool woken_ = false;
    bool released_ = false;
};

class FakeRandom final : public Random {
public:
    explicit FakeRandom(std::uint64_t seed = 12345) : engine_(seed) {}
    std::size_t uniform(std::size_t n) override;
    void reseed(std::uint64_t seed) {
        std::lock_guard l(lock_);
        engine_.seed(seed);
    }
    // The next draw gives `k` (when below its bound), whatever the engine would.
    void give_next(std::size_t k) {
        std::lock_guard l(lock_);
        next_ = k;
    }
    // The bound of the last draw.
    std::size_t last_bound() {
        std::lock_guard l(lock_);
        return last_bound_;
    }

private:
    std::mutex lock_;
    std::mt19937_64 engine_;
    std::optional<std::size_t> next_;
    std::size_t last_bound_ = 0;
};

class FakeThreads final : public Threads {
public:
    ~FakeThreads() override { join_all(); }
    void start_detached(std::function<void()> body) override;
    void join_all();
    std::size_t started();

private:
    std::mutex lock_;
    std::vector<std::thread> threads_;
};

struct FakePlatform {
    FakeUiLoop ui;
    FakeTrayFactory tray;
    FakeTextRenderer text;
    FakeLoginStore login;
    bool login_store = true;  // false: a system with no place for login entries
    FakeTaskbar taskbar_query;
    bool windows_taskbar = false;  // false: the fixed geometry of other systems
    FakeDesktop desktop_query;
    bool desktop = false;  // true: the desktop's panels are asked (no shell query)
    FakeBrowser browser;
    FakeHttp http;
    FakeClock clock;
    FakeRandom random;
    FakeThreads threads;

    Platform platform() {
        return Platform{.ui = ui,
                        .tray = tray,
                        .text = text,
                        .login = login_store ? &login : nullptr,
                        .taskbar = windows_taskbar ? &taskbar_query : nullptr,
                        .browser = browser,
                        .http = http,
                        .clock = clock,
                        .random = random,
                        .threads = threads,
                        .desktop = desktop ? &desktop_query : nullptr};
    }
};

// A scratch folder that holds the program directory and APPDATA.
class ScratchDirs {
public:
    ScratchDirs();
    ~ScratchDirs();
    std::filesystem::path root, program, appdata;
    std::filesystem::path user() const { return appdata / "Lumivale"; }
    // Where a program run from `program` finds its files, with the
    // environment as it is now.
    FilePlaces places() const { return file_places(program); }
    void write(const std::filesystem::path& p, const std::string& bytes) const;
    static std::string read(const std::filesystem::path& p);
};

// A controller on fakes in a scratch folder. Its timer and refresh threads
// are stopped and joined when the harness ends.
struct Harness {
    Harness();
    ~Harness();
    LumivaleTray& start();  // constructs the controller
    FakePlatform fake;
    ScratchDirs dirs;
    std::optional<Platform> bundle;
    std::unique_ptr<LumivaleTray> tray;
    void write_words(const std::string& json) const { dirs.write(dirs.program / "words.json", json); }
    void write_settings(const std::string& json) const { dirs.write(dirs.user() / "settings.json", json); }
};

// A list of `n` entries with distinct ids: word "w<i>", url "https://u/<i>".
WordList numbered_words(std::size_t n);

}  // namespace lumivale::testing
