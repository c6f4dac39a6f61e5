#pragma once

#include "platform/platform.h"

namespace lumivale {

class XdgBrowser final : public Browser {
public:
    void open(const std::string& url) override;
};

}  // namespace lumivale
