// Where the word window goes, as a pure function of its inputs.
#pragma once

#include <optional>
#include <utility>

#include "common/display_mode.h"
#include "platform/geometry.h"
#include "platform/ui_loop.h"
#include "window/fit.h"
#include "window/taskbar.h"

namespace lumivale {

// The top-left corner of a `window`-sized word window for `mode`, next to or
// on `taskbar`, centred and clamped inside `screen` (the taskbar's monitor's
// rectangle, wherever it lies on the desktop) with its left and top edges as
// the bounds applied last: the corner never lies left of or above it. A bar
// that hides is nothing to stand on: both modes stand just outside it. In
// "taskbar" mode a window that would cover `keep_clear` (the tray icon)
// moves beside it along the taskbar, or just outside the taskbar where
// there is no room beside it.
std::pair<int, int> place_word_window(DisplayMode mode, const TaskbarInfo& taskbar, const ScreenRect& screen,
                                      Size window, const std::optional<ScreenRect>& keep_clear = std::nullopt);

// The widest the word window may be where `mode` puts it on `screen`: no
// wider than a bar docked along the left or right side when it stands on
// it (a wider word is cut), else as widest_word_window allows.
int widest_in_place(DisplayMode mode, const TaskbarInfo& taskbar, const ScreenRect& screen);

// The monitor that `taskbar` stands on, as `root` tells it; the primary one
// when the taskbar has no area (a query that filled nothing).
ScreenRect taskbar_screen(UiLoop& root, const TaskbarInfo& taskbar);

}  // namespace lumivale
