/*
 * Runs a WebSocket listener and its sessions on one io context, whose handlers run only inside
 * Wait, Poll, Flush and CloseAll, on the caller's thread. An accepted socket becomes a session
 * that reports back through the SessionOwner calls, which turn its progress into a queue of events
 * that Next empties. Outgoing messages go the other way: Send queues them in their session and
 * Flush starts the writes. While the host lives, a session leaves the map only in Ended, called
 * from the session's own handlers.
 */
#include "server/websocket_session.h"

#include <arpa/inet.h>

#include <deque>
#include <map>
#include <set>
#include <stdexcept>

namespace rooms {

namespace {

using namespace websocket_detail;
using Clock = std::chrono::steady_clock;

class WebSocketHost final : public StreamHost, private SessionOwner {
public:
    explicit WebSocketHost(WebSocketOptions opts) : options(std::move(opts)), acceptor(io) {
        if (options.certificateFile.empty() != options.keyFile.empty())
            throw std::invalid_argument("wss:// needs both a certificate and its key");
        if (!options.certificateFile.empty()) {
            tls.emplace(asio::ssl::context::tls_server);
            tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                             asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
            beast::error_code error;
            tls->use_certificate_chain_file(options.certificateFile, error);
            if (error)
                throw std::invalid_argument("cannot read the WebSocket certificate " + options.certificateFile + ": " +
                                            error.message());
            tls->use_private_key_file(options.keyFile, asio::ssl::context::pem, error);
            if (error)
                throw std::invalid_argument("cannot read the WebSocket key " + options.keyFile + ": " +
                                            error.message());
        }
        const std::string where =
            (options.bindAddress.empty() ? "0.0.0.0" : options.bindAddress) + ":" + std::to_string(options.port);
        beast::error_code error;
        const auto address = options.bindAddress.empty() ? asio::ip::address_v4::any()
                                                         : asio::ip::make_address_v4(options.bindAddress, error);
        if (error) throw std::invalid_argument("bad WebSocket address " + where);
        const Tcp::endpoint endpoint(address, options.port);
        // The calls short-circuit, so error still holds the first failure when the message is
        // built. Address reuse has to be set before bind to affect it.
        if (acceptor.open(endpoint.protocol(), error) ||
            acceptor.set_option(asio::socket_base::reuse_address(true), error) || acceptor.bind(endpoint, error) ||
            acceptor.listen(asio::socket_base::max_listen_connections, error))
            throw std::runtime_error("cannot listen on TCP " + where + ": " + error.message());
        Accept();
    }

    ~WebSocketHost() override {
        if (datagramWatch) (void)datagramWatch->release();  // ENet's socket: ENet closes it
        // Handlers still pending after this are destroyed unrun with the io context, so no session
        // calls back into a host that is being destroyed.
        for (auto& [id, session] : sessions)
            session->Abort();
    }

    // Runs handlers one at a time until the datagram socket is readable, an event is queued or the
    // time is up, then lets Poll take whatever else is ready. With events already queued the loop
    // is skipped, so the caller gets them without delay.
    void Wait(int datagramSocket, double seconds) override {
        WatchDatagrams(datagramSocket);
        datagramReady = false;
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(std::max(0.0, seconds)));
        if (io.stopped()) io.restart();
        while (!datagramReady && events.empty()) {
            if (io.run_one_until(until) == 0) break;
        }
        Poll();
    }

    void Poll() override {
        if (io.stopped()) io.restart();
        (void)io.poll();
        Sweep();
    }

    bool Next(StreamEvent& event) override {
        if (events.empty()) return false;
        event = std::move(events.front());
        events.pop_front();
        return true;
    }

    void Send(uint64_t session, uint8_t channel, std::span<const uint8_t> bytes) override {
        const auto it = sessions.find(session);
        if (it == sessions.end()) return;
        it->second->Send(channel, bytes);
        due.push_back(session);
    }

    void Flush() override {
        // A session with several messages is corked while they are written (each write's completion starts the
        // next, which the poll runs), so that they leave in one segment instead of one each: a TCP segment costs
        // the machine far more than the bytes in it.
        std::vector<std::shared_ptr<SessionBase>> corked;
        for (const uint64_t id : due) {
            // True only for a session that had more than one message queued and no write under
            // way; a lone message is already being written, uncorked.
            if (const auto it = sessions.find(id); it != sessions.end() && it->second->Flush(true))
                corked.push_back(it->second);
        }
        due.clear();
        if (corked.empty()) return;
        (void)io.poll();
        // The shared pointers keep a session alive here even if the poll just ended it and took it
        // out of the map.
        for (const auto& session : corked)
            session->Uncork();
    }

