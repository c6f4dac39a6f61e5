// Running the messages a Win32 test has queued, on the test's own thread.
#pragma once

#include <windows.h>

namespace lumivale::test {

// Dispatches every message waiting now, without waiting for more.
inline void pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace lumivale::test
