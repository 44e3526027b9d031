// Spoofed handshakes against a real runfire-rooms: connects from sources that never answer must not keep anyone
// out, and whatever the server sends to an address that has not shown it can receive is no larger than what came
// from there (so the server cannot be used to reflect traffic at someone else).
#include "support/launch/launch.h"

#include "attack_transport.h"
#include "recorder.h"
#include "source_socket.h"
#include "test_certificate.h"
#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace rooms::testing {
namespace {

using launch::ServerProcess;
using Clock = std::chrono::steady_clock;

constexpr int kFloodAddresses = 40;
constexpr int kConnectsPerAddress = 32;

std::string FloodAddress(int i) {
    return "127.0.0." + std::to_string(10 + i);
}

// A plain ENet host (speaking what ENet speaks, not the server's handshake) with `connects` connects to the server.
struct PlainConnects {
    PlainConnects(const std::string& from, uint16_t port, int connects) {
        ENetAddress local{};
        enet_address_set_host_ip(&local, from.c_str());
        host = enet_host_create(&local, static_cast<size_t>(connects), 2, 0, 0);
        ENetAddress server{};
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = port;
        for (int i = 0; host && i < connects; ++i)
            enet_host_connect(host, &server, 2, rt::net::kProtocolVersion);
        if (host) enet_host_flush(host);
    }
    ~PlainConnects() {
        if (host) enet_host_destroy(host);
    }
    PlainConnects(const PlainConnects&) = delete;
    PlainConnects& operator=(const PlainConnects&) = delete;
    void Service() {
        ENetEvent event;
        while (host && enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    ENetHost* host = nullptr;
};

// A UDP socket bound to `from` that sends datagrams to the server and counts the bytes both ways.
struct RawUdp {
    RawUdp(const std::string& from, uint16_t port) {
        fd = SocketFrom(SOCK_DGRAM, from);
        server = LoopbackPort(port);
    }
    ~RawUdp() { close(fd); }
    RawUdp(const RawUdp&) = delete;
    RawUdp& operator=(const RawUdp&) = delete;
    void Send(const std::vector<uint8_t>& datagram) {
        if (sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server) >
            0)
            sent += datagram.size();
    }
    // Reads what arrives for `seconds`.
    void Drain(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        std::vector<uint8_t> buffer(65536);
        while (Clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n > 0) received += static_cast<size_t>(n);
        }
    }
    int fd = -1;
    sockaddr_in server{};
    size_t sent = 0;
    size_t received = 0;
};

// The first step of the server's handshake, padded as a client pads it, and shorter variants.
std::vector<uint8_t> Hello(size_t size) {
    std::vector<uint8_t> d(size, 0);
    if (!d.empty()) d[0] = 0xA1;
    return d;
}

// Its second step with a cookie the attacker made up.
std::vector<uint8_t> FinishWithForgedCookie() {
    std::vector<uint8_t> d(65, 0x5A);
    d[0] = 0xA3;
    return d;
}

TEST(HalfOpen, ANewcomerConnectsWithinASecondDuringAFloodOfConnectsThatNeverAnswer) {
    ServerProcess server;
    const auto floodStart = Clock::now();
    // The flood runs on its own thread: 40 source addresses × 32 connects, made again every 3 s, and the server's
    // own first handshake step from each address as often.
    std::jthread flood([&](const std::stop_token& stop) {
        std::vector<std::unique_ptr<PlainConnects>> hosts;
        std::vector<std::unique_ptr<RawUdp>> raws;
        for (int i = 0; i < kFloodAddresses; ++i)
            raws.push_back(std::make_unique<RawUdp>(FloodAddress(i), server.Port()));
        auto next = Clock::now();
        while (!stop.stop_requested()) {
            if (Clock::now() >= next) {
                hosts.clear();
                for (int i = 0; i < kFloodAddresses; ++i) {
                    hosts.push_back(
                        std::make_unique<PlainConnects>(FloodAddress(i), server.Port(), kConnectsPerAddress));
                    for (int c = 0; c < kConnectsPerAddress; ++c)
                        raws[static_cast<size_t>(i)]->Send(Hello(96));
                }
                next += std::chrono::seconds(3);
            }
            for (auto& h : hosts)
                h->Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Each newcomer arrives once a round of the flood is in: after the first and after a repeat.
    for (const double at : {0.5, 3.5}) {
        std::this_thread::sleep_until(floodStart +
                                      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at)));
        Recorder newcomer("newcomer");
        const auto start = Clock::now();
        ASSERT_TRUE(newcomer.client.Connect(server.Address(), "test"));
        const bool in =
            launch::PumpUntil([&] { newcomer.client.Poll(); }, [&] { return newcomer.client.IsConnected(); }, 1.0);
        EXPECT_TRUE(in) << "a newcomer " << at << " s into the flood is still out after "
                        << std::chrono::duration<double>(Clock::now() - start).count() << " s";
    }
}

struct ReflectionCase {
    const char* name;
    int plainConnects;                      // ENet connects (its own retries included)
    std::vector<std::vector<uint8_t>> raw;  // datagrams sent as they are
    friend void PrintTo(const ReflectionCase& c, std::ostream* os) { *os << c.name; }
};

class Reflection : public ::testing::TestWithParam<ReflectionCase> {};

TEST_P(Reflection, AnUnprovenAddressGetsBackNoMoreThanItSent) {
    const ReflectionCase& c = GetParam();
    ServerProcess server;
    size_t sent = 0;
    size_t received = 0;
    if (c.plainConnects > 0) {
        // The connects go out once and are never answered, as from a spoofed source: whatever the server sends
        // back waits in the socket and is read (and counted) at the end, without ENet seeing it.
        PlainConnects connects("127.0.0.60", server.Port(), c.plainConnects);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        sent = connects.host->totalSentData;
        std::vector<uint8_t> buffer(65536);
        ssize_t n = 0;
        while ((n = recv(connects.host->socket, buffer.data(), buffer.size(), MSG_DONTWAIT)) > 0)
            received += static_cast<size_t>(n);
    } else {
        RawUdp attacker("127.0.0.61", server.Port());
        for (const auto& datagram : c.raw)
            attacker.Send(datagram);
        attacker.Drain(1.0);
        sent = attacker.sent;
        received = attacker.received;
    }
    EXPECT_GT(sent, 0u);
    EXPECT_LE(received, sent) << c.name << ": " << received << " bytes back for " << sent << " sent";
}

INSTANTIATE_TEST_SUITE_P(
    HalfOpen, Reflection,
    ::testing::Values(ReflectionCase{"EnetConnects", 32, {}},
                      ReflectionCase{"HandshakeHellos", 0, std::vector<std::vector<uint8_t>>(32, Hello(96))},
                      ReflectionCase{"ShortHellos", 0, {Hello(1), Hello(8), Hello(64), Hello(95)}},
                      ReflectionCase{"ForgedCookies", 0,
                                     std::vector<std::vector<uint8_t>>(32, FinishWithForgedCookie())}),
    [](const auto& info) { return std::string(info.param.name); });

// TCP connections to the WebSocket port from many addresses that never finish their handshake: half of them send
// nothing, the other half the start of one (an HTTP request without its end, or a TLS record that never completes).
// Each one the server closes is opened again at once, so that `count` stay open or opening all along.
class Slowloris {
public:
    Slowloris(uint16_t port, int count, bool secure) : port(port), secure(secure) {
        for (int i = 0; i < count; ++i)
            sockets.push_back({Open(i), false, i});
    }
    ~Slowloris() {
        for (const Socket& s : sockets)
            close(s.fd);
    }
    Slowloris(const Slowloris&) = delete;
    Slowloris& operator=(const Slowloris&) = delete;

    /// Sends the partial handshakes of those just connected and opens again those the server closed.
    void Service() {
        std::vector<pollfd> fds;
        for (const Socket& s : sockets)
            fds.push_back({s.fd, static_cast<short>(s.started ? POLLIN : POLLOUT), 0});
        if (poll(fds.data(), fds.size(), 0) <= 0) return;
        for (size_t i = 0; i < sockets.size(); ++i) {
            Socket& s = sockets[i];
            const short events = fds[i].revents;
            if (!events) continue;
            char buffer[512];
            if (events & (POLLERR | POLLHUP) || (s.started && recv(s.fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0)) {
                close(s.fd);
                s = {Open(s.index), false, s.index};
                ++closedByServer;
            } else if (!s.started) {
                s.started = true;
                const std::string start = secure ? std::string("\x16\x03\x01\x02\x00\x01", 6)
                                                 : "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n";
                if (s.index % 2 == 0) (void)send(s.fd, start.data(), start.size(), MSG_NOSIGNAL);
            }
        }
    }
    int closedByServer = 0;

private:
    struct Socket {
        int fd;
        bool started;  // connected, and its partial handshake sent
        int index;
    };

    int Open(int index) const {
        const int fd = SocketFrom(SOCK_STREAM, FloodAddress(index % kFloodAddresses));
        const sockaddr_in server = LoopbackPort(port);
        (void)connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server);
        return fd;
    }

    uint16_t port;
    bool secure;
    std::vector<Socket> sockets;
};

// A thousand sockets and the server's own take more descriptors than a shell's usual soft limit.
void RaiseOpenFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

TEST(HalfOpen, ANewcomerOverWebSocketConnectsWithinASecondDuringASlowlorisOfAThousandSockets) {
    RaiseOpenFileLimit();
    const rt::testing::TestCertificate certificate;
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "wss" : "ws");
        rt::net::WebSocketOptions options;
        options.secure = secure;
        options.trustedCertificate = certificate.Certificate().string();
        const AttackTransport via = AttackTransport::WebSocket(options);
        std::vector<std::string> args;
        if (secure)
            args = {"--websocket-cert", certificate.Certificate().string(), "--websocket-key",
                    certificate.Key().string()};
        ServerProcess server{via.ServerArgs(args)};
        const auto floodStart = Clock::now();
        std::atomic<int> closedByServer = 0;
        std::jthread flood([&](const std::stop_token& stop) {
            Slowloris slowloris(via.webSocketPort, 1000, secure);
            while (!stop.stop_requested()) {
                slowloris.Service();
                closedByServer = slowloris.closedByServer;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        for (const double at : {0.5, 3.5}) {
            std::this_thread::sleep_until(
                floodStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at)));
            Recorder newcomer("newcomer", via.ClientOptions());
            const auto start = Clock::now();
            ASSERT_TRUE(newcomer.client.Connect(via.Address(server), "test"));
            const bool in =
                launch::PumpUntil([&] { newcomer.client.Poll(); }, [&] { return newcomer.client.IsConnected(); }, 1.0);
            EXPECT_TRUE(in) << "a newcomer " << at << " s into the slowloris is still out after "
                            << std::chrono::duration<double>(Clock::now() - start).count() << " s";
        }
        flood.request_stop();
        flood.join();
        EXPECT_GT(closedByServer.load(), 0) << "the server never closed an unfinished handshake";
    }
}

}  // namespace
}  // namespace rooms::testing
