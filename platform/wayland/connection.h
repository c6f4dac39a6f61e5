// The connection to the compositor and the globals it offers: the registry
// binds them as it announces them, each output says its scale, and the
// other objects of the module (the word's layer surface, the probes, the
// seat) make their requests through the globals held here. UI thread only.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wayland-client.h>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-shell-client.h"
#include "platform/desktop_query.h"
#include "platform/wayland/layer_shell.h"

class QSocketNotifier;

namespace lumivale::wayland {

// Scales past this are no output's; a picture stays a few megabytes at most.
inline constexpr int MAX_SCALE = 8;

class Connection;
class LayerWindow;
struct Probe;
struct Seat;

// An output and the integer scale it announced.
struct Output {
    Output(Connection& connection, wl_output* output, std::uint32_t name);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Connection& c;
    wl_output* output = nullptr;
    std::uint32_t name = 0;  // the registry's, to know it when it goes
    int scale = 1;
};

class Connection final : public LayerShell {
public:
    static Connection* open();
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::optional<ScreenAreas> areas() override;
    std::unique_ptr<WordWindow> create_window() override;
    void watch(std::function<void()> changed) override;

    // Reads and dispatches events until `done` holds; false when the
    // compositor stays silent for ANSWER_TIME or the connection is lost.
    bool wait_for(const std::function<bool()>& done);
    void flush() {
        if (!lost_ && wl_display_flush(display_) < 0 && errno != EAGAIN) lose();
    }
    bool lost() const { return lost_; }
    // The areas of the last probe, probing when there was none.
    std::optional<ScreenAreas> last_areas() { return last_areas_ ? last_areas_ : areas(); }

    Output* output_of(const wl_output* o) {
        for (const auto& out : outputs)
            if (out->output == o) return out.get();
        return nullptr;
    }
    // A scale of an output changed, or an output went: the windows draw
    // again where their scale follows.
    void scales_changed();

    // The globals, bound as the registry announces them (connection.cpp).
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layers = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractional = nullptr;
    xdg_wm_base* wm_base = nullptr;
    std::unique_ptr<Seat> seat;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<LayerWindow*> windows;

private:
    Connection();
    void lose();
    void readable();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool lost_ = false;
    std::optional<ScreenAreas> last_areas_;
    std::unique_ptr<Probe> watch_;
};

}  // namespace lumivale::wayland
