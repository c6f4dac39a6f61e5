// The connection to the compositor: the registry's globals, the outputs and
// their scales, waiting for the compositor's answers, and the module's entry
// point.
#include "platform/wayland/connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <QObject>
#include <QSocketNotifier>

#include "common/guarded.h"
#include "platform/wayland/layer_window.h"
#include "platform/wayland/probes.h"
#include "platform/wayland/seat.h"

namespace lumivale::wayland {

namespace {

// A compositor that keeps the program waiting longer than this is taken
// for one that will not answer: the UI thread never hangs on it.
constexpr std::chrono::milliseconds ANSWER_TIME{1000};

// wl_surface.preferred_buffer_scale came with wl_surface 6; older headers
// know the output's scale only.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr std::uint32_t COMPOSITOR_VERSION = 6;
#else
constexpr std::uint32_t COMPOSITOR_VERSION = 4;
#endif

// Only the scale matters of an output: the probes ask for its size.
void output_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     const char*, const char*, std::int32_t) {}

void output_mode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}

// The scale event only stores its number; done closes the batch of an output's changes, and only
// then do the windows take the new scale up.
void output_done(void* data, wl_output*) { static_cast<Output*>(data)->c.scales_changed(); }

void output_scale(void* data, wl_output*, std::int32_t factor) {
    // A factor of 0 counts as 1, and 12 as 8.
    static_cast<Output*>(data)->scale = std::clamp(factor, 1, MAX_SCALE);
}

// Name and description events begin with version 4 of wl_output. Outputs are bound at version 2,
// so these two only fill the listener's table.
void output_name(void*, wl_output*, const char*) {}

void output_description(void*, wl_output*, const char*) {}

const wl_output_listener output_listener = {
    .geometry = output_geometry,
    .mode = output_mode,
    .done = output_done,
    .scale = output_scale,
    .name = output_name,
    .description = output_description,
};

// A client that leaves pings unanswered may be treated as hung.
void wm_base_ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener wm_base_listener = {
    .ping = wm_base_ping,
};

// Of each kind the first one announced is kept and later ones are ignored; outputs are all
// collected.
void registry_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    const auto is = [interface](const wl_interface& known) { return std::strcmp(interface, known.name) == 0; };
    const auto bind = [&](const wl_interface* wanted, std::uint32_t highest) {
        // Binding above the announced version is a protocol error, which ends the connection. A
        // compositor that offers layer shell 4 is bound at 3, one that offers 2 at 2.
        return wl_registry_bind(registry, name, wanted, std::min(version, highest));
    };
    if (is(wl_compositor_interface) && !c->compositor) {
        c->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, COMPOSITOR_VERSION));
    } else if (is(wl_output_interface) && version >= 2) {
        // Each Output has its own allocation, because its listener holds its address and the
        // vector moves its elements as it grows.
        c->outputs.push_back(
            std::make_unique<Output>(*c, static_cast<wl_output*>(bind(&wl_output_interface, 2)), name));
    } else if (is(wp_viewporter_interface) && !c->viewporter) {
        c->viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (is(wp_fractional_scale_manager_v1_interface) && !c->fractional) {
        c->fractional =
            static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (is(wl_shm_interface) && !c->shm) {
        c->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (is(zwlr_layer_shell_v1_interface) && !c->layers) {
        c->layers = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
    } else if (is(xdg_wm_base_interface) && !c->wm_base) {
        c->wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(c->wm_base, &wm_base_listener, c);
    } else if (is(wl_seat_interface) && !c->seat) {
        c->seat = std::make_unique<Seat>(*c, static_cast<wl_seat*>(bind(&wl_seat_interface, 3)));
    }
}

// Of the globals that can go, only outputs are kept track of.
void registry_global_remove(void* data, wl_registry*, std::uint32_t name) {
    auto* c = static_cast<Connection*>(data);
    const auto gone = std::find_if(c->outputs.begin(), c->outputs.end(),
                                   [name](const std::unique_ptr<Output>& o) { return o->name == name; });
    if (gone == c->outputs.end()) return;
    // The windows drop their pointers to the output before it is destroyed, and rescale only once
    // it has left the list.
    for (LayerWindow* w : c->windows) w->forget(gone->get());
    c->outputs.erase(gone);
    c->scales_changed();
}

const wl_registry_listener registry_listener = {
    .global = registry_global,
    .global_remove = registry_global_remove,
};

void sync_done(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }

const wl_callback_listener sync_listener = {
    .done = sync_done,
};

}  // namespace

Output::Output(Connection& connection, wl_output* o, std::uint32_t registry_name)
    : c(connection), output(o), name(registry_name) {
    wl_output_add_listener(output, &output_listener, this);
}

Output::~Output() {
    if (output) wl_output_destroy(output);
}

Connection::Connection() = default;

// The caller owns the result. Viewporter, fractional scale, xdg_wm_base and the seat may be
// missing; without a compositor, shm or layer shell global there is no connection.
Connection* Connection::open() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<Connection> c(new Connection());
    c->display_ = display;
    c->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(c->registry_, &registry_listener, c.get());
    bool synced = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &sync_listener, &synced);
    // The compositor answers requests in order, so once the sync is done the globals it had at the
    // start have been announced. The outputs were bound during that wait, so their scales may come
    // later; until then each counts as 1.
    const bool answered = c->wait_for([&synced] { return synced; });
    // The listener writes to a local variable, so the callback must go before this function
    // returns, also after a timeout.
    wl_callback_destroy(sync);
    if (!answered || !c->compositor || !c->shm || !c->layers) return nullptr;
    c->notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
    QObject::connect(c->notifier_.get(), &QSocketNotifier::activated, c->notifier_.get(),
                     [raw = c.get()] { raw->readable(); });
    return c.release();
}

