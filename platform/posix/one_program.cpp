// One program per per-user folder: a listening socket in the abstract
// namespace, named from the folder. It needs no folder that can be written,
// and the kernel drops the name with the process, so a crash never blocks
// the next start.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/one_program_name.h"
#include "platform/one_program.h"

namespace lumivale {

namespace {

// The name that the claimed folder's claim goes by, once claimed.
std::string& claimed_name() {
    static std::string name;
    return name;
}

// "lumivale-<uid>-<hash of the folder's full path>" and `suffix`, as an
// abstract address (a leading zero byte).
std::string claim_name(const std::filesystem::path& folder, std::string_view suffix = {}) {
    std::string text = folder.string();
    if (text.empty() || text[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) text = std::string(cwd) + "/" + text;
    }
    // One spelling per folder: no doubled or trailing separators.
    std::string path;
    for (char c : text)
        if (!(c == '/' && !path.empty() && path.back() == '/')) path += c;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string name(1, '\0');
    name += "lumivale-" + std::to_string(::getuid()) + "-" + one_program_hash(path);
    return name + std::string(suffix);
}

socklen_t address(const std::string& name, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
}

// A socket listening under `name`, or -1 with errno set.
int listen_as(const std::string& name) {
    // Close-on-exec: a browser started later must not carry the claim on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr;
    const socklen_t len = address(name, addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, SOMAXCONN) == 0) return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

// A connection to whoever listens under `name`, or -1.
int connect_to(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_un addr;
    const socklen_t len = address(name, addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) return fd;
    ::close(fd);
    return -1;
}

// Whether the program behind `holder`, a connection to its claim, lets go
// within ONE_PROGRAM_LETTING_GO.
bool lets_go_soon(int holder) {
    pollfd watch{holder, POLLIN, 0};
    return ::poll(&watch, 1, static_cast<int>(ONE_PROGRAM_LETTING_GO.count())) > 0 &&
           (watch.revents & (POLLHUP | POLLERR | POLLIN));
}

// A name in the abstract namespace is anyone's to take: only a process of
// this user counts as the program.
bool held_by_this_user(int holder) {
    ucred peer{};
    socklen_t peer_len = sizeof peer;
    return ::getsockopt(holder, SOL_SOCKET, SO_PEERCRED, &peer, &peer_len) == 0 && peer.uid == ::getuid();
}

std::int64_t now_ms() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

}  // namespace

OneProgram claim_one_program(const std::filesystem::path& folder) {
    const std::string name = claim_name(folder);
    const std::int64_t give_up = now_ms() + ONE_PROGRAM_ENDING_WAIT.count();
    while (true) {
        if (listen_as(name) >= 0) {  // held until the process ends
            claimed_name() = name;
            return OneProgram::first;
        }
        if (errno != EADDRINUSE) return OneProgram::unknown;
        const int holder = connect_to(name);
        if (holder < 0) {
            // Gone since the bind, or too busy to take a connection.
            if (errno == ECONNREFUSED && now_ms() < give_up) continue;
            return OneProgram::another_runs;
        }
        if (!held_by_this_user(holder)) {
            ::close(holder);
            return OneProgram::unknown;
        }
        // A program that is ending says so under a second name; a start then
        // waits for its end (the connection breaks when it goes) and claims.
        const std::string ending_name = claim_name(folder, ONE_PROGRAM_ENDING_SUFFIX);
        int ending = connect_to(ending_name);
        std::int64_t left = give_up - now_ms();
        if (ending < 0 && left > 0) {
            if (lets_go_soon(holder)) {
                ::close(holder);
                continue;
            }
            // It may have said so while we watched.
            ending = connect_to(ending_name);
            left = give_up - now_ms();
        }
        if (ending < 0 || left <= 0) {
            if (ending >= 0) ::close(ending);
            ::close(holder);
            return OneProgram::another_runs;
        }
        ::close(ending);
        pollfd watch{holder, POLLIN, 0};
        ::poll(&watch, 1, static_cast<int>(left));
        ::close(holder);
    }
}

void mark_one_program_ending() {
    if (claimed_name().empty()) return;
    // Held, like the claim, until the process ends.
    listen_as(claimed_name() + std::string(ONE_PROGRAM_ENDING_SUFFIX));
}

}  // namespace lumivale
