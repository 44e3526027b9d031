// A room server the client starts for itself on a silent loopback port. The runtime knows only this handle: the
// game's start-up hands the client a factory that makes one (see RoomClientOptions::hostServer).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace rt::net {

class HostedServer {
public:
    virtual ~HostedServer() = default;
    /// The loopback port it serves.
    [[nodiscard]] virtual uint16_t Port() const = 0;
};

/// Starts serving 127.0.0.1:`port`; throws std::runtime_error when the port cannot be bound.
using HostServerFactory = std::function<std::unique_ptr<HostedServer>(uint16_t port)>;

}  // namespace rt::net
