// Systems without a registry: open at login is always off.
#pragma once

#include "platform/platform.h"

namespace lumivale {

class NoLoginStore final : public LoginStore {
public:
    bool supported() const override { return false; }
    bool value_exists(const std::string&, const std::string&) override { return false; }
    void set_string(const std::string&, const std::string&, const std::string&) override {}
    void delete_value(const std::string&, const std::string&) override {}
};

}  // namespace lumivale
