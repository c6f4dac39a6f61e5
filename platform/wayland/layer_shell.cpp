#include "platform/wayland/layer_shell.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <wayland-client.h>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-shell-client.h"
#include "common/guarded.h"
#include "platform/geometry.h"
#include "platform/qt/label_look.h"
#include "window/layer_geometry.h"

namespace lumivale::wayland {

namespace {

// linux/input-event-codes.h
// A listener with the handlers `fill` sets and every other one null. Newer
// protocol headers add events to a listener, which a compositor sends only
// to a binding of their version or later, never asked for here: the code
// then compiles the same with any header version, without a member left
// out of an initialiser.
template <class Listener, class Fill>
Listener listener_of(Fill fill) {
    Listener listener{};
    fill(listener);
    return listener;
}

constexpr std::uint32_t BUTTON_LEFT = 0x110;
constexpr std::uint32_t BUTTON_RIGHT = 0x111;

// A compositor that keeps the program waiting longer than this is taken
// for one that will not answer: the UI thread never hangs on it.
constexpr std::chrono::milliseconds ANSWER_TIME{1000};

// Far beyond any output: the compositor slides the popup back onto it.
constexpr std::int32_t FAR_AWAY = -(1 << 20);

// Pictures of the word window kept at once: the one shown and those the
// compositor may still be reading.
constexpr std::size_t MAX_BUFFERS = 3;

// Scales past this are no output's; a picture stays a few megabytes at most.
constexpr int MAX_SCALE = 8;

// wl_surface.preferred_buffer_scale came with wl_surface 6; older headers
// know the output's scale only.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr std::uint32_t COMPOSITOR_VERSION = 6;
#else
constexpr std::uint32_t COMPOSITOR_VERSION = 4;
#endif

// The word's label: a QLabel that is never shown, so that size and look are
// the toolkit's own, measured and drawn into the surface's buffer.
class Label final : public TextLabel {
public:
    explicit Label(const LabelSetup& setup) : label_(std::make_unique<QLabel>()) {
        qt::make_plain_line(label_.get());
        qt::set_colours(label_.get(), setup.background, setup.foreground);
        set_font(setup.family, setup.points);
        set_padding(setup.pad_x, setup.pad_y);
        set_text(setup.text);
    }

    void set_text(const std::string& text) override { label_->setText(QString::fromStdString(text)); }
    void set_font(const std::string& family, int points) override { qt::set_label_font(label_.get(), family, points); }
    void set_padding(int pad_x, int pad_y) override { label_->setContentsMargins(pad_x, pad_y, pad_x, pad_y); }
    void on_left_press(std::function<void()> handler) override { left = std::move(handler); }
    void on_right_press(std::function<void(ScreenPoint)> handler) override { right = std::move(handler); }

    Size size_hint() {
        label_->ensurePolished();
        const QSize hint = label_->sizeHint();
        return {hint.width(), hint.height()};
    }
    // Draws at the image's device pixel ratio into `logical`'s size.
    void draw(QImage& image, const QColor& background, Size logical) {
        // Every pixel anew: nothing of the word before stays.
        image.fill(background);
        label_->resize(logical.width, logical.height);
        label_->render(&image);
    }

    std::function<void()> left;
    std::function<void(ScreenPoint)> right;

private:
    std::unique_ptr<QLabel> label_;
};

class Connection;

// One shared-memory picture of the window; freed once the compositor has
// let go of it and a newer one stands.
struct Buffer {
    wl_buffer* buffer = nullptr;
    void* data = nullptr;
    std::size_t bytes = 0;
    bool busy = false;

    ~Buffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (data) munmap(data, bytes);
    }
};

class LayerWindow;
struct Probe;

// An output and the integer scale it announced.
struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    ~Output() {
        if (output) wl_output_destroy(output);
    }
};

class Connection final : public LayerShell {
public:
    static Connection* open();
    ~Connection() override;

    std::optional<ScreenAreas> areas() override;
    std::unique_ptr<WordWindow> create_window() override;
    void watch(std::function<void()> changed) override;

