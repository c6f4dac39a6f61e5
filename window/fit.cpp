/*
 * Bounds the word window's width and shortens a word to that bound by trial: each candidate goes
 * into the label, and the window is then measured with it.
 */
#include "window/fit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/text.h"

namespace lumivale {

namespace {
constexpr const char* ELLIPSIS = "…";
}

int widest_word_window(const TaskbarInfo& taskbar, const ScreenRect& screen) {
    std::int64_t room = std::int64_t{screen.right} - screen.left;
    if (taskbar.edge == EDGE_LEFT || taskbar.edge == EDGE_RIGHT)
        room -= std::clamp<std::int64_t>(taskbar.width, 0, room);
    // A bar 80 wide at the left of a 1920 screen leaves 1920 - 80 - 32 = 1808.
    room -= 2 * WORD_WINDOW_MARGIN;
    return static_cast<int>(std::clamp<std::int64_t>(room, 1, INT32_MAX));
}

Size cut_to_fit(WordWindow& window, TextLabel& label, const std::string& text, int widest) {
    // The longest start that fits, by halves: a word of 10,000 characters
    // takes some fourteen measurements.
    const std::vector<std::string> chars = utf8_characters(text);
    auto cut = [&](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += chars[i];
        return out + ELLIPSIS;
    };
    // The whole text is known to be too wide, and 0 stands for the bare ellipsis, which is
    // accepted without being measured.
    std::size_t fits = 0, too_wide = chars.size();
    while (too_wide - fits > 1) {
        const std::size_t mid = fits + (too_wide - fits) / 2;
        label.set_text(cut(mid));
        if (window.fitted_size().width <= widest)
            fits = mid;
        else
            too_wide = mid;
    }
    // The last trial may have been one that was too wide, so the label is set again.
    label.set_text(cut(fits));
    return window.fitted_size();
}

}  // namespace lumivale
