// Small X client for the desktop tests, in plain xcb.
//   x_probe shown WINDOW MS
//     Waits up to MS milliseconds for the screen to show WINDOW's pixels
//     (at least half of its area in the word window's background colour);
//     prints the milliseconds it took, or fails.
//   x_probe stays WINDOW MS
//     Succeeds when WINDOW's pixels are in view at every look over MS
//     milliseconds; fails at the first look that finds them covered.
//   x_probe fight WINDOW SECONDS
//     A stand-in for another always-on-top window that raises itself
//     whenever it is covered, put over WINDOW. Prints how many times WINDOW
//     was raised over it in SECONDS; the second of each raise goes to the
//     standard error.
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kBackground = 0x282830;

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                    nullptr);
    xcb_atom_t a = XCB_ATOM_NONE;
    if (r) a = r->atom;
    std::free(r);
    return a;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

bool rect_of(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, Rect& out) {
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    auto* o = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    const bool ok = g && o;
    if (ok) out = {o->dst_x, o->dst_y, g->width, g->height};
    std::free(g);
    std::free(o);
    return ok;
}

// The share of the rectangle's on-screen pixels in the background colour.
double background_share(xcb_connection_t* c, const xcb_screen_t* s, const Rect& r) {
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int x1 = std::min<int>(s->width_in_pixels, r.x + r.w), y1 = std::min<int>(s->height_in_pixels, r.y + r.h);
    if (x1 <= x0 || y1 <= y0) return 0;
    auto* img =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, static_cast<std::int16_t>(x0),
                                          static_cast<std::int16_t>(y0), static_cast<std::uint16_t>(x1 - x0),
                                          static_cast<std::uint16_t>(y1 - y0), ~0u),
                            nullptr);
    if (!img) return 0;
    const int n = (x1 - x0) * (y1 - y0);
    const int len = xcb_get_image_data_length(img);
    double share = 0;
    if (img->depth == 24 && len >= n * 4) {  // 32 bits a pixel, rows unpadded at this width
        const std::uint8_t* data = xcb_get_image_data(img);
        int hits = 0;
        for (int i = 0; i < n; ++i) {
            std::uint32_t p;
            std::memcpy(&p, data + 4 * i, 4);
            if ((p & 0xffffff) == kBackground) ++hits;
        }
        share = static_cast<double>(hits) / n;
    }
    std::free(img);
    return share;
}

int shown(xcb_connection_t* c, const xcb_screen_t* s, xcb_window_t w, int ms) {
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(ms);
    Rect r;
    double share = 0;
    do {
        if (rect_of(c, s->root, w, r) && (share = background_share(c, s, r)) >= 0.5) {
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            std::printf("%lld\n", static_cast<long long>(took.count()));
            return 0;
        }
        // Observing another process's effect on the screen: poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < deadline);
    std::fprintf(stderr, "window 0x%x at %d,%d %dx%d not in view after %d ms (%.0f%% of its pixels shown)\n", w, r.x,
                 r.y, r.w, r.h, ms, share * 100);
    return 1;
}

int stays(xcb_connection_t* c, const xcb_screen_t* s, xcb_window_t w, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    Rect r;
    do {
        double share = 0;
        if (!rect_of(c, s->root, w, r) || (share = background_share(c, s, r)) < 0.5) {
            std::fprintf(stderr, "window 0x%x at %d,%d %dx%d covered again (%.0f%% of its pixels shown)\n", w, r.x,
                         r.y, r.w, r.h, share * 100);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    return 0;
}

std::vector<xcb_window_t> stacking(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list) {
    std::vector<xcb_window_t> out;
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 16384), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

// Whether `a` stands above `b` in the window manager's stacking list.
bool above(const std::vector<xcb_window_t>& list, xcb_window_t a, xcb_window_t b) {
    const auto ia = std::find(list.begin(), list.end(), a), ib = std::find(list.begin(), list.end(), b);
    return ia != list.end() && ib != list.end() && ia > ib;
}

int fight(xcb_connection_t* c, const xcb_screen_t* s, xcb_window_t word, int seconds) {
    const xcb_atom_t list = intern(c, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t state = intern(c, "_NET_WM_STATE"), state_above = intern(c, "_NET_WM_STATE_ABOVE");
    Rect r;
    if (!rect_of(c, s->root, word, r)) return 2;
    const std::uint32_t root_mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, s->root, XCB_CW_EVENT_MASK, &root_mask);
    // Wider than the word window on both sides, so it covers it wherever it stands.
    const xcb_window_t me = xcb_generate_id(c);
    const std::uint32_t values[] = {0x40a040};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, me, s->root, static_cast<std::int16_t>(r.x - 20),
                      static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.w + 40),
                      static_cast<std::uint16_t>(r.h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, me, state, XCB_ATOM_ATOM, 32, 1, &state_above);
    // Where the window manager honours the asked position.
    const std::uint32_t hints[18] = {1 | 2 | 4 | 8, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, me, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    xcb_map_window(c, me);
    xcb_flush(c);

    int raised = 0;
    bool on_top = false;
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        bool changed = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == list)
                changed = true;
            std::free(e);
        }
        if (changed || !on_top) {
            const std::vector<xcb_window_t> order = stacking(c, s->root, list);
            const bool below = above(order, word, me);
            // Counted only once this window has stood above the other.
            if (below && on_top) {
                ++raised;
                const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
                std::fprintf(stderr, "raised at %lld.%03lld s\n", static_cast<long long>(at / 1000),
                             static_cast<long long>(at % 1000));
            }
            on_top = above(order, me, word);
            if (below) {
                const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(c, me, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
                xcb_flush(c);
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        poll(&fd, 1, static_cast<int>(std::min<long long>(left, 100)));
    }
    std::printf("%d\n", raised);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: x_probe shown|stays WINDOW MS | fight WINDOW SECONDS\n");
        return 2;
    }
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c)) return 2;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number; ++i) xcb_screen_next(&it);
    const auto window = static_cast<xcb_window_t>(std::stoul(argv[2], nullptr, 0));
    const int n = std::atoi(argv[3]);
    const std::string mode = argv[1];
    const int status = mode == "shown"   ? shown(c, it.data, window, n)
                       : mode == "stays" ? stays(c, it.data, window, n)
                       : mode == "fight" ? fight(c, it.data, window, n)
                                         : 2;
    xcb_disconnect(c);
    return status;
}
