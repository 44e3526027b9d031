// The rooms over WebSocket against a real runfire-rooms: messages both ways over ws:// and wss://, which pages may
// connect, the protocol version in the subprotocol, a browser's and a desktop's peer in one room, and the bounds on
// connections that never finish their handshake.
#include "platform/net/stream_framing.h"
#include "server/websocket_host.h"
#include "support/launch/launch.h"

#include "raw_peer.h"
#include "source_socket.h"
#include "test_certificate.h"
#include "ws_peer.h"
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rooms::testing {
namespace {

using launch::ServerProcess;
using rt::net::DisconnectReason;
using rt::net::MsgType;
using Clock = std::chrono::steady_clock;

// A certificate for 127.0.0.1 and its key, made for this test run, as paths.
struct TestCertificate {
    [[nodiscard]] std::string Certificate() const { return made.Certificate().string(); }
    [[nodiscard]] std::string Key() const { return made.Key().string(); }
    rt::testing::TestCertificate made;
};

// runfire-rooms with its WebSocket on a free TCP port of 127.0.0.1.
struct WsServer {
    explicit WsServer(std::vector<std::string> extra = {})
        : tcpPort(launch::FreeTcpPort()), process([&] {
              std::vector<std::string> args{"--websocket", "127.0.0.1:" + std::to_string(tcpPort)};
              args.insert(args.end(), extra.begin(), extra.end());
              return args;
          }()) {}
    uint16_t tcpPort;
    ServerProcess process;
};

// Options of a test's WebSocket peer, `set` changing the defaults.
template <class Set>
WsPeerOptions Peer(Set set) {
    WsPeerOptions options;
    set(options);
    return options;
}

uint16_t CloseCode(DisconnectReason reason) {
    return rt::net::CloseCodeOf(reason);
}

TEST(WebSocket, AMessageRoundTripsOverWsAndOverWssAndAShutdownSaysSo) {
    const TestCertificate tls;
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "wss" : "ws");
        WsServer server(
            secure ? std::vector<std::string>{"--websocket-cert", tls.Certificate(), "--websocket-key", tls.Key()}
                   : std::vector<std::string>{});
        WsPeer peer(server.tcpPort, Peer([&](auto& o) { o.trustedCertificate = secure ? tls.Certificate() : ""; }));
        ASSERT_TRUE(peer.Open()) << peer.Status();
        EXPECT_EQ(peer.Selected(), rt::net::Subprotocol());
        ASSERT_TRUE(peer.Handshake());
        peer.Send(MsgType::Ping, {{rt::net::field::clientTime.key, 12.5}});
        const auto pong = peer.WaitFor(MsgType::Pong);
        ASSERT_TRUE(pong);
        EXPECT_EQ(pong->body[rt::net::field::clientTime.key].get<double>(), 12.5);
        peer.Send(MsgType::CreateRoom, {{"room", "web"}, {"listed", true}, {"open", true}, {"max", 2}});
        const auto joined = peer.WaitForRoomAnswer();
        ASSERT_TRUE(joined);
        EXPECT_EQ(joined->type, MsgType::Joined);

        EXPECT_EQ(server.process.Stop(), 0);
        EXPECT_EQ(peer.WaitClosed(), CloseCode(DisconnectReason::ServerShutdown));
    }
    // A wss:// server refuses a plain connection at the TLS step, and a client that trusts another certificate
    // refuses the server.
    WsServer server({"--websocket-cert", tls.Certificate(), "--websocket-key", tls.Key()});
    EXPECT_FALSE(WsPeer(server.tcpPort).Open());
    const TestCertificate other;
    EXPECT_FALSE(WsPeer(server.tcpPort, Peer([&](auto& o) { o.trustedCertificate = other.Certificate(); })).Open());
    EXPECT_TRUE(WsPeer(server.tcpPort, Peer([&](auto& o) { o.trustedCertificate = tls.Certificate(); })).Open());
}

