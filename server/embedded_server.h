// A room server on its own thread inside the game, for duels on one machine without any set-up. The game's start-up
// hands HostEmbeddedServer to the room client, which starts one on a silent loopback port.
#pragma once

#include "platform/net/hosted_server.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace rooms {

class EmbeddedServer : public rt::net::HostedServer {
public:
    /// Binds 127.0.0.1:`port` and starts serving; throws std::runtime_error when the port cannot be bound.
    explicit EmbeddedServer(uint16_t port);
    /// Stops the thread and says goodbye to the peers.
    ~EmbeddedServer() override;
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    [[nodiscard]] uint16_t Port() const override { return port; }

private:
    uint16_t port;
    std::atomic<bool> stop{false};
    std::thread thread;
};

/// The factory the room client's options take: an EmbeddedServer on `port`.
[[nodiscard]] std::unique_ptr<rt::net::HostedServer> HostEmbeddedServer(uint16_t port);
/// What the game hands its room client: HostEmbeddedServer, or nothing where no server can run (a page).
[[nodiscard]] rt::net::HostServerFactory EmbeddedServerFactory();

}  // namespace rooms
