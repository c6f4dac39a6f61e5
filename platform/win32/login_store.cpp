/*
 * Keeps a program's logon entry below HKEY_CURRENT_USER: a command string under one key and, under
 * another, a binary record of the same name that can switch it off. command_for builds the quoted
 * command, register_command stores it and clears a record that disables it, and unregister removes
 * both. Storing and removing the command throw LoginEntryError when a key cannot be opened or text
 * is not valid, while the queries answer false or nothing instead. A caller therefore learns
 * whether a change took hold by querying afterwards.
 */
#include "platform/win32/login_store.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>
#include <optional>
#include <utility>

#include "platform/win32/owned.h"
#include "platform/win32/utf.h"

namespace lumivale::win32 {

namespace {

// A key below HKEY_CURRENT_USER, open for one operation; or none, and why.
struct OpenKey {
    OwnedKey key;
    LSTATUS status = ERROR_SUCCESS;
};

// The key is handed over only on success; callers test it, and use the status just for the error
// text.
OpenKey open_key(const std::wstring& path, REGSAM access) {
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key);
    return {OwnedKey(status == ERROR_SUCCESS ? key : nullptr), status};
}

[[noreturn]] void fail(const char* what, const std::string& key, long status) {
    throw LoginEntryError(std::string(what) + " " + key + ": error " + std::to_string(status));
}

// Text goes to and comes from the registry strictly: text that is not valid
// is refused rather than written with replacement characters.
template <class Text>
Text valid(std::optional<Text> text) {
    // Throws on an empty optional, so conversions can be nested straight into the registry calls.
    if (!text) throw LoginEntryError("text that is not valid UTF-8 or UTF-16");
    return std::move(*text);
}

bool value_exists(const std::string& key, const std::string& name) {
    try {
        const std::wstring wname = valid(to_utf16(name, strict));
        const OpenKey k = open_key(valid(to_utf16(key, strict)), KEY_READ);
        if (!k.key) return false;
        // Presence alone counts: neither type nor data is fetched.
        return RegQueryValueExW(k.key.get(), wname.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    } catch (const LoginEntryError&) {
        // A name that cannot be converted cannot be in the registry either, so it counts as
        // absent.
        return false;
    }
}

void set_string(const std::string& key, const std::string& name, const std::string& data) {
    const std::wstring wname = valid(to_utf16(name, strict));
    const std::wstring wdata = valid(to_utf16(data, strict));
    // REG_SZ data counts its terminating NUL.
    const std::size_t bytes = (wdata.size() + 1) * sizeof(wchar_t);
    // The registry call takes the size as a DWORD; a larger one would be cut by the cast below.
    if (bytes > static_cast<std::size_t>(ULONG_MAX)) throw LoginEntryError("value too long");
    const OpenKey k = open_key(valid(to_utf16(key, strict)), KEY_SET_VALUE);
    if (!k.key) fail("cannot open", key, k.status);
    const LSTATUS status = RegSetValueExW(k.key.get(), wname.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(wdata.c_str()), static_cast<DWORD>(bytes));
    if (status != ERROR_SUCCESS) fail("cannot write to", key, status);
}

void delete_value(const std::string& key, const std::string& name) {
    const std::wstring wname = valid(to_utf16(name, strict));
    const OpenKey k = open_key(valid(to_utf16(key, strict)), KEY_SET_VALUE);
    if (!k.key) fail("cannot open", key, k.status);
    // A value that is not there, or cannot be deleted, is left to the read-back.
    RegDeleteValueW(k.key.get(), wname.c_str());
}

// Nothing is returned for a missing key, a missing value or one of another type, so callers cannot
// tell these apart.
std::optional<std::vector<std::uint8_t>> read_binary(const std::string& key, const std::string& name) {
    try {
        const std::wstring wname = valid(to_utf16(name, strict));
        const OpenKey k = open_key(valid(to_utf16(key, strict)), KEY_READ);
        if (!k.key) return std::nullopt;
        DWORD type = REG_NONE;
        DWORD size = 0;
        // The first query fetches only type and size, to size the buffer for the second.
        if (RegQueryValueExW(k.key.get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            type != REG_BINARY)
            return std::nullopt;
        std::vector<std::uint8_t> data(size);
        // A value changed in between reads as an error: nullopt.
        if (RegQueryValueExW(k.key.get(), wname.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
            type != REG_BINARY)
            return std::nullopt;
        // The second query sets the size to what it really wrote, which is less if the value
        // shrank in between.
        data.resize(size);
        return data;
    } catch (const LoginEntryError&) {
        return std::nullopt;
    }
}

std::optional<std::string> read_string(const std::string& key, const std::string& name) {
    try {
        const std::wstring wname = valid(to_utf16(name, strict));
        const OpenKey k = open_key(valid(to_utf16(key, strict)), KEY_READ);
        if (!k.key) return std::nullopt;
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(k.key.get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        // A value that is there but holds no text gives an empty string, unlike a missing one,
        // which gives nothing. REG_EXPAND_SZ text comes back with its variables unexpanded.
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::string();
        // One character to spare also covers an odd byte count, which the division rounds down.
        // For "ab" stored with its NUL, 6 bytes give room for 4 characters; 3 are read and the NUL
        // is then dropped, leaving 2.
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (RegQueryValueExW(k.key.get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                             &got) != ERROR_SUCCESS)
            return std::nullopt;
        data.resize(got / sizeof(wchar_t));
        // The terminating NULs, when stored, are no part of the text.
        while (!data.empty() && data.back() == L'\0') data.pop_back();
        return valid(to_utf8(data, strict));
    } catch (const LoginEntryError&) {
        return std::nullopt;
    }
}

}  // namespace

StartupApproval startup_approval(const std::optional<std::vector<std::uint8_t>>& record) {
    if (!record) return StartupApproval::none;
    // Checked before the first byte is read, so an empty record cannot be indexed.
    if (record->size() != 12) return StartupApproval::unrecognised;
    // Only the lowest bit of the first byte decides: 3 is disabled, 2 is enabled.
    return ((*record)[0] & 1) ? StartupApproval::disabled : StartupApproval::enabled;
}

LoginStore::LoginStore(std::string run_key, std::string approved_key, std::string name)
    : run_key_(std::move(run_key)), approved_key_(std::move(approved_key)), name_(std::move(name)) {}

// The quotes keep a path with spaces together as one argument. Errors from launch_path pass
// through to the caller.
std::string LoginStore::command_for(const std::string& program) const {
    std::string command(1, '"');
    command += launch_path(program);
    command += '"';
    return command;
}

bool LoginStore::registered() { return value_exists(run_key_, name_); }

std::optional<std::string> LoginStore::registered_command() { return read_string(run_key_, name_); }

// The command is written first: if that throws, the record is left as it was.
void LoginStore::register_command(const std::string& command) {
    set_string(run_key_, name_, command);
    // A value turned off in Task Manager or Settings stays off until its
    // record goes, whatever the value holds.
    if (switched_off()) delete_record();
}

// If the run key cannot be opened this throws before the record is touched.
void LoginStore::unregister() {
    delete_value(run_key_, name_);
    // No record stays behind for a value that is gone.
    if (approval_record()) delete_record();
}

// A missing or unrecognised record counts as not switched off.
bool LoginStore::switched_off() { return startup_approval(approval_record()) == StartupApproval::disabled; }

std::optional<std::vector<std::uint8_t>> LoginStore::approval_record() const {
    return read_binary(approved_key_, name_);
}

void LoginStore::delete_record() const {
    try {
        delete_value(approved_key_, name_);
    } catch (const LoginEntryError&) {
        // The read-back decides whether it went.
    }
}

// Gives the path unchanged when it fits, else its short form, or throws when that is missing or
// still too long.
std::string LoginStore::launch_path(const std::string& program) const {
    const std::wstring path = valid(to_utf16(program, strict));
    // Counted in UTF-16 units, not UTF-8 bytes; MAX_PATH includes the NUL, so 259 units still fit.
    if (path.size() < MAX_PATH) return program;
    // The long form is passed with the prefix that lifts MAX_PATH for this call.
    std::wstring prefixed;
    // The prefixed form is tested first because it also starts with two backslashes. A share
    // \\srv\x becomes \\?\UNC\srv\x, and C:\x becomes \\?\C:\x.
    if (path.rfind(L"\\\\?\\", 0) == 0)
        prefixed = path;
    else if (path.rfind(L"\\\\", 0) == 0)
        prefixed = L"\\\\?\\UNC\\" + path.substr(2);
    else
        prefixed = L"\\\\?\\" + path;
    std::wstring short_form(prefixed.size() + 1, L'\0');
    const DWORD n = ::GetShortPathNameW(prefixed.c_str(), short_form.data(), static_cast<DWORD>(short_form.size()));
    // Zero means failure; a result not below the buffer's size is the room needed, not a length
    // written.
    if (n == 0 || n >= short_form.size()) throw LoginEntryError("no short form of the program's path");
    short_form.resize(n);
    // Takes the prefix off again, the longer UNC one first since the plain one matches it too:
    // \\?\UNC\srv\x turns back into \\srv\x.
    if (short_form.rfind(L"\\\\?\\UNC\\", 0) == 0)
        short_form = L"\\\\" + short_form.substr(8);
    else if (short_form.rfind(L"\\\\?\\", 0) == 0)
        short_form = short_form.substr(4);
    // Where a volume holds no short names the result can be as long as before, so the length is
    // checked once more.
    if (short_form.size() >= MAX_PATH) throw LoginEntryError("the program's path is too long to start at logon");
    return valid(to_utf8(short_form, strict));
}

}  // namespace lumivale::win32
