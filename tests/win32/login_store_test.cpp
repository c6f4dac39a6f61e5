// The Windows login-entry store against a real registry (Wine's, in the
// test run): the Run value and the start-up approval record beside it. Every
// case works below a scratch key of its own under HKEY_CURRENT_USER, which is
// removed afterwards, except those at start, which put the program's own Run
// value back as it was.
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
using lumivale::win32::RUN_KEY;
using lumivale::win32::RUN_NAME;
using lumivale::win32::startup_approval;
using lumivale::win32::STARTUP_APPROVED_KEY;
using lumivale::win32::StartupApproval;
using lumivale::win32::strict;
using lumivale::win32::to_utf16;
using lumivale::win32::to_utf8;

namespace {

// The same name twice: in UTF-8 for the store, and in UTF-16 for the direct registry calls that
// check it.
const std::string kName = "Lumivale";
const std::wstring kWideName = L"Lumivale";

using Bytes = std::vector<std::uint8_t>;
// Start-up approval records as Windows writes them.
const Bytes kOnRecord = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kOffRecord = {0x03, 0, 0, 0, 0xd4, 0x0d, 0x43, 0x8d, 0xc8, 0x3b, 0xd9, 0x01};
const Bytes kShortOffRecord = {0x03, 0, 0, 0};  // not of a known format

// A value as the registry holds it, with its type code and its bytes, including a string's
// terminating NUL if one was stored.
struct RawValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

class Win32LoginStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, to_utf16(run_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, to_utf16(base_).c_str()); }

    void put(const std::wstring& name, DWORD type, const void* data, DWORD size) {
        put_at(run_, name, type, data, size);
    }
    // Under `path`, created when missing.
    void put_at(const std::string& path, const std::wstring& name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, to_utf16(path).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Type and data of a value, or false when it is not there.
    bool get(const std::wstring& name, RawValue& out) { return get_at(run_, name, out); }
    bool get_at(const std::string& path, const std::wstring& name, RawValue& out) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, to_utf16(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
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

    // A record of the value's name under the scratch approval key.
    void put_record(DWORD type, const Bytes& data) {
        put_at(approved_, kWideName, type, data.data(), static_cast<DWORD>(data.size()));
    }
    bool value_at(const std::string& path, const std::wstring& name) {
        RawValue raw;
        return get_at(path, name, raw);
    }

    static inline int counter_ = 0;
    const std::string base_ = "Software\\LumivaleLoginStoreTest-" + std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(counter_++);
    const std::string run_ = base_ + "\\Run", approved_ = base_ + "\\Approved";
    // The store, its keys moved below the scratch key.
    win32::LoginStore store{run_, approved_};
    // The same keys, another value's name.
    win32::LoginStore store_of(const std::string& name) { return win32::LoginStore(run_, approved_, name); }
};

// The bytes a REG_SZ value has when it is stored with its NUL: the empty text gives 2 bytes, and
// L"x" gives 4.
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
        EXPECT_TRUE(store.registered()) << "type " << c.type << ", " << c.size << " bytes";
    }
}

TEST_F(Win32LoginStoreTest, AnAbsentValueIsOff) {
    put(L"Other", REG_SZ, reg_sz_bytes(L"x").data(), 4);
    EXPECT_FALSE(store.registered());
    EXPECT_FALSE(store_of("Lumivale-helper").registered());
}

TEST_F(Win32LoginStoreTest, RegisterWritesRegSzWithTheQuotedPathUnchanged) {
    const std::wstring paths[] = {
        L"\"C:\\Program Files\\Lumivale\\lumivale.exe\"",
        L"\"C:\\Users\\\u5c71\u7530 \u592a\u90ce\\AppData\\Local\\\u30eb\u30df\u30f4\u30a1\u30ec\\lumivale.exe\"",
        L"\"D:\\caf\u00e9 \U0001F600\\lumivale.exe\"",
    };
    // An existing value of another type is replaced, type and data.
    const DWORD number = 7;
    put(kWideName, REG_DWORD, &number, sizeof number);
    for (const auto& path : paths) {
        store.register_command(to_utf8(path, strict).value());
        RawValue raw;
        ASSERT_TRUE(get(kWideName, raw));
        EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(raw.data, reg_sz_bytes(path));  // the text and its terminating NUL
        EXPECT_TRUE(store.registered());
    }
}

TEST_F(Win32LoginStoreTest, UnregisterRemovesTheValueAndAMissingOneIsNoError) {
    put(kWideName, REG_SZ, reg_sz_bytes(L"x").data(), 4);
    put(L"Other", REG_SZ, reg_sz_bytes(L"y").data(), 4);
    store.unregister();
    RawValue raw;
    EXPECT_FALSE(get(kWideName, raw));
    EXPECT_TRUE(get(L"Other", raw));

    EXPECT_NO_THROW(store.unregister());
    EXPECT_FALSE(store.registered());
}

