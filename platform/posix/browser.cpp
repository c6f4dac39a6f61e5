// Starts xdg-open with the address as its one argument, in a session of its
// own, and reaps it in the background.
#include "platform/posix/browser.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "common/web_address.h"

extern char** environ;

namespace lumivale::posix {

void XdgBrowser::open(const std::string& url) {
    if (!may_open_in_browser(url)) return;
    // An argument vector, never a shell: the address cannot become a command.
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};

    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return;
    // The browser lives on its own: its own session, default signal handling
    // and an empty signal mask whatever this process has set up.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (failed) return;  // no xdg-open: nothing opens, nothing is shown

    // Reaped in the background so it leaves no zombie; its outcome is not
    // looked at and the caller does not wait for it.
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the launch stands, it is only reaped at exit.
    }
}

}  // namespace lumivale::posix
