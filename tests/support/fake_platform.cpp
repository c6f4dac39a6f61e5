/*
 * Lets a controller run without a real desktop, network or timer: the fakes record what they are
 * asked and answer from values the test has set. Work posted to the UI loop waits in a queue until
 * run_pending() or run() takes it, and sleeps block on a pretend clock until tick(), advance(),
 * wake() or release_all() ends them. State that background threads may touch is read and changed
 * under the owning fake's mutex. The harness binds the fakes to a controller and a scratch folder,
 * and at teardown it releases the sleeps before joining the threads.
 */
#include "tests/support/fake_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "common/text.h"
#include "data/local_files.h"

namespace lumivale::testing {

namespace fs = std::filesystem;

// ---- word window

void FakeLabel::set_text(const std::string& t) {
    // The log is the one the window writes to, so label and window calls can be checked in a
    // single order.
    text = t;
    log_.add("text " + t);
}
void FakeLabel::set_font(const std::string& f, int p) {
    family = f;
    points = p;
    log_.add("font " + f + " " + std::to_string(p));
}
void FakeLabel::set_padding(int x, int y) {
    pad_x = x;
    pad_y = y;
    log_.add("padding " + std::to_string(x) + "," + std::to_string(y));
}

TextLabel& FakeWordWindow::create_label(const LabelSetup& setup) {
    label = std::make_unique<FakeLabel>(log_);
    // The fields are filled directly, not through the setters, so creation logs one "label" entry
    // and no text, font or padding entries.
    label->text = setup.text;
    label->family = setup.family;
    label->points = setup.points;
    label->background = setup.background;
    label->foreground = setup.foreground;
    label->pad_x = setup.pad_x;
    label->pad_y = setup.pad_y;
    log_.add("label " + setup.family + " " + std::to_string(setup.points));
    return *label;
}

Size FakeWordWindow::fitted_size() {
    // Characters count, not bytes. Two characters at 10 points with padding 4,3 give 2*10 + 2*4 =
    // 28 wide and 2*10 + 2*3 = 26 high; without a label the size is 0x0.
    const int chars = label ? static_cast<int>(utf8_characters(label->text).size()) : 0;
    const int points = label ? label->points : 0;
    fitted = Size{chars * points + 2 * (label ? label->pad_x : 0), 2 * points + 2 * (label ? label->pad_y : 0)};
    log_.add("fit " + std::to_string(fitted.width) + "x" + std::to_string(fitted.height));
    return fitted;
}

void FakeWordWindow::hide() {
    shown = false;
    log_.add("hide");
}

void FakeWordWindow::place(int x, int y, Size size) {
    shown = true;
    moves.emplace_back(x, y);
    placed = size;
    log_.add("place " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(size.width) + "x" +
             std::to_string(size.height));
}

// ---- UI loop

ScreenRect FakeUiLoop::screen_rect_of(const ScreenRect& area) {
    // Overlap area in 64 bits, so that neither the differences nor the product overflow an int.
    // Both sides must be positive: two negative gaps would otherwise multiply into a false
    // overlap.
    const auto shared = [&](const ScreenRect& m) {
        const std::int64_t w = std::int64_t{std::min(m.right, area.right)} - std::max(m.left, area.left);
        const std::int64_t h = std::int64_t{std::min(m.bottom, area.bottom)} - std::max(m.top, area.top);
        return w > 0 && h > 0 ? w * h : 0;
    };
    // The primary screen is the starting best and a monitor must beat it strictly, so ties and no
    // overlap keep the primary. With screens 0..1024 and 1024..2048, an area spanning 1000..1100
    // by 50 rows shares 24*50 = 1200 and 76*50 = 3800, so the second wins.
    ScreenRect best = screen_rect();
    std::int64_t most = shared(best);
    for (const ScreenRect& m : monitors)
        if (const std::int64_t n = shared(m); n > most) {
            best = m;
            most = n;
        }
    return best;
}

bool FakeUiLoop::create_root() {
    if (fail_root) return false;
    root_created = true;
    return true;
}

void FakeUiLoop::post(std::function<void()> fn) {
    {
        std::lock_guard l(lock_);
        // Work posted after the root is gone is dropped without a sign to the caller.
        if (destroyed_) return;
        queue_.push_back(std::move(fn));
    }
    cv_.notify_all();
}

std::size_t FakeUiLoop::run_pending() {
    std::size_t ran = 0;
    while (true) {
        std::function<void()> fn;
        {
            std::lock_guard l(lock_);
            // Checked before each item, so an item that calls destroy_root() ends the run and is
            // still counted.
            if (destroyed_ || queue_.empty()) return ran;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the lock released, because the item may itself call post(), which takes the
        // same lock.
        fn();
        ++ran;
    }
}

void FakeUiLoop::run() {
    while (true) {
        std::function<void()> fn;
        {
            std::unique_lock l(lock_);
            // Sleeps until there is work or the root is destroyed; an empty queue alone does not
            // end the loop.
            cv_.wait(l, [&] { return destroyed_ || !queue_.empty(); });
            if (destroyed_) return;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        fn();
    }
}

void FakeUiLoop::destroy_root() {
    {
        std::lock_guard l(lock_);
        // Flag and queue change under one lock, so no post() can slip an item in between them; the
        // notify then lets a waiting run() return.
        destroyed_ = true;
        queue_.clear();
    }
    cv_.notify_all();
}

std::size_t FakeUiLoop::pending() {
    std::lock_guard l(lock_);
    return queue_.size();
}

bool FakeUiLoop::destroyed() {
    std::lock_guard l(lock_);
    return destroyed_;
}

std::unique_ptr<WordWindow> FakeUiLoop::create_window() {
    ++windows_created;
    window_log.add("create");
    auto w = std::make_unique<FakeWordWindow>(window_log, &window_alive);
    // A plain observer: the caller owns the window. The destructor clears window_alive but not
    // this pointer, so check the flag before using it.
    window = w.get();
    return w;
}

// ---- tray

void FakeTrayIcon::set_title(const std::string& t) {
    std::lock_guard l(lock);
    title = t;
    ++titles_set;
    calls.push_back("title");
}
void FakeTrayIcon::set_picture(const IconPictures& p) {
    std::lock_guard l(lock);
    pictures = p;
    // Falls back to an empty Picture when the set has none for side 64.
    picture = p.for_side(64) ? *p.for_side(64) : Picture();
    ++pictures_set;
    calls.push_back("picture");
}
void FakeTrayIcon::set_menu(const Menu& m) {
    std::lock_guard l(lock);
    menu = m;
    ++menus_set;
    calls.push_back("menu");
}
void FakeTrayIcon::update_menu() {
    std::lock_guard l(lock);
    ++menu_updates;
    calls.push_back("update_menu");
}
void FakeTrayIcon::run_detached() {
    std::lock_guard l(lock);
    running = true;
    calls.push_back("run");
}
void FakeTrayIcon::stop() {
    std::lock_guard l(lock);
    running = false;
    stopped = true;
    calls.push_back("stop");
    // Thrown last, so the stop is recorded even when it is made to fail.
    if (fail_stop) throw std::system_error(std::make_error_code(std::errc::no_such_process));
}

void FakeTrayIcon::on_picture_sides_change(std::function<void()> handler) {
    std::lock_guard l(lock);
    sides_changed = std::move(handler);
}

std::vector<int> FakeTrayFactory::picture_sides() {
    std::lock_guard l(lock);
    return sides;
}

std::unique_ptr<TrayIcon> FakeTrayFactory::create(const std::string& name, const IconPictures& pictures,
                                                  const std::string& title, const Menu& menu) {
    if (fail) return nullptr;
    // The fields are set directly, so a new icon starts with no recorded calls and zero counters.
    auto i = std::make_unique<FakeTrayIcon>();
    i->name = name;
    i->pictures = pictures;
    i->picture = pictures.for_side(64) ? *pictures.for_side(64) : Picture();
    i->title = title;
    i->menu = menu;
    // Copied at creation: changing the factory's flag later does not affect an icon already made.
    i->fail_stop = fail_stop;
    icon = i.get();
    return i;
}

// ---- text

std::unique_ptr<Font> FakeTextRenderer::find_truetype(const std::string& name, int pixel_size) {
    std::lock_guard l(lock);
    // Recorded before the lookup, so names that are not found show up in the list too.
    asked.push_back(name);
    if (!available.count(name)) return nullptr;
    return std::make_unique<FakeFont>(name, pixel_size);
}

std::unique_ptr<Font> FakeTextRenderer::default_font() {
    std::lock_guard l(lock);
    asked.push_back("<default>");
    // Size 0 here, unlike the hinted default, so measure() looks this font up in boxes under 0.
    return std::make_unique<FakeFont>("", 0);
}

std::unique_ptr<Font> FakeTextRenderer::find_hinted(const std::string& name, int pixel_size) {
    std::lock_guard l(lock);
    asked.push_back(name);
    if (!available.count(name)) return nullptr;
    return std::make_unique<FakeFont>(name, pixel_size, true);
}

std::unique_ptr<Font> FakeTextRenderer::default_font_hinted(int pixel_size) {
    std::lock_guard l(lock);
    asked.push_back("<default>");
    return std::make_unique<FakeFont>("", pixel_size, true);
}

InkBox FakeTextRenderer::measure(const Font& font, const std::string&) {
    std::lock_guard l(lock);
    // The text plays no part: the box depends on the font size alone. The reference cast throws
    // std::bad_cast for a font that is not a FakeFont.
    const auto at = boxes.find(dynamic_cast<const FakeFont&>(font).size);
    return at == boxes.end() ? box : at->second;
}

void FakeTextRenderer::draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
                            Rgba colour) {
    std::lock_guard l(lock);
    const auto& f = dynamic_cast<const FakeFont&>(font);
    // Notes the request and the picture's width; no pixel is changed.
    drawn.push_back(Drawn{text, f.name, f.size, f.hinted, picture.width, x, y, colour});
}

// ---- edges

std::string FakeLoginStore::command_for(const std::string& program) const {
    // Neither this failure nor a successful answer is added to calls.
    if (no_launch_path) throw LoginEntryError("no launch path");
    return "\"" + launch_as.value_or(program) + "\"";
}

bool FakeLoginStore::registered() {
    std::lock_guard l(lock);
    calls.push_back("query");
    // An entry left in place while key_exists is false counts as not registered, as in
    // registered_command().
    return key_exists && entry.has_value();
}

std::optional<std::string> FakeLoginStore::registered_command() {
    std::lock_guard l(lock);
    calls.push_back("read");
    if (!key_exists) return std::nullopt;
    return entry;
}

void FakeLoginStore::register_command(const std::string& command) {
    std::lock_guard l(lock);
    calls.push_back("register " + command);
    // The attempt is already in calls by now, while entry and the switch-off stay as they were.
    if (!key_exists || refuse_write) throw LoginEntryError("refused");
    entry = command;
    // A successful write also lifts the switch-off, and so does unregister(), which succeeds even
    // when there is no entry.
    switched_off_elsewhere = false;
}

void FakeLoginStore::unregister() {
    std::lock_guard l(lock);
    calls.push_back("unregister");
    if (!key_exists || refuse_write) throw LoginEntryError("refused");
    entry.reset();
    switched_off_elsewhere = false;
}

bool FakeLoginStore::switched_off() {
    std::lock_guard l(lock);
    calls.push_back("query switched off");
    return switched_off_elsewhere;
}

void FakeBrowser::open(const std::string& url) {
    std::lock_guard l(lock_);
    opened_.push_back(url);
}

std::vector<std::string> FakeBrowser::opened() {
    std::lock_guard l(lock_);
    return opened_;
}

std::optional<HttpResponse> FakeHttp::get(const std::string& url, std::chrono::seconds) {
    std::lock_guard l(lock);
    requested.push_back(url);
    auto it = answers.find(url);
    // A URL without a prepared answer stands for a failed request; it is still listed in
    // requested, and the timeout is ignored.
    if (it == answers.end()) return std::nullopt;
    return it->second;
}

bool FakeClock::sleep_seconds(int seconds) {
    std::unique_lock l(lock_);
    // The sleep is recorded before the notify below, which is what lets wait_for_sleeps() see it
    // begin.
    slept_.push_back(seconds);
    began_.push_back(now_);
    const long long until = now_ + seconds;
    until_ = until;
    cv_.notify_all();
    // The end time is fixed at the start. From 100, a sleep of 30 ends once now_ reaches 130,
    // whether by one advance(30) or several smaller ones; a sleep of 0 does not block.
    cv_.wait(l, [&] { return released_ || woken_ || permits_ > 0 || now_ >= until; });
    until_.reset();
    // A wake wins over the other reasons and leaves any permit unspent. The flag persists until a
    // sleep consumes it, so a wake() made between sleeps cuts the next one short.
    if (woken_) {
        woken_ = false;
        return true;
    }
    // A permit is spent only if nothing else ended the sleep. With now_ at 100 and a sleep of 30,
    // tick() moves the clock to 130 and its permit is used up; after advance(30) or release_all()
    // permits stay untouched.
    if (!released_ && now_ < until) {
        --permits_;
        now_ = until;
    }
    return false;
}

void FakeClock::wake() {
    {
        std::lock_guard l(lock_);
        woken_ = true;
        ++wakes_;
    }
    cv_.notify_all();
}

void FakeClock::wait_for_sleeps(std::size_t n) {
    std::unique_lock l(lock_);
    // Counts sleeps begun since the start, finished ones included, so it returns at once if n was
    // reached earlier.
    cv_.wait(l, [&] { return slept_.size() >= n; });
}

void FakeClock::tick() {
    {
        std::lock_guard l(lock_);
        // Permits add up: two ticks made before any sleep end the next two.
        ++permits_;
    }
    cv_.notify_all();
}

void FakeClock::advance(int seconds) {
    {
        std::lock_guard l(lock_);
        now_ += seconds;
    }
    cv_.notify_all();
}

void FakeClock::release_all() {
    {
        std::lock_guard l(lock_);
        // Never reset, so later sleeps return at once, without moving the pretend clock.
        released_ = true;
    }
    cv_.notify_all();
}

std::vector<int> FakeClock::slept() {
    std::lock_guard l(lock_);
    return slept_;
}

std::vector<long long> FakeClock::began() {
    std::lock_guard l(lock_);
    return began_;
}

int FakeClock::wakes() {
    std::lock_guard l(lock_);
    return wakes_;
}

std::optional<long long> FakeClock::sleeping_until() {
    std::lock_guard l(lock_);
    return until_;
}

std::size_t FakeRandom::uniform(std::size_t n) {
    std::lock_guard l(lock_);
    last_bound_ = n;
    // The exchange uses up the forced value even when it is out of range: after give_next(5), a
    // draw with n = 3 discards the 5 and takes 0..2 from the engine. A forced value that fits
    // leaves the engine where it was.
    if (const auto k = std::exchange(next_, std::nullopt); k && *k < n) return *k;
    // n must be at least 1, since 0 - 1 wraps to the largest size_t.
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_);
}

void FakeThreads::start_detached(std::function<void()> body) {
    std::lock_guard l(lock_);
    threads_.emplace_back([body = std::move(body)] {
        // An exception leaving a thread's function would call std::terminate and end the whole
        // test run, so it is swallowed.
        try {
            body();
        } catch (...) {
        }
    });
}

void FakeThreads::join_all() {
    std::vector<std::thread> all;
    {
        std::lock_guard l(lock_);
        // The threads are taken out first and joined without the lock, so a body still running can
        // call start_detached() without a deadlock. A thread started after the swap waits for the
        // next join_all().
        all.swap(threads_);
    }
    for (auto& t : all)
        if (t.joinable()) t.join();
}

std::size_t FakeThreads::started() {
    std::lock_guard l(lock_);
    // Counts threads since the last join_all(), which empties the list.
    return threads_.size();
}

// ---- scratch folders and harness

ScratchDirs::ScratchDirs() {
    std::random_device rd;
    root = fs::temp_directory_path() / ("lumivale-test-" + std::to_string(rd()) + std::to_string(rd()));
    program = root / "program";
    appdata = root / "appdata";
    fs::create_directories(program);
    fs::create_directories(appdata);
#ifdef _WIN32
    // Changes the environment of the whole process, so the ScratchDirs built last decides APPDATA.
    _putenv_s("APPDATA", appdata.string().c_str());
#else
    ::setenv("APPDATA", appdata.string().c_str(), 1);
#endif
}

ScratchDirs::~ScratchDirs() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing from the destructor.
    fs::remove_all(root, ec);
}

