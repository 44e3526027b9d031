// The room client's transport in a page: the browser's WebSocket (emscripten/websocket.h), one binary message per
// protocol message, the protocol version as the subprotocol and the server's disconnect reason as the close code
// (stream_framing.h). The browser calls back between frames; what it reports waits here until Service delivers it
// in the frame's callbacks phase, as ENet's events do.
#pragma once

#include "platform/net/client_transport.h"
#include "platform/net/stream_send_queue.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace rt::net {

class BrowserSocket final : public ClientTransport {
public:
    BrowserSocket() = default;
    /// Says goodbye on an established connection.
    ~BrowserSocket() override;
    BrowserSocket(const BrowserSocket&) = delete;
    BrowserSocket& operator=(const BrowserSocket&) = delete;

    /// Opens a WebSocket to `address`: "ws://" or "wss://" as it says; a bare "host:port" is secure when the page
    /// is (a page served over https may only open secure sockets). The browser checks the server's certificate.
    bool Open(const HostPort& address, uint32_t version, const std::string& bindAddress) override;
    /// Closes the socket without the goodbye's code: the server keeps the member's place for its rejoin window.
    void Close() override;
    /// Hands everything queued to the socket and closes it with the goodbye's code; the browser sends what it holds
    /// before the close.
    void Goodbye() override;
    void Replace(ClientTransport& next) override;
    void Absorb(ClientTransport& finished) override;

    [[nodiscard]] bool Open() const override { return socket != nullptr; }
    [[nodiscard]] bool Up() const override { return socket && socket->up; }

    bool Send(MsgType type, nlohmann::json body) override;
    /// Queues the message; a newer object state or per-frame call replaces a queued one (StreamSendQueue).
    bool SendBytes(MsgType type, const std::vector<uint8_t>& bytes) override;
    /// Hands queued messages to the socket while the browser holds less than kMaxBufferedBytes unsent.
    void Flush() override;
    void Service(const Events& events, int budget = 1000) override;

    [[nodiscard]] Traffic TrafficSoFar() const override { return traffic; }

    /// What the browser may hold unsent before this transport keeps further messages in its own queue, where a
    /// newer state still replaces an older one.
    static constexpr unsigned long long kMaxBufferedBytes = 16 * 1024;

    /// What the browser reported, in order, until Service delivers it. Each open socket has one; the browser's
    /// callbacks point at it.
    struct Socket {
        enum class Kind { Opened, Message, Closed };
        struct Report {
            Kind kind;
            std::vector<uint8_t> bytes;  // a message
            uint16_t code = 0;           // a close
        };
        int id = -1;
        bool up = false;
        std::deque<Report> reports;
    };

private:
    /// Closes the socket with `code` (0: no code) and forgets it; no callback comes for it afterwards.
    void Shut(uint16_t code);

    std::unique_ptr<Socket> socket;
    StreamSendQueue queue;
    Traffic traffic;
};

}  // namespace rt::net
