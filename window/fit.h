// How wide the word window may grow, and the cut of a word that would make
// it wider.
#pragma once

#include <string>

#include "platform/geometry.h"
#include "platform/word_window.h"
#include "window/taskbar.h"

namespace lumivale {

// Room left free on either side of the widest word window.
inline constexpr int WORD_WINDOW_MARGIN = 16;

// The widest the word window may be: the width of `screen` less a taskbar
// docked along its left or right side, less the margin on either side;
// never below one pixel.
int widest_word_window(const TaskbarInfo& taskbar, const ScreenRect& screen);

// For a `text` that makes `window` wider than `widest`: puts in `label` the
// longest start of it (whole code points) that fits followed by "…", and
// returns the window's size with it.
Size cut_to_fit(WordWindow& window, TextLabel& label, const std::string& text, int widest);

}  // namespace lumivale
