/*
 * Carries messages over plain or TLS WebSocket connections, all driven by one io_context that the
 * transports of a factory share. Network handlers run inside Poll and append events to their
 * session's deque; Service then takes those events out and calls the owner's callbacks, so a
 * callback never runs inside a network handler. Outgoing bytes wait in the session's queue and are
 * written one message at a time. A connection that says goodbye moves to the farewell list until
 * its close completes or its time runs out. When a session is retired its byte counts are added to
 * closedSessions, so the totals outlive the sockets.
 */
#include "websocket_transport.h"

#include "platform/net/stream_framing.h"
#include "platform/net/stream_send_queue.h"

#include "tcp_traffic.h"
// Before asio: with g++ 12 and C++20 it needs std::exchange declared first.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace rt::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Tcp = asio::ip::tcp;

/// What the transports of one factory share: their options, the TLS settings, and the network context they poll.
class WebSocketContext {
public:
    explicit WebSocketContext(WebSocketOptions chosen)
        : options(std::move(chosen)), tls(asio::ssl::context::tls_client) {
        tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
        // A given PEM file replaces the system's authorities rather than adding to them.
        if (options.trustedCertificate.empty())
            tls.set_default_verify_paths();
        else
            tls.load_verify_file(options.trustedCertificate);
        // Checks the certificate chain only; the check of the name is added for each stream in
        // Connected, where the host is known.
        tls.set_verify_mode(asio::ssl::verify_peer);
    }

    /// Runs the handlers that are ready, without waiting.
    void Poll() {
        // An io_context that runs out of work stops, and poll() on a stopped context runs nothing.
        // Without the restart, a connection opened after an idle spell would never progress.
        if (io.stopped()) io.restart();
        io.poll();
    }

    const WebSocketOptions options;
    asio::ssl::context tls;
    asio::io_context io{1};  // last: destroyed first, with the handlers that hold sessions
};

/// One connection: its stream, its send queue, and what happened on it, kept until the transport's Service delivers
/// it. Handlers hold the session, so it lives until the last of them has run.
class WebSocketTransport::Session : public std::enable_shared_from_this<Session> {
public:
    // Only Received fills `bytes` and only Disconnected sets `reason`; a reason of 0 stands for a
    // loss without a close frame from the peer.
    struct Event {
        enum class Kind { Connected, Received, Disconnected } kind;
        std::string bytes;
        uint32_t reason = 0;
    };

    virtual ~Session() = default;
    /// Opens the socket (bound to `local` when given) and starts connecting; false when it cannot be opened or bound.
    virtual bool Start(const Tcp::endpoint& target, const std::optional<Tcp::endpoint>& local, std::string host,
                       std::string protocols) = 0;
    /// Queues a message; it goes once the ones before it have been written.
    virtual void Push(MsgType type, std::vector<uint8_t> bytes) = 0;
    /// Sends what is queued, then closes with kCloseGoodbye.
    virtual void Goodbye() = 0;
    /// Closes the socket at once.
    virtual void Abandon() = 0;
    /// What went over the connection so far.
    [[nodiscard]] virtual Traffic Counted() const = 0;
    [[nodiscard]] size_t QueuedBytes() const { return queue.Bytes(); }

    // Filled by the handlers and emptied by Service. Once a session has moved to the farewells
    // nobody reads its events any more.
    std::deque<Event> events;
    // Closing a socket makes its pending operations complete with an error, so handlers test this
    // first and return without reporting anything.
    bool ended = false;  ///< closed or abandoned: nothing more happens on it

protected:
    StreamSendQueue queue;
};

namespace {

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// One session over either stream type. The steps run Start, Connected, the TLS handshake for a
// secure stream, Upgrade, Handshaken; after that a read loop (ReadNext, Read) and a write loop
// (WriteNext, Wrote) run side by side. Each step starts the next from its completion handler, and
// a failing step ends the chain in Fail.
template <class Stream>
class StreamSession final : public WebSocketTransport::Session {
public:
    // A plain stream is built from the io_context, a secure one from the io_context and the TLS
    // context. They are passed by reference because neither can be copied.
    template <class... Args>
    explicit StreamSession(const WebSocketContext& context, Args&... streamArgs)
        : options(context.options), ws(streamArgs...) {}

