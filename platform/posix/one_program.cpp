// One program per per-user folder: an advisory lock on a file in it. The
// kernel drops the lock with the last descriptor, so a crash never blocks
// the next start.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace lumivale {

namespace {

// The folder and its missing parents, with plain system calls: this runs at
// every start, and the library's version keeps more of itself in memory.
bool make_folders(const std::string& folder) {
    for (std::size_t at = folder.find('/', 1); ; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos) break;
    }
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

OneProgram claim_one_program(const std::filesystem::path& folder) {
    if (!make_folders(folder.string())) return OneProgram::unknown;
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
