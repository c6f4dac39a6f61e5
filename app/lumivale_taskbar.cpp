// The program: one controller, never destroyed, run until "終了".
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/lumivale_tray.h"
#include "data/local_files.h"
#include "platform/folders.h"
#include "platform/one_program.h"
#include "platform/platform.h"
#include "platform/process.h"

int main() {
    lumivale::restrict_library_search();
    // One program per user: a second start leaves the first alone and ends
    // before it shows or writes anything.
    const lumivale::FilePlaces places = lumivale::file_places(lumivale::executable_path().parent_path());
    if (lumivale::claim_one_program(places.user_dir) == lumivale::OneProgram::another_runs) std::_Exit(0);
    int status = 1;
    try {
        lumivale::Platform& platform = lumivale::edition_platform();
        // Threads still running at quit refer to it: it is never destroyed.
        auto* tray = new lumivale::LumivaleTray(platform, places);
        lumivale::on_termination_request([tray] { tray->quit(); });
        status = tray->run();
    } catch (const std::exception&) {
        status = 1;
    }
    // End at once: the timer and refresh threads are not waited for, and no
    // library is torn down beneath them.
    std::fflush(nullptr);
    std::_Exit(status);
}