    // Reads and dispatches events until `done` holds; false when the
    // compositor stays silent for ANSWER_TIME or the connection is lost.
    bool wait_for(const std::function<bool()>& done);
    void flush() {
        if (!lost_ && wl_display_flush(display_) < 0 && errno != EAGAIN) lose();
    }
    bool lost() const { return lost_; }
    // The areas of the last probe, probing when there was none.
    std::optional<ScreenAreas> last_areas() { return last_areas_ ? last_areas_ : areas(); }

    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layers = nullptr;
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractional = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<LayerWindow*> windows;

    Output* output_of(const wl_output* o) {
        for (const auto& out : outputs)
            if (out->output == o) return out.get();
        return nullptr;
    }
    // A scale of an output changed, or an output went: the windows draw
    // again where their scale follows.
    void scales_changed();

private:
    Connection() = default;
    void lose();
    void readable();

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void global_remove(void* data, wl_registry* registry, std::uint32_t name);
    static void pointer_button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                               std::uint32_t state);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    xdg_wm_base* wm_base_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool lost_ = false;
    std::optional<ScreenAreas> last_areas_;
    std::unique_ptr<Probe> watch_;
    wl_surface* pointer_surface_ = nullptr;
    double pointer_x_ = 0, pointer_y_ = 0;
};

class LayerWindow final : public WordWindow {
public:
    explicit LayerWindow(Connection& connection) : c_(connection) { c_.windows.push_back(this); }
    ~LayerWindow() override {
        std::erase(c_.windows, this);
        drop_surface();
        c_.flush();
    }

    // A layer surface has neither decorations nor a window manager's stack:
    // the layer it is put in keeps it above the windows.
    void set_undecorated() override {}
    void set_topmost() override {}
    void set_background(const std::string& colour) override { background_ = QColor(QString::fromStdString(colour)); }

    TextLabel& create_label(const LabelSetup& setup) override {
        label_ = std::make_unique<Label>(setup);
        return *label_;
    }

    Size fitted_size() override { return label_ ? label_->size_hint() : Size{}; }

    void place(int x, int y, Size size) override {
        if (c_.lost() || size.width <= 0 || size.height <= 0) return;
        const std::optional<ScreenAreas> areas = c_.last_areas();
        if (!areas) return;
        // A surface the compositor has closed (its output went away) is made anew.
        if (closed_) drop_surface();
        if (!layer_) make_surface();
        const LayerGeometry g = layer_geometry(*areas, x, y, size);
        zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(size.width),
                                       static_cast<std::uint32_t>(size.height));
        zwlr_layer_surface_v1_set_anchor(layer_, g.anchor);
        zwlr_layer_surface_v1_set_exclusive_zone(layer_, g.exclusive_zone);
        zwlr_layer_surface_v1_set_margin(layer_, g.margin_top, g.margin_right, g.margin_bottom, g.margin_left);
        if (!configured_) {
            // The first commit carries no buffer; the compositor answers with
            // a configure, and only then may the surface be drawn.
            wl_surface_commit(surface_);
            if (!c_.wait_for([this] { return configured_ || closed_; }) || !configured_) {
                drop_surface();
                return;
            }
        }
        x_ = x;
        y_ = y;
        size_ = size;
        show();
    }

    void hide() override {
        // Unmapped with its surface; the next placement makes a new one.
        if (!surface_) return;
        drop_surface();
        c_.flush();
    }

    // The scale the compositor asked for, or the output's, changed: the same
    // word drawn again at it, later, never inside the compositor's event.
    void rescale() {
        if (!surface_ || !configured_ || size_.width <= 0 || drawn_scale_ == scale()) return;
        QMetaObject::invokeMethod(
            &context_, [this] { show(); }, Qt::QueuedConnection);
    }

    // An output that goes away is no longer one the surface is on.
    void forget(const Output* output) { std::erase(entered_, output); }

    bool owns(wl_surface* surface) const { return surface && surface == surface_; }

    // The pictures' scale: the fractional one where the compositor gives it
    // (drawn through a viewport), else the buffer scale it prefers, else the
    // largest of the outputs the surface is on, or of the one output there
    // is before the surface is on any.
    double scale() const {
        if (fraction_ > 0) return std::clamp(fraction_ / 120.0, 1.0 / 120, double{MAX_SCALE});
        int s = preferred_;
        if (s <= 0)
            for (const Output* o : entered_) s = std::max(s, o->scale);
        if (s <= 0 && c_.outputs.size() == 1) s = c_.outputs.front()->scale;
        return std::clamp(s, 1, MAX_SCALE);
    }

    // Runs after the compositor's event has been dispatched, never inside it:
    // a handler may open a menu with a loop of its own.
    void pressed(std::uint32_t button, double sx, double sy) {
        if (!label_) return;
        const int gx = x_ + static_cast<int>(sx), gy = y_ + static_cast<int>(sy);
        QMetaObject::invokeMethod(
            &context_,
            [this, button, gx, gy] {
                // Nothing may escape into Qt's event dispatch.
                if (button == BUTTON_LEFT && label_->left)
                    guarded(label_->left);
                else if (button == BUTTON_RIGHT && label_->right)
                    guarded([&] { label_->right(ScreenPoint{gx, gy}); });
            },
            Qt::QueuedConnection);
    }

