// The room client's transport: one ENet host with its connection to the room server, the messages sent on it,
// and the goodbyes of connections left on purpose, which finish in the background without holding up a frame.
#pragma once

#include "platform/net/protocol/protocol.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rt::net {

/// The disconnect data of a connection the browser build refuses at once: a page cannot send UDP, and that build
/// has no WebSocket transport yet. The room client shows kNoUdpInBrowserText for it.
inline constexpr uint32_t kNoUdpInBrowser = 0x57EB;
inline constexpr const char* kNoUdpInBrowserText = "online play needs the WebSocket transport";

/// This machine's steady clock, in seconds.
[[nodiscard]] double LocalSeconds();

/// What a transport's ENet hosts have sent and received: UDP payload bytes (ENet's headers included, IP and UDP
/// headers not) and datagrams.
struct Traffic {
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t datagramsSent = 0;
    uint64_t datagramsReceived = 0;
};

class RoomTransport {
public:
    /// What Service reports.
    struct Events {
        std::function<void()> connected;                       ///< the connection is established
        std::function<void(std::string_view bytes)> received;  ///< one packet
        /// The connection closed: the server's disconnect data, and whether it had been established.
        std::function<void(uint32_t reason, bool wasUp)> disconnected;
    };

    RoomTransport() = default;
    /// Says goodbye at once on an established connection and on those still saying it.
    ~RoomTransport();
    RoomTransport(const RoomTransport&) = delete;
    RoomTransport& operator=(const RoomTransport&) = delete;

    /// Starts connecting to `host`:`port` on a new host (closing any current one), announcing protocol `version`,
    /// bound to the local address `bindAddress` (any port; empty: any address); false when it cannot.
    bool Open(const std::string& host, uint16_t port, uint32_t version = kProtocolVersion,
              const std::string& bindAddress = {});
    /// Abandons the connection without a goodbye.
    void Close();
    /// Leaves on purpose: the goodbye goes out after what is queued, and the host finishes it in later Service
    /// calls (up to kGoodbyeSeconds); the transport is closed at once.
    void Goodbye();
    /// How long a goodbye may take before its host is dropped, in seconds.
    static constexpr double kGoodbyeSeconds = 1.0;
    /// Says goodbye on this connection (as Goodbye does) and carries on with `next`'s connection, connecting or
    /// established; `next`'s goodbyes under way and its traffic are this transport's from now on, and `next` is
    /// left closed.
    void Replace(RoomTransport& next);
    /// Takes over `finished`'s goodbyes under way and its traffic, closing it (a connection given up while a
    /// second one was tried: its goodbye still finishes, and what it cost still counts).
    void Absorb(RoomTransport& finished);

    /// A host exists (connecting or connected).
    [[nodiscard]] bool Open() const { return host != nullptr; }
    /// The connection is established.
    [[nodiscard]] bool Up() const { return up; }

    /// Sends one message; false when it is too large to send. Does nothing without a connection.
    bool Send(MsgType type, nlohmann::json body);
    /// Sends encoded bytes on the type's channel; false when empty (too large to encode).
    bool SendBytes(MsgType type, const std::vector<uint8_t>& bytes);
    /// Sends what is queued now.
    void Flush();
    /// Delivers what arrived (at most `budget` events), without waiting; also advances the goodbyes.
    void Service(const Events& events, int budget = 1000);

    /// Everything sent and received by this transport's hosts, closed ones included.
    [[nodiscard]] Traffic TrafficSoFar() const;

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
