#include "platform/qt/desktop.h"

#include <cmath>
#include <cstdint>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include "platform/geometry.h"
#include "platform/qt/layer_shell_path.h"
#include "platform/qt/x11_connection.h"
#include "platform/wayland/layer_shell.h"
#include "platform/x11/font_dpi.h"
#include "platform/x11/properties.h"
#include "platform/x11/work_areas.h"

namespace lumivale::qt {

namespace {

ScreenRect to_rect(const QRect& r) {
    // QRect's right() and bottom() are inclusive.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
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
    // Where the word window is a layer surface, the compositor itself says
    // where its panels are.
    if (wayland::LayerShell* shell = layer_shell_path())
        if (std::optional<ScreenAreas> areas = shell->areas()) return areas;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const ScreenRect geometry = to_rect(screen->geometry());
    const double f = screen->devicePixelRatio();
    const std::int32_t ox = geometry.left, oy = geometry.top;
    const ScreenRect device{ox, oy, to_device(geometry.right, ox, f), to_device(geometry.bottom, oy, f)};
    const auto from_device_rect = [&](const ScreenRect& r) {
        return ScreenRect{from_device(r.left, ox, f), from_device(r.top, oy, f), from_device(r.right, ox, f),
                          from_device(r.bottom, oy, f)};
    };
    xcb_connection_t* c = x11_connection();
    ScreenAreas out{geometry, to_rect(screen->availableGeometry())};
    // With one monitor Qt reads the work area from the window manager's hints
    // each time they change. With several it reports each monitor whole, as
    // the one _NET_WORKAREA cannot be split among them: ask the desktop.
    if (screen->virtualSiblings().size() > 1) {
        if (const std::optional<X11Desktop> desktop = c ? x11::read_desktop(c, device) : std::nullopt)
            out.work_area = from_device_rect(primary_work_area(*desktop));
    } else if (std::optional<X11Desktop> desktop = c ? x11::read_desktop(c, device) : std::nullopt) {
        // Qt takes _NET_WORKAREA as it comes, cut to the screen. One that
        // cannot be right counts as none: the panels' own struts decide.
        if (desktop->work_area &&
            !believable_work_area(*desktop->work_area, desktop->root, device,
                                  desktop->struts ? *desktop->struts : std::vector<DockStrut>{})) {
            desktop->work_area.reset();
            desktop->monitor_work_areas.reset();
            out.work_area = from_device_rect(primary_work_area(*desktop));
        }
    }
    // What holds the panels' strips tells a panel that is a window from one
    // the shell draws over every window.
    if (c) {
        std::vector<DeskWindow>& windows = out.windows.emplace();
        for (const DeskWindow& w : x11::read_windows(c)) windows.push_back({from_device_rect(w.rect), w.dock});
    }
    return out;
}

namespace {

// Qt's own factor for the primary screen, which a DPI it follows changes.
double qt_factor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

constexpr double BASE_DPI = 96.0;  // what Qt takes without a setting

// The desktop's font DPI at start and now, with Qt's factor at start.
struct FontDpiState {
    double start_dpi = BASE_DPI, dpi = BASE_DPI, start_factor = 1.0;
};
FontDpiState font_dpi;

// The desktop's font DPI, watched from start: Qt took it once, when it
// started, and follows only a settings manager that was there then. The
// label's scale makes up the difference, so that the window comes out as a
// start at the new DPI would draw it.
class FontDpi final : public QAbstractNativeEventFilter {
public:
    FontDpi(xcb_connection_t* c, xcb_window_t root, int screen_number, std::function<void()> changed)
        : watch_(c, root, screen_number), changed_(std::move(changed)) {
        font_dpi.start_dpi = font_dpi.dpi = watch_.read().value_or(BASE_DPI);
        font_dpi.start_factor = qt_factor();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" && watch_.changed(static_cast<const xcb_generic_event_t*>(message))) {
            const double dpi = watch_.read().value_or(BASE_DPI);
            // The scale is worked out at the placement, after Qt has had
            // the event too and may have changed its own factor.
            if (dpi != font_dpi.dpi) {
                font_dpi.dpi = dpi;
                changed_();
            }
        }
        return false;  // Qt handles it as before
    }

private:
    x11::FontDpiWatch watch_;
    std::function<void()> changed_;
};

template <typename Filter>
void install(QObject* context, Filter* filter) {
    auto* app = QCoreApplication::instance();
    app->installNativeEventFilter(filter);
    QObject::connect(context, &QObject::destroyed, [filter] {
        if (auto* a = QCoreApplication::instance()) a->removeNativeEventFilter(filter);
        delete filter;
    });
}

// Root property changes that move the panels' room without any signal of
// Qt's: Qt reports no work area per monitor, so with several monitors a
// panel that comes, goes or moves shows only here.
class RootWatch final : public QAbstractNativeEventFilter {
public:
    RootWatch(xcb_connection_t* c, xcb_window_t root, std::function<void()> changed)
        : watch_(c, root), changed_(std::move(changed)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t" && watch_.changed(static_cast<const xcb_generic_event_t*>(message)))
            changed_();
        return false;  // Qt handles it as before
    }

private:
    x11::WorkAreaWatch watch_;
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
    // A layer surface learns of panels from the compositor, not from X.
    if (wayland::LayerShell* shell = layer_shell_path()) shell->watch(changed);
    QObject::connect(app, &QGuiApplication::screenAdded, context, [watch, changed](QScreen* screen) {
        watch(screen);
        changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, context, changed);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, context, changed);

    if (xcb_connection_t* c = x11_connection()) {
        if (const xcb_screen_t* screen = x11::first_screen(c)) {
            install(context, new RootWatch(c, screen->root, changed));
            install(context, new FontDpi(c, screen->root, 0, changed));
        }
    }
}

double label_scale() {
    const double now = qt_factor();
    if (!(now > 0) || font_dpi.dpi == font_dpi.start_dpi) return 1.0;
    return (font_dpi.dpi / font_dpi.start_dpi) * (font_dpi.start_factor / now);
}

}  // namespace lumivale::qt
