// A fault ends the program at once and quietly: a helper linked with the
// program's terminate handler throws out of a window procedure or calls
// std::terminate, and must end with a failure status and no message box.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring helper_path() {
    wchar_t own[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path = own;
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"quiet_end_helper.exe";
}

// The visible dialog windows (message boxes among them) on the desktop.
std::vector<HWND> dialogs() {
    std::vector<HWND> found;
    ::EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            wchar_t name[16] = {};
            ::GetClassNameW(hwnd, name, 16);
            if (std::wstring(name) == L"#32770" && ::IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring window_text(HWND hwnd) {
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    return text;
}

}  // namespace

TEST(QuietEnd, AFaultEndsTheProcessWithAFailureStatusAndNoMessageBox) {
    ASSERT_TRUE(dialogs().empty()) << "a dialog is already open";
    for (const std::wstring mode : {L"throw-in-window-procedure", L"terminate"}) {
        SCOPED_TRACE(std::string(mode.begin(), mode.end()));
        std::wstring command = L"\"" + helper_path() + L"\" " + mode;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(
            ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            << "cannot start " << std::string(command.begin(), command.end());
        // A message box would hold the process until someone clicks it.
        const bool ended = ::WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
        for (HWND box : dialogs()) {
            const std::wstring text = window_text(box);
            ADD_FAILURE() << "a dialog is open: \"" << std::string(text.begin(), text.end()) << "\"";
            ::PostMessageW(box, WM_CLOSE, 0, 0);
        }
        if (!ended) ::TerminateProcess(pi.hProcess, 99);
        EXPECT_TRUE(ended) << "still running";
        DWORD status = 0;
        ::WaitForSingleObject(pi.hProcess, 5000);
        ASSERT_TRUE(::GetExitCodeProcess(pi.hProcess, &status));
        EXPECT_NE(status, 0u);
        EXPECT_NE(status, static_cast<DWORD>(STILL_ACTIVE));
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
}
