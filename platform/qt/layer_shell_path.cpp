#include "platform/qt/layer_shell_path.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/qt/x11_connection.h"
#include "platform/wayland/layer_shell.h"
#include "platform/x11/properties.h"

namespace lumivale::qt {

namespace {

// A window manager that publishes the work area places X windows by the
// panels (KWin, Mutter, every X11 desktop's). The one wlroots builds into
// its Xwayland publishes none, or, where the compositor hands it one
// (labwc), still focuses an X window, floats and sizes it as it likes and
// lets a maximised window cover it: there the layer shell takes over too.
bool x11_knows_the_panels() {
    xcb_connection_t* c = x11_connection();
    if (!c) return false;
    const xcb_screen_t* screen = x11::first_screen(c);
    const xcb_atom_t work_area = x11::intern(c, "_NET_WORKAREA");
    if (!screen || work_area == XCB_ATOM_NONE ||
        !x11::property_values(c, screen->root, work_area, XCB_ATOM_CARDINAL, 4).has_value())
        return false;
    return x11::window_manager_name(c, screen->root) != "wlroots wm";
}

wayland::LayerShell* connect_from(const std::filesystem::path& module) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(module, error)) return nullptr;
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    const auto connect = reinterpret_cast<wayland::ConnectFunction>(dlsym(handle, wayland::CONNECT_SYMBOL));
    wayland::LayerShell* shell = connect ? connect() : nullptr;
    // Without a layer shell nothing of the module is kept.
    if (!shell) dlclose(handle);
    return shell;
}

wayland::LayerShell* load() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!display || !*display || x11_knows_the_panels()) return nullptr;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return nullptr;
    // Beside the built program, or where the install puts it.
    const std::filesystem::path folder = program.parent_path();
    if (wayland::LayerShell* shell = connect_from(folder / wayland::MODULE_NAME)) return shell;
    return connect_from(folder.parent_path() / LUMIVALE_MODULE_DIR / wayland::MODULE_NAME);
}

}  // namespace

wayland::LayerShell* layer_shell_path() {
    static wayland::LayerShell* const shell = load();
    return shell;
}

}  // namespace lumivale::qt
