// The random source seam.
#pragma once

#include <cstddef>

namespace lumivale {

class Random {
public:
    virtual ~Random() = default;
    // Uniform in [0, n); n > 0.
    virtual std::size_t uniform(std::size_t n) = 0;
};

}  // namespace lumivale
