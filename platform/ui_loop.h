// The UI thread's loop and its hidden root window, the screens it sees, and
// the word windows it creates.
#pragma once

#include <functional>
#include <memory>

#include "platform/geometry.h"
#include "platform/word_window.h"

namespace lumivale {

// The hidden root window and the loop of the UI thread.
class UiLoop {
public:
    virtual ~UiLoop() = default;
    // Creates the root window and hides it; false when that is impossible.
    virtual bool create_root() = 0;
    // Any thread, also before run(); never runs `fn` inline; FIFO; work
    // queued when the root is destroyed, or posted after, never runs.
    virtual void post(std::function<void()> fn) = 0;
    // Runs the loop on the calling thread until the root is destroyed.
    virtual void run() = 0;
    virtual void destroy_root() = 0;
    virtual Size screen_size() = 0;
    // The primary screen's rectangle on the desktop, origin included; where
    // the primary screen always starts at the origin, its size is enough.
    virtual ScreenRect screen_rect() {
        const Size s = screen_size();
        return {0, 0, s.width, s.height};
    }
    // The rectangle of the monitor that holds the most of `area`, origin
    // included; the primary screen's where `area` lies on no monitor, or
    // where the loop cannot tell monitors apart.
    virtual ScreenRect screen_rect_of(const ScreenRect& area) {
        (void)area;
        return screen_rect();
    }
    // `handler` runs on the UI thread whenever the primary screen, its
    // geometry or the room its panels leave may have changed. One handler;
    // a loop that cannot tell keeps it and never calls it.
    virtual void on_screen_change(std::function<void()> handler) { (void)handler; }
    virtual std::unique_ptr<WordWindow> create_window() = 0;
};

}  // namespace lumivale
