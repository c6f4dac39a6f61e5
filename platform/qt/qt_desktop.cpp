#include "platform/qt/qt_desktop.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include "window/work_area.h"

namespace lumivale {

namespace {

ScreenRect to_rect(const QRect& r) {
    // QRect's right() and bottom() are inclusive.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

xcb_connection_t* x11_connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_screen_t* x11_root_screen(xcb_connection_t* c) {
    // Qt's screens all lie on the default X screen, the first.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data : nullptr;
}

std::vector<xcb_atom_t> intern_all(xcb_connection_t* c, const std::vector<std::string>& names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const std::string& name : names)
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
    std::vector<xcb_atom_t> atoms;
    for (const auto& cookie : cookies) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
        atoms.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
        std::free(reply);
    }
    return atoms;
}

xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096);
}

// A property's 32-bit values; nullopt when the window does not have it.
std::optional<std::vector<std::uint32_t>> values(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return std::nullopt;
    std::optional<std::vector<std::uint32_t>> out;
    if (reply->format == 32 && reply->type != XCB_ATOM_NONE) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        out.emplace(v, v + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

ScreenRect xywh(const std::uint32_t* v) {
    const auto i = [](std::uint32_t n) { return static_cast<std::int32_t>(n); };
    return {i(v[0]), i(v[1]), static_cast<std::int32_t>(std::int64_t{i(v[0])} + v[2]),
            static_cast<std::int32_t>(std::int64_t{i(v[1])} + v[3])};
}

// What the X desktop publishes about the room left on `primary` (device
// pixels); nullopt when there is no X connection.
std::optional<X11Desktop> read_x11_desktop(const ScreenRect& primary) {
    xcb_connection_t* c = x11_connection();
    if (!c) return std::nullopt;
    const xcb_screen_t* screen = x11_root_screen(c);
    if (!screen) return std::nullopt;
    const xcb_window_t root = screen->root;
    const std::vector<xcb_atom_t> atoms =
        intern_all(c, {"_NET_CURRENT_DESKTOP", "_NET_CLIENT_LIST", "_NET_WORKAREA", "_NET_WM_STRUT_PARTIAL",
                       "_NET_WM_STRUT"});
    const xcb_atom_t current_desktop = atoms[0], client_list = atoms[1], net_workarea = atoms[2],
                     strut_partial = atoms[3], strut = atoms[4];

    X11Desktop d;
    d.root = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
    d.primary = primary;
    const auto desktop_values = values(c, ask(c, root, current_desktop));
    const std::uint32_t desktop = desktop_values && !desktop_values->empty() ? desktop_values->front() : 0;

    const xcb_atom_t gtk_areas = intern_all(c, {"_GTK_WORKAREAS_D" + std::to_string(desktop)})[0];
    const auto areas_cookie = ask(c, root, gtk_areas);
    const auto clients_cookie = ask(c, root, client_list);
    const auto workarea_cookie = ask(c, root, net_workarea);

    if (const auto areas = values(c, areas_cookie)) {
        std::vector<ScreenRect>& out = d.monitor_work_areas.emplace();
        for (std::size_t i = 0; i + 4 <= areas->size(); i += 4) out.push_back(xywh(areas->data() + i));
    }
    if (const auto clients = values(c, clients_cookie)) {
        // All the questions first, then the answers: one round trip in all.
        std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
        for (const std::uint32_t window : *clients)
            cookies.emplace_back(ask(c, window, strut_partial), ask(c, window, strut));
        std::vector<DockStrut>& struts = d.struts.emplace();
        for (const auto& [partial_cookie, full_cookie] : cookies) {
            const auto partial = values(c, partial_cookie);
            const auto full = values(c, full_cookie);
            if (partial && partial->size() >= 12) {
                const auto& v = *partial;
                struts.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]});
            } else if (full && full->size() >= 4) {
                struts.push_back(full_length_strut((*full)[0], (*full)[1], (*full)[2], (*full)[3]));
            }
        }
    }
    if (const auto workarea = values(c, workarea_cookie); workarea && workarea->size() >= 4 * (desktop + 1))
        d.work_area = xywh(workarea->data() + 4 * desktop);
    return d;
}

