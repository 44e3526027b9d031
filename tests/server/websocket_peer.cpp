#include "websocket_peer.h"

#include <chrono>
#include <thread>

namespace rooms::testing {

WebSocketPeer::WebSocketPeer(uint16_t port, rt::net::WebSocketOptions options, const std::string& bindAddress,
                             uint32_t version)
    : transport(rt::net::WebSocketTransports(std::move(options))()) {
    events.connected = [this] {
        ++happened;
        Connected();
    };
    events.received = [this](std::string_view bytes) {
        ++happened;
        Arrived(bytes);
    };
    events.disconnected = [this](uint32_t reason, bool) {
        ++happened;
        Ended(reason);
    };
    transport->Open({"127.0.0.1", port}, version, bindAddress);
}

void WebSocketPeer::SendEncoded(rt::net::MsgType type, const std::vector<uint8_t>& bytes) {
    transport->SendBytes(type, bytes);
    transport->Flush();
}

void WebSocketPeer::ServiceOnce() {
    happened = 0;
    transport->Service(events);
    if (happened == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
}

}  // namespace rooms::testing
