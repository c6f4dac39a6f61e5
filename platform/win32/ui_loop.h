// The hidden root window on the main thread and its message loop.
#pragma once

#include <windows.h>

#include <deque>
#include <mutex>

#include "platform/geometry.h"
#include "platform/ui_loop.h"
#include "platform/win32/owned.h"
#include "platform/win32/window.h"
#include "platform/word_window.h"

namespace lumivale::win32 {

struct TestAccess;

class Win32UiLoop final : public UiLoop, private WindowHandler {
public:
    Win32UiLoop() = default;
    ~Win32UiLoop() override;
    bool create_root() override;
    void post(std::function<void()> fn) override;
    void run() override;
    void destroy_root() override;
    Size screen_size() override;
    ScreenRect screen_rect_of(const ScreenRect& area) override;
    void on_screen_change(std::function<void()> handler) override;
    std::unique_ptr<WordWindow> create_window() override;

private:
    friend struct TestAccess;
    LRESULT handle_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
    void run_queued();

    OwnedWindow root_;
    std::function<void()> screen_changed_;  // handed to the word window, which hears the notices
    std::mutex lock_;
    std::deque<std::function<void()>> queue_;
    HWND target_ = nullptr;      // the root while it lives; guarded by lock_
    bool destroyed_ = false;     // guarded by lock_
    bool wake_pending_ = false;  // a pass is running or its wake-up is on its way; guarded by lock_
};

}  // namespace lumivale::win32
