// Where the per-user and the shared files live on Windows.
#include <cstdlib>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/files.h"
#include "platform/folders.h"

namespace lumivale {

namespace fs = std::filesystem;

std::optional<fs::path> user_settings_root() {
    // The UTF-16 environment: its ANSI copy cannot hold every user name.
    if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && *appdata) return fs::path(appdata);
    return std::nullopt;
}

std::string_view text_line_end() { return "\r\n"; }

namespace {

// The long form of an existing path: the temporary folder may be named with
// short (8.3) names where the program's path is not.
std::wstring long_form(const std::wstring& path) {
    const DWORD size = ::GetLongPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::wstring result(size, L'\0');
    const DWORD n = ::GetLongPathNameW(path.c_str(), result.data(), size);
    if (n == 0 || n >= size) return path;
    result.resize(n);
    return result;
}

}  // namespace

bool in_temporary_folder(const fs::path& path) {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH) return false;
    std::wstring temp = long_form(std::wstring(buffer, n));
    while (!temp.empty() && (temp.back() == L'\\' || temp.back() == L'/')) temp.pop_back();
    const std::wstring inside = long_form(path.lexically_normal().wstring());
    if (temp.empty() || inside.size() <= temp.size()) return false;
    const wchar_t next = inside[temp.size()];
    if (next != L'\\' && next != L'/') return false;
    // Paths on Windows compare without regard to case.
    return ::CompareStringOrdinal(inside.c_str(), static_cast<int>(temp.size()), temp.c_str(),
                                  static_cast<int>(temp.size()), TRUE) == CSTR_EQUAL;
}

// The shared data is installed beside the executable.
std::optional<fs::path> installed_data_dir(const fs::path&) { return std::nullopt; }

}  // namespace lumivale
