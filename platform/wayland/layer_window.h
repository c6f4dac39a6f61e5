// The word window as a layer surface: never focused, anchored to the edge of
// the panel that reserves room, drawn with Qt into shared memory at the
// scale the compositor asks for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QObject>

#include <wayland-client.h>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "platform/geometry.h"
#include "platform/wayland/layer_shell.h"
#include "platform/word_window.h"

namespace lumivale::wayland {

class Connection;
class Label;
struct Buffer;
struct Output;

class LayerWindow final : public WordWindow {
public:
    explicit LayerWindow(Connection& connection);
    ~LayerWindow() override;
    LayerWindow(const LayerWindow&) = delete;
    LayerWindow& operator=(const LayerWindow&) = delete;

    // A layer surface has neither decorations nor a window manager's stack:
    // the layer it is put in keeps it above the windows.
    void set_undecorated() override {}
    void set_topmost() override {}
    void set_background(const std::string& colour) override;
    TextLabel& create_label(const LabelSetup& setup) override;
    Size fitted_size() override;
    void place(int x, int y, Size size) override;
    void hide() override;

    // The scale the compositor asked for, or the output's, changed: the same
    // word drawn again at it, later, never inside the compositor's event.
    void rescale();
    // An output that goes away is no longer one the surface is on.
    void forget(const Output* output) { std::erase(entered, output); }
    bool owns(wl_surface* surface) const { return surface && surface == surface_; }
    // The pictures' scale: the fractional one where the compositor gives it
    // (drawn through a viewport), else the buffer scale it prefers, else the
    // largest of the outputs the surface is on, or of the one output there
    // is before the surface is on any.
    double scale() const;
    // Runs after the compositor's event has been dispatched, never inside it:
    // a handler may open a menu with a loop of its own.
    void pressed(std::uint32_t button, double sx, double sy);

    // What the surface's events tell (layer_window.cpp).
    Connection& c;
    bool configured = false;
    bool closed = false;
    std::vector<const Output*> entered;
    int preferred = 0;  // the compositor's buffer scale; 0 while it gave none
    int fraction = 0;   // in 120ths; 0 while the compositor gave none

private:
    void make_surface();
    void drop_surface();
    // The word at the current scale, attached and committed.
    void show();
    Buffer* draw(Size size, double ratio);

    std::unique_ptr<Label> label_;
    QColor background_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    int x_ = 0, y_ = 0;
    Size size_;  // logical
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fraction_scale_ = nullptr;
    double drawn_scale_ = 0;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    QObject context_;  // queued presses die with the window
};

}  // namespace lumivale::wayland
