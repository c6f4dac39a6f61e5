// One program per per-user folder: an advisory lock on a file in it. The
// kernel drops the lock with the last descriptor, so a crash never blocks
// the next start.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/platform.h"

namespace lumivale {

OneProgram claim_one_program(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return OneProgram::unknown;
    // Close-on-exec: a browser started later must not carry the lock on.
    const int fd = ::open((folder / "lumivale.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return OneProgram::unknown;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return OneProgram::first;  // the descriptor stays open until the process ends
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? OneProgram::another_runs : OneProgram::unknown;
}

}  // namespace lumivale
