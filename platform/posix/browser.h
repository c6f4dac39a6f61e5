// The browser on Linux: xdg-open, which opens an address in the desktop's
// choice of browser.
#pragma once

#include "platform/browser.h"

namespace lumivale::posix {

// Opens addresses with xdg-open, the desktop's choice of browser.
class XdgBrowser final : public Browser {
public:
    void open(const std::string& url) override;
};

}  // namespace lumivale::posix
