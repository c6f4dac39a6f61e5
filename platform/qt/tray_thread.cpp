/*
 * Posted functions pass through a mutex-guarded queue to one worker, which takes them out in order
 * and runs each without the lock, so an action may itself call post(). The state only moves
 * forward, from not started to started to ending; start() after end() does nothing.
 */
#include "platform/qt/tray_thread.h"

#include "common/guarded.h"

namespace lumivale::qt {

void TrayThread::start() {
    std::lock_guard lock(lock_);
    if (started_ || ending_) return;
    started_ = true;
    // The thread holds the queue alive, even past the icon.
    thread_ = std::thread([self = shared_from_this()] { self->loop(); });
    id_ = thread_.get_id();
}

void TrayThread::post(std::function<void()> fn) {
    {
        std::lock_guard lock(lock_);
        if (!started_ || ending_) return;
        queue_.push_back(std::move(fn));
    }
    cv_.notify_one();
}

void TrayThread::end() {
    {
        std::lock_guard lock(lock_);
        ending_ = true;
        queue_.clear();
    }
    cv_.notify_one();
    if (!thread_.joinable()) return;
    // An action may call end() on the worker itself, where join() would wait for its own thread.
    // Once detached, the loop returns after that action, and its captured pointer keeps the
    // members alive until then.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

std::thread::id TrayThread::id() const {
    std::lock_guard lock(lock_);
    return id_;
}

bool TrayThread::running() const {
    std::lock_guard lock(lock_);
    return started_ && !ending_;
}

void TrayThread::loop() {
    while (true) {
        std::function<void()> fn;
        {
            std::unique_lock lock(lock_);
            cv_.wait(lock, [&] { return ending_ || !queue_.empty(); });
            if (ending_) return;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        // A failing action is abandoned; the next one runs as usual.
        guarded(fn);
    }
}

}  // namespace lumivale::qt
