// The room server's second transport: connections over a stream (WebSocket, for browsers, which cannot send UDP),
// served from the same thread and the same wait as ENet. The host does the stream's own handshake and framing; the
// room server sees each upgraded connection as a peer like an ENet one and applies the same checks and budgets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rooms {

/// Something that happened on a stream connection, in the order it happened.
struct StreamEvent {
    enum class Kind {
        Open,       ///< upgraded: a peer from here on (what ENet's connect event is)
        Message,    ///< one binary message, one protocol message
        Malformed,  ///< the peer broke the framing (a text message): the server kicks it
        Closed,     ///< gone; nothing more comes from this session
    };
    Kind kind = Kind::Open;
    uint64_t session = 0;
    uint32_t address = 0;  ///< Open: the peer's IPv4 address, in network order as ENet holds one
    uint16_t port = 0;     ///< Open: the peer's port
    uint32_t version = 0;  ///< Open: the protocol version its subprotocol offered; 0 when it offered none of ours
    uint32_t data = 0;     ///< Closed: what ENet's disconnect data would say (kGoodbye, or 0 when the link dropped)
    std::vector<uint8_t> bytes;  ///< Message: the message; Malformed: why, as text
};

class StreamHost {
public:
    virtual ~StreamHost() = default;

    /// Waits up to `seconds` until `datagramSocket` (ENet's) is readable or a stream event is ready, doing the
    /// streams' work meanwhile.
    virtual void Wait(int datagramSocket, double seconds) = 0;
    /// Does the streams' work that is ready (accepts, handshakes, reads, writes) without waiting.
    virtual void Poll() = 0;
    /// Takes the oldest event; false when there is none.
    [[nodiscard]] virtual bool Next(StreamEvent& event) = 0;
    /// Queues one encoded message for an open session; `channel` is what ENet would send it on (on 1 a newer state
    /// or per-frame call replaces a queued one). Ignored for a session that is closing or gone. It leaves with the
    /// next Flush.
    virtual void Send(uint64_t session, uint8_t channel, std::span<const uint8_t> bytes) = 0;
    /// Hands what Send queued in this pass to the sockets, the messages of a session together.
    virtual void Flush() = 0;
    /// Closes a session with close code `code`, after what is queued for it, or at once dropping it.
    virtual void Close(uint64_t session, uint16_t code, bool dropQueued) = 0;
    /// Closes every session at once (the server's shutdown) and stops taking new ones.
    virtual void CloseAll(uint16_t code) = 0;
    /// The TCP port it listens on.
    [[nodiscard]] virtual uint16_t Port() const = 0;
    /// "ws" or "wss".
    [[nodiscard]] virtual std::string_view Scheme() const = 0;
};

}  // namespace rooms
