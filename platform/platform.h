// The seams between the program's logic and the platform. The logic sees only
// these interfaces and plain values; each edition (Qt on Linux, Win32 on
// Windows) provides adapters, and the logic tests provide fakes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumivale {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// ---------------------------------------------------------------- UI loop

// A rectangle in screen pixels; "right" and "bottom" exclusive.
struct ScreenRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};


class TextLabel {
public:
    virtual ~TextLabel() = default;
    virtual void set_text(const std::string& text) = 0;
    virtual void set_font(const std::string& family, int points) = 0;
    // Inner spacing: pad_x on the left and on the right, pad_y above and below.
    virtual void set_padding(int pad_x, int pad_y) = 0;
    // Handlers run on the UI thread, once per press.
    virtual void on_left_press(std::function<void()> handler) = 0;
    virtual void on_right_press(std::function<void()> handler) = 0;
};

struct LabelSetup {
    std::string text;
    std::string family;
    int points = 0;
    std::string background;  // "#rrggbb"
    std::string foreground;  // "#rrggbb"
    int pad_x = 0;
    int pad_y = 0;
};

// What the desktop says of the window the user works in now, for the
// question whether full-screen work is in front; in the loop's pixels.
struct FrontState {
    // The active (foreground) window's outer rectangle; none where there is
    // none, or it is the desktop itself, a panel or one of the program's own.
    std::optional<ScreenRect> front;
    bool front_full_screen = false;  // it says it is full-screen (its window-manager state)
    // The shell says a full-screen program runs in front: the user is busy,
    // a Direct3D program holds the screen, or a full-screen notice came.
    bool shell_full_screen = false;
    bool presentation = false;  // the user turned the presentation settings on
    bool operator==(const FrontState&) const = default;
};

// A top-level window owned by the root. Destroying the object destroys the
// window and its label at once.
class WordWindow {
public:
    virtual ~WordWindow() = default;
    virtual void set_undecorated() = 0;
    virtual void set_topmost() = 0;
    virtual void set_background(const std::string& colour) = 0;
    // Creates the one label, placed so that the window takes its size.
    virtual TextLabel& create_label(const LabelSetup& setup) = 0;
    // The size that fits the label as it stands (text, font, spacing),
    // measured at once; the window itself is left as it is.
    virtual Size fitted_size() = 0;
    // Size and position in one step: the window shows if it was hidden,
    // goes back to the top of its layer, and draws the label as it stands
    // no later than the loop's next pass.
    virtual void place(int x, int y, Size size) = 0;
    // Takes the window off the screen until the next place(); nothing when
    // it is hidden already.
    virtual void hide() = 0;
    // What stands in front now, asked afresh. A window that cannot tell says
    // nothing is in front.
    virtual FrontState front_state() { return {}; }
    // `handler` runs on the UI thread whenever front_state() may answer
    // otherwise than at its last call. One handler; a window that cannot
    // tell keeps it and never calls it.
    virtual void on_front_change(std::function<void()> handler) { (void)handler; }
};

// The hidden root window and the loop of the UI thread.
class UiLoop {
public:
    virtual ~UiLoop() = default;
    // Creates the root window and hides it; false when that is impossible.
    virtual bool create_root() = 0;
    // Any thread, also before run(); never runs `fn` inline; FIFO; work
    // queued when the root is destroyed, or posted after, never runs.
    virtual void post(std::function<void()> fn) = 0;
    // Runs the loop on the calling thread until the root is destroyed.
    virtual void run() = 0;
    virtual void destroy_root() = 0;
    virtual Size screen_size() = 0;
    // The primary screen's rectangle on the desktop, origin included; where
    // the primary screen always starts at the origin, its size is enough.
    virtual ScreenRect screen_rect() {
        const Size s = screen_size();
        return {0, 0, s.width, s.height};
    }
    // The rectangle of the monitor that holds the most of `area`, origin
    // included; the primary screen's where `area` lies on no monitor, or
    // where the loop cannot tell monitors apart.
    virtual ScreenRect screen_rect_of(const ScreenRect& area) {
        (void)area;
        return screen_rect();
    }
    // `handler` runs on the UI thread whenever the primary screen, its
    // geometry or the room its panels leave may have changed. One handler;
    // a loop that cannot tell keeps it and never calls it.
    virtual void on_screen_change(std::function<void()> handler) { (void)handler; }
    virtual std::unique_ptr<WordWindow> create_window() = 0;
};

