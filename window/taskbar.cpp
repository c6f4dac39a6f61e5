#include "window/taskbar.h"

namespace lumivale {

namespace {

TaskbarInfo from_rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                      std::uint32_t edge) {
    TaskbarInfo info;
    info.left = left;
    info.top = top;
    info.right = right;
    info.bottom = bottom;
    info.edge = edge;
    // 64-bit so that no answer of the shell can overflow the difference.
    info.width = static_cast<std::int64_t>(right) - left;
    info.height = static_cast<std::int64_t>(bottom) - top;
    return info;
}

}  // namespace

TaskbarInfo get_taskbar_info(TaskbarQuery* query) {
    if (!query) return from_rect(0, 872, 1920, 920, ABE_BOTTOM);
    const AppBarAnswer a = query->query();
    return from_rect(a.left, a.top, a.right, a.bottom, a.edge);
}

}  // namespace lumivale
