// Sizes and rectangles in screen pixels, as the seams speak of them.
#pragma once

#include <cstdint>

namespace lumivale {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// A rectangle in screen pixels; "right" and "bottom" exclusive.
struct ScreenRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

// A point on the screen, in the same pixels.
struct ScreenPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

}  // namespace lumivale
