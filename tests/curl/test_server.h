// A cpp-httplib server on the loopback address, run on a thread of its own
// for the life of the object.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lumivale::testing {

class TestServer {
public:
    // Routes must be set on `server` before it is handed over.
    explicit TestServer(std::unique_ptr<httplib::Server> server, bool tls);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string url(const std::string& path) const;
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    bool tls_;
    int port_ = -1;
    std::thread thread_;
};

// Holds stalled handlers until the test lets them go.
class Gate {
public:
    void wait() {
        std::unique_lock l(lock_);
        cv_.wait(l, [&] { return open_; });
    }
    void open() {
        {
            std::lock_guard l(lock_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    bool open_ = false;
};

// A port on 127.0.0.1 where nothing listens.
int closed_port();

}  // namespace lumivale::testing
