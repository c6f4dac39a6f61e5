// What the crash writer writes in round i.
#pragma once

#include <string>

#include "common/json_reader.h"

namespace crash_writer {

inline lumivale::Json settings(long i) {
    lumivale::Json s = lumivale::Json::object();
    s["intervalSeconds"] = 10 + i;
    s["openAtLogin"] = (i % 2) == 0;
    s["displayMode"] = (i % 3) == 0 ? "taskbar" : "overlay";
    return s;
}

// Large enough that a write takes a while: about 60 KB.
inline lumivale::WordList cache(long i) {
    lumivale::WordList list = lumivale::WordList::array();
    for (int k = 0; k < 600; ++k)
        list.push_back(
            lumivale::Json{{"word", "語彙" + std::to_string(i)}, {"url", "https://x/" + std::to_string(k)}});
    return list;
}

}  // namespace crash_writer