TEST_F(Win32LoginStoreTest, AMissingKeyReadsOffRefusesTheWriteAndIsNotCreated) {
    win32::LoginStore missing(base_ + "\\Missing\\Run", approved_);
    EXPECT_FALSE(missing.registered());
    EXPECT_THROW(missing.register_command("\"C:\\x.exe\""), LoginEntryError);
    EXPECT_THROW(missing.unregister(), LoginEntryError);
    EXPECT_FALSE(key_exists(base_ + "\\Missing"));
}

TEST_F(Win32LoginStoreTest, TextThatIsNotUtf8IsRefusedAndNothingWritten) {
    EXPECT_THROW(store.register_command("\"C:\\bad\xff.exe\""), LoginEntryError);
    RawValue raw;
    EXPECT_FALSE(get(kWideName, raw));
}

TEST_F(Win32LoginStoreTest, TheApprovalRecordIsReadAsBinaryOnly) {
    put_record(REG_BINARY, kOffRecord);
    EXPECT_EQ(store.approval_record(), kOffRecord);
    put_record(REG_BINARY, {});
    EXPECT_EQ(store.approval_record(), Bytes{});
    put_record(REG_DWORD, {0x03, 0, 0, 0});
    EXPECT_FALSE(store.approval_record());
    EXPECT_FALSE(store_of("Other").approval_record());
    EXPECT_FALSE(win32::LoginStore(run_, base_ + "\\Missing").approval_record());
}

