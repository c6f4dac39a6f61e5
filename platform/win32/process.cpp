// The program folder, whole-file replacement and end requests on Windows.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/guarded.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/win32/owned.h"
#include "platform/win32/termination.h"

namespace lumivale {

namespace fs = std::filesystem;

void restrict_library_search() {
    // No DLL from the program's folder or the current one: a DLL planted
    // beside the program in a folder anyone can write to is never loaded.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

fs::path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return fs::path(L"lumivale.exe");
        if (n < buffer.size()) {
            buffer.resize(n);
            return fs::path(buffer);
        }
        // Cut short: long paths need a larger buffer.
        buffer.resize(buffer.size() * 2);
    }
}

bool is_regular_file_at(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> read_file_contents(const fs::path& path, std::size_t limit) {
    const win32::OwnedHandle file = win32::owned_file(
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    // A file that says it is too large is not read at all; one that grows
    // while it is read is cut off one byte past the bound.
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.get(), &size) && static_cast<unsigned long long>(size.QuadPart) > limit)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    bool ok;
    while ((ok = ::ReadFile(file.get(), buffer, static_cast<DWORD>(std::min(sizeof buffer, limit + 1 - text.size())),
                            &got, nullptr)) &&
           got > 0) {
        text.append(buffer, got);
        if (text.size() > limit) {
            ok = false;
            break;
        }
    }
    if (!ok) return std::nullopt;
    return text;
}

namespace {

// Scanners and indexers open new files for a moment; the replace waits for
// them this long in all before it gives up.
constexpr DWORD REPLACE_PATIENCE_MS = 1000;
constexpr DWORD REPLACE_RETRY_MS = 50;

bool held_by_another(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// The file a symbolic link leads to, so that the link stays a link; the
// path itself for anything else, a link that leads nowhere included.
fs::path link_target(const fs::path& path) {
    const DWORD marks = ::GetFileAttributesW(path.c_str());
    if (marks == INVALID_FILE_ATTRIBUTES || !(marks & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    const win32::OwnedHandle file =
        win32::owned_file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD got = ::GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (got >= final.size()) {
        final.resize(got + 1);
        got = ::GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (got == 0 || got >= final.size()) return path;
    final.resize(got);
    return fs::path(final);
}

}  // namespace

void return_free_memory() {
    // The process heap gives back whole free regions itself; this joins the
    // free blocks so that it can.
    ::HeapCompact(::GetProcessHeap(), 0);
}

std::uint64_t this_process_id() { return ::GetCurrentProcessId(); }

bool process_may_run(std::uint64_t pid) {
    if (pid > 0xFFFFFFFFu) return true;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process; else refused: it runs
    DWORD code = 0;
    const bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    ::CloseHandle(process);
    return !ended;
}

void replace_file_contents(const fs::path& link, const std::string& bytes) {
    const fs::path target = link_target(link);
    remove_orphaned_temporaries(target);
    // What writing into the file itself would meet: a read-only file stays
    // as it is. The new file takes the old one's other marks (hidden, ...).
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    const DWORD old = ::GetFileAttributesW(target.c_str());
    if (old != INVALID_FILE_ATTRIBUTES) {
        if (old & FILE_ATTRIBUTE_READONLY) throw std::runtime_error("read-only file");
        const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept) attributes = kept;
    }
    fs::path temp = target;
    temp += L".tmp-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetCurrentThreadId());
    win32::OwnedHandle file = win32::owned_file(
        ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr));
    if (!file) throw std::runtime_error("cannot create temporary file");
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        ok = ::WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    ok = ok && ::FlushFileBuffers(file.get());
    ok = file.close() && ok;
    if (!ok) {
        ::DeleteFileW(temp.c_str());
        throw std::runtime_error("cannot write temporary file");
    }
    for (DWORD waited = 0;; waited += REPLACE_RETRY_MS) {
        if (::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
        if (!held_by_another(::GetLastError()) || waited >= REPLACE_PATIENCE_MS) break;
        ::Sleep(REPLACE_RETRY_MS);
    }
    ::DeleteFileW(temp.c_str());
    throw std::runtime_error("cannot replace file");
}

namespace {

std::mutex& handler_lock() {
    static std::mutex m;
    return m;
}
std::function<void()>& termination_handler() {
    static std::function<void()> h;
    return h;
}

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            return win32::request_termination() ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void on_termination_request(std::function<void()> handler) {
    {
        std::lock_guard lock(handler_lock());
        termination_handler() = std::move(handler);
    }
    // Only a program started from a console gets these; the window's
    // WM_CLOSE and the end of the session arrive through the root window.
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

namespace win32 {

bool request_termination() {
    std::function<void()> handler;
    {
        std::lock_guard lock(handler_lock());
        handler = termination_handler();
    }
    if (!handler) return false;
    std::thread([handler = std::move(handler)] { guarded(handler); }).detach();
    return true;
}

}  // namespace win32
}  // namespace lumivale
