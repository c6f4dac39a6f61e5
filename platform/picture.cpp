/*
 * Pixels lie row by row in one byte vector that filling, reading and writing index alike; icon
 * lookup compares widths alone.
 */
#include "platform/picture.h"

namespace lumivale {

Picture::Picture(int w, int h, Rgba fill) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = fill.r;
        rgba[i + 1] = fill.g;
        rgba[i + 2] = fill.b;
        rgba[i + 3] = fill.a;
    }
}

Rgba Picture::at(int x, int y) const {
    // Unchecked, so x and y must lie inside the picture: at width 16, (3, 2) starts at byte (2 *
    // 16 + 3) * 4 = 140.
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

// For side 20 among 16, 24 and 32, 24 displaces 16 and 32 does not displace 24. The pointer holds
// only while `pictures` is unchanged.
const Picture* IconPictures::for_side(int side) const {
    const Picture* best = nullptr;
    for (const Picture& p : pictures) {
        if (p.width == side) return &p;
        // The smallest of those larger than the side; else the largest.
        if (!best || (p.width > side ? best->width < side || p.width < best->width : p.width > best->width))
            best = &p;
    }
    return best;
}

}  // namespace lumivale
