// The server's figures over HTTP for a Prometheus scraper (--metrics ADDRESS:PORT): GET /metrics answers in the
// Prometheus text format. The HTTP side (cpp-httplib) runs on a thread of its own; the text is made on the
// server's thread, between two passes of its loop, so nothing the loop owns is shared. A hung loop leaves the
// scrape unanswered (503 after a few seconds), which the scraper shows as the target down.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace rooms {

class MetricsEndpoint {
public:
    /// Listens on TCP `address` ("HOST:PORT"). Throws std::invalid_argument for a malformed address and
    /// std::runtime_error when it cannot listen there.
    explicit MetricsEndpoint(const std::string& address);
    ~MetricsEndpoint();
    MetricsEndpoint(const MetricsEndpoint&) = delete;
    MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;

    /// On the server's thread, every pass: answers the scrapes waiting with `render()`.
    void Serve(const std::function<std::string()>& render);
    /// The port it listens on (the given one, or the one the system chose for port 0).
    [[nodiscard]] int Port() const { return port; }

private:
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable answered;
    std::atomic<bool> wanted{false};
    uint64_t asked = 0;   // scrapes that arrived
    uint64_t served = 0;  // the scrapes answered by `text`
    std::string text;
};

}  // namespace rooms
