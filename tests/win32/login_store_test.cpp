// The Windows login-entry store against a real registry (Wine's, in the
// test run). Every case works below a scratch key of its own under
// HKEY_CURRENT_USER, which is removed afterwards.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/login_store.h"
#include "platform/win32/login_store.h"
#include "platform/win32/utf.h"
#include "startup/login.h"

using namespace lumivale;
using lumivale::win32::strict;
using lumivale::win32::to_utf16;
using lumivale::win32::to_utf8;

namespace {

const std::string kName = "Lumivale";
const std::wstring kWideName = L"Lumivale";

struct RawValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

class Win32LoginStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = "Software\\LumivaleLoginStoreTest-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(counter_++);
        run_ = base_ + "\\Run";
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, to_utf16(run_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, to_utf16(base_).c_str()); }

    void put(const std::wstring& name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, to_utf16(run_).c_str(), 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Type and data of a value, or false when it is not there.
    bool get(const std::wstring& name, RawValue& out) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, to_utf16(run_).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        DWORD size = 0;
        LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &out.type, nullptr, &size);
        if (status == ERROR_SUCCESS) {
            out.data.resize(size);
            status = RegQueryValueExW(key, name.c_str(), nullptr, &out.type, out.data.data(), &size);
            out.data.resize(size);
        }
        RegCloseKey(key);
        return status == ERROR_SUCCESS;
    }

    bool key_exists(const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, to_utf16(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    static inline int counter_ = 0;
    std::string base_, run_;
    win32::LoginStore store;
};

std::vector<BYTE> reg_sz_bytes(const std::wstring& text) {
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(wchar_t));
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
}

}  // namespace

TEST_F(Win32LoginStoreTest, AValueOfAnyTypeOrDataIsPresent) {
    const DWORD number = 1;
    const BYTE blob[] = {0xde, 0xad};
    const std::vector<BYTE> empty_sz = reg_sz_bytes(L"");
    const std::vector<BYTE> other = reg_sz_bytes(L"\"C:\\Other\\other.exe\" --quiet");
    const std::vector<BYTE> expand = reg_sz_bytes(L"%ProgramFiles%\\x.exe");
    const struct {
        DWORD type;
        const void* data;
        DWORD size;
    } cases[] = {
        {REG_SZ, empty_sz.data(), static_cast<DWORD>(empty_sz.size())},
        {REG_SZ, nullptr, 0},
        {REG_SZ, other.data(), static_cast<DWORD>(other.size())},
        {REG_EXPAND_SZ, expand.data(), static_cast<DWORD>(expand.size())},
        {REG_DWORD, &number, sizeof number},
        {REG_BINARY, blob, sizeof blob},
        {REG_NONE, nullptr, 0},
    };
    for (const auto& c : cases) {
        put(kWideName, c.type, c.data, c.size);
        EXPECT_TRUE(store.value_exists(run_, kName)) << "type " << c.type << ", " << c.size << " bytes";
    }
}

TEST_F(Win32LoginStoreTest, AnAbsentValueIsOff) {
    put(L"Other", REG_SZ, reg_sz_bytes(L"x").data(), 4);
    EXPECT_FALSE(store.value_exists(run_, kName));
    EXPECT_FALSE(store.value_exists(run_, "Lumivale-helper"));
}

TEST_F(Win32LoginStoreTest, SetWritesRegSzWithTheQuotedPathUnchanged) {
    const std::wstring paths[] = {
        L"\"C:\\Program Files\\Lumivale\\lumivale.exe\"",
        L"\"C:\\Users\\\u5c71\u7530 \u592a\u90ce\\AppData\\Local\\\u30eb\u30df\u30f4\u30a1\u30ec\\lumivale.exe\"",
        L"\"D:\\caf\u00e9 \U0001F600\\lumivale.exe\"",
    };
    // An existing value of another type is replaced, type and data.
    const DWORD number = 7;
    put(kWideName, REG_DWORD, &number, sizeof number);
    for (const auto& path : paths) {
        store.set_string(run_, kName, to_utf8(path, strict).value());
        RawValue raw;
        ASSERT_TRUE(get(kWideName, raw));
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(raw.data, reg_sz_bytes(path));  // the text and its terminating NUL
        EXPECT_TRUE(store.value_exists(run_, kName));
    }
}

