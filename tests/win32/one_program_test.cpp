// The mutex name that stands for a per-user folder, and the claim itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <future>
#include <thread>

#include "platform/one_program.h"
#include "platform/win32/one_program.h"

using namespace lumivale;
using lumivale::win32::one_program_mutex_name;

TEST(OneProgramName, OneNamePerFolderHoweverItIsWritten) {
    const std::wstring name = one_program_mutex_name(L"C:\\Users\\Ann\\AppData\\Roaming\\Lumivale");
    for (const wchar_t* same :
         {L"c:\\users\\ann\\appdata\\roaming\\LUMIVALE", L"C:\\Users\\Ann\\AppData\\Roaming\\Lumivale\\",
          L"C:/Users/Ann/AppData/Roaming/Lumivale", L"C:\\Users\\Ann\\AppData\\Roaming\\.\\Lumivale"})
        EXPECT_EQ(one_program_mutex_name(same), name) << std::wstring(same);
    for (const wchar_t* other :
         {L"C:\\Users\\Bob\\AppData\\Roaming\\Lumivale", L"C:\\Users\\Ann\\AppData\\Roaming\\Lumivale2",
          L"D:\\Users\\Ann\\AppData\\Roaming\\Lumivale"})
        EXPECT_NE(one_program_mutex_name(other), name) << std::wstring(other);

    // In the session's own namespace; a name holds no further backslash.
    ASSERT_EQ(name.rfind(L"Local\\", 0), 0u);
    EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos);
    EXPECT_LT(name.size(), static_cast<std::size_t>(MAX_PATH));
    // A folder name with non-ASCII letters still makes a plain name.
    const std::wstring japanese = one_program_mutex_name(L"C:\\Users\\\u5c71\u7530\\AppData\\Roaming\\Lumivale");
    EXPECT_NE(japanese, name);
    EXPECT_EQ(japanese.find(L'\\', 6), std::wstring::npos);
}

// The names a running program holds: a newer one must still find them.
TEST(OneProgramName, TheNamesStayAsTheyWere) {
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
    } rows[] = {
        {L"C:\\Users\\Ann\\AppData\\Roaming\\Lumivale", L"Local\\Lumivale-3d81f9e5ca8d0ad6"},
        {L"C:\\Users\\\u5c71\u7530\\AppData\\Roaming\\Lumivale\\", L"Local\\Lumivale-8cea930080b70c44"},
        {L"D:/Lumivale", L"Local\\Lumivale-5f52e9a392adfb7a"},
    };
    for (const auto& row : rows) EXPECT_EQ(one_program_mutex_name(row.folder), row.name) << std::wstring(row.folder);
}

TEST(OneProgramName, TheClaimTakesTheNamedMutex) {
    const std::wstring folder = L"C:\\lumivale-one-program-test-" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring name = one_program_mutex_name(folder);
    ASSERT_EQ(claim_one_program(folder), OneProgram::first);
    // The name is taken: another opener finds it.
    const HANDLE seen = ::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(seen, nullptr);
    if (seen) ::CloseHandle(seen);
    EXPECT_EQ(claim_one_program(folder), OneProgram::another_runs);
}

// The claim of a program that has said it is ending passes to a start that
// comes before its end, and so does that of one that ended without a word
// (it lets go within a moment); while a holder runs on, the start leaves.
TEST(OneProgramName, AStartWaitsForAProgramThatIsEnding) {
    for (const bool ending : {true, false}) {
        const std::wstring folder = L"C:\\lumivale-ending-test-" + std::to_wstring(::GetCurrentProcessId()) +
                                    (ending ? L"-a" : L"-b");
        // The holder's thread ends, as the program's main thread does at exit:
        // the mutex it owns is abandoned then.
        std::thread holder([&] {
            ASSERT_EQ(claim_one_program(folder), OneProgram::first);
            if (ending) mark_one_program_ending();
        });
        holder.join();
        EXPECT_EQ(claim_one_program(folder), OneProgram::first) << ending;
    }
    const std::wstring folder = L"C:\\lumivale-ending-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-c";
    std::promise<void> claimed, done;
    std::thread holder([&] {
        EXPECT_EQ(claim_one_program(folder), OneProgram::first);
        claimed.set_value();
        done.get_future().wait();
    });
    claimed.get_future().wait();
    EXPECT_EQ(claim_one_program(folder), OneProgram::another_runs);
    done.set_value();
    holder.join();
}
