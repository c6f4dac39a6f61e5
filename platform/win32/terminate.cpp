// The program ends on an uncaught exception (also one thrown out of a window
// procedure) and on std::terminate at once, with a failure status and
// without any message box. The runtime's own handler would name the
// exception's type on a console this program does not have, and bring the
// whole C++ name demangler into the exe; abort() in a GUI program shows a
// "Runtime Error!" box that waits for a click, with the process and its
// icon left behind until then.
#include <windows.h>

#include "platform/win32/tray.h"

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    lumivale::win32::remove_tray_icon_at_exit();
    // 3, the status abort() ends with.
    ::TerminateProcess(::GetCurrentProcess(), 3);
    ::ExitProcess(3);  // should that be refused
}
}  // namespace __gnu_cxx