private:
    void make_surface() {
        surface_ = wl_compositor_create_surface(c_.compositor);
        static const wl_surface_listener surface_listener{
            .enter =
                [](void* data, wl_surface*, wl_output* output) {
                    auto* w = static_cast<LayerWindow*>(data);
                    if (Output* o = w->c_.output_of(output);
                        o && std::find(w->entered_.begin(), w->entered_.end(), o) == w->entered_.end())
                        w->entered_.push_back(o);
                    w->rescale();
                },
            .leave =
                [](void* data, wl_surface*, wl_output* output) {
                    auto* w = static_cast<LayerWindow*>(data);
                    std::erase(w->entered_, w->c_.output_of(output));
                    w->rescale();
                },
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
            .preferred_buffer_scale =
                [](void* data, wl_surface*, std::int32_t factor) {
                    auto* w = static_cast<LayerWindow*>(data);
                    w->preferred_ = factor;
                    w->rescale();
                },
            .preferred_buffer_transform = [](void*, wl_surface*, std::uint32_t){},
#endif
        };
        wl_surface_add_listener(surface_, &surface_listener, this);
        if (c_.fractional && c_.viewporter) {
            viewport_ = wp_viewporter_get_viewport(c_.viewporter, surface_);
            fraction_scale_ = wp_fractional_scale_manager_v1_get_fractional_scale(c_.fractional, surface_);
            static const wp_fractional_scale_v1_listener fraction_listener{
                .preferred_scale =
                    [](void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
                        auto* w = static_cast<LayerWindow*>(data);
                        w->fraction_ = static_cast<int>(std::min<std::uint32_t>(scale, 120 * MAX_SCALE));
                        w->rescale();
                    },
            };
            wp_fractional_scale_v1_add_listener(fraction_scale_, &fraction_listener, this);
        }
        layer_ = zwlr_layer_shell_v1_get_layer_surface(c_.layers, surface_, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_TOP,
                                                       "lumivale");
        // It never takes the keyboard: the user's typing stays where it is.
        zwlr_layer_surface_v1_set_keyboard_interactivity(layer_,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        static const zwlr_layer_surface_v1_listener listener{
            .configure =
                [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t, std::uint32_t) {
                    zwlr_layer_surface_v1_ack_configure(layer, serial);
                    static_cast<LayerWindow*>(data)->configured_ = true;
                },
            .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<LayerWindow*>(data)->closed_ = true; },
        };
        zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
        configured_ = closed_ = false;
    }

    void drop_surface() {
        // Its buffers go with it; a new surface starts from nothing.
        buffers_.clear();
        if (fraction_scale_) wp_fractional_scale_v1_destroy(fraction_scale_);
        if (viewport_) wp_viewport_destroy(viewport_);
        if (layer_) zwlr_layer_surface_v1_destroy(layer_);
        if (surface_) wl_surface_destroy(surface_);
        fraction_scale_ = nullptr;
        viewport_ = nullptr;
        layer_ = nullptr;
        surface_ = nullptr;
        configured_ = closed_ = false;
        entered_.clear();
        preferred_ = fraction_ = 0;
        drawn_scale_ = 0;
    }

    // The word at the current scale, attached and committed.
    void show() {
        if (!surface_ || !configured_ || c_.lost()) return;
        const double f = scale();
        // Through a viewport the picture has the pixels of the output and the
        // surface its logical size; else a whole multiple of it.
        const Size pixels{static_cast<int>(std::lround(size_.width * f)),
                          static_cast<int>(std::lround(size_.height * f))};
        Buffer* buffer = draw(pixels, f);
        if (!buffer) return;
        if (viewport_) {
            wp_viewport_set_destination(viewport_, size_.width, size_.height);
            wl_surface_set_buffer_scale(surface_, 1);
        } else {
            wl_surface_set_buffer_scale(surface_, static_cast<std::int32_t>(f));
        }
        wl_surface_attach(surface_, buffer->buffer, 0, 0);
        wl_surface_damage(surface_, 0, 0, size_.width, size_.height);
        wl_surface_commit(surface_);
        buffer->busy = true;
        drawn_scale_ = f;
        c_.flush();
    }

    Buffer* draw(Size size, double ratio) {
        if (!label_ || size.width <= 0 || size.height <= 0) return nullptr;
        const int stride = size.width * 4;
        auto buffer = std::make_unique<Buffer>();
        buffer->bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height);
        const int fd = memfd_create("lumivale-word", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        if (ftruncate(fd, static_cast<off_t>(buffer->bytes)) != 0) {
            close(fd);
            return nullptr;
        }
        void* data = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        buffer->data = data;
        wl_shm_pool* pool = wl_shm_create_pool(c_.shm, fd, static_cast<std::int32_t>(buffer->bytes));
        buffer->buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, stride, WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
        close(fd);
        // ARGB8888 is Qt's premultiplied ARGB32 on a little-endian machine.
        QImage image(static_cast<uchar*>(data), size.width, size.height, stride, QImage::Format_ARGB32_Premultiplied);
        // Qt draws the label's logical size into the picture's pixels.
        image.setDevicePixelRatio(ratio);
        label_->draw(image, background_, size_);

        static const wl_buffer_listener listener{.release = [](void* data, wl_buffer*) {
            auto* b = static_cast<Buffer*>(data);
            b->busy = false;
        }};
        wl_buffer_add_listener(buffer->buffer, &listener, buffer.get());
        // Pictures the compositor no longer holds are freed; the new one stays.
        std::erase_if(buffers_, [](const std::unique_ptr<Buffer>& b) { return !b->busy; });
        // A compositor that never lets go of them cannot fill the memory.
        if (buffers_.size() >= MAX_BUFFERS) buffers_.erase(buffers_.begin());
        buffers_.push_back(std::move(buffer));
        return buffers_.back().get();
    }

    Connection& c_;
    std::unique_ptr<Label> label_;
    QColor background_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    bool configured_ = false;
    bool closed_ = false;
    int x_ = 0, y_ = 0;
    Size size_;  // logical
    std::vector<const Output*> entered_;
    int preferred_ = 0;  // the compositor's buffer scale; 0 while it gave none
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fraction_scale_ = nullptr;
    int fraction_ = 0;  // in 120ths; 0 while the compositor gave none
    double drawn_scale_ = 0;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    QObject context_;  // queued presses die with the window
};