void ScratchDirs::write(const fs::path& p, const std::string& bytes) const {
    fs::create_directories(p.parent_path());
    // Binary mode keeps the bytes as given, with no newline translation on Windows.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ScratchDirs::read(const fs::path& p) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Harness::Harness() = default;

Harness::~Harness() {
    // The order matters: the stop flag is set before the sleeps end, so a thread coming out of one
    // can find it, and a join before the release would wait forever on a blocked sleep. All this
    // happens before the members the threads use are destroyed. The tray is null if start() was
    // never called.
    if (tray) tray->stopped = true;
    fake.clock.release_all();
    fake.threads.join_all();
}

LumivaleTray& Harness::start() {
    // The login_store and desktop switches are read here as well, so set them before start().
    bundle.emplace(fake.platform());  // takes up windows_taskbar as the test set it
    tray = std::make_unique<LumivaleTray>(*bundle, dirs.places());
    return *tray;
}

WordList numbered_words(std::size_t n) {
    WordList list = WordList::array();
    // For n = 2 the words are w0 and w1, with URLs ending in 0 and 1; for n = 0 the list is an
    // empty array.
    for (std::size_t i = 0; i < n; ++i)
        list.push_back(Json{{"word", "w" + std::to_string(i)}, {"url", "https://u/" + std::to_string(i)}});
    return list;
}

}  // namespace lumivale::testing
