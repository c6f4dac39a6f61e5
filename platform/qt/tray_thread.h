// The tray thread of the Linux edition: QSystemTrayIcon must live on the GUI
// thread, so every picked menu item's action runs on this serial worker.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace lumivale::qt {

// Runs posted actions one at a time, in order, on one thread of its own.
class TrayThread : public std::enable_shared_from_this<TrayThread> {
public:
    void start();
    // Dropped before start() and after end().
    void post(std::function<void()> fn);
    // Lets the running action finish, drops the rest and ends the thread.
    void end();
    std::thread::id id() const;
    bool running() const;

private:
    void loop();

    mutable std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::thread thread_;
    std::thread::id id_;
    bool started_ = false;
    bool ending_ = false;
};

}  // namespace lumivale::qt
