/*
 * Runs a cpp-httplib server inside the test process, and finds a port that refuses connections.
 * The constructor binds, starts the loop on a thread and probes it before returning, so a finished
 * object already answers; the destructor stops the loop, then joins.
 */
#include "tests/curl/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace lumivale::testing {

TestServer::TestServer(std::unique_ptr<httplib::Server> server, bool tls) : server_(std::move(server)), tls_(tls) {
    server_->Get("/ready",
                 [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server cannot bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket listens already; one answered request shows that the loop
    // runs, so that stop() in the destructor reaches it.
    httplib::Client probe(url(""));
    // The certificate may come from an authority this client does not know; only an answer matters
    // here.
    probe.enable_server_certificate_verification(false);
    if (!probe.Get("/ready")) {
        // A constructor that throws never runs the destructor, and destroying a joinable
        // std::thread ends the process, so the thread is joined here.
        server_->stop();
        thread_.join();
        throw std::runtime_error("test server does not answer");
    }
}

TestServer::~TestServer() {
    server_->stop();
    thread_.join();
}

std::string TestServer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the kernel pick a free port; getsockname() reads back which.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    ::close(fd);  // bound but never listening: connections are refused
    return ntohs(addr.sin_port);
}

}  // namespace lumivale::testing
