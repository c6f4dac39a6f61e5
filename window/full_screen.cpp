/*
 * Checks run from the broadest down: presentation settings count whatever the monitors, the rest
 * only for a front window on the word's own.
 */
#include "window/full_screen.h"

namespace lumivale {

bool steps_aside(const FrontState& state, const ScreenRect& word_monitor, const ScreenRect& front_monitor) {
    if (state.presentation) return true;
    if (!state.front || front_monitor != word_monitor) return false;
    const ScreenRect& f = *state.front;
    // An empty monitor such as {0, 0, 0, 0} would otherwise be covered by any window spanning that
    // point.
    const bool has_area = front_monitor.right > front_monitor.left && front_monitor.bottom > front_monitor.top;
    const bool covers = has_area && f.left <= front_monitor.left && f.top <= front_monitor.top &&
                        f.right >= front_monitor.right && f.bottom >= front_monitor.bottom;
    return state.front_full_screen || state.shell_full_screen || covers;
}

}  // namespace lumivale
