// The login-entry store on Windows: values below HKEY_CURRENT_USER through
// the registry functions of advapi32. Text is UTF-8 on the program's side and
// UTF-16 on the registry's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/login_store.h"

namespace lumivale::win32 {

class LoginStore final : public lumivale::LoginStore {
public:
    bool value_exists(const std::string& key, const std::string& name) override;
    void set_string(const std::string& key, const std::string& name, const std::string& data) override;
    void delete_value(const std::string& key, const std::string& name) override;
    std::optional<std::vector<std::uint8_t>> read_binary(const std::string& key, const std::string& name) override;
    // REG_SZ and REG_EXPAND_SZ data as they are (not expanded).
    std::optional<std::string> read_string(const std::string& key, const std::string& name) override;
    // The path itself below MAX_PATH characters; past it, its short (8.3)
    // form, since CreateProcessW, which starts a Run value's command at logon,
    // takes no longer program path. Throws RegistryError where the volume
    // keeps no short form that short.
    std::string launch_path(const std::string& program) const override;
};

}  // namespace lumivale::win32
