// The word window's pictures: anonymous memory the compositor maps too.
#include "platform/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace lumivale::wayland {

namespace {

// Runs while Wayland events are dispatched; data is the Buffer handed over with the listener, so a
// Buffer must keep its address as long as its wl_buffer lives.
void buffer_release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

// libwayland keeps the pointer to this table, so it needs static lifetime.
const wl_buffer_listener buffer_listener = {
    .release = buffer_release,
};

}  // namespace

// The null checks let a half-made Buffer from a failed make_shm_buffer be dropped.
Buffer::~Buffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (data) munmap(data, bytes);
}

std::unique_ptr<Buffer> make_shm_buffer(wl_shm* shm, Size size) {
    auto buffer = std::make_unique<Buffer>();
    // Four bytes a pixel: 300 by 100 pixels give a stride of 1200 and 120000 bytes.
    buffer->stride = size.width * 4;
    buffer->bytes = static_cast<std::size_t>(buffer->stride) * static_cast<std::size_t>(size.height);
    const int fd = memfd_create("lumivale-word", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(buffer->bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    buffer->data = data;
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(buffer->bytes));
    buffer->buffer =
        wl_shm_pool_create_buffer(pool, 0, size.width, size.height, buffer->stride, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and the mapping outlasts
    // the descriptor, so both can go here.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer->buffer, &buffer_listener, buffer.get());
    return buffer;
}

}  // namespace lumivale::wayland
