// How the controller takes up a list from the remote endpoint: only a
// different one replaces the list in use.
#include <algorithm>
#include <utility>

#include "app/lumivale_tray.h"
#include "data/local_files.h"
#include "data/refresh.h"
#include "platform/process.h"

namespace lumivale {

bool LumivaleTray::apply_words_if_changed(WordList fresh) {
    // Only a list with entries may replace the one in use: the cache never
    // holds an empty list.
    if (fresh.empty()) return false;
    // Ids and fingerprints are worked out without the lock: the lists in use
    // are never edited, only replaced.
    std::shared_ptr<const IndexedWords> incoming = IndexedWords::make(std::move(fresh));
    std::shared_ptr<const IndexedWords> replaced;  // freed after the lock is released
    for (std::shared_ptr<const IndexedWords> in_use = words_in_use();;) {
        const bool same = in_use->same_words(*incoming);
        std::lock_guard lock(_rotation_lock);
        if (words != in_use) {
            in_use = words;  // replaced meanwhile by another refresh: compare with that one
            continue;
        }
        if (same) {
            incoming.reset();
            return_free_memory();
            return false;
        }
        replaced = std::exchange(words, incoming);
        recent_ids.clear();
        break;
    }
    try {
        save_words_cache(places, incoming->list);
    } catch (const std::exception&) {
        // The list is in use already; the next start falls back to the old
        // cache or the shipped list. The word still comes from the new list.
    }
    // The old list goes when its last reader lets it go; what it held goes
    // back to the system rather than staying with the process.
    replaced.reset();
    incoming.reset();
    return_free_memory();
    post_to_ui([this] { pick_next(); });
    return true;
}

void LumivaleTray::_check_for_updates_on_startup() {
    if (!gas_url || gas_url->empty()) return;
    std::optional<WordList> fresh = fetch_words(platform.http, *gas_url);
    if (!fresh) return;
    apply_words_if_changed(std::move(*fresh));
}

void LumivaleTray::refresh_words() { _check_for_updates_on_startup(); }

void LumivaleTray::_start_refresh(void (LumivaleTray::*refresh)()) {
    // A slow endpoint must not gather one waiting request per pick: while a
    // refresh runs, a pick of the menu entry starts nothing.
    if (_refreshing.exchange(true)) return;
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    };
    try {
        platform.threads.start_detached([this, refresh] {
            Done done{_refreshing};
            (this->*refresh)();
        });
    } catch (...) {
        _refreshing = false;
        throw;
    }
}

}  // namespace lumivale
