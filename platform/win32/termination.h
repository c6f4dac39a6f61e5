// A request to end the process that reaches a window (WM_CLOSE to the root,
// the end of the session) goes to the handler given to on_termination_request.
#pragma once

namespace lumivale::win32 {

// True when a handler was registered; it then runs on a thread of its own.
bool request_termination();

}  // namespace lumivale::win32
