// Which entry is the current word, and when it changes.
#include <algorithm>

#include "app/lumivale_tray.h"
#include "common/text.h"
#include "common/web_address.h"

namespace lumivale {

namespace {
constexpr std::size_t RECENT_LIMIT = 12;
}

std::string LumivaleTray::word_id(const WordEntry& entry) {
    return member_text(entry, "word") + member_text(entry, "url");
}

std::string LumivaleTray::display_word(const std::optional<WordEntry>& entry) {
    static const std::string none = "—";
    if (!entry || !entry->is_object() || entry->empty()) return none;
    std::string text = trim_white_space(member_text(*entry, "word"));
    return text.empty() ? none : text;
}

void LumivaleTray::pick_next(bool initial) {
    {
        std::lock_guard lock(_rotation_lock);
        const IndexedWords& w = *words;
        const std::size_t n = w.list.size();
        if (n == 0) {
            current.reset();
        } else {
            // The recent ids all belong to this list: replacing it empties
            // them. Their groups are left out of `order`; the k-th entry of
            // what remains is found by stepping over them.
            std::vector<std::uint32_t> excluded;
            excluded.reserve(recent_ids.size());
            for (const auto& id : recent_ids)
                if (const auto g = w.group_of(id);
                    g && std::find(excluded.begin(), excluded.end(), *g) == excluded.end())
                    excluded.push_back(*g);
            std::sort(excluded.begin(), excluded.end());  // groups in the order of their ranges
            std::size_t left_out = 0;
            for (const auto g : excluded) left_out += w.group_size(g);
            std::size_t chosen = 0;
            if (left_out == n) {
                chosen = platform.random.uniform(n);
            } else {
                std::size_t at = platform.random.uniform(n - left_out);
                for (const auto g : excluded) {
                    if (at < w.group_start[g]) break;
                    at += w.group_size(g);
                }
                chosen = w.order[at];
            }
            current = w.list[chosen];
            recent_ids.push_back(word_id(*current));
            const std::size_t limit = std::min(RECENT_LIMIT, n);
            while (recent_ids.size() > limit) recent_ids.pop_front();
        }
    }
    if (initial)
        _sync_ui();
    else
        post_to_ui([this] { _sync_ui(); });
}

void LumivaleTray::set_interval(int seconds) {
    const int chosen = std::clamp(seconds, 10, 300);
    // The choice takes at once: the timer counts the new interval from now
    // (a sleep under way would otherwise hold the next word back by up to
    // the old interval), and the menu marks it from now on.
    if (interval_seconds.exchange(chosen) != chosen) platform.clock.wake();
    post_to_ui([this] { _sync_menu(); });
    _persist_settings();
}

void LumivaleTray::_timer_loop() {
    while (true) {
        if (stopped) return;
        // Woken by a new interval: sleep that one, counted from the change,
        // which is never earlier than the last word.
        if (platform.clock.sleep_seconds(interval_seconds.load())) continue;
        if (stopped) return;
        pick_next();
    }
}

void LumivaleTray::open_url(const std::string& url) {
    if (may_open_in_browser(url)) platform.browser.open(url);
}

void LumivaleTray::open_current() {
    // The address is copied under the lock and opened after it, so that a slow browser start
    // cannot hold up the rotation.
    std::string url;
    {
        std::lock_guard lock(_rotation_lock);
        if (current) url = member_text(*current, "url");
    }
    if (!url.empty()) open_url(url);
}

}  // namespace lumivale
