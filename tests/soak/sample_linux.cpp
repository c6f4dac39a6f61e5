// The Linux edition's process: resident memory, descriptors, threads, the
// X windows made over the program's own connection, CPU time.
#include <sys/resource.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/soak/soak_sample.h"

namespace lumivale::soak {

namespace {

long long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
    return -1;
}

long long entries(const char* folder) {
    std::error_code ec;
    long long n = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

// Windows anywhere in the tree (reparented into the notification area too)
// whose ids come from this client's range.
long long own_windows(xcb_connection_t* c, xcb_window_t window, std::uint32_t base, std::uint32_t mask) {
    long long n = (window & ~mask) == base ? 1 : 0;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree) return n;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) n += own_windows(c, children[i], base, mask);
    std::free(tree);
    return n;
}

long long x_windows() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return -1;
    xcb_connection_t* c = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    long long n = 0;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it))
        n += own_windows(c, it.data->root, setup->resource_id_base, setup->resource_id_mask);
    return n;
}

}  // namespace

Sample take_sample() {
    Sample s;
    s.counts = {{"rss_kB", resident_kb()},
                {"fds", entries("/proc/self/fd") - 1},  // less the one reading the folder
                {"threads", entries("/proc/self/task")},
                {"x_windows", x_windows()}};
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    s.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return s;
}

}  // namespace lumivale::soak
