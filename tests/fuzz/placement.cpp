// Placement of the word window: for any taskbar rectangle and edge, window
// and screen (anywhere on the desktop), the corner never lies left of or
// above the screen, and a window that fits the screen lies wholly on it.
// Input: mode, taskbar left, top, right, bottom, edge, screen width and
// height, window width and height, then the screen's origin (0, 0 when the
// input ends before it).
#include <cstdint>

#include "platform/geometry.h"
#include "tests/fuzz/fuzz_check.h"
#include "window/placement.h"

using namespace lumivale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const DisplayMode mode = input.take<std::uint8_t>() & 1 ? DisplayMode::taskbar : DisplayMode::overlay;
    TaskbarInfo taskbar;
    taskbar.left = input.take<std::int32_t>();
    taskbar.top = input.take<std::int32_t>();
    taskbar.right = input.take<std::int32_t>();
    taskbar.bottom = input.take<std::int32_t>();
    // Mostly one of the four edges, sometimes whatever the shell says.
    const auto edge = input.take<std::uint32_t>();
    taskbar.edge = edge < 0xF0000000u ? edge % 4 : edge;
    taskbar.width = std::int64_t{taskbar.right} - taskbar.left;
    taskbar.height = std::int64_t{taskbar.bottom} - taskbar.top;
    const Size extent{input.take<std::int32_t>(), input.take<std::int32_t>()};
    const Size window{input.take<std::int32_t>(), input.take<std::int32_t>()};
    const std::int32_t left = input.take<std::int32_t>(), top = input.take<std::int32_t>();
    // A screen whose far edge lies past the int range is none a system reports.
    const std::int64_t right = std::int64_t{left} + extent.width, bottom = std::int64_t{top} + extent.height;
    if (right > INT32_MAX || bottom > INT32_MAX || right < INT32_MIN || bottom < INT32_MIN) return 0;
    const ScreenRect screen{left, top, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};

    const auto [x, y] = place_word_window(mode, taskbar, screen, window);
    FUZZ_CHECK(x >= left && y >= top);
    if (window.width >= 0 && window.width <= extent.width) FUZZ_CHECK(std::int64_t{x} + window.width <= right);
    if (window.height >= 0 && window.height <= extent.height) FUZZ_CHECK(std::int64_t{y} + window.height <= bottom);
    return 0;
}
