#include "data/refresh.h"

#include "app/lumivale_tray.h"

namespace lumivale {

// Placeholders until the remote refresh is built.
std::optional<WordList> fetch_words(HttpClient&, const std::string&, std::chrono::seconds) { return std::nullopt; }
std::string words_fingerprint(const WordList&) { return {}; }
bool words_equal(const WordList& a, const WordList& b) { return words_fingerprint(a) == words_fingerprint(b); }

bool LumivaleTray::apply_words_if_changed(WordList) { return false; }
void LumivaleTray::_check_for_updates_on_startup() {
    if (!gas_url || gas_url->empty()) return;
}
void LumivaleTray::refresh_words() { _check_for_updates_on_startup(); }

}  // namespace lumivale
