// The browser seam: opens a web address.
#pragma once

#include <string>

namespace lumivale {

class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(const std::string& url) = 0;
};

}  // namespace lumivale