    bool Start(const Tcp::endpoint& target, const std::optional<Tcp::endpoint>& local, std::string hostName,
               std::string protocols) override {
        host = std::move(hostName);
        offered = std::move(protocols);
        // The handshake's Host header carries the port too: host "localhost" and port 8080 give
        // "localhost:8080".
        hostHeader = host + ':' + std::to_string(target.port());
        auto& socket = Socket();
        beast::error_code ec;
        socket.open(target.protocol(), ec);
        // Binding has to come after open and before connect, which is why the socket is opened by
        // hand here.
        if (!ec && local) socket.bind(*local, ec);
        if (ec) return false;
        // A refused connection does not show in Start's result; it arrives later through Connected
        // as a Disconnected event.
        beast::get_lowest_layer(ws).async_connect(target,
                                                  [self = Self()](beast::error_code error) { self->Connected(error); });
        return true;
    }

    void Push(MsgType type, std::vector<uint8_t> bytes) override {
        if (ended) return;
        queue.Push(type, std::move(bytes));
        // Beast allows one write at a time on a stream, so a message pushed during a write just
        // waits: Wrote takes it up.
        if (up && !writing) WriteNext();
    }

    void Goodbye() override {
        if (ended || !up) return Abandon();
        goodbye = true;
        // With a write under way, Wrote reaches WriteNext later and the close follows the last
        // queued message; otherwise WriteNext is started here, and it closes at once when the
        // queue is empty.
        if (!writing) WriteNext();
    }

    void Abandon() override {
        // End comes before the close because the kernel's counts can be read only while the socket
        // is open. No Disconnected event is queued: the caller asked for this.
        End();
        beast::error_code ignored;
        Socket().close(ignored);
    }

    [[nodiscard]] Traffic Counted() const override {
        // The cast is needed because asio's native_handle() is not const. After the end the stored
        // counts are used, since the descriptor is gone.
        const TcpBytes bytes =
            ended ? lastBytes : TcpBytesOf(const_cast<StreamSession*>(this)->Socket().native_handle());
        return {bytes.sent, bytes.received, bytes.segmentsSent, bytes.segmentsReceived};
    }

private:
    // Each pending operation captures this pointer, which keeps the stream and its buffers alive
    // until the handler has run.
    std::shared_ptr<StreamSession> Self() { return std::static_pointer_cast<StreamSession>(shared_from_this()); }
    Tcp::socket& Socket() { return beast::get_lowest_layer(ws).socket(); }

    void Connected(beast::error_code error) {
        if (ended) return;
        if (error) return Fail(0);
        beast::error_code ignored;
        // Without this, Nagle's algorithm could hold a small message back until earlier data is
        // acknowledged.
        Socket().set_option(Tcp::no_delay(true), ignored);
        if constexpr (std::is_same_v<Stream, SecureStream>) {
            const std::string& name = options.serverName.empty() ? host : options.serverName;
            beast::error_code notIp;
            asio::ip::make_address(name, notIp);
            if (notIp) SSL_set_tlsext_host_name(ws.next_layer().native_handle(), name.c_str());
            ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(name));
            ws.next_layer().async_handshake(asio::ssl::stream_base::client,
                                            [self = Self()](beast::error_code e) { self->Upgrade(e); });
        } else {
            Upgrade({});
        }
    }

    void Upgrade(beast::error_code error) {
        if (ended) return;
        if (error) return Fail(0);
        // The decorator is kept in the stream and runs when the request is built, so it captures
        // copies of the strings.
        ws.set_option(websocket::stream_base::decorator(
            [protocols = offered, origin = options.origin](websocket::request_type& request) {
                if (!protocols.empty()) request.set(beast::http::field::sec_websocket_protocol, protocols);
                if (!origin.empty()) request.set(beast::http::field::origin, origin);
            }));
        ws.binary(true);
        // Each message leaves as a single frame instead of being split to the write buffer's size.
        ws.auto_fragment(false);
        // A longer incoming message fails the read, and the connection ends with reason 0.
        ws.read_message_max(kMaxDatagramBytes);
        ws.async_handshake(response, hostHeader, options.path,
                           [self = Self()](beast::error_code e) { self->Handshaken(e); });
    }

    void Handshaken(beast::error_code error) {
        if (ended) return;
        if (error) return Fail(0);
        // This is the session's own flag. The transport's `up` follows when Service delivers the
        // Connected event, so the two can differ for a while.
        up = true;
        events.push_back({Event::Kind::Connected, {}, 0});
        // A read stays pending from here on, also because Beast answers pings and close frames
        // only while reading.
        ReadNext();
        if (!queue.Empty()) WriteNext();
    }

    void ReadNext() {
        ws.async_read(incoming, [self = Self()](beast::error_code e, size_t) { self->Read(e); });
    }

