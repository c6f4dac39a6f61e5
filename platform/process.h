// The running process: its loader, its memory, its id, its end.
// Provided by each edition's small OS layer (platform/posix, platform/win32).
#pragma once

#include <cstdint>
#include <functional>

namespace lumivale {

// Restricts where libraries are loaded from to the system's own folder;
// the first thing main does. Nothing where the system's loader needs no
// restriction (Linux: the program names no search path of its own).
void restrict_library_search();

// Hands memory that the process freed back to the system where its
// allocator keeps it otherwise (a list replaced by a larger or smaller one).
void return_free_memory();

// The id of this process, as the temporary files of its writes carry it.
std::uint64_t this_process_id();

// False only when the system says that no process of id `pid` runs.
bool process_may_run(std::uint64_t pid);

// Calls `handler` on a thread of its own when the process is asked to end
// (SIGINT, SIGTERM); nothing where the system sends no such request.
void on_termination_request(std::function<void()> handler);

}  // namespace lumivale
