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

std::pair<int, int> place_word_window(DisplayMode mode, const TaskbarInfo& taskbar, Size screen, Size window) {
    // 64-bit throughout: the shell's rectangle is taken as it comes.
    const i64 w = window.width, h = window.height;
    const i64 screen_w = screen.width, screen_h = screen.height;
    i64 x = 0, y = 0;
    if (mode == DisplayMode::taskbar) {
        x = taskbar.left + std::max<i64>(0, half(taskbar.width - w));
        y = taskbar.top + std::max<i64>(0, half(taskbar.height - h));
    } else {
        switch (taskbar.edge) {
            case ABE_TOP:
                x = half(screen_w - w);
                y = taskbar.bottom;
                break;
            case ABE_LEFT:
                x = taskbar.right;
                y = half(screen_h - h);
                break;
            case ABE_RIGHT:
                x = taskbar.left - w;
                y = half(screen_h - h);
                break;
            default:  // ABE_BOTTOM, and any edge the shell should not report
                x = half(screen_w - w);
                y = taskbar.top - h;
                break;
        }
    }
    // A window size below zero (never a real one) would let screen_w - w
    // pass the int range: the last bound keeps the corner an int.
    constexpr i64 int_max = std::numeric_limits<int>::max();
    x = std::min(int_max, std::max<i64>(0, std::min(x, screen_w - w)));
    y = std::min(int_max, std::max<i64>(0, std::min(y, screen_h - h)));
    return {static_cast<int>(x), static_cast<int>(y)};
}

}  // namespace lumivale
