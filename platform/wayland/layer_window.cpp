// The word window's layer surface: its events, its placement and its
// pictures.
#include "platform/wayland/layer_window.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QString>

#include "common/guarded.h"
#include "platform/desktop_query.h"
#include "platform/geometry.h"
#include "platform/qt/label_look.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/shm_buffer.h"
#include "window/layer_geometry.h"

namespace lumivale::wayland {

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
    void set_font(const std::string& family, int points) override {
        qt::set_label_font(label_.get(), family, points);
    }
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

namespace {

// Pictures of the word window kept at once: the one shown and those the
// compositor may still be reading.
constexpr std::size_t MAX_BUFFERS = 3;

void surface_enter(void* data, wl_surface*, wl_output* output) {
    auto* w = static_cast<LayerWindow*>(data);
    if (Output* o = w->c.output_of(output);
        o && std::find(w->entered.begin(), w->entered.end(), o) == w->entered.end())
        w->entered.push_back(o);
    w->rescale();
}

void surface_leave(void* data, wl_surface*, wl_output* output) {
    auto* w = static_cast<LayerWindow*>(data);
    std::erase(w->entered, w->c.output_of(output));
    w->rescale();
}

#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
void surface_preferred_buffer_scale(void* data, wl_surface*, std::int32_t factor) {
    auto* w = static_cast<LayerWindow*>(data);
    w->preferred = factor;
    w->rescale();
}

void surface_preferred_buffer_transform(void*, wl_surface*, std::uint32_t) {}
#endif

const wl_surface_listener surface_listener = {
    .enter = surface_enter,
    .leave = surface_leave,
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    .preferred_buffer_scale = surface_preferred_buffer_scale,
    .preferred_buffer_transform = surface_preferred_buffer_transform,
#endif
};

void fractional_scale_preferred_scale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    auto* w = static_cast<LayerWindow*>(data);
    w->fraction = static_cast<int>(std::min<std::uint32_t>(scale, 120 * MAX_SCALE));
    w->rescale();
}

const wp_fractional_scale_v1_listener fractional_scale_listener = {
    .preferred_scale = fractional_scale_preferred_scale,
};

void layer_surface_configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t,
                             std::uint32_t) {
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    static_cast<LayerWindow*>(data)->configured = true;
}

void layer_surface_closed(void* data, zwlr_layer_surface_v1*) { static_cast<LayerWindow*>(data)->closed = true; }

const zwlr_layer_surface_v1_listener layer_surface_listener = {
    .configure = layer_surface_configure,
    .closed = layer_surface_closed,
};

}  // namespace

LayerWindow::LayerWindow(Connection& connection) : c(connection) { c.windows.push_back(this); }

LayerWindow::~LayerWindow() {
    std::erase(c.windows, this);
    drop_surface();
    c.flush();
}

void LayerWindow::set_background(const std::string& colour) { background_ = QColor(QString::fromStdString(colour)); }

TextLabel& LayerWindow::create_label(const LabelSetup& setup) {
    label_ = std::make_unique<Label>(setup);
    return *label_;
}

Size LayerWindow::fitted_size() { return label_ ? label_->size_hint() : Size{}; }

void LayerWindow::place(int x, int y, Size size) {
    if (c.lost() || size.width <= 0 || size.height <= 0) return;
    const std::optional<ScreenAreas> areas = c.last_areas();
    if (!areas) return;
    // A surface the compositor has closed (its output went away) is made anew.
    if (closed) drop_surface();
    if (!layer_) make_surface();
    const LayerGeometry g = layer_geometry(*areas, x, y, size);
    zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(size.width),
                                   static_cast<std::uint32_t>(size.height));
    zwlr_layer_surface_v1_set_anchor(layer_, g.anchor);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, g.exclusive_zone);
    zwlr_layer_surface_v1_set_margin(layer_, g.margin_top, g.margin_right, g.margin_bottom, g.margin_left);
    if (!configured) {
        // The first commit carries no buffer; the compositor answers with
        // a configure, and only then may the surface be drawn.
        wl_surface_commit(surface_);
        if (!c.wait_for([this] { return configured || closed; }) || !configured) {
            drop_surface();
            return;
        }
    }
    x_ = x;
    y_ = y;
    size_ = size;
    show();
}

void LayerWindow::hide() {
    // Unmapped with its surface; the next placement makes a new one.
    if (!surface_) return;
    drop_surface();
    c.flush();
}

void LayerWindow::rescale() {
    if (!surface_ || !configured || size_.width <= 0 || drawn_scale_ == scale()) return;
    QMetaObject::invokeMethod(
        &context_, [this] { show(); }, Qt::QueuedConnection);
}

double LayerWindow::scale() const {
    if (fraction > 0) return std::clamp(fraction / 120.0, 1.0 / 120, double{MAX_SCALE});
    int s = preferred;
    if (s <= 0)
        for (const Output* o : entered) s = std::max(s, o->scale);
    if (s <= 0 && c.outputs.size() == 1) s = c.outputs.front()->scale;
    return std::clamp(s, 1, MAX_SCALE);
}

void LayerWindow::pressed(std::uint32_t button, double sx, double sy) {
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

void LayerWindow::make_surface() {
    surface_ = wl_compositor_create_surface(c.compositor);
    wl_surface_add_listener(surface_, &surface_listener, this);
    if (c.fractional && c.viewporter) {
        viewport_ = wp_viewporter_get_viewport(c.viewporter, surface_);
        fraction_scale_ = wp_fractional_scale_manager_v1_get_fractional_scale(c.fractional, surface_);
        wp_fractional_scale_v1_add_listener(fraction_scale_, &fractional_scale_listener, this);
    }
    layer_ = zwlr_layer_shell_v1_get_layer_surface(c.layers, surface_, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_TOP,
                                                   "lumivale");
    // It never takes the keyboard: the user's typing stays where it is.
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    zwlr_layer_surface_v1_add_listener(layer_, &layer_surface_listener, this);
    configured = closed = false;
}

void LayerWindow::drop_surface() {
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
    configured = closed = false;
    entered.clear();
    preferred = fraction = 0;
    drawn_scale_ = 0;
}

void LayerWindow::show() {
    if (!surface_ || !configured || c.lost()) return;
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
    c.flush();
}

Buffer* LayerWindow::draw(Size size, double ratio) {
    if (!label_ || size.width <= 0 || size.height <= 0) return nullptr;
    std::unique_ptr<Buffer> buffer = make_shm_buffer(c.shm, size);
    if (!buffer) return nullptr;
    // ARGB8888 is Qt's premultiplied ARGB32 on a little-endian machine.
    QImage image(static_cast<uchar*>(buffer->data), size.width, size.height, buffer->stride,
                 QImage::Format_ARGB32_Premultiplied);
    // Qt draws the label's logical size into the picture's pixels.
    image.setDevicePixelRatio(ratio);
    label_->draw(image, background_, size_);

    // Pictures the compositor no longer holds are freed; the new one stays.
    std::erase_if(buffers_, [](const std::unique_ptr<Buffer>& b) { return !b->busy; });
    // A compositor that never lets go of them cannot fill the memory.
    if (buffers_.size() >= MAX_BUFFERS) buffers_.erase(buffers_.begin());
    buffers_.push_back(std::move(buffer));
    return buffers_.back().get();
}

}  // namespace lumivale::wayland
