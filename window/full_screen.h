// Whether the word window steps aside for full-screen work in front: a film,
// a slide show, a game. A pure function of what the desktop says.
#pragma once

#include "platform/geometry.h"
#include "platform/word_window.h"

namespace lumivale {

// True when the word window, standing on `word_monitor`, is to keep off the
// screen for `state`: the presentation settings are on; or the window in
// front stands on that same monitor (`front_monitor` holds the most of it)
// and is full-screen: it says so, the shell says so, or it covers the whole
// monitor. Nothing in front, or work on another monitor, leaves it be.
bool steps_aside(const FrontState& state, const ScreenRect& word_monitor, const ScreenRect& front_monitor);

}  // namespace lumivale
