#include "platform/posix/browser.h"

namespace lumivale {

// Placeholder until the browser launcher is built.
void XdgBrowser::open(const std::string&) {}

}  // namespace lumivale
