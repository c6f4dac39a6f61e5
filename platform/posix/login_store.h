// Open at login on freedesktop desktops: the program's own autostart entry.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace lumivale::posix {

// `$XDG_CONFIG_HOME/autostart/lumivale.desktop`, with `~/.config` standing
// in for an unset or empty (or relative) XDG_CONFIG_HOME; nullopt when not
// even HOME is set.
std::optional<std::filesystem::path> autostart_entry_path();

// The whole text of the entry that runs `exec`, an Exec value as a desktop
// entry holds it.
std::string autostart_entry_text(const std::string& exec);

// Holds the one entry at `entry`; the key and value name (Windows' Run key
// and value) select nothing here. Present and not switched off (Hidden=true,
// X-GNOME-Autostart-enabled=false) means on.
class XdgAutostartStore final : public LoginStore {
public:
    explicit XdgAutostartStore(std::filesystem::path entry) : entry_(std::move(entry)) {}
    LoginCommandForm command_form() const override { return LoginCommandForm::desktop_exec; }
    // Any error reading the entry means false.
    bool value_exists(const std::string& key, const std::string& name) override;
    // Writes the whole entry in one replacement, creating its folder; throws
    // RegistryError when that fails, leaving the old entry as it was.
    void set_string(const std::string& key, const std::string& name, const std::string& exec) override;
    // Deletes the entry; a failure is left to the read-back.
    void delete_value(const std::string& key, const std::string& name) override;
    // The Exec value of the entry's main group as written there (the first
    // one; empty when there is none); nothing when the entry cannot be read.
    std::optional<std::string> read_string(const std::string& key, const std::string& name) override;

private:
    std::filesystem::path entry_;
};

// The store for `entry`; null without one, where no autostart entry can be
// kept at all.
std::unique_ptr<LoginStore> autostart_store(std::optional<std::filesystem::path> entry);

}  // namespace lumivale::posix
