// Construction, run, quit and the hand-over of work to the UI thread.
#include "app/lumivale_tray.h"

#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "common/guarded.h"
#include "common/program.h"
#include "data/local_files.h"
#include "data/refresh.h"
#include "startup/login.h"
#include "tray/icon.h"
#include "tray/word_label.h"

namespace lumivale {

std::shared_ptr<const IndexedWords> IndexedWords::make(WordList list) {
    auto out = std::make_shared<IndexedWords>();
    if (!list.is_array()) list = WordList::array();
    out->list = std::move(list);
    out->number_of_entry.reserve(out->list.size());
    out->id_hash.reserve(out->list.size());
    std::unordered_map<std::string, std::uint32_t> numbers;  // gone once the list is indexed
    for (const auto& entry : out->list) {
        std::string id = LumivaleTray::word_id(entry);
        out->id_hash.push_back(std::hash<std::string>{}(id));
        auto [it, inserted] = numbers.try_emplace(std::move(id), static_cast<std::uint32_t>(numbers.size()));
        out->number_of_entry.push_back(it->second);
    }
    out->fingerprint_hash = std::hash<std::string>{}(words_fingerprint(out->list));
    return out;
}

std::optional<std::uint32_t> IndexedWords::number_of(const std::string& id) const {
    const std::size_t hash = std::hash<std::string>{}(id);
    for (std::size_t i = 0; i < id_hash.size(); ++i)
        if (id_hash[i] == hash && LumivaleTray::word_id(list[i]) == id) return number_of_entry[i];
    return std::nullopt;
}

bool IndexedWords::same_words(const IndexedWords& other) const {
    return fingerprint_hash == other.fingerprint_hash && words_fingerprint(list) == words_fingerprint(other.list);
}

LumivaleTray::LumivaleTray(Platform& p, FilePlaces where) : platform(p), places(std::move(where)) {
    // The saved state: the list (the cache, else the shipped one), the
    // endpoint and the settings. The login entry, not the settings file,
    // says whether the program opens at login.
    Config config = load_config(places);
    const Json settings = load_settings(places);
    words = IndexedWords::make(std::move(config.words));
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
    if (icon) icon->stop();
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