    void Close(uint64_t session, uint16_t code, bool dropQueued) override {
        if (const auto it = sessions.find(session); it != sessions.end()) it->second->Close(code, dropQueued);
    }

    void CloseAll(uint16_t code) override {
        beast::error_code ignored;
        acceptor.close(ignored);
        // Close never erases from the map: it starts asynchronous work or closes the socket, and
        // Ended follows from a handler, so the iteration stays valid. Sessions still in their
        // handshake are aborted.
        for (auto& [id, session] : sessions)
            session->Close(code, true);
        // A moment for the closing frames; whatever does not finish is cut.
        const auto until = Clock::now() + std::chrono::milliseconds(200);
        while (!sessions.empty() && io.run_one_until(until) > 0) {
        }
        for (auto& [id, session] : sessions)
            session->Abort();
        (void)io.poll();
    }

    [[nodiscard]] uint16_t Port() const override { return acceptor.is_open() ? acceptor.local_endpoint().port() : 0; }
    [[nodiscard]] std::string_view Scheme() const override { return tls ? "wss" : "ws"; }

private:
    // Keeps at most one read wait pending, which may outlast the Wait call that armed it. The
    // descriptor is made from the first socket passed, so later calls must pass the same one.
    void WatchDatagrams(int socket) {
        if (!datagramWatch) datagramWatch.emplace(io, socket);
        if (watching) return;
        watching = true;
        datagramWatch->async_wait(asio::posix::descriptor_base::wait_read, [this](beast::error_code) {
            watching = false;
            datagramReady = true;
        });
    }

    // Keeps one accept pending: each completion admits its socket and arms the next, and a failed
    // accept does not end the listening. A closed acceptor ends the chain.
    void Accept() {
        acceptor.async_accept([this](beast::error_code error, Tcp::socket socket) {
            if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (!error) Admit(std::move(socket));
            Accept();
        });
    }

    // A new TCP connection: a place among the handshakes, or closed at once.
    void Admit(Tcp::socket socket) {
        beast::error_code error;
        const Tcp::endpoint remote = socket.remote_endpoint(error);
        if (error || !remote.address().is_v4()) return;
        const uint32_t address = htonl(remote.address().to_v4().to_uint());
        // Only unfinished handshakes count: a ninth at the same time from one address is refused,
        // however many opened sessions that address has.
        if (handshakesOf[address] >= kMaxStreamHandshakesPerAddress) {
            ++refusedAtTheDoor;
            return;  // the socket closes as it goes out of scope
        }
        if (unfinished.size() >= kMaxStreamHandshakes) {
            // The oldest handshake gives its place up (it has had the longest to finish).
            if (const auto oldest = sessions.find(*unfinished.begin()); oldest != sessions.end())
                oldest->second->Abort();
            // Abort only closes the socket and Ended comes later, so the place is freed here; the
            // Forget in Ended then finds nothing left to do.
            Forget(*unfinished.begin());
        }
        (void)socket.set_option(Tcp::no_delay(true), error);
        SessionOwner& owner = *this;
        std::shared_ptr<SessionBase> session;
        if (tls)
            session = std::make_shared<Session<SecureStream>>(owner, std::move(socket), *tls);
        else
            session = std::make_shared<Session<PlainStream>>(owner, std::move(socket));
        // Ids only grow and are not reused: the smallest in unfinished is the oldest handshake,
        // and a stale id in due cannot reach a newer session.
        session->id = nextSession++;
        session->address = address;
        session->port = remote.port();
        sessions.emplace(session->id, session);
        unfinished.insert(session->id);
        ++handshakesOf[address];
        // Start comes last, when the id and the tables that the session's callbacks look it up in
        // are filled.
        session->Start();
    }

    // Takes a session out of the handshake counts (finished, failed or pushed out).
    void Forget(uint64_t id) {
        // Makes a repeated call harmless: Opened and Ended both come here for the same session,
        // and its address count must drop only once. The address is read from the session, so
        // Ended has to call this before erasing it.
        if (unfinished.erase(id) == 0) return;
        const auto it = sessions.find(id);
        if (it == sessions.end()) return;
        const auto count = handshakesOf.find(it->second->address);
        if (count != handshakesOf.end() && --count->second == 0) handshakesOf.erase(count);
    }