TEST(WebSocket, TakesOnlyPagesOfAllowedOriginsAndOnlyThePathOfTheRooms) {
    struct Case {
        std::vector<std::string> allowed;
        std::string origin;
        std::string path;
        int status;
    };
    const std::vector<Case> cases{
        // Without a list: no Origin (not a page), or a page of the host the socket was reached at.
        {{}, "", "/", 101},
        {{}, "http://127.0.0.1:8080", "/", 101},
        {{}, "https://127.0.0.1", "/", 101},
        {{}, "https://evil.example", "/", 403},
        {{}, "null", "/", 403},
        {{}, "", "/rooms", 404},
        // With one: exactly the pages it names, and still clients that send no Origin.
        {{"https://play.example.org", "http://127.0.0.1:8080"}, "https://play.example.org", "/", 101},
        {{"https://play.example.org", "http://127.0.0.1:8080"}, "HTTPS://PLAY.EXAMPLE.ORG", "/", 101},
        {{"https://play.example.org", "http://127.0.0.1:8080"}, "http://127.0.0.1:8080", "/", 101},
        {{"https://play.example.org", "http://127.0.0.1:8080"}, "http://127.0.0.1:9090", "/", 403},
        {{"https://play.example.org", "http://127.0.0.1:8080"}, "https://play.example.org.evil.example", "/", 403},
        {{"https://play.example.org", "http://127.0.0.1:8080"}, "", "/", 101},
        {{"*"}, "https://anywhere.example", "/", 101},
    };
    std::vector<std::string> lastAllowed{"-"};
    std::unique_ptr<WsServer> server;
    for (const Case& c : cases) {
        SCOPED_TRACE("origin \"" + c.origin + "\" path " + c.path);
        if (c.allowed != lastAllowed) {
            std::vector<std::string> args;
            for (const std::string& origin : c.allowed) {
                args.push_back("--websocket-origin");
                args.push_back(origin);
            }
            server.reset();
            server = std::make_unique<WsServer>(args);
            lastAllowed = c.allowed;
        }
        WsPeer peer(server->tcpPort, Peer([&](auto& o) {
                        o.path = c.path;
                        o.origin = c.origin;
                    }));
        EXPECT_EQ(peer.Status(), c.status);
        if (c.status == 101) {
            EXPECT_TRUE(peer.Handshake());
        }
    }
}

TEST(WebSocket, TheSubprotocolCarriesTheProtocolVersion) {
    WsServer server;
    const uint32_t version = rt::net::kProtocolVersion;
    {
        WsPeer peer(server.tcpPort, Peer([&](auto& o) { o.subprotocol = "chat, " + rt::net::Subprotocol(version); }));
        EXPECT_EQ(peer.Selected(), rt::net::Subprotocol(version));
        EXPECT_TRUE(peer.Handshake());
    }
    // Another version, or none: taken, then closed with the reason, so that the client can tell the player.
    for (const std::string& offered : {rt::net::Subprotocol(version - 1), rt::net::Subprotocol(version + 1),
                                       std::string("-"), std::string("runfire")}) {
        SCOPED_TRACE(offered);
        WsPeer peer(server.tcpPort, Peer([&](auto& o) { o.subprotocol = offered; }));
        ASSERT_TRUE(peer.Open());
        EXPECT_EQ(peer.Selected(), "");
        EXPECT_EQ(peer.WaitClosed(), CloseCode(DisconnectReason::VersionMismatch));
    }
}