    void Read(beast::error_code error) {
        if (ended) return;
        // Only a close frame from the peer carries a code to translate; a reset or any other read
        // error gives 0.
        if (error) return Fail(error == websocket::error::closed ? DisconnectDataOf(ws.reason().code) : 0);
        NoteBytes();
        if (ws.got_binary()) {
            events.push_back({Event::Kind::Received, beast::buffers_to_string(incoming.data()), 0});
        }
        // Reads append to the buffer, so without this the next message would arrive with the old
        // one in front. Text messages are dropped here unreported.
        incoming.consume(incoming.size());
        ReadNext();
    }

    // Must be called only while no write is in progress. Each call sends one message, and Wrote
    // calls again until the queue is empty; only then is a requested goodbye carried out.
    void WriteNext() {
        if (queue.Empty()) {
            if (goodbye && !closing) {
                closing = true;
                ws.async_close(websocket::close_code::normal, [self = Self()](beast::error_code) { self->End(); });
            }
            return;
        }
        writing = true;
        // asio::buffer refers to the bytes without owning them, so they stay in this member,
        // untouched, until Wrote.
        current = queue.Pop();
        ws.async_write(asio::buffer(current), [self = Self()](beast::error_code e, size_t) { self->Wrote(e); });
    }

    void Wrote(beast::error_code error) {
        writing = false;
        if (ended) return;
        if (error) return Fail(0);
        NoteBytes();
        WriteNext();
    }

    // A broken connection can fail both the pending read and the pending write. The first one to
    // arrive ends the session, and the second finds `ended` set, so one Disconnected event is
    // queued.
    void Fail(uint32_t reason) {
        if (ended) return;
        End();
        events.push_back({Event::Kind::Disconnected, {}, reason});
        beast::error_code ignored;
        Socket().close(ignored);
    }

    // The kernel's counts, kept after each message: the stream closes the socket itself when the peer closes.
    void NoteBytes() {
        // Once the socket is closed the last counts stand, rather than being overwritten with
        // zeros.
        if (Socket().is_open()) lastBytes = TcpBytesOf(Socket().native_handle());
    }

    void End() {
        if (ended) return;
        NoteBytes();
        ended = true;
    }

    // Refers into the shared context. There `io` is destroyed before the options, so sessions held
    // by leftover handlers never outlive what this points to.
    const WebSocketOptions& options;
    Stream ws;
    std::string host;
    std::string hostHeader;
    std::string offered;
    websocket::response_type response;
    beast::flat_buffer incoming;
    std::vector<uint8_t> current;  // the message being written
    bool up = false;
    bool writing = false;
    bool goodbye = false;
    bool closing = false;
    TcpBytes lastBytes;
};

// The client makes all its connections with one factory, so the other side of a hand-over shares the context.
WebSocketTransport& SameKind(ClientTransport& other) {
    auto* ws = dynamic_cast<WebSocketTransport*>(&other);
    if (!ws) throw std::logic_error("a WebSocket connection can only hand over to another WebSocket connection");
    return *ws;
}

// A literal IPv4 or IPv6 address needs no lookup; a name is looked up for IPv4 and its first
// result taken.
std::optional<Tcp::endpoint> Resolve(asio::io_context& io, const std::string& host, uint16_t port) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (!ec) return Tcp::endpoint(address, port);
    // Names only in tests and benchmarks ("localhost"): resolved at once.
    Tcp::resolver resolver(io);
    const auto found = resolver.resolve(Tcp::v4(), host, std::to_string(port), ec);
    if (ec || found.empty()) return std::nullopt;
    return found.begin()->endpoint();
}

}  // namespace

TransportFactory WebSocketTransports(WebSocketOptions options) {
    // The factory and its transports own the context together, so it lives until the last of them
    // is gone.
    auto context = std::make_shared<WebSocketContext>(std::move(options));
    return [context] { return std::make_unique<WebSocketTransport>(context); };
}

WebSocketTransport::WebSocketTransport(std::shared_ptr<WebSocketContext> context) : context(std::move(context)) {}

// What one Poll cannot write is dropped: after it the sockets are closed. The sessions are
// released before the last Poll, so that running the aborted handlers frees them instead of
// leaving them in the shared context.
WebSocketTransport::~WebSocketTransport() {
    // A close frame on each: initiated writes go to the socket at once.
    if (session && up) session->Goodbye();
    context->Poll();
    if (session) Retire(session);
    for (const Farewell& f : farewells)
        Retire(f.session);
    session.reset();
    farewells.clear();
    context->Poll();  // the aborted handlers let their sessions go
}