    // Closing sessions that did not finish their closing handshake in time are cut, and so are sessions whose peer
    // has taken nothing of a write for the peer timeout (the socket's buffers full): a dropped link.
    void Sweep() {
        const auto now = Clock::now();
        // A pass walks all sessions, so it runs at most ten times a second however often Poll is
        // called; a closing session is therefore cut slightly after its 2 seconds.
        if (now - lastSweep < std::chrono::milliseconds(100)) return;
        lastSweep = now;
        const auto patience =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kStreamCloseSeconds));
        const auto stalled = std::chrono::milliseconds(options.peerTimeoutMs);
        for (auto& [id, session] : sessions) {
            if (session->closingSince && now - *session->closingSince > patience) session->Abort();
            // writingSince restarts with each message, so a slow peer is spared while single
            // messages complete within the timeout. Abort leaves the map alone, which keeps this
            // loop valid.
            if (session->writingSince && now - *session->writingSince > stalled) session->Abort();
        }
    }

    // A refusal becomes the session's HTTP answer; an empty result lets the upgrade go on. The
    // path is tested first, so a plain request gets 426 only at "/" and 404 elsewhere.
    std::optional<Refusal> Check(const http::request<http::empty_body>& request) override {
        if (request.target() != "/") return Refusal{http::status::not_found, "no such place: the room service is at /"};
        if (!ws::is_upgrade(request))
            return Refusal{http::status::upgrade_required, "the room service speaks WebSocket here"};
        const std::string_view origin = View(request[http::field::origin]);
        if (!OriginAllowed(origin, View(request[http::field::host]), options.origins)) {
            LogRefusedOrigin(origin);
            return Refusal{http::status::forbidden, "pages from this origin may not connect"};
        }
        return std::nullopt;
    }

    // Refused origins are logged at most once in a while: a misconfigured list shows, a crowd of pages does not
    // flood the journal.
    void LogRefusedOrigin(std::string_view origin) {
        const auto now = Clock::now();
        if (!options.log || now - lastOriginLine < std::chrono::seconds(10)) return;
        lastOriginLine = now;
        options.log(LogPriority::Notice, "refused a WebSocket from a page of origin \"" +
                                             std::string(origin.substr(0, 100)) + "\" (see --websocket-origin)");
    }

    // The session has set its open flag before this call, so Ended will later match this Open
    // event with a Closed one.
    void Opened(uint64_t id, uint32_t version) override {
        const auto it = sessions.find(id);
        if (it == sessions.end()) return;
        Forget(id);
        StreamEvent event;
        event.kind = StreamEvent::Kind::Open;
        event.session = id;
        event.address = it->second->address;
        event.port = it->second->port;
        event.version = version;
        events.push_back(std::move(event));
    }

    // Copies the bytes, since the span points into the session's read buffer, which is emptied
    // right after this returns.
    void Received(uint64_t id, std::span<const uint8_t> bytes) override {
        StreamEvent event;
        event.kind = StreamEvent::Kind::Message;
        event.session = id;
        event.bytes.assign(bytes.begin(), bytes.end());
        events.push_back(std::move(event));
    }

    void Malformed(uint64_t id, std::string why) override {
        StreamEvent event;
        event.kind = StreamEvent::Kind::Malformed;
        event.session = id;
        event.bytes.assign(why.begin(), why.end());
        events.push_back(std::move(event));
    }

    void Ended(uint64_t id, uint32_t data) override {
        const auto it = sessions.find(id);
        if (it == sessions.end()) return;
        Forget(id);
        // A session that failed in its handshake was never announced, so it ends without an event.
        if (it->second->open) {
            StreamEvent event;
            event.kind = StreamEvent::Kind::Closed;
            event.session = id;
            event.data = data;
            events.push_back(std::move(event));
        }
        // Its handlers still hold it until they have run.
        sessions.erase(it);
    }

    [[nodiscard]] uint32_t PeerTimeoutMs() const override { return options.peerTimeoutMs; }

    WebSocketOptions options;
    std::optional<asio::ssl::context> tls;  // before the io context: its sessions' streams use it to the end
    asio::io_context io{1};
    Tcp::acceptor acceptor;
    std::optional<asio::posix::stream_descriptor> datagramWatch;
    bool watching = false;
    bool datagramReady = false;
    std::map<uint64_t, std::shared_ptr<SessionBase>> sessions;
    std::set<uint64_t> unfinished;            // sessions in their handshake, oldest first
    std::map<uint32_t, size_t> handshakesOf;  // by address
    std::deque<StreamEvent> events;
    std::vector<uint64_t> due;  // sessions Send queued for since the last Flush (repeats are harmless)
    uint64_t nextSession = 1;
    uint64_t refusedAtTheDoor = 0;
    Clock::time_point lastSweep{};
    Clock::time_point lastOriginLine{};
};

}  // namespace

// The constructor already listens, so its exceptions reach the caller from here.
std::unique_ptr<StreamHost> MakeWebSocketHost(WebSocketOptions options) {
    return std::make_unique<WebSocketHost>(std::move(options));
}

}  // namespace rooms
