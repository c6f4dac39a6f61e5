// The Windows edition's process: the system's object and handle counts, the
// working set, the adapters' own live counts, CPU time.
#include <windows.h>
#include <psapi.h>

#include "platform/win32/soak_counts.h"
#include "tests/soak/soak_sample.h"

namespace lumivale::soak {

// The order of the counts matters: the soak program prints its header once, from the first sample,
// and later rows must line up with it.
Sample take_sample() {
    HANDLE self = ::GetCurrentProcess();
    Sample s;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    // Bytes become kB; -1 marks a failed query.
    const long long working_kb = ::GetProcessMemoryInfo(self, &memory, sizeof(memory))
                                     ? static_cast<long long>(memory.WorkingSetSize / 1024)
                                     : -1;
    DWORD handles = 0;
    ::GetProcessHandleCount(self, &handles);
    s.counts = {{"working_kB", working_kb},
                {"GDI", ::GetGuiResources(self, GR_GDIOBJECTS)},
                {"USER", ::GetGuiResources(self, GR_USEROBJECTS)},
                {"handles", handles}};
    // Names and live counts share the index k. Each count is loaded separately, so together they
    // are no single snapshot.
    for (int k = 0; k < win32::soak::kinds; ++k)
        s.counts.emplace_back(win32::soak::kind_names[k], win32::soak::live[k].load());
    FILETIME created, ended, kernel, user;
    if (::GetProcessTimes(self, &created, &ended, &kernel, &user)) {
        // Joins the two 32-bit halves into a count of 100 ns units, widening before the shift.
        // 25,000,000 units / 1e7 give 2.5 seconds.
        const auto ticks = [](const FILETIME& t) {
            return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
        };
        s.cpu_seconds = (ticks(kernel) + ticks(user)) / 1e7;
    }
    return s;
}

}  // namespace lumivale::soak