// ---------------------------------------------------------------- picture

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// A plain RGBA picture, rows top to bottom, 4 bytes a pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Picture() = default;
    Picture(int w, int h, Rgba fill);
    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba c);
    bool operator==(const Picture&) const = default;
};

// The tray icon's picture drawn anew at several sides, each square, smallest
// first: a tray hands its host every one, or shows the one drawn for the side
// it shows.
struct IconPictures {
    std::vector<Picture> pictures;

    IconPictures() = default;
    // A picture drawn at one side only.
    IconPictures(Picture picture) { pictures.push_back(std::move(picture)); }
    // The one drawn at `side`; else the smallest larger one; else the
    // largest; nullptr when there is none.
    const Picture* for_side(int side) const;
    bool operator==(const IconPictures&) const = default;
};

struct InkBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const InkBox&) const = default;
};

// The I/O error a TrueType loader reports when a font cannot be found or read.
struct FontNotFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Font {
public:
    virtual ~Font() = default;
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // A file name ("msjh.ttc") or a family name ("Yu Gothic UI"); nullptr
    // when there is no such font. Asked on every tick, so a missing font costs
    // no thrown exception.
    virtual std::unique_ptr<Font> find_truetype(const std::string& name, int pixel_size) = 0;
    // As find_truetype, but throws FontNotFound when there is no such font.
    std::unique_ptr<Font> load_truetype(const std::string& name, int pixel_size) {
        std::unique_ptr<Font> font = find_truetype(name, pixel_size);
        if (!font) throw FontNotFound("font not found: " + name);
        return font;
    }
    virtual std::unique_ptr<Font> default_font() = 0;
    // For pictures smaller than the icon's own: the font with its glyphs
    // fitted to the pixel grid at that size (hinted), for drawing at whole
    // pixels. A renderer that cannot hint gives find_truetype's.
    virtual std::unique_ptr<Font> find_hinted(const std::string& name, int pixel_size) {
        return find_truetype(name, pixel_size);
    }
    // The built-in default font at `pixel_size`, hinted as find_hinted's; a
    // renderer whose default font has one size only gives that.
    virtual std::unique_ptr<Font> default_font_hinted(int pixel_size) {
        (void)pixel_size;
        return default_font();
    }
    // The ink box of `text` drawn with its origin at (0, 0).
    virtual InkBox measure(const Font& font, const std::string& text) = 0;
    // Draws with the same origin convention as measure().
    virtual void draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
                      Rgba colour) = 0;
};

// ---------------------------------------------------------------- tray

struct Menu;

struct MenuItem {
    std::string label;
    std::function<void()> action;     // empty: none
    std::shared_ptr<Menu> submenu;    // empty: none
    bool enabled = true;
    bool is_default = false;
    bool separator = false;
    // What is_default stands for, for a menu that has no default mark: one
    // choice of several (radio), or a setting that is on or off (check).
    enum class Choice { none, radio, check } choice = Choice::none;

    static MenuItem make_separator() {
        MenuItem item;
        item.separator = true;
        return item;
    }
};

struct Menu {
    std::vector<MenuItem> items;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_picture(const IconPictures& pictures) = 0;
    virtual void set_menu(const Menu& menu) = 0;
    // Takes up the menu just set, for the next time the user opens it.
    virtual void update_menu() = 0;
    // Shows the icon and starts the facility's loop on the tray thread,
    // where item actions are called from then on.
    virtual void run_detached() = 0;
    // Removes the icon and ends the tray thread.
    virtual void stop() = 0;
    // Whether the icon stands in a notification area now: false while the
    // desktop has none to hold it (or after stop()). Asked afresh each time;
    // a panel may come or go while the program runs.
    virtual bool in_notification_area() = 0;
    // Where the icon stands on the screen, where the notification area lets
    // it be known (an X tray embeds it as a window); nullopt otherwise.
    virtual std::optional<ScreenRect> icon_rect() { return std::nullopt; }
    // `handler` runs, on any thread, whenever the factory's picture_sides()
    // may answer otherwise (the notification area's DPI changed). One
    // handler; an icon whose sides never change keeps it and never calls it.
    virtual void on_picture_sides_change(std::function<void()> handler) { (void)handler; }
};

class TrayFactory {
public:
    virtual ~TrayFactory() = default;
    // nullptr when the facility cannot create the icon.
    virtual std::unique_ptr<TrayIcon> create(const std::string& name, const IconPictures& pictures,
                                             const std::string& title, const Menu& menu) = 0;
    // Sides, besides those trays commonly show, at which this facility's
    // icon shows its picture now (the small-icon size of the notification
    // area's DPI): the picture is drawn at them too. Asked on the UI thread
    // before each picture is drawn.
    virtual std::vector<int> picture_sides() { return {}; }
};

