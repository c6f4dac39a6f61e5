/*
 * Fills, reads and writes pixels in one row-major byte array, whose offsets all depend on width.
 */
#include "platform/platform.h"

namespace lumivale {

// Widening w first keeps the whole product out of int, where it could overflow.
Picture::Picture(int w, int h, Rgba fill) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = fill.a;
    }
}

Rgba Picture::at(int x, int y) const {
    // At width 10, pixel (2, 1) starts at byte (1 * 10 + 2) * 4 = 48. Callers must keep x and y
    // inside the picture.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return Rgba{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Picture::set(int x, int y, Rgba c) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    rgba[i] = c.r;
    rgba[i + 1] = c.g;
    rgba[i + 2] = c.b;
    rgba[i + 3] = c.a;
}

}  // namespace lumivale
