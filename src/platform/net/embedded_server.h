// A room server on its own thread inside the game, for duels on one machine without any set-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace rt::net {

class EmbeddedServer {
public:
    /// Binds 127.0.0.1:`port` and starts serving; throws std::runtime_error when the port cannot be bound.
    explicit EmbeddedServer(uint16_t port);
    /// Stops the thread and says goodbye to the peers.
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    [[nodiscard]] uint16_t Port() const { return port; }

private:
    uint16_t port;
    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace rt::net
