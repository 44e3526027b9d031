// The room client's ENet transport: one ENet host with its connection to the room server, the messages sent on it,
// and the goodbyes of connections left on purpose, which finish in the background without holding up a frame.
#pragma once

#include "platform/net/address.h"
#include "platform/net/client_transport.h"
#include "platform/net/protocol/protocol.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rt::net {

/// Destroys an ENet host with what the sealed-datagram layer keeps for it.
void DestroyHost(_ENetHost* doomed);

/// The ENet transport: one ENet host per connection, with 2 channels (reliable, and unreliable sequenced).
class RoomTransport final : public ClientTransport {
public:
    RoomTransport() = default;
    /// Says goodbye at once on an established connection and on those still saying it.
    ~RoomTransport() override;
    RoomTransport(const RoomTransport&) = delete;
    RoomTransport& operator=(const RoomTransport&) = delete;

    /// Starts connecting to `address` on a new host (closing any current one), announcing protocol `version`, bound
    /// to the local address `bindAddress` (any port; empty: any address); false when it cannot, and for a WebSocket
    /// URL (ENet takes "host:port").
    bool Open(const HostPort& address, uint32_t version = kProtocolVersion,
              const std::string& bindAddress = {}) override;
    /// Abandons the connection without a goodbye.
    void Close() override;
    /// Leaves on purpose: the goodbye goes out after what is queued, and the host finishes it in later Service
    /// calls (up to kGoodbyeSeconds); the transport is closed at once.
    void Goodbye() override;
    /// How long a goodbye may take before its host is dropped, in seconds.
    static constexpr double kGoodbyeSeconds = 1.0;
    /// Says goodbye on this connection (as Goodbye does) and carries on with `next`'s connection, connecting or
    /// established; `next`'s goodbyes under way and its traffic are this transport's from now on, and `next` is
    /// left closed.
    void Replace(ClientTransport& next) override;
    /// Takes over `finished`'s goodbyes under way and its traffic, closing it (a connection given up while a
    /// second one was tried: its goodbye still finishes, and what it cost still counts).
    void Absorb(ClientTransport& finished) override;

    /// A host exists (connecting or connected).
    [[nodiscard]] bool Open() const override { return host != nullptr; }
    /// The connection is established.
    [[nodiscard]] bool Up() const override { return up; }
    [[nodiscard]] bool Idle() const override { return host == nullptr && farewells.empty(); }

    /// Sends one message; false when it is too large to send. Does nothing without a connection.
    bool Send(MsgType type, nlohmann::json body) override;
    /// Sends encoded bytes on the type's channel; false when empty (too large to encode).
    bool SendBytes(MsgType type, const std::vector<uint8_t>& bytes) override;
    /// Sends what is queued now.
    void Flush() override;
    /// Delivers what arrived (at most `budget` events), without waiting; also advances the goodbyes.
    void Service(const Events& events, int budget = 1000) override;

    /// Everything sent and received by this transport's hosts, closed ones included.
    [[nodiscard]] Traffic TrafficSoFar() const override;

private:
    struct Farewell {
        _ENetHost* host = nullptr;
        double deadline = 0.0;
    };

    void ServiceFarewells();
    void Destroy(_ENetHost* doomed);

    _ENetHost* host = nullptr;
    _ENetPeer* peer = nullptr;
    bool up = false;
    std::vector<Farewell> farewells;
    Traffic closedHosts;
};

}  // namespace rt::net
