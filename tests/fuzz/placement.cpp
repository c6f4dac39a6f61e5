// Placement of the word window: for any taskbar rectangle and edge, window
// and screen, the corner is never negative, and a window that fits the
// screen lies wholly on it.
#include <cstdint>

#include "window/placement.h"
#include "tests/fuzz/fuzz_check.h"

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
    const Size screen{input.take<std::int32_t>(), input.take<std::int32_t>()};
    const Size window{input.take<std::int32_t>(), input.take<std::int32_t>()};

    const auto [x, y] = place_word_window(mode, taskbar, screen, window);
    FUZZ_CHECK(x >= 0 && y >= 0);
    if (window.width >= 0 && window.width <= screen.width)
        FUZZ_CHECK(std::int64_t{x} + window.width <= screen.width);
    if (window.height >= 0 && window.height <= screen.height)
        FUZZ_CHECK(std::int64_t{y} + window.height <= screen.height);
    return 0;
}