// A surface for a probe: nothing reaches it, no pointer, no keyboard.
wl_surface* input_free_surface(wl_compositor* compositor) {
    wl_surface* surface = wl_compositor_create_surface(compositor);
    wl_region* none = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(surface, none);
    wl_region_destroy(none);
    return surface;
}

// A surface anchored to all four edges, never drawn: its configure says how
// much of the output the panels leave it (exclusive zone 0) or the whole
// output (-1).
struct Probe {
    Probe(Connection& c, std::int32_t zone) {
        surface = input_free_surface(c.compositor);
        layer = zwlr_layer_shell_v1_get_layer_surface(c.layers, surface, nullptr,
                                                      ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "lumivale-probe");
        zwlr_layer_surface_v1_set_size(layer, 0, 0);
        zwlr_layer_surface_v1_set_anchor(layer, LAYER_ANCHOR_TOP | LAYER_ANCHOR_BOTTOM | LAYER_ANCHOR_LEFT |
                                                    LAYER_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(layer, zone);
        zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        static const zwlr_layer_surface_v1_listener listener{
            .configure =
                [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t w, std::uint32_t h) {
                    zwlr_layer_surface_v1_ack_configure(layer, serial);
                    auto* p = static_cast<Probe*>(data);
                    // Sizes past the int range are no output's.
                    const Size size{static_cast<int>(std::min<std::uint32_t>(w, 1u << 30)),
                                    static_cast<int>(std::min<std::uint32_t>(h, 1u << 30))};
                    if (p->answered && size != p->size && p->changed) p->changed();
                    p->size = size;
                    p->answered = true;
                },
            .closed =
                [](void* data, zwlr_layer_surface_v1*) {
                    auto* p = static_cast<Probe*>(data);
                    p->answered = p->closed = true;
                },
        };
        zwlr_layer_surface_v1_add_listener(layer, &listener, this);
        wl_surface_commit(surface);
    }
    ~Probe() {
        zwlr_layer_surface_v1_destroy(layer);
        wl_surface_destroy(surface);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    bool answered = false;
    bool closed = false;  // its output went away
    Size size;
    std::function<void()> changed;  // a later configure with another size
};

// A popup of the free room's probe, asked to stand far above and left of
// it and allowed to slide: the compositor keeps popups on the output, so
// where it puts this one tells where the free room starts.
struct OriginProbe {
    OriginProbe(Connection& c, xdg_wm_base* wm_base, Probe& parent) {
        xdg_positioner* positioner = xdg_wm_base_create_positioner(wm_base);
        xdg_positioner_set_size(positioner, 1, 1);
        xdg_positioner_set_anchor_rect(positioner, 0, 0, 1, 1);
        xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
        xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_TOP_LEFT);
        xdg_positioner_set_offset(positioner, FAR_AWAY, FAR_AWAY);
        xdg_positioner_set_constraint_adjustment(
            positioner, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
        surface = input_free_surface(c.compositor);
        xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
        static const xdg_surface_listener surface_listener{
            .configure = [](void*, xdg_surface* s, std::uint32_t serial) { xdg_surface_ack_configure(s, serial); },
        };
        xdg_surface_add_listener(xdg, &surface_listener, this);
        popup = xdg_surface_get_popup(xdg, nullptr, positioner);
        // xdg_wm_base is bound at version 1: no event of a later one comes.
        static const auto popup_listener = listener_of<xdg_popup_listener>([](xdg_popup_listener& l) {
            l.configure = [](void* data, xdg_popup*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) {
                auto* p = static_cast<OriginProbe*>(data);
                p->at = {x, y};
                p->answered = true;
            };
            l.popup_done = [](void* data, xdg_popup*) { static_cast<OriginProbe*>(data)->answered = true; };
        });
        xdg_popup_add_listener(popup, &popup_listener, this);
        zwlr_layer_surface_v1_get_popup(parent.layer, popup);
        xdg_positioner_destroy(positioner);
        wl_surface_commit(surface);
    }
    ~OriginProbe() {
        xdg_popup_destroy(popup);
        xdg_surface_destroy(xdg);
        wl_surface_destroy(surface);
    }
    OriginProbe(const OriginProbe&) = delete;
    OriginProbe& operator=(const OriginProbe&) = delete;

    wl_surface* surface = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_popup* popup = nullptr;
    bool answered = false;
    std::optional<std::pair<int, int>> at;
};

Connection* Connection::open() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<Connection> c(new Connection());
    c->display_ = display;
    c->registry_ = wl_display_get_registry(display);
    static const wl_registry_listener listener{.global = &Connection::global,
                                               .global_remove = &Connection::global_remove};
    wl_registry_add_listener(c->registry_, &listener, c.get());
    bool synced = false;
    wl_callback* sync = wl_display_sync(display);
    static const wl_callback_listener done{
        .done = [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(sync, &done, &synced);
    const bool answered = c->wait_for([&synced] { return synced; });
    wl_callback_destroy(sync);
    if (!answered || !c->compositor || !c->shm || !c->layers) return nullptr;
    c->notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display), QSocketNotifier::Read);
    QObject::connect(c->notifier_.get(), &QSocketNotifier::activated, c->notifier_.get(),
                     [raw = c.get()] { raw->readable(); });
    return c.release();
}

Connection::~Connection() {
    watch_.reset();
    notifier_.reset();
    if (pointer_) wl_pointer_destroy(pointer_);
    if (seat_) wl_seat_destroy(seat_);
    outputs.clear();
    if (fractional) wp_fractional_scale_manager_v1_destroy(fractional);
    if (viewporter) wp_viewporter_destroy(viewporter);
    if (wm_base_) xdg_wm_base_destroy(wm_base_);
    if (layers) zwlr_layer_shell_v1_destroy(layers);
    if (shm) wl_shm_destroy(shm);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void Connection::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                        std::uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    const auto bind = [&](const wl_interface* wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, wanted, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !c->compositor) {
        c->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, COMPOSITOR_VERSION));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
        auto out = std::make_unique<Output>();
        out->name = name;
        out->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        static const wl_output_listener listener{
            .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           const char*, const char*, std::int32_t) {},
            .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
            .done = [](void* data, wl_output*) { static_cast<Connection*>(data)->scales_changed(); },
            .scale =
                [](void* data, wl_output* o, std::int32_t factor) {
                    if (Output* out = static_cast<Connection*>(data)->output_of(o))
                        out->scale = std::clamp(factor, 1, MAX_SCALE);
                },
            .name = [](void*, wl_output*, const char*) {},
            .description = [](void*, wl_output*, const char*) {},
        };
        wl_output_add_listener(out->output, &listener, c);
        c->outputs.push_back(std::move(out));
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !c->viewporter) {
        c->viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 && !c->fractional) {
        c->fractional =
            static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !c->shm) {
        c->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !c->layers) {
        c->layers = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 3));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !c->wm_base_) {
        c->wm_base_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        static const xdg_wm_base_listener ping{
            .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }};
        xdg_wm_base_add_listener(c->wm_base_, &ping, c);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !c->seat_) {
        c->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 3));
        static const auto seat = listener_of<wl_seat_listener>([](wl_seat_listener& seat) {
            seat.capabilities = [](void* data, wl_seat* s, std::uint32_t caps) {
                auto* c = static_cast<Connection*>(data);
                const bool has = caps & WL_SEAT_CAPABILITY_POINTER;
                if (has && !c->pointer_) {
                    c->pointer_ = wl_seat_get_pointer(s);
                    // Bound at version 3 (with the seat): the events of
                    // version 5 and later never come.
                    static const auto pointer = listener_of<wl_pointer_listener>([](wl_pointer_listener& l) {
                        l.enter = [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                                     wl_fixed_t y) {
                            auto* c = static_cast<Connection*>(data);
                            c->pointer_surface_ = surface;
                            c->pointer_x_ = wl_fixed_to_double(x);
                            c->pointer_y_ = wl_fixed_to_double(y);
                        };
                        l.leave = [](void* data, wl_pointer*, std::uint32_t, wl_surface*) {
                            static_cast<Connection*>(data)->pointer_surface_ = nullptr;
                        };
                        l.motion = [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
                            auto* c = static_cast<Connection*>(data);
                            c->pointer_x_ = wl_fixed_to_double(x);
                            c->pointer_y_ = wl_fixed_to_double(y);
                        };
                        l.button = &Connection::pointer_button;
                        l.axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {};
                    });
                    wl_pointer_add_listener(c->pointer_, &pointer, c);
                } else if (!has && c->pointer_) {
                    wl_pointer_destroy(c->pointer_);
                    c->pointer_ = nullptr;
                    c->pointer_surface_ = nullptr;
                }
            };
            seat.name = [](void*, wl_seat*, const char*) {};
        });
        wl_seat_add_listener(c->seat_, &seat, c);
    }
}