// True means that connecting has begun; success or failure comes later through Service. The former
// connection is dropped first, even if this call then fails.
bool WebSocketTransport::Open(const HostPort& address, uint32_t version, const std::string& bindAddress) {
    Close();
    const std::string& host = address.host;
    const auto target = Resolve(context->io, host, address.port);
    if (!target) return false;
    std::optional<Tcp::endpoint> local;
    if (!bindAddress.empty()) {
        beast::error_code ec;
        const auto address = asio::ip::make_address(bindAddress, ec);
        if (ec) return false;
        local = Tcp::endpoint(address, 0);
    }
    if (context->options.secure || address.scheme == AddressScheme::Wss)
        session = std::make_shared<StreamSession<SecureStream>>(*context, context->io, context->tls);
    else
        session = std::make_shared<StreamSession<PlainStream>>(*context, context->io);
    if (!session->Start(*target, local, host, context->options.subprotocols.value_or(Subprotocol(version)))) {
        session.reset();
        return false;
    }
    return true;
}

// Abandon freezes the counts before they are added. Callers must let go of the session afterwards,
// or TrafficSoFar would count it twice.
void WebSocketTransport::Retire(const std::shared_ptr<Session>& doomed) {
    doomed->Abandon();
    closedSessions += doomed->Counted();
}

void WebSocketTransport::Close() {
    if (session) Retire(session);
    session.reset();
    up = false;
}

void WebSocketTransport::Goodbye() {
    if (!session || !up) return Close();
    session->Goodbye();
    // From here the session is counted among the farewells, and this transport is free to open
    // another.
    farewells.push_back({std::move(session), LocalSeconds() + kGoodbyeSeconds});
    session.reset();
    up = false;
}

void WebSocketTransport::Replace(ClientTransport& other) {
    WebSocketTransport& next = SameKind(other);
    Goodbye();
    // After Goodbye this transport holds no session, so the swap leaves `next` empty. Events not
    // yet delivered move along inside the session.
    std::swap(session, next.session);
    std::swap(up, next.up);
    Absorb(next);  // only its goodbyes and traffic are left
}

void WebSocketTransport::Absorb(ClientTransport& other) {
    WebSocketTransport& finished = SameKind(other);
    // Closing first puts the open session's traffic into closedSessions, which is added below and
    // then cleared so that it is not counted twice.
    finished.Close();
    std::move(finished.farewells.begin(), finished.farewells.end(), std::back_inserter(farewells));
    finished.farewells.clear();
    closedSessions += finished.closedSessions;
    finished.closedSessions = {};
}

bool WebSocketTransport::Open() const {
    return session != nullptr;
}

// A message sent while the connection is not up is dropped and still reported as true; the result
// says nothing about delivery.
bool WebSocketTransport::Send(MsgType type, nlohmann::json body) {
    if (!session || !up) return true;
    return SendBytes(type, Encode(Message{type, std::move(body)}));
}

bool WebSocketTransport::SendBytes(MsgType type, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    if (session && up) session->Push(type, bytes);
    return true;
}

// Events that this produces wait for the next Service.
void WebSocketTransport::Flush() {
    context->Poll();
}

void WebSocketTransport::Service(const Events& events, int budget) {
    ServiceFarewells();
    context->Poll();
    // A handler may close this connection or open another: the loop looks at the current one each time.
    while (session && budget-- > 0 && !session->events.empty()) {
        // The event is moved out before the callback runs, because the callback may close the
        // session and destroy its deque.
        Session::Event event = std::move(session->events.front());
        session->events.pop_front();
        switch (event.kind) {
            case Session::Event::Kind::Connected:
                up = true;
                if (events.connected) events.connected();
                break;
            case Session::Event::Kind::Received:
                if (events.received) events.received(event.bytes);
                break;
            case Session::Event::Kind::Disconnected: {
                // Close clears `up`, so the old value is saved for the callback. Closing before
                // the callback lets it open a new connection at once.
                const bool wasUp = up;
                Close();
                if (events.disconnected) events.disconnected(event.reason, wasUp);
                break;
            }
        }
    }
}

void WebSocketTransport::ServiceFarewells() {
    const double now = LocalSeconds();
    // A goodbye said at 10.0 s has the deadline 11.0 and is cut off by the first Service after
    // that. The predicate also retires the session, which works because erase_if tests each
    // element exactly once.
    std::erase_if(farewells, [&](const Farewell& f) {
        const bool done = f.session->ended || now > f.deadline;
        if (done) Retire(f.session);
        return done;
    });
}

// A session is the current one, a farewell or already retired, never two of these, so nothing is
// added twice.
Traffic WebSocketTransport::TrafficSoFar() const {
    Traffic traffic = closedSessions;
    if (session) traffic += session->Counted();
    for (const Farewell& f : farewells)
        traffic += f.session->Counted();
    return traffic;
}

size_t WebSocketTransport::QueuedBytes() const {
    return session ? session->QueuedBytes() : 0;
}

}  // namespace rt::net
