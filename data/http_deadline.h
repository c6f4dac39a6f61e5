// The bound on a whole transfer of the HTTP adapters.
#pragma once

#include <chrono>

namespace lumivale {

// Besides the time-out on each wait, each HttpClient adapter ends a
// transfer that lasts longer than this in all, however steadily its data
// comes: a body of HTTP_BODY_LIMIT (32 MiB) still arrives in it at 56 KB/s
// (about 450 kbit/s), while an answer that trickles ends. Tests give the
// adapters a shorter one.
inline constexpr std::chrono::seconds HTTP_TRANSFER_DEADLINE{600};

}  // namespace lumivale