void Connection::global_remove(void* data, wl_registry*, std::uint32_t name) {
    auto* c = static_cast<Connection*>(data);
    const auto gone = std::find_if(c->outputs.begin(), c->outputs.end(),
                                   [name](const std::unique_ptr<Output>& o) { return o->name == name; });
    if (gone == c->outputs.end()) return;
    for (LayerWindow* w : c->windows) w->forget(gone->get());
    c->outputs.erase(gone);
    c->scales_changed();
}

void Connection::scales_changed() {
    for (LayerWindow* w : windows) w->rescale();
}

void Connection::pointer_button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                                std::uint32_t state) {
    auto* c = static_cast<Connection*>(data);
    if (state != WL_POINTER_BUTTON_STATE_PRESSED || (button != BUTTON_LEFT && button != BUTTON_RIGHT)) return;
    for (LayerWindow* w : c->windows)
        if (w->owns(c->pointer_surface_)) w->pressed(button, c->pointer_x_, c->pointer_y_);
}

bool Connection::wait_for(const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + ANSWER_TIME;
    while (!lost_) {
        if (wl_display_dispatch_pending(display_) < 0) break;
        if (done()) return true;
        if (wl_display_prepare_read(display_) != 0) continue;  // more queued: dispatch them first
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        const int ready = left > 0 ? poll(&fd, 1, static_cast<int>(left)) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display_);
            if (ready < 0 && errno == EINTR) continue;
            return false;  // silent: the connection stays for the next try
        }
        if (wl_display_read_events(display_) < 0) break;
    }
    lose();
    return false;
}

