// The one controller of the program: all run-time state and every operation.
// The bodies live with the subsystem that owns them (app/, data/, startup/,
// tray/, window/).
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/display_mode.h"
#include "common/json_reader.h"
#include "data/local_files.h"
#include "platform/geometry.h"
#include "platform/platform.h"
#include "platform/tray_icon.h"
#include "platform/ui_loop.h"
#include "platform/word_window.h"

namespace lumivale {

struct TaskbarInfo;
struct Taskbar;

inline constexpr std::array<int, 4> INTERVALS{15, 30, 60, 120};

// Set by the build (CMake cache variables of the same names).
inline constexpr const char* WEB_EDITION_URL = LUMIVALE_WEB_EDITION_URL;
inline constexpr const char* NORVIK_URL = LUMIVALE_NORVIK_URL;

// The list in use with its entries grouped by id, worked out once when the
// list is set: a list in use is never edited, only replaced whole.
struct IndexedWords {
    WordList list;
    // The entries' indexes, those of one id together: group g is
    // order[group_start[g], group_start[g + 1]). Groups are in the order of
    // the hashes of their ids (group_hash), so an id's group is found by a
    // search, and the entries not among the recent ids are a few ranges of
    // `order` left out: a pick costs the same for any length of list.
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> group_start;  // one more than there are groups
    std::vector<std::uint64_t> group_hash;
    // A hash of words_fingerprint(list): lists with different hashes differ.
    std::size_t fingerprint_hash = 0;

    static std::shared_ptr<const IndexedWords> make(WordList list);
    // The group of the entries whose id is `id`, when there are any.
    std::optional<std::uint32_t> group_of(const std::string& id) const;
    std::size_t group_size(std::uint32_t g) const { return group_start[g + 1] - group_start[g]; }
    // Whether the two lists have the same fingerprint.
    bool same_words(const IndexedWords& other) const;
};

class LumivaleTray {
public:
    // ---- fields, in the order the constructor sets them
    std::shared_ptr<const IndexedWords> words;  // guarded by _rotation_lock
    std::optional<std::string> gas_url;
    std::atomic<int> interval_seconds{30};
    std::atomic<bool> open_at_login{false};
    std::atomic<DisplayMode> display_mode{DisplayMode::overlay};
    std::optional<WordEntry> current;    // guarded by _rotation_lock
    std::deque<std::string> recent_ids;  // guarded by _rotation_lock
    std::atomic<bool> stopped{false};
    std::unique_ptr<TrayIcon> icon;  // UI thread only
    std::mutex _ui_lock;
    std::mutex _rotation_lock;
    UiLoop* root = nullptr;                   // the hidden root and its loop
    std::unique_ptr<WordWindow> text_window;  // UI thread only
    TextLabel* text_label = nullptr;          // owned by text_window
    // UI thread only: the word window keeps off the screen for full-screen
    // work in front on the monitor it stands on, this one.
    bool _stepped_aside = false;
    ScreenRect _word_monitor;

    // ---- operations
    // `places`: where the shipped list, the cache and the settings are.
    LumivaleTray(Platform& platform, FilePlaces places);
    LumivaleTray(const LumivaleTray&) = delete;
    LumivaleTray& operator=(const LumivaleTray&) = delete;

    static std::string word_id(const WordEntry& entry);
    static std::string display_word(const std::optional<WordEntry>& entry);
    void pick_next(bool initial = false);
    void set_interval(int seconds);
    void set_display_mode(DisplayMode mode);
    void toggle_open_at_login();
    void open_url(const std::string& url);
    void open_current();
    void refresh_words();
    // Starts `refresh` (refresh_words or _check_for_updates_on_startup) on a
    // refresh thread, unless a refresh started this way still runs: then
    // nothing starts.
    void _start_refresh(void (LumivaleTray::*refresh)());
    bool apply_words_if_changed(WordList fresh);
    void quit();
    void _shutdown();
    void _persist_settings();
    void _check_for_updates_on_startup();
    void _timer_loop();
    void _show_text_window();
    // A right press on the word window, at `where`.
    void _right_press(ScreenPoint where);
    // What activating the tray icon does. Static: the Win32 tray asks it on
    // the tray thread.
    static IconActivation _icon_activated();
    void _apply_display_style();
    // The mode the window is placed in: the chosen one, save where that
    // would put the window out of reach.
    DisplayMode _placement_mode(const Taskbar& taskbar);
    Taskbar _taskbar();
    // Whether the tray icon stands in a notification area, as the placement
    // takes it: a change counts once two looks in a row agree.
    bool _notification_area_held();
    // `taskbar` and `mode`: the layout's one answer of the taskbar query and
    // the placement mode worked out from it.
    std::pair<int, int> _position_text_window(const Taskbar& taskbar, DisplayMode mode, int width, int height);
    void _hide_text_window();
    void _update_text_window();
    // Places the window anew when what stands in front turns full-screen
    // work on its monitor, or stops being that.
    void _follow_front();
    void _sync_menu();
    // The picture alone, drawn again at the sides the tray shows now.
    void _sync_picture();
    void _sync_ui();
    Menu _build_menu();
    // Returns the process's exit status: 0 after quit, 1 when the tray icon
    // cannot be created.
    int run();
    void post_to_ui(std::function<void()> fn);

    // Copies of guarded state, each taken under the rotation lock.
    std::optional<WordEntry> current_entry();
    std::shared_ptr<const IndexedWords> words_in_use();

    Platform& platform;
    const FilePlaces places;

private:
    std::optional<bool> _area_seen;  // the last look; UI thread only
    bool _area_held = false;
    std::mutex _settings_write_lock;
    std::atomic<bool> _refreshing{false};
};

}  // namespace lumivale