// ---------------------------------------------------------------- edges

// The login entry cannot be written, or no login would find the program.
struct LoginEntryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program's login entry: the command the system starts when the user
// logs in. Each edition's adapter keeps it in its system's own place and
// reads there whether the user switched it off outside the program (the
// entry kept, but not started): on Windows a value in the user's Run key,
// switched off in Task Manager or Settings; on Linux a freedesktop autostart
// entry, switched off within itself.
class LoginStore {
public:
    virtual ~LoginStore() = default;
    // The command that starts `program` (UTF-8) at login, in the form the
    // entry holds it. Throws LoginEntryError where nothing that starts
    // programs at login would find it: no entry is then written.
    virtual std::string command_for(const std::string& program) const = 0;
    // Whether there is an entry, whatever it holds. Any error means false.
    virtual bool registered() = 0;
    // The command the entry holds as text: empty when it holds none;
    // nothing when there is no entry or it cannot be read, so that what it
    // holds is never rewritten.
    virtual std::optional<std::string> registered_command() = 0;
    // Makes `command` the entry, over whatever was there, and takes back a
    // switch-off kept for it, so that the next login starts it. Throws
    // LoginEntryError when the entry cannot be written.
    virtual void register_command(const std::string& command) = 0;
    // Removes the entry and any switch-off kept for it. Throws
    // LoginEntryError where the place of entries cannot be written at all; a
    // removal that fails otherwise is left to the read-back.
    virtual void unregister() = 0;
    // Whether the user switched the entry off outside the program. Any error
    // means false.
    virtual bool switched_off() = 0;
};

// What the shell's taskbar query left in its structure.
struct AppBarAnswer {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t edge = 0;
    // The shell's state of the bar: it hides until the pointer reaches its edge.
    bool auto_hide = false;
    // The monitor the bar stands on and the room the appbars leave there
    // (the taskbar's own, when it hides, not taken off); none when the
    // monitor cannot be asked.
    std::optional<ScreenRect> monitor = std::nullopt, work_area = std::nullopt;
    std::uint32_t dpi = 96;  // that monitor's
};

class TaskbarQuery {
public:
    virtual ~TaskbarQuery() = default;
    virtual AppBarAnswer query() = 0;
};

// The primary screen and the part of it the window manager leaves free of
// panels.
// A top-level window of the desktop that may hold a panel: mapped, neither a
// menu nor a tooltip; `dock` when it says it is one.
struct DeskWindow {
    ScreenRect rect;
    bool dock = false;

    bool operator==(const DeskWindow&) const = default;
};

struct ScreenAreas {
    ScreenRect screen;
    ScreenRect work_area;
    // The desktop's top-level windows, where they can be asked (X11); nullopt
    // elsewhere, where every panel counts as one a window can stand on.
    std::optional<std::vector<DeskWindow>> windows = std::nullopt;
};

// Where the desktop's panels leave room, asked afresh at every call.
class DesktopQuery {
public:
    virtual ~DesktopQuery() = default;
    // nullopt when no screen can be asked.
    virtual std::optional<ScreenAreas> primary_screen() = 0;
};

class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(const std::string& url) = 0;
};

struct HttpResponse {
    long status = 0;
    std::string body;
};

// Far above any real word list; a body that passes it is refused.
inline constexpr std::size_t HTTP_BODY_LIMIT = std::size_t{32} << 20;
// The most redirects a GET follows; the same in both editions.
inline constexpr long HTTP_MAX_REDIRECTS = 10;

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // One GET, redirects to HTTP or HTTPS followed; `timeout` bounds the
    // connection and every single wait for data. nullopt on any failure of
    // the transfer, and for a body longer than HTTP_BODY_LIMIT: the transfer
    // stops as soon as the bound is passed.
    virtual std::optional<HttpResponse> get(const std::string& url, std::chrono::seconds timeout) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Sleeps `seconds` seconds, a real wait with a deadline (no polling),
    // or until wake(): true when woken before the deadline.
    virtual bool sleep_seconds(int seconds) = 0;
    // Ends the sleep under way, or else the next one to begin, at once: a
    // wake that comes just before a sleep begins is not lost.
    virtual void wake() = 0;
};

class Random {
public:
    virtual ~Random() = default;
    // Uniform in [0, n); n > 0.
    virtual std::size_t uniform(std::size_t n) = 0;
};

