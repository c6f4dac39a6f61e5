// The word window as a layer surface of a Wayland compositor that offers the
// wlr layer shell: never focused, anchored to the edge of the panel that
// reserves room, drawn with Qt into shared memory. Built as a module that
// the Linux edition loads only when it takes this path.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/desktop_query.h"
#include "platform/word_window.h"

namespace lumivale::wayland {

// One connection to the compositor, kept for the program's life; UI thread only.
class LayerShell {
public:
    virtual ~LayerShell() = default;
    // The output the word window goes to, at the origin, and the room its
    // panels leave free, asked afresh; nullopt when the compositor does not
    // answer.
    virtual std::optional<ScreenAreas> areas() = 0;
    virtual std::unique_ptr<WordWindow> create_window() = 0;
    // `changed` runs on the UI thread, from the loop, whenever the room the
    // panels leave may have changed (a bar that starts after the program).
    virtual void watch(std::function<void()> changed) = 0;
};

// The module's entry point: a connection to the compositor that WAYLAND_DISPLAY
// names, or null when there is none or it offers no layer shell.
using ConnectFunction = LayerShell* (*)();
inline constexpr const char* CONNECT_SYMBOL = "lumivale_layer_shell_connect";
inline constexpr const char* MODULE_NAME = "lumivale-wayland.so";

}  // namespace lumivale::wayland
