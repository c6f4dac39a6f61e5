// The windows' shared plumbing: messages reach the object from the window's
// making on, a failing handler is stopped at the procedure, and the end of
// the session is handled alike for every window.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/win32/window.h"

using namespace lumivale::win32;

namespace {

// Notes what reaches the handler, so that a test can tell delivered messages from those the shared
// procedure keeps to itself.
class Recorder final : public WindowHandler {
public:
    std::vector<std::string> seen;
    HWND made_with = nullptr;

    LRESULT handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override {
        // WM_NCCREATE is sent while the window is still being created, before the caller has its
        // handle.
        if (msg == WM_NCCREATE) made_with = hwnd;
        if (msg == WM_APP) throw std::runtime_error("failing handler");
        if (msg == WM_APP + 1) seen.push_back("after");
        // No test expects this entry: it would show that a session message had got past the
        // procedure.
        if (msg == WM_QUERYENDSESSION || msg == WM_ENDSESSION) seen.push_back("session message");
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
    void end_session() override { seen.push_back("end_session"); }
};

}  // namespace

TEST(Window, MessagesReachTheHandlerAndAFailureIsStoppedAtTheProcedure) {
    ASSERT_TRUE(register_window_class(L"LumivaleWindowTest"));
    EXPECT_TRUE(register_window_class(L"LumivaleWindowTest"));  // again: already there
    Recorder recorder;
    HWND hwnd = create_window(recorder, 0, L"LumivaleWindowTest", L"", WS_POPUP, 0, 0, 1, 1, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(recorder.made_with, hwnd);

    // The exception ends as result 0 instead of leaving through SendMessageW, and the next message
    // still reaches the handler.
    EXPECT_EQ(::SendMessageW(hwnd, WM_APP, 0, 0), 0);
    ::SendMessageW(hwnd, WM_APP + 1, 0, 0);
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"after"});

    // From here on the recorder gets nothing, so its count stays at 1 though the window still
    // exists.
    detach_window(hwnd);
    ::SendMessageW(hwnd, WM_APP + 1, 0, 0);
    EXPECT_EQ(recorder.seen.size(), 1u);
    ::DestroyWindow(hwnd);
}

TEST(Window, TheSessionsEndGoesToTheHandlerThenToTheTerminationRequest) {
    ASSERT_TRUE(register_window_class(L"LumivaleWindowTest"));
    Recorder recorder;
    HWND hwnd = create_window(recorder, 0, L"LumivaleWindowTest", L"", WS_POPUP, 0, 0, 1, 1, nullptr);
    ASSERT_NE(hwnd, nullptr);
    std::promise<std::vector<std::string>> requested;
    // Copies the notes at the moment of the request, so "end_session" is in them only if the
    // handler was told first.
    lumivale::on_termination_request([&] { requested.set_value(recorder.seen); });

    EXPECT_EQ(::SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);
    // A session that goes on ends nothing.
    EXPECT_EQ(::SendMessageW(hwnd, WM_ENDSESSION, FALSE, 0), 0);
    EXPECT_TRUE(recorder.seen.empty());

    ::SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
    auto seen = requested.get_future();
    // The request need not arrive within SendMessageW, so the test waits, but not forever.
    ASSERT_EQ(seen.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(seen.get(), std::vector<std::string>{"end_session"});
    // The callback refers to this test's locals and must not stay registered after they are gone.
    lumivale::on_termination_request(nullptr);
    ::DestroyWindow(hwnd);
}
