// A picture of the word window in shared memory, as the compositor reads it.
#pragma once

#include <cstddef>
#include <memory>

#include <wayland-client.h>

#include "platform/geometry.h"

namespace lumivale::wayland {

// One shared-memory picture of the window; freed once the compositor has
// let go of it and a newer one stands.
struct Buffer {
    Buffer() = default;
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    wl_buffer* buffer = nullptr;
    void* data = nullptr;  // ARGB8888, `stride` bytes a row
    std::size_t bytes = 0;
    int stride = 0;
    bool busy = false;  // attached, and not yet released by the compositor
};

// A buffer of `size` pixels in memory shared with the compositor; null when
// the memory cannot be had.
std::unique_ptr<Buffer> make_shm_buffer(wl_shm* shm, Size size);

}  // namespace lumivale::wayland