TEST_F(Win32LoginStoreTest, DeleteRemovesTheValueAndAMissingOneIsNoError) {
    put(kWideName, REG_SZ, reg_sz_bytes(L"x").data(), 4);
    put(L"Other", REG_SZ, reg_sz_bytes(L"y").data(), 4);
    store.delete_value(run_, kName);
    RawValue raw;
    EXPECT_FALSE(get(kWideName, raw));
    EXPECT_TRUE(get(L"Other", raw));

    EXPECT_NO_THROW(store.delete_value(run_, kName));
    EXPECT_FALSE(store.value_exists(run_, kName));
}

TEST_F(Win32LoginStoreTest, AMissingKeyReadsOffRefusesTheWriteAndIsNotCreated) {
    const std::string missing = base_ + "\\Missing\\Run";
    EXPECT_FALSE(store.value_exists(missing, kName));
    EXPECT_THROW(store.set_string(missing, kName, "\"C:\\x.exe\""), RegistryError);
    EXPECT_THROW(store.delete_value(missing, kName), RegistryError);
    EXPECT_FALSE(key_exists(base_ + "\\Missing"));
}

TEST_F(Win32LoginStoreTest, TextThatIsNotUtf8IsRefusedAndNothingWritten) {
    EXPECT_THROW(store.set_string(run_, kName, "\"C:\\bad\xff.exe\""), RegistryError);
    RawValue raw;
    EXPECT_FALSE(get(kWideName, raw));
}

TEST_F(Win32LoginStoreTest, ReadsBinaryValuesOnly) {
    const BYTE record[] = {0x03, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01};
    put(kWideName, REG_BINARY, record, sizeof record);
    EXPECT_EQ(store.read_binary(run_, kName), std::vector<std::uint8_t>(std::begin(record), std::end(record)));
    put(kWideName, REG_BINARY, nullptr, 0);
    EXPECT_EQ(store.read_binary(run_, kName), std::vector<std::uint8_t>{});
    const DWORD number = 3;
    put(kWideName, REG_DWORD, &number, sizeof number);
    EXPECT_FALSE(store.read_binary(run_, kName));
    EXPECT_FALSE(store.read_binary(run_, "Other"));
    EXPECT_FALSE(store.read_binary(base_ + "\\Missing", kName));
}

namespace {

// The program's own keys, moved below a scratch key: the Windows store and
// the logic that reads and writes open at login, on a real registry.
class MovedKeys final : public lumivale::LoginStore {
public:
    MovedKeys(win32::LoginStore& store, std::string base) : store_(store), base_(std::move(base)) {}
    bool value_exists(const std::string& key, const std::string& name) override {
        return store_.value_exists(moved(key), name);
    }
    void set_string(const std::string& key, const std::string& name, const std::string& data) override {
        store_.set_string(moved(key), name, data);
    }
    void delete_value(const std::string& key, const std::string& name) override {
        store_.delete_value(moved(key), name);
    }
    std::optional<std::vector<std::uint8_t>> read_binary(const std::string& key, const std::string& name) override {
        return store_.read_binary(moved(key), name);
    }
    std::string moved(const std::string& key) const { return base_ + "\\" + key; }

private:
    win32::LoginStore& store_;
    std::string base_;
};

}  // namespace

