// One WebSocket connection of the room service (used by websocket_host.cpp only): its handshake (TLS when the
// stream has it, the upgrade request, the checks), then its reads and its send queue. Its own handlers keep it
// alive; the host keeps it by id until it ends.
#pragma once

// g++ 12 in C++20 needs <utility> before asio.
#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/rpc_wire.h"
#include "platform/net/stream_framing.h"
#include "platform/net/stream_send_queue.h"
#include "server/websocket_host.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace rooms::websocket_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ws = beast::websocket;
using Tcp = asio::ip::tcp;

using PlainStream = ws::stream<beast::tcp_stream>;
using SecureStream = ws::stream<beast::ssl_stream<beast::tcp_stream>>;

/// What a session tells the host.
class SessionOwner {
public:
    /// Decides an upgrade request: empty when it is taken, else the HTTP status and text it is refused with.
    struct Refusal {
        http::status status = http::status::ok;
        std::string text;
    };
    [[nodiscard]] virtual std::optional<Refusal> Check(const http::request<http::empty_body>& request) = 0;
    virtual void Opened(uint64_t id, uint32_t version) = 0;
    virtual void Received(uint64_t id, std::span<const uint8_t> bytes) = 0;
    virtual void Malformed(uint64_t id, std::string why) = 0;
    /// The session is over (called once); `data` as StreamEvent::data.
    virtual void Ended(uint64_t id, uint32_t data) = 0;
    [[nodiscard]] virtual uint32_t PeerTimeoutMs() const = 0;

protected:
    ~SessionOwner() = default;
};

/// What the host holds of a session, whatever its stream.
class SessionBase {
public:
    virtual ~SessionBase() = default;
    virtual void Start() = 0;
    /// Queues a message; it leaves with the next Flush.
    virtual void Send(uint8_t channel, std::span<const uint8_t> bytes) = 0;
    /// Starts writing what is queued; `cork` holds the segments back (TCP_CORK) until Uncork, so that the messages
    /// of one pass leave together. Returns whether it corked.
    virtual bool Flush(bool cork) = 0;
    virtual void Uncork() = 0;
    virtual void Close(uint16_t code, bool dropQueued) = 0;
    /// Closes the socket at once.
    virtual void Abort() = 0;

    uint64_t id = 0;
    uint32_t address = 0;  // network order
    uint16_t port = 0;
    bool open = false;  // upgraded
    std::optional<std::chrono::steady_clock::time_point> closingSince;
    std::optional<std::chrono::steady_clock::time_point> writingSince;  // a write handed to the socket, not done
};

inline std::string_view View(beast::string_view text) {
    return {text.data(), text.size()};
}

