// A hand-driven WebSocket peer of runfire-rooms's WebSocket port, for abuse tests (the native transport underneath).
#pragma once

#include "scripted_peer.h"
#include "websocket_transport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rooms::testing {

class WebSocketPeer final : public ScriptedPeer {
public:
    /// Connects to 127.0.0.1:`port` with `options`, offering protocol `version`, from `bindAddress` (empty: any).
    explicit WebSocketPeer(uint16_t port, rt::net::WebSocketOptions options = {}, const std::string& bindAddress = {},
                           uint32_t version = rt::net::kProtocolVersion);
    /// Drops the connection without a close frame, as RawPeer drops its ENet link.
    ~WebSocketPeer() override { transport->Close(); }
    WebSocketPeer(const WebSocketPeer&) = delete;
    WebSocketPeer& operator=(const WebSocketPeer&) = delete;

    /// Queues the bytes (replacing a queued state of the same view) and hands what it can to the socket.
    void SendEncoded(rt::net::MsgType type, const std::vector<uint8_t>& bytes) override;
    /// Leaves with a close frame (what a client leaving on purpose sends).
    void Goodbye() { transport->Goodbye(); }

private:
    void ServiceOnce() override;

    std::unique_ptr<rt::net::ClientTransport> transport;
    rt::net::ClientTransport::Events events;
    int happened = 0;
};

}  // namespace rooms::testing
