// End requests on POSIX systems: SIGINT and SIGTERM reach a handler thread
// through a pipe, since little may run inside a signal handler.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/process.h"

namespace lumivale {

namespace {
int termination_pipe[2] = {-1, -1};

extern "C" void on_termination_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(termination_pipe[1], &byte, 1);
}
}  // namespace

void on_termination_request(std::function<void()> handler) {
    if (::pipe2(termination_pipe, O_CLOEXEC) != 0) return;
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    std::thread([handler = std::move(handler)] {
        char byte = 0;
        while (true) {
            const ssize_t n = ::read(termination_pipe[0], &byte, 1);
            if (n == 1) {
                handler();
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return;
            }
        }
    }).detach();
}

}  // namespace lumivale
