// The controller's settings write: the interval, open at login and the
// display mode, together, into the per-user settings file.
#include "app/lumivale_tray.h"
#include "data/local_files.h"

namespace lumivale {

void LumivaleTray::_persist_settings() {
    // Held from reading the values until the file is in place, so the last
    // write always carries the latest three values.
    std::lock_guard lock(_settings_write_lock);
    Json settings = Json::object();
    settings["intervalSeconds"] = interval_seconds.load();
    settings["openAtLogin"] = open_at_login.load();
    settings["displayMode"] = std::string(display_mode_name(display_mode.load()));
    save_settings(places, settings);
}

}  // namespace lumivale
