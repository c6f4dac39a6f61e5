// One program per per-user folder: a named mutex in the session's own
// namespace. The system closes the handle when the process ends, however it
// ends, and the name is free again.
#include "platform/win32/one_program.h"

#include <windows.h>

#include "common/one_program_name.h"
#include "platform/one_program.h"
#include "platform/win32/owned.h"
#include "platform/win32/utf.h"

namespace lumivale {

namespace win32 {

std::wstring one_program_mutex_name(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(folder, ec);
    if (ec) full = folder;
    std::wstring text = full.lexically_normal().wstring();
    while (text.size() > 3 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
    for (wchar_t& c : text)
        if (c == L'/') c = L'\\';
    // File names compare without case; the name is made in one case too.
    if (!text.empty()) ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return L"Local\\Lumivale-" + to_utf16(one_program_hash(std::wstring_view(text)));
}

}  // namespace win32

namespace {

// The claimed mutex's name, once claimed.
std::wstring& claimed_name() {
    static std::wstring name;
    return name;
}

// The thread that claimed it, which owns the mutex.
DWORD& claimed_by() {
    static DWORD thread = 0;
    return thread;
}

// The name a program that is ending holds beside its claim's.
std::wstring ending_name(const std::wstring& name) { return name + win32::to_utf16(ONE_PROGRAM_ENDING_SUFFIX); }

}  // namespace

OneProgram claim_one_program(const std::filesystem::path& folder) {
    const std::wstring name = win32::one_program_mutex_name(folder);
    // Held by this thread already: a wait below would take it again (a
    // mutex is its owner's to take as often as it likes).
    if (claimed_name() == name && claimed_by() == ::GetCurrentThreadId()) return OneProgram::another_runs;
    // Owned by the claiming thread (main), so that the mutex is abandoned,
    // and can be waited for, the moment the process ends.
    win32::OwnedHandle mutex(::CreateMutexW(nullptr, TRUE, name.c_str()));
    if (!mutex) return ::GetLastError() == ERROR_ACCESS_DENIED ? OneProgram::another_runs : OneProgram::unknown;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        // A program that is ending says so under a second name: then wait
        // for its end, and the claim passes here.
        const auto ending_said = [&] {
            return static_cast<bool>(
                win32::OwnedHandle(::OpenMutexW(SYNCHRONIZE, FALSE, ending_name(name).c_str())));
        };
        const auto claimed = [](DWORD got) { return got == WAIT_OBJECT_0 || got == WAIT_ABANDONED; };
        DWORD got = WAIT_TIMEOUT;
        if (!ending_said()) {
            // One asked to quit a moment ago may not have said so yet.
            got = ::WaitForSingleObject(mutex.get(), static_cast<DWORD>(ONE_PROGRAM_LETTING_GO.count()));
            if (!claimed(got) && !ending_said()) return OneProgram::another_runs;
        }
        if (!claimed(got))
            got = ::WaitForSingleObject(mutex.get(), static_cast<DWORD>(ONE_PROGRAM_ENDING_WAIT.count()));
        if (!claimed(got)) return OneProgram::another_runs;
    }
    claimed_name() = name;
    claimed_by() = ::GetCurrentThreadId();
    // The claim: its handle stays open until the process ends, however it
    // ends, and the system frees the name then.
    mutex.release();
    return OneProgram::first;
}

void mark_one_program_ending() {
    if (claimed_name().empty()) return;
    // Held, like the claim, until the process ends: never closed.
    ::CreateMutexW(nullptr, FALSE, ending_name(claimed_name()).c_str());
}

}  // namespace lumivale
