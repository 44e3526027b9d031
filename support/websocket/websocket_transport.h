// A WebSocket transport for the room client in tests and benchmarks (the desktop game speaks ENet, a page its
// browser's WebSocket): ws:// or wss:// to runfire-rooms's WebSocket port, one binary message per protocol message,
// the version as the subprotocol, the server's close codes read as ENet's disconnect data (stream_framing.h). Nothing
// blocks: Service polls a network context that the transports of one factory share, so a hand-over between two of
// them (Replace, Absorb) keeps every connection where it is.
#pragma once

#include "platform/net/address.h"
#include "platform/net/client_transport.h"

#include <memory>
#include <optional>
#include <string>

namespace rt::net {

struct WebSocketOptions {
    bool secure = false;  ///< wss:// (TLS) even to a bare host:port or a ws:// address, else as the address says
    /// wss: the PEM file of the certificate (or its authority) the server must show; empty: the system's authorities.
    std::string trustedCertificate;
    /// wss: the name the server's certificate must carry, also sent as the TLS server name; empty: the host.
    std::string serverName;
    std::string origin;      ///< the Origin header of the handshake; empty: none
    std::string path = "/";  ///< the request's path
    /// The subprotocols offered instead of Subprotocol(version); "" offers none (a client of another kind).
    std::optional<std::string> subprotocols;
};

class WebSocketContext;

/// Makes WebSocket transports with `options` that share one network context: a room client's factory
/// (RoomClientOptions::transport). All transports of one factory must be used from one thread.
[[nodiscard]] TransportFactory WebSocketTransports(WebSocketOptions options);

class WebSocketTransport final : public ClientTransport {
public:
    explicit WebSocketTransport(std::shared_ptr<WebSocketContext> context);
    /// Closes the connection and those still saying goodbye, sending a close frame on each.
    ~WebSocketTransport() override;
    WebSocketTransport(const WebSocketTransport&) = delete;
    WebSocketTransport& operator=(const WebSocketTransport&) = delete;

    // What ClientTransport promises, over a WebSocket: Open offers the version as the subprotocol (from `bindAddress`
    // when given, any port), over TLS when the options or a wss:// address say so; Close drops the TCP connection
    // without a close frame, as a lost network would; Goodbye sends what is queued, then a close frame with
    // kCloseGoodbye, finished by later Service calls (up to kGoodbyeSeconds); Replace and Absorb take transports of the
    // same factory only; SendBytes queues any bytes, even those a client should not send (tests do), and a newer state
    // replaces a queued one; Flush runs what the network has ready. Traffic's bytes are the TCP payload (TLS, WebSocket
    // framing and handshake included) and its datagrams the TCP segments (acknowledgements included).
    bool Open(const HostPort& address, uint32_t version, const std::string& bindAddress) override;
    void Close() override;
    void Goodbye() override;
    void Replace(ClientTransport& next) override;
    void Absorb(ClientTransport& finished) override;
    [[nodiscard]] bool Open() const override;
    [[nodiscard]] bool Up() const override { return up; }
    bool Send(MsgType type, nlohmann::json body) override;
    bool SendBytes(MsgType type, const std::vector<uint8_t>& bytes) override;
    void Flush() override;
    void Service(const Events& events, int budget = 1000) override;
    [[nodiscard]] Traffic TrafficSoFar() const override;

    /// How long a goodbye may take before its connection is dropped, in seconds.
    static constexpr double kGoodbyeSeconds = 1.0;
    /// Messages waiting to be handed to the socket, in bytes (a slow link's queue).
    [[nodiscard]] size_t QueuedBytes() const;

    class Session;

private:
    struct Farewell {
        std::shared_ptr<Session> session;
        double deadline = 0.0;
    };

    void ServiceFarewells();
    void Retire(const std::shared_ptr<Session>& session);

    std::shared_ptr<WebSocketContext> context;
    std::shared_ptr<Session> session;
    bool up = false;
    std::vector<Farewell> farewells;
    Traffic closedSessions;
};

}  // namespace rt::net
