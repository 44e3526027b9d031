// The seam under the room client: one connection to a room server that carries whole messages. The client makes
// this build's own by default (MakeBuildTransport: ENet's RoomTransport on the desktop, the browser's WebSocket in a
// page); another fits beside it through RoomClientOptions::transport. The client makes every connection it uses (its
// own and a move's second one) with the same factory, so Replace and Absorb always see two transports of one kind.
#pragma once

#include "platform/net/address.h"
#include "platform/net/protocol/protocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::net {

/// The disconnect reason of a connection whose server showed another public key than the one it must show (pinned
/// with its address, carried by a redirect, or the one this process saw there first): it may not be the server it
/// claims to be, and nothing was sent to it. The room client shows kServerKeyRefusedText for it.
inline constexpr uint32_t kServerKeyRefused = 0x5EA1;
inline constexpr const char* kServerKeyRefusedText =
    "the server did not show the key it must show: it may not be the server it claims to be";

/// This machine's steady clock, in seconds.
[[nodiscard]] double LocalSeconds();

/// What a transport has sent and received: payload bytes (its own headers included, IP and UDP or TCP headers not)
/// and datagrams (or frames).
struct Traffic {
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t datagramsSent = 0;
    uint64_t datagramsReceived = 0;

    Traffic& operator+=(const Traffic& more) {
        bytesSent += more.bytesSent;
        bytesReceived += more.bytesReceived;
        datagramsSent += more.datagramsSent;
        datagramsReceived += more.datagramsReceived;
        return *this;
    }
};

class ClientTransport {
public:
    /// What Service reports.
    struct Events {
        std::function<void()> connected;                       ///< the connection is established
        std::function<void(std::string_view bytes)> received;  ///< one message
        /// The connection closed: the server's disconnect reason, and whether it had been established.
        std::function<void(uint32_t reason, bool wasUp)> disconnected;
    };

    virtual ~ClientTransport() = default;

    /// Starts connecting to `address` (closing any current connection), announcing protocol `version`, sent from the
    /// local address `bindAddress` (empty: any); false when it cannot (also for a scheme it does not speak).
    virtual bool Open(const HostPort& address, uint32_t version, const std::string& bindAddress) = 0;
    /// Abandons the connection without a goodbye.
    virtual void Close() = 0;
    /// Leaves on purpose without holding up the frame: the goodbye finishes in later Service calls.
    virtual void Goodbye() = 0;
    /// Says goodbye on this connection and carries on with `next`'s; `next`'s goodbyes and traffic are this one's
    /// from now on, and `next` is left closed.
    virtual void Replace(ClientTransport& next) = 0;
    /// Takes over `finished`'s goodbyes under way and its traffic, closing it.
    virtual void Absorb(ClientTransport& finished) = 0;

    /// A connection exists (connecting or connected).
    [[nodiscard]] virtual bool Open() const = 0;
    /// The connection is established.
    [[nodiscard]] virtual bool Up() const = 0;

    /// Sends one message; false when it is too large to send. Does nothing without a connection.
    virtual bool Send(MsgType type, nlohmann::json body) = 0;
    /// Sends encoded bytes as the type travels (its channel); false when empty (too large to encode).
    virtual bool SendBytes(MsgType type, const std::vector<uint8_t>& bytes) = 0;
    /// Sends what is queued now.
    virtual void Flush() = 0;
    /// Delivers what arrived (at most `budget` events), without waiting; also advances the goodbyes.
    virtual void Service(const Events& events, int budget = 1000) = 0;
    /// Nothing to do: no connection and no goodbye under way, so Service and Flush would do nothing. A transport
    /// that cannot tell says false.
    [[nodiscard]] virtual bool Idle() const { return false; }

    /// Everything sent and received by this transport, closed connections included.
    [[nodiscard]] virtual Traffic TrafficSoFar() const = 0;
};

/// Makes the transport of one connection.
using TransportFactory = std::function<std::unique_ptr<ClientTransport>()>;

/// This build's own transport: ENet on the desktop (room_transport.cpp), the browser's WebSocket in a page
/// (platform/web/browser_socket.cpp).
[[nodiscard]] std::unique_ptr<ClientTransport> MakeBuildTransport();
/// From now on the server at `address` must show the public key `keyText` (64 hex digits, ENet's sealed datagrams);
/// false when the text is no key, the host has no address, or this build cannot pin a key (a page: the browser
/// checks the server's certificate instead).
bool PinServerKey(const HostPort& address, const std::string& keyText);

}  // namespace rt::net
