// The OS layer on POSIX systems: the program's own path, whether a path
// is a regular file, reading a file whole and replacing it whole. End
// requests are in termination.cpp.
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace lumivale {

void restrict_library_search() {}

namespace fs = std::filesystem;

// Plain system calls here and in the checks below: they run at every start,
// and the library's path functions would keep more of it in memory.
fs::path executable_path() {
    // The kernel's link is absolute with every link already resolved.
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
        if (n < 0) break;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return fs::path(std::move(target));
        }
        target.resize(target.size() * 2);
    }
    std::error_code ec;
    return fs::current_path(ec) / "lumivale";
}

bool is_regular_file_at(const fs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> read_file_contents(const fs::path& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // A file that says it is too large is not read at all; one that grows
    // while it is read is cut off one byte past the bound.
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t want = std::min(sizeof buffer, limit + 1 - text.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > limit) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

namespace {

// The file that a replacement stands in for: where `target` is a symbolic
// link, the file it leads to, so that the link stays a link. Nothing when
// the link leads nowhere that can be resolved.
std::optional<fs::path> replaced_file(const fs::path& target) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    char* resolved = ::realpath(target.c_str(), nullptr);
    if (resolved) {
        fs::path real(resolved);
        ::free(resolved);
        return real;
    }
    // A dangling link: the file it names is made, beside where it points.
    if (errno != ENOENT) return std::nullopt;
    std::string link(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < link.size()) {
            link.resize(static_cast<std::size_t>(n));
            break;
        }
        link.resize(link.size() * 2);
    }
    fs::path named(link);
    return named.is_absolute() ? named : target.parent_path() / named;
}

}  // namespace

#ifdef __GLIBC__
namespace {
// Fixed thresholds: glibc raises both after each large free (up to 32 MiB,
// keeping twice that at the top of each thread's heap, where trimming does
// not reach), so a list's worth of memory would stay with the process after
// every refresh. Large blocks are mapped and unmapped on their own instead.
[[maybe_unused]] const bool allocator_thresholds_fixed = [] {
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 512 * 1024);
    return true;
}();
}  // namespace
#endif

void return_free_memory() {
#ifdef __GLIBC__
    // glibc keeps freed memory of its main arena at the top of the heap and in
    // thread arenas; a list's worth of it would stay resident.
    ::malloc_trim(0);
#endif
}

std::uint64_t this_process_id() { return static_cast<std::uint64_t>(::getpid()); }

bool process_may_run(std::uint64_t pid) {
    // Ids past pid_t, and 0 (the caller's group), are not asked about.
    if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return true;
    // EPERM: it runs, as another user's.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

namespace {

// What writing into the file itself would meet: a file the user may not
// write stays as it is. The mode the new file takes: the old one's, or none
// for a new file (the usual mode, less the umask).
std::optional<mode_t> mode_to_keep(const fs::path& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        // With the effective ids and rights, as the open would check them.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            throw std::runtime_error("may not write " + target.string());
        return st.st_mode & 07777;
    }
    if (errno != ENOENT) throw std::runtime_error("cannot look at " + target.string());
    return std::nullopt;
}

// `bytes` in a new file at `temp`, on the disk when this returns; on a
// failure there is no file there and this throws.
void write_new_file(const fs::path& temp, const std::string& bytes, std::optional<mode_t> mode) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode ? 0600 : 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + temp.string());
    // Set explicitly: the creation mode passes through the umask.
    if (mode && ::fchmod(fd, *mode) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot set the mode of " + temp.string());
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(temp.c_str());
            throw std::runtime_error("cannot write " + temp.string());
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot flush " + temp.string());
    }
}

// A rename reaches the disk with its folder.
void sync_folder(const fs::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

void replace_file_contents(const fs::path& link_or_file, const std::string& bytes) {
    const std::optional<fs::path> resolved = replaced_file(link_or_file);
    if (!resolved) throw std::runtime_error("cannot resolve " + link_or_file.string());
    const fs::path& target = *resolved;
    remove_orphaned_temporaries(target);
    const std::optional<mode_t> mode = mode_to_keep(target);
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(::getpid());
    write_new_file(temp, bytes, mode);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw std::runtime_error("cannot replace " + target.string());
    }
    sync_folder(target.parent_path());
}

}  // namespace lumivale
