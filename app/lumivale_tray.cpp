// Construction, run, quit and the hand-over of work to the UI thread.
#include "app/lumivale_tray.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "common/guarded.h"
#include "common/program.h"
#include "data/local_files.h"
#include "data/refresh.h"
#include "platform/one_program.h"
#include "platform/picture.h"
#include "platform/process.h"
#include "startup/login.h"
#include "tray/icon.h"
#include "tray/word_label.h"

namespace lumivale {

namespace {

std::string entry_id(const WordList& list, std::size_t i) { return list.member(i, "word") + list.member(i, "url"); }

std::uint64_t id_hash(const std::string& id) { return std::hash<std::string>{}(id); }

}  // namespace

std::shared_ptr<const IndexedWords> IndexedWords::make(WordList list) {
    auto out = std::make_shared<IndexedWords>();
    out->list = std::move(list);
    const WordList& l = out->list;
    const std::size_t n = l.size();
    {
        // Sorted by the hash of the id; within one hash, by the id itself,
        // which only distinct ids of one hash need.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(n);
        for (std::size_t i = 0; i < n; ++i) keyed[i] = {id_hash(entry_id(l, i)), static_cast<std::uint32_t>(i)};
        std::sort(keyed.begin(), keyed.end());
        out->order.resize(n);
        for (std::size_t i = 0; i < n; ++i) out->order[i] = keyed[i].second;
        for (std::size_t b = 0; b < n;) {
            std::size_t e = b + 1;
            while (e < n && keyed[e].first == keyed[b].first) ++e;
            const std::string first = entry_id(l, out->order[b]);
            bool one_id = true;
            for (std::size_t i = b + 1; i < e && one_id; ++i) one_id = entry_id(l, out->order[i]) == first;
            if (!one_id)
                std::stable_sort(out->order.begin() + static_cast<std::ptrdiff_t>(b),
                                 out->order.begin() + static_cast<std::ptrdiff_t>(e),
                                 [&](std::uint32_t x, std::uint32_t y) { return entry_id(l, x) < entry_id(l, y); });
            std::string previous;
            for (std::size_t i = b; i < e; ++i) {
                std::string id = entry_id(l, out->order[i]);
                if (i == b || id != previous) {
                    out->group_start.push_back(static_cast<std::uint32_t>(i));
                    out->group_hash.push_back(keyed[b].first);
                }
                previous = std::move(id);
                if (one_id) break;
            }
            b = e;
        }
    }
    out->group_start.push_back(static_cast<std::uint32_t>(n));
    out->group_start.shrink_to_fit();
    out->group_hash.shrink_to_fit();
    out->fingerprint_hash = FingerprintLines(l).hash();
    return out;
}

std::optional<std::uint32_t> IndexedWords::group_of(const std::string& id) const {
    const std::uint64_t h = id_hash(id);
    auto it = std::lower_bound(group_hash.begin(), group_hash.end(), h);
    for (; it != group_hash.end() && *it == h; ++it) {
        const auto g = static_cast<std::uint32_t>(it - group_hash.begin());
        if (entry_id(list, order[group_start[g]]) == id) return g;
    }
    return std::nullopt;
}

bool IndexedWords::same_words(const IndexedWords& other) const {
    return fingerprint_hash == other.fingerprint_hash && FingerprintLines(list) == FingerprintLines(other.list);
}

LumivaleTray::LumivaleTray(Platform& p, FilePlaces where) : platform(p), places(std::move(where)) {
    // The saved state: the list (the cache, else the shipped one), the
    // endpoint and the settings. The login entry, not the settings file,
    // says whether the program opens at login.
    Config config = load_config(places);
    const Json settings = load_settings(places);
    words = IndexedWords::make(std::move(config.words));
    return_free_memory();  // what reading the files took
    gas_url = config.gas_url;
    interval_seconds = interval_from_settings(settings);
    // An entry left pointing at the program's old place follows it here.
    open_at_login = follow_login_at_startup(platform.login);
    display_mode = display_mode_from_settings(settings);
    // No word yet, none recent, nothing shown.
    current.reset();
    recent_ids.clear();
    stopped = false;
    icon.reset();
    // The root comes before the first word and the threads: both post to it.
    root = &platform.ui;
    if (!root->create_root()) throw std::runtime_error("no root window");
    text_window.reset();
    text_label = nullptr;
    // The first word is chosen here, so that the icon starts with it.
    pick_next(true);
    // Then the background work: one refresh of the list, and the timer.
    _start_refresh(&LumivaleTray::_check_for_updates_on_startup);
    platform.threads.start_detached([this] { _timer_loop(); });
}

int LumivaleTray::run() {
    const std::string text = display_word(current_entry());
    const IconPictures pictures = make_icon_pictures(platform.text, text, platform.tray.picture_sides());
    const std::string title = tray_title(text);
    Menu menu = _build_menu();
    icon = platform.tray.create(std::string(PROGRAM_NAME), pictures, title, menu);
    if (!icon) return 1;
    icon->on_activate(&LumivaleTray::_icon_activated);
    // A tray that shows its picture at another size now (a new DPI) gets it
    // drawn there, without waiting for the next word.
    icon->on_picture_sides_change([this] { post_to_ui([this] { _sync_picture(); }); });
    // A changed display moves the window at once, in the mode in force,
    // instead of at the next word. The style goes first: a new scale
    // changes what its points and spacing come to on the screen.
    root->on_screen_change([this] {
        post_to_ui([this] {
            _apply_display_style();
            _update_text_window();
        });
    });
    _show_text_window();
    icon->run_detached();
    root->run();
    return 0;
}

void LumivaleTray::quit() {
    // A second request changes nothing.
    if (stopped.exchange(true)) return;
    // A start from now on waits for this program's end instead of leaving.
    mark_one_program_ending();
    post_to_ui([this] { _shutdown(); });
}

void LumivaleTray::_shutdown() {
    _hide_text_window();
    // The loop must end however stopping the icon goes: a thread library
    // that fails to join or detach an ended tray thread throws here, and
    // the program would run on with no icon and no window.
    if (icon) guarded([this] { icon->stop(); });
    root->destroy_root();
}

void LumivaleTray::post_to_ui(std::function<void()> fn) {
    // A posted function that fails is abandoned; the loop goes on.
    root->post([fn = std::move(fn)] { guarded(fn); });
}

std::optional<WordEntry> LumivaleTray::current_entry() {
    std::lock_guard lock(_rotation_lock);
    return current;
}

std::shared_ptr<const IndexedWords> LumivaleTray::words_in_use() {
    std::lock_guard lock(_rotation_lock);
    return words;
}

}  // namespace lumivale