// Starts background threads. The product detaches them; the fakes keep
// track so that tests can wait for them.
class Threads {
public:
    virtual ~Threads() = default;
    virtual void start_detached(std::function<void()> body) = 0;
};

// Everything the controller is given.
//
// "Not on this system" is said one way: a seam the system may lack is a
// pointer here, null where the system has none (`login`: no place for login
// entries; `taskbar`: no shell taskbar query, systems other than Windows;
// `desktop`: no way to ask where the panels are). A seam that is there
// answers every call; where one call finds nothing it says so with nullopt.
struct Platform {
    UiLoop& ui;
    TrayFactory& tray;
    TextRenderer& text;
    LoginStore* login;
    TaskbarQuery* taskbar;
    Browser& browser;
    HttpClient& http;
    Clock& clock;
    Random& random;
    Threads& threads;
    DesktopQuery* desktop = nullptr;
};

// ---------------------------------------------------------------- process
// Provided by each edition's small OS layer (platform/posix, platform/win32).

// Restricts where libraries are loaded from to the system's own folder;
// the first thing main does. Nothing where the system's loader needs no
// restriction (Linux: the program names no search path of its own).
void restrict_library_search();

// Full path of the running executable, links resolved.
std::filesystem::path executable_path();

// True when `path` names a regular file, links followed.
bool is_regular_file_at(const std::filesystem::path& path);

// The whole content of the file at `path`, or nothing when it cannot be
// opened or read, or when it holds more than `limit` bytes: such a file is
// never read whole (its size is asked first, and at most limit + 1 bytes are
// read, for a file that grows meanwhile).
std::optional<std::string> read_file_contents(const std::filesystem::path& path, std::size_t limit);

// The same with no bound of the caller's (less one, so that limit + 1 does
// not wrap).
inline std::optional<std::string> read_file_contents(const std::filesystem::path& path) {
    return read_file_contents(path, std::numeric_limits<std::size_t>::max() - 1);
}

// Writes `bytes` to a temporary file beside `target`, flushes it to disk and
// renames it over `target`, so `target` is always either the old or the new
// whole file. Throws std::runtime_error on failure.
void replace_file_contents(const std::filesystem::path& target, const std::string& bytes);

// Hands memory that the process freed back to the system where its
// allocator keeps it otherwise (a list replaced by a larger or smaller one).
void return_free_memory();

// The id of this process, as the temporary files of its writes carry it.
std::uint64_t this_process_id();

// False only when the system says that no process of id `pid` runs.
bool process_may_run(std::uint64_t pid);

// Removes the temporary files that earlier writes of `target` left beside
// it ("<name>.tmp-<process id>", then "-<thread id>" on Windows) when their
// writer, as `may_run` says, runs no longer: a write cut short by a crash
// leaves its file behind. This process's own are kept. Never throws.
void remove_orphaned_temporaries(const std::filesystem::path& target,
                                 const std::function<bool(std::uint64_t)>& may_run = process_may_run);

// The system's folder for per-user settings, the one that holds a folder
// of the program's own; nothing when the environment names none.
std::optional<std::filesystem::path> user_settings_root();

// How a line ends in the text files the program writes.
std::string_view text_line_end();

// Where an installed program finds its shared data, given the folder of its
// executable; nothing where shared data lives beside the executable only.
std::optional<std::filesystem::path> installed_data_dir(const std::filesystem::path& program_dir);

// True when `path` lies in the system's folder for temporary files (on
// Windows the one where a program opened inside a zip is unpacked).
bool in_temporary_folder(const std::filesystem::path& path);

// Calls `handler` on a thread of its own when the process is asked to end
// (SIGINT, SIGTERM); nothing where the system sends no such request.
void on_termination_request(std::function<void()> handler);

// Where a start stands towards the one program allowed per per-user folder.
enum class OneProgram {
    first,         // this process holds the claim until it ends
    another_runs,  // a running process holds it
    unknown,       // the claim could not be asked for
};

// Claims the per-user folder `folder` for this process. The system drops
// the claim when the process ends, however it ends. Asking again from the
// same process answers another_runs.
OneProgram claim_one_program(const std::filesystem::path& folder);

// Says that this process, which holds the claim of claim_one_program, is
// ending. A start that finds the claim held by a process that has said so
// waits for that end (five seconds at most) and then claims. Nothing when
// this process holds no claim.
void mark_one_program_ending();

// The edition's adapters, built once in main and never destroyed.
Platform& edition_platform();

}  // namespace lumivale
