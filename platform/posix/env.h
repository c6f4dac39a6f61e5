// The environment as the Linux adapters read it.
#pragma once

#include <cstdlib>
#include <string>

namespace lumivale::posix {

// The variable's value; empty when it is unset.
inline std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace lumivale::posix
