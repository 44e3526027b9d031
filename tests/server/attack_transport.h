// The transport a red-team test speaks through: ENet (the server's UDP port) or WebSocket (its --websocket port,
// ws:// or wss://), so that one test body shows the same bound on both.
#pragma once

#include "support/launch/launch.h"

#include "raw_peer.h"
#include "recorder.h"
#include "websocket_transport.h"
#include "ws_peer.h"

#include <memory>
#include <string>
#include <vector>

namespace rooms::testing {

struct AttackTransport {
    enum class Kind { Enet, WebSocket } kind = Kind::Enet;
    uint16_t webSocketPort = 0;           ///< the server's WebSocket port (a free one when made)
    rt::net::WebSocketOptions webSocket;  ///< how a WebSocket peer connects (wss: secure, trusted certificate)

    [[nodiscard]] static AttackTransport Enet() { return {}; }
    [[nodiscard]] static AttackTransport WebSocket(rt::net::WebSocketOptions options = {}) {
        return {Kind::WebSocket, launch::FreeTcpPort(), std::move(options)};
    }

    /// The server's command line for this transport (ENet is always served): `more` and the WebSocket port.
    [[nodiscard]] std::vector<std::string> ServerArgs(std::vector<std::string> more = {}) const {
        if (kind == Kind::WebSocket) {
            more.push_back("--websocket");
            more.push_back("127.0.0.1:" + std::to_string(webSocketPort));
        }
        return more;
    }
    /// A hand-driven peer of `server` from the loopback address `from` (empty: any); over WebSocket it offers the
    /// options' subprotocols and trusts their certificate when secure.
    [[nodiscard]] std::unique_ptr<TestPeer> Peer(const launch::ServerProcess& server,
                                                 const std::string& from = {}) const {
        if (kind == Kind::Enet) return std::make_unique<RawPeer>(server.Port(), rt::net::kProtocolVersion, from);
        WsPeerOptions options;
        options.bindAddress = from;
        if (webSocket.subprotocols)
            options.subprotocol = webSocket.subprotocols->empty() ? "-" : *webSocket.subprotocols;
        if (webSocket.secure) options.trustedCertificate = webSocket.trustedCertificate;
        return std::make_unique<WsPeer>(webSocketPort, options);
    }
    /// Room client options for this transport.
    [[nodiscard]] rt::RoomClientOptions ClientOptions() const {
        rt::RoomClientOptions options = Recorder::Options();
        if (kind == Kind::WebSocket) options.transport = rt::net::WebSocketTransports(webSocket);
        return options;
    }
    /// The address a room client connects to.
    [[nodiscard]] std::string Address(const launch::ServerProcess& server) const {
        return kind == Kind::WebSocket ? launch::LoopbackAddress(webSocketPort) : server.Address();
    }
    [[nodiscard]] const char* Name() const { return kind == Kind::WebSocket ? "WebSocket" : "ENet"; }
};

}  // namespace rooms::testing
