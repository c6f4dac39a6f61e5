#include "window/placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lumivale {

namespace {

using i64 = std::int64_t;

// Halves round down, also for negative differences.
i64 half(i64 n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); }

}  // namespace

std::pair<int, int> place_word_window(DisplayMode mode, const TaskbarInfo& taskbar, const ScreenRect& screen,
                                      Size window, const std::optional<ScreenRect>& keep_clear) {
    // 64-bit throughout: the shell's rectangle is taken as it comes.
    const i64 w = window.width, h = window.height;
    const i64 left = screen.left, top = screen.top;
    const i64 screen_w = i64{screen.right} - left, screen_h = i64{screen.bottom} - top;
    i64 x = 0, y = 0;
    if (mode == DisplayMode::taskbar && !taskbar.hides) {
        x = taskbar.left + std::max<i64>(0, half(taskbar.width - w));
        y = taskbar.top + std::max<i64>(0, half(taskbar.height - h));
        if (keep_clear && x < keep_clear->right && keep_clear->left < x + w && y < keep_clear->bottom &&
            keep_clear->top < y + h) {
            // Beside the icon, on the side nearer the centre, where the
            // taskbar has room for the whole window.
            const bool across = taskbar.edge == EDGE_LEFT || taskbar.edge == EDGE_RIGHT;
            const i64 at = across ? y : x, size = across ? h : w;
            const i64 low = across ? taskbar.top : taskbar.left, high = across ? taskbar.bottom : taskbar.right;
            const i64 before = (across ? keep_clear->top : keep_clear->left) - size;
            const i64 after = across ? keep_clear->bottom : keep_clear->right;
            const bool before_fits = before >= low, after_fits = after + size <= high;
            if (!before_fits && !after_fits) return place_word_window(DisplayMode::overlay, taskbar, screen, window);
            const i64 to = !after_fits || (before_fits && at - before <= after - at) ? before : after;
            (across ? y : x) = to;
        }
    } else {
        switch (taskbar.edge) {
            case EDGE_TOP:
                x = left + half(screen_w - w);
                y = taskbar.bottom;
                break;
            case EDGE_LEFT:
                x = taskbar.right;
                y = top + half(screen_h - h);
                break;
            case EDGE_RIGHT:
                x = taskbar.left - w;
                y = top + half(screen_h - h);
                break;
            default:  // EDGE_BOTTOM, and any edge the shell should not report
                x = left + half(screen_w - w);
                y = taskbar.top - h;
                break;
        }
    }
    // A window size below zero (never a real one) would let right - w pass
    // the int range: the last bound keeps the corner an int.
    constexpr i64 int_max = std::numeric_limits<int>::max();
    x = std::min(int_max, std::max(left, std::min(x, i64{screen.right} - w)));
    y = std::min(int_max, std::max(top, std::min(y, i64{screen.bottom} - h)));
    return {static_cast<int>(x), static_cast<int>(y)};
}

int widest_in_place(DisplayMode mode, const TaskbarInfo& taskbar, const ScreenRect& screen) {
    const int widest = widest_word_window(taskbar, screen);
    const bool vertical = taskbar.edge == EDGE_LEFT || taskbar.edge == EDGE_RIGHT;
    if (mode != DisplayMode::taskbar || taskbar.hides || !vertical || taskbar.width <= 0) return widest;
    return static_cast<int>(std::min<i64>(widest, taskbar.width));
}

ScreenRect taskbar_screen(UiLoop& root, const TaskbarInfo& taskbar) {
    if (taskbar.width <= 0 || taskbar.height <= 0) return root.screen_rect();
    return root.screen_rect_of(ScreenRect{taskbar.left, taskbar.top, taskbar.right, taskbar.bottom});
}

}  // namespace lumivale
