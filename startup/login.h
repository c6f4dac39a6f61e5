// The open-at-login value in the user's Run key.
#pragma once

#include <string>

#include "platform/platform.h"

namespace lumivale {

inline constexpr const char* RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* RUN_NAME = "Lumivale";

std::string login_item_command();
bool read_login_at_startup(LoginStore& store);
void set_login_at_startup(LoginStore& store, bool enabled);

}  // namespace lumivale