// The channel-1 type of encoded bytes (for the send queue's replacement); a channel-0 type for anything else.
inline rt::net::MsgType QueueType(uint8_t channel, std::span<const uint8_t> bytes) {
    if (channel == 1) {
        const auto key =
            rt::net::ReadLatestKey(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (key) return key->type;
    }
    return rt::net::MsgType::Error;
}

// The version a Sec-WebSocket-Protocol value offers: ours when it is offered, else the first runfire.N, else 0.
inline uint32_t OfferedVersion(std::string_view offered) {
    if (rt::net::OffersSubprotocol(offered)) return rt::net::kProtocolVersion;
    const size_t at = offered.find(rt::net::kSubprotocolPrefix);
    if (at == std::string_view::npos) return 0;
    uint32_t version = 0;
    for (size_t i = at + rt::net::kSubprotocolPrefix.size(); i < offered.size() && version < 100000; ++i) {
        if (offered[i] < '0' || offered[i] > '9') break;
        version = version * 10 + static_cast<uint32_t>(offered[i] - '0');
    }
    return version == rt::net::kProtocolVersion ? 0 : version;
}

template <class Stream>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
    static constexpr bool kSecure = std::is_same_v<Stream, SecureStream>;

public:
    template <class... Args>
    explicit Session(SessionOwner& owner, Args&&... args) : owner(owner), stream(std::forward<Args>(args)...) {}

    void Start() override {
        beast::get_lowest_layer(stream).expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kStreamHandshakeSeconds)));
        if constexpr (kSecure) {
            stream.next_layer().async_handshake(asio::ssl::stream_base::server,
                                                [self = this->shared_from_this()](beast::error_code error) {
                                                    if (error) return self->End(0);
                                                    self->ReadRequest();
                                                });
        } else {
            ReadRequest();
        }
    }

    void Send(uint8_t channel, std::span<const uint8_t> bytes) override {
        if (!open || closeWanted || ended) return;
        queue.Push(QueueType(channel, bytes), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        if (queue.Bytes() > kMaxStreamQueuedBytes) return Abort();  // reads too little: a dropped link
    }

    bool Flush(bool cork) override {
        if (writing || queue.Empty()) return false;
        cork = cork && queue.Size() > 1;
        if (cork) SetCork(true);
        Write();
        return cork;
    }

    void Uncork() override { SetCork(false); }

    void Close(uint16_t code, bool dropQueued) override {
        if (!open) return Abort();
        if (closeWanted || ended) return;
        closeWanted = true;
        closeCode = code;
        closingSince = std::chrono::steady_clock::now();
        if (dropQueued) queue.Clear();
        Write();
    }

    void SetCork(bool on) {
        const int value = on ? 1 : 0;
        (void)setsockopt(beast::get_lowest_layer(stream).socket().native_handle(), IPPROTO_TCP, TCP_CORK, &value,
                         sizeof value);
    }

    void Abort() override {
        beast::error_code ignored;
        beast::get_lowest_layer(stream).socket().close(ignored);
    }

private:
    void ReadRequest() {
        parser.emplace();
        parser->header_limit(static_cast<uint32_t>(kMaxUpgradeRequestBytes));
        parser->body_limit(0);
        http::async_read(stream.next_layer(), buffer, *parser,
                         [self = this->shared_from_this()](beast::error_code error, size_t) {
                             if (error) return self->End(0);
                             self->Upgrade();
                         });
    }

    void Upgrade() {
        const http::request<http::empty_body>& request = parser->get();
        if (const auto refusal = owner.Check(request)) return Refuse(*refusal);
        const uint32_t version = OfferedVersion(View(request[http::field::sec_websocket_protocol]));
        // From here the WebSocket's own timeouts hold: the rest of the handshake, then pings on silence.
        beast::get_lowest_layer(stream).expires_never();
        ws::stream_base::timeout timeouts;
        timeouts.handshake_timeout = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kStreamCloseSeconds));
        timeouts.idle_timeout = std::chrono::milliseconds(owner.PeerTimeoutMs());
        timeouts.keep_alive_pings = true;
        stream.set_option(timeouts);
        stream.read_message_max(rt::net::kMaxDatagramBytes);  // a longer message is refused before it is read
        stream.binary(true);
        stream.auto_fragment(false);
        stream.set_option(ws::stream_base::decorator([version](ws::response_type& response) {
            response.set(http::field::server, "runfire-rooms");
            if (version == rt::net::kProtocolVersion)
                response.set(http::field::sec_websocket_protocol, rt::net::Subprotocol());
        }));
        stream.async_accept(request, [self = this->shared_from_this(), version](beast::error_code error) {
            if (error) return self->End(0);
            self->open = true;
            self->owner.Opened(self->id, version);
            self->Read();
        });
    }

    void Refuse(const SessionOwner::Refusal& refusal) {
        response.emplace(refusal.status, 11);
        response->set(http::field::server, "runfire-rooms");
        response->set(http::field::content_type, "text/plain; charset=utf-8");
        response->keep_alive(false);
        response->body() = refusal.text + "\n";
        response->prepare_payload();
        http::async_write(stream.next_layer(), *response,
                          [self = this->shared_from_this()](beast::error_code, size_t) { self->Abort(); });
    }

    void Read() {
        stream.async_read(buffer, [self = this->shared_from_this()](beast::error_code error, size_t) {
            // Too long a message was refused from its header (Beast closes with 1009): malformed, as over ENet.
            if (error == ws::error::message_too_big)
                self->owner.Malformed(self->id,
                                      "a message over " + std::to_string(rt::net::kMaxDatagramBytes) + " bytes");
            // A close frame says why (even when the connection ended untidily after it); none: the link dropped.
            if (error) return self->End(rt::net::DisconnectDataOf(self->stream.reason().code));
            const auto data = self->buffer.cdata();
            if (!self->stream.got_binary()) {
                self->owner.Malformed(self->id, "a text message");
            } else if (!self->closeWanted) {
                self->owner.Received(self->id,
                                     std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size()));
            }
            self->buffer.consume(self->buffer.size());
            self->Read();
        });
    }

    void Write() {
        if (writing || ended) return;
        if (queue.Empty()) {
            if (closeWanted && !closeSent) {
                closeSent = true;
                stream.async_close(ws::close_reason(closeCode), [self = this->shared_from_this()](beast::error_code) {
                    self->Abort();  // the closing handshake is done (or failed): nothing more to say
                });
            }
            return;
        }
        writing = true;
        writingSince = std::chrono::steady_clock::now();
        current = queue.Pop();
        stream.async_write(asio::buffer(current), [self = this->shared_from_this()](beast::error_code error, size_t) {
            self->writing = false;
            self->writingSince.reset();
            if (error) return self->Abort();
            self->Write();
        });
    }

    void End(uint32_t data) {
        if (ended) return;
        ended = true;
        queue.Clear();
        Abort();
        owner.Ended(id, data);
    }

    SessionOwner& owner;
    Stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> parser;
    std::optional<http::response<http::string_body>> response;
    rt::net::StreamSendQueue queue;
    std::vector<uint8_t> current;  // the message being written
    bool writing = false;
    bool closeWanted = false;
    bool closeSent = false;
    bool ended = false;
    uint16_t closeCode = rt::net::kCloseGoodbye;
};

}  // namespace rooms::websocket_detail
