// The peer rides on the tests' native WebSocket transport (support/websocket), so Beast's client is compiled once.
#include "ws_peer.h"

#include "platform/net/address.h"
#include "platform/net/stream_framing.h"

#include "websocket_transport.h"

#include <algorithm>
#include <chrono>

namespace rooms::testing {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double SecondsUntil(Clock::time_point until) {
    // A deadline already passed gives 0 rather than a negative number, so the transport is never
    // asked to wait a negative time.
    return std::max(0.0, std::chrono::duration<double>(until - Clock::now()).count());
}

rt::net::WebSocketOptions TransportOptions(const WsPeerOptions& peer) {
    rt::net::WebSocketOptions options;
    options.secure = !peer.trustedCertificate.empty();
    options.trustedCertificate = peer.trustedCertificate;
    options.origin = peer.origin;
    options.path = peer.path;
    // Three cases: "-" clears the offer, an empty value leaves the transport's own default in
    // place, and other text replaces it.
    if (peer.subprotocol == "-")
        options.subprotocols = "";
    else if (!peer.subprotocol.empty())
        options.subprotocols = peer.subprotocol;
    return options;
}

}  // namespace

// The callbacks set in the constructor write `open` and `ended`, and they run only while Run or
// RunUntil services the transport.
struct WsPeer::Link {
    std::unique_ptr<rt::net::WebSocketTransport> transport;
    rt::net::ClientTransport::Events events;
    bool open = false;
    bool ended = false;

    // Runs the network for up to `seconds` (at least once), delivering what it brought.
    void Run(double seconds) {
        const auto until = After(seconds);
        // The test comes last, so even Run(0) services the network once on each side of a wait.
        do {
            transport->Service(events);
            transport->Wait(std::min(0.001, SecondsUntil(until)));
            transport->Service(events);
        } while (Clock::now() < until);
    }

    // Runs the network until `done` or `seconds` pass, returning as soon as `done`.
    template <class Done>
    void RunUntil(Done done, double seconds) {
        const auto until = After(seconds);
        // Servicing comes before each test of `done`, so an event that has already arrived ends
        // the loop without a wait. Running out of time is not reported; callers look at the state
        // afterwards.
        for (transport->Service(events); !done() && Clock::now() < until; transport->Service(events))
            transport->Wait(std::min(0.001, SecondsUntil(until)));
    }
};

WsPeer::WsPeer(uint16_t port, WsPeerOptions options) : link(std::make_unique<Link>()) {
    link->transport = rt::net::MakeWebSocketTransport(TransportOptions(options));
    link->events.connected = [this] { link->open = true; };
    link->events.received = [this](std::string_view bytes) {
        auto decoded = rt::net::Decode(bytes, rt::net::Direction::ToClient);
        // Bytes that do not decode as a message to the client are dropped and leave no trace in
        // `received`.
        if (decoded.message) received.push_back(std::move(*decoded.message));
    };
    link->events.disconnected = [this](uint32_t, bool) { link->ended = true; };
    if (!link->transport->Open({"127.0.0.1", port, rt::net::AddressScheme::Bare}, rt::net::kProtocolVersion,
                               options.bindAddress)) {
        // Marking a failed open as ended makes later sends return at once and WaitClosed answer
        // without waiting.
        link->ended = true;
        return;
    }
    link->RunUntil([this] { return link->open || link->ended; }, 3.0);
    // A handshake still pending after 3 s counts as ended too, so a constructed peer is either
    // open or ended.
    if (!link->open) link->ended = true;
}

WsPeer::~WsPeer() {
    // Dropped without a close frame, as a lost link would be.
    link->transport->Close();
}

bool WsPeer::Open() const {
    // Stays true after the connection ends, since nothing resets it; Disconnected() tells whether
    // the link is still up.
    return link->open;
}

int WsPeer::Status() const {
    return link->transport->Answer().status;
}

const std::string& WsPeer::Selected() const {
    return link->transport->Answer().subprotocol;
}

bool WsPeer::Handshake(const std::string& app) {
    if (!link->open) return false;
    Send(rt::net::MsgType::Hello, {{"app", app}, {"build", "test"}, {"nick", "web"}});
    return WaitFor(rt::net::MsgType::Welcome).has_value();
}

void WsPeer::SendEncoded(const std::vector<uint8_t>& bytes, int) {
    if (link->ended) return;
    link->transport->SendAsIs(std::string(bytes.begin(), bytes.end()), false);
    // Messages arriving during this wait still land in `received`. `background` does not run here,
    // only in Pump.
    link->RunUntil([this] { return link->transport->Settled(); }, 3.0);
}

void WsPeer::SendText(const std::string& text) {
    if (link->ended) return;
    link->transport->SendAsIs(text, true);
    link->RunUntil([this] { return link->transport->Settled(); }, 3.0);
}

void WsPeer::Pump(double seconds) {
    const auto until = After(seconds);
    do {
        // `background`, when set, runs before every 1 ms slice of network time, and at least once
        // even for Pump(0).
        if (background) background();
        link->Run(0.001);
    } while (Clock::now() < until);
}

bool WsPeer::Disconnected() const {
    return link->ended;
}

std::optional<uint16_t> WsPeer::WaitClosed(double seconds) {
    const auto until = After(seconds);
    // Waiting goes through Pump so that `background` keeps running; a link that has already ended
    // skips the loop.
    while (!link->ended && Clock::now() < until)
        Pump(0.002);
    return link->ended ? std::optional<uint16_t>(link->transport->CloseCode()) : std::nullopt;
}

std::optional<uint32_t> WsPeer::WaitDisconnected(double seconds) {
    const std::optional<uint16_t> code = WaitClosed(seconds);
    if (!code) return std::nullopt;
    return rt::net::DisconnectDataOf(*code);
}

void WsPeer::Close(uint16_t code) {
    if (link->ended) return;
    link->transport->Goodbye(code);
    link->RunUntil([this] { return link->transport->Settled(); }, 3.0);
    // Set even when the wait above timed out, so the peer sends nothing more after a Close.
    link->ended = true;
}

}  // namespace rooms::testing
