// The seat and its pointer: a press of the left or right button on a word
// window goes to that window, with where on it the pointer stood.
#pragma once

#include <cstdint>

#include <wayland-client.h>

namespace lumivale::wayland {

class Connection;

// linux/input-event-codes.h
inline constexpr std::uint32_t BUTTON_LEFT = 0x110;
inline constexpr std::uint32_t BUTTON_RIGHT = 0x111;

struct Seat {
    Seat(Connection& connection, wl_seat* seat);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    Connection& c;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;  // while the seat has one
    // The surface the pointer is on, and where on it.
    wl_surface* pointer_surface = nullptr;
    double pointer_x = 0, pointer_y = 0;
};

}  // namespace lumivale::wayland