Connection::~Connection() {
    // Members would otherwise be destroyed after this body, when the display is already
    // disconnected. Whatever holds protocol objects is therefore released here first, and the
    // display goes last.
    watch_.reset();
    notifier_.reset();
    seat.reset();
    outputs.clear();
    if (fractional) wp_fractional_scale_manager_v1_destroy(fractional);
    if (viewporter) wp_viewporter_destroy(viewporter);
    if (wm_base) xdg_wm_base_destroy(wm_base);
    if (layers) zwlr_layer_shell_v1_destroy(layers);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void Connection::scales_changed() {
    for (LayerWindow* w : windows) w->rescale();
}

// Events of every object on the default queue are dispatched here, not just the awaited one, so
// other listeners may run before this returns.
bool Connection::wait_for(const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + ANSWER_TIME;
    while (!lost_) {
        if (wl_display_dispatch_pending(display_) < 0) break;
        if (done()) return true;
        if (wl_display_prepare_read(display_) != 0) continue;  // more queued: dispatch them first
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            break;
        }
        // What is left is counted from the fixed deadline, so signals and unrelated events don't
        // stretch the wait: after 300 ms the next poll gets at most 700. At zero or below nothing
        // is polled and the wait ends as silent.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        const int ready = left > 0 ? poll(&fd, 1, static_cast<int>(left)) : 0;
        if (ready <= 0) {
            // A prepared read must end in a read or a cancel on every path.
            wl_display_cancel_read(display_);
            if (ready < 0 && errno == EINTR) continue;
            return false;  // silent: the connection stays for the next try
        }
        if (wl_display_read_events(display_) < 0) break;
    }
    lose();
    return false;
}

void Connection::readable() {
    if (lost_) return;
    // If events are already queued the prepare fails and nothing is read; they are dispatched
    // below, and the notifier fires again for what still waits in the socket.
    if (wl_display_prepare_read(display_) == 0 && wl_display_read_events(display_) < 0) {
        lose();
        return;
    }
    if (wl_display_dispatch_pending(display_) < 0) {
        lose();
        return;
    }
    // Sends what the handlers just requested, such as the pong.
    flush();
}

void Connection::lose() {
    // The compositor is gone or refused a request: nothing more is sent.
    lost_ = true;
    // A dead socket stays readable and would wake the loop without end. The notifier is only
    // disabled, since this can run inside its own signal; it is null while open() still waits.
    if (notifier_) notifier_->setEnabled(false);
}

std::optional<ScreenAreas> Connection::areas() {
    if (lost_) return std::nullopt;
    if (watch_ && watch_->closed) {
        // The watch's output went away: it watches the one the compositor picks now.
        std::function<void()> changed = std::move(watch_->changed);
        // The handler lives in the old probe, so it is moved out before the probe is destroyed.
        watch_.reset();
        watch(std::move(changed));
    }
    std::optional<ScreenAreas> found = probe_areas(*this);
    // A failed probe leaves the earlier areas in place for last_areas().
    if (found) last_areas_ = found;
    return found;
}

// A new handler replaces the earlier watch; an empty one leaves it running.
void Connection::watch(std::function<void()> changed) {
    if (lost_ || !changed) return;
    // A probe that stays: the compositor configures it again whenever a
    // panel takes or gives back room. The handler only asks for a
    // placement later, never inside the dispatch.
    watch_ = std::make_unique<Probe>(*this, 0);
    watch_->changed = std::move(changed);
    flush();
}

std::unique_ptr<WordWindow> Connection::create_window() {
    if (lost_) return nullptr;
    return std::make_unique<LayerWindow>(*this);
}

}  // namespace lumivale::wayland

// The C name is not mangled and stays exported under hidden visibility, so the module's loader can
// find it by name.
extern "C" __attribute__((visibility("default"))) lumivale::wayland::LayerShell* lumivale_layer_shell_connect() {
    return lumivale::guarded([] { return lumivale::wayland::Connection::open(); },
                             static_cast<lumivale::wayland::LayerShell*>(nullptr));
}
