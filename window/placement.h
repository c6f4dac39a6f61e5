// Where the word window goes, as a pure function of its inputs.
#pragma once

#include <utility>

#include "common/types.h"
#include "platform/platform.h"
#include "window/taskbar.h"

namespace lumivale {

// The top-left corner of a `window`-sized word window for `mode`, next to or
// on `taskbar`, clamped into `screen` with the bound 0 applied last: neither
// coordinate is ever negative.
std::pair<int, int> place_word_window(DisplayMode mode, const TaskbarInfo& taskbar, Size screen, Size window);

}  // namespace lumivale