// A phone's browser and a desktop in one room: each sees what the other sets and calls, whichever transport.
TEST(WebSocket, ABrowsersPeerAndADesktopsPeerShareARoom) {
    WsServer server;
    RawPeer desktop(server.process.Port());
    WsPeer browser(server.tcpPort);
    ASSERT_TRUE(desktop.Handshake());
    ASSERT_TRUE(browser.Handshake());
    // Each keeps the other polled while it waits (not from within the other's wait).
    bool polling = false;
    const auto poll = [&](TestPeer& peer) {
        if (polling) return;
        polling = true;
        peer.Pump(0.0);
        polling = false;
    };
    desktop.background = [&] { poll(browser); };
    browser.background = [&] { poll(desktop); };

    desktop.Send(MsgType::CreateRoom, {{"room", "mixed"}, {"listed", true}, {"open", true}, {"max", 2}});
    const auto made = desktop.WaitForRoomAnswer();
    ASSERT_TRUE(made && made->type == MsgType::Joined);
    browser.Send(MsgType::JoinRoom, {{"room", "mixed"}});
    const auto joined = browser.WaitForRoomAnswer();
    ASSERT_TRUE(joined && joined->type == MsgType::Joined);
    const int desktopActor = made->body["actor"].get<int>();
    const int browserActor = joined->body["actor"].get<int>();
    ASSERT_TRUE(desktop.WaitFor(MsgType::PlayerEntered));

    struct Side {
        TestPeer& self;
        TestPeer& other;
        int actor;
    };
    for (const Side side : {Side{desktop, browser, desktopActor}, Side{browser, desktop, browserActor}}) {
        SCOPED_TRACE(&side.self == &desktop ? "from the desktop" : "from the browser");
        side.self.Pump(0.1);
        desktop.received.clear();
        browser.received.clear();
        const int view = side.actor * rt::net::kViewIdBlock + 1;
        side.self.Send(MsgType::SetPlayerProps, {{"actor", side.actor}, {"props", {{"itemIndex", 3}}}});
        const auto props = side.other.WaitFor(MsgType::PlayerProps);
        ASSERT_TRUE(props);
        EXPECT_EQ(props->body["actor"].get<int>(), side.actor);
        EXPECT_EQ(props->body["props"]["itemIndex"].get<int>(), 3);

        side.self.Send(MsgType::Instantiate, {{"view", view},
                                              {"path", "NetworkTemplates/Body"},
                                              {"pos", {0, 0, 0}},
                                              {"rot", 0},
                                              {"group", 0},
                                              {"data", nlohmann::json::array()}});
        ASSERT_TRUE(side.other.WaitFor(MsgType::Instantiated));
        side.self.Send(MsgType::Rpc, {{"view", view}, {"name", "RPC_TakeDamge"}, {"args", {25}}, {"buffered", false}});
        const auto call = side.other.WaitFor(MsgType::RpcEvent);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->body["sender"].get<int>(), side.actor);
        EXPECT_EQ(call->body["name"].get<std::string>(), "RPC_TakeDamge");
        // Channel 1: a state and a call made every frame.
        side.self.Send(MsgType::Sync,
                       {{"view", view}, {"pos", {1.5, 2}}, {"vel", {0, 0}}, {"facing", 1}, {"time", 3.0}});
        const auto state = side.other.WaitFor(MsgType::SyncEvent);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->body["sender"].get<int>(), side.actor);
        side.self.Send(MsgType::FrameCall, {{"view", view}, {"name", "TimerRPC"}, {"args", {42}}});
        const auto frameCall = side.other.WaitFor(MsgType::FrameCallEvent);
        ASSERT_TRUE(frameCall);
        EXPECT_EQ(frameCall->body["name"].get<std::string>(), "TimerRPC");
    }

    // The browser leaves on purpose (close code 1000, ENet's goodbye): the desktop sees a leave, not a drop.
    browser.Close(rt::net::kCloseGoodbye);
    const auto left = desktop.WaitFor(MsgType::PlayerLeft);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->body["actor"].get<int>(), browserActor);
    EXPECT_FALSE(left->body.value("dropped", false));
}

// A browser whose link dies without a word (a phone out of coverage) stops answering the server's pings: it is
// closed after the peer timeout as a dropped link, so its seat waits for its rejoin; one that only listens stays.
TEST(WebSocket, APeerThatStopsAnsweringIsDroppedAfterThePeerTimeoutAndMayRejoin) {
    WsServer server({"--peer-timeout-ms", "600"});
    WsPeer gone(server.tcpPort);
    WsPeer listener(server.tcpPort);
    ASSERT_TRUE(gone.Handshake());
    ASSERT_TRUE(listener.Handshake());
    gone.Send(MsgType::CreateRoom, {{"room", "coverage"}, {"listed", true}, {"open", true}, {"max", 2}});
    const auto joined = gone.WaitForRoomAnswer();
    ASSERT_TRUE(joined && joined->type == MsgType::Joined);
    // `gone` reads nothing from here on (its pongs never leave); `listener` reads and sends nothing of its own.
    listener.Pump(1.5);
    EXPECT_FALSE(listener.Disconnected());
    EXPECT_EQ(gone.WaitClosed(1.0), 0) << "closed without a reason: the link dropped";

    WsPeer back(server.tcpPort);
    ASSERT_TRUE(back.Handshake());
    back.Send(MsgType::RejoinRoom,
              {{"room", "coverage"}, {"actor", joined->body["actor"]}, {"secret", joined->body["secret"]}});
    const auto rejoined = back.WaitForRoomAnswer();
    ASSERT_TRUE(rejoined && rejoined->type == MsgType::Joined) << (rejoined ? rejoined->body.dump() : "no answer");
    EXPECT_TRUE(rejoined->body["rejoined"].get<bool>());
}

