// What the soak program reads about its own process, per edition.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumivale::soak {

struct Sample {
    std::vector<std::pair<std::string, long long>> counts;  // name, value; printed in this order
    double cpu_seconds = 0;                                 // user + system since the start
};

Sample take_sample();

}  // namespace lumivale::soak