void Connection::readable() {
    if (lost_) return;
    if (wl_display_prepare_read(display_) == 0 && wl_display_read_events(display_) < 0) {
        lose();
        return;
    }
    if (wl_display_dispatch_pending(display_) < 0) {
        lose();
        return;
    }
    flush();
}

void Connection::lose() {
    // The compositor is gone or refused a request: nothing more is sent.
    lost_ = true;
    if (notifier_) notifier_->setEnabled(false);
}

std::optional<ScreenAreas> Connection::areas() {
    if (lost_) return std::nullopt;
    if (watch_ && watch_->closed) {
        // The watch's output went away: it watches the one the compositor picks now.
        std::function<void()> changed = std::move(watch_->changed);
        watch_.reset();
        watch(std::move(changed));
    }
    Probe free_room(*this, 0), output(*this, -1);
    if (!wait_for([&] { return free_room.answered && output.answered; })) return std::nullopt;
    LayerProbe probe{output.size, free_room.size, std::nullopt};
    if (wm_base_) {
        OriginProbe origin(*this, wm_base_, free_room);
        if (wait_for([&] { return origin.answered; }) && origin.at)
            probe.free_origin = std::pair{-origin.at->first, -origin.at->second};
    }
    if (lost_) return std::nullopt;
    flush();
    last_areas_ = layer_areas(probe);
    return last_areas_;
}

void Connection::watch(std::function<void()> changed) {
    if (lost_ || !changed) return;
    // A probe that stays: the compositor configures it again whenever a
    // panel takes or gives back room. The handler only asks for a
    // placement later, never inside the dispatch.
    watch_ = std::make_unique<Probe>(*this, 0);
    watch_->changed = std::move(changed);
    flush();
}

std::unique_ptr<WordWindow> Connection::create_window() {
    if (lost_) return nullptr;
    return std::make_unique<LayerWindow>(*this);
}

}  // namespace

}  // namespace lumivale::wayland

extern "C" __attribute__((visibility("default"))) lumivale::wayland::LayerShell* lumivale_layer_shell_connect() {
    return lumivale::guarded([] { return lumivale::wayland::Connection::open(); },
                             static_cast<lumivale::wayland::LayerShell*>(nullptr));
}
