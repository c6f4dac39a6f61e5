// Open at login on freedesktop desktops: the program's own autostart entry.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/folders.h"
#include "platform/login_store.h"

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
//
// Launchers look for the Exec program before they undo its escapes (gio and
// systemd's generator with `%`, the generator with `\`, dex with any), so a
// program whose path needs escapes is started through a link of its own
// whose path needs none: `<config>/Lumivale/login/lumivale-<hash of the
// path>`, beside the configuration folder that holds the entry.
class XdgAutostartStore final : public LoginStore {
public:
    // `program`: what the entry starts, the running executable unless a
    // test names another.
    explicit XdgAutostartStore(std::filesystem::path entry, std::filesystem::path program = executable_path())
        : entry_(std::move(entry)), program_(std::move(program)) {}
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
    // The program's own path when it needs no escapes in Exec, else its link.
    std::string launch_path(const std::string& program) const override;
    // Where the links are.
    std::filesystem::path links_dir() const;

private:
    // Makes the link for program_ when it needs one, and removes any other.
    void link_program() const;
    void remove_links(const std::filesystem::path& keep) const;

    std::filesystem::path entry_;
    std::filesystem::path program_;
};

// The store for `entry`; null without one, where no autostart entry can be
// kept at all.
std::unique_ptr<LoginStore> autostart_store(std::optional<std::filesystem::path> entry);

}  // namespace lumivale::posix