// Task Manager and Settings turn a start-up entry off in a record of their
// own and keep the Run value: the state is on only while no record says off.
TEST_F(Win32LoginStoreTest, TheStartUpApprovalRecordDecidesAndTurningOnClearsOne) {
    MovedKeys keys(store, base_);
    for (const std::string& key : {keys.moved(RUN_KEY), keys.moved(STARTUP_APPROVED_KEY)}) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, to_utf16(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    auto put_record = [&](DWORD type, const std::vector<BYTE>& data) {
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, to_utf16(keys.moved(STARTUP_APPROVED_KEY)).c_str(), 0,
                                KEY_SET_VALUE, &k),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(k, kWideName.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    };
    auto record_there = [&] { return store.value_exists(keys.moved(STARTUP_APPROVED_KEY), kName); };

    const struct {
        const char* name;
        DWORD type;  // REG_NONE: no record
        std::vector<BYTE> data;
        bool on;
    } rows[] = {
        {"no record", REG_NONE, {}, true},
        {"on", REG_BINARY, {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"off, with the time", REG_BINARY, {0x03, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01}, false},
        {"off, as 07", REG_BINARY, {0x07, 0, 0, 0, 0x71, 0xc9, 0x33, 0xae, 0x16, 0xd9, 0xd1, 0x01}, false},
        {"not recognised: four bytes", REG_BINARY, {0x03, 0, 0, 0}, true},
        {"not recognised: a number", REG_DWORD, {0x03, 0, 0, 0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        set_login_at_startup(&keys, false);
        EXPECT_FALSE(read_login_at_startup(&keys));
        if (row.type != REG_NONE) put_record(row.type, row.data);
        EXPECT_FALSE(read_login_at_startup(&keys)) << "a record alone is no Run value";
        store.set_string(keys.moved(RUN_KEY), kName, "\"C:\\Lumivale\\lumivale.exe\"");
        EXPECT_EQ(read_login_at_startup(&keys), row.on);

        // Turning on clears a record that says off, and only such a record.
        set_login_at_startup(&keys, true);
        EXPECT_TRUE(read_login_at_startup(&keys));
        EXPECT_EQ(record_there(), row.type != REG_NONE && row.on);
        // Turning off takes the value and the record.
        if (row.type != REG_NONE) put_record(row.type, row.data);
        set_login_at_startup(&keys, false);
        EXPECT_FALSE(read_login_at_startup(&keys));
        EXPECT_FALSE(store.value_exists(keys.moved(RUN_KEY), kName));
        if (row.type == REG_BINARY) {
            EXPECT_FALSE(record_there());
        }
    }
}

// ---------------------------------------------------------------- at start

TEST_F(Win32LoginStoreTest, ReadStringGivesTextValuesAsTheyAre) {
    EXPECT_EQ(store.read_string(run_, kName), std::nullopt);
    const std::wstring path = L"\"C:\\\u8a9e\u5f59 \u30c4\u30fc\u30eb\\lumivale.exe\"";
    put(kWideName, REG_SZ, reg_sz_bytes(path).data(), static_cast<DWORD>(reg_sz_bytes(path).size()));
    EXPECT_EQ(store.read_string(run_, kName), to_utf8(path, strict).value());
    // Not expanded; stored without its NUL.
    const std::wstring expand = L"%LOCALAPPDATA%\\x.exe";
    put(kWideName, REG_EXPAND_SZ, expand.c_str(), static_cast<DWORD>(expand.size() * sizeof(wchar_t)));
    EXPECT_EQ(store.read_string(run_, kName), to_utf8(expand, strict).value());
    const DWORD number = 1;
    put(kWideName, REG_DWORD, &number, sizeof number);
    EXPECT_EQ(store.read_string(run_, kName), std::string());
}

namespace {

// The real Run value, put back as it was afterwards.
class Win32LoginAtStart : public ::testing::Test {
protected:
    void SetUp() override { saved_ = store.read_string(RUN_KEY, RUN_NAME); }
    void TearDown() override {
        if (saved_)
            store.set_string(RUN_KEY, RUN_NAME, *saved_);
        else
            store.delete_value(RUN_KEY, RUN_NAME);
        restore_temp();
    }

    // Makes `folder` the system's temporary folder for this process.
    void set_temp(const std::wstring& folder) {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            if (!old_temp_.count(name)) {
                wchar_t buffer[32768];
                const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
                old_temp_[name] = n ? std::optional<std::wstring>(std::wstring(buffer, n)) : std::nullopt;
            }
            SetEnvironmentVariableW(name, folder.c_str());
        }
    }
    void restore_temp() {
        for (const auto& [name, value] : old_temp_)
            SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
        old_temp_.clear();
    }

    win32::LoginStore store;
    std::optional<std::string> saved_;
    std::map<std::wstring, std::optional<std::wstring>> old_temp_;
};

}  // namespace

TEST_F(Win32LoginAtStart, AnEntryNamingAnotherPathIsRewrittenAndNoneIsMade) {
    store.set_string(RUN_KEY, RUN_NAME, "\"C:\\Old place\\lumivale.exe\"");
    EXPECT_TRUE(follow_login_at_startup(&store));
    EXPECT_EQ(store.read_string(RUN_KEY, RUN_NAME), login_item_command());

    store.delete_value(RUN_KEY, RUN_NAME);
    EXPECT_FALSE(follow_login_at_startup(&store));
    EXPECT_EQ(store.read_string(RUN_KEY, RUN_NAME), std::nullopt);
}

TEST_F(Win32LoginAtStart, FromTheTemporaryFolderNothingIsRegistered) {
    // This test program stands for one opened inside a zip: its folder is
    // made the temporary folder, named in upper case.
    std::wstring folder = executable_path().parent_path().wstring();
    for (wchar_t& c : folder) c = static_cast<wchar_t>(towupper(c));
    set_temp(folder + L"\\");
    ASSERT_TRUE(in_temporary_folder(executable_path()));

    store.delete_value(RUN_KEY, RUN_NAME);
    EXPECT_THROW(set_login_at_startup(&store, true), RegistryError);
    EXPECT_EQ(store.read_string(RUN_KEY, RUN_NAME), std::nullopt);
    // An entry of an installed copy is left pointing there.
    store.set_string(RUN_KEY, RUN_NAME, "\"C:\\Installed\\lumivale.exe\"");
    EXPECT_TRUE(follow_login_at_startup(&store));
    EXPECT_EQ(store.read_string(RUN_KEY, RUN_NAME), "\"C:\\Installed\\lumivale.exe\"");

    restore_temp();
    EXPECT_FALSE(in_temporary_folder(executable_path()));
}

// The command of a Run value, started as the logon starts it: CreateProcessW
// with the command line alone. The exit status of what ran; nothing when
// nothing started.
std::optional<DWORD> start_as_at_logon(const std::string& command) {
    std::wstring line = to_utf16(command);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return std::nullopt;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return status;
}

// The volume and index of the file a path names; nothing when it opens none.
std::optional<std::pair<DWORD, std::uint64_t>> file_id(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return std::nullopt;
    return std::pair{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

TEST(Win32LaunchPath, ARunValueStartsTheProgramFromAFolderPastMaxPath) {
    // Wine's CreateProcessW works on the long form of a path and refuses one
    // past MAX_PATH whatever form it is given (error 2 for the short form,
    // 3 for the long one); Windows starts the short form.
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    const std::wstring scratch = executable_path().parent_path().wstring() + L"\\launch-" +
                                 std::to_wstring(GetCurrentProcessId());
    const std::wstring helper = executable_path().parent_path().wstring() + L"\\exits_at_once.exe";
    struct Row {
        const char* name;
        std::wstring folder;
        bool past_max_path;
    } rows[] = {
        {"short folder with spaces", scratch + L"\\a b", false},
        {"250-character folder", scratch + L"\\" + std::wstring(250, L'x'), true},
        {"two long folders", scratch + L"\\" + std::wstring(200, L'y') + L"\\" + std::wstring(200, L'z'), true},
    };
    win32::LoginStore store;
    for (const auto& row : rows) {
        // Made and filled by the prefixed form, which knows no MAX_PATH.
        const std::wstring long_folder = L"\\\\?\\" + row.folder;
        for (std::size_t at = long_folder.find(L'\\', 4); at != std::wstring::npos;
             at = long_folder.find(L'\\', at + 1))
            CreateDirectoryW(long_folder.substr(0, at).c_str(), nullptr);
        CreateDirectoryW(long_folder.c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(helper.c_str(), (long_folder + L"\\lumivale.exe").c_str(), FALSE)) << row.name;
        const std::string program = *to_utf8(row.folder + L"\\lumivale.exe", strict);
        const std::string launch = store.launch_path(program);
        EXPECT_EQ(launch != program, row.past_max_path) << row.name;
        EXPECT_LT(to_utf16(launch).size(), static_cast<std::size_t>(MAX_PATH)) << row.name;
        // The short form names the program itself.
        const auto id = file_id(long_folder + L"\\lumivale.exe");
        ASSERT_TRUE(id) << row.name;
        EXPECT_EQ(file_id(to_utf16(launch)), id) << row.name << ": " << launch;
        if (row.past_max_path && wine) {
            std::printf("%s: Wine starts no program past MAX_PATH; not started\n", row.name);
            continue;
        }
        EXPECT_EQ(start_as_at_logon("\"" + launch + "\""), std::optional<DWORD>(7)) << row.name << ": " << launch;
    }
    // Removed by the prefixed form too.
    for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) {
        const std::wstring long_folder = L"\\\\?\\" + it->folder;
        DeleteFileW((long_folder + L"\\lumivale.exe").c_str());
        for (std::wstring f = long_folder; f.size() > scratch.size() + 4; f = f.substr(0, f.rfind(L'\\')))
            RemoveDirectoryW(f.c_str());
    }
    EXPECT_TRUE(RemoveDirectoryW(scratch.c_str()));
}