TEST(StartupApproval, TheLowBitOfTwelveBytesSaysOff) {
    struct Row {
        const char* name;
        std::optional<Bytes> record;
        StartupApproval expected;
    };
    const Row rows[] = {
        {"none", std::nullopt, StartupApproval::none},
        {"02, on", kOnRecord, StartupApproval::enabled},
        {"06, on", Bytes{0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, StartupApproval::enabled},
        {"03 and a time, off", kOffRecord, StartupApproval::disabled},
        {"07 and a time, off", Bytes{0x07, 0, 0, 0, 0x71, 0xc9, 0x33, 0xae, 0x16, 0xd9, 0xd1, 0x01},
         StartupApproval::disabled},
        {"empty", Bytes{}, StartupApproval::unrecognised},
        {"four bytes", kShortOffRecord, StartupApproval::unrecognised},
        {"thirteen bytes", Bytes(13, 0x03), StartupApproval::unrecognised},
    };
    for (const Row& row : rows) EXPECT_EQ(startup_approval(row.record), row.expected) << row.name;
}

// Task Manager and Settings turn a start-up entry off in a record of their
// own and keep the Run value: the entry is switched off while a record says
// off, and only then.
TEST_F(Win32LoginStoreTest, ARecordThatSaysOffSwitchesTheValueOff) {
    const struct {
        const char* name;
        DWORD type;  // REG_NONE: no record
        Bytes data;
        bool off;
    } rows[] = {
        {"no record", REG_NONE, {}, false},
        {"on", REG_BINARY, kOnRecord, false},
        {"off, with the time", REG_BINARY, kOffRecord, true},
        {"not recognised: four bytes", REG_BINARY, kShortOffRecord, false},
        {"not recognised: a number", REG_DWORD, {0x03, 0, 0, 0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RegDeleteTreeW(HKEY_CURRENT_USER, to_utf16(approved_).c_str());
        if (row.type != REG_NONE) put_record(row.type, row.data);
        store.register_command("\"C:\\Lumivale\\lumivale.exe\"");
        // Only a record that said off is gone.
        EXPECT_EQ(value_at(approved_, kWideName), row.type != REG_NONE && !row.off);
        EXPECT_FALSE(store.switched_off());
        if (row.type != REG_NONE) put_record(row.type, row.data);
        EXPECT_EQ(store.switched_off(), row.off);
        EXPECT_TRUE(store.registered()) << "the value stays";
    }
}

// Turning off takes the value and its record, whatever the record says, and
// no record of another value.
TEST_F(Win32LoginStoreTest, UnregisterTakesTheRecordOfTheValueOnly) {
    for (const Bytes& record : {kOffRecord, kOnRecord, kShortOffRecord}) {
        put(kWideName, REG_SZ, reg_sz_bytes(L"x").data(), 4);
        put_record(REG_BINARY, record);
        put_at(approved_, L"Other", REG_BINARY, kOffRecord.data(), static_cast<DWORD>(kOffRecord.size()));
        store.unregister();
        EXPECT_FALSE(store.registered());
        EXPECT_FALSE(value_at(approved_, kWideName));
        EXPECT_EQ(store_of("Other").approval_record(), kOffRecord);
    }
}

// The logic on a real registry, the program's own keys moved below a
// scratch key: the state is on only while no record says off, and turning
// it on clears such a record.
TEST_F(Win32LoginStoreTest, TheStartUpApprovalRecordDecidesAndTurningOnClearsOne) {
    const std::string moved_run = base_ + "\\" + RUN_KEY, moved_approved = base_ + "\\" + STARTUP_APPROVED_KEY;
    win32::LoginStore keys(moved_run, moved_approved);
    for (const std::string& key : {moved_run, moved_approved}) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, to_utf16(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &k, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    auto put_moved_record = [&](DWORD type, const std::vector<BYTE>& data) {
        put_at(moved_approved, kWideName, type, data.data(), static_cast<DWORD>(data.size()));
    };
    auto record_there = [&] { return value_at(moved_approved, kWideName); };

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
        if (row.type != REG_NONE) put_moved_record(row.type, row.data);
        EXPECT_FALSE(read_login_at_startup(&keys)) << "a record alone is no Run value";
        keys.register_command("\"C:\\Lumivale\\lumivale.exe\"");
        if (row.type != REG_NONE) put_moved_record(row.type, row.data);
        EXPECT_EQ(read_login_at_startup(&keys), row.on);

        // Turning on clears a record that says off, and only such a record.
        set_login_at_startup(&keys, true);
        EXPECT_TRUE(read_login_at_startup(&keys));
        EXPECT_EQ(record_there(), row.type != REG_NONE && row.on);
        // Turning off takes the value and the record.
        if (row.type != REG_NONE) put_moved_record(row.type, row.data);
        set_login_at_startup(&keys, false);
        EXPECT_FALSE(read_login_at_startup(&keys));
        EXPECT_FALSE(value_at(moved_run, kWideName));
        if (row.type == REG_BINARY) {
            EXPECT_FALSE(record_there());
        }
    }
}

// ---------------------------------------------------------------- at start

TEST_F(Win32LoginStoreTest, TheRegisteredCommandIsATextValueAsItIs) {
    EXPECT_EQ(store.registered_command(), std::nullopt);
    const std::wstring path = L"\"C:\\\u8a9e\u5f59 \u30c4\u30fc\u30eb\\lumivale.exe\"";
    put(kWideName, REG_SZ, reg_sz_bytes(path).data(), static_cast<DWORD>(reg_sz_bytes(path).size()));
    EXPECT_EQ(store.registered_command(), to_utf8(path, strict).value());
    // Not expanded; stored without its NUL.
    const std::wstring expand = L"%LOCALAPPDATA%\\x.exe";
    put(kWideName, REG_EXPAND_SZ, expand.c_str(), static_cast<DWORD>(expand.size() * sizeof(wchar_t)));
    EXPECT_EQ(store.registered_command(), to_utf8(expand, strict).value());
    const DWORD number = 1;
    put(kWideName, REG_DWORD, &number, sizeof number);
    EXPECT_EQ(store.registered_command(), std::string());
}

namespace {

// The real Run value, put back as it was afterwards.
class Win32LoginAtStart : public ::testing::Test {
protected:
    void SetUp() override { saved_ = store.registered_command(); }
    void TearDown() override {
        if (saved_)
            store.register_command(*saved_);
        else
            store.unregister();
        restore_temp();
    }

    // Makes `folder` the system's temporary folder for this process.
    void set_temp(const std::wstring& folder) {
        // Both variables are set, because Windows looks at TMP first and at TEMP only when that
        // one is missing.
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            // Only the first call in a test saves the old value; a second one would otherwise keep
            // the test's own folder as the original.
            if (!old_temp_.count(name)) {
                wchar_t buffer[32768];
                const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
                old_temp_[name] = n ? std::optional<std::wstring>(std::wstring(buffer, n)) : std::nullopt;
            }
            SetEnvironmentVariableW(name, folder.c_str());
        }
    }
    void restore_temp() {
        // A null value removes the variable, which restores one that was not set before. After the
        // map is cleared, a second call does nothing.
        for (const auto& [name, value] : old_temp_)
            SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
        old_temp_.clear();
    }

    win32::LoginStore store;
    std::optional<std::string> saved_;
    // An entry here means that the variable has been saved; an entry without a value means that it
    // was not set.
    std::map<std::wstring, std::optional<std::wstring>> old_temp_;
};

}  // namespace

TEST_F(Win32LoginAtStart, AnEntryNamingAnotherPathIsRewrittenAndNoneIsMade) {
    store.register_command("\"C:\\Old place\\lumivale.exe\"");
    EXPECT_TRUE(follow_login_at_startup(&store));
    EXPECT_EQ(store.registered_command(), login_item_command());

    store.unregister();
    EXPECT_FALSE(follow_login_at_startup(&store));
    EXPECT_EQ(store.registered_command(), std::nullopt);
}

TEST_F(Win32LoginAtStart, FromTheTemporaryFolderNothingIsRegistered) {
    // This test program stands for one opened inside a zip: its folder is
    // made the temporary folder, named in upper case.
    std::wstring folder = executable_path().parent_path().wstring();
    for (wchar_t& c : folder) c = static_cast<wchar_t>(towupper(c));
    set_temp(folder + L"\\");
    ASSERT_TRUE(in_temporary_folder(executable_path()));

    store.unregister();
    EXPECT_THROW(set_login_at_startup(&store, true), LoginEntryError);
    EXPECT_EQ(store.registered_command(), std::nullopt);
    // An entry of an installed copy is left pointing there.
    store.register_command("\"C:\\Installed\\lumivale.exe\"");
    EXPECT_TRUE(follow_login_at_startup(&store));
    EXPECT_EQ(store.registered_command(), "\"C:\\Installed\\lumivale.exe\"");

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
        // The command names the program by that path, in double quotes.
        EXPECT_EQ(store.command_for(program), "\"" + launch + "\"") << row.name;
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