// Qt gives a screen's geometry in its own pixels: the top-left corner as the
// device has it and the size divided by the scale factor; positions on the
// screen scale about that corner.
std::int32_t to_device(std::int32_t v, std::int32_t origin, double factor) {
    return static_cast<std::int32_t>(std::lround(origin + (v - origin) * factor));
}
std::int32_t from_device(std::int32_t v, std::int32_t origin, double factor) {
    return static_cast<std::int32_t>(std::lround(origin + (v - origin) / factor));
}

}  // namespace

std::optional<ScreenAreas> QtDesktopQuery::primary_screen() {
    if (!QGuiApplication::instance()) return std::nullopt;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const ScreenRect geometry = to_rect(screen->geometry());
    // With one monitor Qt reads the work area from the window manager's hints
    // each time they change. With several it reports each monitor whole, as
    // the one _NET_WORKAREA cannot be split among them: ask the desktop.
    if (screen->virtualSiblings().size() > 1) {
        const double f = screen->devicePixelRatio();
        const std::int32_t ox = geometry.left, oy = geometry.top;
        const ScreenRect device{ox, oy, to_device(geometry.right, ox, f), to_device(geometry.bottom, oy, f)};
        if (const std::optional<X11Desktop> desktop = read_x11_desktop(device)) {
            const ScreenRect w = primary_work_area(*desktop);
            return ScreenAreas{geometry, {from_device(w.left, ox, f), from_device(w.top, oy, f),
                                          from_device(w.right, ox, f), from_device(w.bottom, oy, f)}};
        }
    }
    return ScreenAreas{geometry, to_rect(screen->availableGeometry())};
}

namespace {

// Root property changes that move the panels' room without any signal of
// Qt's: Qt reports no work area per monitor, so with several monitors a
// panel that comes, goes or moves shows only here.
class RootWatch final : public QAbstractNativeEventFilter {
public:
    RootWatch(xcb_connection_t* c, xcb_window_t root, std::function<void()> changed)
        : root_(root), changed_(std::move(changed)) {
        std::vector<std::string> names{"_NET_WORKAREA", "_NET_CLIENT_LIST", "_NET_CURRENT_DESKTOP"};
        for (int n = 0; n < 32; ++n) names.push_back("_GTK_WORKAREAS_D" + std::to_string(n));
        atoms_ = intern_all(c, names);
        // Qt listens to the root's properties already; add to its mask, never replace it.
        if (xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr)) {
            const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
            std::free(attributes);
            xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(c);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        if (notify->window != root_) return false;
        for (const xcb_atom_t atom : atoms_)
            if (atom != XCB_ATOM_NONE && atom == notify->atom) {
                changed_();
                break;
            }
        return false;  // Qt handles it as before
    }

private:
    xcb_window_t root_;
    std::vector<xcb_atom_t> atoms_;
    std::function<void()> changed_;
};

}  // namespace

void watch_screens(QObject* context, std::function<void()> handler) {
    auto* app = qGuiApp;
    if (!app || !context) return;
    // A panel that starts sets several properties in a row, and a monitor
    // switch moves several screens: one placement for the burst.
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, context, [handler = std::move(handler)] { handler(); });
    const auto changed = [timer = QPointer<QTimer>(timer)] {
        if (timer) timer->start();
    };
    const auto watch = [context, changed](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, changed);
        QObject::connect(screen, &QScreen::availableGeometryChanged, context, changed);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(app, &QGuiApplication::screenAdded, context, [watch, changed](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, context, changed);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, context, changed);

    if (xcb_connection_t* c = x11_connection()) {
        if (const xcb_screen_t* screen = x11_root_screen(c)) {
            auto* filter = new RootWatch(c, screen->root, changed);
            app->installNativeEventFilter(filter);
            QObject::connect(context, &QObject::destroyed, [filter] {
                if (auto* a = QCoreApplication::instance()) a->removeNativeEventFilter(filter);
                delete filter;
            });
        }
    }
}

}  // namespace lumivale
