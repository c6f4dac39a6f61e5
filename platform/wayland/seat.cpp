// The seat's pointer, followed from surface to surface; its presses handed
// to the word window it is on.
#include "platform/wayland/seat.h"

#include "platform/wayland/connection.h"
#include "platform/wayland/layer_window.h"

namespace lumivale::wayland {

namespace {

// A button event carries neither surface nor position, so both are kept from here and from motion
// for pointer_button to use. Coordinates are surface-local 24.8 fixed point: a raw 384 becomes
// 1.5.
void pointer_enter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    auto* s = static_cast<Seat*>(data);
    s->pointer_surface = surface;
    s->pointer_x = wl_fixed_to_double(x);
    s->pointer_y = wl_fixed_to_double(y);
}

void pointer_leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    // With null here owns() matches no window; the old position stays but goes unused until the
    // next enter.
    static_cast<Seat*>(data)->pointer_surface = nullptr;
}

void pointer_motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* s = static_cast<Seat*>(data);
    s->pointer_x = wl_fixed_to_double(x);
    s->pointer_y = wl_fixed_to_double(y);
}

void pointer_button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                    std::uint32_t state) {
    auto* s = static_cast<Seat*>(data);
    if (state != WL_POINTER_BUTTON_STATE_PRESSED || (button != BUTTON_LEFT && button != BUTTON_RIGHT)) return;
    // pressed() only queues the label's handler, so no handler can change this list while it is
    // being walked.
    for (LayerWindow* w : s->c.windows)
        if (w->owns(s->pointer_surface)) w->pressed(button, s->pointer_x, s->pointer_y);
}

// Does nothing, but must be there: libwayland aborts on an event whose listener entry is null.
void pointer_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}

// Bound at version 3 (with the seat): the events of version 5 and later
// never come.
const wl_pointer_listener pointer_listener = {
    .enter = pointer_enter,
    .leave = pointer_leave,
    .motion = pointer_motion,
    .button = pointer_button,
    .axis = pointer_axis,
};

void seat_capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    auto* s = static_cast<Seat*>(data);
    const bool has = caps & WL_SEAT_CAPABILITY_POINTER;
    // Capabilities may be announced again at any time; testing the pointer as well keeps it to
    // one.
    if (has && !s->pointer) {
        s->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(s->pointer, &pointer_listener, s);
    } else if (!has && s->pointer) {
        wl_pointer_destroy(s->pointer);
        s->pointer = nullptr;
        // A destroyed pointer delivers no leave, so the surface is forgotten here.
        s->pointer_surface = nullptr;
    }
}

void seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener seat_listener = {
    .capabilities = seat_capabilities,
    .name = seat_name,
};

}  // namespace

// Takes ownership of `bound`; the listener keeps this address, so the Seat must stay where it was
// built.
Seat::Seat(Connection& connection, wl_seat* bound) : c(connection), seat(bound) {
    wl_seat_add_listener(seat, &seat_listener, this);
}

Seat::~Seat() {
    if (pointer) wl_pointer_destroy(pointer);
    if (seat) wl_seat_destroy(seat);
}

}  // namespace lumivale::wayland