// A socket upgraded by hand (no WebSocket library on this side), to send frames no library would.
int UpgradedByHand(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in server = LoopbackPort(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) return fd;
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Protocol: " +
        rt::net::Subprotocol() + "\r\n\r\n";
    (void)send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char byte = 0;
    while (answer.find("\r\n\r\n") == std::string::npos && recv(fd, &byte, 1, 0) == 1)
        answer.push_back(byte);
    EXPECT_EQ(answer.rfind("HTTP/1.1 101", 0), 0u) << answer;
    return fd;
}

// What a server sends until it closes the socket, within `seconds`.
std::string ReadUntilClosed(int fd, double seconds) {
    std::string got;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    char buffer[512];
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return got;
        got.append(buffer, static_cast<size_t>(n));
    }
    ADD_FAILURE() << "the server did not close the connection";
    return got;
}

// A message longer than the protocol allows is refused from its frame's header, before its bytes come; a text
// message is no protocol message.
TEST(WebSocket, RefusesAnOversizedMessageFromItsHeaderAndATextMessage) {
    WsServer server;
    const int fd = UpgradedByHand(server.tcpPort);
    // A masked binary frame announcing 1 GiB, and none of it.
    const uint8_t header[] = {0x82, 0xFF, 0, 0, 0, 0, 0x40, 0, 0, 0, 1, 2, 3, 4};
    ASSERT_EQ(send(fd, header, sizeof header, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof header));
    const auto sent = Clock::now();
    const std::string answer = ReadUntilClosed(fd, 1.0);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent).count(), 1.0);
    // Its close frame says "too big" (1009).
    ASSERT_GE(answer.size(), 4u);
    EXPECT_EQ(static_cast<uint8_t>(answer[0]), 0x88);
    EXPECT_EQ((static_cast<uint8_t>(answer[2]) << 8) | static_cast<uint8_t>(answer[3]), 1009);
    close(fd);

    WsPeer texter(server.tcpPort);
    ASSERT_TRUE(texter.Handshake());
    texter.SendText(R"({"t":1})");
    EXPECT_EQ(texter.WaitClosed(), CloseCode(DisconnectReason::Malformed));
    // The server goes on for everyone else.
    WsPeer next(server.tcpPort);
    EXPECT_TRUE(next.Handshake());
}

// A plain TCP connection that never sends a byte of its handshake.
struct IdleSocket {
    IdleSocket(const std::string& from, uint16_t port) {
        fd = SocketFrom(SOCK_STREAM, from);
        const sockaddr_in server = LoopbackPort(port);
        (void)connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    }
    ~IdleSocket() { close(fd); }
    IdleSocket(const IdleSocket&) = delete;
    IdleSocket& operator=(const IdleSocket&) = delete;
    // The server closed it (a read finds the end, or the connection was reset).
    [[nodiscard]] bool ClosedByServer() const {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return false;
        char byte = 0;
        return recv(fd, &byte, 1, MSG_PEEK) <= 0;
    }
    int fd = -1;
};

// 1,000 sockets from 40 addresses that never finish a handshake: the server holds no more of them than its bounds
// (per address, in all) and none beyond its handshake deadline. (That a newcomer gets in meanwhile is the slowloris
// test of half_open_test.cpp.)
TEST(WebSocket, UnfinishedHandshakesAreBoundedPerAddressInAllAndInTime) {
    WsServer server;
    constexpr int kAddresses = 40;
    constexpr int kSockets = 1000;
    std::vector<std::unique_ptr<IdleSocket>> crowd;
    const auto start = Clock::now();
    for (int i = 0; i < kSockets; ++i)
        crowd.push_back(std::make_unique<IdleSocket>("127.0.0." + std::to_string(10 + i % kAddresses), server.tcpPort));
    const auto held = [&] {
        size_t count = 0;
        for (const auto& socket : crowd)
            count += socket->ClosedByServer() ? 0 : 1;
        return count;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // 8 from each address would be 320: the oldest gave way to the last 256.
    const size_t bound = std::min<size_t>(kMaxStreamHandshakes, kAddresses * kMaxStreamHandshakesPerAddress);
    EXPECT_EQ(held(), bound);
    std::this_thread::sleep_until(start + std::chrono::duration<double>(kStreamHandshakeSeconds + 1.0));
    EXPECT_EQ(held(), 0u);
}

}  // namespace
}  // namespace rooms::testing
